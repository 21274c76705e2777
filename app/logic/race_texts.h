// The texts of the race editor's results: elapsed and corrected times, finish times, allowances by
// wind speed, and the red-finish rule. Elapsed and corrected times round halves to the even
// second (unlike scoring results, which round halves away from zero). An unset start time counts
// as the zero date-time, as scoring takes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/number_format.h"
#include "engine/datetime.h"

namespace qvr {

// The nearest whole number, halves to the even one: 2.5 gives 2, 3.5 gives 4.
long long RoundHalfEven(double value);

// "%4.2d:%2.2d:%2.2d" of hours, minutes and seconds: 3725 gives "  01:02:05"; empty for 0 or less.
std::string FormatElapsed(long long seconds);

// "dd/MM/yyyy hh:mm:ss", the editor's full date and time.
std::string FormatDateTime(TDateTime value);

// Finish minus start in whole seconds (from whole milliseconds, halves to even); nothing without
// a finish time.
std::optional<long long> ElapsedSeconds(std::optional<TDateTime> finish,
                                        std::optional<TDateTime> start);
// The "Elapsed" column: FormatElapsed of ElapsedSeconds.
std::string ElapsedText(std::optional<TDateTime> finish, std::optional<TDateTime> start);

// The "Finish" column, shown and edited alike: empty when unset; the full date and time when the
// finish is not after the start; otherwise "+<days> hh:nn:ss" with the calendar days from the
// start date ("+0 14:35:12" on the start day).
std::string FinishText(std::optional<TDateTime> finish, std::optional<TDateTime> start);
// A set finish time that is not after a set start time is drawn in red.
bool FinishInRed(std::optional<TDateTime> finish, std::optional<TDateTime> start);

// The "Corrected" column: FormatElapsed of the seconds rounded half to even ("  00:02:05" for
// 125.4), empty when unset. Its editing form is "###,##0.000" in the user's separators.
std::string CorrectedText(std::optional<double> seconds);
std::string CorrectedEditText(std::optional<double> seconds, const NumberSeparators& separators);

// The allowances (s/NM) of a constructed-course vector by wind speed in knots, in wind-speed
// order: seven values are 6 to 20 knots, any other count 6 to 24 knots (missing values 0).
std::vector<std::pair<int, double>> AllowancesByWindSpeed(std::string_view ccVector);

// The file name proposed for saving a race or its results: the race's name with the characters a
// file name cannot hold (or that would hide it: "/", control characters, a leading ".") replaced
// by "-", and the suffix; "race" when the race has no name.
std::string ProposedFileName(std::string_view raceName, std::string_view suffix);

}  // namespace qvr
