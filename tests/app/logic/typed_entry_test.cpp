/*
 * Checks how typed text becomes a stored date and time or a number. ReadTypedDateTime takes the
 * text with a TypedTimeContext, and each result goes through FormatDateTime so that it can be
 * compared as dd/MM/yyyy hh:mm:ss. In the cases, a clock time typed alone takes the start's day,
 * or the next day when it is earlier than the start, and a "+N" prefix counts days after the
 * start. Refusals are checked through the message that ErrorOf catches, which must quote the typed
 * text and give a reason. ReadTypedNumber accepts the user's decimal separator and also a point.
 */
#include "app/logic/typed_entry.h"

#include <gtest/gtest.h>

#include "app/logic/race_texts.h"
#include "engine/errors.h"
#include "tests/support/error_of.h"

namespace qvr {
namespace {

// Both encoders return optionals that are dereferenced directly, so every call here passes a real
// date and time; the day plus the time of day gives one TDateTime.
TDateTime On(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return *TryEncodeDate(year, month, day) + *TryEncodeTime(hour, minute, second, 0);
}

// A start at 13:05 on 15 June 2024: a finish typed as a clock time alone belongs to it.
const TypedTimeContext kFinish{On(2024, 6, 15), On(2024, 6, 15, 13, 5, 0)};
// Without a second value there is no start to compare with, so "10:30:00" stays on 15 June
// although it is earlier than 13:05.
const TypedTimeContext kStart{On(2024, 6, 15, 13, 5, 0), std::nullopt};

// With kFinish, a bare clock time at or after 13:05 keeps 15 June; "01:02:03" is earlier, so it
// moves to 16 June, which matches what "+1 01:02:03" gives.
TEST(TypedEntry, DatesAndTimesAreReadAsTyped) {
    const struct {
        const char* typed;
        TypedTimeContext context;
        const char* stored;  // dd/MM/yyyy hh:mm:ss
        const char* why;
    } cases[] = {
        {"14/09/2024 12:50:07", kFinish, "14/09/2024 12:50:07", "the grid's own form"},
        {"14/09/2024 13:15:42", kFinish, "14/09/2024 13:15:42", "no section carried over"},
        {"15/08/2023 10:30:00", kStart, "15/08/2023 10:30:00", "another year and month"},
        {"14.9.2024 9:05:03", kFinish, "14/09/2024 09:05:03", "points, one-digit day and hour"},
        {"14-09-24 12:50", kFinish, "14/09/2024 12:50:00", "dashes, two-digit year, no seconds"},
        {"1/2/2025 0:00:01", kFinish, "01/02/2025 00:00:01", "one-digit day and month"},
        {"2024-09-14 12:50:07", kFinish, "14/09/2024 12:50:07", "year first"},
        {"2024-09-14T12:50:07", kFinish, "14/09/2024 12:50:07", "year first with T"},
        {"  14/09/2024   12:50:07 ", kFinish, "14/09/2024 12:50:07", "blanks around"},
        {"14/09/2024", kStart, "14/09/2024 00:00:00", "a date alone is midnight"},
        {"13:06:10", kFinish, "15/06/2024 13:06:10", "a clock time alone: the start's day"},
        {"13.06.10", kFinish, "15/06/2024 13:06:10", "a clock time with points"},
        {"14:30", kFinish, "15/06/2024 14:30:00", "hours and minutes"},
        {"13:05:00", kFinish, "15/06/2024 13:05:00", "at the start's second: the same day"},
        {"01:02:03", kFinish, "16/06/2024 01:02:03", "earlier than the start: the next day"},
        {"10:30:00", kStart, "15/06/2024 10:30:00", "a start keeps its own day"},
        {"14092024125007", kFinish, "14/09/2024 12:50:07", "digits alone, four-digit year"},
        {"140924125007", kFinish, "14/09/2024 12:50:07", "digits alone, two-digit year"},
        {"145007", kFinish, "15/06/2024 14:50:07", "six digits: a clock time"},
        {"+0 14:55:05", kFinish, "15/06/2024 14:55:05", "the grid's form: the start's day"},
        {"+1 01:02:03", kFinish, "16/06/2024 01:02:03", "the grid's form: the day after"},
        {"29/02/2024 12:00:00", kFinish, "29/02/2024 12:00:00", "a leap day"},
    };
    // SCOPED_TRACE names the typed text and its reason in any failure, because the stored string
    // alone does not show which case produced it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + ": " + c.why);
        // Formatting to whole seconds means the comparison checks only the date and time down to
        // the second.
        EXPECT_EQ(FormatDateTime(ReadTypedDateTime(c.typed, c.context)), c.stored);
    }
}

// Each reason is the part of the message that follows the quoted text, so the wording the user
// reads is tested as well.
TEST(TypedEntry, WhatIsNotADateAndTimeIsRefusedWithTheReason) {
    const struct {
        const char* typed;
        const char* reason;
    } cases[] = {
        {"", "nothing was typed"},
        {"31/02/2024 12:00:00", "day 31 is not in that month"},
        {"14/13/2024 12:00:00", "there is no month 13"},
        {"14/09/2024 24:00:00", "there is no hour 24"},
        {"14/09/2024 12:60:00", "there is no minute 60"},
        {"14/09/2024 12:50:61", "there is no second 61"},
        {"14/09/202 12:50:07", "the year has two or four digits"},
        {"14/09 12:50", "a date has a day, a month and a year"},
        {"12:5:07", "minutes and seconds have two digits"},
        {"14/09/2024 12:50:07 13:00", "write it as dd/mm/yyyy hh:mm:ss"},
        {"12:50 14/09/2024", "the date comes before the clock time"},
        {"noon", "'n' is neither a digit nor a separator"},
        {"14//09/2024", "two separators in a row"},
        {"12:50:", "it ends with a separator"},
        {"1409202412", "write it as dd/mm/yyyy hh:mm:ss"},
        {"+x 12:00:00", "'+' is followed by the days after the start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // find is used instead of equality so that any text the caught exception carries around
        // the message does not matter.
        const std::string error = testing::ErrorOf([&] { ReadTypedDateTime(c.typed, kFinish); });
        EXPECT_NE(error.find(std::string("'") + c.typed + "' is not a date and time: " + c.reason),
                  std::string::npos)
            << error;
    }
}

// A point is read with either separator, "8,7" is refused when the separator is '.', and grouping,
// overflow ("1e400"), "nan", trailing units and an empty text are all refused.
TEST(TypedEntry, NumbersInTheUsersSeparatorOrWithAPoint) {
    const struct {
        const char* typed;
        char separator;
        std::optional<double> value;
    } cases[] = {
        {"8.7", '.', 8.7},  {"8,7", ',', 8.7}, {"8.7", ',', 8.7},  {" 12 ", '.', 12},
        {"-5", '.', -5},    {"8,7", '.', {}},  {"x", '.', {}},     {"", '.', {}},
        {"1e400", '.', {}}, {"nan", '.', {}},  {"8.7nm", '.', {}}, {"1,234.5", '.', {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " with '" + c.separator + "'");
        // An empty expected value marks a case that has to be refused, with the typed text quoted
        // in the message.
        if (c.value) {
            EXPECT_DOUBLE_EQ(ReadTypedNumber(c.typed, c.separator), *c.value);
        } else {
            const std::string error =
                testing::ErrorOf([&] { ReadTypedNumber(c.typed, c.separator); });
            EXPECT_NE(error.find(std::string("'") + c.typed + "' is not a number"),
                      std::string::npos)
                << error;
        }
    }
}

}  // namespace
}  // namespace qvr
