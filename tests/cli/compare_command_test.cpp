/*
 * Tests the compare command of the qvr tool through the QvrCommandTest fixture, whose Run fills
 * out_ and err_ with what the command printed and returns its exit status. SetUp writes one
 * generated race into the test folder. The tests then read back the text table, the JSON and the
 * CSV forms of the comparison of scoring methods. They also check the one-line summary of methods
 * that lack a coefficient, and the statuses 2 for usage mistakes and 1 for unreadable files. One
 * test calls CompareScoringMethods itself, so its expected counts and numbering come from the
 * library and not from fixed numbers.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "cli/commands.h"
#include "results/method_comparison.h"
#include "tests/results/race_fixture.h"
#include "tests/support/files.h"
#include "tests/support/qvr_command_test.h"
#include "tools/fleetgen/fleet.h"

namespace qvr::cli {
namespace {

class CompareCommand : public QvrCommandTest {
protected:
    void SetUp() override {
        QvrCommandTest::SetUp();
        // The bundled example race: eight boats of fleet 2 on a constructed course.
        original_ = fleetgen::RaceDocument(2, 8, fleetgen::RaceKind::Course);
        // Write returns the path of the new file in the test folder, and that path is what Run and
        // Slurp take.
        race_ = Write("race.xml", original_);
    }
    std::string race_, original_;
};

TEST_F(CompareCommand, TableOfRanksLeavesTheRaceFileAsItWas) {
    ASSERT_EQ(Run({"compare", race_}), 0) << err_;
    // Compare only reads the race: the file must still hold exactly the bytes that SetUp wrote.
    EXPECT_EQ(Slurp(race_), original_);
    // rfind with a start position of 0 matches only at offset 0, so this is a prefix test: the
    // report must begin with the race name, the start line and the distance.
    EXPECT_EQ(out_.rfind("Synthetic race 2\nStart 2024-06-15 13:05:00, distance 10.2 NM\n", 0), 0u)
        << out_;
    EXPECT_NE(out_.find("\nM1   As set: constructed course, common wind "), std::string::npos)
        << out_;
    EXPECT_NE(out_.find("\nM4   Predefined course OC (Coastal/Long Distance), common wind "),
              std::string::npos);
    EXPECT_NE(out_.find("Sail No      Yacht                       Corrected    M1   M2 "),
              std::string::npos);
    // Every boat has a row, the winner of the race as set first.
    EXPECT_NE(out_.find("\nESP 1002     Golden Comet              00:01:20:31     1    1 "),
              std::string::npos)
        << out_;
    // The boat rows are counted by their sail numbers, which are three capitals, a space and four
    // digits. Header, method and summary lines do not match that pattern, so the count must equal
    // the eight boats made in SetUp.
    std::istringstream lines(out_);
    size_t rows = 0;
    for (std::string line; std::getline(lines, line);) {
        // regex_search returns a bool, which adds 1 for a matching line and 0 otherwise.
        rows += std::regex_search(line, std::regex("^[A-Z]{3} [0-9]{4} "));
    }
    EXPECT_EQ(rows, 8u);
}

TEST_F(CompareCommand, JsonListsAMethodThatCannotScoreWithItsReason) {
    // A boat finishing at the start: the module divides by zero, time on time still scores.
    std::string text = original_;
    // The offset of 8 skips the characters of finish=" itself. The first finish attribute in the
    // document then gets the race start time in place of its 24-character timestamp, so that
    // boat's elapsed time is zero.
    const size_t finish = text.find("finish=\"");
    text.replace(finish + 8, 24, "2024-06-15T13:05:00.000Z");
    // The edited text is written in binary mode, so race_ gets exactly these bytes with no newline
    // translation.
    std::ofstream(race_, std::ios::binary) << text;

    ASSERT_EQ(Run({"compare", race_, "--json"}), 0) << err_;
    rapidjson::Document json;
    json.Parse(out_.c_str());
    ASSERT_FALSE(json.HasParseError()) << out_;
    EXPECT_STREQ(json["race"]["name"].GetString(), "Synthetic race 2");
    // Index 0 of methods is the race as set, and here it cannot score because one boat has zero
    // elapsed time.
    const auto& asSet = json["methods"][0];
    EXPECT_STREQ(asSet["id"].GetString(), "as-set");
    EXPECT_FALSE(asSet["scored"].GetBool());
    EXPECT_STREQ(asSet["reason"].GetString(),
                 "EZeroDivide: Floating point division by zero (FRA 1000 North Wave)")
        << "the boat that finished with the start";
    // A method that did not score has null place changes, not an empty list.
    EXPECT_TRUE(asSet["placeChanges"].IsNull());
    // The flag fails the test if no TMF_Inshore entry exists at all; without it the checks inside
    // the loop would pass with nothing checked.
    bool tot = false;
    for (const auto& m : json["methods"].GetArray()) {
        if (std::string(m["id"].GetString()) != "TMF_Inshore") continue;
        tot = true;
        EXPECT_TRUE(m["scored"].GetBool());
        EXPECT_EQ(m["winners"].Size(), 1u);
    }
    EXPECT_TRUE(tot);

    const auto& boats = json["boats"];
    ASSERT_EQ(boats.Size(), 8u);
    // The boat with the edited finish is listed last, and it has null elapsed time, rank spread
    // and rank.
    const auto& last = boats[7];
    EXPECT_STREQ(last["finish"].GetString(), "finish before start");
    EXPECT_TRUE(last["elapsedSeconds"].IsNull());
    EXPECT_TRUE(last["rankSpread"].IsNull());
    // Each boat carries one result per method, in the order of methods, even where a method gave
    // it no rank.
    EXPECT_EQ(last["results"].Size(), json["methods"].Size());
    EXPECT_TRUE(last["results"][0]["rank"].IsNull());
    // When a method as a whole fails, every boat's corrected time under it is null, not only the
    // time of the boat that caused the failure.
    EXPECT_TRUE(boats[0]["results"][0]["correctedSeconds"].IsNull()) << "as set did not score";
}

TEST_F(CompareCommand, CsvHasAHeaderAndARecordPerBoatAndMethod) {
    ASSERT_EQ(Run({"compare", race_, "--csv"}), 0) << err_;
    // The CSV uses CRLF record ends, and its header is checked as a prefix of the output.
    EXPECT_EQ(out_.rfind("method,method name,sail number,yacht,class,elapsed seconds,corrected,"
                         "corrected seconds,implied wind,rank,rank as set,note\r\n",
                         0),
              0u)
        << out_;
    // The method name is quoted because it holds commas. The record ends with an empty note field
    // before its CRLF.
    EXPECT_NE(out_.find("\r\nas-set,\"As set: constructed course, common wind\",ESP 1002,Golden "
                        "Comet,Marlin 36,5550,00:01:20:31,4831,13.23608,1,1,\r\n"),
              std::string::npos)
        << out_;
}

// Methods that cannot score for a missing coefficient are counted in one line; --all lists them,
// and --json and --csv always do.
TEST_F(CompareCommand, MethodsWithoutACoefficientAreCountedUnlessAllAreAsked) {
    // Three entries are made, and then the middle boat loses one coefficient for each of four
    // codes.
    std::vector<testing::Entry> boats = {testing::Boat(0, 3500), testing::Boat(1, 3882),
                                         testing::Boat(2, 4300)};
    for (const char* code : {"GPH", "APHT", "ILCWA", "OSN"}) {
        // Without returns a changed copy, so the result is assigned back into boats[1].
        boats[1] = testing::Without(boats[1], code);
    }
    const std::string race = Write("fleet.xml", testing::RaceXml(boats));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(race.c_str()));
    // The comparison is computed in process on the same file, so the expected count follows the
    // library and not the command's printed text.
    const MethodComparison c = CompareScoringMethods(doc.document_element());
    const size_t missing = CoefficientMissingCount(c);
    // One missing coefficient per removed code gives exactly four methods that cannot score.
    ASSERT_EQ(missing, 4u);
    const std::string summary = CoefficientMissingText(missing) + "; --all lists them\n";
    // This is the full reason line that --all prints in place of the summary.
    const std::string listed = "cannot score: no GPH coefficient for NED 1001 Silver Spirit\n";

    const struct {
        std::vector<std::string> argv;
        bool summarised;
    } cases[] = {
        {{"compare", race}, true},
        {{"compare", race, "--all"}, false},
        {{"compare", race, "--json", "--all"}, false},
        {{"compare", race, "--csv"}, false},
    };
    for (const auto& k : cases) {
        ASSERT_EQ(Run(k.argv), 0) << err_;
        // The summary is printed indented by five spaces, and it appears only in plain text output
        // without --all.
        EXPECT_EQ(out_.find("     " + summary) != std::string::npos, k.summarised) << out_;
        // The reason for each method is printed exactly when the summary is not.
        EXPECT_EQ(out_.find("no GPH coefficient for NED 1001 Silver Spirit") == std::string::npos,
                  k.summarised)
            << out_;
    }
    ASSERT_EQ(Run({"compare", race, "--all"}), 0);
    EXPECT_NE(out_.find(listed), std::string::npos) << out_;
    // The methods shown are numbered on: the one after the summary line is not skipped.
    ASSERT_EQ(Run({"compare", race}), 0);
    // The shown methods are numbered without gaps. With, say, 20 methods and 4 missing, M16 must
    // appear and M17 must not, so no number is spent on the summary line.
    EXPECT_NE(out_.find("\nM" + std::to_string(c.Methods.size() - missing) + " "),
              std::string::npos)
        << out_;
    EXPECT_EQ(out_.find("\nM" + std::to_string(c.Methods.size() - missing + 1) + " "),
              std::string::npos)
        << out_;
}

TEST_F(CompareCommand, MistakesAndUnreadableFiles) {
    // Path names a file in the test folder without creating it.
    const std::string missing = Path("missing.xml");
    // The root and boats elements are never closed, so the XML parser fails.
    const std::string broken = Write("broken.xml", "<race><boats>");
    const struct {
        std::vector<std::string> argv;
        int status;
        std::string err;  // start of standard error
    } cases[] = {
        {{"compare"}, 2, "qvr compare: compare needs exactly one RACE.xml\nusage:\n  qvr compare"},
        {{"compare", race_, "--json", "--csv"}, 2, "qvr compare: --json and --csv exclude"},
        {{"compare", race_, "--html"}, 2, "qvr compare: unknown option --html"},
        {{"compare", missing}, 1, "Exception: Cannot open file \"" + missing + "\""},
        {{"compare", broken}, 1, "Exception: " + broken + ": XML parse error at offset "},
    };
    // Usage mistakes give status 2 and exceptions give status 1. Either way nothing reaches
    // standard output, and standard error only has to start with the expected text, since the
    // usage text and the parse offset follow it.
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.argv), c.status) << c.err;
        EXPECT_EQ(err_.rfind(c.err, 0), 0u) << err_;
        EXPECT_EQ(out_, "");
    }
}

}  // namespace
}  // namespace qvr::cli
