/*
 * Turns numbers into text and back with "." as the separator, through std::to_chars and
 * std::from_chars, which read no locale. FloatToStr has to_chars round to fifteen significant
 * digits in scientific form, strips trailing zeros, and lays the digits out in fixed or E notation
 * according to the exponent. The readers trim blanks, drop one leading "+", require the whole
 * remaining text to be the number, and change their output only on success; the throwing forms
 * wrap them and raise EConvertError. TooSmall lets TryStrToFloat read a number below the double
 * range as a signed zero.
 */
#include "engine/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/errors.h"

namespace qvr {

std::string FloatToStr(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0.0) return "0";

    // Fifteen significant digits, correctly rounded, as d.dddddddddddddde±x. Results are written
    // by the thousand into race files: the text is put together in buffers, not strings.
    char sci[40];
    // Precision 14 after the point gives 15 digits: 123.45 becomes "1.23450000000000e+02" and 1e-7
    // becomes "1.00000000000000e-07", both well inside sci.
    const auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 14);
    const char* p = sci;
    const bool negative = *p == '-';
    if (negative) ++p;
    const char* const end = res.ptr;
    const char* const e = std::find(p, end, 'e');
    char digits[24];
    size_t count = 0;
    digits[count++] = p[0];
    // Skips the point at p[1]; for 123.45 the digits are "123450000000000", which the next loop
    // cuts to "12345".
    for (const char* q = p + 2; q < e; ++q) digits[count++] = *q;
    while (count > 1 && digits[count - 1] == '0') --count;
    int exponent = 0;
    const char* x = e + 1;
    const bool negativeExponent = x < end && *x == '-';
    // from_chars takes a "-" but not a "+", so the sign is stepped over here and applied after;
    // "e-07" reads as 7, then becomes -7.
    if (x < end && (*x == '-' || *x == '+')) ++x;
    std::from_chars(x, end, exponent);
    if (negativeExponent) exponent = -exponent;

    char out[48];
    size_t n = 0;
    auto put = [&](const char* from, size_t size) {
        std::memcpy(out + n, from, size);
        n += size;
    };
    auto zeros = [&](size_t size) {
        std::memset(out + n, '0', size);
        n += size;
    };
    if (negative) out[n++] = '-';
    // Fixed notation covers exponents -5 to 14: 0.00001 is "0." plus four zeros and "1", and
    // 123.45 with three integer digits is "123.45"; 1e15 and 1e-6 go to E notation.
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            put("0.", 2);
            zeros(static_cast<size_t>(-exponent - 1));
            put(digits, count);
        } else {
            const size_t intDigits = static_cast<size_t>(exponent) + 1;
            if (count <= intDigits) {
                put(digits, count);
                // 1200 has digits "12" and exponent 3, so four integer digits: two zeros follow.
                zeros(intDigits - count);
            } else {
                put(digits, intDigits);
                out[n++] = '.';
                put(digits + intDigits, count - intDigits);
            }
        }
    } else {
        out[n++] = digits[0];
        if (count > 1) {
            out[n++] = '.';
            put(digits + 1, count - 1);
        }
        out[n++] = 'E';
        // to_chars writes a "-" only for a negative exponent, so 1e20 ends in "E20"; n becomes the
        // offset of its end.
        n = static_cast<size_t>(std::to_chars(out + n, out + sizeof out, exponent).ptr - out);
    }
    return std::string(out, n);
}

std::string FormatFixed(double value, int decimals, int width) {
    char buf[400];
    std::string out;
    if (std::isnan(value)) {
        out = "NAN";
    } else if (std::isinf(value)) {
        out = value > 0 ? "INF" : "-INF";
    } else {
        const auto res =
            std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
        out.assign(buf, res.ptr);
    }
    // A width no larger than the text, zero or negative included, adds nothing:
    // FormatFixed(3.14159, 2, 6) is "  3.14".
    if (static_cast<int>(out.size()) < width) {
        out.insert(0, static_cast<size_t>(width) - out.size(), ' ');
    }
    return out;
}

// Every byte up to the space, control characters included, is a blank; bytes from 0x80 up, as in
// UTF-8 letters, stay. All-blank text gives an empty view.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

namespace {

// Whether a decimal number that is out of the range of doubles is too small rather than too
// large: its first significant digit stands below the units.
bool TooSmall(std::string_view number) {
    long long leading = 0;  // the power of ten of the first significant digit
    bool found = false, fraction = false;
    size_t i = !number.empty() && number.front() == '-' ? 1 : 0;
    long long integerDigits = 0, zerosAfterPoint = 0;
    for (; i < number.size(); ++i) {
        const char c = number[i];
        if (c == '.') {
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            if (!found && c != '0') found = true;
            // Zeros before the first significant digit are not counted: "007" has one integer
            // digit.
            if (!fraction && (found || c != '0')) ++integerDigits;
            if (fraction && !found) ++zerosAfterPoint;
        } else {
            break;
        }
    }
    if (!found) return false;
    // "12.5" has two integer digits, so its first digit stands at 10^1; "0.003" has two zeros
    // after the point, so 10^-3. With the exponent, "12.5e-400" sums to -399, too small, and
    // "0.003e400" to 397, too large.
    leading = integerDigits > 0 ? integerDigits - 1 : -(zerosAfterPoint + 1);
    long long exponent = 0;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        const bool negative = i < number.size() && number[i] == '-';
        if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
        for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i) {
            // The exponent stops growing past a billion, so a long run of digits cannot overflow;
            // only the sign of the sum matters.
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (number[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    return leading + exponent < 0;
}

}  // namespace

bool TryStrToFloat(std::string_view text, double& value) {
    text = Trim(text);
    // Only a "+" not followed by "-" is dropped, so "+-1" keeps its "+" and fails the check below.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    std::string_view body = text;
    if (!body.empty() && body.front() == '-') body.remove_prefix(1);
    // Only digits or a decimal point may open the number: no "inf", "nan" or hexadecimal text.
    if (body.empty() ||
        !(std::isdigit(static_cast<unsigned char>(body.front())) || body.front() == '.')) {
        return false;
    }
    double parsed = 0;
    const auto res =
        std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
    // from_chars leaves ptr past what it matched even when the value is out of range, so trailing
    // text such as in "1.5x" fails here before the range is looked at.
    if (res.ptr != text.data() + text.size()) return false;
    // A number too small for a double is 0, as the JSON reader takes it; one too large stays an
    // error.
    if (res.ec == std::errc::result_out_of_range && TooSmall(text)) {
        // The sign comes from the trimmed text: "-1e-400" gives -0.0.
        value = text.front() == '-' ? -0.0 : 0.0;
        return true;
    }
    if (res.ec != std::errc()) return false;
    value = parsed;
    return true;
}

double StrToFloat(std::string_view text) {
    double value = 0;
    if (!TryStrToFloat(text, value)) {
        // The message quotes the text as given, blanks included.
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    }
    return value;
}

bool TryStrToInt(std::string_view text, int& value) {
    text = Trim(text);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return false;
    int parsed = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), parsed, 10);
    // Text beyond the 32-bit range, such as "2147483648", makes from_chars report an error, so
    // this returns false.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

int StrToInt(std::string_view text) {
    int value = 0;
    if (!TryStrToInt(text, value)) {
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    }
    return value;
}

}  // namespace qvr
