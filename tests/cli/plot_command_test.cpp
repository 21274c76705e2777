/*
 * Exercises the `qvr plot` command through the QvrCommandTest fixture. SetUp writes a one-boat
 * JSON record and a multi-boat collection. Plot runs the command and, when given an output name,
 * appends "-o" with a fresh numbered path that it records in made_. Tests compare the written
 * pictures by size or by their bytes. They also check that usage errors return status 2, that
 * failures found while reading the boat return status 1, and what err_ holds.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "tests/support/files.h"
#include "tests/support/qvr_command_test.h"
#include "tools/fleetgen/fleet.h"

namespace qvr::cli {
namespace {

class PlotCommand : public QvrCommandTest {
protected:
    void SetUp() override {
        QvrCommandTest::SetUp();
        // record_ holds a single boat as one JSON line; fleet_ holds several, picked with --boat,
        // where 3 is accepted and 9 is a usage error below.
        record_ = Write("record.json", fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)) + "\n");
        fleet_ = Write("fleet.rms", fleetgen::LineCollection(3, 5));
    }
    // Runs qvr plot, writing to a new PNG file of the test's folder when `output` is given.
    int Plot(std::vector<std::string> argv, const std::string& output = "") {
        if (!output.empty()) {
            // The count prefix keeps names distinct across calls that pass the same name: in the
            // folding loop the first round writes 0-given.png and 1-folded.png, the second
            // 2-given.png, so every earlier picture stays on disk to be compared.
            made_.push_back(Path(std::to_string(made_.size()) + "-" + output));
            argv.insert(argv.end(), {"-o", made_.back()});
        }
        return Run(argv);
    }
    std::string record_, fleet_;
    std::vector<std::string> made_;
};

TEST_F(PlotCommand, ChartAndPolar) {
    ASSERT_EQ(Plot({"plot", record_, "--curve", "wl", "--velocity", "7", "--size", "800x500"},
                   "chart.png"),
              0)
        << err_;
    const QImage chart(QString::fromStdString(made_.back()));
    EXPECT_EQ(chart.size(), QSize(800, 500));
    ASSERT_EQ(Plot({"plot", fleet_, "--boat", "3", "--polar", "--mirrored"}, "polar.png"), 0)
        << err_;
    // Without --size the polar picture comes out at 1000x600.
    EXPECT_EQ(QImage(QString::fromStdString(made_.back())).size(), QSize(1000, 600));
}

TEST_F(PlotCommand, CourseAnglesFoldAsTheDrawingFrameFoldsThem) {
    const std::vector<std::pair<const char*, const char*>> same = {
        {"-30", "30"}, {"330", "30"}, {"200", "160"}};
    // Angles are folded into 0 to 180 before drawing: −30 and 330 both become 30, and 200 becomes
    // 360 − 200 = 160, so each pair must give byte-identical files.
    for (const auto& [given, folded] : same) {
        ASSERT_EQ(Plot({"plot", record_, "--polar", "--twa", given}, "given.png"), 0) << err_;
        ASSERT_EQ(Plot({"plot", record_, "--polar", "--twa", folded}, "folded.png"), 0) << err_;
        EXPECT_EQ(Slurp(made_[made_.size() - 2]), Slurp(made_.back())) << given;
    }
    // An angle outside every pair must change the bytes, which shows the equal comparisons above
    // come from folding and not from --twa being ignored.
    ASSERT_EQ(Plot({"plot", record_, "--polar", "--twa", "100"}, "other.png"), 0);
    EXPECT_NE(Slurp(made_.back()), Slurp(made_[made_.size() - 2]));
}

TEST_F(PlotCommand, Errors) {
    // Status 2 marks usage errors; an unknown curve name on its own (NOPE below) gives status 1
    // and an Exception line on standard error.
    EXPECT_EQ(Plot({"plot", record_, "--polar", "--curve", "WL"}, "x.png"), 2);
    EXPECT_EQ(Plot({"plot", record_, "--polar"}), 2) << "no output file";
    EXPECT_EQ(Plot({"plot", record_, "--polar", "--size", "0x5"}, "x.png"), 2);
    EXPECT_EQ(Plot({"plot", fleet_, "--boat", "9", "--polar"}, "x.png"), 2);
    EXPECT_EQ(Plot({"plot", record_, "--curve", "NOPE"}, "x.png"), 1);
    EXPECT_EQ(err_, "Exception: The boat has no curve \"NOPE\"\n");
}

// A picture is at most 64,000,000 pixels (the drawing frame's own zoom cap): a larger one would
// take gigabytes. Sizes beyond it, or that are no size, are usage errors.
TEST_F(PlotCommand, PictureSizes) {
    // Each size meets two checks in turn: each side from 1 to 20000, then width × height at most
    // 64,000,000. 8001x8000 passes the first but is 64,008,000; 1e20x5, 0x5 and 5x-1 fail the
    // first, so they get the range message, not the product one.
    const struct {
        const char* size;
        std::string error;  // after "qvr plot: "
    } cases[] = {
        {"20000x3201", "--size: at most 64000000 pixels (20000x3201 is 64020000)"},
        {"8001x8000", "--size: at most 64000000 pixels (8001x8000 is 64008000)"},
        {"20000x20000", "--size: at most 64000000 pixels (20000x20000 is 400000000)"},
        {"20001x1", "--size: from 1x1 to 20000x20000 pixels"},
        {"1e20x5", "--size: from 1x1 to 20000x20000 pixels"},
        {"0x5", "--size: from 1x1 to 20000x20000 pixels"},
        {"5x-1", "--size: from 1x1 to 20000x20000 pixels"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Plot({"plot", record_, "--polar", "--size", c.size}, "x.png"), 2) << c.size;
        // rfind at position 0 tests that err_ starts with the message; whatever follows it is not
        // checked.
        EXPECT_EQ(err_.rfind("qvr plot: " + c.error + "\n", 0), 0u) << c.size << ": " << err_;
    }
    EXPECT_EQ(Plot({"plot", fleet_, "--boat", "1e20", "--polar"}, "x.png"), 2);
    EXPECT_EQ(err_.rfind("qvr plot: --boat: ", 0), 0u) << err_;
    // 20x3200 is 64,000 pixels, well inside both limits.
    EXPECT_EQ(Plot({"plot", record_, "--polar", "--size", "20x3200"}, "small.png"), 0) << err_;
}

}  // namespace
}  // namespace qvr::cli
