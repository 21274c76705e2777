/*
 * Tests the curve command on a JSON record of one generated boat. It checks the JSON report with
 * its allowances, its check result, the velocity at a chosen wind and implied winds held within
 * the curve's wind speeds, and the text report. It also checks status 1 for exceptions, 2 for
 * usage errors, and a record whose curve fails the monotonic check.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "tests/support/qvr_command_test.h"
#include "tools/fleetgen/fleet.h"

namespace qvr::cli {
namespace {

class CurveCommand : public QvrCommandTest {
protected:
    void SetUp() override {
        QvrCommandTest::SetUp();
        // The record is written with a trailing newline, which the reader must accept after the
        // JSON object.
        path_ = Write("record.json", fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)) + "\n");
    }
    std::string path_;
};

TEST_F(CurveCommand, JsonReport) {
    // The code is given in lower case; the report's fileCode shows it upper-cased to WL.
    ASSERT_EQ(Run({"curve", path_, "--code", "wl", "--at", "11.3", "--implied", "6", "--implied",
                   "3", "--implied", "99", "--json"}),
              0)
        << err_;
    rapidjson::Document doc;
    doc.Parse(out_.c_str());
    ASSERT_FALSE(doc.HasParseError()) << out_;
    EXPECT_STREQ(doc["fileCode"].GetString(), "WL");
    EXPECT_EQ(doc["windSpeeds"].Size(), 8u);
    // Doubles are compared exactly here, so the first allowance must pass through printing and
    // parsing without rounding.
    EXPECT_EQ(doc["allowances"][0].GetDouble(), fleetgen::MakeBoat(2, 0).Table("WL")[0]);
    EXPECT_FALSE(doc["fixed"].GetBool());
    EXPECT_TRUE(doc["monotonic"].GetBool());
    EXPECT_STREQ(doc["check"].GetString(), "ok");
    EXPECT_EQ(doc["at"][0]["wind"].GetDouble(), 11.3);
    EXPECT_GT(doc["at"][0]["velocity"].GetDouble(), 5);
    // The implied entries keep the order of the --implied options: index 1 answers 3 and index 2
    // answers 99. Each is held to the ends of the eight wind speeds, 6 and 24 kn.
    EXPECT_EQ(doc["implied"][1]["wind"].GetDouble(), 6) << "slower than the curve: first speed";
    EXPECT_EQ(doc["implied"][2]["wind"].GetDouble(), 24) << "faster than the curve: last speed";
}

TEST_F(CurveCommand, TextReportAndErrors) {
    EXPECT_EQ(Run({"curve", path_, "--code", "WL", "--implied", "6"}), 0);
    EXPECT_NE(out_.find("Check: ok"), std::string::npos) << out_;
    EXPECT_NE(out_.find("Implied wind of 6 kn: "), std::string::npos) << out_;

    // An unknown curve code is an exception with status 1, not a usage error.
    EXPECT_EQ(Run({"curve", path_, "--code", "NOPE"}), 1);
    EXPECT_EQ(err_, "Exception: The boat has no curve \"NOPE\"\n");

    EXPECT_EQ(Run({"curve", "/nonexistent/record.json", "--code", "WL"}), 1);
    EXPECT_EQ(err_.rfind("Exception: Cannot open file \"/nonexistent/record.json\"", 0), 0u);

    // Leaving out --code is a usage error and gives status 2.
    EXPECT_EQ(Run({"curve", path_}), 2) << "usage error";

    EXPECT_EQ(Run({"--version"}), 0);
    EXPECT_NE(out_.find("1.4.0.10"), std::string::npos);
}

using CurveCommandRecords = QvrCommandTest;

TEST_F(CurveCommandRecords, NotMonotonicCurveAndBadRecord) {
    // The generator's boat 7 of fleet 2 has a WL curve that fails the check. The command still
    // exits 0, because the check result is reported in the output rather than failing the run.
    const std::string quirk = Write("quirk.json", fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 7)));
    EXPECT_EQ(Run({"curve", quirk, "--code", "WL", "--json"}), 0);
    EXPECT_NE(out_.find("\"check\":\"Curve is not monotonic\""), std::string::npos) << out_;

    // This record has an Allowances object but no windspeeds member, so reading it fails with
    // status 1.
    const std::string bad = Write("bad.json", "{\"Allowances\":{}}");
    EXPECT_EQ(Run({"curve", bad, "--code", "WL"}), 1);
    EXPECT_EQ(err_, "Exception: Exception: \"windspeeds\" not found reading {\"Allowances\":{}}\n");
}

}  // namespace
}  // namespace qvr::cli
