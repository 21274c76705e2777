/*
 * Tests how a scored race is published. ReadPublishedResults reads the stored results of a race
 * document into a PublishedResults, and ResultsCsv and ResultsHtml render that as CSV text or as
 * an HTML page. Each test builds a race with the fixture and scores it through ScoredRace before
 * reading. The CSV is then parsed back with ReadCsv, or the page is loaded with pugixml and
 * queried by XPath, so fields are compared as a reader would see them. Reading requires a race
 * whose stored results are complete and carry the module's mark. Hostile names check that markup,
 * quotes, commas and line breaks come out as text.
 */
#include "results/published_results.h"

#include <gtest/gtest.h>

#include "engine/errors.h"
#include "engine/number_format.h"
#include "engine/race.h"
#include "engine/race_document.h"
#include "results/csv.h"
#include "tests/results/csv_reader.h"
#include "tests/results/race_fixture.h"
#include "tests/support/error_of.h"

namespace qvr {
namespace {

using testing::Boat;
using testing::Entry;
using testing::RaceSetup;

// A race scored by the module, as `qvr score` and the race editor leave it.
void ScoredRace(pugi::xml_document& doc, const std::vector<Entry>& boats,
                const RaceSetup& setup = {}) {
    // BuildRace writes the document, and TQVRRace wraps its root element. Score stores the results
    // into those same nodes, so the caller's `doc` holds the scored attributes afterwards.
    testing::BuildRace(doc, boats, setup);
    TQVRRace race(doc.document_element());
    race.Score();
}

// A fleet with names that markup and CSV must carry safely, and a boat without a finish.
std::vector<Entry> HostileFleet() {
    // Boat 2 gets no elapsed time, so its entry has no finish. Boat 1's 3882 s is 1 h 4 min 42 s,
    // which the CSV test expects as 00:01:04:42.
    std::vector<Entry> boats = {Boat(0, 3500), Boat(1, 3882), Boat(2, std::nullopt), Boat(3, 5400)};
    boats[1].boat.yachtName = "Tom & Jerry's <b>\"Best\"</b>, II";
    boats[1].boat.sailNo = "<GER> 1";
    boats[3].boat.yClass = "Grünspecht 40\nline two";
    return boats;
}

// Steps along the siblings from the row's first child. The row must have more than `column`
// children for the result to mean anything.
std::string Cell(pugi::xml_node row, int column) {
    pugi::xml_node cell = row.first_child();
    for (int i = 0; i < column; ++i) cell = cell.next_sibling();
    return cell.child_value();
}

// Each case breaks a race in one way: never scored, a boat whose stored result was taken off, the
// module's version mark removed, or no boats at all. Every case must end in the same message.
TEST(PublishedResults, AnUnscoredRaceIsRefused) {
    const struct {
        const char* why;
        void (*spoil)(pugi::xml_node race);
    } cases[] = {
        {"never scored", nullptr},
        {"scored, then a boat added by hand",
         [](pugi::xml_node race) {
             // The copied boat loses correctedSeconds, so one boat of an otherwise scored race has
             // no stored result.
             race.child("boats")
                 .append_copy(race.child("boats").first_child())
                 .remove_attribute("correctedSeconds");
         }},
        {"results without the module's mark",
         [](pugi::xml_node race) { race.remove_attribute("QVRModuleVersion"); }},
        {"no boats", [](pugi::xml_node race) { race.remove_child("boats"); }},
    };
    for (const auto& c : cases) {
        pugi::xml_document doc;
        // A null `spoil` marks the case that is built but never scored.
        if (c.spoil) {
            ScoredRace(doc, {Boat(0, 3500), Boat(1, 3882)});
            c.spoil(doc.document_element());
        } else {
            testing::BuildRace(doc, {Boat(0, 3500), Boat(1, 3882)});
        }
        // ErrorOf returns the thrown exception as its class name and message, which is the form
        // the expected text takes.
        EXPECT_EQ(testing::ErrorOf([&] { ReadPublishedResults(doc.document_element()); }),
                  "Exception: the race has not been scored")
            << c.why;
    }
}

TEST(PublishedResults, CsvReadsBackFieldByField) {
    pugi::xml_document doc;
    ScoredRace(doc, HostileFleet());
    // A second TQVRRace over the already scored document exposes the stored attributes. The
    // expected corrected fields are computed from these rather than written out as numbers.
    TQVRRace module(doc.document_element());  // the stored results, read back
    auto stored = [&](int i, const char* name) {
        return module.Boats(i).Node().attribute(name).as_double();
    };
    // One header record plus one record per boat gives 5 records for the four boats.
    const auto records = testing::ReadCsv(ResultsCsv(ReadPublishedResults(doc.document_element())));

    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0], (std::vector<std::string>{"rank", "sail number", "yacht", "class",
                                                    "elapsed", "elapsed seconds", "corrected",
                                                    "corrected seconds", "implied wind", "note"}));
    // Silver Spirit (renamed) saves her time on North Wave on the constructed course.
    EXPECT_EQ(records[1],
              (std::vector<std::string>{
                  "1", "<GER> 1", "Tom & Jerry's <b>\"Best\"</b>, II", "Corsair 42", "00:01:04:42",
                  "3882", FormatCorrectedTime(stored(1, "correctedSeconds")),
                  FloatToStr(ExportedSeconds(stored(1, "correctedSeconds"))),
                  module.Boats(1).Node().attribute("impliedWind").value(), ""}));
    // North Wave's 3500 s is 58 min 20 s.
    EXPECT_EQ(records[2][0], "2");
    EXPECT_EQ(records[2][2], "North Wave");
    EXPECT_EQ(records[2][4], "00:00:58:20");
    EXPECT_EQ(records[2][6], "00:00:58:20") << "the scratch boat keeps her elapsed time";
    EXPECT_EQ(records[3][2], "Golden Comet");
    // The line break inside the class name survives CSV quoting and reads back unchanged.
    EXPECT_EQ(records[3][3], "Grünspecht 40\nline two");
    // The boat without a finish comes last with no rank, every time field empty, and the note "no
    // finish".
    EXPECT_EQ(records[4], (std::vector<std::string>{"", "ESP 1002", "Golden Comet", "Marlin 36", "",
                                                    "", "", "", "", "no finish"}));
}

