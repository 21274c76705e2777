/*
 * These tests cover the race document layer. They check the attribute readers that turn XML
 * attributes into floats, integers, dates and booleans with fallbacks, the helpers for race type
 * codes, corrected-time text and rounding, and leg reading. They also check the editor's
 * RaceRecords passing through WriteRaceDocument and ReadRaceDocument. Xml writes a document raw
 * and without declaration, so expected markup compares as one string. The editor tests fix
 * attribute order, which attributes are left out when unset, how unreadable values read back, and
 * that scoring codes survive a read and write.
 */
#include "engine/race_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/errors.h"
#include "engine/number_format.h"
#include "engine/race_file.h"
#include "tests/support/error_of.h"

namespace qvr {
namespace {

using testing::ErrorOf;

// EXPECT rather than ASSERT: a literal that fails to parse still returns its (empty) document, and
// the later checks report the failure.
pugi::xml_document Parse(const char* xml) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml)) << xml;
    return doc;
}

// TDateTime counts days, so the date and the time of day are added. Both optionals are
// dereferenced unchecked, so the arguments must encode.
TDateTime At(int y, int mo, int d, int h, int mi) {
    return *TryEncodeDate(y, mo, d) + *TryEncodeTime(h, mi, 0, 0);
}

TEST(AttributeReaders, AbsentAndUnreadableValues) {
    auto doc = Parse(
        R"(<r a="12.5" e="" n="nan" c="12,5" i="7" f="7.5" d="2024-06-15T13:05:00+02:00" x="junk"/>)");
    const pugi::xml_node r = doc.child("r");
    // A missing attribute, empty text and "nan" all fall back to the default.
    EXPECT_EQ(AttrToFloat(r.attribute("a"), 1), 12.5);
    EXPECT_EQ(AttrToFloat(r.attribute("missing"), 1), 1);
    EXPECT_EQ(AttrToFloat(r.attribute("e"), 1), 1);
    EXPECT_EQ(AttrToFloat(r.attribute("n"), 1), 1);
    // A comma decimal is an error, not the default, and the message names the attribute.
    EXPECT_EQ(ErrorOf([&] { AttrToFloat(r.attribute("c"), 0); }),
              "EConvertError: '12,5' is not a valid floating point value (attribute \"c\")");
    EXPECT_EQ(AttrToInt(r.attribute("i"), 0), 7);
    EXPECT_EQ(AttrToInt(r.attribute("missing"), 3), 3);
    EXPECT_THROW(AttrToInt(r.attribute("f"), 0), EConvertError);
    // The +02:00 offset is applied: 13:05 local time is 11:05 UTC.
    EXPECT_NEAR(AttrToDateTime(r.attribute("d"), 0), At(2024, 6, 15, 11, 5), 1e-9);
    // An unreadable date falls back to the default, unlike an unreadable number.
    EXPECT_EQ(AttrToDateTime(r.attribute("x"), 5), 5);
    EXPECT_EQ(AttrToDateTime(r.attribute("missing"), 5), 5);
}

TEST(AttributeReaders, Booleans) {
    // Case is ignored for these words and letters. The whole text must match, so "yess" is
    // refused, and "on" is not accepted.
    for (const char* yes : {"yes", "Yes", "TRUE", "t", "T", "y", "1"}) {
        EXPECT_TRUE(TextToBoolean(yes)) << yes;
    }
    for (const char* no : {"", "on", "2", "no", "false", "0", "yess"}) {
        EXPECT_FALSE(TextToBoolean(no)) << no;
    }
}

TEST(RaceType, CodesFromTheTypeAttribute) {
    // Numbers 1, 2 and 4 map to WL, OC and CR, and every other number, including 3 and -1, gives
    // "0". Text that is not a number passes through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0"},  {"1", "WL"},  {"2", "OC"},        {"4", "CR"}, {"3", "0"},
        {"-1", "0"}, {"OC", "OC"}, {"DW150", "DW150"}, {"", ""},
    };
    for (const auto& [type, code] : cases) EXPECT_EQ(RaceTypeToFileCode(type), code) << type;
}

