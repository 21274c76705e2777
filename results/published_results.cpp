/*
 * Reads the results the module has already stored in a race document and publishes them as CSV and
 * as an HTML page, without scoring again. ReadPublishedResults first checks that the race has been
 * scored, then builds one ResultRow per boat from the stored attributes. It decides each row's
 * note and whether the row can be ranked, ranks the rankable rows by corrected time and moves them
 * ahead of the rest. ResultsCsv and ResultsHtml only format that finished PublishedResults, and
 * they give numbers to ranked rows alone.
 */
#include "results/published_results.h"

#include <algorithm>

#include "engine/errors.h"
#include "engine/number_format.h"
#include "engine/race.h"
#include "engine/race_document.h"
#include "results/csv.h"
#include "results/html_page.h"

namespace qvr {
namespace {

// A boat's stored result value; a reading error names the boat.
double StoredNumber(pugi::xml_node boat, const char* name, int index) {
    // The rethrown error keeps the reading error's message and adds the boat's place counted from
    // 1, so index 0 reads "in boat 1".
    try {
        return AttrToFloat(boat.attribute(name), 0);
    } catch (const EConvertError& e) {
        throw EConvertError(e.Message() + " in boat " + std::to_string(index + 1));
    }
}

// The warning for a finished boat whose stored result was not written by the module.
std::string InvalidResultWarning(const TQVRBoat& boat, int index) {
    const pugi::xml_node node = boat.Node();
    // Quotes the raw attribute text, so the warning shows exactly what the document holds.
    return BoatLabel(boat, static_cast<size_t>(index)) + " has no valid result (correctedSeconds \"" +
           node.attribute("correctedSeconds").value() + "\", impliedWind \"" +
           node.attribute("impliedWind").value() + "\"): listed after the ranked boats";
}

}  // namespace

PublishedResults ReadPublishedResults(pugi::xml_node race) {
    const std::vector<pugi::xml_node> nodes = ChildrenNamed(race.child("boats"), "boat");
    // The race needs a module version and every boat a stored corrected time; a race with no boats
    // also counts as not scored.
    const bool scored = race.attribute("QVRModuleVersion") && !nodes.empty() &&
                        std::all_of(nodes.begin(), nodes.end(), [](pugi::xml_node b) {
                            return static_cast<bool>(b.attribute("correctedSeconds"));
                        });
    if (!scored) throw Exception(NotScoredMessage);

    TQVRRace read(race);
    PublishedResults r;
    r.Race = ReadRaceHeading(race, read);
    r.Method = MethodText(read.FileCode, read.UseBoatIW);
    r.ModuleVersion = race.attribute("QVRModuleVersion").value();

    std::vector<ResultRow> rows;
    std::vector<double> corrected;
    std::vector<bool> finished;
    for (int i = 0; i < read.Count(); ++i) {
        const TQVRBoat& b = read.Boats(i);
        ResultRow row;
        row.SailNo = b.SailNo;
        row.YachtName = b.YachtName;
        row.YClass = b.YClass;
        row.Finish = ClassifyFinish(read.StartTime, b.FinishTime);
        row.ElapsedSeconds = ElapsedSeconds(read.StartTime, b.FinishTime);
        row.CorrectedSeconds = StoredNumber(b.Node(), "correctedSeconds", i);
        row.ImpliedWind = StoredNumber(b.Node(), "impliedWind", i);
        row.Code = ReadBoatCode(b.Node(), i).Code;
        // Validity is checked for every boat, coded or not; it decides ranking and which implied
        // winds count toward the race's wind.
        const bool valid =
            IsSaneStoredResult(row.CorrectedSeconds, row.ImpliedWind, read.StartTime, b.FinishTime);
        // The note is the first that applies: the scoring code, the finish state, the invalid
        // result (with a warning added to the race), then the module's error message when the
        // stored error flag is true. A valid finished boat without an error has no note.
        if (row.Code != ScoringCode::None) {
            row.Note = ScoringCodeText(row.Code);
        } else if (row.Finish != FinishState::Finished) {
            row.Note = FinishStateText(row.Finish);
        } else if (!valid) {
            row.Note = NoValidResultNote;
            r.Race.Warnings.push_back(InvalidResultWarning(b, i));
        } else if (TextToBoolean(b.Node().attribute("error").value())) {
            row.Note = b.Node().attribute("errorMessage").value();
        }
        // WindKnots starts at 0 and takes the highest implied wind of any boat whose result passes
        // the check, whatever its code.
        if (valid) r.WindKnots = std::max(r.WindKnots, row.ImpliedWind);
        corrected.push_back(row.CorrectedSeconds);
        // A row is ranked only if it finished after the start, has a code that keeps a place and
        // has a valid result.
        finished.push_back(row.Finish == FinishState::Finished && TakesPlace(row.Code) && valid);
        rows.push_back(std::move(row));
    }
    const auto ranks = RankByCorrectedTime(corrected, finished);
    for (size_t i = 0; i < rows.size(); ++i) rows[i].Rank = ranks[i];
    // Ranked rows come first in rank order. Tied rows and all unranked rows keep document order,
    // because the sort is stable and two unranked rows compare equal.
    std::stable_sort(rows.begin(), rows.end(), [](const ResultRow& a, const ResultRow& b) {
        return a.Rank.has_value() != b.Rank.has_value() ? a.Rank.has_value()
                                                        : a.Rank.value_or(0) < b.Rank.value_or(0);
    });
    r.Rows = std::move(rows);
    return r;
}

std::string ResultsCsv(const PublishedResults& r) {
    std::string text =
        CsvRecord({"rank", "sail number", "yacht", "class", "elapsed", "elapsed seconds",
                   "corrected", "corrected seconds", "implied wind", "note"});
    // Unranked rows leave every number empty, even the elapsed time of a finished boat, and carry
    // only the names and the note.
    for (const ResultRow& row : r.Rows) {
        const bool shown = row.Rank.has_value();
        text += CsvRecord({shown ? std::to_string(*row.Rank) : "", row.SailNo, row.YachtName,
                           row.YClass, shown ? FormatCorrectedTime(row.ElapsedSeconds) : "",
                           shown ? FloatToStr(ExportedSeconds(row.ElapsedSeconds)) : "",
                           shown ? FormatCorrectedTime(row.CorrectedSeconds) : "",
                           shown ? FloatToStr(ExportedSeconds(row.CorrectedSeconds)) : "",
                           shown ? FloatToStr(row.ImpliedWind) : "", row.Note});
    }
    return text;
}

std::string ResultsHtml(const PublishedResults& r) {
    // An unnamed race is titled "Race results"; HtmlPageStart escapes the title.
    std::string page = HtmlPageStart(r.Race.Name.empty() ? "Race results" : r.Race.Name) +
                       "<table class=\"race\" cellspacing=\"0\">\n";
    // The labels are fixed text and go in as they are; only the values are escaped.
    auto fact = [&](const char* label, const std::string& value) {
        page += "<tr><td>" + std::string(label) + "</td><td>" + EscapeHtml(value) + "</td></tr>\n";
    };
    fact("Start", r.Race.StartText);
    fact("Method", r.Method);
    fact("Distance", FloatToStr(r.Race.DistanceNM) + " NM");
    // The wind shows 0.00 kn when no boat had a valid result.
    fact("Wind", FormatFixed(r.WindKnots, 2) + " kn");
    page += "</table>\n";
    for (const std::string& w : r.Race.Warnings) {
        page += "<p class=\"warning\">Warning: " + EscapeHtml(w) + "</p>\n";
    }
    // Column shares of the page width: Qt's rich text does not widen a column to its longest
    // word, so the names get room of their own and the times keep to one line.
    page +=
        "<table class=\"results\" cellspacing=\"0\" width=\"100%\">\n<thead>\n<tr>"
        "<th class=\"number\" width=\"7%\">Rank</th><th width=\"12%\">Sail No</th>"
        "<th width=\"19%\">Yacht</th><th width=\"14%\">Class</th>"
        "<th class=\"number\" width=\"12%\">Elapsed</th>"
        "<th class=\"number\" width=\"12%\">Corrected</th>"
        "<th class=\"number\" width=\"10%\">Implied wind (kn)</th>"
        "<th width=\"14%\">Note</th></tr>\n</thead>\n<tbody>\n";
    // Unranked rows leave every number cell empty, the rank included, and show only the names and
    // the note.
    for (const ResultRow& row : r.Rows) {
        const bool shown = row.Rank.has_value();
        auto number = [&](const std::string& text) {
            return "<td class=\"number\">" + (shown ? text : "") + "</td>";
        };
        page += "<tr>" + number(shown ? std::to_string(*row.Rank) : "") + "<td>" +
                EscapeHtml(row.SailNo) + "</td><td>" + EscapeHtml(row.YachtName) + "</td><td>" +
                EscapeHtml(row.YClass) + "</td>" +
                number(shown ? FormatCorrectedTime(row.ElapsedSeconds) : "") +
                number(shown ? FormatCorrectedTime(row.CorrectedSeconds) : "") +
                number(shown ? FormatFixed(row.ImpliedWind, 2) : "") + "<td>" + EscapeHtml(row.Note) +
                "</td></tr>\n";
    }
    // The version comes from the race's QVRModuleVersion attribute, which the scored check at the
    // start requires.
    page += "</tbody>\n</table>\n" +
            HtmlPageEnd("Scored by the QVR scoring module " + r.ModuleVersion);
    return page;
}

}  // namespace qvr
