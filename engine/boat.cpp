/*
 * Loads a rating certificate into a boat from either a JSON record or a fixed-width text line, and
 * LoadFromString picks the reader by whether the text begins with '{'. Both readers follow the
 * same order: set the wind speed list, rebuild the curves through ResetCurves, fill each table
 * from the record, then copy the text fields. FCurves owns the named curves, and Curve creates one
 * on first use for a file code. The score curve is either one of those curves or a curve the boat
 * owns apart from them. While parsed JSON is being read, FNumberTexts points at the number texts
 * so that numbers keep the text they were written with.
 */
#include "engine/boat.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>

#include "engine/errors.h"
#include "engine/fixed_width.h"
#include "engine/json.h"
#include "engine/number_format.h"
#include "engine/text.h"

namespace qvr {
namespace {

// Serializes the value as compact JSON text.
std::string ToJsonText(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// A reach at 52 degrees has the file code "R52".
std::string ReachCode(int angle) { return "R" + std::to_string(angle); }

// Legacy column layout: first column and width of each table, and where the 24 kn value of an
// eight-speed certificate stands.
constexpr int kYearPosition = 1255, kYearWidth = 6;
// Reach table k starts at 752 + 49·k, and its eight-speed value at 1502 + 7·k. For k = 2 these are
// 850 and 1516.
constexpr int kReachBias = 752, kReachStride = 49;
constexpr int kEighthWidth = 6, kReachEighth = 1502, kReachEighthStride = 7;

// Reads the date from the fixed positions for day 273, month 276, year 279, hour 284, minute 287
// and second 290. An invalid date or time throws with the whole 19-character field.
TDateTime ReadIssueDate(const FixedWidthLine& line) {
    // dd.mm.yyyy hh:nn:ss in positions 273-291; the separators are not read.
    const int day = StrToInt(line.Field(273, 2));
    const int month = StrToInt(line.Field(276, 2));
    const int year = StrToInt(line.Field(279, 4));
    const int hour = StrToInt(line.Field(284, 2));
    const int minute = StrToInt(line.Field(287, 2));
    const int second = StrToInt(line.Field(290, 2));
    const auto date = TryEncodeDate(year, month, day);
    const auto time = TryEncodeTime(hour, minute, second, 0);
    if (!date || !time) {
        throw EConvertError("'" + std::string(line.Field(273, 19)) + "' is not a valid issue date");
    }
    return *date + *time;
}

// The VPP year as the module reads it: leading blanks, an optional sign and digits to the end of
// the field; anything else (a trailing blank, a tab, a letter) makes the year 0.
int ReadVppYear(const FixedWidthLine& line) {
    std::string_view text = line.RawField(kYearPosition, kYearWidth);
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    if (text.starts_with('+')) text.remove_prefix(1);  // from_chars reads only a minus sign
    int year = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), year);
    // "  2024" gives 2024, "+2024" gives 2024, "2024 " gives 0 because the parse does not reach
    // the end, and an all-blank field gives 0.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return 0;
    return year;
}

double FloatOrZero(std::string_view text) {
    double value = 0;
    // Unreadable or empty text becomes 0 instead of an error.
    return TryStrToFloat(text, value) ? value : 0.0;
}

}  // namespace

// An absent or null member gives empty text, and a string is returned as it is. A number with
// recorded text keeps its writing, so "1.50" stays "1.50", and anything else is serialized again,
// for example true becomes "true".
std::string JsonText(const rapidjson::Value& object, const char* name,
                     const JsonNumberTexts* numbers) {
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd() || member->value.IsNull()) return {};
    if (member->value.IsString()) {
        return std::string(member->value.GetString(), member->value.GetStringLength());
    }
    if (numbers && member->value.IsNumber()) {
        if (const std::string_view written = numbers->Of(member->value); !written.empty()) {
            return std::string(written);
        }
    }
    return ToJsonText(member->value);
}

double JsonNumber(const rapidjson::Value& object, const char* name) {
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd() || member->value.IsNull()) return 0;
    if (member->value.IsNumber()) return member->value.GetDouble();
    // A numeric string is converted by StrToFloat, which throws on text that is not a number.
    if (member->value.IsString()) return StrToFloat(member->value.GetString());
    throw EConvertError("\"" + std::string(name) + "\" is not a number");
}

TQVRBoat::TQVRBoat() = default;
TQVRBoat::~TQVRBoat() = default;

const TWAArray& TQVRBoat::GetWindAngles() const { return DefaultWindAngles; }

TQVRCurve* TQVRBoat::FindCurve(std::string_view AFileCode) const {
    TQVRCurve* found = nullptr;
    // The loop does not stop at the first match, so when several curves share a file code the last
    // one wins.
    for (const auto& curve : FCurves) {
        if (SameText(curve->FileCode(), AFileCode)) found = curve.get();
    }
    return found;
}

