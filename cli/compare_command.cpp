// qvr compare: the race scored under every method that applies, side by side, without writing
// the race file.
#include <algorithm>
#include <ostream>
#include <sstream>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json_out.h"
#include "cli/text_table.h"
#include "engine/number_format.h"
#include "engine/race_document.h"
#include "engine/utf8.h"
#include "results/method_comparison.h"

namespace qvr::cli {
namespace {

// Labels count from 1: index 0 prints as "M1" and index 11 as "M12". PrintTable sizes its rank
// columns from the label of the last method.
std::string MethodLabel(size_t m) { return "M" + std::to_string(m + 1); }

// One winner, two tied by name, or the first of a larger tie and how many more share it.
std::string Winners(const MethodComparison& c, const ScoringMethod& method) {
    // The entries are indexes into c.Boats. An empty list gives an empty Winner cell. Example: w =
    // {4, 7, 9} prints the label of boat 4 followed by " and 2 more (tied)".
    const std::vector<size_t>& w = method.Winners;
    if (w.empty()) return "";
    std::string text = BoatLabel(c.Boats[w[0]], w[0]);
    if (w.size() == 2) return text + " / " + BoatLabel(c.Boats[w[1]], w[1]) + " (tied)";
    if (w.size() > 2) text += " and " + std::to_string(w.size() - 1) + " more (tied)";
    return text;
}

// An empty name falls back to "Race" and an empty start text to "not given". Each race warning
// gets its own "warning: " line below the heading.
void PrintHeading(const RaceHeading& race, std::ostream& out) {
    out << (race.Name.empty() ? "Race" : race.Name) << "\n"
        << "Start " << (race.StartText.empty() ? "not given" : race.StartText) << ", distance "
        << FloatToStr(race.DistanceNM) << " NM\n";
    for (const std::string& w : race.Warnings) out << "warning: " << w << "\n";
}

// Without `all`, the single-number methods that cannot score for a missing coefficient are
// counted in one line instead of listed.
void PrintTable(const MethodComparison& compared, bool all, std::ostream& out) {
    // The count is taken from the unfiltered comparison, before the filtering below drops those
    // methods, so the summary line can still report how many were left out. With `all` nothing is
    // dropped, the count stays 0 and that line is skipped.
    const size_t missing = all ? 0 : CoefficientMissingCount(compared);
    // Binding the conditional's result to a const reference keeps it alive to the end of the
    // function, whichever branch was taken.
    const MethodComparison& c = all ? compared : WithoutCoefficientMissing(compared);
    PrintHeading(c.Race, out);
    // The Method column is at least 6 wide, so the "Method" heading fits. It widens to the widest
    // method name, measured with TextWidth rather than in bytes, plus two spaces of gap.
    size_t nameWidth = 6;
    for (const ScoringMethod& m : c.Methods) nameWidth = std::max(nameWidth, TextWidth(m.Name));
    out << "\n" << Pad("", 5) << Pad("Method", nameWidth + 2) << "Changes  Winner\n";
    for (size_t m = 0; m < c.Methods.size(); ++m) {
        const ScoringMethod& method = c.Methods[m];
        out << Pad(MethodLabel(m), 5) << Pad(method.Name, nameWidth + 2);
        if (!method.Scored) {
            out << "cannot score: " << method.Reason << "\n";
            continue;
        }
        // The as-set method is the reference that the others are measured against, so its own
        // change count is left blank. A method without a count is blank as well.
        const bool changes = m != MethodComparison::AsSet && method.PlaceChanges;
        out << Pad(changes ? std::to_string(*method.PlaceChanges) : "", 7, true) << "  "
            << Winners(c, method) << "\n";
    }
    // This line appears only in the default view, and only when at least one method was dropped
    // for a missing coefficient.
    if (missing > 0) out << Pad("", 5) << CoefficientMissingText(missing) << "; --all lists them\n";

    // Every rank column is two wider than the longest label. With 12 methods the last label is
    // "M12", so each column is 5 wide.
    const size_t rankWidth = MethodLabel(c.Methods.size() - 1).size() + 2;
    out << "\n" << Pad("Sail No", 13) << Pad("Yacht", 25) << Pad("Corrected", 12, true) << "  ";
    for (size_t m = 0; m < c.Methods.size(); ++m) {
        out << Pad(MethodLabel(m) + " ", rankWidth, true);
    }
    out << Pad("Spread", 8, true) << "  Note\n";
    // Rows follow the boats' ranks under the race as set, both here and in the JSON.
    for (size_t i : OrderByRank(c, MethodComparison::AsSet)) {
        const ComparedBoat& b = c.Boats[i];
        const MethodOutcome& asSet = b.Outcomes[MethodComparison::AsSet];
        const bool finished = b.Finish == FinishState::Finished;
        // A corrected time is shown only for a finished boat that has a rank under the race as
        // set; every other boat gets a blank cell.
        out << Pad(b.SailNo, 13) << Pad(b.YachtName, 25)
            << Pad(finished && asSet.Rank ? FormatCorrectedTime(asSet.CorrectedSeconds) : "", 12,
                   true)
            << "  ";
        for (size_t m = 0; m < c.Methods.size(); ++m) {
            const auto& rank = b.Outcomes[m].Rank;
            // Under a method that cannot score, every boat shows "-". Under a scored method a boat
            // shows its rank, followed by "*" when ChangesPlace says it differs from the race as
            // set, or by a space that keeps the digits aligned. A boat without a rank gets an
            // empty cell.
            const std::string cell = !c.Methods[m].Scored ? "-"
                                     : rank
                                         ? std::to_string(*rank) + (b.ChangesPlace(m) ? "*" : " ")
                                         : "";
            out << Pad(cell, rankWidth, true);
        }
        // A boat that takes a place shows the note of its as-set outcome; any other boat shows its
        // Mark instead.
        const std::string note = b.TakesPlace() ? asSet.Note : b.Mark();
        out << Pad(b.RankSpread ? std::to_string(*b.RankSpread) : "", 8, true)
            << (note.empty() ? "" : "  " + note) << "\n";
    }
    out << "\nA rank marked * differs from the race as set; - the method cannot score the race.\n";
}

// Values that are absent are written as JSON null rather than left out, so every object of a kind
// carries the same keys.
void PrintJson(const MethodComparison& c, std::ostream& out) {
    JsonOut json;
    auto& w = json.writer;
    auto text = [&](const char* key, const std::string& value) {
        w.Key(key);
        json.String(value);
    };
    auto optionalInt = [&](const char* key, const std::optional<int>& value) {
        w.Key(key);
        if (value) {
            w.Int(*value);
        } else {
            w.Null();
        }
    };
    w.StartObject();
    w.Key("race");
    w.StartObject();
    text("name", c.Race.Name);
    w.Key("start");
    // An empty start text becomes null, whereas an empty name is written as an empty string.
    if (c.Race.StartText.empty()) {
        w.Null();
    } else {
        json.String(c.Race.StartText);
    }
    w.Key("distance");
    json.Number(c.Race.DistanceNM);
    w.Key("warnings");
    w.StartArray();
    for (const std::string& warning : c.Race.Warnings) json.String(warning);
    w.EndArray();
    w.EndObject();

    w.Key("methods");
    w.StartArray();
    for (const ScoringMethod& m : c.Methods) {
        w.StartObject();
        text("id", m.Id);
        text("name", m.Name);
        text("kind", ScoringKindNames[m.Kind]);
        w.Key("scored");
        w.Bool(m.Scored);
        text("reason", m.Reason);
        w.Key("winners");
        w.StartArray();
        for (size_t i : m.Winners) json.String(BoatLabel(c.Boats[i], i));
        w.EndArray();
        optionalInt("placeChanges", m.PlaceChanges);
        w.EndObject();
    }
    w.EndArray();

    w.Key("boats");
    w.StartArray();
    for (size_t i : OrderByRank(c, MethodComparison::AsSet)) {
        const ComparedBoat& b = c.Boats[i];
        const bool finished = b.Finish == FinishState::Finished;
        w.StartObject();
        text("sailNo", b.SailNo);
        text("yachtName", b.YachtName);
        text("class", b.YClass);
        text("finish", finished ? "finished" : FinishStateText(b.Finish));
        text("code", ScoringCodeText(b.Code));
        w.Key("elapsedSeconds");
        // Boats that did not finish get a null elapsed time.
        if (finished) {
            json.Number(ExportedSeconds(b.ElapsedSeconds));
        } else {
            w.Null();
        }
        optionalInt("rankSpread", b.RankSpread);
        w.Key("results");
        w.StartArray();
        for (size_t m = 0; m < c.Methods.size(); ++m) {
            const MethodOutcome& o = b.Outcomes[m];
            // Corrected seconds, corrected time and implied wind are filled only for a boat that
            // takes a place under a method that scored, and are null otherwise. The rank and the
            // note are written in every case.
            const bool shown = b.TakesPlace() && c.Methods[m].Scored;
            w.StartObject();
            text("method", c.Methods[m].Id);
            w.Key("correctedSeconds");
            if (shown) {
                json.Number(ExportedSeconds(o.CorrectedSeconds));
            } else {
                w.Null();
            }
            w.Key("correctedTime");
            if (shown) {
                json.String(FormatCorrectedTime(o.CorrectedSeconds));
            } else {
                w.Null();
            }
            w.Key("impliedWind");
            if (shown && o.ImpliedWind) {
                json.Number(*o.ImpliedWind);
            } else {
                w.Null();
            }
            optionalInt("rank", o.Rank);
            text("note", o.Note);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    out << json.Text() << "\n";
}

}  // namespace

// Exactly one race file is required, and --json and --csv rule each other out. --all affects only
// the text table. The race file is read and parsed but never written back, and the command returns
// 0 whenever nothing was raised.
int CompareCommand(const std::vector<std::string>& argv, std::ostream& out) {
    const Args args(argv, {}, {"--all", "--json", "--csv"});
    if (args.Positional().size() != 1) throw UsageError("compare needs exactly one RACE.xml");
    if (args.Flag("--json") && args.Flag("--csv")) {
        throw UsageError("--json and --csv exclude each other");
    }
    const std::string& input = args.Positional()[0];
    const pugi::xml_document doc = ParseRaceDocument(input, ReadTextFile(input));
    const MethodComparison comparison = CompareScoringMethods(doc.document_element());
    if (args.Flag("--csv")) {
        out << ComparisonCsv(comparison);
    } else if (args.Flag("--json")) {
        PrintJson(comparison, out);
    } else {
        // Names come from the certificates: on a terminal their control characters could act.
        std::ostringstream table;
        // The table is first built in a string buffer, so that TerminalText can process the whole
        // text in one pass before any of it reaches `out`.
        PrintTable(comparison, args.Flag("--all"), table);
        out << TerminalText(table.str());
    }
    return 0;
}

}  // namespace qvr::cli