TEST(ResultText, CorrectedTime) {
    // The format is days:hours:minutes:seconds after rounding to whole seconds. 3725 s is 1 h 2
    // min 5 s, and 59.5 rounds to 60, carrying into the minutes. -2.5 rounds to -3, shown without
    // a sign because the day count is 0. -90060.5 rounds to -90061, which is -1 day 1:01:01. The
    // day field widens past two digits.
    const std::pair<double, const char*> cases[] = {
        {3725, "00:01:02:05"},
        {90061, "01:01:01:01"},
        {0, "00:00:00:00"},
        {59.5, "00:00:01:00"},
        {59.49, "00:00:00:59"},
        // Halves round away from zero, never to even.
        {58.5, "00:00:00:59"},
        {3724.5, "00:01:02:05"},
        {-2.5, "00:00:00:03"},
        {-90060.5, "-01:01:01:01"},
        {864000, "10:00:00:00"},
        // Only a day count below zero carries the sign.
        {-3725, "00:01:02:05"},
        {-90061, "-01:01:01:01"},
        {8640000, "100:00:00:00"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(FormatCorrectedTime(seconds), text) << seconds;
    }
    EXPECT_THROW(FormatCorrectedTime(NAN), EInvalidOp);
}

TEST(ResultText, RoundingHalvesAwayFromZero) {
    // 11.3046875 is exact in binary, so the fifth decimal is a true half and rounds up to
    // 11.30469, not to even 11.30468.
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_EQ(RoundHalfAway(11.3046875, 5), 11.30469);
    EXPECT_EQ(RoundHalfAway(-11.3046875, 5), -11.30469);
    EXPECT_EQ(RoundHalfAway(7.123454, 5), 7.12345);
}

TEST(Legs, DefaultsAndPredefinedCurves) {
    // The first leg has only a distance, so every other field reads 0 with no predefined curve.
    auto doc = Parse(R"(<legs><leg distance="2.5"/><leg predefinedCourse="2" windSpeed="12"
        course="10" windDirection="355"/><leg predefinedCourse="7"/></legs>)");
    const auto legs = ChildrenNamed(doc.child("legs"), "leg");
    ASSERT_EQ(legs.size(), 3u);
    const TQVRLeg a = ReadLeg(legs[0]);
    EXPECT_EQ(a.Distance, 2.5);
    EXPECT_EQ(a.Course, 0);
    EXPECT_EQ(a.WindDirection, 0);
    EXPECT_EQ(a.WindSpeed, 0);
    EXPECT_EQ(a.PredefinedCurve, pdcNone);
    const TQVRLeg b = ReadLeg(legs[1]);
    // predefinedCourse 2 reads as pdcCircular; a number with no curve, 7 here, reads as pdcNone.
    EXPECT_EQ(b.PredefinedCurve, pdcCircular);
    EXPECT_EQ(b.WindSpeed, 12);
    EXPECT_EQ(b.WindDirection, 355);
    EXPECT_EQ(b.CurrentSpeed, 0);
    EXPECT_EQ(ReadLeg(legs[2]).PredefinedCurve, pdcNone) << "no such predefined curve";
}

TEST(Children, ListItemsIgnoreLetterCase) {
    // Element names match without regard to case. The comment, the unrelated element and the text
    // node are skipped.
    auto doc = Parse("<boats><Boat/><!-- note --><BOAT/><skip/>text<boat/></boats>");
    EXPECT_EQ(ChildrenNamed(doc.child("boats"), "boat").size(), 3u);
    // A missing parent is a null node and yields an empty list rather than an error.
    EXPECT_TRUE(ChildrenNamed(doc.child("missing"), "boat").empty());
}

std::string Xml(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

// Race attributes go in a fixed order, with name always written. Legs always get predefinedCourse,
// and distance and windSpeed only when set. A boat's finish-dependent fields appear only with a
// finish, but rms always does, with quotes escaped.
TEST(EditorDocument, WritesAttributesInOrderAndOnlyWhenSet) {
    RaceRecords r;
    r.Race.Start = At(2024, 6, 15, 13, 5);
    r.Race.Type = 1;
    r.Race.UseBoatIW = true;
    LegRecord leg;
    leg.Distance = 1.5;
    leg.WindSpeed = 12;
    r.Legs.push_back(leg);
    r.Legs.push_back(LegRecord{});
    ResultRecord finished;
    finished.Finish = At(2024, 6, 15, 14, 0);
    finished.CorrectedSeconds = 3300.25;
    finished.ConstructedCourseVector = "612.5,540";
    finished.RMS = "{\"a\":1}";
    ResultRecord notFinished;
    notFinished.CorrectedSeconds = 1;  // no finish time: not written
    notFinished.RMS = "line";
    r.Results = {finished, notFinished};
    pugi::xml_document doc;
    WriteRaceDocument(r, doc);
    EXPECT_EQ(Xml(doc),
              "<race start=\"2024-06-15T13:05:00.000Z\" type=\"1\" name=\"\" useboatiw=\"1\">"
              "<legs><leg distance=\"1.5\" windSpeed=\"12\" predefinedCourse=\"0\"/>"
              "<leg predefinedCourse=\"0\"/></legs>"
              "<boats><boat finish=\"2024-06-15T14:00:00.000Z\" correctedSeconds=\"3300.25\" "
              "constructedCourseVector=\"612.5,540\" rms=\"{&quot;a&quot;:1}\"/>"
              "<boat rms=\"line\"/></boats></race>");

    RaceRecords empty;
    // Writing into the same document replaces its content. An unset start writes TDateTime 0,
    // whose date is 1899-12-30.
    WriteRaceDocument(empty, doc);
    EXPECT_EQ(Xml(doc),
              "<race start=\"1899-12-30T00:00:00.000Z\" type=\"0\" name=\"\" useboatiw=\"0\">"
              "<legs/><boats/></race>");
}

TEST(EditorDocument, ReadsBackWithItsOwnRules) {
    // Each attribute here is unreadable, empty or unusual, to show the reader's fallbacks rather
    // than errors.
    auto doc =
        Parse(R"(<race start="garbage" distance="NaN" type="2" name="Evening" useboatiw="Yes">
        <boats>
          <boat finish="2024-06-15T14:00:00Z" correctedSeconds="" impliedWind="12,5"
                velocity="abc" constructedCourseVector="1,2" rms="R1" correctedTime="x"/>
          <boat correctedSeconds="99" rms="R2"/>
        </boats>
        <legs><leg distance="2" course="1e1"/></legs></race>)");
    const RaceRecords r = ReadRaceDocument(doc.document_element());
    EXPECT_FALSE(r.Race.Start) << "unreadable date-time: unset";
    EXPECT_EQ(r.Race.Distance, 0.0) << "NaN reads as 0";
    EXPECT_EQ(r.Race.Type, 2);
    EXPECT_EQ(r.Race.Name, "Evening");
    EXPECT_TRUE(r.Race.UseBoatIW);
    ASSERT_EQ(r.Results.size(), 2u);
    EXPECT_EQ(r.Results[0].CorrectedSeconds, 0.0) << "empty text reads as 0";
    // With the default '.' separator a comma reads as 0 rather than throwing, unlike AttrToFloat.
    EXPECT_EQ(r.Results[0].ImpliedWind, 0.0) << "comma unreadable with a '.' user";
    EXPECT_EQ(r.Results[0].Velocity, 0.0);
    EXPECT_EQ(r.Results[0].ConstructedCourseVector, "1,2");
    EXPECT_EQ(r.Results[0].RMS, "R1");
    EXPECT_FALSE(r.Results[1].Finish);
    // The second boat has no finish, so its correctedSeconds is dropped on reading.
    EXPECT_FALSE(r.Results[1].CorrectedSeconds) << "results without a finish are ignored";
    ASSERT_EQ(r.Legs.size(), 1u);
    // Exponent notation is accepted: "1e1" reads as 10.
    EXPECT_EQ(r.Legs[0].Course, 10.0);
    EXPECT_FALSE(r.Legs[0].WindSpeed);
    EXPECT_FALSE(r.Legs[0].PredefinedCourse);

    // The second argument is the decimal separator the user's locale writes.
    const RaceRecords comma = ReadRaceDocument(doc.document_element(), ',');
    EXPECT_EQ(comma.Results[0].ImpliedWind, 12.5) << "a comma user reads the comma too";

    auto curveCode = Parse(R"(<race type="OC"/>)");
    // The race type must be numeric here: "OC" throws, although RaceTypeToFileCode would pass it
    // through.
    EXPECT_THROW(ReadRaceDocument(curveCode.document_element()), EConvertError);
}

TEST(EditorDocument, RoundTrip) {
    // Each field is set to a value that must survive the write and read. Velocity has more than
    // fifteen significant digits, so it can only come back as its fifteen-digit text reads.
    RaceRecords r;
    r.Race.Start = At(2024, 6, 15, 13, 5);
    r.Race.Distance = 12.25;
    r.Race.Type = 0;
    r.Race.Name = "Harbour race";
    LegRecord leg;
    leg.Distance = 1.5;
    leg.Course = 45;
    leg.WindDirection = 350;
    leg.WindSpeed = 9;
    leg.PredefinedCourse = 1;
    r.Legs = {leg, leg};
    ResultRecord b;
    b.Finish = At(2024, 6, 15, 15, 7);
    b.CorrectedSeconds = 7000.5;
    b.ImpliedWind = 11.30469;
    b.Velocity = 5.123456789012345;
    b.ConstructedCourseVector = "600,612.5";
    b.RMS = "{\"rms\":[]}";
    r.Results = {b};
    pugi::xml_document doc;
    WriteRaceDocument(r, doc);
    const RaceRecords back = ReadRaceDocument(doc.document_element());
    // The start is compared to within 1e-9 day, about 86 microseconds, which allows for
    // millisecond text.
    EXPECT_NEAR(*back.Race.Start, *r.Race.Start, 1e-9);
    EXPECT_EQ(back.Race.Distance, r.Race.Distance);
    EXPECT_EQ(back.Race.Name, r.Race.Name);
    EXPECT_EQ(back.Legs[1].WindDirection, 350);
    EXPECT_EQ(back.Legs[1].PredefinedCourse, 1);
    EXPECT_EQ(back.Results[0].Velocity, StrToFloat(FloatToStr(*b.Velocity))) << "15 digits";
    // ImpliedWind has five decimals, well within fifteen digits, so it reads back exactly.
    EXPECT_EQ(back.Results[0].ImpliedWind, b.ImpliedWind);
    EXPECT_EQ(back.Results[0].RMS, b.RMS);
}

// The race officer's scoring codes ride along with the boat through the editor's read and write,
// with or without a finish time; the rest of the boat is written as before.
TEST(EditorDocument, KeepsScoringCodes) {
    // The write order is code, points, rms whatever the read order was. An empty code is kept, and
    // an absent one is not added.
    const struct {
        const char* boat;      // as the file holds it
        const char* expected;  // as the editor writes it back
    } cases[] = {
        {R"(<boat code="DNS" rms="R"/>)", R"(<boat code="DNS" rms="R"/>)"},
        {R"(<boat finish="2024-06-15T14:00:00.000Z" code="DSQ" rms="R"/>)",
         R"(<boat finish="2024-06-15T14:00:00.000Z" code="DSQ" rms="R"/>)"},
        {R"(<boat rms="R" points="2.5" code="RDG"/>)", R"(<boat code="RDG" points="2.5" rms="R"/>)"},
        {R"(<boat code="" rms="R"/>)", R"(<boat code="" rms="R"/>)"},
        {R"(<boat rms="R"/>)", R"(<boat rms="R"/>)"},
    };
    for (const auto& c : cases) {
        auto doc = Parse((std::string("<race><boats>") + c.boat + "</boats></race>").c_str());
        const RaceRecords r = ReadRaceDocument(doc.document_element());
        pugi::xml_document written;
        WriteRaceDocument(r, written);
        std::ostringstream boat;
        written.document_element().child("boats").first_child().print(
            boat, "", pugi::format_raw | pugi::format_no_declaration);
        EXPECT_EQ(boat.str(), c.expected) << c.boat;
    }
    auto comma = Parse(R"(<race><boats><boat code="RDG" points="3,5" rms=""/></boats></race>)");
    // points is read with the user's comma separator: "3,5" gives 3.5.
    EXPECT_EQ(ReadRaceDocument(comma.document_element(), ',').Results[0].Points, 3.5);
}

}  // namespace
}  // namespace qvr
