/*
 * Number text with "." as the separator, built on std::to_chars and std::from_chars, so no locale
 * is read. FloatToStr takes fifteen significant digits in scientific form from to_chars, trims
 * trailing zeros, and chooses fixed notation for exponents -5 to 14 and E notation otherwise. The
 * readers trim the text, drop one leading "+", require all of the rest to be the number, and set
 * the output only on success; StrToFloat and StrToInt raise EConvertError quoting the text when
 * the readers fail.
 */
#include "engine/numfmt.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/errors.h"

namespace qvr {

std::string FloatToStr(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0.0) return "0";

    // Fifteen significant digits, correctly rounded, as d.dddddddddddddde±x.
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
    const bool negative = sci.front() == '-';
    if (negative) sci.remove_prefix(1);
    const size_t ePos = sci.find('e');
    std::string digits;
    digits += sci[0];
    // The digits are the one before the point and the fourteen after it, up to "e": 123.45 gives
    // "123450000000000", which the loop below trims to "12345".
    digits.append(sci.substr(2, ePos - 2));
    // atoi takes the exponent's sign, "+" or "-": "e+02" is 2 and "e-07" is -7.
    const int exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    // 0.00001, with exponent -5, is "0.00001"; 1e-6 and 1e15 become "1E-6" and "1E15".
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            const size_t intDigits = static_cast<size_t>(exponent) + 1;
            if (digits.size() <= intDigits) {
                out += digits;
                out.append(intDigits - digits.size(), '0');
            } else {
                // With more digits than integer places, the point splits them: "12345" with
                // exponent 2 is "123.45".
                out.append(digits, 0, intDigits);
                out += '.';
                out.append(digits, intDigits);
            }
        }
    } else {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'E';
        // to_string signs only a negative exponent, so 1e20 ends in "E20".
        out += std::to_string(exponent);
    }
    return out;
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
    if (static_cast<int>(out.size()) < width) {
        out.insert(0, static_cast<size_t>(width) - out.size(), ' ');
    }
    return out;
}

// Bytes up to the space count as blanks, control characters included; bytes from 0x80 up, as in
// UTF-8 letters, stay.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

bool TryStrToFloat(std::string_view text, double& value) {
    text = Trim(text);
    // "+-1" keeps its "+" and fails the check below; a lone "+" is also rejected there, because it
    // is no digit.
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
    // Any number that from_chars finds out of range fails, whether too large or too small for a
    // double, and so does any text left after the number.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

double StrToFloat(std::string_view text) {
    double value = 0;
    if (!TryStrToFloat(text, value)) {
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    }
    return value;
}

bool TryStrToInt(std::string_view text, int& value) {
    text = Trim(text);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return false;
    int parsed = 0;
    // Text beyond the 32-bit range, such as "2147483648", is an error and returns false.
    const auto res = std::from_chars(text.data(), text.data() + text.size(), parsed, 10);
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
