/*
 * ParseJson is checked three ways: numbers must equal the correctly rounded double that
 * std::from_chars gives for the same text, exponents beyond a double's range must give 0 or throw,
 * and malformed or over-deep input must fail with a message giving the byte offset. Read wraps
 * each number as member x of an object, so every case goes through the whole parser.
 */
#include "engine/json.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

#include "engine/errors.h"
#include "tests/support/error_of.h"

namespace qvr {
namespace {

using testing::ErrorOf;

double Read(const std::string& number) {
    std::string text = "{\"x\":" + number + "}";
    rapidjson::Document doc;
    ParseJson(text, doc);
    return doc["x"].GetDouble();
}

// The reference value: from_chars rounds the decimal text to the nearest double and ignores the
// locale. If it fails, the value stays 0.
double Exact(const std::string& number) {
    double value = 0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    return value;
}

TEST(ParseJson, NumbersAreCorrectlyRounded) {
    for (const char* number :
         {"612.4", "0.05", "1e3", "44.2", "-0.9999", "1234567890.12345", "600.40",
          "0.1000000000000000055511151231257827", "2.2250738585072011e-308",
          "1.7976931348623157e308", "123456789012345678901234567890.5", "4.9e-324",
          "0.000000000000000000000001234", "9007199254740993.0",
          "1.00000000000000011102230246251565"}) {
        // The list includes halfway and near-halfway texts, the largest double and the smallest
        // subnormal, so any rounding step that loses precision would show here.
        EXPECT_EQ(Read(number), Exact(number)) << number;
    }
}

TEST(ParseJson, ExtremeExponentsAreSafe) {
    EXPECT_EQ(Read("1e-400"), 0);
    // A tiny mantissa with an exponent near the lowest int must underflow to 0 without the
    // exponent sum wrapping.
    EXPECT_EQ(Read("0.0000000000000000000000000000000000001e-2147483640"), 0);
    EXPECT_THROW(Read("1e400"), Exception) << "too big for a double";
    EXPECT_THROW(Read("1e2147483647"), Exception);
}

TEST(ParseJson, Errors) {
    const auto nested = [](size_t depth) {
        // Builds depth '[' then depth ']', e.g. depth 2 gives "[[]]". The bracket at offset 100 is
        // the 101st level. With the five-character prefix {"a": and the object as one level, the
        // 100th bracket is at offset 104.
        return std::string(depth, '[') + std::string(depth, ']');
    };
    const struct {
        std::string text;
        std::string error;  // how the error begins
    } cases[] = {
        {"{\"x\":[1,2}", "Exception: Invalid JSON at offset 9: "},
        // As deep as allowed, and one level deeper: the offset is that of the bracket.
        {nested(100), "no error"},
        {nested(101), "Exception: Invalid JSON at offset 100: nested deeper than 100 levels"},
        {"{\"a\":" + nested(100) + "}",
         "Exception: Invalid JSON at offset 104: nested deeper than 100 levels"},
        // Far deeper than a parse that recurses once per level survives.
        {nested(200000), "Exception: Invalid JSON at offset 100: nested deeper than 100 levels"},
    };
    for (auto c : cases) {
        rapidjson::Document doc;
        const std::string error = ErrorOf([&] { ParseJson(c.text, doc); });
        // rfind(prefix, 0) == 0 checks only the start of the message. The "no error" case relies
        // on the text ErrorOf gives when nothing throws.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error.substr(0, 200);
    }
}

}  // namespace
}  // namespace qvr
