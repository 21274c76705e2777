// The editors of the race editor's grids, one per kind of value: a value typed as text (a number
// in the user's format, a date and time as people write it), and a choice from a short list of
// names. Each moves the value between the model and its editor and keeps no state of its own.
#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

namespace qvr {

// A value typed as text, a number or a date and time: the editor starts with the value's typing
// text (EditTextRole: a number in the user's decimal separator, a date and time in full) and
// hands what is typed to the model as text, which reads it exactly or refuses it with the reason.
// An empty text unsets the value; a text left as it was changes nothing, so a value shown with
// fewer decimals than it has is not cut. A cell drawn in red text (ForegroundRole) is drawn on
// red while highlighted, so the warning stays visible.
class TypedTextDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

signals:
    // The user typed into an editor: there is something to save, even before it is stored.
    void Typing() const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The race fields beside the legs, for the QDataWidgetMapper that binds them: a line edit shows
// the field's typing text (EditTextRole) and hands what is typed to the model as text, which
// reads it exactly or refuses it; a text left as it was changes nothing. A drop-down list holds
// the position of its choice, a check box its flag.
class RaceFieldDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
};

// A drop-down list of names whose positions are the stored values (0, 1, 2, ...).
class PickListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    PickListDelegate(QStringList names, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    const QStringList names_;
};

// A drop-down list of names that are the stored texts themselves; the first name, empty, unsets
// the value. A stored text not in the list shows no choice and stays until one is picked.
class NamePickListDelegate : public PickListDelegate {
    Q_OBJECT

public:
    using PickListDelegate::PickListDelegate;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
};

}  // namespace qvr