TQVRCurve& TQVRBoat::Curve(std::string_view AFileCode) {
    if (TQVRCurve* found = FindCurve(AFileCode)) return *found;
    // A new curve takes the boat's current wind speeds. The reference returned stays valid as
    // FCurves grows because the curves live behind unique_ptr.
    auto curve = std::make_unique<TQVRCurve>(_FWindSpeeds);
    curve->SetFileCode(std::string(AFileCode));
    FCurves.push_back(std::move(curve));
    return *FCurves.back();
}

TQVRCurve* TQVRBoat::Reach(int AWindAngle) {
    // Only angles in WindAngles are found; any other angle gives null and creates nothing.
    for (int angle : WindAngles()) {
        if (angle == AWindAngle) return &Curve(ReachCode(angle));
    }
    return nullptr;
}

void TQVRBoat::SetScoreCurve(TQVRCurve* ANamedCurve) {
    if (ANamedCurve) {
        bool own = false;
        for (const auto& curve : FCurves) own = own || curve.get() == ANamedCurve;
        if (!own) throw EQVRException("The score curve is not one of the boat's curves");
    }
    // Naming a curve, or passing null, drops any constructed score curve.
    FOwnedScoreCurve.reset();
    FScoreCurve = ANamedCurve;
}

void TQVRBoat::SetScoreCurve(std::unique_ptr<TQVRCurve> AConstructedCurve) {
    FOwnedScoreCurve = std::move(AConstructedCurve);
    FScoreCurve = FOwnedScoreCurve.get();
}

void TQVRBoat::ResetCurves() {
    // A named score curve goes with the dictionary; a constructed one stays with the boat.
    if (!FOwnedScoreCurve) FScoreCurve = nullptr;
    // The named score curve pointed into this list, which is why it was cleared first.
    FCurves.clear();
    // The angle tables are rebuilt from _FWindSpeeds, so the wind speeds must be set before
    // ResetCurves is called.
    BeatAngles = std::make_unique<TQVRBase>(_FWindSpeeds);
    BeatAngles->SetFileCode("BeatAngle");
    RunAngles = std::make_unique<TQVRBase>(_FWindSpeeds);
    RunAngles->SetFileCode("GybeAngle");
}

void TQVRBoat::LoadFromString(std::string_view S) { LoadFromString(S, {this}); }

// Every boat in `boats` reads the same record. Any error is rethrown with the whole input text
// appended.
void TQVRBoat::LoadFromString(std::string_view S, std::initializer_list<TQVRBoat*> boats) {
    if (S.empty()) return;
    try {
        if (S.front() == '{') {
            SetFromJSONText(S, boats);
        } else {
            for (TQVRBoat* boat : boats) boat->SetFromRMSText(S);
        }
    } catch (const std::exception& e) {
        throw Exception(DescribeError(e) + " reading " + std::string(S));
    }
}

void TQVRBoat::SetFromJSONText(std::string_view S, std::initializer_list<TQVRBoat*> boats) {
    std::string text(S);  // parsed in place; the document and the number texts refer to it
    rapidjson::Document doc;
    JsonNumberTexts numbers;
    ParseJson(text, doc, &numbers);
    if (!doc.IsObject() || doc.MemberCount() == 0) {
        throw Exception("The certificate record is not a JSON object with members");
    }
    const rapidjson::Value* record = &doc;
    const auto& first = *doc.MemberBegin();
    // A record may come wrapped as {"rms":[record,…]}, in which case the first element is read. An
    // empty array leaves every boat unchanged.
    if (SameText(std::string_view(first.name.GetString(), first.name.GetStringLength()), "rms")) {
        if (!first.value.IsArray()) throw Exception("\"rms\" is not an array");
        if (first.value.Empty()) return;
        record = &first.value[0];
    }
    for (TQVRBoat* boat : boats) boat->SetFromParsedJSON(*record, numbers);
}

void TQVRBoat::SetFromParsedJSON(const rapidjson::Value& J, const JsonNumberTexts& Numbers) {
    struct Reading {
        const JsonNumberTexts*& texts;
        ~Reading() { texts = nullptr; }
    } reading{FNumberTexts = &Numbers};
    SetFromJSON(J);
}

std::string TQVRBoat::Text(const rapidjson::Value& J, const char* name) const {
    return JsonText(J, name, FNumberTexts);
}