// Names that need quoting only for their quotes, or not at all, read back as they were typed.
TEST(PublishedResults, CsvNamesReadBackAsTyped) {
    const struct {
        std::string yachtName;
        const char* why;
    } cases[] = {
        {"\"Sea\" Fox & Co", "quotes and no comma"},
        {"Sea \"Fox\"", "a quote at the end"},
        {"Sea Fox, II", "a comma and no quote"},
        {"Sea Fox", "nothing to quote"},
    };
    // Only boat 0 is renamed each time, and the race is scored afresh for every case.
    for (const auto& c : cases) {
        std::vector<Entry> boats = {Boat(0, 3500), Boat(1, 3882)};
        boats[0].boat.yachtName = c.yachtName;
        pugi::xml_document doc;
        ScoredRace(doc, boats);
        const auto records =
            testing::ReadCsv(ResultsCsv(ReadPublishedResults(doc.document_element())));
        ASSERT_EQ(records.size(), 3u) << c.why;
        // The check does not rely on the renamed boat ranking first, so either of the two boat
        // records may hold it.
        const bool first = records[1][2] == c.yachtName || records[2][2] == c.yachtName;
        EXPECT_TRUE(first) << c.why << ": " << records[1][2] << " / " << records[2][2];
    }
}

TEST(PublishedResults, HtmlPageIsWellFormedWithEveryNameEscaped) {
    RaceSetup setup;
    setup.name = "Cup <script>alert(\"x\")</script> & 'Co'";
    pugi::xml_document doc;
    ScoredRace(doc, HostileFleet(), setup);
    const PublishedResults results = ReadPublishedResults(doc.document_element());
    const std::string html = ResultsHtml(results);

    // Loading the page as XML proves it is well formed: a stray `<` or an unescaped attribute
    // quote from a name would make the parse fail.
    pugi::xml_document page;
    const pugi::xml_parse_result parsed = page.load_string(html.c_str());
    ASSERT_TRUE(parsed) << parsed.description() << " at " << parsed.offset << "\n" << html;
    // pugixml takes a bare ampersand as text: the page itself must hold the reference.
    EXPECT_NE(html.find(">Tom &amp; Jerry&#39;s &lt;b&gt;&quot;Best&quot;&lt;/b&gt;, II<"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("Cup &lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;Co&#39;"),
              std::string::npos);
    // rfind from position 0 only matches at the start, so the page must open with the doctype
    // line.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_STREQ(page.select_node("/html/head/meta").node().attribute("charset").value(), "utf-8");
    EXPECT_EQ(page.select_node("/html/head/title").node().child_value(), setup.name);
    EXPECT_EQ(page.select_node("/html/body/h1").node().child_value(), setup.name);
    // No script or b element may exist, which proves the tags in the race and yacht names stayed
    // text.
    EXPECT_TRUE(page.select_nodes("//script").empty());
    EXPECT_TRUE(page.select_nodes("//b").empty());

    // The race facts table has one label/value row each for start, method, distance and wind.
    // Distance 6 NM is the fixture's two legs of 3 NM. The start is the fixture's 13:05:00.
    const pugi::xpath_node_set facts = page.select_nodes("//table[@class='race']/tr");
    ASSERT_EQ(facts.size(), 4u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Start", "2024-06-15 13:05:00"},
        {"Method", "Constructed course, common wind"},
        {"Distance", "6 NM"},
        {"Wind", FormatFixed(results.WindKnots, 2) + " kn"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Cell(facts[i].node(), 0), expected[i].first);
        EXPECT_EQ(Cell(facts[i].node(), 1), expected[i].second);
    }

    // Header titles are compared in column order, which also fixes the cell positions used below.
    const pugi::xpath_node_set header = page.select_nodes("//thead/tr/th");
    std::vector<std::string> titles;
    for (const auto& th : header) titles.push_back(th.node().child_value());
    EXPECT_EQ(titles, (std::vector<std::string>{"Rank", "Sail No", "Yacht", "Class", "Elapsed",
                                                "Corrected", "Implied wind (kn)", "Note"}));
    // Rows follow rank order: rows[0] is the renamed winner, and rows[3] is the boat without a
    // finish.
    const pugi::xpath_node_set rows = page.select_nodes("//tbody/tr");
    ASSERT_EQ(rows.size(), 4u);
    const pugi::xml_node hostile = rows[0].node();
    EXPECT_EQ(Cell(hostile, 0), "1");
    EXPECT_EQ(Cell(hostile, 1), "<GER> 1");
    EXPECT_EQ(Cell(hostile, 2), "Tom & Jerry's <b>\"Best\"</b>, II");
    EXPECT_EQ(Cell(hostile, 4), "00:01:04:42");
    // Implied wind is printed with two decimals, so the expected text is formatted the same way
    // from the read results.
    EXPECT_EQ(Cell(hostile, 6), FormatFixed(results.Rows[0].ImpliedWind, 2));
    EXPECT_EQ(Cell(rows[2].node(), 3), "Grünspecht 40 line two") << "no line break in a cell";
    EXPECT_EQ(Cell(rows[3].node(), 0), "");
    EXPECT_EQ(Cell(rows[3].node(), 5), "");
    EXPECT_EQ(Cell(rows[3].node(), 7), "no finish");
    // A readable start gives no warning paragraph.
    EXPECT_TRUE(page.select_nodes("//p[@class='warning']").empty());
}

// setup.start.reset() writes the race without a start. The warning is read into
// results.Race.Warnings, and the page shows it with a "Warning: " prefix.
TEST(PublishedResults, AStartThatCannotBeReadIsWarnedOf) {
    RaceSetup setup;
    setup.start.reset();
    pugi::xml_document doc;
    ScoredRace(doc, {Boat(0, 3500), Boat(1, 3882)}, setup);
    const PublishedResults results = ReadPublishedResults(doc.document_element());
    EXPECT_EQ(results.Race.Warnings, std::vector<std::string>{"the start time is missing"});
    pugi::xml_document page;
    ASSERT_TRUE(page.load_string(ResultsHtml(results).c_str()));
    EXPECT_STREQ(page.select_node("//p[@class='warning']").node().child_value(),
                 "Warning: the start time is missing");
}

// A boat with a code is listed after the ranked boats with its code and no times; a disqualified
// winner gives its place up, so everyone behind it moves up, while redress keeps its place.
TEST(PublishedResults, BoatsWithACodeComeAfterTheRankedAndTheOthersMoveUp) {
    // The plain race is scored first. Its ranking decides which boats get codes, so the test does
    // not depend on knowing that order in advance.
    const std::vector<Entry> fleet = {Boat(0, 3500), Boat(1, 3882), Boat(2, 4300), Boat(3, 3950)};
    pugi::xml_document plain;
    ScoredRace(plain, fleet);
    const PublishedResults before = ReadPublishedResults(plain.document_element());
    std::vector<std::string> order;  // sail numbers, winner first
    for (const ResultRow& row : before.Rows) order.push_back(row.SailNo);
    // Maps a sail number to the boat's position in the fleet. It returns fleet.size() when no boat
    // has that sail number.
    auto index = [&](const std::string& sailNo) {
        for (size_t i = 0; i < fleet.size(); ++i) {
            if (fleet[i].boat.sailNo == sailNo) return i;
        }
        return fleet.size();
    };

    std::vector<Entry> coded = fleet;
    // The winner gets DSQ in lower case, the third boat RDG with 1.5 points, and the fourth DNS.
    coded[index(order[0])] = testing::Coded(coded[index(order[0])], "dsq");  // any letter case
    coded[index(order[2])] = testing::Coded(coded[index(order[2])], "RDG", 1.5);
    // The DNS boat is rebuilt with no elapsed time, so it has no finish either.
    coded[index(order[3])] = testing::Coded(Boat(static_cast<int>(index(order[3])), {}), "DNS");
    pugi::xml_document doc;
    ScoredRace(doc, coded);
    const PublishedResults after = ReadPublishedResults(doc.document_element());
    ASSERT_EQ(after.Rows.size(), 4u);
    struct Row {
        std::string sailNo;
        std::optional<int> rank;
        const char* note;
    };
    // The former second boat ranks first. The redress boat ranks second with note RDG.
    std::vector<Row> expected = {{order[1], 1, ""}, {order[2], 2, "RDG"}};
    // The boats without a place follow in document order.
    Row dsq{order[0], std::nullopt, "DSQ"}, dns{order[3], std::nullopt, "DNS"};
    // Of DSQ and DNS, the boat earlier in the fleet, and so in the document, is listed first.
    if (index(order[0]) < index(order[3])) {
        expected.insert(expected.end(), {dsq, dns});
    } else {
        expected.insert(expected.end(), {dns, dsq});
    }
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(after.Rows[k].SailNo, expected[k].sailNo) << k;
        EXPECT_EQ(after.Rows[k].Rank, expected[k].rank) << k;
        EXPECT_EQ(after.Rows[k].Note, expected[k].note) << k;
    }
    const auto records = testing::ReadCsv(ResultsCsv(after));
    // A record index is the row index plus one for the header line, so DSQ at Rows[2] is record 3.
    const size_t dsqRecord = expected[2].note == std::string("DSQ") ? 3 : 4;
    EXPECT_EQ(records[dsqRecord][0], "") << "no rank for the disqualified winner";
    EXPECT_EQ(records[dsqRecord][6], "") << "nor a corrected time";
    EXPECT_EQ(records[dsqRecord][9], "DSQ");

    // An unknown code on the first boat makes reading fail. The message counts boats from 1 and
    // lists the codes that are accepted.
    doc.document_element().child("boats").first_child().append_attribute("code") = "ZFP";
    EXPECT_EQ(testing::ErrorOf([&] { ReadPublishedResults(doc.document_element()); }),
              "EConvertError: unknown scoring code \"ZFP\" in boat 1 (DNC, DNS, OCS, UFD, BFD, "
              "DNF, RET, NSC, DSQ, DNE, DGM, RDG)");
}

