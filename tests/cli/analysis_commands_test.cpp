/*
 * Tests the qvr sweep, explain and diff commands through QvrCommandTest's Run, which returns the
 * exit status and captures standard output in out_ and errors in err_. Each test starts from a
 * generated race file written in SetUp. The --json results are parsed with Json and compared
 * against qvr score's output for the same race, so sweep and explain must agree with the scorer's
 * numbers. As the cases expect, status 0 means success or sameness, 1 a difference or an
 * exception, and 2 a missing argument or unreadable input.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <pugixml.hpp>
#include <sstream>
#include <string>

#include "engine/datetime.h"

#include "engine/number_format.h"
#include "tests/support/files.h"
#include "tests/support/qvr_command_test.h"
#include "tools/fleetgen/fleet.h"

namespace qvr::cli {
namespace {

class AnalysisCommands : public QvrCommandTest {
protected:
    void SetUp() override {
        QvrCommandTest::SetUp();
        // original_ keeps the race text so tests can check the file is left unchanged and can
        // build an edited copy.
        original_ = fleetgen::RaceDocument(2, 8, fleetgen::RaceKind::Course);
        race_ = Write("race.xml", original_);
    }
    // Parses out_ as JSON. A parse error fails the test without aborting it and prints the output.
    rapidjson::Document Json() {
        rapidjson::Document json;
        json.Parse(out_.c_str());
        EXPECT_FALSE(json.HasParseError()) << out_;
        return json;
    }
    std::string race_, original_;
};

// The sweep at the race wind is qvr score's result; the race file stays as it was.
TEST_F(AnalysisCommands, SweepAtTheRaceWindIsTheScore) {
    ASSERT_EQ(Run({"score", race_, "-o", Path("scored.xml"), "--json"}), 0) << err_;
    const rapidjson::Document scored = Json();
    ASSERT_EQ(Run({"sweep", race_, "--json"}), 0) << err_;
    EXPECT_EQ(Slurp(race_), original_);
    rapidjson::Document sweep = Json();
    const double raceWind = sweep["raceWind"].GetDouble();
    EXPECT_EQ(sweep["winds"].Size(), 19u) << "6 to 24 kn";
    // Every digit of the race wind, so that the sweep corrects at that very wind.
    std::ostringstream digits;
    // Seventeen significant digits are enough for any double to read back as the same value.
    digits.precision(17);
    digits << raceWind;
    const std::string wind = digits.str();
    // With --from and --to equal, each boat gets one entry, so corrected[0] and rank[0] must match
    // the score exactly.
    ASSERT_EQ(Run({"sweep", race_, "--from", wind, "--to", wind, "--json"}), 0) << err_;
    sweep = Json();
    ASSERT_EQ(sweep["boats"].Size(), scored["boats"].Size());
    for (rapidjson::SizeType i = 0; i < sweep["boats"].Size(); ++i) {
        EXPECT_EQ(sweep["boats"][i]["corrected"][0].GetDouble(),
                  scored["boats"][i]["correctedSeconds"].GetDouble());
        EXPECT_EQ(sweep["boats"][i]["rank"][0].GetInt(), scored["boats"][i]["rank"].GetInt());
    }

    ASSERT_EQ(Run({"sweep", race_, "--from", "8", "--to", "12"}), 0) << err_;
    EXPECT_NE(out_.find("Race wind "), std::string::npos) << out_;
    EXPECT_NE(out_.find("Boat"), std::string::npos);
    // A step below 0.1 kn is rejected as an exception (status 1) with this exact message.
    EXPECT_EQ(Run({"sweep", race_, "--step", "0.01"}), 1);
    EXPECT_EQ(err_, "Exception: the wind step must be at least 0.1 kn, not 0.01\n");
}

TEST_F(AnalysisCommands, ExplainGivesTheScoredFilesNumbers) {
    ASSERT_EQ(Run({"score", race_, "-o", Path("scored.xml"), "--json"}), 0) << err_;
    const rapidjson::Document scored = Json();
    // --boat 3 counts from 1, so it matches index 2 of the score's boats array.
    ASSERT_EQ(Run({"explain", race_, "--boat", "3", "--json"}), 0) << err_;
    const rapidjson::Document x = Json();
    const auto& boat = scored["boats"][2];
    EXPECT_EQ(x["impliedWind"].GetDouble(), boat["impliedWind"].GetDouble());
    EXPECT_EQ(x["correctedSeconds"].GetDouble(), boat["correctedSeconds"].GetDouble());
    EXPECT_EQ(std::string(x["boat"]["sailNo"].GetString()), boat["sailNo"].GetString());
    for (const char* field :
         {"raceWind", "elapsedSeconds", "distance", "allowance", "scratchAllowance"}) {
        EXPECT_TRUE(x[field].IsNumber()) << field;
    }
    EXPECT_EQ(x["legs"].Size(), 6u);
    // 64 characters is the length of a SHA-256 digest written in hex.
    EXPECT_EQ(std::string(x["certificateSha256"].GetString()).size(), 64u);

    const std::string sailNo = boat["sailNo"].GetString();
    ASSERT_EQ(Run({"explain", race_, "--boat", sailNo}), 0) << err_;
    EXPECT_NE(out_.find("Corrected time (common wind"), std::string::npos) << out_;
    EXPECT_NE(out_.find(" − R("), std::string::npos) << out_;
    // Without --boat, explain is a usage error, status 2.
    EXPECT_EQ(Run({"explain", race_}), 2);
}

TEST_F(AnalysisCommands, DiffStatusesFollowDiff) {
    const std::string a = Write("a.json", fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 1)));
    fleetgen::SyntheticBoat changed = fleetgen::MakeBoat(2, 1);
    changed.tables[0].second[3] += 4;  // WL at 12 kn
    const std::string b = Write("b.json", fleetgen::ToJsonRecord(changed));
    // Identical certificates give 0, and any differing table gives 1. The text output names the
    // table with its unit and marks the changed row with an asterisk.
    EXPECT_EQ(Run({"diff", a, a}), 0) << err_;
    ASSERT_EQ(Run({"diff", a, b}), 1) << err_;
    EXPECT_NE(out_.find("\nWL (s/NM)\n"), std::string::npos) << out_;
    EXPECT_NE(out_.find("  *\n"), std::string::npos);
    ASSERT_EQ(Run({"diff", a, b, "--race", race_, "--json"}), 1) << err_;
    const rapidjson::Document cert = Json();
    EXPECT_FALSE(cert["same"].GetBool());
    // With --race, the report also names the race boat the certificate stands in for.
    EXPECT_EQ(cert["race"]["replacedBoat"].GetInt(), 2);

    // The same race timed twice, one finish 5 s apart.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(original_.c_str()));
    pugi::xml_attribute finish =
        doc.document_element().child("boats").first_child().next_sibling().attribute("finish");
    // 5.0 / 86400 is five seconds as a fraction of a day, the unit the parsed time is shifted in.
    // Only the second boat's finish changes.
    finish.set_value(FormatIso8601(*ParseIso8601(finish.value()) + 5.0 / 86400).c_str());
    std::ostringstream other;
    doc.save(other);
    const std::string raceB = Write("b.xml", other.str());
    EXPECT_EQ(Run({"diff", race_, race_}), 0) << err_;
    EXPECT_EQ(out_, "The race files are the same.\n");
    ASSERT_EQ(Run({"diff", race_, raceB, "--json"}), 1) << err_;
    const rapidjson::Document d = Json();
    // Only the changed attribute is reported, so exactly one field is expected.
    ASSERT_EQ(d["fields"].Size(), 1u) << out_;
    EXPECT_EQ(std::string(d["fields"][0]["field"].GetString()), "finish");

    // A missing file or broken JSON is status 2, not a difference. The missing file's name appears
    // in err_.
    EXPECT_EQ(Run({"diff", race_, Path("missing.xml")}), 2);
    EXPECT_NE(err_.find("missing.xml"), std::string::npos) << err_;
    EXPECT_EQ(Run({"diff", a, Write("broken.json", "{\"rms\": ")}), 2);
}

}  // namespace
}  // namespace qvr::cli
