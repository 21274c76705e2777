/*
 * Checks the date-time value, counted in days from 30 December 1899 with the time of day as the
 * fraction of a day. It covers encoding, decoding to calendar parts, writing ISO 8601 in UTC with
 * milliseconds, and reading ISO 8601 with an optional offset.
 */
#include "engine/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace qvr {
namespace {

// The optional results are dereferenced, so only valid dates and times may be passed.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return *TryEncodeDate(y, mo, d) + *TryEncodeTime(h, mi, s, ms);
}

TEST(DateTime, DaysSinceTheOrigin) {
    EXPECT_EQ(*TryEncodeDate(1899, 12, 30), 0);
    // 30 December is day 0 and 31 December day 1.
    EXPECT_EQ(*TryEncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(*TryEncodeDate(2024, 6, 15), 45458);
    EXPECT_EQ(*TryEncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29));
    EXPECT_TRUE(TryEncodeDate(2024, 2, 29));
    EXPECT_FALSE(TryEncodeDate(2024, 13, 1));
    // Hour 24 is out of range; midnight is hour 0.
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0));
}

TEST(DateTime, WrittenForm) {
    EXPECT_EQ(FormatIso8601(0), "1899-12-30T00:00:00.000Z");
    EXPECT_EQ(FormatIso8601(At(2024, 6, 15, 13, 5)), "2024-06-15T13:05:00.000Z");
    EXPECT_EQ(FormatIso8601(At(2024, 6, 15, 13, 5, 7, 250)), "2024-06-15T13:05:07.250Z");
    // A hair below the next second is that second, not 59.999.
    EXPECT_EQ(FormatIso8601(At(2024, 6, 15, 13, 5) - 1e-10), "2024-06-15T13:05:00.000Z");
}

TEST(DateTime, CalendarDateOfADayNumber) {
    const struct {
        int year, month, day;
    } dates[] = {{1, 1, 1},     {1600, 2, 29}, {1899, 12, 30}, {1900, 2, 28}, {1900, 3, 1},
                 {2000, 2, 29}, {2024, 6, 15}, {2100, 3, 1},   {9999, 12, 31}};
    // The dates cover year 1, the century leap rules (1600 and 2000 leap, 1900 not) and the last
    // day of year 9999.
    for (const auto& d : dates) {
        const DateTimeParts p = DecodeDateTime(At(d.year, d.month, d.day));
        EXPECT_EQ(std::tuple(p.year, p.month, p.day), std::tuple(d.year, d.month, d.day))
            << d.year << '-' << d.month << '-' << d.day;
    }
    // The calendar repeats every 400 years (146097 days), far beyond the years people write too.
    for (const long long cycles : {100LL, -100LL, 100'000LL}) {
        // −100 cycles give year 2024 − 40000 = −37976, and 100000 cycles give year 40002024.
        const DateTimeParts p = DecodeDateTime(At(2024, 6, 15) + cycles * 146'097);
        EXPECT_EQ(std::tuple(p.year, p.month, p.day), std::tuple(2024 + 400 * cycles, 6, 15))
            << cycles;
    }
}

struct ParseCase {
    const char* text;
    // An empty expected value means the text must be rejected.
    std::optional<TDateTime> expected;
    const char* why;
};

TEST(DateTime, Iso8601Reading) {
    // Offsets are subtracted to give UTC: 13:05 at +02:00 is 11:05, and 01:00 at +02 is 23:00 on
    // the day before.
    const ParseCase cases[] = {
        {"2024-06-15T13:05:00.000Z", At(2024, 6, 15, 13, 5), "written form"},
        {"2024-06-15T13:05:00", At(2024, 6, 15, 13, 5), "no zone: as written"},
        {"2024-06-15T13:05:00+02:00", At(2024, 6, 15, 11, 5), "offset removed"},
        {"2024-06-15T13:05:00-0130", At(2024, 6, 15, 14, 35), "negative offset without colon"},
        {"2024-06-15T01:00:00+02", At(2024, 6, 14, 23, 0), "offset crosses midnight"},
        {"2024-06-15", At(2024, 6, 15), "date only"},
        {"2024-06-15T13:05", At(2024, 6, 15, 13, 5), "no seconds"},
        {"2024-06-15 13:05:07.1234Z", At(2024, 6, 15, 13, 5, 7, 123), "blank separator, fraction"},
        {"1899-12-30T00:00:00.000Z", 0.0, "zero date-time"},
        {"", std::nullopt, "empty"},
        {"15.06.2024", std::nullopt, "not ISO"},
        {"2024-02-30", std::nullopt, "no such day"},
        {"2024-06-15T25:00:00", std::nullopt, "no such hour"},
        {"2024-06-15T13:05:00Zjunk", std::nullopt, "trailing text"},
        {"2024-06-15T13:05:00+2", std::nullopt, "offset of one digit"},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseIso8601(c.text);
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.why;
        if (parsed) {
            // A tolerance of 1e-9 of a day is about 86 µs. The 0.4 ms of ".1234" beyond 123 ms
            // would exceed it, so the fourth fraction digit must not be kept.
            EXPECT_NEAR(*parsed, *c.expected, 1e-9) << c.why;
        }
    }
}

}  // namespace
}  // namespace qvr
