// The loader fills a plain record's row from the record's own members and reads every other
// record with a whole boat: either way each row, and each failure, is what reading every record
// with a TQVRBoat2 gives.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <regex>

#include "certificates/extended_boat.h"
#include "engine/errors.h"
#include "engine/json.h"
#include "sources/collection_loader.h"
#include "sources/collection_stream.h"
#include "sources/record_fields.h"
#include "tests/support/files.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

// The text of one record that fleetgen generates; each case edits Record(3) and the loop sets it
// between Record(1) and Record(2), so the record under test is always the second of three.
std::string Record(int index) { return fleetgen::ToJsonRecord(fleetgen::MakeBoat(6, index)); }

// The record with the first match of `pattern` replaced.
std::string Edited(const std::string& record, const std::string& pattern, const std::string& by) {
    // format_first_only replaces only the first match, so a pattern that recurs later in the
    // record, such as "WL": or "WindSpeeds":[6, changes just one place.
    const std::string edited = std::regex_replace(record, std::regex(pattern), by,
                                                  std::regex_constants::format_first_only);
    // A pattern that matched nothing would quietly test the unedited record under another label,
    // so the unmatched pattern is reported.
    EXPECT_NE(edited, record) << pattern;
    return edited;
}

// No blank outside the strings.
bool WrittenCompactly(const std::string& json) {
    bool inString = false;
    for (size_t i = 0; i < json.size(); ++i) {
        // Inside a string a backslash skips the character it escapes, so an escaped quote such as
        // \" does not end the string.
        if (inString && json[i] == '\\') {
            ++i;
        } else if (json[i] == '"') {
            inString = !inString;
        } else if (!inString && static_cast<unsigned char>(json[i]) <= ' ') {
            return false;
        }
    }
    return true;
}

// The row a whole boat fills from the record, or the load's message for a record it cannot read,
// with the record text kept compact.
struct Reference {
    // Filled only when the boat read the record; its RMS cell holds the compact text.
    DataTable::Row row;
    // Empty when the boat read the record, otherwise the full message the load is expected to
    // give.
    std::string error;
};

// The record without the blanks between its tokens, everything else as written.
std::string Compacted(const std::string& json) {
    std::string out;
    bool inString = false;
    for (size_t i = 0; i < json.size(); ++i) {
        // Only these four characters count as blanks, so {"a" : [1, 2]} becomes {"a":[1,2]} while
        // "a b" inside a string keeps its space.
        const bool blank = json[i] == ' ' || json[i] == '\n' || json[i] == '\r' || json[i] == '\t';
        if (inString || !blank) out += json[i];
        // The character after a backslash is copied at once, so an escaped quote cannot switch
        // inString.
        if (inString && json[i] == '\\') {
            out += json[++i];
        } else if (json[i] == '"') {
            inString = !inString;
        }
    }
    return out;
}

Reference ReadWithBoat(const DataTable& table, const std::string& record, int number) {
    // A record already compact is kept byte for byte, so the expected RMS cell is the record
    // exactly as written when it has no blanks, and the compacted form otherwise.
    const std::string text = WrittenCompactly(record) ? record : Compacted(record);
    EXPECT_TRUE(WrittenCompactly(text));
    // A separate copy is parsed, leaving `text` for the RMS cell and the message.
    std::string parsed = text;
    rapidjson::Document doc;
    JsonNumberTexts numbers;
    // ParseJson sits outside the try, so only the boat's reading and the filling of the row turn a
    // failure into the expected message.
    ParseJson(parsed, doc, &numbers);
    Reference r;
    try {
        TQVRBoat2 boat;
        boat.SetFromParsedJSON(doc, numbers);
        // The row comes from the table under test, so it has the same columns as the rows the
        // loader appends.
        r.row = table.NewRow();
        auto set = [&](const char* column, Cell value) { table.Set(r.row, column, value); };
        set("BIN", boat.BIN);
        set("YachtName", boat.YachtName);
        set("SailNo", boat.SailNo);
        set("CertType", boat.CType);
        set("IssueDate", boat.IssueDate);
        set("RefNo", boat.RefNo);
        set("YClass", boat.YClass);
        set("RMS", text);
    } catch (const std::exception& e) {
        // With number 2 and a boat that rejects the record, this gives "record 2: <description>
        // reading <compact record>", which is what LoadData must raise for the middle record.
        r.error = "record " + std::to_string(number) + ": " + DescribeError(e) + " reading " + text;
    }
    return r;
}

