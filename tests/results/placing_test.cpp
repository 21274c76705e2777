/*
 * Tests the placing helpers. They classify a finish against the start, warn of start times that
 * cannot be used, and rank boats by corrected time as shown. They also convert and format elapsed
 * times. Times are TDateTime values in days, so seconds are divided by 86400 to build a finish.
 */
#include "results/placing.h"

#include <gtest/gtest.h>

#include "tests/results/race_fixture.h"

namespace qvr {
namespace {

using testing::kStart;

TEST(Placing, ClassifiesFinishes) {
    // kStart + 0.05 is 72 minutes after the start. A finish of 0 means none was given, and a
    // finish at or before the start counts as before start.
    const struct {
        TDateTime finish;
        FinishState state;
        const char* text;
    } cases[] = {
        {kStart + 0.05, FinishState::Finished, ""},
        {0, FinishState::NoFinish, "no finish"},
        {kStart, FinishState::BeforeStart, "finish before start"},
        {kStart - 0.01, FinishState::BeforeStart, "finish before start"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyFinish(kStart, c.finish), c.state) << c.finish;
        EXPECT_STREQ(FinishStateText(ClassifyFinish(kStart, c.finish)), c.text);
    }
    // Without a start time every given finish counts; the race carries a warning instead.
    EXPECT_EQ(ClassifyFinish(0, kStart), FinishState::Finished);
}

TEST(Placing, WarnsOfAStartTimeThatCannotBeUsed) {
    // Start times with Z or with an offset are read without a warning. A missing or zero start is
    // reported as missing. Any other text, the empty string included, is quoted in the warning as
    // unreadable.
    const struct {
        const char* xml;
        const char* warning;
    } cases[] = {
        {"<race start='2024-06-15T13:05:00.000Z'/>", ""},
        {"<race start='2024-06-15T15:05:00+02:00'/>", ""},
        {"<race/>", "the start time is missing"},
        // The editor writes a start time that is not set as the zero date-time.
        {"<race start='1899-12-30T00:00:00.000Z'/>", "the start time is missing"},
        {"<race start='15/06/2024 13:05'/>", "the start time \"15/06/2024 13:05\" cannot be read"},
        {"<race start=''/>", "the start time \"\" cannot be read"},
    };
    for (const auto& c : cases) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(c.xml));
        EXPECT_EQ(StartTimeWarning(doc.document_element()), c.warning) << c.xml;
    }
}

TEST(Placing, RanksByTheCorrectedTimeAsShown) {
    // Corrected times are compared rounded to the whole second as shown. 100.4 and 99.6 both show
    // 100 s and share first place, and the next boat takes third. 100.5 rounds to 101 and loses to
    // 100.4. An unranked boat gets no rank and pushes no one down.
    const struct {
        std::vector<double> corrected;
        std::vector<bool> ranked;
        std::vector<std::optional<int>> ranks;
        const char* why;
    } cases[] = {
        {{300, 100, 200}, {true, true, true}, {3, 1, 2}, "fastest first"},
        {{100.4, 99.6, 250}, {true, true, true}, {1, 1, 3}, "both show 100 s: one place"},
        {{100.5, 100.4}, {true, true}, {2, 1}, "101 s against 100 s"},
        {{50, 100, 200}, {false, true, true}, {std::nullopt, 1, 2}, "an unranked boat"},
        {{}, {}, {}, "no boats"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RankByCorrectedTime(c.corrected, c.ranked), c.ranks) << c.why;
    }
}

TEST(Placing, ElapsedTimesAndTheirTexts) {
    // 3725 s is 1 h 2 min 5 s; the TDateTime round trip comes back within a millisecond, and
    // ExportedSeconds gives the whole 3725.
    EXPECT_NEAR(ElapsedSeconds(kStart, kStart + 3725.0 / 86400), 3725, 1e-3);
    EXPECT_EQ(ExportedSeconds(ElapsedSeconds(kStart, kStart + 3725.0 / 86400)), 3725);
    EXPECT_EQ(FormatStartTime(kStart), "2024-06-15 13:05:00");
}

}  // namespace
}  // namespace qvr
