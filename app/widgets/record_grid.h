// The look the grids of boats and results share, so that every window shows a record the same
// way: one row per record at a fixed height a little above the font's, no row numbers, and the
// current record in one blue with white text whether or not the grid has the focus.
#pragma once

class QTableView;

namespace qvr {

// A list to read: whole single rows are chosen, nothing is edited in place, and a title shows
// the sort order. Word wrapping and column widths stay the caller's.
void SetUpRecordGrid(QTableView& view);

// The current row in the browser's blue, focused or not.
void ShowCurrentRowInBlue(QTableView& view);

}  // namespace qvr
