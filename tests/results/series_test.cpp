/*
 * Tests series scoring and the series file. ScoreSeries ranks boats across hand-built SeriesRace
 * lists, applying places, ties, scoring codes, entries, discards and tie-breaks. The series file
 * layer parses and writes definitions, resolves race paths and scores each race file in memory.
 * Race builds a SeriesRace from Finisher rows and reads every code through ReadBoatCode from a
 * small boat node, so codes are read as a race document's boats are. Line holds the expected rank,
 * score texts, total and net. Output checks read the CSV back and load the HTML page with pugixml.
 */
#include "results/series.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "results/published_series.h"
#include "tests/results/csv_reader.h"
#include "tests/results/race_fixture.h"
#include "tests/support/error_of.h"
#include "tests/support/files.h"

namespace qvr {
namespace {

using testing::ErrorOf;

// A boat in a hand-worked race: its corrected time (none: no finish time) and its code.
struct Finisher {
    const char* yacht;
    std::optional<double> corrected;
    // An empty code means none. `points` is only written for RDG.
    const char* code = "";
    double points = 0;  // for RDG
};

// The race's File is "race.xml", which is the name error messages quote, as in "race 1
// (race.xml)".
SeriesRace Race(const std::vector<Finisher>& boats) {
    SeriesRace race;
    race.File = "race.xml";
    for (const Finisher& f : boats) {
        RaceBoat& b = race.Boats.emplace_back();
        b.YachtName = f.yacht;
        // Sail number and identity number follow the name's first letter, in its letter case.
        const int letter = std::toupper(static_cast<unsigned char>(f.yacht[0]));
        const bool small = std::islower(static_cast<unsigned char>(f.yacht[0]));
        b.SailNo = (small ? "ger " : "GER ") + std::to_string(letter);
        b.BIN = (small ? "bin-" : "BIN-") + std::to_string(letter);
        // A boat without a corrected time is not finished and keeps 0 seconds.
        b.Finished = f.corrected.has_value();
        b.CorrectedSeconds = f.corrected.value_or(0);
        pugi::xml_document doc;
        pugi::xml_node node = doc.append_child("boat");
        node.append_attribute("code") = f.code;
        node.append_attribute("points") = f.points;
        // The node carries the code and points as attributes, and ReadBoatCode turns them into the
        // boat's Code.
        b.Code = ReadBoatCode(node, 0);
    }
    return race;
}

// A boat's line of the results: rank, the race scores as published, total and net.
struct Line {
    const char* yacht;
    int rank;
    const char* scores;  // ScoreText of each race, separated by blanks
    double total, net;
};

// Joins each race's ScoreText with single blanks. Discarded scores show in parentheses in the
// expected texts.
std::string Scores(const SeriesBoat& b) {
    std::string text;
    for (const RaceScore& s : b.Scores) text += (text.empty() ? "" : " ") + ScoreText(s);
    return text;
}

// In the first case, corrected times count to the second. Bravo 3699.6 and Charlie 3700.4 both
// count as 3700 and share places 2 and 3, so each scores 2.5. Echo, Fox and Golf all count as 3900
// and share places 5 to 7, so each scores 6 and ranks 5.
TEST(Series, HandWorkedSeries) {
    const struct {
        const char* why;
        std::vector<std::vector<Finisher>> races;
        DiscardRule discards;
        std::optional<int> entries;
        std::vector<Line> expected;  // in rank order
    } cases[] = {
        {"ties within a race share the average of their places; corrected times count to the "
         "second",
         {{{"Alpha", 3600}, {"Bravo", 3699.6}, {"Charlie", 3700.4}, {"Delta", 3800},
           {"Echo", 3900}, {"Fox", 3900.2}, {"Golf", 3899.5}}},
         {},
         {},
         {{"Alpha", 1, "1", 1, 1},
          {"Bravo", 2, "2.5", 2.5, 2.5},
          {"Charlie", 2, "2.5", 2.5, 2.5},
          {"Delta", 4, "4", 4, 4},
          {"Echo", 5, "6", 6, 6},
          {"Fox", 5, "6", 6, 6},
          {"Golf", 5, "6", 6, 6}}},
        {"a disqualified finisher takes no place: the boats behind move up; it scores entries + 1",
         {{{"Alpha", 3600, "DSQ"}, {"Bravo", 3700}, {"Charlie", 3800}, {"Delta", {}, "DNS"}}},
         {},
         {},
         {{"Bravo", 1, "1", 1, 1},
          {"Charlie", 2, "2", 2, 2},
          {"Alpha", 3, "DSQ 5", 5, 5},
          {"Delta", 3, "DNS 5", 5, 5}}},
        {"OCS, UFD, BFD, DNE and DGM take no place either, finish time or not",
         {{{"Alpha", 3600, "OCS"}, {"Bravo", 3610, "UFD"}, {"Charlie", 3620, "BFD"},
           {"Delta", 3630, "DNE"}, {"Echo", 3640, "dgm"}, {"Fox", 3650}}},
         {},
         {},
         {{"Fox", 1, "1", 1, 1},
          {"Alpha", 2, "OCS 7", 7, 7},
          {"Bravo", 2, "UFD 7", 7, 7},
          {"Charlie", 2, "BFD 7", 7, 7},
          {"Delta", 2, "DNE 7", 7, 7},
          {"Echo", 2, "DGM 7", 7, 7}}},
        {"redress keeps its place and scores the points given; nobody moves up",
         {{{"Alpha", 3600}, {"Bravo", 3700, "RDG", 1.5}, {"Charlie", 3800}, {"Delta", {}, "RDG", 2}}},
         {},
         {},
         {{"Alpha", 1, "1", 1, 1},
          {"Bravo", 2, "RDG 1.5", 1.5, 1.5},
          {"Delta", 3, "RDG 2", 2, 2},
          {"Charlie", 4, "3", 3, 3}}},
        {"an entry missing from a race is DNC; a boat in the race without a finish or a code DNF; "
         "boats match ignoring letter case",
         {{{"Alpha", 3600}, {"Bravo", 3700}, {"Charlie", 3800}},
          {{"BRAVO", 3600}, {"alpha", {}}}},
         {},
         {},
         {{"Bravo", 1, "2 1", 3, 3},
          {"Alpha", 2, "1 DNF 4", 5, 5},
          {"Charlie", 3, "3 DNC 4", 7, 7}}},
        {"entries given: more boats entered than ever raced",
         {{{"Alpha", 3600}, {"Bravo", {}, "RET"}}},
         {},
         10,
         {{"Alpha", 1, "1", 1, 1}, {"Bravo", 2, "RET 11", 11, 11}}},
        {"the worst score is discarded, but a DNE must stay and the next worst goes",
         {{{"Alpha", 3600}, {"Bravo", 3700, "DNE"}, {"Charlie", 3800}},
          {{"Alpha", 3700}, {"Bravo", 3800}, {"Charlie", 3600, "DSQ"}}},
         {{2, 1}},
         {},
         {{"Alpha", 1, "(1) 1", 2, 1},
          {"Charlie", 2, "2 (DSQ 4)", 6, 2},
          {"Bravo", 3, "DNE 4 (2)", 6, 4}}},
        {"first tie-break: the counted scores best first, the first difference decides",
         {{{"Alpha", 3600}, {"Bravo", 3700}, {"Charlie", 3800}, {"Delta", 3900}},
          {{"Charlie", 3600}, {"Bravo", 3700}, {"Alpha", 3800}, {"Delta", 3900}},
          {{"Charlie", 3600}, {"Alpha", 3700}, {"Bravo", 3700.2}, {"Delta", 3900}}},
         {},
         {},
         {{"Charlie", 1, "3 1 1", 5, 5},
          {"Alpha", 2, "1 3 2.5", 6.5, 6.5},
          {"Bravo", 3, "2 2 2.5", 6.5, 6.5},
          {"Delta", 4, "4 4 4", 12, 12}}},
        {"second tie-break: the last race, then the one before, discarded scores included",
         {{{"Alpha", 3600}, {"Bravo", 3700}, {"Charlie", 3800}, {"Delta", 3900}},
          {{"Bravo", 3600}, {"Alpha", 3700}, {"Charlie", 3800}, {"Delta", 3900}},
          {{"Charlie", 3600}, {"Delta", 3700}, {"Alpha", 3800}, {"Bravo", 3900}}},
         {{3, 1}},
         {},
         {{"Alpha", 1, "1 2 (3)", 6, 3},
          {"Bravo", 2, "2 1 (4)", 7, 3},
          {"Charlie", 3, "(3) 3 1", 7, 4},
          {"Delta", 4, "(4) 4 2", 10, 6}}},
        {"boats level after both tie-breaks share the rank",
         {{{"Alpha", 3600}, {"Bravo", 3600.3}, {"Charlie", 3700}},
          {{"Alpha", 3600}, {"Bravo", 3600}, {"Charlie", 3700}}},
         {},
         {},
         {{"Alpha", 1, "1.5 1.5", 3, 3},
          {"Bravo", 1, "1.5 1.5", 3, 3},
          {"Charlie", 3, "3 3", 6, 6}}},
    };
    // With four boats, a boat that takes no place scores 4 + 1 = 5. In the DNC case three boats
    // entered, so DNC and DNF score 4. Passing 10 entries makes RET score 11. Redress keeps RDG
    // boats at their places with their given points, so Charlie ranks 4th.
    for (const auto& c : cases) {
        std::vector<SeriesRace> races;
        for (const auto& r : c.races) races.push_back(Race(r));
        // In the discard case one score of two is dropped. Bravo's DNE 4 cannot be, so its 2 goes
        // and the net is 4. Charlie drops DSQ 4, giving net 2.
        const SeriesResults s = ScoreSeries(races, c.discards, c.entries);
        ASSERT_EQ(s.Boats.size(), c.expected.size()) << c.why;
        for (size_t k = 0; k < c.expected.size(); ++k) {
            // In the first tie-break, Alpha and Bravo both total 6.5. Sorted best first, Alpha has
            // 1, 2.5, 3 and Bravo 2, 2, 2.5, so Alpha's 1 wins. In the second, Alpha and Bravo
            // both net 3 with counted scores 1 and 2. The last race decides: Alpha 3 against Bravo
            // 4.
            const Line& e = c.expected[k];
            const SeriesBoat& b = s.Boats[k];
            EXPECT_EQ(b.YachtName, e.yacht) << c.why << ", line " << k + 1;
            EXPECT_EQ(b.Rank, e.rank) << c.why << ", " << e.yacht;
            EXPECT_EQ(Scores(b), e.scores) << c.why << ", " << e.yacht;
            EXPECT_EQ(b.Total, e.total) << c.why << ", " << e.yacht;
            EXPECT_EQ(b.Net, e.net) << c.why << ", " << e.yacht;
        }
    }
}

TEST(Series, DiscardThresholds) {
    const DiscardRule rule = {{4, 1}, {8, 2}};
    const struct {
        int sailed, discards;
    } cases[] = {{0, 0}, {1, 0}, {3, 0}, {4, 1}, {7, 1}, {8, 2}, {20, 2}};
    // DiscardsFor takes the discards of the largest threshold not above the races sailed, so 7
    // races give 1 and 20 give 2.
    for (const auto& c : cases) EXPECT_EQ(DiscardsFor(rule, c.sailed), c.discards) << c.sailed;
    EXPECT_EQ(DiscardsFor({}, 10), 0);

    // One boat through four races: below the threshold everything counts.
    std::vector<SeriesRace> races;
    // Alpha wins each of three races and Bravo is second each time.
    for (double t : {3700.0, 3800.0, 3900.0}) races.push_back(Race({{"Alpha", 3600}, {"Bravo", t}}));
    const SeriesResults three = ScoreSeries(races, rule, {});
    EXPECT_EQ(three.DiscardsApplied, 0);
    EXPECT_EQ(Scores(three.Boats[1]), "2 2 2");
    // In a fourth race with Bravo alone, Alpha scores DNC 3 (two entries + 1), and that score is
    // discarded. Bravo's worst score, 2, occurs three times. The first one goes, leaving a net of
    // 2 + 2 + 1 = 5.
    races.push_back(Race({{"Bravo", 3600}}));
    const SeriesResults four = ScoreSeries(races, rule, {});
    EXPECT_EQ(four.DiscardsApplied, 1);
    EXPECT_EQ(Scores(four.Boats[0]), "1 1 1 (DNC 3)");
    EXPECT_EQ(Scores(four.Boats[1]), "(2) 2 2 1") << "of equal worst scores the earlier race's";
    EXPECT_EQ(four.Boats[1].Net, 5);
}

TEST(Series, WhatCannotBeScored) {
    // "ALPHA" matches "Alpha" ignoring letter case. It is the second boat, counted from 1, and its
    // sail number is GER 65.
    std::vector<SeriesRace> twice = {Race({{"Alpha", 3600}, {"ALPHA", 3700}})};
    EXPECT_EQ(ErrorOf([&] { ScoreSeries(twice, {}, {}); }),
              "Exception: race 1 (race.xml): boat 2 (GER 65 ALPHA) is in the race twice");
    std::vector<SeriesRace> three = {Race({{"Alpha", 3600}, {"Bravo", 3700}, {"Charlie", 1}})};
    // Three boats sailed, but only 2 entries were given.
    EXPECT_EQ(ErrorOf([&] { ScoreSeries(three, {}, 2); }),
              "Exception: the series gives 2 entries, but 3 boats sailed");
}

TEST(SeriesFile, DiscardRuleText) {
    const struct {
        const char* text;
        const char* error;  // empty: reads
        DiscardRule rule;
    } cases[] = {
        {"", "", {}},
        {"4:1, 8:2", "", {{4, 1}, {8, 2}}},
        {" 8:2 4:1,", "", {{4, 1}, {8, 2}}},
        {"4", "EConvertError: discard rule: \"4\" is not races sailed and discards, such as 4:1", {}},
        {"4:x", "EConvertError: discard rule: \"4:x\" is not races sailed and discards, such as 4:1",
         {}},
        {"0:0", "EConvertError: discard rule: 0:0: races sailed must be at least 1", {}},
        {"3:-1", "EConvertError: discard rule: 3:-1: discards cannot be negative", {}},
        {"3:3", "EConvertError: discard rule: 3:3: a boat must keep at least one score", {}},
    };
    for (const auto& c : cases) {
        // An empty error marks a text that parses. Blanks and a trailing comma are accepted, and
        // the rule comes back ordered by races sailed.
        if (*c.error) {
            EXPECT_EQ(ErrorOf([&] { ParseDiscardRule(c.text); }), c.error) << c.text;
        } else {
            EXPECT_EQ(ParseDiscardRule(c.text), c.rule) << c.text;
        }
    }
    EXPECT_EQ(DiscardRuleText({{4, 1}, {8, 2}}), "4:1, 8:2");
    EXPECT_EQ(DescribeDiscardRule({{4, 1}, {8, 2}}), "1 discard from 4 races sailed, 2 from 8");
    EXPECT_EQ(DescribeDiscardRule({}), "no discards");
}

// Discard keys are read as numbers and ordered. The unknown member "club" is kept as compact JSON
// text and written back with the definition.
TEST(SeriesFile, ReadsWhatItWritesAndKeepsWhatItDoesNotKnow) {
    const SeriesDefinition s = ParseSeries(
        R"({"name": "Autumn", "club": {"id": [1, 2]}, "races": ["a.xml", "sub/b.xml"],
            "discards": {"8": 2, "4": 1}, "entries": 12})",
        "s.qvrseries");
    EXPECT_EQ(s.Name, "Autumn");
    EXPECT_EQ(s.Races, (std::vector<std::string>{"a.xml", "sub/b.xml"}));
    EXPECT_EQ(s.Discards, (DiscardRule{{4, 1}, {8, 2}}));
    EXPECT_EQ(s.Entries, 12);
    const std::string written = SeriesJson(s);
    const SeriesDefinition back = ParseSeries(written, "s.qvrseries");
    EXPECT_EQ(back.Races, s.Races);
    EXPECT_EQ(back.Discards, s.Discards);
    EXPECT_EQ(back.Entries, s.Entries);
    ASSERT_EQ(back.OtherMembers.size(), 1u);
    EXPECT_EQ(back.OtherMembers[0].first, "club");
    EXPECT_EQ(back.OtherMembers[0].second, R"({"id":[1,2]})");
}

