#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "cli/commands.h"
#include "tests/support/files.h"
#include "tests/support/run_qvr.h"
#include "tools/fleetgen/fleet.h"

namespace qvr::cli {
namespace {

class PlotCommand : public ::testing::Test {
protected:
    void SetUp() override {
        record_ = TempPath("record.json");
        fleet_ = TempPath("fleet.rms");
        std::ofstream(record_) << fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)) << "\n";
        std::ofstream(fleet_, std::ios::binary) << fleetgen::LineCollection(3, 5);
    }
    void TearDown() override {
        for (const auto& p : {record_, fleet_}) std::remove(p.c_str());
        for (const auto& p : made_) std::remove(p.c_str());
    }
    int Run(std::vector<std::string> argv, const std::string& output = "") {
        if (!output.empty()) {
            made_.push_back(TempPath(output));
            argv.insert(argv.end(), {"-o", made_.back()});
        }
        const QvrResult r = RunQvr(argv);
        err_ = r.err;
        return r.status;
    }
    std::string record_, fleet_, err_;
    std::vector<std::string> made_;
};

TEST_F(PlotCommand, ChartAndPolar) {
    ASSERT_EQ(Run({"plot", record_, "--curve", "wl", "--velocity", "7", "--size", "800x500"},
                  "chart.png"),
              0)
        << err_;
    const QImage chart(QString::fromStdString(made_.back()));
    EXPECT_EQ(chart.size(), QSize(800, 500));
    ASSERT_EQ(Run({"plot", fleet_, "--boat", "3", "--polar", "--mirrored"}, "polar.png"), 0)
        << err_;
    EXPECT_EQ(QImage(QString::fromStdString(made_.back())).size(), QSize(1000, 600));
}

TEST_F(PlotCommand, CourseAnglesFoldAsTheDrawingFrameFoldsThem) {
    const std::vector<std::pair<const char*, const char*>> same = {
        {"-30", "30"}, {"330", "30"}, {"200", "160"}};
    for (const auto& [given, folded] : same) {
        ASSERT_EQ(Run({"plot", record_, "--polar", "--twa", given}, "given.png"), 0) << err_;
        ASSERT_EQ(Run({"plot", record_, "--polar", "--twa", folded}, "folded.png"), 0) << err_;
        EXPECT_EQ(Slurp(made_[made_.size() - 2]), Slurp(made_.back())) << given;
    }
    ASSERT_EQ(Run({"plot", record_, "--polar", "--twa", "100"}, "other.png"), 0);
    EXPECT_NE(Slurp(made_.back()), Slurp(made_[made_.size() - 2]));
}

TEST_F(PlotCommand, Errors) {
    EXPECT_EQ(Run({"plot", record_, "--polar", "--curve", "WL"}, "x.png"), 2);
    EXPECT_EQ(Run({"plot", record_, "--polar"}), 2) << "no output file";
    EXPECT_EQ(Run({"plot", record_, "--polar", "--size", "0x5"}, "x.png"), 2);
    EXPECT_EQ(Run({"plot", fleet_, "--boat", "9", "--polar"}, "x.png"), 2);
    EXPECT_EQ(Run({"plot", record_, "--curve", "NOPE"}, "x.png"), 1);
    EXPECT_EQ(err_, "Exception: The boat has no curve \"NOPE\"\n");
}

}  // namespace
}  // namespace qvr::cli
