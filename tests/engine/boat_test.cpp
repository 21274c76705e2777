/*
 * Tests reading a boat certificate from text: a JSON record, either alone or as the first element
 * of an "rms"/"RMS" array, or a fixed-column legacy line. Synthetic boats from the fleet
 * generator, hand-placed columns and example files are read, and every field and table is compared
 * with its source through ExpectSameCertificate. Reading failures are checked through ReadError,
 * whose message has the form "Exception: <inner> reading <text>". Further tests cover the curve
 * dictionary, its reset when text is read again, score-curve ownership, derived boats' overridden
 * readers, and one reading shared by several boats.
 */
#include "engine/boat.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/errors.h"
#include "tests/support/error_of.h"
#include "tests/support/files.h"
#include "tests/support/legacy_line.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

using fleetgen::MakeBoat;
using fleetgen::SyntheticBoat;
using testing::ErrorOf;

// Every reading error reaches the caller as the general kind, wrapping the first error.
std::string ReadError(const std::string& text) {
    // ErrorOf runs the lambda and returns the thrown message, or "no error" when Create returns
    // normally, as the wind-speed cases rely on.
    return ErrorOf([&] { TQVRBoat::Create(text); });
}

// Compares each certificate field and each generated table with the synthetic source, so a column
// or member read from the wrong place shows up as a named mismatch.
void ExpectSameCertificate(TQVRBoat& boat, const SyntheticBoat& s) {
    EXPECT_EQ(boat.NatAuth, s.natAuth);
    EXPECT_EQ(boat.CertNo, s.certNo);
    EXPECT_EQ(boat.BIN, s.bin);
    EXPECT_EQ(boat.SailNo, s.sailNo);
    EXPECT_EQ(boat.YachtName, s.yachtName);
    EXPECT_EQ(boat.YClass, s.yClass);
    EXPECT_EQ(boat.Builder, s.builder);
    EXPECT_EQ(boat.Designer, s.designer);
    EXPECT_EQ(boat.Club, s.club);
    EXPECT_EQ(boat.Owner, s.owner);
    EXPECT_EQ(boat.Address1, s.address1);
    EXPECT_EQ(boat.Address2, s.address2);
    EXPECT_EQ(boat.CType, s.cType);
    EXPECT_EQ(boat.Division, s.division);
    EXPECT_EQ(boat.RefNo, s.refNo);
    EXPECT_EQ(boat.LOA, s.loa);
    EXPECT_EQ(boat.CDL, s.cdl);
    // Only the first 19 characters are compared, e.g. "2024-03-05T14:07:09" of
    // "2024-03-05T14:07:09.000Z", so the check stops at whole seconds.
    EXPECT_EQ(FormatIso8601(boat.IssueDate).substr(0, 19),
              FormatIso8601(*TryEncodeDate(s.issueYear, s.issueMonth, s.issueDay) +
                            *TryEncodeTime(s.issueHour, s.issueMinute, s.issueSecond, 0))
                  .substr(0, 19));
    EXPECT_EQ(boat.WindSpeeds(), TWSArray(s.windSpeeds.begin(), s.windSpeeds.end()));
    for (const auto& [code, values] : s.tables) {
        if (code.rfind("DW", 0) == 0) continue;  // downwind curves: the extended boat's
        // The two angle tables are fields of the boat rather than dictionary curves, so their
        // codes are mapped by hand; every other code is looked up in the dictionary.
        const TQVRBase* table = code == "BeatAngle"   ? boat.BeatAngles.get()
                                : code == "GybeAngle" ? boat.RunAngles.get()
                                                      : boat.FindCurve(code);
        // ASSERT ends this helper at once, so a missing table is reported by code instead of being
        // dereferenced.
        ASSERT_NE(table, nullptr) << code;
        EXPECT_EQ(table->GetArray(), values) << code;
    }
}

