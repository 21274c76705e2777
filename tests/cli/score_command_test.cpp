/*
 * Tests `qvr score`, which reads a race XML whose boats carry JSON certificates in an rms
 * attribute. It finds each boat's implied wind and corrected time, and writes the scored document
 * in place or to -o. It prints a ranked table, or a JSON report with --json. kRace is a two-boat
 * race small enough to check by hand, and RaceWithTimes rewrites its start and finish times.
 * ScoredByTheModule scores a document with TQVRRace alone, so the tool's written file can be
 * compared with the module's. Failures must name the boat and leave every file untouched.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <pugixml.hpp>
#include <sstream>

#include "engine/race.h"
#include "tests/support/files.h"
#include "tests/support/qvr_command_test.h"
#include "tools/fleetgen/fleet.h"

namespace qvr::cli {
namespace {

using ScoreCommandTest = QvrCommandTest;

// A windward/leeward race of 6 NM. "Second" finishes in 1:00:36, 6 × 606 s: the time its curve
// gives at 10 kn. "First" finishes in 49:00, 6 × 490 s: its time at 16 kn, the race's wind.
// At 16 kn First's 490 s/NM is the lowest allowance, so it is scratch and keeps its time; Second
// is corrected to 3636 − 6 × 512 + 6 × 490 = 3504 s.
const char* kRace = R"(<?xml version="1.0"?>
<race start="2024-06-15T12:00:00.000Z" distance="6" type="1" name="Evening" useboatiw="0">
  <legs/>
  <boats>
    <boat finish="2024-06-15T13:00:36.000Z" rms='{"SailNo":"GBR 2","YachtName":"Second","Allowances":{"WindSpeeds":[6,8,10,12,14,16,20,24],"WL":[840,690,606,560,530,512,494,484]}}'/>
    <boat finish="2024-06-15T12:49:00.000Z" rms='{"SailNo":"GBR 1","YachtName":"First","Allowances":{"WindSpeeds":[6,8,10,12,14,16,20,24],"WL":[800,660,580,536,508,490,472,462]}}'/>
  </boats>
</race>
)";

TEST_F(ScoreCommandTest, ResultsOfOneRace) {
    const std::string race = Write("race.xml", kRace);
    const std::string out = Path("out.xml");
    // --json prints the report on standard output while -o writes the scored document elsewhere,
    // so the input file is only read.
    ASSERT_EQ(Run({"score", race, "-o", out, "--json"}), 0) << err_;
    EXPECT_EQ(Slurp(race), kRace) << "the input stays as it was";

    rapidjson::Document json;
    json.Parse(out_.c_str());
    ASSERT_FALSE(json.HasParseError()) << out_;
    // kRace sets useboatiw="0", which comes back as boatiwused false.
    EXPECT_FALSE(json["boatiwused"].GetBool());
    ASSERT_EQ(json["boats"].Size(), 2u);
    // velocity is distance over elapsed hours: Second 6 / (3636/3600) ≈ 5.94 kn, First 6 /
    // (2940/3600) ≈ 7.35 kn. The corrected 3504 s is 58 min 24 s, shown as 00:00:58:24.
    const struct {
        const char* yachtName;
        const char* sailNo;
        double impliedWind, velocity, correctedSeconds;
        const char* correctedTime;
        std::vector<double> curve;
    } expected[] = {
        {"Second",
         "GBR 2",
         10,
         6 / (3636 / 3600.0),
         3504,
         "00:00:58:24",
         {840, 690, 606, 560, 530, 512, 494, 484}},
        {"First",
         "GBR 1",
         16,
         6 / (2940 / 3600.0),
         2940,
         "00:00:49:00",
         {800, 660, 580, 536, 508, 490, 472, 462}},
    };
    for (rapidjson::SizeType i = 0; i < 2; ++i) {
        const auto& b = json["boats"][i];
        const auto& e = expected[i];
        EXPECT_STREQ(b["yachtName"].GetString(), e.yachtName);
        EXPECT_STREQ(b["sailNo"].GetString(), e.sailNo);
        // The implied wind is found to a speed within 0.00001 kn.
        EXPECT_NEAR(b["impliedWind"].GetDouble(), e.impliedWind, 1e-4) << e.yachtName;
        EXPECT_NEAR(b["velocity"].GetDouble(), e.velocity, 1e-9) << e.yachtName;
        EXPECT_NEAR(b["correctedSeconds"].GetDouble(), e.correctedSeconds, 1e-4) << e.yachtName;
        EXPECT_STREQ(b["correctedTime"].GetString(), e.correctedTime);
        // The reported curve is each boat's WL allowances exactly as its certificate gives them.
        std::vector<double> curve;
        for (const auto& h : b["constructedCourseVector"].GetArray())
            curve.push_back(h.GetDouble());
        EXPECT_EQ(curve, e.curve) << e.yachtName;
        EXPECT_STREQ(b["warning"].GetString(), "");
        EXPECT_FALSE(b["error"].GetBool());
        EXPECT_STREQ(b["errorMessage"].GetString(), "");
    }

    const std::string scored = Slurp(out);
    // The scored file records the module version and each boat's corrected time and seconds as
    // attributes.
    EXPECT_NE(scored.find("QVRModuleVersion=\"1.4.0.10\""), std::string::npos) << scored;
    EXPECT_NE(scored.find("boatiwused=\"false\""), std::string::npos) << scored;
    // Only the start of the number is matched, so any decimals written after 3504 do not matter.
    EXPECT_NE(scored.find("correctedTime=\"00:00:58:24\" correctedSeconds=\"3504"),
              std::string::npos)
        << scored;
    EXPECT_NE(scored.find("correctedTime=\"00:00:49:00\" correctedSeconds=\"2940"),
              std::string::npos)
        << scored;
}

TEST_F(ScoreCommandTest, TableSortedByCorrectedTimeAndScoredInPlace) {
    const std::string race = Write("race.xml", kRace);
    ASSERT_EQ(Run({"score", race}), 0) << err_;
    // First (2940 s) ranks above Second (3504 s) although it is listed second in the file. Elapsed
    // 3636 s shows as 00:01:00:36. Without -o the scored document replaces the input.
    EXPECT_EQ(out_,
              "Predefined course WL, distance 6 NM, common wind\n"
              "Rank Sail No      Yacht                         Elapsed  Wind (kn)    Corrected  "
              "Note\n"
              "1    GBR 1        First                     00:00:49:00      16.00  00:00:49:00\n"
              "2    GBR 2        Second                    00:01:00:36      10.00  00:00:58:24\n"
              "Scored document written to " +
                  race + "\n");
    EXPECT_NE(Slurp(race).find("correctedTime=\"00:00:58:24\""), std::string::npos);
    EXPECT_EQ(Files(), (std::vector<std::string>{"race.xml"})) << "no temporary file left";
}

TEST_F(ScoreCommandTest, TableOfAGeneratedRace) {
    const std::string race =
        Write("race.xml", fleetgen::RaceDocument(2, 6, fleetgen::RaceKind::Predefined));
    ASSERT_EQ(Run({"score", race}), 0) << err_;
    std::istringstream lines(out_);
    std::string line;
    std::vector<std::string> corrected;
    while (std::getline(lines, line)) {
        // Only table rows start with a digit, their rank; the course line, the header and the
        // closing line are skipped.
        if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
        // Elapsed, then corrected: the second "dd:hh:mm:ss" of the row.
        std::istringstream cells(line);
        std::string cell;
        int times = 0;
        while (cells >> cell) {
            // A cell of eleven characters with colons at 2 and 5 has the dd:hh:mm:ss shape. times
            // only counts up for such cells, because && stops first, so its second match is the
            // corrected time.
            if (cell.size() == 11 && cell[2] == ':' && cell[5] == ':' && ++times == 2) {
                corrected.push_back(cell);
            }
        }
    }
    ASSERT_EQ(corrected.size(), 6u) << out_;
    // These zero-padded, fixed-width times sort as text in the same order as by duration.
    EXPECT_TRUE(std::is_sorted(corrected.begin(), corrected.end())) << out_;
}

TEST_F(ScoreCommandTest, FailureLeavesEveryFileAsItWas) {
    // A finish time equal to the start time divides by zero.
    std::string text = kRace;
    // The 24-character timestamp after the first finish=" is Second's, so Second's elapsed time
    // becomes zero.
    const size_t finish = text.find("finish=\"");
    text.replace(finish + 8, 24, "2024-06-15T12:00:00.000Z");
    const std::string race = Write("race.xml", text);
    const std::string out = Write("out.xml", "an earlier result\n");
    EXPECT_EQ(Run({"score", race}), 1);
    // The error keeps the exception kind and message and appends the boat's sail number and name.
    EXPECT_EQ(err_, "EZeroDivide: Floating point division by zero (GBR 2 Second)\n");
    EXPECT_EQ(Run({"score", race, "-o", out}), 1);
    EXPECT_EQ(Slurp(race), text);
    EXPECT_EQ(Slurp(out), "an earlier result\n");

    // The boat element is never closed, so the file is not well-formed XML, and the message names
    // the path and an offset.
    Write("race.xml", "<race><boats><boat rms=\"x\"></boats></race>");
    EXPECT_EQ(Run({"score", race, "-o", out}), 1);
    EXPECT_EQ(err_.rfind("Exception: " + race + ": XML parse error at offset ", 0), 0u) << err_;
    EXPECT_EQ(Slurp(out), "an earlier result\n");

    // Scored, but the result cannot replace what stands at the output path: a folder.
    Write("race.xml", kRace);
    // A folder with a file inside stands at the output path. Scoring itself succeeds, but the
    // result cannot replace the folder, and the folder's content stays.
    std::filesystem::create_directory(Path("folder.xml"));
    Write("folder.xml/kept", "kept");
    EXPECT_EQ(Run({"score", race, "-o", Path("folder.xml")}), 1);
    EXPECT_EQ(err_, "Exception: Cannot write \"" + Path("folder.xml") +
                        "\": a folder, not a regular file\n");
    EXPECT_EQ(Slurp(Path("folder.xml/kept")), "kept");
    EXPECT_EQ(Files(), (std::vector<std::string>{"folder.xml", "out.xml", "race.xml"}))
        << "no temporary file left";
}

// kRace with its start and its boats' finish times replaced: "" leaves the attribute out.
std::string RaceWithTimes(const std::string& start, const std::vector<std::string>& finishes) {
    pugi::xml_document doc;
    doc.load_string(kRace);
    pugi::xml_node race = doc.document_element();
    // Removing and re-adding puts start after the race's other attributes.
    race.remove_attribute("start");
    if (!start.empty()) race.append_attribute("start") = start.c_str();
    size_t i = 0;
    for (pugi::xml_node boat : race.child("boats").children("boat")) {
        boat.remove_attribute("finish");
        // Boats beyond the given list, or given "", are left with no finish; prepend keeps finish
        // as the boat's first attribute, as in kRace.
        if (i < finishes.size() && !finishes[i].empty()) {
            boat.prepend_attribute("finish") = finishes[i].c_str();
        }
        ++i;
    }
    std::ostringstream text;
    // The document is saved with pugixml's default format, and the tests write that text as the
    // race file.
    doc.save(text);
    return text.str();
}

// The scored document as the module alone writes it.
std::string ScoredByTheModule(const std::string& text) {
    pugi::xml_document doc;
    doc.load_string(text.c_str());
    // TQVRRace is built on the parsed document's root, and saving doc after Score gives the
    // module's scored document.
    TQVRRace race(doc.document_element());
    race.Score();
    std::ostringstream xml;
    // Two-space indent and UTF-8: the tool's written file must match this text byte for byte.
    doc.save(xml, "  ", pugi::format_default, pugi::encoding_utf8);
    return xml.str();
}

// The module scores every boat, those without a usable finish too, and its document stays as it
// writes it; the tool's table ranks only the boats that finished after the start, lists the others
// after them, marked, and warns about a start time it cannot use.
TEST_F(ScoreCommandTest, BoatsWithoutAUsableFinish) {
    const std::string header =
        "Rank Sail No      Yacht                         Elapsed  Wind (kn)    Corrected  Note\n";
    // In the no-start cases only the warning and the header are given, because rows timed from the
    // zero date are not pinned here. An unranked row has a blank rank, then 36 spaces where
    // elapsed, wind and corrected would stand, then the reason as its note.
    const struct {
        const char* why;
        std::string race;
        std::string table;  // what is printed between the first line and the last
    } cases[] = {
        {"no finish: ranked after the finished boat",
         RaceWithTimes("2024-06-15T12:00:00.000Z", {"", "2024-06-15T12:49:00.000Z"}),
         header +
             "1    GBR 1        First                     00:00:49:00      16.00  00:00:49:00\n"
             "     GBR 2        Second                   " +
             std::string(36, ' ') + "  no finish\n"},
        {"a finish before the start",
         RaceWithTimes("2024-06-15T12:00:00.000Z",
                       {"2024-06-15T11:00:00.000Z", "2024-06-15T12:49:00.000Z"}),
         header +
             "1    GBR 1        First                     00:00:49:00      16.00  00:00:49:00\n"
             "     GBR 2        Second                   " +
             std::string(36, ' ') + "  finish before start\n"},
        {"no start time: a warning, and every finish counts from the zero date",
         RaceWithTimes("", {"2024-06-15T13:00:36.000Z", "2024-06-15T12:49:00.000Z"}),
         "warning: the start time is missing\n" + header},
        {"a start time that cannot be read",
         RaceWithTimes("yesterday", {"2024-06-15T13:00:36.000Z", "2024-06-15T12:49:00.000Z"}),
         "warning: the start time \"yesterday\" cannot be read\n" + header},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string race = Write("race.xml", c.race);
        const std::string out = Path("scored.xml");
        ASSERT_EQ(Run({"score", race, "-o", out}), 0) << err_;
        EXPECT_EQ(Slurp(out), ScoredByTheModule(c.race)) << "the scored document is the module's";
        // The table runs from after the course line to before the closing line. Comparing at most
        // c.table's length lets the no-start cases check just their warning and header.
        const size_t first = out_.find('\n') + 1;
        const size_t last = out_.rfind("Scored document written to ");
        ASSERT_NE(last, std::string::npos) << out_;
        EXPECT_EQ(out_.substr(first, std::min(last - first, c.table.size())), c.table) << out_;

        // Rescoring the same input with --json checks that the report agrees with the table.
        ASSERT_EQ(Run({"score", race, "-o", out, "--json"}), 0) << err_;
        rapidjson::Document json;
        json.Parse(out_.c_str());
        ASSERT_TRUE(json.IsObject()) << out_;
        ASSERT_EQ(json["boats"].Size(), 2u);
        // The report's first warning, if any, must be the one the table starts with; with none,
        // the table must not start with "warning: ".
        const std::string warning = json["warnings"].Empty() ? "" : json["warnings"][0].GetString();
        EXPECT_EQ(c.table.rfind("warning: " + warning, 0) == 0, !warning.empty()) << warning;
        for (const auto& b : json["boats"].GetArray()) {
            const std::string finish = b["finish"].GetString();
            // Only boats whose finish is "finished" get an integer rank; for the others the finish
            // string is the note printed at the end of their row.
            const bool ranked = finish == "finished";
            EXPECT_EQ(b["rank"].IsInt(), ranked) << finish;
            if (!ranked) {
                EXPECT_NE(c.table.find("  " + finish + "\n"), std::string::npos) << finish;
            }
        }
    }
}

// A failure that ends the whole run and belongs to one boat names it: the kind and message stay,
// and nothing is written.
TEST_F(ScoreCommandTest, WholeRunFailuresNameTheBoat) {
    std::string noCertificate = kRace;
    // Renaming the first rms attribute leaves Second without a certificate, so it has no sail
    // number or name, and the error names it by position as boat 1.
    noCertificate.replace(noCertificate.find("rms='"), 5, "ignored='");
    const struct {
        const char* why;
        std::string race;
        std::string error;
    } cases[] = {
        {"a finish equal to the start",
         RaceWithTimes("2024-06-15T12:00:00.000Z",
                       {"2024-06-15T12:00:00.000Z", "2024-06-15T12:49:00.000Z"}),
         "EZeroDivide: Floating point division by zero (GBR 2 Second)\n"},
        {"the second boat finishing with the start",
         RaceWithTimes("2024-06-15T12:00:00.000Z",
                       {"2024-06-15T13:00:36.000Z", "2024-06-15T12:00:00.000Z"}),
         "EZeroDivide: Floating point division by zero (GBR 1 First)\n"},
        {"a boat without a certificate has neither sail number nor name", noCertificate,
         "EQVRException: The boat has no wind speeds (boat 1)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string race = Write("race.xml", c.race);
        // A failed run prints nothing on standard output and, although it would score in place,
        // leaves the race file unchanged.
        EXPECT_EQ(Run({"score", race}), 1);
        EXPECT_EQ(err_, c.error);
        EXPECT_EQ(out_, "");
        EXPECT_EQ(Slurp(race), c.race);
    }
}

}  // namespace
}  // namespace qvr::cli
