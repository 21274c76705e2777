/*
 * Tests CheckNext on fleet-2 synthetic boats, some with a windward/leeward curve that is not
 * monotonic. CheckNext walks from the row after the current one, in table order or in a given grid
 * order, and wraps once to the start. It stops on the first boat whose curve at the given position
 * fails or is missing, or else on the last row. CurveAtPosition is checked to index the boat's
 * curve list and to return null outside it.
 */
#include "app/logic/check_next.h"

#include <gtest/gtest.h>

#include "sources/collection_loader.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

// Synthetic boats of fleet 2 whose windward/leeward curve is monotonic, or is not.
std::string GoodBoat(int n) { return fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, n)); }
std::string BadBoat(int n) {
    // Indexes 7 and 32 are used, and the expectation confirms that QuirkOf calls them not
    // monotonic.
    const int index = 7 + 25 * n;
    EXPECT_EQ(fleetgen::QuirkOf(index), fleetgen::Quirk::NotMonotonic);
    return fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, index));
}

DataTable Table(const std::vector<std::string>& records) {
    DataTable table(TDMRMS::BoatColumns());
    table.SetReadOnly(false);
    for (const std::string& record : records) {
        auto row = table.NewRow();
        table.Set(row, "RMS", record);
        table.Append(std::move(row));
    }
    return table;
}

TEST(CheckNext, StopsOnTheNextFailingBoatAndWraps) {
    // Rows 3 and 5 (from 1) have a windward/leeward curve that is not monotonic.
    const DataTable boats =
        Table({GoodBoat(0), GoodBoat(1), BadBoat(0), GoodBoat(2), BadBoat(1), GoodBoat(3)});
    // No boat has a curve at position 99, which the cases below rely on.
    const int wl = 0, cr = 1, none = 99;
    const struct {
        size_t current;
        int position;
        size_t row;
        bool failed;
        const char* why;
    } cases[] = {
        {0, wl, 2, true, "from the first boat to the third"},
        {2, wl, 4, true, "on from the fourth, not the failed one again"},
        {4, wl, 5, false, "no more failures: the last row"},
        {5, wl, 2, true, "past the last row: from the first"},
        {6, wl, 2, true, "a cursor past the end starts at the first"},
        {0, cr, 5, false, "another curve of the same boats is monotonic"},
        {0, none, 1, true, "a boat without a curve at that position fails"},
        {0, -1, 1, true, "no curve chosen"},
    };
    for (const auto& c : cases) {
        const CheckStop stop = CheckNext(boats, c.current, c.position);
        EXPECT_EQ(stop.row, c.row) << c.why;
        EXPECT_EQ(stop.failed, c.failed) << c.why;
    }
}

TEST(CheckNext, AnUnreadableRecordFails) {
    const DataTable boats = Table({GoodBoat(0), "{\"Allowances\":{}}", GoodBoat(1)});
    const CheckStop stop = CheckNext(boats, 0, 0);
    EXPECT_EQ(stop.row, 1u);
    EXPECT_TRUE(stop.failed);
}

// A sorted grid walks in the order it shows, and names its own rows.
TEST(CheckNext, WalksInTheGridsOrder) {
    const DataTable boats = Table({BadBoat(0), GoodBoat(0), GoodBoat(1), BadBoat(1)});
    // shown maps grid positions to table rows, and the stop's row is a grid position. From
    // position 0, positions 1 and 2 pass and position 3 (table row 0) fails.
    const std::vector<size_t> shown = {3, 1, 2, 0};
    const struct {
        size_t current;
        size_t row;
        bool failed;
        const char* why;
    } cases[] = {
        {0, 3, true, "the table's first boat, shown last"},
        {3, 0, true, "past the last shown row: from the first shown"},
        {1, 3, true, "the rows between pass"},
    };
    for (const auto& c : cases) {
        const CheckStop stop = CheckNext(boats, c.current, 0, shown);
        EXPECT_EQ(stop.row, c.row) << c.why;
        EXPECT_EQ(stop.failed, c.failed) << c.why;
    }
}

TEST(CheckNext, AnEmptyTableHasNothingToWalk) {
    // With no rows the stop is row 0, not failed.
    const CheckStop stop = CheckNext(Table({}), 0, 0);
    EXPECT_EQ(stop.row, 0u);
    EXPECT_FALSE(stop.failed);
}

TEST(CurveAtPosition, ByPositionInTheBoatsCurveList) {
    const auto boat = TQVRBoat::Create(GoodBoat(0));
    ASSERT_GT(boat->Curves().size(), 2u);
    EXPECT_EQ(CurveAtPosition(*boat, 0)->FileCode(), "WL");
    EXPECT_EQ(CurveAtPosition(*boat, 2)->FileCode(), "OC");
    EXPECT_EQ(CurveAtPosition(*boat, -1), nullptr);
    EXPECT_EQ(CurveAtPosition(*boat, static_cast<int>(boat->Curves().size())), nullptr);
}

}  // namespace
}  // namespace qvr
