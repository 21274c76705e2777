/*
 * Tests BoatSelection on a small JSON collection that is written to a temporary file and loaded
 * once for each test. A boat's key is its yacht name, sail number and BIN joined by semicolons.
 * Keys are compared ignoring case, so rows with equal keys are selected and unselected together.
 * The tests cover toggling by row and by key, getting the selected records in table or grid order,
 * EditedRace marking its own boats in the selection, and failed loads that keep the boats and
 * selection already there.
 */
#include "app/logic/boat_selection.h"

#include <gtest/gtest.h>

#include "app/logic/edited_race.h"
#include "engine/atomic_file.h"
#include "engine/errors.h"
#include "tests/support/error_of.h"
#include "tests/support/files.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

// A collection of five boats: "Zephyr", "alpha" twice (the same key), "ALPHA" with another sail
// number, and "Mistral".
class BoatSelectionTest : public ::testing::Test {
protected:
    // Each record starts as a fleet-4 synthetic boat with its name and sail number overridden. The
    // BIN comes from index % 3, so indexes 0, 3, 3, 6 and 1 give BIN0, BIN0, BIN0, BIN0 and BIN1.
    // "ALPHA" therefore differs from "alpha" only by sail number.
    BoatSelectionTest() {
        const auto record = [](int index, const char* name, const char* sailNo) {
            fleetgen::SyntheticBoat boat = fleetgen::MakeBoat(4, index);
            boat.yachtName = name;
            boat.sailNo = sailNo;
            boat.bin = "BIN" + std::to_string(index % 3);
            return fleetgen::ToJsonRecord(boat);
        };
        rms = {record(0, "Zephyr", "GER 1"), record(3, "alpha", "ita 7"),
               record(3, "alpha", "ita 7"), record(6, "ALPHA", "ITA 8"),
               record(1, "Mistral", "FRA 2")};
        std::string text = "{\"rms\":[";
        // Puts a comma before every record except the first. The closing "]}" is added when the
        // file is written.
        for (size_t i = 0; i < rms.size(); ++i) text += (i ? "," : "") + rms[i];
        path = TempPath("fleet.json");
        WriteFileAtomically(path, text + "]}");
        // Every test starts from these five loaded rows.
        selection.Load(path);
    }

    std::string path;
    // The JSON text of each record in table order, kept for comparison with SelectedRMS.
    std::vector<std::string> rms;
    BoatSelection selection;
};

TEST_F(BoatSelectionTest, TogglingByKeyIgnoringCase) {
    ASSERT_EQ(selection.Boats().RowCount(), 5u);
    // The key keeps each field's own letter case as it is stored.
    EXPECT_EQ(BoatSelection::KeyOf(selection.Boats(), 0), "Zephyr;GER 1;BIN0");
    EXPECT_EQ(selection.SelectedText(0), "");

    selection.DoSelect(size_t{0});
    // A selected row shows a bullet, and an unselected row shows empty text.
    EXPECT_EQ(selection.SelectedText(0), "\u2022");
    selection.DoSelect(size_t{0});
    EXPECT_FALSE(selection.IsSelected(size_t{0})) << "twice is unselected";

    selection.DoSelect("ZEPHYR;ger 1;bin0");
    EXPECT_TRUE(selection.IsSelected(size_t{0})) << "a key in other letter case";
    selection.DoSelect("zephyr;GER 1;BIN0");
    EXPECT_FALSE(selection.IsSelected(size_t{0})) << "the same key toggles it off";

    // Rows 1 and 2 share a key, so selecting row 1 selects both while counting one key. Row 3 is
    // left out because its sail number is ITA 8.
    selection.DoSelect(size_t{1});
    EXPECT_TRUE(selection.IsSelected(size_t{2})) << "an equal key is selected with it";
    EXPECT_FALSE(selection.IsSelected(size_t{3})) << "another sail number is another boat";
    EXPECT_EQ(selection.SelectedCount(), 1u);
    // SelectedRMS returns every row whose key is selected, so the single key yields both equal
    // records.
    EXPECT_EQ(selection.SelectedRMS(), (std::vector<std::string>{rms[1], rms[2]}));
}

