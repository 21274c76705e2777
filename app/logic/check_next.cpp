#include "app/logic/check_next.h"

#include <exception>

#include "sources/record_fields.h"

namespace qvr {
namespace {

std::unique_ptr<TQVRBoat> MakeBoat() { return std::make_unique<TQVRBoat>(); }

// A plain record gives the curve at the position alone, read as the boat reads it; any other is
// read with a whole boat.
bool CurveFails(const std::string& record, int curvePosition, CurveCodes& codes,
                RecordFields& fields) {
    const auto position = static_cast<size_t>(curvePosition);
    const std::vector<std::string>& usual = codes.Of("");
    if (curvePosition >= 0 && position < usual.size() &&
        ReadPlainRecord(record, usual[position], fields)) {
        const std::vector<std::string>& own = codes.Of(fields.Text(RecordFields::CType));
        if (position < own.size() && own[position] == usual[position]) {
            try {
                fields.Curve(own[position])->Check();
                return false;
            } catch (const std::exception&) {
                return true;
            }
        }
    }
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
    CurveCodes codes(MakeBoat);
    RecordFields fields;
    size_t row = currentRow + 1 < count ? currentRow + 1 : 0;
    for (; row < count; ++row) {
        if (CurveFails(boats.Text(row, rms), curvePosition, codes, fields)) return {row, true};
    }
    return {count - 1, false};
}

}  // namespace qvr
