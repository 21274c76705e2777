/*
 * Implements TQVRBase: a value array kept as long as a shared wind-speed list. It is filled from
 * legacy fixed-width columns, comma text or a JSON object, and written back as comma text. Every
 * change goes through Changed() so that derived caches follow. SetWindSpeeds both swaps the list
 * and zeroes the values, so it has to come before any filling. ShareWindSpeeds hands out one
 * shared instance per built-in table, and SplitCommaText is the parser behind SetFromCSV.
 */
#include "engine/wind_values.h"

#include <rapidjson/document.h>

#include <cmath>
#include <limits>

#include "engine/errors.h"
#include "engine/fixed_width.h"
#include "engine/number_format.h"

namespace qvr {
namespace {

// Splits a comma list the way the module's string lists read their comma text: blanks and control
// characters outside quotes also separate items, double quotes group an item (a doubled quote
// inside stands for one), and a trailing comma adds an empty item.
std::vector<std::string> SplitCommaText(std::string_view s) {
    std::vector<std::string> items;
    size_t p = 0;
    // Bytes up to the space separate items, except NUL, which ends the text at the loop test
    // below. The unsigned cast keeps bytes above 0x7F from counting as blank.
    auto blank = [&](size_t i) {
        return i < s.size() && static_cast<unsigned char>(s[i]) <= ' ' && s[i] != '\0';
    };
    while (blank(p)) ++p;
    while (p < s.size() && s[p] != '\0') {
        std::string item;
        if (s[p] == '"') {
            ++p;
            // A quote that is never closed takes the rest of the text as the item.
            while (p < s.size()) {
                if (s[p] == '"') {
                    if (p + 1 < s.size() && s[p + 1] == '"') {
                        item += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += s[p++];
            }
        } else {
            const size_t start = p;
            while (p < s.size() && static_cast<unsigned char>(s[p]) > ' ' && s[p] != ',') ++p;
            item.assign(s.substr(start, p - start));
        }
        items.push_back(std::move(item));
        while (blank(p)) ++p;
        if (p < s.size() && s[p] == ',') {
            // A comma that ends the text, or is followed by NUL, adds its empty item here, because
            // the outer loop will not run again to produce it.
            if (p + 1 >= s.size() || s[p + 1] == '\0') items.emplace_back();
            do {
                ++p;
            } while (blank(p));
        }
    }
    return items;
}

}  // namespace

// Changed() runs from SetWindSpeeds during construction, where virtual dispatch reaches only the
// base version and not a derived override.
TQVRBase::TQVRBase(const TWSArray& AWS) { SetWindSpeeds(AWS); }

TQVRBase::TQVRBase(TWSList AWS) { SetWindSpeeds(std::move(AWS)); }

// The wind speeds must be set first: SetWindSpeeds sizes FValues, and SetFromRMS writes only
// within Count().
TQVRBase::TQVRBase(const TWSArray& /*AWS*/, std::string_view ARMS, int RMSBias, int Width) {
    SetWindSpeeds(ShareWindSpeeds(DefaultWindSpeeds));
    SetFromRMS(ARMS, RMSBias, Width);
}

void TQVRBase::CheckIndex(int Index) const {
    if (Index < 0 || Index >= Count()) throw EQVRException("Invalid index");
}

double TQVRBase::Values(int Index) const {
    CheckIndex(Index);
    return FValues[static_cast<size_t>(Index)];
}

void TQVRBase::SetValues(int Index, double Value) {
    CheckIndex(Index);
    FValues[static_cast<size_t>(Index)] = Value;
    Changed();
}

double TQVRBase::Maximum() const {
    double result = -std::numeric_limits<double>::infinity();
    for (double v : FValues) {
        // NaN compares false with everything, so it is never taken; a table holding only NaN gives
        // -infinity.
        if (v >= result) result = v;
    }
    return result;
}

double TQVRBase::Minimum() const {
    double result = std::numeric_limits<double>::infinity();
    for (double v : FValues) {
        // As in Maximum, NaN is never taken.
        if (v <= result) result = v;
    }
    return result;
}

void TQVRBase::SetWindSpeeds(const TWSArray& Value) { SetWindSpeeds(ShareWindSpeeds(Value)); }

void TQVRBase::SetWindSpeeds(TWSList Value) {
    // A null list becomes the shared empty one, which keeps FWindSpeeds non-null. The values are
    // then reset to zeros of the new length.
    FWindSpeeds = Value ? std::move(Value) : ShareWindSpeeds({});
    FValues.assign(FWindSpeeds->size(), 0.0);
    Changed();
}

TWSList ShareWindSpeeds(const TWSArray& speeds) {
    // The two certificate tables, and the empty list, are handed out as one shared list each.
    static const TWSList none = std::make_shared<const TWSArray>();
    static const TWSList defaults = std::make_shared<const TWSArray>(DefaultWindSpeeds);
    static const TWSList extended = std::make_shared<const TWSArray>(ExtendedWindSpeeds);
    // A list equal in content to a built-in table gets that table's single instance. The
    // function-local statics are created once, on the first call.
    if (speeds.empty()) return none;
    if (speeds == DefaultWindSpeeds) return defaults;
    if (speeds == ExtendedWindSpeeds) return extended;
    return std::make_shared<const TWSArray>(speeds);
}

void TQVRBase::Clear() {
    std::fill(FValues.begin(), FValues.end(), 0.0);
    Changed();
}

void TQVRBase::SetFromArray(const TQVRArray& AValues) {
    FValues = AValues;
    Changed();
}

void TQVRBase::SetFromRMS(std::string_view ARMS, int RMSBias, int Width) {
    SetFromRMS(FixedWidthLine(ARMS), RMSBias, Width);
}

void TQVRBase::SetFromRMS(const FixedWidthLine& ARMS, int RMSBias, int Width) {
    const int n = std::min(static_cast<int>(DefaultWindSpeeds.size()), Count());
    for (int i = 0; i < n; ++i) {
        // Column i is the Field at RMSBias + i * Width. For example, with RMSBias 10 and Width 8,
        // column 2 starts at 26.
        FValues[static_cast<size_t>(i)] = StrToFloat(ARMS.Field(RMSBias + i * Width, Width));
    }
    Changed();
}

void TQVRBase::SetFromCSV(std::string_view S) {
    const std::vector<std::string> items = SplitCommaText(S);
    // SetWindSpeeds zeroes every value first, so values with no item stay 0 and items beyond
    // Count() are dropped. Three items give the extended table with only its first three values
    // filled.
    SetWindSpeeds(ShareWindSpeeds(items.size() == DefaultWindSpeeds.size() ? DefaultWindSpeeds
                                                                           : ExtendedWindSpeeds));
    const size_t n = std::min(items.size(), FValues.size());
    for (size_t i = 0; i < n; ++i) {
        double v = 0;
        FValues[i] = TryStrToFloat(items[i], v) ? v : 0.0;
    }
    Changed();
}

void TQVRBase::SetFromJSON(const rapidjson::Value& J) {
    if (!J.IsObject()) throw Exception("\"" + FFileCode + "\": the allowances are not an object");
    const auto member = J.FindMember(FFileCode.c_str());
    if (member == J.MemberEnd()) return;
    const rapidjson::Value& array = member->value;
    if (!array.IsArray()) throw Exception("\"" + FFileCode + "\" is not an array");
    // Each element goes through SetValues, so Changed() runs once per value. Extra elements of a
    // longer array are not read. A shorter array throws at its first missing index, after the
    // earlier values have been stored.
    for (size_t i = 0; i < FWindSpeeds->size(); ++i) {
        if (i >= array.Size()) {
            throw Exception("\"" + FFileCode + "\" has " + std::to_string(array.Size()) +
                            " values for " + std::to_string(FWindSpeeds->size()) + " wind speeds");
        }
        const rapidjson::Value& element = array[static_cast<rapidjson::SizeType>(i)];
        if (!element.IsNumber()) {
            throw EConvertError("\"" + FFileCode + "\" value " + std::to_string(i + 1) +
                                " is not a valid floating point value");
        }
        SetValues(static_cast<int>(i), element.GetDouble());
    }
}

std::string TQVRBase::ToCSV() const {
    std::string out;
    for (size_t i = 0; i < FValues.size(); ++i) {
        // An empty table gives an empty string.
        if (i) out += ',';
        out += FloatToStr(FValues[i]);
    }
    return out;
}

}  // namespace qvr
