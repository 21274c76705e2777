/*
 * Adjusts a frozen-column table view's key handling and editor closing. Enter while browsing and a
 * confirmed edit both lead to MoveToNextCell. The row keys only emit signals and leave the model
 * to the window that answers them.
 */
#include "app/widgets/data_grid.h"

#include <QKeyEvent>

namespace qvr {

TDataGrid::TDataGrid(int frozenColumns, QWidget* parent) : TFrozenTableView(frozenColumns, parent) {
    // Tab and Shift+Tab move between cells instead of leaving the grid.
    setTabKeyNavigation(true);
}

void TDataGrid::CommitEdit() {
    if (state() != EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        // The editor's value is written to the model before the editor closes. NoHint keeps the
        // cursor where it is.
        commitData(editor);
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TDataGrid::DropEdit() {
    if (state() != EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        // RevertModelCache without commitData discards whatever was typed.
        QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
}

void TDataGrid::MoveToNextCell() {
    // moveCursor only computes the target cell. At the last cell it may return the current index,
    // and then nothing changes.
    const QModelIndex next = moveCursor(enterMovesDown_ ? MoveDown : MoveNext, Qt::NoModifier);
    if (next.isValid() && next != currentIndex()) {
        selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
    }
}

void TDataGrid::keyPressEvent(QKeyEvent* event) {
    // Keypad Enter carries KeypadModifier, so it counts as plain.
    const bool plain =
        event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // While editing, Enter goes to the base class and the editor.
            if (plain && state() != EditingState) {
                MoveToNextCell();
                return;
            }
            break;
        case Qt::Key_Delete:
            if (event->modifiers() == Qt::ControlModifier) {
                emit DeleteRowRequested();
                return;
            }
            break;
        case Qt::Key_Insert:
            if (plain && rowsInsertable_) {
                emit InsertRowRequested();
                return;
            }
            break;
        case Qt::Key_Down:
            if (plain && rowsInsertable_ && model() &&
                (model()->rowCount() == 0 || currentIndex().row() == model()->rowCount() - 1)) {
                emit AppendRowRequested();
                return;
            }
            break;
        default:
            break;
    }
    TFrozenTableView::keyPressEvent(event);
}

void TDataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Enter in an editor confirms it; the cursor then goes on as Enter does while browsing.
    const bool confirmed = hint == QAbstractItemDelegate::SubmitModelCache;
    TFrozenTableView::closeEditor(editor, hint);
    if (confirmed) MoveToNextCell();
}

}  // namespace qvr