// A default-constructed boat has no speeds, curves, beat angles or score curve, and loading an
// empty text neither throws nor adds curves.
TEST(TQVRBoat, NewBoatIsEmpty) {
    TQVRBoat boat;
    EXPECT_TRUE(boat.WindSpeeds().empty());
    EXPECT_TRUE(boat.Curves().empty());
    EXPECT_EQ(boat.BeatAngles, nullptr);
    EXPECT_EQ(boat.ScoreCurve(), nullptr);
    boat.LoadFromString("");
    EXPECT_TRUE(boat.Curves().empty()) << "an empty text reads nothing";
}

TEST(TQVRBoat, JsonRecord) {
    const SyntheticBoat s = MakeBoat(2, 5);
    auto boat = TQVRBoat::Create(fleetgen::ToJsonRecord(s));
    ExpectSameCertificate(*boat, s);
    // Curves are created in reading order: course curves, beat, run, then the reaches.
    std::vector<std::string> codes;
    // FileCode gives each curve's short code; the expected list has 13 codes, fixing both the set
    // of curves and their order.
    for (const auto& c : boat->Curves()) codes.push_back(c->FileCode());
    EXPECT_EQ(codes, (std::vector<std::string>{"WL", "CR", "OC", "Beat", "Run", "R52", "R60", "R75",
                                               "R90", "R110", "R120", "R135", "R150"}));
}

TEST(TQVRBoat, JsonMemberRules) {
    // The record mixes awkward members: a number in a text member, nulls, Address3 instead of a
    // club member, a number given as text, an unreadable date, and no OC table.
    auto boat = TQVRBoat::Create(
        R"({"SailNo":1234,"YachtName":null,"Address3":"Lake Club","LOA":null,"CDL":"9.5",)"
        R"("IssueDate":"not a date","Allowances":{"WindSpeeds":[6,8,10,12,14,16,20,24],)"
        R"("WL":[900,720,600,540,500,480,460,450]}})");
    EXPECT_EQ(boat->SailNo, "1234") << "a number read as text";
    EXPECT_EQ(boat->YachtName, "");
    // Address3 supplies the club when no other club member is present.
    EXPECT_EQ(boat->Club, "Lake Club");
    EXPECT_EQ(boat->CType, "");
    EXPECT_EQ(boat->LOA, 0);
    EXPECT_EQ(boat->CDL, 9.5);
    // An unreadable issue date reads as 0 rather than failing the record.
    EXPECT_EQ(boat->IssueDate, 0);
    // With eight wind speeds the missing OC table is created with eight zero values, so Count is 8
    // and Maximum is 0.
    EXPECT_EQ(boat->SC_OC().Count(), 8) << "a missing table exists with zeros";
    EXPECT_EQ(boat->SC_OC().Maximum(), 0);
    // Values is zero-based: index 7 is the eighth and last WL value, 450.
    EXPECT_EQ(boat->SC_WL().Values(7), 450);
}