// A spreadsheet runs a cell that opens with "=", "+", "-", "@", a tab or a carriage return; such
// a cell is written with "'" in front, a plain number as it is.
TEST(CsvRecord, FormulaCellsAreWrittenAsText) {
    // Each case pairs a field with its exact written form. Signed numbers, including one with an
    // exponent, are written as they are. A lone "-", "-1.2.3" and "-00:00:05" are not numbers, so
    // they get the apostrophe.
    const struct {
        const char* field;
        const char* written;
    } cases[] = {
        {"=HYPERLINK(\"http://x\",\"Win\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"Win\"\")\""},
        {"+49 Sail", "'+49 Sail"},
        {"-GER 1", "'-GER 1"},
        {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
        {"\tcmd", "'\tcmd"},
        {"\rcmd", "\"'\rcmd\""},
        {"-12.5", "-12.5"},
        {"+3", "+3"},
        {"-1E-7", "-1E-7"},
        {"4765.25", "4765.25"},
        {"-", "'-"},
        {"-1.2.3", "'-1.2.3"},
        {"-00:00:05", "'-00:00:05"},
        {"North Wave", "North Wave"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // CsvRecord joins the fields with commas and ends the record with CRLF, so a trailing
        // ",x\r\n" follows each field.
        EXPECT_EQ(CsvRecord({c.field, "x"}), std::string(c.written) + ",x\r\n") << c.field;
    }
}

// Names taken from the race document get the same protection in ResultsCsv as fields given to
// CsvRecord directly.
TEST(PublishedResults, CsvNamesCannotRunAsFormulas) {
    std::vector<Entry> boats = {Boat(0, 3500), Boat(1, 3882)};
    boats[0].boat.yachtName = "=cmd|' /C calc'!A0";
    boats[0].boat.sailNo = "-2+3";
    boats[1].boat.yClass = "@SUM(1+1)";
    pugi::xml_document doc;
    ScoredRace(doc, boats);
    const auto records = testing::ReadCsv(ResultsCsv(ReadPublishedResults(doc.document_element())));
    ASSERT_EQ(records.size(), 3u);
    // In this race boat 0 lands in the second boat record and boat 1 in the first, so the checks
    // index records that way.
    EXPECT_EQ(records[2][1], "'-2+3");
    EXPECT_EQ(records[2][2], "'=cmd|' /C calc'!A0");
    EXPECT_EQ(records[1][3], "'@SUM(1+1)");
    EXPECT_EQ(records[1][0], "1") << "numbers stay numbers";
}

}  // namespace
}  // namespace qvr
