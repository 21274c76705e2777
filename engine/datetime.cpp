/*
 * Converts between calendar dates and clock times and the module's day-number date-times, and
 * reads and writes them as ISO 8601 text. TryEncodeDate gives the whole days and TryEncodeTime the
 * fraction; ParseIso8601 adds the two and then removes any zone offset. DecodeDateTime rounds to
 * whole milliseconds before splitting a value, and FormatIso8601 prints its parts. Digits and
 * Expect move the shared position only when they match, so a parse reads left to right and fails
 * at the first mismatch.
 */
#include "engine/datetime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qvr {
namespace {

// Milliseconds in a day (24 × 60 × 60 × 1000); a date-time's fraction times this is its time of
// day in milliseconds.
constexpr long long kMsPerDay = 86'400'000;
// The date-time origin, 30 December 1899, on the proleptic Gregorian calendar.
constexpr std::chrono::sys_days kOrigin = std::chrono::year_month_day{
    std::chrono::year{1899}, std::chrono::December, std::chrono::day{30}};

// Reads exactly `count` decimal digits at `pos`.
bool Digits(std::string_view s, size_t& pos, size_t count, int& value) {
    // Fails without moving `pos` when fewer than `count` characters remain or one is not a digit;
    // `value` may then hold a partial number.
    if (pos + count > s.size()) return false;
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

// Consumes one expected character; on a mismatch or at the end the position stays, so callers can
// try alternatives in turn, as the separator and zone checks do.
bool Expect(std::string_view s, size_t& pos, char c) {
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

std::optional<TDateTime> TryEncodeDate(int year, int month, int day) {
    // Checked before building the date, because a negative month or day cast to unsigned would
    // wrap to a large value.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    if (!date.ok()) return std::nullopt;  // 30 February, 29 February outside leap years
    // The difference in days from the origin: the origin gives 0, the day after it 1, the day
    // before it -1.
    return static_cast<double>((std::chrono::sys_days{date} - kOrigin).count());
}

std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999) {
        return std::nullopt;
    }
    // 12:00:00.000 is 43,200,000 ms, which gives 0.5 of a day.
    const long long ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
    return static_cast<double>(ms) / kMsPerDay;
}

DateTimeParts DecodeDateTime(TDateTime value) {
    // Whole milliseconds first, so that 13:04:59.9999 reads as 13:05:00.000; for dates before the
    // origin the time of day is the absolute fraction, as the module stores them.
    const long long total = std::llround(value * kMsPerDay);
    // Division truncates toward zero: -1.25 gives days -1 and ms 21,600,000, that is 06:00 on the
    // day before the origin.
    const long long days = total / kMsPerDay;
    long long ms = std::llabs(total % kMsPerDay);
    DateTimeParts p;
    // The calendar repeats every 400 years and std::chrono's years end at 32767: whole cycles
    // are taken off first so that any day number has its date.
    constexpr long long kDaysPer400Years = 146'097;
    // Floor division, so the remaining offset is never negative: days -1 gives cycles -1 and an
    // offset of 146,096 days, whose year is then lowered by 400.
    const long long cycles = days / kDaysPer400Years - (days % kDaysPer400Years < 0 ? 1 : 0);
    const std::chrono::year_month_day date{kOrigin +
                                           std::chrono::days{days - cycles * kDaysPer400Years}};
    p.year = static_cast<int>(static_cast<int>(date.year()) + 400 * cycles);
    p.month = static_cast<int>(static_cast<unsigned>(date.month()));
    p.day = static_cast<int>(static_cast<unsigned>(date.day()));
    p.millisecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    p.second = static_cast<int>(ms % 60);
    ms /= 60;
    p.minute = static_cast<int>(ms % 60);
    p.hour = static_cast<int>(ms / 60);
    return p;
}

std::optional<TDateTime> ParseIso8601(std::string_view s) {
    size_t pos = 0;
    int year = 0, month = 0, day = 0;
    if (!Digits(s, pos, 4, year) || !Expect(s, pos, '-') || !Digits(s, pos, 2, month) ||
        !Expect(s, pos, '-') || !Digits(s, pos, 2, day)) {
        return std::nullopt;
    }
    auto date = TryEncodeDate(year, month, day);
    if (!date) return std::nullopt;
    if (pos == s.size()) return date;

    if (!Expect(s, pos, 'T') && !Expect(s, pos, 't') && !Expect(s, pos, ' ')) return std::nullopt;
    int hour = 0, minute = 0, second = 0, ms = 0;
    if (!Digits(s, pos, 2, hour) || !Expect(s, pos, ':') || !Digits(s, pos, 2, minute)) {
        return std::nullopt;
    }
    if (Expect(s, pos, ':')) {
        if (!Digits(s, pos, 2, second)) return std::nullopt;
        if (Expect(s, pos, '.') || Expect(s, pos, ',')) {
            // Fractions of a second beyond milliseconds are cut off.
            size_t digits = 0;
            // Each digit is worth a tenth of the one before: ".5" gives 500 ms, ".05" gives 50,
            // ".12345" gives 123.
            int scale = 100;
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                if (digits < 3) ms += (s[pos] - '0') * scale;
                scale /= 10;
                ++digits;
                ++pos;
            }
            if (digits == 0) return std::nullopt;
        }
    }
    auto time = TryEncodeTime(hour, minute, second, ms);
    if (!time) return std::nullopt;
    double result = *date + *time;

    if (pos == s.size()) return result;
    if (Expect(s, pos, 'Z') || Expect(s, pos, 'z'))
        return pos == s.size() ? std::optional(result) : std::nullopt;
    const char sign = s[pos];
    if (sign != '+' && sign != '-') return std::nullopt;
    ++pos;
    int offHour = 0, offMinute = 0;
    if (!Digits(s, pos, 2, offHour)) return std::nullopt;
    if (pos < s.size()) {
        Expect(s, pos, ':');
        if (!Digits(s, pos, 2, offMinute)) return std::nullopt;
    }
    if (pos != s.size() || offHour > 23 || offMinute > 59) return std::nullopt;
    const double offset = (offHour * 60 + offMinute) / 1440.0;
    // A positive offset is subtracted: 12:00+02:00 gives 10:00 UTC, and the day may change with
    // it.
    result += sign == '+' ? -offset : offset;
    return result;
}

std::string FormatIso8601(TDateTime value) {
    const DateTimeParts p = DecodeDateTime(value);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3dZ", p.year, p.month, p.day,
                  p.hour, p.minute, p.second, p.millisecond);
    return buf;
}

}  // namespace qvr
