/*
 * Parses a format pattern into a Pattern (literal prefix and suffix, digit counts, grouping flag),
 * rounds the value's decimal digits as text, then assembles the sign, prefix, grouped integer
 * part, trimmed fraction and suffix. A pattern with no digit placeholders, or a value that is not
 * finite, falls back to FloatToStr with its point replaced by the user's decimal separator.
 */
#include "app/logic/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/number_format.h"

namespace qvr {
namespace {

// prefix is the literal text before the first placeholder and suffix all literal text after it;
// integerZeros counts integer digits always shown, decimalZeros the decimals always shown,
// decimalHashes the optional decimals after them.
struct Pattern {
    std::string prefix, suffix;
    int integerZeros = 0;
    int decimalZeros = 0;
    int decimalHashes = 0;
    bool grouping = false;
    bool placeholders = false;
};

// Example: "###,##0.000" gives integerZeros 1, grouping, decimalZeros 3; "#0.0°" gives
// integerZeros 1, decimalZeros 1, suffix "°"; "#0.##" gives decimalZeros 0, decimalHashes 2.
Pattern ParsePattern(std::string_view format) {
    Pattern p;
    bool point = false;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        std::string literal;
        // Quoted text is copied as it stands; a quote with no closing one takes the rest of the
        // pattern.
        if (c == '\'' || c == '"') {
            const size_t end = format.find(c, i + 1);
            literal = format.substr(i + 1, end == std::string_view::npos ? end : end - i - 1);
            i = end == std::string_view::npos ? format.size() : end;
        } else if (c == '0' || c == '#') {
            p.placeholders = true;
            if (!point) {
                p.integerZeros += c == '0';
            } else if (c == '0') {
                // Example: "#.#0" counts one hash, then the "0" turns it into decimalZeros 2.
                p.decimalZeros += 1 + p.decimalHashes;  // a "0" after a "#" makes both shown
                p.decimalHashes = 0;
            } else {
                ++p.decimalHashes;
            }
            continue;
        } else if (c == '.' && !point) {
            point = true;
            p.placeholders = true;
            continue;
        } else if (c == ',') {
            // A comma after the point is dropped without grouping.
            p.grouping = p.grouping || !point;
            continue;
        } else {
            literal = c;
        }
        (p.placeholders ? p.suffix : p.prefix) += literal;
    }
    return p;
}

// The decimal digits of |value| with `decimals` places, rounded half away from zero from its
// first 15 significant digits; integerDigits says where the point goes (at least one digit).
std::string RoundedDigits(double value, int decimals, size_t& integerDigits) {
    char buf[40];
    // "%.14e" gives 15 significant digits as "d.dddddddddddddde±XX"; the first digit and the 14
    // after the point make `digits`. Example: 1234.5 gives "123450000000000" and pointPos 4.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 14);
    const int pointPos = std::atoi(std::strchr(buf, 'e') + 1) + 1;
    // Below 1 the digits get leading zeros: 0.05 has pointPos -1, so two zeros go in front and
    // integerDigits is 1, reading 0.05.
    if (pointPos <= 0) {
        digits.insert(0, static_cast<size_t>(1 - pointPos), '0');
        integerDigits = 1;
    } else {
        // Beyond 15 integer digits (1e20 has pointPos 21) zeros fill the integer part.
        if (static_cast<size_t>(pointPos) > digits.size())
            digits.resize(static_cast<size_t>(pointPos), '0');
        integerDigits = static_cast<size_t>(pointPos);
    }
    const size_t keep = integerDigits + static_cast<size_t>(decimals);
    if (digits.size() > keep) {
        // Example: 2.345 with 2 decimals gives digits "2345...", keep 3, digits[3] is '5', so
        // "234" rounds to "235", shown as 2.35.
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        for (size_t i = keep; up && i-- > 0;) {
            // The carry runs leftwards; 9.995 with 2 decimals turns "999" into "000" and a leading
            // '1' makes it 10.00 with integerDigits 2.
            if (digits[i] == '9') {
                digits[i] = '0';
                if (i == 0) {
                    digits.insert(digits.begin(), '1');
                    ++integerDigits;
                }
            } else {
                ++digits[i];
                break;
            }
        }
    }
    // Pads with zeros so the result is exactly integerDigits plus decimals long.
    digits.resize(integerDigits + static_cast<size_t>(decimals), '0');
    return digits;
}

}  // namespace

std::string FormatFloat(std::string_view format, double value, const NumberSeparators& separators) {
    const Pattern p = ParsePattern(format);
    if (!p.placeholders || !std::isfinite(value)) {
        std::string text = FloatToStr(value);
        const size_t point = text.find('.');
        if (point != std::string::npos) text.replace(point, 1, separators.Decimal);
        return text;
    }
    size_t integerDigits = 0;
    const std::string digits =
        RoundedDigits(value, p.decimalZeros + p.decimalHashes, integerDigits);

    std::string integer = digits.substr(0, integerDigits);
    // Leading zeros go, then integerZeros puts back as many as the pattern asks; "#.##" shows 0.5
    // as ".5".
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    if (integer.size() < static_cast<size_t>(p.integerZeros)) {
        integer.insert(0, static_cast<size_t>(p.integerZeros) - integer.size(), '0');
    }
    if (p.grouping) {
        // Groups from the right: "1234567" becomes "1,234,567".
        for (size_t i = integer.size(); i > 3; i -= 3) integer.insert(i - 3, separators.Thousands);
    }
    std::string fraction = digits.substr(integerDigits);
    // Decimals past the always-shown ones drop trailing zeros: "#0.##" shows 2.50 as "2.5" and
    // 2.00 as "2", with no separator.
    while (fraction.size() > static_cast<size_t>(p.decimalZeros) && fraction.back() == '0') {
        fraction.pop_back();
    }

    // Zero is judged on the rounded digits, so -0.004 under "#0.00" shows "0.00" with no minus.
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    std::string out = value < 0 && !zero ? "-" : "";
    out += p.prefix;
    out += integer;
    if (!fraction.empty()) out += separators.Decimal + fraction;
    out += p.suffix;
    return out;
}

}  // namespace qvr