// A text member holding a number reads as the number as the record writes it; a number member
// given as text reads as that text's number, 0 when it is too small for a double.
TEST(TQVRBoat, NumbersInTextMembersAndTextsInNumberMembers) {
    // Each case gives record members and the SailNo and LOA expected from them. Numbers in SailNo
    // keep their written form exactly, even 30 digits. The array [1.50] reads as its compact form
    // "[1.5]". Text "1e-400" in LOA underflows to 0.
    const struct {
        const char* members;
        std::string sailNo;
        double loa;
    } cases[] = {
        {R"("SailNo":1234)", "1234", 0},
        {R"("SailNo":1e1)", "1e1", 0},
        {R"("SailNo":10.50)", "10.50", 0},
        {R"("SailNo":-0)", "-0", 0},
        {R"("SailNo":123456789012345678901234567890)", "123456789012345678901234567890", 0},
        {R"("SailNo":1.23456789012345678901234567890E+29)", "1.23456789012345678901234567890E+29",
         0},
        {R"("SailNo":[1.50],"LOA":"12.5")", "[1.5]", 12.5},
        {R"("LOA":"1e-400","SailNo":"GER 1")", "GER 1", 0},
        {R"("LOA":"-1e-400")", "", 0},
        {R"("LOA":1e-400)", "", 0},
    };
    // The smallest allowances that read: two speeds and a two-value WL table, so only the members
    // under test vary.
    const std::string allowances = R"("Allowances":{"WindSpeeds":[6,8],"WL":[900,720]})";
    for (const auto& c : cases) {
        const std::string record = std::string("{") + c.members + "," + allowances + "}";
        std::unique_ptr<TQVRBoat> boat;
        // ASSERT stops the case before a null boat is dereferenced.
        ASSERT_NO_THROW(boat = TQVRBoat::Create(record)) << record;
        EXPECT_EQ(boat->SailNo, c.sailNo) << record;
        EXPECT_EQ(boat->LOA, c.loa) << record;
        // The same record inside a collection wrapper.
        EXPECT_EQ(TQVRBoat::Create("{\"rms\":[" + record + "]}")->SailNo, c.sailNo) << record;
    }
    // Overflow is not softened like underflow. "1e400" gives EConvertError, wrapped as "Exception:
    // " at the front and " reading " plus the whole text at the end.
    EXPECT_EQ(
        ErrorOf([] { TQVRBoat::Create(R"({"LOA":"1e400","Allowances":{"WindSpeeds":[]}})"); }),
        "Exception: EConvertError: '1e400' is not a valid floating point value reading "
        R"({"LOA":"1e400","Allowances":{"WindSpeeds":[]}})")
        << "too large stays an error";
}

TEST(TQVRBoat, CollectionWrapperReadsTheFirstRecord) {
    const std::string first = fleetgen::ToJsonRecord(MakeBoat(2, 0));
    const std::string second = fleetgen::ToJsonRecord(MakeBoat(2, 1));
    // Only the first record of the wrapper is read; the second boat's name must not appear.
    auto boat = TQVRBoat::Create("{\"RMS\":[" + first + "," + second + "]}");
    EXPECT_EQ(boat->YachtName, MakeBoat(2, 0).yachtName);

    // An empty wrapper array reads without error and leaves the boat with no curves and no speeds.
    auto empty = TQVRBoat::Create(R"({"rms":[]})");
    EXPECT_TRUE(empty->Curves().empty());
    EXPECT_TRUE(empty->WindSpeeds().empty());
}

