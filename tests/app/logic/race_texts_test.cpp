/*
 * Checks the text helpers behind race results. Elapsed and corrected times are shown as
 * hours:minutes:seconds in a padded field, and a corrected time is also given as an editable
 * number with the user's separators. A finish time is shown relative to the start day and is
 * flagged red when it is not after the start. Also covered are half-to-even rounding, allowances
 * spread over fixed wind speeds, FormatFloat patterns and file names proposed from a race name. An
 * empty expected text marks a zero, negative or absent value.
 */
#include "app/logic/race_texts.h"

#include <gtest/gtest.h>

#include "app/logic/number_format.h"

namespace qvr {
namespace {

// 15 June 2024 at a clock time.
TDateTime June15(int hour, int minute, int second, int millisecond = 0) {
    // Adding a whole number to a TDateTime moves it by days, as the finish rows below show, so
    // date plus time of day gives one moment; the dereferences rely on these fixed dates and times
    // encoding successfully.
    return *TryEncodeDate(2024, 6, 15) + *TryEncodeTime(hour, minute, second, millisecond);
}

TEST(RaceTexts, ElapsedAndCorrectedTimes) {
    const struct {
        long long seconds;
        // Hours are not wrapped at 24 and are right-aligned in a field of four characters: 72
        // hours shows as "  72" and 100 as " 100", while 10000 hours overflows the field; zero and
        // negative spans show nothing.
        const char* text;
    } elapsed[] = {
        {3725, "  01:02:05"},
        {59, "  00:00:59"},
        {0, ""},
        {-5, ""},
        {86400 * 3 + 1, "  72:00:01"},
        {360000, " 100:00:00"},
        {36000000, "10000:00:00"},
    };
    for (const auto& c : elapsed) EXPECT_EQ(FormatElapsed(c.seconds), c.text) << c.seconds;

    // The display rounds to whole seconds, half to even (124.5 gives 02:04, 125.5 gives 02:06),
    // while the edit text keeps three decimals and groups thousands. Zero and negatives blank the
    // display but still edit, and an absent value is empty in both.
    const struct {
        std::optional<double> seconds;
        const char* display;
        const char* editing;
    } corrected[] = {
        {125.4, "  00:02:05", "125.400"},
        {124.5, "  00:02:04", "124.500"},  // halves to the even second
        {125.5, "  00:02:06", "125.500"},
        {6605.0004, "  01:50:05", "6,605.000"},
        {1234567.8915, " 342:56:08", "1,234,567.892"},
        {0, "", "0.000"},
        {-3, "", "-3.000"},
        {std::nullopt, "", ""},
    };
    for (const auto& c : corrected) {
        EXPECT_EQ(CorrectedText(c.seconds), c.display) << c.seconds.value_or(-1);
        EXPECT_EQ(CorrectedEditText(c.seconds, {}), c.editing) << c.seconds.value_or(-1);
    }
    // The separators are given as the decimal mark first and then the group mark, the same order
    // as the NumberSeparators below.
    EXPECT_EQ(CorrectedEditText(1234567.8915, {",", "\u202F"}), "1\u202F234\u202F567,892")
        << "the user's separators";
}

TEST(RaceTexts, ElapsedFromStartAndFinish) {
    const TDateTime start = June15(13, 5, 0);
    // The finish minus the start is rounded half to even to whole seconds: 1.5 s gives 2, 2.5 s
    // also 2, and 2.501 s gives 3. A result of zero, as with the 0.5 s finish, is blank, and so is
    // a finish before the start. One day later shows 24:00:00.
    const struct {
        std::optional<TDateTime> finish;
        const char* text;
    } cases[] = {
        {June15(14, 55, 5), "  01:50:05"},
        {June15(13, 5, 0, 500), ""},            // half a second: to the even 0
        {June15(13, 5, 1, 500), "  00:00:02"},  // 1.5 s to 2
        {June15(13, 5, 2, 500), "  00:00:02"},  // 2.5 s to 2
        {June15(13, 5, 2, 501), "  00:00:03"},
        {June15(12, 0, 0), ""},  // before the start
        {June15(13, 5, 0) + 1, "  24:00:00"},
        {std::nullopt, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ElapsedText(c.finish, start), c.text) << FormatDateTime(c.finish.value_or(0));
    }
}

TEST(RaceTexts, FinishTextAndColour) {
    const TDateTime start = June15(13, 5, 0);
    // The text is the number of days from the start's day plus the clock time, so 09:01:02 on the
    // next day reads "+1 09:01:02" though it is earlier in the clock. A finish at or before the
    // start shows as a full dd/mm/yyyy date in red. Without a start the day count is taken from
    // TDateTime zero.
    const struct {
        std::optional<TDateTime> finish;
        std::optional<TDateTime> start;
        const char* text;
        bool red;
    } cases[] = {
        {June15(14, 35, 12), start, "+0 14:35:12", false},
        {June15(9, 1, 2) + 1, start, "+1 09:01:02", false},  // the next day, earlier clock
        {June15(23, 59, 59) + 2, start, "+2 23:59:59", false},
        {start, start, "15/06/2024 13:05:00", true},  // not after the start
        {June15(12, 0, 0), start, "15/06/2024 12:00:00", true},
        {June15(12, 0, 0) - 40, start, "06/05/2024 12:00:00", true},
        {std::nullopt, start, "", false},
        {June15(14, 0, 0), std::nullopt, "+45458 14:00:00", false},  // no start: day zero
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FinishText(c.finish, c.start), c.text);
        EXPECT_EQ(FinishInRed(c.finish, c.start), c.red) << c.text;
    }
}

TEST(RaceTexts, RoundHalfEven) {
    const struct {
        double value;
        long long rounded;
    } cases[] = {{0.5, 0},  {1.5, 2},   {2.5, 2},   {2.4999, 2}, {2.5001, 3},
                 {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {7, 7}};
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

// The comma list maps in order onto 6, 8, 10, 12, 14, 16, 20 and 24 knots. Seven readable values
// stop before 24, whereas a list with an unreadable entry yields all eight speeds, with 0 for the
// bad and absent values.
TEST(RaceTexts, AllowancesByWindSpeedFromTheVector) {
    using Speeds = std::vector<std::pair<int, double>>;
    EXPECT_EQ(AllowancesByWindSpeed("700,600,550,520,500,490,480"),
              (Speeds{{6, 700}, {8, 600}, {10, 550}, {12, 520}, {14, 500}, {16, 490}, {20, 480}}))
        << "seven values leave 24 knots out";
    EXPECT_EQ(AllowancesByWindSpeed("700,600,550,520,500,490,480,470.5"), (Speeds{{6, 700},
                                                                                  {8, 600},
                                                                                  {10, 550},
                                                                                  {12, 520},
                                                                                  {14, 500},
                                                                                  {16, 490},
                                                                                  {20, 480},
                                                                                  {24, 470.5}}));
    EXPECT_EQ(AllowancesByWindSpeed("700,x"),
              (Speeds{{6, 700}, {8, 0}, {10, 0}, {12, 0}, {14, 0}, {16, 0}, {20, 0}, {24, 0}}))
        << "unreadable and missing values are 0";
}

TEST(NumberFormat, EditorPatterns) {
    const NumberSeparators dot{".", ","};
    const NumberSeparators comma{",", "."};
    // '#' is an optional digit and '0' a forced one, while ',' and '.' in the pattern stand for
    // grouping and the decimal point whatever separators are passed. Trailing '#' decimals drop
    // zeros (2 gives "2"), a leading "#." drops the integer zero (".5"), "0000" pads to four
    // digits, and a trailing '°' is copied.
    const struct {
        const char* format;
        double value;
        // Each row refers to the dot or comma object above, and both outlive the loop.
        const NumberSeparators& separators;
        const char* text;
    } cases[] = {
        {"##0.00", 2.5, dot, "2.50"},
        {"##0.00", 0.004, dot, "0.00"},
        {"##0.00", -0.004, dot, "0.00"},  // no minus sign on a zero
        {"##0.00", 1234.5, comma, "1234,50"},
        {"#0.##", 2.5, dot, "2.5"},
        {"#0.##", 2, dot, "2"},
        {"#0.##", 1.005, dot, "1.01"},  // half away from zero on the decimal digits
        {"#0.0°", 180, dot, "180.0°"},
        {"#0.0°", -12.25, dot, "-12.3°"},
        {"#0.#", 359.96, dot, "360"},
        {"#0.00000", 11.234567, dot, "11.23457"},
        {"#0.#####", 11.5, comma, "11,5"},
        {"#0.0", 612.45, dot, "612.5"},
        {"###,##0.000", 999999.9996, dot, "1,000,000.000"},
        {"###,##0.000", 12.3456, comma, "12,346"},
        {"#.##", 0.5, dot, ".5"},
        {"", 1.5, comma, "1,5"},  // no pattern: the general format
        {"0000", 42, dot, "0042"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFloat(c.format, c.value, c.separators), c.text)
            << c.format << " " << c.value;
    }
}

TEST(RaceTexts, ProposedFileNameFromTheRaceName) {
    // Slashes and tabs become '-', and so does a leading dot, while a trailing dot is dropped; a
    // blank or empty name falls back to "race". The result holds no folder separator, so
    // "../../etc/passwd" turns into "-.-..-etc-passwd.xml".
    const struct {
        const char *name, *proposed;
    } cases[] = {
        {"Spring race 2", "Spring race 2.xml"},
        {"", "race.xml"},
        {"  ", "race.xml"},
        {"Race 1/2", "Race 1-2.xml"},
        {"../../etc/passwd", "-.-..-etc-passwd.xml"},
        {"Tab\there.", "Tab-here.xml"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProposedFileName(c.name, "xml"), c.proposed) << c.name;
}

}  // namespace
}  // namespace qvr
