#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "cli/commands.h"
#include "tests/support/files.h"
#include "tests/support/run_qvr.h"
#include "tools/fleetgen/fleet.h"

namespace qvr::cli {
namespace {

class ScoreCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        race_ = TempPath("race.xml");
        out_ = TempPath("out.xml");
        std::remove(out_.c_str());
    }
    void TearDown() override {
        std::remove(race_.c_str());
        std::remove(out_.c_str());
    }
    int Run(const std::vector<std::string>& argv) {
        const QvrResult r = RunQvr(argv);
        stdout_ = r.out;
        stderr_ = r.err;
        return r.status;
    }
    std::string race_, out_, stdout_, stderr_;
};

TEST_F(ScoreCommandTest, WritesTheScoredDocumentElsewhere) {
    const std::string original = fleetgen::RaceDocument(2, 5, fleetgen::RaceKind::Course);
    std::ofstream(race_) << original;
    ASSERT_EQ(Run({"score", race_, "-o", out_, "--json"}), 0) << stderr_;
    EXPECT_EQ(Slurp(race_), original) << "the input stays as it was";
    const std::string scored = Slurp(out_);
    EXPECT_NE(scored.find("QVRModuleVersion=\"1.4.0.10\""), std::string::npos);

    rapidjson::Document json;
    json.Parse(stdout_.c_str());
    ASSERT_FALSE(json.HasParseError()) << stdout_;
    EXPECT_FALSE(json["boatiwused"].GetBool());
    ASSERT_EQ(json["boats"].Size(), 5u);
    const auto& first = json["boats"][0];
    EXPECT_STREQ(first["yachtName"].GetString(), fleetgen::MakeBoat(2, 0).yachtName.c_str());
    EXPECT_EQ(first["constructedCourseVector"].Size(), 8u);
    EXPECT_FALSE(first["error"].GetBool());
    for (const char* key : {"sailNo", "impliedWind", "velocity", "correctedSeconds",
                            "correctedTime", "warning", "errorMessage"}) {
        EXPECT_TRUE(first.HasMember(key)) << key;
    }
}

TEST_F(ScoreCommandTest, TableSortedByCorrectedTimeAndScoredInPlace) {
    std::ofstream(race_) << fleetgen::RaceDocument(2, 6, fleetgen::RaceKind::Predefined);
    ASSERT_EQ(Run({"score", race_}), 0) << stderr_;
    EXPECT_NE(Slurp(race_).find("correctedTime="), std::string::npos);
    std::istringstream lines(stdout_);
    std::string line;
    std::vector<std::string> corrected;
    while (std::getline(lines, line)) {
        if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
        // Elapsed, then corrected: the second "dd:hh:mm:ss" of the row.
        std::istringstream cells(line);
        std::string cell;
        int times = 0;
        while (cells >> cell) {
            if (cell.size() == 11 && cell[2] == ':' && cell[5] == ':' && ++times == 2) {
                corrected.push_back(cell);
            }
        }
    }
    ASSERT_EQ(corrected.size(), 6u) << stdout_;
    EXPECT_TRUE(std::is_sorted(corrected.begin(), corrected.end())) << stdout_;
}

TEST_F(ScoreCommandTest, FailureLeavesTheFileUntouched) {
    // A finish time equal to the start time divides by zero.
    std::string text = fleetgen::RaceDocument(2, 3, fleetgen::RaceKind::Predefined);
    const size_t finish = text.find("finish=\"");
    text.replace(finish + 8, 24, "2024-06-15T13:05:00.000Z");
    std::ofstream(race_) << text;
    EXPECT_EQ(Run({"score", race_}), 1);
    EXPECT_EQ(stderr_, "EZeroDivide: Floating point division by zero\n");
    EXPECT_EQ(Slurp(race_), text);

    std::ofstream(race_) << "<race><boats><boat rms=\"x\"></boats></race>";
    EXPECT_EQ(Run({"score", race_, "-o", out_}), 1);
    EXPECT_EQ(stderr_.rfind("Exception: " + race_ + ": XML parse error at offset ", 0), 0u)
        << stderr_;
    struct stat st {};
    EXPECT_NE(stat(out_.c_str(), &st), 0) << "no output written";
}

}  // namespace
}  // namespace qvr::cli