TEST(TQVRBoat, ReadingErrorsAreWrappedWithTheText) {
    struct Case {
        std::string text;
        std::string message;  // the start of the wrapped message
    };
    const std::string record = fleetgen::ToJsonRecord(MakeBoat(2, 0));
    // The cases cover a missing speed list, a fractional speed, a quoted speed, and a table
    // shorter than the speed list. They also cover a missing Allowances member, a non-array
    // wrapper, an empty object, a truncated text, trailing text, and a leading blank before a
    // valid record. The last case is a top-level array. The truncated text and the trailing text
    // both fail at offset 8.
    const Case cases[] = {
        {R"({"Allowances":{"WL":[1]}})", "Exception: \"windspeeds\" not found"},
        {R"({"Allowances":{"WindSpeeds":[6,6.5]}})",
         "EConvertError: '6.5' is not a valid integer value"},
        {R"({"Allowances":{"WindSpeeds":[6,"8"]}})",
         "EConvertError: '\"8\"' is not a valid integer value"},
        {R"({"Allowances":{"WindSpeeds":[6,8],"WL":[900]}})", "Exception: \"WL\" has 1 values"},
        {R"({"YachtName":"x"})", "Exception: \"Allowances\" not found"},
        {R"({"rms":{}})", "Exception: \"rms\" is not an array"},
        {"{}", "Exception: The certificate record is not a JSON object with members"},
        {"{\"rms\":[", "Exception: Invalid JSON at offset 8"},
        {"{\"a\":1} trailing", "Exception: Invalid JSON at offset 8"},
        {" " + record, "EConvertError: '"},
        {"[1,2]", "EConvertError: '' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        const std::string message = ReadError(c.text);
        // 11 is the length of the "Exception: " prefix, so the comparison covers the prefix plus
        // the expected start of the inner message.
        EXPECT_EQ(message.substr(0, c.message.size() + 11), "Exception: " + c.message) << c.text;
        const std::string tail = " reading " + c.text;
        // Without this ASSERT, a message shorter than the tail would make the start index wrap
        // around and substr would throw.
        ASSERT_GE(message.size(), tail.size()) << message;
        EXPECT_EQ(message.substr(message.size() - tail.size()), tail) << "ends with the whole text";
    }
}

// The wind-speed list of a certificate is ascending by definition, and a wind speed is a few
// knots to a few dozen: anything else is a reading error that names the record, not a boat that
// gives nonsense implied winds.
TEST(TQVRBoat, WindSpeedsThatNoCertificateHas) {
    // Builds a record whose WL table always has eight values, so only the speed list decides
    // whether it reads.
    const auto record = [](const std::string& speeds) {
        return R"({"SailNo":"GER 1","Allowances":{"WindSpeeds":[)" + speeds +
               R"(],"WL":[900,800,700,650,620,600,580,570]}})";
    };
    // Speeds 1 and 100 read, so the accepted range is above 0 and at most 100 kn. Equal or falling
    // neighbours fail, as does a value near the int maximum.
    const struct {
        std::string speeds;
        std::string error;  // the inner message; "" when the record reads
    } cases[] = {
        {"6,8,10,12,14,16,20,24", ""},
        {"1,8,10,12,14,16,20,100", ""},
        {"-6,8,10,12,14,16,20,24", "\"WindSpeeds\" holds -6: wind speeds are above 0 kn"},
        {"0,8,10,12,14,16,20,24", "\"WindSpeeds\" holds 0: wind speeds are above 0 kn"},
        {"6,8,8,12,14,16,20,24", "\"WindSpeeds\" holds 8 after 8: wind speeds are ascending"},
        {"6,10,8,12,14,16,20,24", "\"WindSpeeds\" holds 8 after 10: wind speeds are ascending"},
        {"6,8,10,12,14,16,20,5000", "\"WindSpeeds\" holds 5000: wind speeds are at most 100 kn"},
        {"6,8,10,12,14,16,20,2147483544",
         "\"WindSpeeds\" holds 2147483544: wind speeds are at most 100 kn"},
    };
    for (const auto& c : cases) {
        const std::string text = record(c.speeds);
        // The inner check throws an Exception, and the reader wraps it again, hence "Exception:
        // Exception: " before the inner message.
        EXPECT_EQ(ReadError(text), c.error.empty()
                                       ? "no error"
                                       : "Exception: Exception: " + c.error + " reading " + text)
            << c.speeds;
    }
}

TEST(TQVRBoat, CurveDictionary) {
    auto boat = TQVRBoat::Create(fleetgen::ToJsonRecord(MakeBoat(2, 0)));
    // Codes are matched regardless of case: "wl" finds the very object SC_WL returns.
    EXPECT_EQ(&boat->Curve("wl"), &boat->SC_WL());
    EXPECT_EQ(boat->Reach(90)->FileCode(), "R90");
    EXPECT_EQ(boat->Reach(90), boat->FindCurve("r90"));
    // Reach returns null for an angle with no table; there is no R100.
    EXPECT_EQ(boat->Reach(100), nullptr);
    const size_t before = boat->Curves().size();
    // Curve, unlike FindCurve, creates a missing code. The new curve has one zero value per wind
    // speed, eight here.
    TQVRCurve& made = boat->Curve("DW150");
    EXPECT_EQ(boat->Curves().size(), before + 1) << "an unknown code is created";
    EXPECT_EQ(made.Count(), 8);
    EXPECT_EQ(made.Maximum(), 0);
    // The created curve is found again under a different case of its code, as the same object.
    EXPECT_EQ(&boat->Curve("dw150"), &made);
}

TEST(TQVRBoat, LegacyLineOfEachVppYear) {
    for (int year : {2023, 2024}) {
        const SyntheticBoat s = MakeBoat(4, 11, year);
        std::string line = fleetgen::ToLegacyLine(s);
        // resize pads with '9' up to 1600 characters, filling the columns a 2024 line would use.
        // The 2023 reading must still give the source's values.
        if (year == 2023) line.resize(1600, '9');  // a 2023 line ignores anything from 1460 on
        auto boat = TQVRBoat::Create(line);
        ExpectSameCertificate(*boat, s);
    }
}

// Column positions are 1-based: a position p is byte offset p - 1, e.g. LOA at 293 is offset 292
// and the year at 1255 is offset 1254.
TEST(TQVRBoat, LegacyLineWithColumnsPlacedByHand) {
    // Every text fills its field, so a field read one character off reads another text.
    const struct {
        int position;
        const char* text;
        // A pointer to member lets one loop set and check every text field.
        std::string TQVRBoat::*field;
    } texts[] = {
        {1, "GBR", &TQVRBoat::NatAuth},
        {4, "204711", &TQVRBoat::CertNo},
        {10, "GBR00042", &TQVRBoat::BIN},
        {18, "GBR 4242 BIS", &TQVRBoat::SailNo},
        {30, "Placed Column By Column!", &TQVRBoat::YachtName},
        {54, "Hand Made Forty 40", &TQVRBoat::YClass},
        {72, "Yard Of The Harbor", &TQVRBoat::Builder},
        {90, "The Drawing Office", &TQVRBoat::Designer},
        {113, "Royal Harbour Sailing Club Northside", &TQVRBoat::Club},
        {149, "Ann Owner and the Family of Sailors.", &TQVRBoat::Owner},
        {185, "1 Quay Street, Upper Harbour Terrace", &TQVRBoat::Address1},
        {221, "Port of the North, County of Westham", &TQVRBoat::Address2},
        {257, "ORCCLUBX", &TQVRBoat::CType},
        {266, "A", &TQVRBoat::Division},
        {1295, "REF00004242", &TQVRBoat::RefNo},
    };
    // The right-aligned six-character year field selects the speed list: "  2023" gives
    // DefaultWindSpeeds, "  2024" gives ExtendedWindSpeeds.
    for (const auto& [year, speeds] :
         {std::pair{"  2023", DefaultWindSpeeds}, std::pair{"  2024", ExtendedWindSpeeds}}) {
        testing::HandLine line;
        // The issue date is written as dd.mm.yyyy hh:mm:ss in 19 characters from position 273,
        // which reads back as 2024-03-05T14:07:09.
        line.TablesNumberedByPosition()
            .Left(273, "05.03.2024 14:07:09")
            .Left(293, "12.375")
            .Left(1255, year)
            .Left(1307, "9.8125");
        for (const auto& t : texts) line.Left(t.position, t.text);
        auto boat = TQVRBoat::Create(line.Text());
        EXPECT_EQ(boat->WindSpeeds(), speeds) << year;
        // .* applies the member pointer to the read boat, checking the field at that position.
        for (const auto& t : texts) EXPECT_EQ((*boat).*t.field, t.text) << t.position;
        EXPECT_EQ(FormatIso8601(boat->IssueDate), "2024-03-05T14:07:09.000Z");
        EXPECT_EQ(boat->LOA, 12.375);
        EXPECT_EQ(boat->CDL, 9.8125);
        for (const testing::LegacyTable& t : testing::LegacyTables()) {
            const TQVRBase* table = std::string(t.code) == "BeatAngle"   ? boat->BeatAngles.get()
                                    : std::string(t.code) == "GybeAngle" ? boat->RunAngles.get()
                                                                         : boat->FindCurve(t.code);
            ASSERT_NE(table, nullptr) << t.code;
            // Each table's expected values come from the same numbering helper used to fill the
            // line, sized to the year's speed count.
            EXPECT_EQ(table->GetArray(), testing::NumberedByPosition(t, speeds.size()))
                << t.code << " of " << year;
        }
    }
}

TEST(TQVRBoat, ExampleCertificates) {
    // The 2023 line has seven values per table, one per default wind speed; the 2024 JSON record
    // below has eight.
    auto line = TQVRBoat::Create(testing::Example("certificates/line-2023.rms"));
    EXPECT_EQ(line->YachtName, "Golden Spirit");
    EXPECT_EQ(line->SailNo, "GBR 1003");
    EXPECT_EQ(line->BIN, "GBR00110");
    EXPECT_EQ(line->Club, "Lakeside Sailing Club");
    EXPECT_EQ(line->CType, "CLUB");
    EXPECT_EQ(FormatIso8601(line->IssueDate), "2023-06-16T15:00:24.000Z");
    EXPECT_EQ(line->LOA, 12.42);
    EXPECT_EQ(line->CDL, 10.488);
    EXPECT_EQ(line->WindSpeeds(), DefaultWindSpeeds);
    EXPECT_EQ(line->SC_WL().GetArray(),
              (TQVRArray{788.1, 646.1, 570.3, 530.6, 505.1, 490.4, 474.2}));
    EXPECT_EQ(line->BeatAngles->GetArray(), (TQVRArray{43.3, 41.5, 40.8, 39.3, 39.3, 38.3, 39.6}));
    EXPECT_EQ(line->Reach(150)->GetArray(),
              (TQVRArray{868.3, 735.2, 662.2, 617.6, 587.7, 570.9, 547.8}));
    EXPECT_EQ(line->Run().GetArray(),
              (TQVRArray{1161.7, 940.9, 769.0, 648.6, 567.7, 511.1, 445.9}));

    auto record = TQVRBoat::Create(testing::Example("certificates/record-2024.json"));
    EXPECT_EQ(record->YachtName, "North Heron");
    EXPECT_EQ(record->Club, "Northern Cruising Association");
    EXPECT_EQ(FormatIso8601(record->IssueDate), "2024-03-09T13:16:32.000Z");
    EXPECT_EQ(record->LOA, 14.57);
    EXPECT_EQ(record->WindSpeeds(), ExtendedWindSpeeds);
    EXPECT_EQ(record->SC_WL().GetArray(),
              (TQVRArray{656.7, 539.9, 476.6, 441.7, 421, 408.8, 396.4, 389.7}));
    EXPECT_EQ(record->RunAngles->GetArray(),
              (TQVRArray{141.4, 143.8, 149.5, 156, 164.5, 169.8, 175, 177.3}));
    EXPECT_EQ(record->Reach(150)->GetArray(),
              (TQVRArray{722.5, 614.5, 552, 515.3, 491.6, 477.1, 457.3, 443.3}));
}

TEST(TQVRBoat, LegacyLineReadsCharactersNotBytes) {
    SyntheticBoat s = MakeBoat(4, 3, 2024);
    // Multi-byte letters early on would shift every later column if the line were cut by bytes.
    s.yachtName = "Łódź Ærø";  // multi-byte letters before every later column
    s.owner = "Jürgen Müller";
    auto boat = TQVRBoat::Create(fleetgen::ToLegacyLine(s));
    ExpectSameCertificate(*boat, s);
}

// A legacy line whose names are plain ASCII, so that byte offsets are positions.
std::string AsciiLine() {
    // Plain ASCII names keep byte offsets equal to positions, so the tests below can patch the
    // line with replace.
    SyntheticBoat s = MakeBoat(4, 2, 2024);
    s.yachtName = "Plain Sailing";
    s.owner = "Plain Owner";
    return fleetgen::ToLegacyLine(s);
}

// Unreadable LOA and table text read as 0. An unreadable year gives the seven default speeds
// rather than an error.
TEST(TQVRBoat, LegacyLineLenientFields) {
    std::string line = AsciiLine();
    line.replace(292, 6, "  n/a ");   // LOA
    line.replace(1459, 6, "   ?  ");  // 24 kn value of WL
    // With the year unreadable only seven speeds are read, so the patched 24 kn WL value is not
    // yet reached.
    line.replace(1254, 6, " 20x4 ");  // year unreadable: seven speeds
    auto boat = TQVRBoat::Create(line);
    EXPECT_EQ(boat->LOA, 0);
    EXPECT_EQ(boat->WindSpeeds(), DefaultWindSpeeds);

    // Restoring "  2024" brings back the eighth speed, so the unreadable 24 kn value is now read
    // and must come out as 0.
    line.replace(1254, 6, "  2024");
    boat = TQVRBoat::Create(line);
    EXPECT_EQ(boat->SC_WL().Values(7), 0) << "an unreadable 24 kn value reads as 0";
}

// The VPP year field (positions 1255-1260) read as the module reads it: leading blanks and a sign
// are allowed, anything after the digits makes the year 0 and so the seven default speeds.
TEST(TQVRBoat, LegacyLineVppYearField) {
    const struct {
        const char* field;
        size_t speeds;
        const char* why;
    } cases[] = {
        {"  2024", 8, "right-aligned"},
        {"002024", 8, "leading zeros"},
        {"  2025", 8, "a later year"},
        {" +2024", 8, "plus sign"},
        {"  2023", 7, "an earlier year"},
        {"2024  ", 7, "trailing blanks"},
        {" 2024 ", 7, "one trailing blank"},
        {"\t 2024", 7, "leading tab"},
        {" 2024\t", 7, "trailing tab"},
        {"      ", 7, "empty"},
        {" -2024", 7, "minus sign"},
        {"  20x4", 7, "a letter"},
        {"  abcd", 7, "letters"},
    };
    std::string line = AsciiLine();
    for (const auto& c : cases) {
        std::string field = c.field;
        // Padding to six characters keeps every later column at its position after the replace.
        field.resize(6, ' ');
        line.replace(1254, 6, field);
        EXPECT_EQ(TQVRBoat::Create(line)->WindSpeeds().size(), c.speeds) << c.why;
    }
}

TEST(TQVRBoat, LegacyLineErrors) {
    const std::string line = AsciiLine();
    std::string badDate = line;
    // Offset 275 is the month, after "dd." at offsets 272-274; the message quotes the whole
    // 19-character date field.
    badDate.replace(275, 2, "13");  // month 13
    EXPECT_EQ(ReadError(badDate), "Exception: EConvertError: '" + badDate.substr(272, 19) +
                                      "' is not a valid issue date reading " + badDate);
    std::string blankColumn = line;
    // Unlike the "?" above, an all-blank table field is an error, reported with an empty quoted
    // value.
    blankColumn.replace(380, 7, "       ");  // WL at 8 kn
    EXPECT_EQ(
        ReadError(blankColumn),
        "Exception: EConvertError: '' is not a valid floating point value reading " + blankColumn);
}

// Reading new text discards every curve, including ones created by Curve and the score curve
// pointing into them, but keeps race fields such as FinishTime.
TEST(TQVRBoat, ReadingAgainStartsTheDictionaryOver) {
    auto boat = TQVRBoat::Create(fleetgen::ToJsonRecord(MakeBoat(2, 0)));
    boat->Curve("Extra");
    boat->FinishTime = 45458.5;
    boat->SetScoreCurve(&boat->SC_WL());
    // A 2023 line is read into a boat first built from JSON, so the speed list must switch to the
    // seven default speeds.
    boat->LoadFromString(fleetgen::ToLegacyLine(MakeBoat(3, 1, 2023)));
    EXPECT_EQ(boat->FindCurve("Extra"), nullptr);
    EXPECT_EQ(boat->WindSpeeds(), DefaultWindSpeeds);
    EXPECT_EQ(boat->FinishTime, 45458.5) << "race data stays";
    EXPECT_EQ(boat->ScoreCurve(), nullptr) << "the named score curve went with the dictionary";
}

// SetScoreCurve accepts either an owned curve or a pointer to one of the boat's own curves. A
// curve outside the dictionary is rejected, and null clears the choice.
TEST(TQVRBoat, ScoreCurveOwnership) {
    auto boat = TQVRBoat::Create(fleetgen::ToJsonRecord(MakeBoat(2, 0)));
    auto constructed = std::make_unique<TQVRCurve>(boat->WindSpeeds());
    TQVRCurve* raw = constructed.get();
    boat->SetScoreCurve(std::move(constructed));
    EXPECT_EQ(boat->ScoreCurve(), raw);
    boat->SetScoreCurve(&boat->SC_OC());  // releases the constructed curve (ASan would tell)
    EXPECT_EQ(boat->ScoreCurve(), &boat->SC_OC());
    TQVRCurve stranger(DefaultWindSpeeds);
    EXPECT_THROW(boat->SetScoreCurve(&stranger), EQVRException);
    boat->SetScoreCurve(nullptr);
    EXPECT_EQ(boat->ScoreCurve(), nullptr);
}

// A derived boat's readers run when it is built from text.
class BoatWithRating : public TQVRBoat {
public:
    // The base reader runs first, so every certificate field and curve is in place before Rating
    // is read from the same JSON value.
    void SetFromJSON(const rapidjson::Value& J) override {
        TQVRBoat::SetFromJSON(J);
        Rating = JsonNumber(J, "Rating");
    }
    // The legacy reader marks Rating with -1, showing the override ran for legacy text.
    void SetFromRMSText(std::string_view ARMS) override {
        TQVRBoat::SetFromRMSText(ARMS);
        Rating = -1;
    }
    double Rating = 0;
};

// Create<T> builds the derived type and routes each text kind, plain JSON, wrapped JSON and legacy
// line, to the matching override.
TEST(TQVRBoat, DerivedReadersRunWhenBuiltFromText) {
    std::string record = fleetgen::ToJsonRecord(MakeBoat(2, 0));
    // Inserting at index 1, just after the opening brace, makes Rating the record's first member.
    record.insert(1, "\"Rating\":612.5,");
    EXPECT_EQ(TQVRBoat::Create<BoatWithRating>(record)->Rating, 612.5);
    EXPECT_EQ(TQVRBoat::Create<BoatWithRating>("{\"rms\":[" + record + "]}")->Rating, 612.5);
    EXPECT_EQ(TQVRBoat::Create<BoatWithRating>(fleetgen::ToLegacyLine(MakeBoat(2, 0)))->Rating, -1);
}

// One reading of a record serves boats of several kinds: each is what it would be read alone.
TEST(TQVRBoat, OneReadingServesSeveralBoats) {
    std::string record = fleetgen::ToJsonRecord(MakeBoat(2, 0));
    record.insert(1, "\"Rating\":612.5,");
    for (const std::string& text :
         {record, "{\"rms\":[" + record + "]}", fleetgen::ToLegacyLine(MakeBoat(2, 0))}) {
        TQVRBoat plain;
        BoatWithRating rated;
        // The list form parses the text once and fills each boat through its own overrides.
        TQVRBoat::LoadFromString(text, {&plain, &rated});
        const auto alone = TQVRBoat::Create(text);
        EXPECT_EQ(plain.YachtName, alone->YachtName);
        EXPECT_EQ(rated.SailNo, alone->SailNo);
        // ASSERT guards the index loop below against a shorter curve list.
        ASSERT_EQ(plain.Curves().size(), alone->Curves().size());
        EXPECT_EQ(rated.Curves().size(), alone->Curves().size());
        for (size_t i = 0; i < alone->Curves().size(); ++i) {
            EXPECT_EQ(plain.Curves()[i]->GetArray(), alone->Curves()[i]->GetArray());
            EXPECT_EQ(rated.Curves()[i]->GetArray(), alone->Curves()[i]->GetArray());
        }
        EXPECT_EQ(rated.Rating, TQVRBoat::Create<BoatWithRating>(text)->Rating);
    }
    // A record that does not read fails as it does for one boat, naming the text.
    TQVRBoat plain, other;
    // A truncated record fails for the list form with exactly the message a single-boat read
    // gives.
    const std::string broken = "{\"SailNo\":";
    const auto readBoth = [&] { TQVRBoat::LoadFromString(broken, {&plain, &other}); };
    EXPECT_EQ(ErrorOf(readBoth), ReadError(broken));
}

}  // namespace
}  // namespace qvr