// The grid sorts without moving the table's rows: the selected records come in its order.
TEST_F(BoatSelectionTest, SelectedRecordsComeInTheGridsOrder) {
    selection.DoSelect(size_t{0});
    selection.DoSelect(size_t{3});
    selection.DoSelect(size_t{4});
    EXPECT_EQ(selection.SelectedRMS(), (std::vector<std::string>{rms[0], rms[3], rms[4]}));
    // shown lists table rows in grid order. The selected rows 3, 4 and 0 sit at grid positions 0,
    // 2 and 4, which gives that order.
    const std::vector<size_t> shown = {3, 1, 4, 2, 0};
    EXPECT_EQ(selection.SelectedRMS(shown), (std::vector<std::string>{rms[3], rms[4], rms[0]}));
    EXPECT_EQ(BoatSelection::GridColumns().front().Title, std::string("Selected"));
    EXPECT_EQ(BoatSelection::GridColumns().size(), 8u);
}

TEST_F(BoatSelectionTest, TheRacesBoatsStartSelectedAndStayInTheRace) {
    EditedRace race;
    race.AddBoat(rms[4]);
    race.AddBoat(rms[1]);
    // MarkBoats selects the keys of the race's boats, Mistral in row 4 and alpha in row 1. Row 2
    // is selected along with row 1 because it has the same key.
    race.MarkBoats(selection);
    EXPECT_TRUE(selection.IsSelected(size_t{4}));
    EXPECT_TRUE(selection.IsSelected(size_t{1}));
    selection.DoSelect(size_t{4});  // unmarked: not taken again, but not removed either
    selection.DoSelect(size_t{0});
    // Rows 0, 1 and 2 are selected now. Rows 1 and 2 match the alpha already in the race, so only
    // Zephyr is appended.
    race.AddBoats(selection.SelectedRMS());
    const auto& boats = race.Boats();
    ASSERT_EQ(boats.size(), 3u) << "the two equal rows are one boat";
    EXPECT_EQ(boats[0].YachtName, "Mistral");
    EXPECT_EQ(boats[1].YachtName, "alpha");
    EXPECT_EQ(boats[2].YachtName, "Zephyr");
}

TEST_F(BoatSelectionTest, ErrorsSayWhat) {
    // The table has name and sail columns but no BIN, so KeyOf names the missing field.
    DataTable noBin(
        {{"YachtName", ColumnType::WideText, 50, ""}, {"SailNo", ColumnType::WideText, 50, ""}});
    noBin.SetReadOnly(false);
    noBin.Append(noBin.NewRow());
    EXPECT_EQ(testing::ErrorOf([&] { BoatSelection::KeyOf(noBin, 0); }),
              "Exception: Field 'BIN' not found");
    // Row 0 is selected so the loads below can be seen to keep the selection.
    selection.DoSelect(BoatSelection::KeyOf(selection.Boats(), 0));
    // A collection that fails part way (its second record has no allowances) loads nothing: the
    // dialog keeps the boats and the selection it had.
    const std::string broken = TempPath("broken.json");
    WriteFileAtomically(broken, "{\"rms\":[" + rms[0] + ",{\"SailNo\":\"GER 9\"}]}");
    // One file does not exist and the other fails on its second record. Both errors must contain
    // the path, and neither may replace the rows or the selection.
    for (const std::string& file : {TempPath("missing.json"), broken}) {
        EXPECT_NE(testing::ErrorOf([&] { selection.Load(file); }).find(file), std::string::npos);
        EXPECT_EQ(selection.Boats().RowCount(), rms.size());
        EXPECT_EQ(selection.SelectedRMS(), std::vector<std::string>{rms[0]});
    }
}

}  // namespace
}  // namespace qvr
