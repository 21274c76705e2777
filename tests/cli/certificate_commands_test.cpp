#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "cli/commands.h"
#include "tests/support/files.h"
#include "tests/support/run_qvr.h"
#include "tools/fleetgen/fleet.h"

namespace qvr::cli {
namespace {

class CertificateCommands : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = TempPath("record.json");
        std::ofstream(path_) << fleetgen::ToJsonRecord(boat_) << "\n";
    }
    void TearDown() override { std::remove(path_.c_str()); }
    const fleetgen::SyntheticBoat boat_ = fleetgen::MakeBoat(2, 3, 2024);
    std::string path_;
};

TEST_F(CertificateCommands, ExportCurvesIsTheExactTable) {
    const QvrResult r = RunQvr({"export", "curves", path_});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("TWA/WS\t6\t8\t10\t12\t14\t16\t20\t24\rbeatangles\t", 0), 0u) << r.out;
    EXPECT_NE(r.out.back(), '\n');
}

TEST_F(CertificateCommands, ExportExpedition) {
    QvrResult r = RunQvr({"export", "expedition", path_, "--id", "--low-wind", "4:6"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind(
                  "!" + boat_.bin + " " + boat_.yachtName + " " + boat_.sailNo + "\n4\t0\t0\t", 0),
              0u)
        << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 10);

    r = RunQvr({"export", "expedition", path_});
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 8);
    EXPECT_EQ(r.out.rfind("6\t0\t0\t", 0), 0u);

    r = RunQvr({"export", "expedition", path_, "--low-wind", "4"});
    EXPECT_EQ(r.status, 2);
    r = RunQvr({"export", "polar", path_});
    EXPECT_EQ(r.status, 2);
}

TEST_F(CertificateCommands, CoefficientsThatAreSet) {
    const QvrResult r = RunQvr({"coefs", path_});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    size_t count = 0;
    while (std::getline(lines, line)) ++count;
    EXPECT_EQ(count, boat_.coefs.size());
    EXPECT_NE(r.out.find("APHD\tToD\t"), std::string::npos) << r.out;
}

TEST(TypesCommand, ListAndCountryFilter) {
    QvrResult r = RunQvr({"types"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 468) << "header and 467 types";
    r = RunQvr({"types", "--country", "nor"});
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 11);
    EXPECT_NE(
        r.out.find(
            "ToT - Tretall Pølsebane Lite vind\tNOR\tToT\tTN_Inshore_Low\tcertificate\tKTR,DH,NS"),
        std::string::npos)
        << r.out;
}

}  // namespace
}  // namespace qvr::cli
