/*
 * Tests `qvr results`, which reads a race document that `qvr score` has scored and prints or
 * writes its ranking as CSV or HTML. SetUp generates an eight-boat race, scores it into scored.xml
 * and fixes an output path. The tests check the exact CSV, and that a page written with -o equals
 * the printed one. They also check that every failure leaves all files and the folder as they
 * were, and that a stored value out of range unranks a boat with a warning.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <pugixml.hpp>

#include "cli/commands.h"
#include "tests/support/files.h"
#include "tests/support/qvr_command_test.h"
#include "tools/fleetgen/fleet.h"

namespace qvr::cli {
namespace {

class ResultsCommand : public QvrCommandTest {
protected:
    void SetUp() override {
        QvrCommandTest::SetUp();
        race_ = Write("race.xml", fleetgen::RaceDocument(2, 8, fleetgen::RaceKind::Course));
        scored_ = Path("scored.xml");
        outFile_ = Path("results.out");
        // Asserting in SetUp stops a test early if scoring fails, so every test starts from a
        // scored document at scored_.
        ASSERT_EQ(RunQvr({"score", race_, "-o", scored_}).status, 0);
    }
    std::string race_, scored_, outFile_;
};

TEST_F(ResultsCommand, CsvOnStandardOutput) {
    ASSERT_EQ(Run({"results", scored_, "--format", "csv"}), 0) << err_;
    // Rows end in CRLF and are ranked by corrected seconds, not by implied wind: rank 7 has
    // 7.99924 and rank 8 has 8.32656. Times are dd:hh:mm:ss, e.g. 5550 s = 1 h 32 min 30 s =
    // 00:01:32:30. The note column is empty for ranked boats.
    EXPECT_EQ(out_,
              "rank,sail number,yacht,class,elapsed,elapsed seconds,corrected,corrected "
              "seconds,implied wind,note\r\n"
              "1,ESP 1002,Golden Comet,Marlin 36,00:01:32:30,5550,00:01:20:31,4831,13.23608,\r\n"
              "2,ESP 1004,Salty Arrow,Albatross 52,00:01:22:25,4945,00:01:22:25,4945,12.47081,\r\n"
              "3,NED 1006,Sea Fox,Osprey 45,00:01:42:27,6147,00:01:25:25,5125,11.70589,\r\n"
              "4,NED 1001,Silver Spirit,Corsair 42,00:01:43:28,6208,00:01:30:04,5404,10.61776,\r\n"
              "5,GER 1003,Golden Comet,Osprey 45,00:02:25:53,8753,00:01:38:51,5931,9.85455,\r\n"
              "6,GER 1005,North Wave,Corsair 42,00:02:13:44,8024,00:01:42:42,6162,9.09093,\r\n"
              "7,FRA 1000,North Wave,Corsair 42,00:01:50:05,6605,00:01:46:02,6362,7.99924,\r\n"
              "8,ITA 1007,Morning Wave,Skua 28,00:02:47:33,10053,00:01:55:28,6928,8.32656,\r\n");
}

TEST_F(ResultsCommand, HtmlPageWrittenToAFile) {
    ASSERT_EQ(Run({"results", scored_, "--format", "html"}), 0) << err_;
    const std::string page = out_;
    ASSERT_EQ(Run({"results", scored_, "--format", "html", "-o", outFile_}), 0) << err_;
    EXPECT_EQ(out_, "Results written to " + outFile_ + "\n");
    // Writing to -o gives, byte for byte, the page printed before; standard output then carries
    // only the confirmation line.
    EXPECT_EQ(Slurp(outFile_), page);
    EXPECT_NE(page.find("<h1>Synthetic race 2</h1>"), std::string::npos);
    // The wind shown matches rank 1's implied wind, 13.23608, to two decimals.
    EXPECT_NE(page.find("<tr><td>Wind</td><td>13.24 kn</td></tr>"), std::string::npos);
}

TEST_F(ResultsCommand, FailuresLeaveEveryFileAsItWas) {
    // A file already at the output path, whose content every case must leave unchanged.
    std::ofstream(outFile_) << "yesterday's results";
    const std::string race = Slurp(race_);
    const std::string scored = Slurp(scored_);
    // Status 1 cases fail after the arguments are accepted and print an Exception line; status 2
    // cases are usage errors printed as "qvr results:", some followed by the usage text.
    const struct {
        std::vector<std::string> argv;
        int status;
        std::string err;  // start of standard error
    } cases[] = {
        {{"results", race_, "--format", "csv", "-o", outFile_},
         1,
         "Exception: the race has not been scored\n"},
        {{"results", scored_, "--format", "html", "-o", scored_},
         1,
         "Exception: " + scored_ + ": the results would replace the race file itself\n"},
        {{"results", scored_, "--format", "csv", "-o", "/nonexistent-folder/results.csv"},
         1,
         "Exception: "},
        {{"results", scored_}, 2, "qvr results: results needs --format csv or --format html\n"},
        {{"results", scored_, "--format", "pdf", "-o", outFile_},
         2,
         "qvr results: unknown format pdf (csv or html)\nusage:\n  qvr results RACE.xml"},
        {{"results", "--format", "csv"}, 2, "qvr results: results needs exactly one RACE.xml\n"},
    };
    // Every case must print nothing on standard output and leave the output, the race and the
    // scored file as they were.
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.argv), c.status) << c.err;
        EXPECT_EQ(err_.rfind(c.err, 0), 0u) << err_;
        EXPECT_EQ(out_, "");
        EXPECT_EQ(Slurp(outFile_), "yesterday's results");
        EXPECT_EQ(Slurp(race_), race);
        EXPECT_EQ(Slurp(scored_), scored);
        EXPECT_EQ(Files(), (std::vector<std::string>{"race.xml", "results.out", "scored.xml"}))
            << "no temporary file left behind";
    }
}

// A stored result the module cannot have written (changed by hand or by another program) is
// no result: the boat comes after the ranked boats as "no valid result", with a warning.
TEST_F(ResultsCommand, StoredResultsOutOfRangeAreNoResult) {
    // Each case overwrites one attribute of the first stored boat, FRA 1000 (rank 7 in the full
    // CSV), and saves a spoiled copy; the run must still succeed.
    const struct {
        const char* attribute;
        const char* value;
    } cases[] = {
        {"correctedSeconds", "-5"},        {"correctedSeconds", "1e308"},
        {"correctedSeconds", "NaN"},       {"correctedSeconds", "0"},
        {"correctedSeconds", "315576001"}, {"correctedSeconds", ""},
        {"impliedWind", "-0.5"},           {"impliedWind", "1e308"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + "=" + c.value);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(scored_.c_str()));
        pugi::xml_node boat = doc.document_element().child("boats").child("boat");
        boat.attribute(c.attribute).set_value(c.value);
        const std::string spoiled = Path("spoiled.xml");
        ASSERT_TRUE(doc.save_file(spoiled.c_str()));

        ASSERT_EQ(Run({"results", spoiled, "--format", "csv"}), 0) << err_;
        std::vector<std::string> lines;
        // The output is split on CRLF; every row, the last included, ends in one, so no row is
        // lost.
        for (size_t start = 0, end; (end = out_.find("\r\n", start)) != std::string::npos;
             start = end + 2) {
            lines.push_back(out_.substr(start, end - start));
        }
        // A header and eight boats make nine lines.
        ASSERT_EQ(lines.size(), 9u) << out_;
        // The spoiled boat keeps its sail number, name and class but loses its rank and every time
        // and wind column.
        EXPECT_EQ(lines[8], ",FRA 1000,North Wave,Corsair 42,,,,,,no valid result");
        // The seven other boats close up to ranks 1 to 7, so the boat that was rank 8 becomes 7.
        for (size_t rank = 1; rank <= 7; ++rank) {
            EXPECT_EQ(lines[rank].rfind(std::to_string(rank) + ",", 0), 0u) << lines[rank];
        }
        // The warning quotes both stored values: the spoiled one from the case, and the untouched
        // one read back from the same node.
        EXPECT_EQ(err_, std::string("warning: FRA 1000 North Wave has no valid result "
                                    "(correctedSeconds \"") +
                            (std::string(c.attribute) == "correctedSeconds"
                                 ? c.value
                                 : boat.attribute("correctedSeconds").value()) +
                            "\", impliedWind \"" +
                            (std::string(c.attribute) == "impliedWind"
                                 ? c.value
                                 : boat.attribute("impliedWind").value()) +
                            "\"): listed after the ranked boats\n");
    }
}

}  // namespace
}  // namespace qvr::cli
