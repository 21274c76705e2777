#include "app/logic/check_next.h"

#include <exception>

namespace qvr {
namespace {

bool CurveFails(const std::string& record, int curvePosition) {
    try {
        const auto boat = TQVRBoat::Create(record);
        const TQVRCurve* curve = CurveAtPosition(*boat, curvePosition);
        if (!curve) return true;
        curve->Check();
        return false;
    } catch (const std::exception&) {
        return true;
    }
}

}  // namespace

const TQVRCurve* CurveAtPosition(const TQVRBoat& boat, int position) {
    if (position < 0 || static_cast<size_t>(position) >= boat.Curves().size()) return nullptr;
    return boat.Curves()[static_cast<size_t>(position)].get();
}

CheckStop CheckNext(const DataTable& boats, size_t currentRow, int curvePosition) {
    const size_t count = boats.RowCount();
    if (count == 0) return {};
    const int rms = boats.ColumnIndex("RMS");
    size_t row = currentRow + 1 < count ? currentRow + 1 : 0;
    for (; row < count; ++row) {
        if (CurveFails(boats.Text(row, rms), curvePosition)) return {row, true};
    }
    return {count - 1, false};
}

}  // namespace qvr