void TQVRBoat::SetFromJSON(const rapidjson::Value& J) {
    if (!J.IsObject()) throw Exception("The certificate record is not a JSON object");
    CType = Text(J, "C_Type");
    const auto allowances = J.FindMember("Allowances");
    if (allowances == J.MemberEnd() || !allowances->value.IsObject()) {
        throw Exception("\"Allowances\" not found");
    }
    const rapidjson::Value& A = allowances->value;
    const auto speeds = A.FindMember("WindSpeeds");
    if (speeds == A.MemberEnd()) throw Exception("\"windspeeds\" not found");
    if (!speeds->value.IsArray()) throw Exception("\"WindSpeeds\" is not an array");
    TWSArray windSpeeds;
    for (const auto& element : speeds->value.GetArray()) {
        if (!element.IsInt()) {
            throw EConvertError("'" + ToJsonText(element) + "' is not a valid integer value");
        }
        const int knots = element.GetInt();
        // Every curve, spline and picture rests on a short ascending list of real wind speeds.
        auto refuse = [&](const std::string& rule) {
            throw Exception("\"WindSpeeds\" holds " + std::to_string(knots) + rule);
        };
        if (knots <= 0) refuse(": wind speeds are above 0 kn");
        if (knots > MaxWindSpeed) {
            refuse(": wind speeds are at most " + std::to_string(MaxWindSpeed) + " kn");
        }
        // [6,8,8] is refused at the second 8 as "holds 8 after 8", and [0] is refused as not above
        // 0 kn.
        if (!windSpeeds.empty() && knots <= windSpeeds.back()) {
            refuse(" after " + std::to_string(windSpeeds.back()) + ": wind speeds are ascending");
        }
        windSpeeds.push_back(knots);
    }
    SetWindSpeeds(windSpeeds);
    // ResetCurves follows SetWindSpeeds so that the new curves get the new speeds.
    ResetCurves();

    SC_WL().SetFromJSON(A);
    SC_CR().SetFromJSON(A);
    SC_OC().SetFromJSON(A);
    BeatAngles->SetFromJSON(A);
    RunAngles->SetFromJSON(A);
    Beat().SetFromJSON(A);
    Run().SetFromJSON(A);
    // Reach creates the curve for each angle as it goes.
    for (int angle : WindAngles()) Reach(angle)->SetFromJSON(A);

    NatAuth = Text(J, "NatAuth");
    CertNo = Text(J, "CertNo");
    BIN = Text(J, "BIN");
    SailNo = Text(J, "SailNo");
    YachtName = Text(J, "YachtName");
    YClass = Text(J, "Class");
    Builder = Text(J, "Builder");
    Designer = Text(J, "Designer");
    Club = Text(J, "Address3");
    Owner = Text(J, "Owner");
    Address1 = Text(J, "Address1");
    Address2 = Text(J, "Address2");
    Division = Text(J, "Division");
    RefNo = Text(J, "RefNo");
    // A missing or unreadable issue date becomes 0 instead of an error.
    IssueDate = ParseIso8601(Text(J, "IssueDate")).value_or(0.0);
    LOA = JsonNumber(J, "LOA");
    CDL = JsonNumber(J, "CDL");
}

void TQVRBoat::SetFromRMSText(std::string_view ARMS) {
    const FixedWidthLine line(ARMS);
    const int year = ReadVppYear(line);
    // A year of 2024 or later selects the extended speed list, and an unreadable year, read as 0,
    // selects the default list.
    _FWindSpeeds = ShareWindSpeeds(year >= 2024 ? ExtendedWindSpeeds : DefaultWindSpeeds);
    ResetCurves();

    struct Column {
        TQVRBase* table;
        int bias, width, eighth;
    };
    // Each entry gives the table, its first column, its field width and the column of its
    // eight-speed value.
    std::vector<Column> columns = {
        {&SC_WL(), 374, 7, 1460},         {&SC_CR(), 472, 7, 1467},        {&SC_OC(), 570, 7, 1474},
        {BeatAngles.get(), 619, 6, 1481}, {RunAngles.get(), 661, 6, 1488}, {&Beat(), 703, 7, 1495},
    };
    const TWAArray& angles = WindAngles();
    for (size_t k = 0; k < angles.size(); ++k) {
        const int ki = static_cast<int>(k);
        // Reach 0 starts at 752 with its eight-speed value at 1502.
        columns.push_back({Reach(angles[k]), kReachBias + kReachStride * ki, 7,
                           kReachEighth + kReachEighthStride * ki});
    }
    columns.push_back({&Run(), 1144, 7, 1558});

    for (const Column& c : columns) c.table->SetFromRMS(line, c.bias, c.width);
    // Only an eight-speed list takes its eighth value, index 7, from the separate column. An
    // unreadable value becomes 0.
    if (WindSpeeds().size() == 8) {
        for (const Column& c : columns) {
            c.table->SetValues(7, FloatOrZero(line.Field(c.eighth, kEighthWidth)));
        }
    }

    NatAuth = line.Field(1, 3);
    CertNo = line.Field(4, 6);
    BIN = line.Field(10, 8);
    SailNo = line.Field(18, 12);
    YachtName = line.Field(30, 24);
    YClass = line.Field(54, 18);
    Builder = line.Field(72, 18);
    Designer = line.Field(90, 18);
    Club = line.Field(113, 36);
    Owner = line.Field(149, 36);
    Address1 = line.Field(185, 36);
    Address2 = line.Field(221, 36);
    CType = line.Field(257, 8);
    Division = line.Field(266, 1);
    // Unlike the JSON reader, an invalid issue date here throws.
    IssueDate = ReadIssueDate(line);
    LOA = FloatOrZero(line.Field(293, 6));
    RefNo = line.Field(1295, 11);
    CDL = FloatOrZero(line.Field(1307, 6));
}

}  // namespace qvr
