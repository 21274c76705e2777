/*
 * Drives `qvr series` end to end in a scratch folder. SetUp writes two synthetic races of the same
 * eight boats, the second edited through pugixml. Each test calls Run and then reads out_, err_
 * and the files. NewAddAndScore goes new, add, then scoring as text, JSON, HTML and CSV.
 * FailuresLeaveEveryFileAsItWas snapshots the series and both races, then checks that every
 * refused command leaves them unchanged and writes nothing new.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <rapidjson/document.h>

#include <sstream>

#include "tests/support/files.h"
#include "tests/support/qvr_command_test.h"
#include "tools/fleetgen/fleet.h"

namespace qvr::cli {
namespace {

// Two races of the same eight boats: the constructed course, and the windward/leeward course
// with the first boat disqualified and the second absent.
class SeriesCommand : public QvrCommandTest {
protected:
    void SetUp() override {
        QvrCommandTest::SetUp();
        // The races sit in a subfolder, so the series written beside them is expected to name them
        // by the relative paths races/r1.xml and races/r2.xml.
        std::filesystem::create_directory(Path("races"));
        r1_ = Write("races/r1.xml", fleetgen::RaceDocument(2, 8, fleetgen::RaceKind::Course));
        pugi::xml_document r2;
        const std::string text = fleetgen::RaceDocument(2, 8, fleetgen::RaceKind::Predefined);
        r2.load_string(text.c_str());
        pugi::xml_node boats = r2.document_element().child("boats");
        // The first boat, FRA 1000 in the later checks, is disqualified in R2 through the code
        // attribute.
        boats.first_child().append_attribute("code") = "DSQ";
        // Removing the second boat, NED 1001, from R2 makes it score DNC there while it is still
        // entered through R1.
        boats.remove_child(boats.first_child().next_sibling());
        std::ostringstream out;
        r2.save(out);
        r2_ = Write("races/r2.xml", out.str());
        series_ = Path("autumn.qvrseries");
    }
    std::string r1_, r2_, series_;
};

TEST_F(SeriesCommand, NewAddAndScore) {
    // The rule 2:1 allows one discard once two races are sailed. The angle brackets in the name
    // stay raw in the JSON file and are escaped in the HTML page.
    ASSERT_EQ(Run({"series", "new", Path("autumn"), r1_, "--discards", "2:1", "--name",
                   "Autumn <Series>"}),
              0)
        << err_;
    EXPECT_EQ(out_, "Series written to " + series_ + " with 1 race\n");
    ASSERT_EQ(Run({"series", "add", series_, r2_}), 0) << err_;
    EXPECT_EQ(out_, "Race R2 races/r2.xml added to " + series_ + "\n");
    // Compared byte for byte: the race paths are relative to the series file, and discards are an
    // object from races sailed to discards allowed.
    EXPECT_EQ(Slurp(series_),
              "{\n  \"name\": \"Autumn <Series>\",\n  \"races\": [\n    \"races/r1.xml\",\n"
              "    \"races/r2.xml\"\n  ],\n  \"discards\": {\n    \"2\": 1\n  }\n}\n");

    ASSERT_EQ(Run({"series", series_}), 0) << err_;
    // rfind at position 0 is a starts-with check on the heading, the race list and the discard
    // summary.
    EXPECT_EQ(out_.rfind("Autumn <Series>\nR1   Synthetic race 2 (races/r1.xml)\n"
                         "R2   Synthetic race 2 (races/r2.xml)\n"
                         "2 races sailed; 8 entries; 1 discard from 2 races sailed: 1 after 2 "
                         "races\n\nRank  Sail No ",
                         0),
              0u)
        << out_;
    // Level on 4 points net after the discard: the last race decides.
    EXPECT_NE(out_.find("   4  GER 1003  Golden Comet   Osprey 45     (5)        4      9    4\n"
                        "   5  NED 1001  Silver Spirit  Corsair 42      4  (DNC 9)     13    4\n"),
              std::string::npos)
        << out_;
    // FRA 1000 scores 7 + DSQ 9 = 16 total, and dropping the 9 leaves 7 net. The 9 is the 8
    // entries plus one.
    EXPECT_NE(out_.find("   8  FRA 1000  North Wave     Corsair 42      7  (DSQ 9)     16    7\n"),
              std::string::npos)
        << out_;

    ASSERT_EQ(Run({"series", series_, "--format", "json"}), 0) << err_;
    rapidjson::Document json;
    json.Parse(out_.c_str());
    ASSERT_TRUE(json.IsObject()) << out_;
    EXPECT_EQ(json["entries"].GetInt(), 8);
    EXPECT_STREQ(json["races"][1].GetString(), "races/r2.xml");
    const auto& boats = json["boats"];
    ASSERT_EQ(boats.Size(), 8u);
    for (const auto& b : boats.GetArray()) {
        const std::string sailNo = b["sailNo"].GetString();
        // Only the two boats edited in SetUp carry a code in R2; every other boat's code is the
        // empty string.
        const char* code = sailNo == "FRA 1000" ? "DSQ" : sailNo == "NED 1001" ? "DNC" : "";
        EXPECT_STREQ(b["codes"][1].GetString(), code) << sailNo;
        if (sailNo == "FRA 1000" || sailNo == "NED 1001") {
            EXPECT_EQ(b["points"][1].GetDouble(), 9) << sailNo << ": entries + 1";
            EXPECT_TRUE(b["discarded"][1].GetBool()) << sailNo;
        }
    }
    EXPECT_EQ(boats[0]["rank"].GetInt(), 1);

    ASSERT_EQ(Run({"series", series_, "--format", "html", "-o", Path("autumn.html")}), 0) << err_;
    EXPECT_EQ(out_, "Results written to " + Path("autumn.html") + "\n");
    EXPECT_NE(Slurp(Path("autumn.html")).find("<h1>Autumn &lt;Series&gt;</h1>"), std::string::npos);
    ASSERT_EQ(Run({"series", series_, "--format", "csv"}), 0) << err_;
    // The CSV header has one column per race, and its lines end in CRLF.
    EXPECT_EQ(out_.rfind("rank,sail number,yacht,class,R1,R2,total,net\r\n1,", 0), 0u) << out_;
}

TEST_F(SeriesCommand, FailuresLeaveEveryFileAsItWas) {
    ASSERT_EQ(Run({"series", "new", series_, r1_}), 0) << err_;
    const std::string series = Slurp(series_), r1 = Slurp(r1_), r2 = Slurp(r2_);
    // An unterminated document, so adding it fails while parsing.
    Write("broken.xml", "<race><boats>");
    const struct {
        std::vector<std::string> argv;
        int status;
        std::string err;  // start of standard error
    } cases[] = {
        {{"series", "new", series_, r2_}, 1,
         "Exception: " + series_ + " already exists: add races to it with qvr series add\n"},
        {{"series", "add", series_, r1_}, 1,
         "Exception: " + r1_ + " is in the series already, as races/r1.xml\n"},
        {{"series", "add", series_, Path("broken.xml")}, 1, "Exception: " + Path("broken.xml")},
        {{"series", "add", series_, Path("missing.xml")}, 1, "Exception: Cannot open file"},
        {{"series", series_, "-o", series_}, 1,
         "Exception: " + series_ + ": the results would replace the series file itself\n"},
        {{"series", series_, "-o", r1_}, 1,
         "Exception: " + r1_ + ": the results would replace the race file races/r1.xml\n"},
        {{"series", series_, "--format", "pdf"}, 2, "qvr series: unknown format pdf"},
        {{"series", "new", Path("x"), "--format", "csv"}, 2,
         "qvr series: --format does not go with series new\n"},
        {{"series", "new", Path("x"), "--discards", "2:2"}, 1,
         "EConvertError: discard rule: 2:2: a boat must keep at least one score\n"},
        {{"series", Path("missing.qvrseries")}, 1, "Exception: Cannot open file"},
    };
    // After each refused command, all three files must match their snapshots. Usage errors end
    // with status 2, others with 1.
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.argv), c.status) << c.err;
        EXPECT_EQ(err_.rfind(c.err, 0), 0u) << err_;
        EXPECT_EQ(out_, "");
        EXPECT_EQ(Slurp(series_), series);
        EXPECT_EQ(Slurp(r1_), r1);
        EXPECT_EQ(Slurp(r2_), r2);
        // Files lists only the top of the test folder, so races stands for the race files inside
        // it.
        EXPECT_EQ(Files(), (std::vector<std::string>{"autumn.qvrseries", "broken.xml", "races"}))
            << "no file written, none left behind";
    }

    // A race that cannot be scored stops the series with its reason.
    Write("races/r1.xml", "<race><boats><boat rms=\"{\"/></boats></race>");
    // R1 is overwritten only after the loop, so the earlier cases still saw a valid race. Its rms
    // value is not valid JSON, and the error must name the race's number and path.
    EXPECT_EQ(Run({"series", series_}), 1);
    EXPECT_EQ(err_.rfind("Exception: race 1 (races/r1.xml): ", 0), 0u) << err_;
}

}  // namespace
}  // namespace qvr::cli
