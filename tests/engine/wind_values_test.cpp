/*
 * Tests TQVRBase, a table holding one value per wind speed. The table is filled from an array,
 * from fixed-width text columns, from a comma list or from a JSON member named by the file code,
 * and is read back through Values, Maximum, Minimum, Count and ToCSV. Some of the fill methods
 * also replace the table's wind speeds.
 */
#include "engine/wind_values.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>

#include "engine/errors.h"
#include "tests/support/error_of.h"

namespace qvr {
namespace {

using testing::ErrorOf;

// Parses the text into a document; the "[1]" case below yields a document whose root is an array.
rapidjson::Document Json(const char* text) {
    rapidjson::Document doc;
    doc.Parse(text);
    return doc;
}

TEST(TQVRBase, NewTableHasOneZeroPerWindSpeed) {
    TQVRBase t(ExtendedWindSpeeds);
    // ExtendedWindSpeeds has 8 entries; DefaultWindSpeeds has 7, as the seven zeros further down
    // show.
    EXPECT_EQ(t.Count(), 8);
    EXPECT_EQ(t.Maximum(), 0);
    EXPECT_EQ(t.Minimum(), 0);
    EXPECT_EQ(t.ToCSV(), "0,0,0,0,0,0,0,0");
}

TEST(TQVRBase, EmptyTable) {
    TQVRBase t(TWSArray{});
    // With no entries, Maximum and Minimum return their starting values, -inf and +inf.
    EXPECT_EQ(t.Maximum(), -INFINITY);
    EXPECT_EQ(t.Minimum(), INFINITY);
    EXPECT_EQ(t.ToCSV(), "");
    EXPECT_EQ(ErrorOf([&] { t.Values(0); }), "EQVRException: Invalid index");
}

TEST(TQVRBase, IndexOutsideTheTable) {
    TQVRBase t(DefaultWindSpeeds);
    // -1 and 7 fall just outside the seven default entries; the failed SetValues calls leave every
    // value at zero.
    for (int index : {-1, 7, 100}) {
        EXPECT_EQ(ErrorOf([&] { t.Values(index); }), "EQVRException: Invalid index") << index;
        EXPECT_EQ(ErrorOf([&] { t.SetValues(index, 1); }), "EQVRException: Invalid index") << index;
    }
    EXPECT_EQ(t.ToCSV(), "0,0,0,0,0,0,0");
}

TEST(TQVRBase, MaximumAndMinimumSkipNotANumber) {
    TQVRBase t(DefaultWindSpeeds);
    // The array replaces the values, so Count follows its 4 items, and the NaN items are skipped
    // by Maximum and Minimum.
    t.SetFromArray({NAN, 700, 500, NAN});
    EXPECT_EQ(t.Maximum(), 700);
    EXPECT_EQ(t.Minimum(), 500);
    EXPECT_EQ(t.Count(), 4);  // the array's length, not the wind speeds'
}

TEST(TQVRBase, SettingWindSpeedsStartsOver) {
    TQVRBase t(DefaultWindSpeeds);
    t.SetValues(0, 900);
    // Changing the wind speeds resets every value to zero, so the 900 is lost.
    t.SetWindSpeeds(ExtendedWindSpeeds);
    EXPECT_EQ(t.Count(), 8);
    EXPECT_EQ(t.Maximum(), 0);
}

TEST(TQVRBase, FixedWidthColumns) {
    //                 374    381    388    395    402    409    416
    std::string line(373, ' ');
    // After 373 blanks, column 374 counts from one; each column is 7 characters wide.
    line += "  900.1  720.0    600  540.5  500.0  480.0  460.0";
    TQVRBase t(ExtendedWindSpeeds);
    t.SetValues(7, 444);
    t.SetFromRMS(line, 374, 7);
    EXPECT_EQ(t.ToCSV(), "900.1,720,600,540.5,500,480,460,444") << "eighth value left as it was";

    // With no wind speeds given and 7 columns read, the table takes the default wind speeds.
    TQVRBase seven(TWSArray{}, line, 374, 7);
    EXPECT_EQ(seven.WindSpeeds(), DefaultWindSpeeds);
    EXPECT_EQ(seven.Values(6), 460);
}

TEST(TQVRBase, FixedWidthColumnThatIsNotANumberFails) {
    std::string line(373, ' ');
    // The failing column throws EConvertError after the first two columns have been stored.
    line += "  900.1  720.0         540.5";  // third column blank
    TQVRBase t(DefaultWindSpeeds);
    EXPECT_THROW(t.SetFromRMS(line, 374, 7), EConvertError);
    EXPECT_EQ(t.Values(0), 900.1) << "columns before the failing one are stored";
    EXPECT_EQ(t.Values(1), 720);
    EXPECT_EQ(t.Values(2), 0);
}

TEST(TQVRBase, CommaList) {
    struct Case {
        const char* text;
        size_t windSpeeds;
        const char* values;
    };
    // Exactly seven items select the default wind speeds; any other count, including none, gives
    // the extended eight. Items that are not numbers read as 0.
    const Case cases[] = {
        {"900,720,600,540,500,480,460", 7, "900,720,600,540,500,480,460"},
        {"900,720,600,540,500,480,460,455", 8, "900,720,600,540,500,480,460,455"},
        {"600,abc", 8, "600,0,0,0,0,0,0,0"},
        {"", 8, "0,0,0,0,0,0,0,0"},
        {"600,612.5", 8, "600,612.5,0,0,0,0,0,0"},
        {"1 2 3 4 5 6 7", 7, "1,2,3,4,5,6,7"},           // blanks separate too
        {"1 , 2,\"3\",4,5,6,7", 7, "1,2,3,4,5,6,7"},     // quotes group, blanks around commas
        {"1,2,3,4,5,6,", 7, "1,2,3,4,5,6,0"},            // trailing comma: an empty item
        {"1,2,3,4,5,6,7,8,9,10", 8, "1,2,3,4,5,6,7,8"},  // extra items ignored
    };
    for (const auto& c : cases) {
        TQVRBase t(DefaultWindSpeeds);
        t.SetFromCSV(c.text);
        EXPECT_EQ(t.WindSpeeds().size(), c.windSpeeds) << c.text;
        EXPECT_EQ(t.ToCSV(), c.values) << c.text;
    }
}

TEST(TQVRBase, CommaListRoundTrip) {
    // ToCSV writes whole numbers without a decimal point, such as 600.
    TQVRBase t(TWSArray{6, 8});
    t.SetFromArray({600, 612.5});
    EXPECT_EQ(t.ToCSV(), "600,612.5");
    TQVRBase back(DefaultWindSpeeds);
    // A two-item list does not have seven items, so it switches the table to the extended wind
    // speeds.
    back.SetFromCSV(t.ToCSV());
    EXPECT_EQ(back.WindSpeeds(), ExtendedWindSpeeds);
    EXPECT_EQ(back.Values(0), 600);
    EXPECT_EQ(back.Values(1), 612.5);
}

TEST(TQVRBase, JsonMember) {
    TQVRBase t(ExtendedWindSpeeds);
    t.SetFileCode("WL");
    // The file code names the JSON member; lower-case "wl" does not match, so the table stays at
    // zero.
    t.SetFromJSON(Json(R"({"wl":[1,2,3,4,5,6,7,8]})"));
    EXPECT_EQ(t.Maximum(), 0) << "member names are matched with their letter case";
    t.SetFromJSON(Json(R"({"WL":[900,720.5,600,540,500,480,460,455,1],"WL":[1]})"));
    EXPECT_EQ(t.ToCSV(), "900,720.5,600,540,500,480,460,455") << "first match, extra ignored";
}

TEST(TQVRBase, JsonMemberErrors) {
    TQVRBase t(ExtendedWindSpeeds);
    t.SetFileCode("WL");
    // Five numbers for eight wind speeds throw, but the first five are kept.
    EXPECT_THROW(t.SetFromJSON(Json(R"({"WL":[900,720,600,540,500]})")), Exception);
    EXPECT_EQ(t.ToCSV(), "900,720,600,540,500,0,0,0") << "stored up to the failure";
    // A string, a string element, a null element, an object and an array root all fail.
    for (const char* bad : {R"({"WL":"900"})", R"({"WL":[900,"720",1,1,1,1,1,1]})",
                            R"({"WL":[900,null,1,1,1,1,1,1]})", R"({"WL":{}})", "[1]"}) {
        EXPECT_THROW(t.SetFromJSON(Json(bad)), Exception) << bad;
    }
}

}  // namespace
}  // namespace qvr
