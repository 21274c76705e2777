/*
 * These tests show that the number text routines do not depend on the locale. FloatToStr writes up
 * to fifteen significant digits in fixed or E notation. StrToFloat/TryStrToFloat and
 * StrToInt/TryStrToInt read decimal text and report failure as EConvertError, while FormatFixed
 * and Trim pad and strip. kFormatCases serves both directions, so every written form must also
 * read back. The last test installs comma-decimal C++ and C locales to show that none of these
 * follow them.
 */
#include "engine/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <locale>
#include <optional>

#include "engine/errors.h"
#include "tests/support/error_of.h"

namespace qvr {
namespace {

using testing::ErrorOf;

struct FormatCase {
    double value;
    const char* text;
    const char* why;
};

// Fixed notation is used from 0.00001 up to fifteen integer digits; otherwise E notation, with no
// plus sign and no padded exponent. 999999999999999.9 rounds at fifteen digits to sixteen integer
// digits, so it becomes 1E15.
const FormatCase kFormatCases[] = {
    {0.0, "0", "zero"},
    {-0.0, "0", "negative zero"},
    {600, "600", "whole number, no trailing zeros"},
    {612.5, "612.5", "one decimal"},
    {-2.25, "-2.25", "negative"},
    {0.1 + 0.2, "0.3", "rounded to fifteen significant digits"},
    {1.0 / 3, "0.333333333333333", "fifteen digits"},
    {2.0 / 3, "0.666666666666667", "last digit rounded"},
    {0.00001, "0.00001", "smallest magnitude in fixed notation"},
    {0.000012345, "0.000012345", "fixed below 1E-4"},
    {0.000001, "1E-6", "below 0.00001: scientific"},
    {1e-7, "1E-7", "exponent signed when negative"},
    {-1.5e-9, "-1.5E-9", "negative mantissa with decimals"},
    {123456789012345.0, "123456789012345", "fifteen integer digits stay fixed"},
    {1e15, "1E15", "sixteen integer digits: scientific, no plus sign"},
    {1.25e20, "1.25E20", "large with decimals"},
    {999999999999999.9, "1E15", "rounding carries into a new digit"},
    {3600.0 / 540, "6.66666666666667", "a velocity"},
};

TEST(FloatToStr, GeneralFormat) {
    for (const auto& c : kFormatCases) {
        EXPECT_EQ(FloatToStr(c.value), c.text) << c.why;
    }
}

TEST(StrToFloat, ReadsWhatFloatToStrWrites) {
    // The text holds fifteen significant digits: it reads back as the value to within half a
    // unit of the fifteenth.
    for (const auto& c : kFormatCases) {
        // The tolerance is half a unit of the fifteenth digit, relative to the value. For 1/3 the
        // text 0.333333333333333 is off by about 3.3e-16, inside 1.67e-15. For zero the tolerance
        // is 0, so the read must be exact.
        EXPECT_NEAR(StrToFloat(c.text), c.value, 5e-15 * std::fabs(c.value)) << c.why;
    }
    // Surrounding blanks, a plus sign, an exponent and a missing integer part are all accepted.
    EXPECT_EQ(StrToFloat(" 612.5 "), 612.5);
    EXPECT_EQ(StrToFloat("+7"), 7);
    EXPECT_EQ(StrToFloat("1e3"), 1000);
    EXPECT_EQ(StrToFloat(".5"), 0.5);
}

TEST(StrToFloat, RejectsWhatIsNotADecimalNumber) {
    // "1e999" is well formed but overflows, and it is refused with the same message as malformed
    // text.
    for (const char* text :
         {"", "   ", "12,5", "abc", "1.2.3", "inf", "NaN", "0x10", "+-1", "6 kn", "1e999"}) {
        // The sentinel -1 shows whether a failed try wrote to its output.
        double v = -1;
        EXPECT_FALSE(TryStrToFloat(text, v)) << text;
        EXPECT_EQ(v, -1) << "value untouched for " << text;
        // The message quotes the input exactly as given, including an empty or blank one.
        EXPECT_EQ(ErrorOf([&] { StrToFloat(text); }),
                  "EConvertError: '" + std::string(text) + "' is not a valid floating point value");
    }
}

// A number too small for a double reads as 0, as a JSON number does; one too large is refused.
TEST(StrToFloat, BeyondTheRangeOfDoubles) {
    const struct {
        std::string text;
        std::optional<double> value;  // none: refused
        const char* why;
    } cases[] = {
        {"1e-400", 0.0, "far below the smallest double"},
        {"-1e-400", -0.0, "the same, negative"},
        {"2e-324", 0.0, "below half the smallest subnormal"},
        {"0." + std::string(400, '0') + "1", 0.0, "written out in full"},
        {"0.01e-330", 0.0, "digits and exponent together"},
        {"4.9e-324", 4.9e-324, "the smallest subnormal"},
        {"1e-310", 1e-310, "a subnormal"},
        {"1e400", std::nullopt, "too large"},
        {"-1e400", std::nullopt, "too large, negative"},
        {"1" + std::string(400, '0'), std::nullopt, "too large, written out in full"},
        {"0.001e312", std::nullopt, "digits and exponent together, too large"},
    };
    for (const auto& c : cases) {
        // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is compared separately.
        // "-1e-400" must give -0.0.
        double v = -1;
        EXPECT_EQ(TryStrToFloat(c.text, v), c.value.has_value()) << c.why;
        if (c.value) {
            EXPECT_EQ(v, *c.value) << c.why;
            EXPECT_EQ(std::signbit(v), std::signbit(*c.value)) << c.why;
        } else {
            EXPECT_EQ(ErrorOf([&] { StrToFloat(c.text); }),
                      "EConvertError: '" + c.text + "' is not a valid floating point value")
                << c.why;
        }
    }
}

TEST(StrToInt, DecimalIntegersOnly) {
    EXPECT_EQ(StrToInt(" 2024"), 2024);
    EXPECT_EQ(StrToInt("-7"), -7);
    // "6.0" is refused although it is whole. "99999999999" is beyond the int range.
    for (const char* text : {"", "6.0", "6.5", "x", "99999999999", "+-1"}) {
        int v = 0;
        EXPECT_FALSE(TryStrToInt(text, v)) << text;
    }
    EXPECT_THROW(StrToInt("6.5"), EConvertError);
}

TEST(FormatFixed, WidthAndDecimals) {
    // The width is a minimum, filled with leading spaces: "100.00" takes six characters against a
    // width of 5.
    EXPECT_EQ(FormatFixed(7.25, 2, 5), " 7.25");
    EXPECT_EQ(FormatFixed(12.5, 2, 5), "12.50");
    EXPECT_EQ(FormatFixed(5.3125, 2), "5.31");
    EXPECT_EQ(FormatFixed(100.0, 2, 5), "100.00");
}

TEST(Trim, BlanksAndControlCharacters) {
    // Tab, carriage return and line feed are stripped along with spaces.
    EXPECT_EQ(Trim(" \t612.5\r\n"), "612.5");
    EXPECT_EQ(Trim("   "), "");
}

// A user whose locale writes decimals with a comma must not change the numbers in data.
class CommaDecimal : public std::numpunct<char> {
protected:
    // Comma decimal point and dot grouping every three digits: 1234567.25 would print as
    // 1.234.567,25 through this facet.
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(NumberText, IndependentOfTheUsersLocale) {
    // locale::global returns the locale it replaced; it is restored at the end.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // The C locale too, where the machine has a comma-decimal one.
    const std::string cPrevious = std::setlocale(LC_NUMERIC, nullptr);
    // The first of these names the machine has is installed. If none exists, the C locale is left
    // as it was and only the C++ facet is tested.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name)) break;
    }
    EXPECT_EQ(FloatToStr(612.5), "612.5");
    EXPECT_EQ(FloatToStr(1234567.25), "1234567.25");
    EXPECT_EQ(FormatFixed(7.25, 2, 5), " 7.25");
    EXPECT_EQ(StrToFloat("612.5"), 612.5);
    double v = 0;
    // Comma text is refused even while a comma-decimal locale is installed.
    EXPECT_FALSE(TryStrToFloat("612,5", v));
    // The checks above are EXPECT, not ASSERT, so a failure still reaches these restores and later
    // tests see the original locales.
    std::setlocale(LC_NUMERIC, cPrevious.c_str());
    std::locale::global(previous);
}

}  // namespace
}  // namespace qvr
