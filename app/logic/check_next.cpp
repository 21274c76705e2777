/*
 * Walks the boats from the row after the current one, rebuilding each boat's curve at the chosen
 * position from its RMS text with one CurveCodes and RecordFields shared by all rows. It stops at
 * the first row whose check returns non-empty text.
 */
#include "app/logic/check_next.h"

#include "sources/collection_check.h"
#include "sources/record_fields.h"

namespace qvr {
namespace {

std::unique_ptr<TQVRBoat> MakeBoat() { return std::make_unique<TQVRBoat>(); }

}  // namespace

const TQVRCurve* CurveAtPosition(const TQVRBoat& boat, int position) {
    if (position < 0 || static_cast<size_t>(position) >= boat.Curves().size()) return nullptr;
    return boat.Curves()[static_cast<size_t>(position)].get();
}

CheckStop CheckNext(const DataTable& boats, size_t currentRow, int curvePosition,
                    std::span<const size_t> shown) {
    const size_t count = boats.RowCount();
    if (count == 0) return {};
    const int rms = boats.ColumnIndex("RMS");
    CurveCodes codes(MakeBoat);
    RecordFields fields;
    // With 5 rows and currentRow 4 the walk starts at 0. It never wraps a second time, so with
    // currentRow 2 it checks rows 3 and 4 only.
    size_t row = currentRow + 1 < count ? currentRow + 1 : 0;
    for (; row < count; ++row) {
        std::string who;
        // `row` counts grid positions; `shown` maps each one to the table row whose RMS text is
        // read.
        const size_t tableRow = shown.empty() ? row : shown[row];
        if (!CheckCurveAtPosition(boats.Text(tableRow, rms), curvePosition, codes, fields, who)
                 .empty()) {
            return {row, true};
        }
    }
    return {count - 1, false};
}

}  // namespace qvr
