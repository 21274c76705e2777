// qvr sweep, qvr explain, qvr diff: what-if and why questions about a race, answered from the
// module's own scoring without writing any file.
#include <algorithm>
#include <ostream>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json_out.h"
#include "cli/text_table.h"
#include "engine/errors.h"
#include "engine/number_format.h"
#include "engine/race_document.h"
#include "results/certificate_diff.h"
#include "results/race_diff.h"
#include "results/score_explanation.h"
#include "results/wind_sweep.h"

namespace qvr::cli {
namespace {

// Rounds half away from zero to the given decimals before FloatToStr writes it, so 2.34567 at 3
// decimals goes out as 2.346.
std::string Number(double value, int decimals) {
    return FloatToStr(RoundHalfAway(value, decimals));
}

// The label RaceBoatLabel makes from sail number, yacht name and index; excluded boats below are
// labelled the same way.
std::string SweptName(const SweptBoat& b) { return RaceBoatLabel(b.SailNo, b.YachtName, b.Index); }

// Reads the whole file first; the path goes along to ParseRaceDocument with the text.
pugi::xml_document ReadRace(const std::string& path) {
    return ParseRaceDocument(path, ReadTextFile(path));
}

void PrintSweepTable(const WindSweep& s, std::ostream& out) {
    // Header: the race name or "Race", the method from file code and implied-wind setting, the
    // distance, then the race wind with the boat that set it when there is one.
    out << (s.Race.Name.empty() ? "Race" : s.Race.Name) << ": "
        << MethodText(s.Race.FileCode, s.Race.UseBoatIW) << ", distance "
        << FloatToStr(s.Race.DistanceNM) << " NM\n"
        << "Race wind " << Number(s.RaceWindKnots, 5) << " kn";
    if (s.RaceWindBoat) out << " (implied wind of " << s.RaceWindBoatLabel << ")";
    out << "; ranks by the common-wind rule at each wind:\n\n";
    // The name column starts at 5 and widens to the longest label; each wind cell is at least 4
    // and one wider than its wind text, so a wind text of four characters gives a cell of 5.
    size_t nameWidth = 5;
    for (const SweptBoat& b : s.Boats) nameWidth = std::max(nameWidth, TextWidth(SweptName(b)));
    size_t cell = 4;
    for (double w : s.Winds) cell = std::max(cell, FloatToStr(w).size() + 1);
    out << Pad("Boat", nameWidth + 1);
    for (double w : s.Winds) out << Pad(FloatToStr(w), cell, true);
    out << "  kn\n";
    // Ordered as at the first wind.
    std::vector<size_t> order(s.Boats.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    // Sorted by rank at the first wind; the stable sort keeps s.Boats order for boats that tie
    // there.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return s.Boats[a].Rank[0] < s.Boats[b].Rank[0]; });
    for (size_t k : order) {
        const SweptBoat& b = s.Boats[k];
        out << Pad(SweptName(b), nameWidth + 1);
        // One rank per wind, right-aligned under its wind header.
        for (int r : b.Rank) out << Pad(std::to_string(r), cell, true);
        out << "\n";
    }
    for (const ExcludedBoat& e : s.Excluded) {
        out << "not ranked: " << RaceBoatLabel(e.SailNo, e.YachtName, e.Index) << " (" << e.Reason
            << ")\n";
    }
    out << "\n";
    if (s.Crossovers.empty()) out << "No two boats change places over these winds.\n";
    for (const Crossover& c : s.Crossovers) {
        // Ahead and Behind index s.Boats; the ranks printed are those the crossover records.
        out << "at " << FloatToStr(c.WindKnots) << " kn: " << SweptName(s.Boats[c.Ahead]) << " ("
            << c.AheadRank << ") passes " << SweptName(s.Boats[c.Behind]) << " (" << c.BehindRank
            << ")\n";
    }
}

// Crossovers name their two boats by sail number only, ahead first, with their ranks in the same
// order; excluded boats keep their reason text.
void PrintSweepJson(const WindSweep& s, std::ostream& out) {
    JsonOut json;
    auto& w = json.writer;
    w.StartObject();
    w.Key("winds");
    w.StartArray();
    for (double wind : s.Winds) json.Number(wind);
    w.EndArray();
    w.Key("raceWind");
    json.Number(s.RaceWindKnots);
    w.Key("boats");
    w.StartArray();
    for (const SweptBoat& b : s.Boats) {
        w.StartObject();
        w.Key("sailNo");
        json.String(b.SailNo);
        w.Key("yachtName");
        json.String(b.YachtName);
        w.Key("corrected");
        w.StartArray();
        // Unrounded, as qvr score --json gives them.
        for (double c : b.CorrectedSeconds) json.Number(c);
        w.EndArray();
        w.Key("rank");
        w.StartArray();
        for (int r : b.Rank) w.Int(r);
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.Key("crossovers");
    w.StartArray();
    for (const Crossover& c : s.Crossovers) {
        w.StartObject();
        w.Key("wind");
        json.Number(c.WindKnots);
        w.Key("boats");
        w.StartArray();
        json.String(s.Boats[c.Ahead].SailNo);
        json.String(s.Boats[c.Behind].SailNo);
        w.EndArray();
        w.Key("ranks");
        w.StartArray();
        w.Int(c.AheadRank);
        w.Int(c.BehindRank);
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.Key("excluded");
    w.StartArray();
    for (const ExcludedBoat& e : s.Excluded) {
        w.StartObject();
        w.Key("sailNo");
        json.String(e.SailNo);
        w.Key("yachtName");
        json.String(e.YachtName);
        w.Key("reason");
        json.String(e.Reason);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    out << json.Text() << "\n";
}

std::string Joined(const std::vector<double>& values, int decimals) {
    std::string text;
    // Values rounded as Number does, one space between them and none at the start.
    for (double v : values) text += (text.empty() ? "" : " ") + Number(v, decimals);
    return text;
}

void PrintExplanationText(const ScoreExplanation& x, std::ostream& out) {
    // The boat is numbered from 1 for the reader; the issue date is left out when empty.
    out << "Boat " << x.Index + 1 << ": " << x.Label << "\n"
        << "  class " << x.YClass << ", certificate " << x.CertNo << " of " << x.NatAuth
        << (x.IssueDate.empty() ? "" : ", issued " + x.IssueDate) << "\n"
        << "  SHA-256 of the certificate text: " << x.CertificateSha256 << "\n\n"
        << "Scoring curve (" << x.Course << "):\n  wind  kn ";
    for (int w : x.WindSpeeds) out << Pad(std::to_string(w), 9, true);
    out << "\n  allowance";
    for (double a : x.ScoringAllowances) out << Pad(Number(a, 3), 9, true);
    out << " s/NM\n";
    for (size_t i = 0; i < x.Legs.size(); ++i) {
        const LegExplanation& l = x.Legs[i];
        out << "  leg " << i + 1 << ": " << FloatToStr(l.DistanceNM) << " NM, course "
            << FloatToStr(l.CourseDegrees) << ", wind from " << FloatToStr(l.WindDirectionDegrees)
            << " (TWA " << Number(l.TrueWindAngleDegrees, 3) << "), share "
            << Number(l.Share * 100, 3) << " %, curve from " << l.CurveSource;
        // With a wind in use the leg shows that wind and only its first contribution; otherwise it
        // lists every allowance of the curve and every contribution, on lines of their own.
        if (l.WindUsedKnots) {
            out << ", at " << FloatToStr(*l.WindUsedKnots) << " kn adds "
                << Number(l.Contributions[0], 3) << " s/NM\n";
        } else {
            out << "\n    allowance " << Joined(l.Allowances, 3) << "\n    adds      "
                << Joined(l.Contributions, 3) << "\n";
        }
    }
    // The finish state is added in brackets only when it is not Finished.
    out << "\nElapsed " << Number(x.ElapsedSeconds, 3) << " s"
        << (x.Finish == FinishState::Finished ? ""
                                              : std::string(" (") + FinishStateText(x.Finish) + ")")
        << " over " << FloatToStr(x.DistanceNM) << " NM: velocity " << Number(x.VelocityKnots, 5)
        << " kn\n"
        << "Implied wind " << FloatToStr(x.ImpliedWindKnots) << " kn: " << x.ImpliedWindReason
        << "\n"
        << "Race wind " << Number(x.RaceWindKnots, 5) << " kn, set by " << x.RaceWindBoat << "\n"
        << "Scratch boat " << x.ScratchBoat << ", allowance " << FloatToStr(x.ScratchAllowance)
        << " s/NM at the race wind\n"
        << "Own allowance " << FloatToStr(x.Allowance) << " s/NM at the race wind\n\n"
        << "Corrected time (" << x.Branch << "):\n  " << x.Formula << " s  (" << x.CorrectedTime
        << ")\n";
    // Warning and error lines appear only when their texts are non-empty.
    if (!x.Warning.empty()) out << "warning: " << x.Warning << "\n";
    if (!x.Error.empty()) out << "error: " << x.Error << "\n";
}

// Every key is always written, so warning and error come out as empty strings and windUsed as null
// when absent; the boat number is 1-based as in the text output.
void PrintExplanationJson(const ScoreExplanation& x, std::ostream& out) {
    JsonOut json;
    auto& w = json.writer;
    const auto text = [&](const char* key, const std::string& value) {
        w.Key(key);
        json.String(value);
    };
    const auto number = [&](const char* key, double value) {
        w.Key(key);
        json.Number(value);
    };
    const auto numbers = [&](const char* key, const std::vector<double>& values) {
        w.Key(key);
        w.StartArray();
        for (double v : values) json.Number(v);
        w.EndArray();
    };
    w.StartObject();
    w.Key("boat");
    w.StartObject();
    w.Key("number");
    w.Uint64(x.Index + 1);
    text("sailNo", x.SailNo);
    text("yachtName", x.YachtName);
    text("class", x.YClass);
    text("certNo", x.CertNo);
    text("bin", x.BIN);
    text("natAuth", x.NatAuth);
    text("certificateType", x.CType);
    text("issueDate", x.IssueDate);
    w.EndObject();
    text("certificateSha256", x.CertificateSha256);
    text("course", x.Course);
    w.Key("windSpeeds");
    w.StartArray();
    for (int ws : x.WindSpeeds) w.Int(ws);
    w.EndArray();
    numbers("scoringCurve", x.ScoringAllowances);
    w.Key("legs");
    w.StartArray();
    for (const LegExplanation& l : x.Legs) {
        w.StartObject();
        number("distance", l.DistanceNM);
        number("course", l.CourseDegrees);
        number("windDirection", l.WindDirectionDegrees);
        number("trueWindAngle", l.TrueWindAngleDegrees);
        number("windSpeed", l.WindSpeedKnots);
        number("share", l.Share);
        text("curve", l.CurveSource);
        numbers("allowances", l.Allowances);
        numbers("contributions", l.Contributions);
        w.Key("windUsed");
        if (l.WindUsedKnots) {
            json.Number(*l.WindUsedKnots);
        } else {
            w.Null();
        }
        w.EndObject();
    }
    w.EndArray();
    text("finish", x.Finish == FinishState::Finished ? "finished" : FinishStateText(x.Finish));
    number("elapsedSeconds", x.ElapsedSeconds);
    number("distance", x.DistanceNM);
    number("velocity", x.VelocityKnots);
    number("impliedWind", x.ImpliedWindKnots);
    text("impliedWindReason", x.ImpliedWindReason);
    number("raceWind", x.RaceWindKnots);
    text("raceWindBoat", x.RaceWindBoat);
    text("scratchBoat", x.ScratchBoat);
    number("scratchAllowance", x.ScratchAllowance);
    number("allowance", x.Allowance);
    text("branch", x.Branch);
    text("formula", x.Formula);
    number("correctedSeconds", x.CorrectedSeconds);
    text("correctedTime", x.CorrectedTime);
    text("warning", x.Warning);
    text("error", x.Error);
    w.EndObject();
    out << json.Text() << "\n";
}

// A race file begins with markup; a certificate with "{" or a legacy line.
bool IsRaceText(const std::string& text) {
    // An optional three-byte lead-in at the very start, then whitespace, are skipped; empty or
    // all-blank text is not a race.
    size_t at = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    return at < text.size() && text[at] == '<';
}

// Missing values print as "-", others fixed to the given decimals.
std::string OptionalNumber(const std::optional<double>& value, int decimals) {
    return value ? FormatFixed(*value, decimals) : "-";
}

void PrintCertificateText(const CertificateDifference& d, const RaceWithCertificate* race,
                          std::ostream& out) {
    out << "A: " << d.LabelA << "\nB: " << d.LabelB << "\n";
    size_t same = 0;
    // Curves that do not differ are only counted; each differing one gets a heading, saying when
    // it is in just one file, and a row per wind with a star on rows that differ.
    for (const CurveDifference& c : d.Curves) {
        if (!c.Differs()) {
            ++same;
            continue;
        }
        out << "\n"
            << c.Code << " (" << c.Unit << ")"
            << (c.InA && c.InB ? ""
                : c.InA        ? ": only in A"
                               : ": only in B")
            << "\n"
            << "    kn          A          B      B − A        %\n";
        for (const ValueRow& r : c.Rows) {
            // Column widths 6, 11, 11, 11 and 9 line up with the heading text above; an absent
            // value, difference or percent prints as "-".
            out << Pad(std::to_string(r.WindKnots), 6, true)
                << Pad(OptionalNumber(r.A, 3), 11, true) << Pad(OptionalNumber(r.B, 3), 11, true)
                << Pad(OptionalNumber(r.Difference(), 3), 11, true)
                << Pad(OptionalNumber(r.Percent(), 2), 9, true) << (r.Differs() ? "  *" : "")
                << "\n";
        }
    }
    // Plural whenever the count is not 1, so 0 curves and 2 curves, but 1 curve.
    out << "\n" << same << " curve" << (same == 1 ? "" : "s") << " the same.\n";
    if (!d.Coefficients.empty()) out << "\nSingle-number coefficients that differ:\n";
    for (const CoefficientDifference& c : d.Coefficients) {
        out << "  " << Pad(c.FileCode, 14) << Pad(ScoringKindNames[c.Kind], 5)
            << Pad(FloatToStr(c.A), 12, true) << Pad(FloatToStr(c.B), 12, true) << "\n";
    }
    // Without a race to rescore, the output ends after the coefficients.
    if (!race) return;
    // Replaced is 0-based and printed from 1.
    out << "\nThe race with B in place of A (boat " << race->Replaced + 1 << "):\n";
    if (race->Changed.empty()) out << "  no rank or corrected time changes\n";
    for (const RescoredBoat& b : race->Changed) {
        const auto rank = [](const std::optional<int>& r) { return r ? std::to_string(*r) : "-"; };
        out << "  " << Pad(b.Label, 28) << " rank " << Pad(rank(b.RankA), 3, true) << " -> "
            << Pad(rank(b.RankB), 3) << "  " << FormatCorrectedTime(b.CorrectedA) << " -> "
            << FormatCorrectedTime(b.CorrectedB) << "\n";
    }
}

// Unlike the text output, every curve is written, with a differs flag, and optional numbers become
// null; the race object is present only when a race was rescored.
void PrintCertificateJson(const CertificateDifference& d, const RaceWithCertificate* race,
                          std::ostream& out) {
    JsonOut json;
    auto& w = json.writer;
    const auto optional = [&](const char* key, const std::optional<double>& v) {
        w.Key(key);
        if (v) {
            json.Number(*v);
        } else {
            w.Null();
        }
    };
    w.StartObject();
    w.Key("same");
    w.Bool(d.Same());
    w.Key("a");
    json.String(d.LabelA);
    w.Key("b");
    json.String(d.LabelB);
    w.Key("curves");
    w.StartArray();
    for (const CurveDifference& c : d.Curves) {
        w.StartObject();
        w.Key("code");
        json.String(c.Code);
        w.Key("unit");
        json.String(c.Unit);
        w.Key("inA");
        w.Bool(c.InA);
        w.Key("inB");
        w.Bool(c.InB);
        w.Key("differs");
        w.Bool(c.Differs());
        w.Key("rows");
        w.StartArray();
        for (const ValueRow& r : c.Rows) {
            w.StartObject();
            w.Key("wind");
            w.Int(r.WindKnots);
            optional("a", r.A);
            optional("b", r.B);
            optional("difference", r.Difference());
            optional("percent", r.Percent());
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.Key("coefficients");
    w.StartArray();
    for (const CoefficientDifference& c : d.Coefficients) {
        w.StartObject();
        w.Key("fileCode");
        json.String(c.FileCode);
        w.Key("kind");
        json.String(ScoringKindNames[c.Kind]);
        w.Key("a");
        json.Number(c.A);
        w.Key("b");
        json.Number(c.B);
        w.EndObject();
    }
    w.EndArray();
    if (race) {
        w.Key("race");
        w.StartObject();
        w.Key("replacedBoat");
        w.Uint64(race->Replaced + 1);
        w.Key("changed");
        w.StartArray();
        for (const RescoredBoat& b : race->Changed) {
            w.StartObject();
            w.Key("boat");
            json.String(b.Label);
            for (const auto& [key, rank] :
                 {std::pair{"rankA", b.RankA}, std::pair{"rankB", b.RankB}}) {
                w.Key(key);
                if (rank) {
                    w.Int(*rank);
                } else {
                    w.Null();
                }
            }
            w.Key("correctedSecondsA");
            json.Number(ExportedSeconds(b.CorrectedA));
            w.Key("correctedSecondsB");
            json.Number(ExportedSeconds(b.CorrectedB));
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndObject();
    out << json.Text() << "\n";
}

const char* PartName(DiffPart part) {
    switch (part) {
        case DiffPart::Race:
            return "race";
        case DiffPart::Leg:
            return "leg";
        case DiffPart::Boat:
            return "boat";
    }
    // Empty for a value outside the enum.
    return "";
}

void PrintRaceText(const RaceDifference& d, std::ostream& out) {
    if (d.Same()) {
        out << "The race files are the same.\n";
        return;
    }
    // Both columns are at least 5 wide, the length of their headings, and the header line is
    // printed only when some field differs.
    size_t where = 5, field = 5;
    for (const FieldDifference& f : d.Fields) {
        where = std::max(where, TextWidth(f.Where));
        field = std::max(field, TextWidth(f.Field));
    }
    if (!d.Fields.empty()) {
        out << Pad("Where", where + 2) << Pad("Field", field + 2) << "A  |  B\n";
    }
    for (const FieldDifference& f : d.Fields) {
        // A certificate text is long; that it differs is what counts here.
        const bool certificate = f.Field == "rms";
        out << Pad(f.Where, where + 2) << Pad(f.Field, field + 2)
            << (certificate
                    ? "certificate differs"
                    : (f.A.empty() ? "(none)" : f.A) + "  |  " + (f.B.empty() ? "(none)" : f.B));
        // A seconds change follows when the field carries one, with "+" before positive values;
        // negative ones carry their own sign.
        if (f.Seconds)
            out << "  (" << (*f.Seconds > 0 ? "+" : "") << FloatToStr(*f.Seconds) << " s)";
        out << "\n";
    }
    // Leg indexes are 0-based and printed from 1.
    for (size_t leg : d.LegsOnlyInA) out << "leg " << leg + 1 << " only in A\n";
    for (size_t leg : d.LegsOnlyInB) out << "leg " << leg + 1 << " only in B\n";
    for (const BoatOnlyInOne& b : d.OnlyInA) out << "only in A: " << b.Label << "\n";
    for (const BoatOnlyInOne& b : d.OnlyInB) out << "only in B: " << b.Label << "\n";
}

// Each field carries its part name; legs are listed 1-based and boats only by label.
void PrintRaceJson(const RaceDifference& d, std::ostream& out) {
    JsonOut json;
    auto& w = json.writer;
    w.StartObject();
    w.Key("same");
    w.Bool(d.Same());
    w.Key("fields");
    w.StartArray();
    for (const FieldDifference& f : d.Fields) {
        w.StartObject();
        w.Key("part");
        json.String(PartName(f.Part));
        w.Key("where");
        json.String(f.Where);
        w.Key("field");
        json.String(f.Field);
        w.Key("a");
        json.String(f.A);
        w.Key("b");
        json.String(f.B);
        w.Key("seconds");
        if (f.Seconds) {
            json.Number(*f.Seconds);
        } else {
            w.Null();
        }
        w.EndObject();
    }
    w.EndArray();
    const auto legs = [&](const char* key, const std::vector<size_t>& list) {
        w.Key(key);
        w.StartArray();
        for (size_t leg : list) w.Uint64(leg + 1);
        w.EndArray();
    };
    legs("legsOnlyInA", d.LegsOnlyInA);
    legs("legsOnlyInB", d.LegsOnlyInB);
    const auto boats = [&](const char* key, const std::vector<BoatOnlyInOne>& list) {
        w.Key(key);
        w.StartArray();
        for (const BoatOnlyInOne& b : list) json.String(b.Label);
        w.EndArray();
    };
    boats("boatsOnlyInA", d.OnlyInA);
    boats("boatsOnlyInB", d.OnlyInB);
    w.EndObject();
    out << json.Text() << "\n";
}

int BoatNumber(const std::string& option, const std::string& text) {
    const double n = NumberArg(option, text);
    // Whole numbers from 1 to 1e9 only; NaN fails since every comparison with it is false, and 2.5
    // fails because it differs from its int cast. The upper bound keeps the cast within int.
    if (!(n >= 1 && n <= 1e9) || n != static_cast<int>(n)) {
        throw UsageError(option + ": a number from 1");
    }
    return static_cast<int>(n);
}

}  // namespace

int SweepCommand(const std::vector<std::string>& argv, std::ostream& out) {
    // Options left out keep SweepRange's own defaults; the only result is 0, with errors reaching
    // the caller as exceptions.
    const Args args(argv, {"--from", "--to", "--step"}, {"--json"});
    if (args.Positional().size() != 1) throw UsageError("sweep needs exactly one RACE.xml");
    SweepRange range;
    if (args.Has("--from")) range.FromKnots = NumberArg("--from", args.Value("--from"));
    if (args.Has("--to")) range.ToKnots = NumberArg("--to", args.Value("--to"));
    if (args.Has("--step")) range.StepKnots = NumberArg("--step", args.Value("--step"));
    const pugi::xml_document doc = ReadRace(args.Positional()[0]);
    const WindSweep sweep = SweepWind(doc.document_element(), range);
    if (args.Flag("--json")) {
        PrintSweepJson(sweep, out);
    } else {
        PrintSweepTable(sweep, out);
    }
    return 0;
}

int ExplainCommand(const std::vector<std::string>& argv, std::ostream& out) {
    const Args args(argv, {"--boat"}, {"--json"});
    if (args.Positional().size() != 1) throw UsageError("explain needs exactly one RACE.xml");
    // --boat has no default here; its text goes to FindRaceBoat, which picks the boat index.
    if (!args.Has("--boat")) throw UsageError("explain needs --boat N or --boat SAILNO");
    const pugi::xml_document doc = ReadRace(args.Positional()[0]);
    const size_t boat = FindRaceBoat(doc.document_element(), args.Value("--boat"));
    const ScoreExplanation x = ExplainScore(doc.document_element(), boat);
    if (args.Flag("--json")) {
        PrintExplanationJson(x, out);
    } else {
        PrintExplanationText(x, out);
    }
    return 0;
}

int DiffCommand(const std::vector<std::string>& argv, std::ostream& out) {
    // Exit status is 0 when the files are the same, 1 when they differ and 2 when reading,
    // comparing or printing fails; usage errors pass through unchanged.
    const Args args(argv, {"--boat", "--boat-b", "--race"}, {"--json"});
    if (args.Positional().size() != 2) throw UsageError("diff needs two files");
    const std::string& a = args.Positional()[0];
    const std::string& b = args.Positional()[1];
    // --boat defaults to the first record and --boat-b to the same number as --boat.
    const int boatA = BoatNumber("--boat", args.Value("--boat", "1"));
    const int boatB = args.Has("--boat-b") ? BoatNumber("--boat-b", args.Value("--boat-b")) : boatA;
    // Everything is read before anything is compared: a file that cannot be read is status 2.
    std::optional<pugi::xml_document> raceA, raceB, race;
    std::string recordA, recordB;
    try {
        const std::string textA = ReadTextFile(a);
        // The first file alone decides the mode: when it is race text, the second is read as a
        // race too, whatever it holds.
        if (IsRaceText(textA)) {
            raceA.emplace(ParseRaceDocument(a, textA));
            raceB.emplace(ReadRace(b));
        } else {
            // Certificate mode takes the record BoatRecord picks for each number, and reads a
            // --race file here as well.
            recordA = BoatRecord(a, boatA);
            recordB = BoatRecord(b, boatB);
            if (args.Has("--race")) race.emplace(ReadRace(args.Value("--race")));
        }
        if (raceA) {
            // Checked only after both races are read; as a UsageError it is rethrown below rather
            // than given status 2.
            if (args.Has("--race")) throw UsageError("--race goes with two certificates");
            const RaceDifference d =
                CompareRaces(raceA->document_element(), raceB->document_element());
            if (args.Flag("--json")) {
                PrintRaceJson(d, out);
            } else {
                PrintRaceText(d, out);
            }
            return d.Same() ? 0 : 1;
        }
        const CertificateDifference d = CompareCertificates(recordA, recordB);
        std::optional<RaceWithCertificate> rescored;
        // Rescoring needs --race; otherwise the printers get a null pointer and leave the race
        // part out.
        if (race) rescored = RescoreWithCertificate(race->document_element(), recordA, recordB);
        if (args.Flag("--json")) {
            PrintCertificateJson(d, rescored ? &*rescored : nullptr, out);
        } else {
            PrintCertificateText(d, rescored ? &*rescored : nullptr, out);
        }
        return d.Same() ? 0 : 1;
    } catch (const UsageError&) {
        throw;
    } catch (const std::exception& e) {
        throw FailureWithStatus(e, 2);
    }
}

}  // namespace qvr::cli
