#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "cli/commands.h"
#include "tests/support/files.h"
#include "tests/support/run_qvr.h"
#include "tools/fleetgen/fleet.h"

namespace qvr::cli {
namespace {

class CurveCommand : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = TempPath("record.json");
        std::ofstream(path_) << fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)) << "\n";
    }
    void TearDown() override { std::remove(path_.c_str()); }
    std::string path_;
};

TEST_F(CurveCommand, JsonReport) {
    const QvrResult r = RunQvr({"curve", path_, "--code", "wl", "--at", "11.3", "--implied", "6",
                                "--implied", "3", "--implied", "99", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    rapidjson::Document doc;
    doc.Parse(r.out.c_str());
    ASSERT_FALSE(doc.HasParseError()) << r.out;
    EXPECT_STREQ(doc["fileCode"].GetString(), "WL");
    EXPECT_EQ(doc["windSpeeds"].Size(), 8u);
    EXPECT_EQ(doc["allowances"][0].GetDouble(), fleetgen::MakeBoat(2, 0).Table("WL")[0]);
    EXPECT_FALSE(doc["fixed"].GetBool());
    EXPECT_TRUE(doc["monotonic"].GetBool());
    EXPECT_STREQ(doc["check"].GetString(), "ok");
    EXPECT_EQ(doc["at"][0]["wind"].GetDouble(), 11.3);
    EXPECT_GT(doc["at"][0]["velocity"].GetDouble(), 5);
    EXPECT_EQ(doc["implied"][1]["wind"].GetDouble(), 6) << "slower than the curve: first speed";
    EXPECT_EQ(doc["implied"][2]["wind"].GetDouble(), 24) << "faster than the curve: last speed";
}

TEST_F(CurveCommand, TextReportAndErrors) {
    QvrResult r = RunQvr({"curve", path_, "--code", "WL", "--implied", "6"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Check: ok"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Implied wind of 6 kn: "), std::string::npos) << r.out;

    r = RunQvr({"curve", path_, "--code", "NOPE"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Exception: The boat has no curve \"NOPE\"\n");

    r = RunQvr({"curve", "/nonexistent/record.json", "--code", "WL"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("Exception: Cannot open file \"/nonexistent/record.json\"", 0), 0u);

    r = RunQvr({"curve", path_});
    EXPECT_EQ(r.status, 2) << "usage error";

    r = RunQvr({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("1.4.0.10"), std::string::npos);
}

TEST(CurveCommandRecords, NotMonotonicCurveAndBadRecord) {
    const std::string path = TempPath("quirk.json");
    std::ofstream(path) << fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 7));
    QvrResult r = RunQvr({"curve", path, "--code", "WL", "--json"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\"check\":\"Curve is not monotonic\""), std::string::npos) << r.out;

    std::ofstream(path) << "{\"Allowances\":{}}";
    r = RunQvr({"curve", path, "--code", "WL"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Exception: Exception: \"windspeeds\" not found reading {\"Allowances\":{}}\n");
    std::remove(path.c_str());
}

}  // namespace
}  // namespace qvr::cli
