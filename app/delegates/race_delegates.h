// The editors of the race editor's grids, one per kind of value: a number typed in the user's
// format, a choice from a short list of names, a date and time without a calendar pop-up. Each
// moves the raw value between the model (EditRole) and its editor and keeps no state of its own.
#pragma once

#include <QDateTime>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>

namespace qvr {

// A number typed as text: the editor starts with the field's editing text (EditTextRole), in the
// user's decimal separator ("." is taken too). An empty text unsets the field; a text left as it
// was changes nothing, so a value shown with fewer decimals than it has is not cut.
class NumberDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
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

private:
    const QStringList names_;
};

// A date and time ("dd/MM/yyyy hh:mm:ss") without a calendar pop-up. An unset cell starts the
// editor at the date-time `startingPoint` gives (the race's start); an editor left at the value
// it started with changes nothing. A cell drawn in red text
// (ForegroundRole) is drawn on red while highlighted, so the warning stays visible.
class DateTimeDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr const char* Format = "dd/MM/yyyy hh:mm:ss";

    DateTimeDelegate(std::function<QDateTime()> startingPoint, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    const std::function<QDateTime()> startingPoint_;
};

}  // namespace qvr
