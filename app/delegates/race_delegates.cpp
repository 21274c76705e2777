/*
 * Moves values between the race editor's models and their editors when editing starts and ends.
 * The text editors work with EditTextRole: an unchanged trimmed text writes nothing, and an empty
 * text is written as a null QVariant. TypedTextDelegate compares with the text the editor opened
 * with, while RaceFieldDelegate compares with the model's current text. The pick lists use the
 * combo box position, either as the stored value itself or as an index into the names.
 */
#include "app/delegates/race_delegates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "app/models/race_models.h"

namespace qvr {

QWidget* TypedTextDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    // Frameless so the editor sits flush in the cell.
    editor->setFrame(false);
    // textEdited is emitted only for the user's edits, not for setText, so filling the editor does
    // not raise Typing.
    connect(editor, &QLineEdit::textEdited, this, &TypedTextDelegate::Typing);
    return editor;
}

void TypedTextDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* line = static_cast<QLineEdit*>(editor);
    // Set once, when the editor opens; a later refresh must not undo what is being typed.
    if (line->property("initialText").isValid()) return;
    const QString text = index.data(EditTextRole).toString();
    // The opening text is kept on the editor itself; setModelData compares against it, not against
    // the model's value.
    line->setProperty("initialText", text);
    line->setText(text);
    // Everything selected, so typing replaces the value.
    line->selectAll();
}

void TypedTextDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    const auto* line = static_cast<QLineEdit*>(editor);
    const QString text = line->text().trimmed();
    // Trimmed on both sides: opening with "12.50" and leaving " 12.50 " writes nothing.
    if (text == line->property("initialText").toString().trimmed()) return;
    model->setData(index, text.isEmpty() ? QVariant() : QVariant(text), Qt::EditRole);
}

void RaceFieldDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        const QString text = index.data(EditTextRole).toString();
        // Text is replaced only when it differs, as setting identical text would still move the
        // cursor while the user types.
        if (line->text() != text) line->setText(text);
    } else if (auto* list = qobject_cast<QComboBox*>(editor)) {
        list->setCurrentIndex(index.data(Qt::EditRole).toInt());
    } else if (auto* check = qobject_cast<QCheckBox*>(editor)) {
        check->setChecked(index.data(Qt::EditRole).toBool());
    }
}

void RaceFieldDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    if (const auto* line = qobject_cast<QLineEdit*>(editor)) {
        const QString text = line->text().trimmed();
        // Compared with the model's current typing text, so a field left as the model shows it is
        // not written back.
        if (text == index.data(EditTextRole).toString().trimmed()) return;
        model->setData(index, text.isEmpty() ? QVariant() : QVariant(text));
    } else if (const auto* list = qobject_cast<QComboBox*>(editor)) {
        // A position of -1 means no choice and writes nothing.
        if (list->currentIndex() >= 0) model->setData(index, list->currentIndex());
    } else if (const auto* check = qobject_cast<QCheckBox*>(editor)) {
        model->setData(index, check->isChecked());
    }
}

PickListDelegate::PickListDelegate(QStringList names, QObject* parent)
    : QStyledItemDelegate(parent), names_(std::move(names)) {}

QWidget* PickListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
    auto* editor = new QComboBox(parent);
    editor->addItems(names_);
    editor->setEditable(false);
    return editor;
}

void PickListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QVariant value = index.data(Qt::EditRole);
    // A null value shows no choice, position -1.
    static_cast<QComboBox*>(editor)->setCurrentIndex(value.isNull() ? -1 : value.toInt());
}

void PickListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    const int chosen = static_cast<QComboBox*>(editor)->currentIndex();
    // Nothing is written for no choice or for the position already stored.
    if (chosen < 0 || index.data(Qt::EditRole) == QVariant(chosen)) return;
    model->setData(index, chosen, Qt::EditRole);
}

void NamePickListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    static_cast<QComboBox*>(editor)->setCurrentIndex(
        static_cast<int>(names_.indexOf(index.data(Qt::EditRole).toString())));
}

void NamePickListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                        const QModelIndex& index) const {
    const int chosen = static_cast<QComboBox*>(editor)->currentIndex();
    if (chosen < 0) return;
    const QString name = names_.at(chosen);
    if (index.data(Qt::EditRole).toString() == name) return;
    // The empty name is written as a null QVariant, which unsets the value.
    model->setData(index, name.isEmpty() ? QVariant() : QVariant(name), Qt::EditRole);
}

void TypedTextDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    // Only while selected and only for a foreground of exactly Qt::red; both the active and
    // inactive palettes are set so the red stays when the view loses focus.
    if ((option->state & QStyle::State_Selected) && foreground.isValid() &&
        foreground.value<QBrush>().color() == Qt::red) {
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            option->palette.setColor(group, QPalette::Highlight, Qt::red);
            option->palette.setColor(group, QPalette::HighlightedText, Qt::white);
        }
    }
}

}  // namespace qvr
