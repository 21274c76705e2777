// "Check next" stops where a walk rebuilding every boat from its record text would stop, whatever
// the records: synthetic boats whose curves fail or are flat, and records that only a whole boat
// reads as they stand.
#include <gtest/gtest.h>

#include <regex>

#include "app/logic/check_next.h"
#include "sources/collection_loader.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

// The walk with a whole TQVRBoat per row.
CheckStop WalkWithBoats(const DataTable& boats, size_t currentRow, int position) {
    // An empty table stops at the default CheckStop.
    const size_t count = boats.RowCount();
    if (count == 0) return {};
    // The walk starts after the current row. When that row is the last one or beyond, it starts at
    // row 0, wrapping once.
    for (size_t row = currentRow + 1 < count ? currentRow + 1 : 0; row < count; ++row) {
        bool fails = true;
        // A row fails when its record cannot be built into a boat, when it has no curve at the
        // position, or when that curve's Check throws.
        try {
            const auto boat = TQVRBoat::Create(boats.Text(row, boats.ColumnIndex("RMS")));
            if (const TQVRCurve* curve = CurveAtPosition(*boat, position)) {
                curve->Check();
                fails = false;
            }
        } catch (const std::exception&) {
        }
        if (fails) return {row, true};
    }
    // When no row fails, the walk stops on the last row, not failed.
    return {count - 1, false};
}

// Only the first match is replaced, so each edited record differs from the plain one in one place.
std::string Edited(const std::string& record, const std::string& pattern, const std::string& by) {
    return std::regex_replace(record, std::regex(pattern), by,
                              std::regex_constants::format_first_only);
}

TEST(CheckNextRecords, StopsWhereWholeBoatsStop) {
    std::vector<std::string> records;
    for (int i = 0; i < 60; ++i)
        records.push_back(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, i)));
    const std::string plain = records[1];
    // Three records edited from one plain record, a legacy-format line and plain text are added
    // after the sixty synthetic boats.
    records.push_back(Edited(plain, R"("R90":\[[0-9.]+)", R"("R90":[0)"));
    records.push_back(Edited(plain, R"("NatAuth")", R"("rms":[],"NatAuth")"));
    records.push_back(Edited(plain, R"("Run":\[[0-9.]+,)", R"("Run":[)"));
    records.push_back(fleetgen::ToLegacyLine(fleetgen::MakeBoat(3, 7, 2023)));
    records.push_back("not a record");
    DataTable table(TDMRMS::BoatColumns());
    table.SetReadOnly(false);
    for (const std::string& record : records) {
        auto row = table.NewRow();
        table.Set(row, "RMS", record);
        table.Append(std::move(row));
    }
    int stops = 0;
    // Positions from -1 to 14 include ones with no curve. Every start row is tried, and both walks
    // must agree on the row and on failure.
    for (int position = -1; position <= 14; ++position) {
        for (size_t current = 0; current < table.RowCount(); ++current) {
            const CheckStop expected = WalkWithBoats(table, current, position);
            const CheckStop stop = CheckNext(table, current, position);
            ASSERT_EQ(stop.row, expected.row) << position << " from " << current;
            ASSERT_EQ(stop.failed, expected.failed) << position << " from " << current;
            stops += stop.failed;
        }
    }
    // This makes sure the comparison covered many failing stops, not only clean walks.
    EXPECT_GT(stops, 100);
}

}  // namespace
}  // namespace qvr
