#include "results/published_results.h"

#include <algorithm>

#include "engine/errors.h"
#include "engine/numfmt.h"
#include "engine/race.h"
#include "engine/race_document.h"
#include "results/csv.h"

namespace qvr {
namespace {

// Text for markup: the five characters that could end an element or attribute are replaced by
// references, and control characters (which a page may not hold) by blanks.
std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                const auto u = static_cast<unsigned char>(c);
                out += u < 0x20 || u == 0x7F ? ' ' : c;
        }
    }
    return out;
}

// A boat's stored result value; a reading error names the boat.
double StoredNumber(pugi::xml_node boat, const char* name, int index) {
    try {
        return AttrToFloat(boat.attribute(name), 0);
    } catch (const EConvertError& e) {
        throw EConvertError(e.Message() + " in boat " + std::to_string(index + 1));
    }
}

// The warning for a finished boat whose stored result was not written by the module.
std::string InvalidResultWarning(const TQVRBoat& boat, int index) {
    const pugi::xml_node node = boat.Node();
    return BoatLabel(boat, static_cast<size_t>(index)) + " has no valid result (correctedSeconds \"" +
           node.attribute("correctedSeconds").value() + "\", impliedWind \"" +
           node.attribute("impliedWind").value() + "\"): listed after the ranked boats";
}

// Lengths in pixels: Qt's rich text ignores cell padding given in other units.
const char* kStyle =
    "body { font-family: 'Liberation Sans', Arial, sans-serif; font-size: 10pt; }\n"
    "h1 { font-size: 16pt; margin-bottom: 4px; }\n"
    "table.race td { padding: 1px 12px 1px 0px; }\n"
    "table.results { border-collapse: collapse; margin-top: 10px; }\n"
    "table.results th { text-align: left; border-bottom: 1px solid #000000;"
    " padding: 3px 4px; }\n"
    "table.results td { padding: 2px 4px; border-bottom: 1px solid #c0c0c0; }\n"
    "table.results .number { text-align: right; }\n"
    "table.results td.number { white-space: nowrap; }\n"
    "p.warning { color: #b00000; }\n"
    "p.module { color: #606060; font-size: 8pt; margin-top: 12px; }\n";

}  // namespace

PublishedResults ReadPublishedResults(pugi::xml_node race) {
    const std::vector<pugi::xml_node> nodes = ChildrenNamed(race.child("boats"), "boat");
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
        const bool valid =
            IsSaneStoredResult(row.CorrectedSeconds, row.ImpliedWind, read.StartTime, b.FinishTime);
        if (row.Finish != FinishState::Finished) {
            row.Note = FinishStateText(row.Finish);
        } else if (!valid) {
            row.Note = NoValidResultNote;
            r.Race.Warnings.push_back(InvalidResultWarning(b, i));
        } else if (TextToBoolean(b.Node().attribute("error").value())) {
            row.Note = b.Node().attribute("errorMessage").value();
        }
        if (valid) r.WindKnots = std::max(r.WindKnots, row.ImpliedWind);
        corrected.push_back(row.CorrectedSeconds);
        finished.push_back(row.Finish == FinishState::Finished && valid);
        rows.push_back(std::move(row));
    }
    const auto ranks = RankByCorrectedTime(corrected, finished);
    for (size_t i = 0; i < rows.size(); ++i) rows[i].Rank = ranks[i];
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
    const std::string title = r.Race.Name.empty() ? "Race results" : Escape(r.Race.Name);
    std::string page =
        "<!DOCTYPE html>\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n"
        "<head>\n<meta charset=\"utf-8\" />\n<title>" +
        title + "</title>\n<style>\n" + kStyle + "</style>\n</head>\n<body>\n<h1>" + title +
        "</h1>\n<table class=\"race\" cellspacing=\"0\">\n";
    auto fact = [&](const char* label, const std::string& value) {
        page += "<tr><td>" + std::string(label) + "</td><td>" + Escape(value) + "</td></tr>\n";
    };
    fact("Start", r.Race.StartText);
    fact("Method", r.Method);
    fact("Distance", FloatToStr(r.Race.DistanceNM) + " NM");
    fact("Wind", FormatFixed(r.WindKnots, 2) + " kn");
    page += "</table>\n";
    for (const std::string& w : r.Race.Warnings) {
        page += "<p class=\"warning\">Warning: " + Escape(w) + "</p>\n";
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
    for (const ResultRow& row : r.Rows) {
        const bool shown = row.Rank.has_value();
        auto number = [&](const std::string& text) {
            return "<td class=\"number\">" + (shown ? text : "") + "</td>";
        };
        page += "<tr>" + number(shown ? std::to_string(*row.Rank) : "") + "<td>" +
                Escape(row.SailNo) + "</td><td>" + Escape(row.YachtName) + "</td><td>" +
                Escape(row.YClass) + "</td>" +
                number(shown ? FormatCorrectedTime(row.ElapsedSeconds) : "") +
                number(shown ? FormatCorrectedTime(row.CorrectedSeconds) : "") +
                number(shown ? FormatFixed(row.ImpliedWind, 2) : "") + "<td>" + Escape(row.Note) +
                "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n<p class=\"module\">Scored by the QVR scoring module " +
            Escape(r.ModuleVersion) + "</p>\n</body>\n</html>\n";
    return page;
}

}  // namespace qvr