TEST(SeriesFile, SaysWhatIsWrongAndWhere) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"[1]", "Exception: s.qvrseries: a series file holds one JSON object"},
        {"{\"races\": [", "Exception: s.qvrseries: Invalid JSON at offset 11: Invalid value."},
        {"{}", "Exception: s.qvrseries: the series has no \"races\""},
        {R"({"races": "a.xml"})", "Exception: s.qvrseries: \"races\" must be a list of race files"},
        {R"({"races": [""]})", "Exception: s.qvrseries: \"races\" must be a list of race files"},
        {R"({"races": [], "name": 3})", "Exception: s.qvrseries: \"name\" must be a text"},
        {R"({"races": [], "entries": 0})",
         "Exception: s.qvrseries: \"entries\" must be a whole number of at least 1"},
        {R"({"races": [], "discards": {"x": 1}})",
         "Exception: s.qvrseries: \"discards\" must be an object of races sailed and discards, "
         "such as {\"4\": 1}"},
        {R"({"races": [], "discards": {"2": 2}})",
         "Exception: s.qvrseries: \"discards\" 2: a boat must keep at least one score"},
    };
    for (const auto& c : cases) {
        // Every message begins with the series file's name, then says which member is wrong.
        EXPECT_EQ(ErrorOf([&] { ParseSeries(c.text, "s.qvrseries"); }), c.error) << c.text;
    }
}

