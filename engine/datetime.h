// Date-times as the scoring module keeps them: days since 30 December 1899 00:00, the time of day
// as the fraction. The zero date-time stands for a time not given.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvr {

using TDateTime = double;

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Day numbers of valid calendar dates and clock times; nothing for an invalid one.
std::optional<TDateTime> TryEncodeDate(int year, int month, int day);
std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int millisecond);

// The calendar date and clock time of a date-time, to the nearest millisecond.
DateTimeParts DecodeDateTime(TDateTime value);

// ISO 8601: a calendar date (YYYY-MM-DD), optionally "T" (or a blank) and a clock time
// hh:mm[:ss[.fff]], optionally "Z" or an offset (+hh:mm, +hhmm, +hh). An offset is removed so
// that the result is UTC; "Z" or no zone is taken as written. Nothing for any other text.
std::optional<TDateTime> ParseIso8601(std::string_view text);

// "YYYY-MM-DDThh:mm:ss.fffZ", the clock time as stored (no zone conversion).
std::string FormatIso8601(TDateTime value);

}  // namespace qvr
