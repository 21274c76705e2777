// FloatToStr writes every number as it did when it was put together in strings: fifteen
// significant digits, plain between 1e-5 and 1e15, with an exponent "E" outside.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "engine/number_format.h"

namespace qvr {
namespace {

// The text built step by step from the scientific form, as FloatToStr was first written.
std::string StepByStep(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0.0) return "0";
    char buf[40];
    // Fourteen digits after the point give fifteen significant digits, e.g. 612.4 becomes
    // "6.12400000000000e+02".
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
    const bool negative = sci.front() == '-';
    if (negative) sci.remove_prefix(1);
    const size_t ePos = sci.find('e');
    std::string digits;
    digits += sci[0];
    // The leading digit and the digits after the point, skipping the point itself at index 1.
    digits.append(sci.substr(2, ePos - 2));
    // atoi accepts the sign, so "+02" reads as 2 and "-06" as −6.
    const int exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = negative ? "-" : "";
    // Plain notation covers exponents −5 to 14, that is, magnitudes from 1e-5 up to just below
    // 1e15 after rounding to fifteen digits.
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            out += "0.";
            // An exponent of −3 gives "0." and then two zeros before the digits, as in 0.00123.
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            const size_t intDigits = static_cast<size_t>(exponent) + 1;
            // When no fraction is left, zeros pad out the integer part: 1e14 becomes
            // "100000000000000".
            if (digits.size() <= intDigits) {
                out += digits;
                out.append(intDigits - digits.size(), '0');
            } else {
                // 612.4 has digits "6124" and exponent 2, so three integer digits and then ".4".
                out.append(digits, 0, intDigits);
                out += '.';
                out.append(digits, intDigits);
            }
        }
    } else {
        // Outside that range the text is one digit, the rest after a point, then "E" and the
        // exponent, as in "1E15" or "9.99999999999999E-6".
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'E';
        out += std::to_string(exponent);
    }
    return out;
}

TEST(FloatToStr, WritesEveryNumberAsBefore) {
    // −0.0 compares equal to 0.0 and is written "0".
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1,
                                  -1,
                                  0.1,
                                  612.4,
                                  1e15,
                                  999999999999999.0,
                                  1e-5,
                                  9.99999999999999e-6,
                                  123456789012345678.0,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::nan("")};
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-320, 310);
    for (int i = 0; i < 200000; ++i) {
        // The remainder by 25 keeps exponents within ±24, around the switch to the exponent form.
        // The next line spans the whole range, down to subnormals and past the largest double to
        // infinity.
        values.push_back(mantissa(random) * std::pow(10.0, exponent(random) % 25));
        values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
        // Values with one decimal, like allowances and wind speeds.
        values.push_back(std::round(mantissa(random) * 1e4) / 10);  // allowances, winds
    }
    // ASSERT stops at the first mismatch among the 600000 random values and the constants, and
    // reports the value.
    for (double v : values) ASSERT_EQ(FloatToStr(v), StepByStep(v)) << v;
}

}  // namespace
}  // namespace qvr
