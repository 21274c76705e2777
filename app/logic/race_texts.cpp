/*
 * Turns a race's stored times and values into the editor's column texts, and derives allowance
 * pairs and a save name for it. Elapsed and corrected seconds both end in FormatElapsed after
 * half-to-even rounding, so both columns share one shape and stay empty for a zero or negative
 * result. FinishText and FinishInRed compare the same finish and start.
 */
#include "app/logic/race_texts.h"

#include <cmath>
#include <cstdio>

#include "engine/wind_values.h"

namespace qvr {

long long RoundHalfEven(double value) {
    const double below = std::floor(value);
    const double rest = value - below;
    const auto whole = static_cast<long long>(below);
    // floor keeps rest in [0, 1) for negatives too, so only an exact half reaches the last line;
    // -2.5 has whole -3, whose remainder -1 is not 0, and gives -2.
    if (rest > 0.5) return whole + 1;
    if (rest < 0.5) return whole;
    return whole % 2 == 0 ? whole : whole + 1;
}

std::string FormatElapsed(long long seconds) {
    if (seconds <= 0) return "";
    char buf[48];
    // Precision 2 pads each field to two digits and width 4 right-aligns the hours, which simply
    // widen past 9999: 3725 gives 1, 2 and 5.
    std::snprintf(buf, sizeof buf, "%4.2lld:%2.2lld:%2.2lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return buf;
}

std::string FormatDateTime(TDateTime value) {
    const DateTimeParts p = DecodeDateTime(value);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2d/%.2d/%.4d %.2d:%.2d:%.2d", p.day, p.month, p.year, p.hour,
                  p.minute, p.second);
    return buf;
}

std::optional<long long> ElapsedSeconds(std::optional<TDateTime> finish,
                                        std::optional<TDateTime> start) {
    if (!finish) return std::nullopt;
    // Times are kept to the millisecond; rounding those first keeps a finish half a second after
    // a whole one from tipping either way on the last bit of a day fraction.
    const long long ms = std::llround((*finish - start.value_or(0)) * 86'400'000.0);
    // Division truncates toward zero, so rest carries the sign of ms and the negative branch
    // mirrors the positive one: 3500 ms gives 4, 2500 ms gives 2, -2500 ms gives -2.
    const long long seconds = ms / 1000;
    const long long rest = ms % 1000;
    if (rest > 500 || (rest == 500 && seconds % 2 != 0)) return seconds + 1;
    if (rest < -500 || (rest == -500 && seconds % 2 != 0)) return seconds - 1;
    return seconds;
}

std::string ElapsedText(std::optional<TDateTime> finish, std::optional<TDateTime> start) {
    const auto seconds = ElapsedSeconds(finish, start);
    // A zero or negative elapsed time also comes back empty, through FormatElapsed.
    return seconds ? FormatElapsed(*seconds) : "";
}

std::string FinishText(std::optional<TDateTime> finish, std::optional<TDateTime> start) {
    if (!finish) return "";
    const TDateTime from = start.value_or(0);
    if (!(*finish > from)) return FormatDateTime(*finish);
    const DateTimeParts f = DecodeDateTime(*finish);
    const DateTimeParts s = DecodeDateTime(from);
    // Days count calendar dates, not 24-hour spans: a start at 22:00 on the 14th and a finish at
    // 01:30 on the 15th give "+1 01:30:00". A date that fails to encode counts as 0.
    const double days = TryEncodeDate(f.year, f.month, f.day).value_or(0) -
                        TryEncodeDate(s.year, s.month, s.day).value_or(0);
    char buf[64];
    std::snprintf(buf, sizeof buf, "+%.0f %.2d:%.2d:%.2d", days, f.hour, f.minute, f.second);
    return buf;
}

bool FinishInRed(std::optional<TDateTime> finish, std::optional<TDateTime> start) {
    // Unlike FinishText, which takes an unset start as 0, an unset start never makes a finish red.
    return finish && start && !(*finish > *start);
}

std::string CorrectedText(std::optional<double> seconds) {
    // 125.5 rounds to the even 126 and gives "  00:02:06"; NaN and infinities are stopped here
    // before RoundHalfEven casts them.
    if (!seconds || !std::isfinite(*seconds)) return "";
    return FormatElapsed(RoundHalfEven(*seconds));
}

std::string CorrectedEditText(std::optional<double> seconds, const NumberSeparators& separators) {
    return seconds ? FormatFloat("###,##0.000", *seconds, separators) : "";
}

std::vector<std::pair<int, double>> AllowancesByWindSpeed(std::string_view ccVector) {
    TQVRBase curve(TWSArray{});
    curve.SetFromCSV(ccVector);
    std::vector<std::pair<int, double>> out;
    for (int i = 0; i < curve.Count(); ++i) {
        // Pairs the curve's wind speeds with its values by the same index, in the curve's order.
        out.emplace_back(curve.WindSpeeds()[static_cast<size_t>(i)], curve.Values(i));
    }
    return out;
}

std::string ProposedFileName(std::string_view raceName, std::string_view suffix) {
    std::string name;
    for (const char c : raceName) {
        // A '.' is tested only while name is still empty, that is for the first character, so
        // "../a" becomes "-.-a".
        const bool unsafe = c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 ||
                            c == 0x7f || (name.empty() && c == '.');
        name += unsafe ? '-' : c;
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    name.erase(0, name.find_first_not_of(' '));
    if (name.empty()) name = "race";
    return name + "." + std::string(suffix);
}

}  // namespace qvr