TEST(SeriesFile, RacePathsAreRelativeToTheSeriesFile) {
    // A relative race path is joined to the folder of the series file. An absolute path is kept as
    // it is.
    EXPECT_EQ(RaceFilePath("/club/2024/autumn.qvrseries", "races/r1.xml"),
              "/club/2024/races/r1.xml");
    EXPECT_EQ(RaceFilePath("/club/2024/autumn.qvrseries", "/elsewhere/r1.xml"), "/elsewhere/r1.xml");
    // StoredRacePath turns a race path into one relative to the series file's folder, going up
    // with ".." where the two share a folder.
    EXPECT_EQ(StoredRacePath("/club/2024/autumn.qvrseries", "/club/2024/races/r1.xml"),
              "races/r1.xml");
    EXPECT_EQ(StoredRacePath("/club/2024/autumn.qvrseries", "/club/2023/r1.xml"), "../2023/r1.xml");
    EXPECT_EQ(StoredRacePath("/club/2024/autumn.qvrseries", "/srv/r1.xml"), "/srv/r1.xml")
        << "no way up to the root and down again";
}

// Races written as the editor writes them, scored from their files in memory: the files stay as
// they were, a code in a file takes the boat out of the places.
TEST(SeriesFile, ScoresEveryRaceInMemory) {
    namespace fs = std::filesystem;
    const fs::path folder = TempPath("series");
    fs::create_directories(folder / "races");
    using testing::Boat;
    // Race 1 has three boats. Race 2 has two, and boat 1 is disqualified there.
    const std::string r1 = testing::RaceXml({Boat(0, 3500), Boat(1, 3882), Boat(2, 4300)});
    testing::RaceSetup second;
    second.name = "Second race";
    const std::string r2 = testing::RaceXml(
        {Boat(0, 3500), testing::Coded(Boat(1, 3300), "DSQ")}, second);
    {
        std::ofstream(folder / "races/r1.xml") << r1;
        std::ofstream(folder / "races/r2.xml") << r2;
    }
    const std::string series = (folder / "autumn.qvrseries").string();
    // The definition lists both races by relative path, with a rule of 1 discard from 2 races.
    WriteSeriesFile(series, {"", {"races/r1.xml", "races/r2.xml"}, {{2, 1}}, {}, {}});

    const SeriesResults s = ScoreSeriesFile(series);
    EXPECT_EQ(Slurp((folder / "races/r1.xml").string()), r1) << "the race file is not written";
    EXPECT_EQ(Slurp((folder / "races/r2.xml").string()), r2);
    EXPECT_EQ(s.Name, "autumn") << "the file's name when the series gives none";
    ASSERT_EQ(s.Races.size(), 2u);
    EXPECT_EQ(RaceTitle(s.Races[1]), "Second race (races/r2.xml)");
    // Entries count the distinct boats of all races, which is 3.
    EXPECT_EQ(s.Entries, 3);
    ASSERT_EQ(s.Boats.size(), 3u);
    const auto records = testing::ReadCsv(SeriesCsv(s));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0], (std::vector<std::string>{"rank", "sail number", "yacht", "class", "R1",
                                                    "R2", "total", "net"}));
    bool disqualified = false;
    // Column 5 is R2. DSQ and DNC there both score 3 + 1 = 4, the worst of two races, so each is
    // the discarded score.
    for (size_t k = 1; k < records.size(); ++k) {
        if (records[k][1] == Boat(1, 0).boat.sailNo) {
            EXPECT_EQ(records[k][5], "(DSQ 4)") << "the worst score, discarded";
            disqualified = true;
        }
        if (records[k][1] == Boat(2, 0).boat.sailNo) {
            EXPECT_EQ(records[k][5], "(DNC 4)");
        }
    }
    EXPECT_TRUE(disqualified);

    // Race 2 is replaced by a boat with a certificate that cannot be read. The error is prefixed
    // with the race number and its stored path.
    std::ofstream(folder / "races/r2.xml") << "<race><boats><boat rms='{'/></boats></race>";
    const std::string error = ErrorOf([&] { ScoreSeriesFile(series); });
    EXPECT_EQ(error.rfind("Exception: race 2 (races/r2.xml): ", 0), 0u) << error;
    fs::remove_all(folder);
}

TEST(SeriesFile, PageEscapesEveryName) {
    // Both the yacht name and the race name carry markup that must come out as text.
    std::vector<SeriesRace> races = {Race({{"<b>Tom & Jerry</b>", 3600}, {"Bravo", 3700}})};
    races[0].Name = "Cup <i>1</i>";
    SeriesResults s = ScoreSeries(races, {}, {});
    s.Name = "Autumn & \"Winter\"";
    const std::string html = SeriesHtml(s);
    pugi::xml_document page;
    ASSERT_TRUE(page.load_string(html.c_str())) << html;
    EXPECT_STREQ(page.select_node("//h1").node().child_value(), "Autumn & \"Winter\"");
    bool named = false;
    for (const auto& td : page.select_nodes("//td")) {
        named = named || std::string(td.node().child_value()) == "<b>Tom & Jerry</b>";
    }
    EXPECT_TRUE(named) << "the name as text, not markup";
    EXPECT_TRUE(page.select_nodes("//i").empty());
    // The results table holds one row per boat, 2 here.
    EXPECT_EQ(page.select_nodes("//table[@class='results']/tbody/tr").size(), 2u);
}

}  // namespace
}  // namespace qvr
