/*
 * Reads the texts typed into date, time and number cells, refusing what it cannot read with an
 * Exception that quotes the text and gives the reason. A date-time text is split into groups of
 * digit runs and the separators between them; a lone run of digits is re-cut by its length into
 * such groups. Each group is then judged a date or a clock time and checked field by field before
 * encoding. A clock time without a date takes the context's day, moved to the next day when it
 * falls before NotBefore's time on that day; a leading "+" counts days after the context's day
 * instead.
 */
#include "app/logic/typed_entry.h"

#include <cctype>
#include <cmath>
#include <vector>

#include "engine/errors.h"
#include "engine/number_format.h"

namespace qvr {
namespace {

struct Group {
    std::vector<std::string> parts;  // runs of digits
    std::string separators;          // the characters between them
};

// Being noreturn lets callers end a path with it, as FromDigits does in its default case without a
// return.
[[noreturn]] void Refuse(std::string_view text, const std::string& why) {
    throw Exception("'" + std::string(text) + "' is not a date and time: " + why);
}

// The blank-separated groups of digits and separators; anything else is refused.
std::vector<Group> Split(std::string_view text) {
    // A group must begin and end with a digit and may not hold two separators together, so parts
    // always holds one entry more than separators. A 'T' after a digit splits like a blank, so
    // "2024-09-14T12:50" gives a date group and a clock group; a 'T' anywhere else is refused as a
    // letter.
    std::vector<Group> groups;
    bool inGroup = false;
    bool afterDigit = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool blank =
            c == ' ' || c == '\t' || ((c == 'T' || c == 't') && inGroup && afterDigit);
        if (blank) {
            inGroup = false;
            continue;
        }
        if (!inGroup) {
            groups.emplace_back();
            inGroup = true;
            afterDigit = false;
        }
        Group& g = groups.back();
        if (std::isdigit(static_cast<unsigned char>(c))) {
            // A digit after a separator or at a group's start opens a new part; following digits
            // extend it.
            if (!afterDigit) g.parts.emplace_back();
            g.parts.back() += c;
            afterDigit = true;
        } else if (c == '/' || c == '.' || c == '-' || c == ':') {
            if (!afterDigit) Refuse(text, "two separators in a row");
            g.separators += c;
            afterDigit = false;
        } else {
            Refuse(text, std::string("'") + c + "' is neither a digit nor a separator");
        }
    }
    for (const Group& g : groups) {
        // A leading separator was already refused above, since afterDigit is false at each group's
        // start.
        if (g.parts.size() == g.separators.size()) Refuse(text, "it ends with a separator");
    }
    return groups;
}

int Number(const std::string& digits) { return std::stoi(digits); }

struct Date {
    int year, month, day;
};
struct Clock {
    int hour, minute, second;
};

bool IsTime(const Group& g) {
    // ':' alone settles a clock time and '/' or '-' a date; a single digit run has no separators
    // and counts as a clock time.
    if (g.separators.find(':') != std::string::npos) return true;
    if (g.separators.find_first_of("/-") != std::string::npos) return false;
    // Only points: "14.09.2024" is a date, "12.50" or "12.50.07" a clock time.
    return !(g.parts.size() == 3 && (g.parts[2].size() == 4 || g.parts[0].size() == 4));
}

Date ReadDate(std::string_view text, const Group& g) {
    if (g.parts.size() != 3) Refuse(text, "a date has a day, a month and a year");
    if (g.separators.find(':') != std::string::npos) Refuse(text, "':' separates a clock time");
    Date d{};
    // A four-digit first part means year-month-day: "2024-09-14" reads as 14 September 2024.
    if (g.parts[0].size() == 4) {  // year-month-day
        d = {Number(g.parts[0]), Number(g.parts[1]), Number(g.parts[2])};
        if (g.parts[1].size() > 2 || g.parts[2].size() > 2) Refuse(text, "write year-mm-dd");
    } else {
        if (g.parts[0].size() > 2 || g.parts[1].size() > 2) {
            Refuse(text, "day and month have one or two digits");
        }
        if (g.parts[2].size() != 2 && g.parts[2].size() != 4) {
            Refuse(text, "the year has two or four digits");
        }
        // Day-first order: "14.9.24" gives day 14, month 9 and year 24, which the next line makes
        // 2024.
        d = {Number(g.parts[2]), Number(g.parts[1]), Number(g.parts[0])};
        if (g.parts[2].size() == 2) d.year += 2000;
    }
    // The month is checked apart so that the message names it; TryEncodeDate then refuses a day
    // the month lacks, such as 31/04.
    if (d.month < 1 || d.month > 12) Refuse(text, "there is no month " + std::to_string(d.month));
    if (!TryEncodeDate(d.year, d.month, d.day)) {
        Refuse(text, "day " + std::to_string(d.day) + " is not in that month");
    }
    return d;
}

Clock ReadClock(std::string_view text, const Group& g) {
    if (g.parts.size() < 2 || g.parts.size() > 3) {
        Refuse(text, "a clock time has hours, minutes and seconds");
    }
    if (g.separators.find_first_of("/-") != std::string::npos) {
        Refuse(text, "a clock time is written with ':'");
    }
    if (g.parts[0].size() > 2) Refuse(text, "the hour has one or two digits");
    for (size_t i = 1; i < g.parts.size(); ++i) {
        if (g.parts[i].size() != 2) Refuse(text, "minutes and seconds have two digits");
    }
    const Clock c{Number(g.parts[0]), Number(g.parts[1]),
                  g.parts.size() == 3 ? Number(g.parts[2]) : 0};
    if (c.hour > 23) Refuse(text, "there is no hour " + std::to_string(c.hour));
    if (c.minute > 59) Refuse(text, "there is no minute " + std::to_string(c.minute));
    if (c.second > 59) Refuse(text, "there is no second " + std::to_string(c.second));
    return c;
}

// Digits alone, split by their count.
std::vector<Group> FromDigits(std::string_view text, const std::string& digits) {
    // Each case builds groups shaped as Split makes them, one separator fewer than parts, so
    // ReadDate and ReadClock treat them alike: "14092024125007" becomes 14/09/2024 and 12:50:07,
    // "1250" becomes 12:50. Eight digits and other lengths are refused.
    const auto part = [&digits](size_t at, size_t n) { return digits.substr(at, n); };
    switch (digits.size()) {
        case 14:
            return {{{part(0, 2), part(2, 2), part(4, 4)}, "//"},
                    {{part(8, 2), part(10, 2), part(12, 2)}, "::"}};
        case 12:
            return {{{part(0, 2), part(2, 2), part(4, 2)}, "//"},
                    {{part(6, 2), part(8, 2), part(10, 2)}, "::"}};
        case 6:
            return {{{part(0, 2), part(2, 2), part(4, 2)}, "::"}};
        case 4:
            return {{{part(0, 2), part(2, 2)}, ":"}};
        default:
            Refuse(text, "write it as dd/mm/yyyy hh:mm:ss");
    }
}

TDateTime DayOf(TDateTime value) { return std::floor(value); }

}  // namespace

