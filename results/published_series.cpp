/*
 * Turns a scored series into its two published forms, CSV text and one HTML page, built from the
 * same cell and line helpers. ScoreText, RaceColumnTitle and RaceTitle format single cells, and
 * SeriesFacts and SeriesWarnings build the lines shown above the table. SeriesCsv and SeriesHtml
 * take their race columns from the series' races and their rows from its boats. Each boat's Scores
 * are written in order after the class column, so they sit under R1, R2, ... only when every boat
 * has one score per race in race order.
 */
#include "results/published_series.h"

#include "engine/number_format.h"
#include "engine/types.h"
#include "results/csv.h"
#include "results/html_page.h"

namespace qvr {

// The code is prefixed before the parentheses are added, so 13 points with DNF gives "DNF 13" and,
// when discarded, "(DNF 13)".
std::string ScoreText(const RaceScore& score) {
    std::string text = FloatToStr(score.Points);
    if (score.Code != ScoringCode::None) text = ScoringCodeText(score.Code) + (" " + text);
    return score.Discarded ? "(" + text + ")" : text;
}

// Race indices count from 0 and titles from 1: index 0 gives "R1".
std::string RaceColumnTitle(size_t race) { return "R" + std::to_string(race + 1); }

std::string RaceTitle(const SeriesRace& race) {
    return race.Name.empty() ? race.File : race.Name + " (" + race.File + ")";
}

// Always returns three lines: races sailed, entries, and the discard rule. The applied count is
// appended only when the series has a discard rule, e.g. 2 applied after 5 races gives "...: 2
// after 5 races".
std::vector<std::string> SeriesFacts(const SeriesResults& s) {
    const size_t sailed = s.Races.size();
    std::string discards = DescribeDiscardRule(s.Discards);
    if (!s.Discards.empty()) {
        discards += ": " + std::to_string(s.DiscardsApplied) + " after " + std::to_string(sailed) +
                    (sailed == 1 ? " race" : " races");
    }
    return {std::to_string(sailed) + (sailed == 1 ? " race" : " races") + " sailed",
            std::to_string(s.Entries) + (s.Entries == 1 ? " entry" : " entries"), discards};
}

std::vector<std::string> SeriesWarnings(const SeriesResults& s) {
    std::vector<std::string> warnings;
    for (size_t r = 0; r < s.Races.size(); ++r) {
        for (const std::string& w : s.Races[r].Warnings) {
            // The race's column title and title are prefixed, so each line says where it came
            // from, e.g. "R2, Harbour Cup (r2.xml): ...".
            warnings.push_back(RaceColumnTitle(r) + ", " + RaceTitle(s.Races[r]) + ": " + w);
        }
    }
    return warnings;
}

std::string SeriesCsv(const SeriesResults& s) {
    std::vector<std::string> header = {"rank", "sail number", "yacht", "class"};
    // Header race columns are counted from s.Races, while each row's score cells come from that
    // boat's Scores.
    for (size_t r = 0; r < s.Races.size(); ++r) header.push_back(RaceColumnTitle(r));
    header.insert(header.end(), {"total", "net"});
    std::string text = CsvRecord(header);
    for (const SeriesBoat& b : s.Boats) {
        std::vector<std::string> fields = {std::to_string(b.Rank), b.SailNo, b.YachtName,
                                           b.YClass};
        for (const RaceScore& score : b.Scores) fields.push_back(ScoreText(score));
        fields.push_back(FloatToStr(b.Total));
        fields.push_back(FloatToStr(b.Net));
        text += CsvRecord(fields);
    }
    return text;
}

std::string SeriesHtml(const SeriesResults& s) {
    // A series without a name is titled "Series results".
    std::string page = HtmlPageStart(s.Name.empty() ? "Series results" : s.Name) +
                       "<table class=\"race\" cellspacing=\"0\">\n";
    for (size_t r = 0; r < s.Races.size(); ++r) {
        page += "<tr><td>" + RaceColumnTitle(r) + "</td><td>" + EscapeHtml(RaceTitle(s.Races[r])) +
                "</td></tr>\n";
    }
    page += "</table>\n<p>";
    const std::vector<std::string> facts = SeriesFacts(s);
    // k is 0 only for the first fact, so the facts are joined by "; " with no leading separator.
    for (size_t k = 0; k < facts.size(); ++k) page += (k ? "; " : "") + EscapeHtml(facts[k]);
    page += "</p>\n";
    for (const std::string& w : SeriesWarnings(s)) {
        page += "<p class=\"warning\">Warning: " + EscapeHtml(w) + "</p>\n";
    }
    page +=
        "<table class=\"results\" cellspacing=\"0\" width=\"100%\">\n<thead>\n<tr>"
        "<th class=\"number\">Rank</th><th>Sail No</th><th>Yacht</th><th>Class</th>";
    for (size_t r = 0; r < s.Races.size(); ++r) {
        page += "<th class=\"number\">" + RaceColumnTitle(r) + "</th>";
    }
    page += "<th class=\"number\">Total</th><th class=\"number\">Net</th></tr>\n</thead>\n<tbody>\n";
    // The text is inserted without escaping, which is what lets the net be wrapped in bold markup
    // below.
    auto number = [](const std::string& text) { return "<td class=\"number\">" + text + "</td>"; };
    for (const SeriesBoat& b : s.Boats) {
        page += "<tr>" + number(std::to_string(b.Rank)) + "<td>" + EscapeHtml(b.SailNo) +
                "</td><td>" + EscapeHtml(b.YachtName) + "</td><td>" + EscapeHtml(b.YClass) +
                "</td>";
        for (const RaceScore& score : b.Scores) page += number(ScoreText(score));
        page += number(FloatToStr(b.Total)) + number("<b>" + FloatToStr(b.Net) + "</b>") + "</tr>\n";
    }
    // The footer names the scoring module's version.
    page += "</tbody>\n</table>\n" +
            HtmlPageEnd("Low-point scoring; races scored by the QVR scoring module " +
                        std::string(QVRModuleVersion));
    return page;
}

}  // namespace qvr
