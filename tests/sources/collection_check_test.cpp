// The curve check run as a collection loads finds, boat by boat, what rebuilding every boat from
// its row's record text and checking its curve finds.
#include "sources/collection_check.h"

#include <gtest/gtest.h>

#include <exception>
#include <regex>

#include "certificates/extended_boat.h"
#include "engine/errors.h"
#include "sources/collection_loader.h"
#include "tests/support/files.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

// The check as a whole boat per row does it: one "who: problem" line per failing boat; an
// empty code is the first curve of the first boat.
std::vector<std::string> CheckWithBoats(const DataTable& table, std::string code) {
    const int rms = table.ColumnIndex("RMS");
    if (code.empty() && table.RowCount() > 0) {
        const auto first = TQVRBoat::Create<TQVRBoat2>(table.Text(0, rms));
        if (!first->Curves().empty()) code = first->Curves().front()->FileCode();
    }
    std::vector<std::string> lines;
    for (size_t r = 0; r < table.RowCount(); ++r) {
        std::string who = "row " + std::to_string(r + 1);
        try {
            const auto boat = TQVRBoat::Create<TQVRBoat2>(table.Text(r, rms));
            who += " " + boat->SailNo + " " + boat->YachtName;
            const TQVRCurve* curve = boat->FindCurve(code);
            if (!curve) throw Exception("The boat has no curve \"" + code + "\"");
            curve->Check();
        } catch (const std::exception& e) {
            lines.push_back(who + ": " + DescribeError(e));
        }
    }
    return lines;
}

std::vector<std::string> Lines(const TCollectionCheck& check) {
    std::vector<std::string> lines;
    for (const auto& f : check.Failures()) lines.push_back(f.boat + ": " + f.problem);
    return lines;
}

std::string Edited(const std::string& record, const std::string& pattern, const std::string& by) {
    return std::regex_replace(record, std::regex(pattern), by,
                              std::regex_constants::format_first_only);
}

TEST(CollectionCheck, FindsWhatWholeBoatsFind) {
    std::string records;
    for (int i = 0; i < 120; ++i) {  // among them boats whose curves fail, and flat ones
        records += (i ? "," : "") + fleetgen::ToJsonRecord(fleetgen::MakeBoat(7, i));
    }
    const std::string plain = fleetgen::ToJsonRecord(fleetgen::MakeBoat(7, 200));
    const std::string odd[] = {
        Edited(plain, R"("WL":\[[0-9.]+)", R"("WL":[0)"),     // a speed without end
        Edited(plain, R"("WL":\[[^\]]*\],)", ""),             // no allowances at all
        Edited(plain, R"("WL":\[[0-9.]+)", R"("WL":[2000)"),  // slower in more wind
        Edited(plain, R"("NatAuth")", R"("rms":[{"Allowances":{"WindSpeeds":[6]}}],"NatAuth")"),
        Edited(plain, R"("R90":\[[0-9.]+)", R"("R90":[7.5e2)"),  // numbers written otherwise
        Edited(plain, R"(,"Allowances")", ", \"Allowances\""),   // written with a blank
        Edited(plain, R"("LOA":[0-9.]+)", R"("LOA":"9.9")"),     // read by a whole boat
    };
    for (const std::string& record : odd) records += "," + record;
    const std::string path = TempPath("fleet.json");
    std::ofstream(path, std::ios::binary) << "{\"rms\":[" + records + "]}";

    for (const char* code : {"", "WL", "wl", "R90", "DW150", "Run", "XYZ"}) {
        TCollectionCheck check(code);
        TDMRMS rms;
        rms.LoadRMS(path, &check);
        const DataTable& table = rms.Boats();
        ASSERT_EQ(table.RowCount(), 127u);
        const std::vector<std::string> expected = CheckWithBoats(table, code);
        EXPECT_EQ(Lines(check), expected) << code;
        EXPECT_EQ(check.Code(), *code ? code : "WL");
        // The same over the rows of the loaded table.
        TCollectionCheck rows(code);
        for (size_t r = 0; r < table.RowCount(); ++r) {
            rows.CheckText(r, table.Text(r, table.ColumnIndex("RMS")));
        }
        EXPECT_EQ(Lines(rows), expected) << code;
    }
    // The check finds something to report.
    TCollectionCheck check("WL");
    TDMRMS rms;
    rms.LoadRMS(path, &check);
    EXPECT_GE(check.Failures().size(), 5u);
    std::remove(path.c_str());
}

TEST(CollectionCheck, LineCollectionsAreCheckedFromTheBoatsTheLoadReads) {
    const std::string path = TempPath("fleet.rms");
    std::ofstream(path, std::ios::binary) << fleetgen::LineCollection(9, 80);
    TCollectionCheck check("");
    TDMRMS rms;
    rms.LoadRMS(path, &check);
    std::remove(path.c_str());
    EXPECT_EQ(Lines(check), CheckWithBoats(rms.Boats(), ""));
    EXPECT_FALSE(check.Failures().empty());
}

// The first boat decides an open code: a boat read as a collection of none has no curve, and
// one that cannot be read stops the check with its error.
TEST(CollectionCheck, TheFirstBoatDecidesTheCurve) {
    const std::string plain = fleetgen::ToJsonRecord(fleetgen::MakeBoat(7, 1));
    const struct {
        std::string first;
        std::string code;
        std::string error;
    } cases[] = {
        {Edited(plain, R"("NatAuth")", R"("rms":[],"NatAuth")"), "", ""},
        {Edited(plain, R"("NatAuth")", R"("rms":5,"NatAuth")"), "",
         "Exception: Exception: \"rms\" is not an array reading "},
        {plain, "WL", ""},
    };
    for (const auto& c : cases) {
        TCollectionCheck check("");
        const std::string path = TempPath("first.json");
        std::ofstream(path, std::ios::binary) << "{\"rms\":[" + c.first + "," + plain + "]}";
        TDMRMS rms;
        rms.LoadRMS(path, &check);
        std::remove(path.c_str());
        EXPECT_EQ(check.Code(), c.code);
        std::string error;
        try {
            if (check.FirstBoatError()) std::rethrow_exception(check.FirstBoatError());
        } catch (const std::exception& e) {
            error = DescribeError(e);
        }
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
        EXPECT_EQ(error.empty(), c.error.empty());
    }
}

}  // namespace
}  // namespace qvr
