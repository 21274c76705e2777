#include "engine/datetime.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qvr {
namespace {

constexpr long long kMsPerDay = 86'400'000;
// Days from 1 January 1970 back to the date-time origin, 30 December 1899.
constexpr long long kUnixToOrigin = 25'569;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Proleptic Gregorian day count relative to 1970-01-01 (H. Hinnant's civil-date algorithms).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

// Reads exactly `count` decimal digits at `pos`.
bool Digits(std::string_view s, size_t& pos, size_t count, int& value) {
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

bool Expect(std::string_view s, size_t& pos, char c) {
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

std::optional<TDateTime> TryEncodeDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month)) {
        return std::nullopt;
    }
    return static_cast<double>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
        kUnixToOrigin);
}

std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999) {
        return std::nullopt;
    }
    const long long ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
    return static_cast<double>(ms) / kMsPerDay;
}

DateTimeParts DecodeDateTime(TDateTime value) {
    // Whole milliseconds first, so that 13:04:59.9999 reads as 13:05:00.000; for dates before the
    // origin the time of day is the absolute fraction, as the module stores them.
    const long long total = std::llround(value * kMsPerDay);
    const long long days = total / kMsPerDay;
    long long ms = std::llabs(total % kMsPerDay);
    DateTimeParts p;
    CivilFromDays(days - kUnixToOrigin, p.year, p.month, p.day);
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
