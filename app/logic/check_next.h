// "Check next" of the certificate browser: from the boat after the current one, check the curve
// chosen in the browser's selector (a position in the boat's curve list, not a file code) of each
// boat as rebuilt from its certificate text, until one fails; a plain JSON record gives that curve
// alone, as `qvr check` reads it. The table is only read.
#pragma once

#include <cstddef>
#include <span>

#include "engine/boat.h"
#include "sources/table.h"

namespace qvr {

// The boat's curve at a position of its curve list; nullptr when the list has none there.
const TQVRCurve* CurveAtPosition(const TQVRBoat& boat, int position);

struct CheckStop {
    size_t row = 0;       // where the walk stopped: the failing row, or else the last row
    bool failed = false;  // the row's curve failed the check, or the boat has none there
};

// Starts one row after `currentRow`, at the first row when that passes the last, and walks to
// the last row. A boat whose record cannot be read, or that has no curve at the position, fails
// as a curve that is not monotonic does. An empty table stops at row 0, not failed. Rows are
// counted in the grid's order: `shown` holds the table's rows in the order the grid shows them
// (all of them); empty, the table's own order.
CheckStop CheckNext(const DataTable& boats, size_t currentRow, int curvePosition,
                    std::span<const size_t> shown = {});

}  // namespace qvr
