// The look the grids of boats and results share, so that every window shows a record the same
// way: one row per record at a fixed height a little above the font's, no row numbers, and the
// current record in one blue with white text whether or not the grid has the focus.
#pragma once

#include <functional>

class QTableView;

namespace qvr {

// A list to read: whole single rows are chosen, nothing is edited in place, and a title shows
// the sort order. Word wrapping and column widths stay the caller's.
void SetUpRecordGrid(QTableView& view);

// The current row in the browser's blue, focused or not.
void ShowCurrentRowInBlue(QTableView& view);

// A grid of boats to browse (the certificate browser's, the boat selection dialog's): a record
// grid with the current row in blue and texts wrapped. Before the view has its model (a frozen
// view passes these on when it gets one).
void SetUpBrowseGrid(QTableView& view);
// Each column of the view's model as wide as its width in characters of digits, which keeps names
// and dates whole, and never narrower than its title. Again after each reset of the model, which
// forgets the widths.
void SetColumnWidthsInCharacters(QTableView& view,
                                 const std::function<int(int column)>& widthInCharacters);

}  // namespace qvr
