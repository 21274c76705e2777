// What a race officer types into the race editor, read exactly: a date and time written the way
// people write them ("14/09/2024 12:50:07", "14.9.24 9:05", "2024-09-14 12:50", "12:50:07",
// "14092024125007") and a distance in the user's decimal separator or with a point. What cannot
// be read is refused with the reason, so that nothing is stored that was not typed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/datetime.h"

namespace qvr {

// Where a typed clock time without a date belongs.
struct TypedTimeContext {
    // The date a clock time alone takes (its time of day is ignored).
    TDateTime Day = 0;
    // When set, a clock time alone that is earlier in the day than this one belongs to the next
    // day (a finish after midnight).
    std::optional<TDateTime> NotBefore;
};

// A date (day, month, year separated by "/", "." or "-"; one or two digits for day and month, two
// or four for the year, a two-digit year in 2000 to 2099; or year-month-day) and a clock time
// (hour, minute and optionally second separated by ":" or "."), in either order of presence: a
// date alone is midnight, a clock time alone takes `context`'s day. Digits without separators are
// read as ddMMyyyyhhmmss, ddMMyyhhmmss, hhmmss or hhmm. Anything else raises an Exception whose
// message says what was typed and why it is not a date and time.
TDateTime ReadTypedDateTime(std::string_view text, const TypedTimeContext& context);

// A number typed in a window: in the user's decimal separator (`decimalSeparator`, with no
// digit grouping) or with a point. Raises an Exception naming the text when it is not one
// (empty text included); infinities and NaN are not numbers here.
double ReadTypedNumber(std::string_view text, char decimalSeparator);

}  // namespace qvr