TDateTime ReadTypedDateTime(std::string_view text, const TypedTimeContext& context) {
    // "+1 01:02:03", the grid's own form of a finish: days after the start's date.
    const size_t plus = text.find_first_not_of(" \t");
    if (plus != std::string_view::npos && text[plus] == '+') {
        const size_t blank = text.find_first_of(" \t", plus);
        const std::string days(text.substr(
            plus + 1, blank == std::string_view::npos ? std::string_view::npos : blank - plus - 1));
        if (days.empty() || days.size() > 4 ||
            days.find_first_not_of("0123456789") != std::string::npos) {
            Refuse(text, "'+' is followed by the days after the start");
        }
        const std::vector<Group> rest =
            Split(blank == std::string_view::npos ? std::string_view() : text.substr(blank));
        if (rest.size() != 1 || !IsTime(rest[0])) Refuse(text, "write it as +days hh:mm:ss");
        const Clock c = ReadClock(text, rest[0]);
        // ReadClock has kept each field in range, so the encoded time is dereferenced without a
        // check.
        return DayOf(context.Day) + std::stoi(days) + *TryEncodeTime(c.hour, c.minute, c.second, 0);
    }
    std::vector<Group> groups = Split(text);
    if (groups.empty()) Refuse(text, "nothing was typed");
    if (groups.size() == 1 && groups[0].parts.size() == 1) {
        // A lone digit run is re-cut so that "1250" and "14092024125007" take the separated path
        // too.
        groups = FromDigits(text, groups[0].parts[0]);
    }
    if (groups.size() > 2) Refuse(text, "write it as dd/mm/yyyy hh:mm:ss");

    std::optional<Date> date;
    std::optional<Clock> clock;
    if (groups.size() == 2) {
        // A date, then a clock time.
        if (IsTime(groups[0]) && groups[0].separators.find(':') != std::string::npos) {
            Refuse(text, "the date comes before the clock time");
        }
        date = ReadDate(text, groups[0]);
        clock = ReadClock(text, groups[1]);
    } else if (IsTime(groups[0])) {
        clock = ReadClock(text, groups[0]);
    } else {
        date = ReadDate(text, groups[0]);
    }
    const Clock c = clock.value_or(Clock{0, 0, 0});
    const TDateTime time = *TryEncodeTime(c.hour, c.minute, c.second, 0);
    // ReadDate has already checked that the date encodes, so it is dereferenced; a date alone is
    // midnight.
    if (date) return *TryEncodeDate(date->year, date->month, date->day) + time;

    // Example: NotBefore 14/09 23:50:00 and Day on 14/09; "00:10" gives 15/09 00:10, while "23:50"
    // is the same second, not earlier, and stays on 14/09. When Day falls on another date than
    // NotBefore, no day is added.
    TDateTime value = DayOf(context.Day) + time;
    // Whole seconds, so that a finish typed at the start's very second is not the next day.
    if (context.NotBefore &&
        std::llround(time * 86400.0) <
            std::llround((*context.NotBefore - DayOf(*context.NotBefore)) * 86400.0) &&
        DayOf(context.Day) == DayOf(*context.NotBefore)) {
        value += 1;
    }
    return value;
}

double ReadTypedNumber(std::string_view text, char decimalSeparator) {
    std::string number(text);
    // Trailing whitespace of any kind is trimmed, leading only blanks and tabs.
    while (!number.empty() && std::isspace(static_cast<unsigned char>(number.back()))) {
        number.pop_back();
    }
    number.erase(0, number.find_first_not_of(" \t"));
    std::string withPoint = number;
    // Only the user's separator is swapped for a point, so with ',' both "1,5" and "1.5" read as
    // 1.5.
    if (decimalSeparator != '.') {
        for (char& c : withPoint) {
            if (c == decimalSeparator) c = '.';
        }
    }
    double value = 0;
    const bool isNumber = !withPoint.empty() &&
                          withPoint.find_first_not_of("0123456789.+-eE") == std::string::npos &&
                          TryStrToFloat(withPoint, value) && std::isfinite(value);
    if (!isNumber) throw Exception("'" + std::string(text) + "' is not a number");
    return value;
}

}  // namespace qvr