// Each case loads the same collection from text and from a file and requires both to give the
// reference's rows or the reference's message.
TEST(RecordFields, EveryRecordReadsAsAWholeBoatReadsIt) {
    const std::string base = Record(3);
    const std::pair<std::string, std::string> cases[] = {
        {base, "plain"},
        {Edited(base, R"("SailNo":"[^"]*")", R"("SailNo":123)"), "a column that is a number"},
        {Edited(base, R"("BIN":"[^"]*")", R"("BIN":null)"), "a null column"},
        {Edited(base, R"("C_Type":"[^"]*")", R"("C_Type":{"a":[1]})"),
         "a column that is an object"},
        {Edited(base, R"("YachtName":"[^"]*")", R"("YachtName":"First","YachtName":"Second")"),
         "the first of two members of a name counts"},
        {Edited(base, R"("YachtName":"[^"]*")", R"("YachtName":"\u00e9t\u00e9 \"quoted\"")"),
         "escapes in a column"},
        {Edited(base, R"("IssueDate":"[^"]*")", R"("IssueDate":"yesterday")"), "no issue date"},
        {Edited(base, R"("LOA":[0-9.]+)", R"("LOA":"10.5")"), "a number member as text"},
        {Edited(base, R"("LOA":[0-9.]+)", R"("LOA":"long")"), "a number member that is no number"},
        {Edited(base, R"("CDL":[0-9.]+)", R"("CDL":true)"),
         "a number member that is a truth value"},
        {Edited(base, R"("Allowances")", R"("Allowance")"), "no allowances"},
        {Edited(base, R"("Allowances":\{)", R"("Allowances":[],"Other":{)"),
         "allowances not an object"},
        {Edited(base, R"("WindSpeeds")", R"("Windspeeds")"), "no wind speeds"},
        {Edited(base, R"("WindSpeeds":\[6)", R"("WindSpeeds":[6.5)"), "a wind speed not whole"},
        {Edited(base, R"("WindSpeeds":\[6)", R"("WindSpeeds":[6.0)"),
         "a whole wind speed written with a point"},
        {Edited(base, R"("WindSpeeds":\[6)", R"("WindSpeeds":[3000000000)"),
         "a wind speed too large"},
        {Edited(base, R"("WindSpeeds":\[[0-9,]*\])", R"("WindSpeeds":[])"), "no wind speed at all"},
        {Edited(base, R"("WindSpeeds":\[6,8)", R"("WindSpeeds":[8,6)"),
         "wind speeds not ascending"},
        {Edited(base, R"("WindSpeeds":\[6,8)", R"("WindSpeeds":[6,6)"), "a wind speed twice"},
        {Edited(base, R"("WindSpeeds":\[6)", R"("WindSpeeds":[0)"), "a wind speed of 0"},
        {Edited(base, R"("WindSpeeds":\[6)", R"("WindSpeeds":[-6)"), "a negative wind speed"},
        {Edited(base, R"(("WindSpeeds":\[[0-9,]*),24\])", "$1,2400]"),
         "a wind speed beyond the highest"},
        {Edited(base, R"("WL":\[[0-9.]+,)", R"("WL":[)"), "an allowance short of a value"},
        {Edited(base, R"("CR":\[[0-9.]+)", R"("CR":["x")"), "an allowance that is no number"},
        {Edited(base, R"("DW150":\[[0-9.]+)", R"("DW150":[null)"), "a downwind allowance null"},
        {Edited(base, R"("WL":)", R"("Note":"no curve","WL":)"),
         "an allowance member that is text"},
        {Edited(base, R"("WL":)", R"("Extra":[1,[2]],"WL":)"), "a short member no boat reads"},
        {Edited(base, R"("WL":\[[0-9.]+)", R"("WL":[612.40000000000003411)"), "a long number"},
        {Edited(base, R"("NatAuth")", R"("rms":[],"NatAuth")"), "a member named rms first"},
        {Edited(base, R"(,"Allowances")", ",\n  \"Allowances\""), "written with blanks"},
        {Edited(Edited(base, R"("SailNo":"[^"]*")", R"("SailNo" : 1.50E+1)"), R"("WL":\[[0-9.]+)",
                R"("WL":[ 612.399999999999977)"),
         "written with blanks, a number as text and a long number"},
        {Edited(base, R"("LOA":[0-9.]+)", R"("LOA":"1e-400")"), "a number member too small"},
    };
    for (const auto& [record, why] : cases) {
        // The newline after the first record puts a blank between records, outside every record,
        // which the loader must skip in both loads.
        const std::string text = "{\"rms\":[" + Record(1) + ",\n" + record + "," + Record(2) + "]}";
        const std::string path = TempPath("case.json");
        std::ofstream(path, std::ios::binary) << text;
        DataTable fromText(TDMRMS::BoatColumns()), fromFile(TDMRMS::BoatColumns());
        // A new table is read-only and refuses Append, so both tables are opened before loading.
        fromText.SetReadOnly(false);
        fromFile.SetReadOnly(false);
        std::string textError, fileError;
        // Only Exception is caught: any other exception type escapes and fails the test, so the
        // loader must turn all failures into Exception.
        try {
            TDMRMS::LoadData(text, TextEncoding::UTF8, fromText);
        } catch (const Exception& e) {
            textError = e.Message();
        }
        try {
            TDMRMS::LoadData(path, fromFile);
        } catch (const Exception& e) {
            fileError = e.Message();
        }
        std::remove(path.c_str());

        // The reference uses fromText only for its columns; number 2 is the record's position in
        // the collection.
        const Reference expected = ReadWithBoat(fromText, record, 2);
        EXPECT_EQ(textError, expected.error) << why;
        // A file load's message is the text load's message with the path and ": " in front.
        EXPECT_EQ(fileError, expected.error.empty() ? "" : path + ": " + expected.error) << why;
        // On a failure only the first record stays loaded, so 1 row; on success all 3.
        ASSERT_EQ(fromText.RowCount(), expected.error.empty() ? 3u : 1u) << why;
        ASSERT_EQ(fromFile.RowCount(), fromText.RowCount()) << why;
        if (expected.error.empty()) {
            // Row 1 is the edited record; rows 0 and 2 come from unedited records.
            EXPECT_EQ(fromText.RowAt(1), expected.row) << why;
            EXPECT_EQ(fromFile.RowAt(1), expected.row) << why;
        }
    }
}

// A collection larger than the pieces a file is read in, so that records straddle them.
TEST(RecordFields, AFileReadsAsItsTextDoes) {
    // The bytes before the collection must be skipped in the same way by the text load and the
    // file load.
    const std::string text = "\xEF\xBB\xBF" + fleetgen::JsonCollection(5, 400);
    ASSERT_GT(text.size(), 600'000u);
    const std::string path = TempPath("fleet.json");
    std::ofstream(path, std::ios::binary) << text;
    DataTable fromText(TDMRMS::BoatColumns()), fromFile(TDMRMS::BoatColumns());
    fromText.SetReadOnly(false);
    fromFile.SetReadOnly(false);
    // The text load is told its encoding, and the file load works out the encoding for itself.
    TDMRMS::LoadData(text, TextEncoding::UTF8, fromText);
    TDMRMS::LoadData(path, fromFile);
    std::remove(path.c_str());
    ASSERT_EQ(fromText.RowCount(), 400u);
    ASSERT_EQ(fromFile.RowCount(), 400u);
    for (size_t r = 0; r < 400; ++r) {
        ASSERT_EQ(fromFile.RowAt(r), fromText.RowAt(r)) << r;
        // The RMS cell holds each record exactly as fleetgen wrote it, so records that straddle
        // two pieces arrive whole.
        EXPECT_EQ(fromText.Text(r, fromText.ColumnIndex("RMS")),
                  fleetgen::ToJsonRecord(fleetgen::MakeBoat(5, static_cast<int>(r))));
    }
}

TEST(RecordFields, ARecordTextAloneGivesTheCurveAsTheBoatHasIt) {
    // A long decimal in R90 checks that the curve holds the value as the whole boat parses it.
    const std::string record =
        Edited(Record(4), R"("R90":\[[0-9.]+)", R"("R90":[1.00000000000000011102)");
    const auto boat = TQVRBoat::Create<TQVRBoat2>(record);
    CurveCodes codes([] { return std::unique_ptr<TQVRBoat>(std::make_unique<TQVRBoat2>()); });
    // The codes differ in letter case from the file's, so Find must match them regardless of case
    // and give the file's own spelling.
    for (const char* code : {"WL", "r90", "DW180", "run"}) {
        RecordFields fields;
        ASSERT_TRUE(ReadPlainRecord(record, code, fields)) << code;
        const int position = codes.Find(fields.Text(RecordFields::CType), code);
        ASSERT_GE(position, 0) << code;
        // The position found indexes the list for the record's certificate type; the curve is
        // asked for by that file spelling.
        const std::string& fileCode =
            codes.Of(fields.Text(RecordFields::CType))[static_cast<size_t>(position)];
        const auto curve = fields.Curve(fileCode);
        const TQVRCurve* expected = boat->FindCurve(code);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(curve->FileCode(), expected->FileCode());
        EXPECT_EQ(curve->GetArray(), expected->GetArray()) << code;
        EXPECT_EQ(curve->WindSpeeds(), expected->WindSpeeds());
    }
    RecordFields fields;
    // A legacy line is not a JSON record, so it is not a plain record.
    EXPECT_FALSE(ReadPlainRecord(fleetgen::ToLegacyLine(fleetgen::MakeBoat(6, 1)), "WL", fields));
    EXPECT_FALSE(ReadPlainRecord(record + "x", "WL", fields)) << "not one JSON value";
    // A record whose first member is rms would be read by a boat as a collection, so it is refused
    // as a plain record.
    EXPECT_FALSE(
        ReadPlainRecord(Edited(record, R"("NatAuth")", R"("rms":[],"NatAuth")"), "WL", fields))
        << "a boat reads this text as a collection";
}

}  // namespace
}  // namespace qvr
