// The race editor's grids: a table view (its first N columns frozen) that moves to the next cell
// on Enter, both while browsing and when an edit is confirmed, and that turns the keys for
// inserting and deleting rows into requests the window answers (it asks, and changes its table):
// Ctrl+Delete deletes the current row, Insert inserts a row before it and Down on the last row
// appends one, when rows may be inserted.
#pragma once

#include "app/widgets/frozen_table_view.h"

namespace qvr {

class TDataGrid : public TFrozenTableView {
    Q_OBJECT

public:
    explicit TDataGrid(int frozenColumns = 0, QWidget* parent = nullptr);

    void SetRowsInsertable(bool insertable) { rowsInsertable_ = insertable; }
    bool RowsInsertable() const { return rowsInsertable_; }
    // Enter goes down to the same column of the next row instead of on to the next cell.
    void SetEnterMovesDown(bool down) { enterMovesDown_ = down; }

    // Stores what the open editor holds (before saving) / drops it (before cancelling).
    void CommitEdit();
    void DropEdit();

signals:
    void DeleteRowRequested();
    void InsertRowRequested();
    void AppendRowRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void MoveToNextCell();

    bool rowsInsertable_ = false;
    bool enterMovesDown_ = false;
};

}  // namespace qvr
