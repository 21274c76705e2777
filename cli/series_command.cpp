// qvr series: a series of races scored under the low-point system, as a table, CSV, an HTML page
// or JSON; `series new` writes a series file and `series add` appends a race to one.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>

#include "app/logic/recent_files.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json_out.h"
#include "cli/text_table.h"
#include "engine/atomic_file.h"
#include "engine/errors.h"
#include "engine/number_format.h"
#include "engine/race_document.h"
#include "results/published_series.h"
#include "results/series.h"

namespace qvr::cli {
namespace {

namespace fs = std::filesystem;

// Refuses options that belong to another form of the command.
void OnlyOptions(const Args& args, const std::set<std::string>& allowed, const char* form) {
    // The loop runs over every value option the series command parses, so any of them outside
    // `allowed` is a usage error. For example, `series new` given --format stops here before
    // anything is read or written.
    for (const char* option : {"--format", "-o", "--name", "--discards", "--entries"}) {
        if (args.Has(option) && !allowed.count(option)) {
            throw UsageError(std::string(option) + " does not go with " + form);
        }
    }
}

// A race file must read as a race document before a series names it.
void CheckRaceFile(const std::string& path) { ParseRaceDocument(path, ReadTextFile(path)); }

// Prints the name, one line per race under its column title, the facts joined by "; ", any
// warnings, and then the boat table when there are boats.
void PrintText(const SeriesResults& s, std::ostream& out) {
    out << s.Name << "\n";
    for (size_t r = 0; r < s.Races.size(); ++r) {
        out << Pad(RaceColumnTitle(r), 5) << RaceTitle(s.Races[r]) << "\n";
    }
    const std::vector<std::string> facts = SeriesFacts(s);
    // The first fact has no separator because k is 0 there.
    for (size_t k = 0; k < facts.size(); ++k) out << (k ? "; " : "") << facts[k];
    out << "\n";
    for (const std::string& w : SeriesWarnings(s)) out << "warning: " << w << "\n";
    // With no boats the output stops after the header lines rather than printing an empty table.
    if (s.Boats.empty()) return;

    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> header = {"Rank", "Sail No", "Yacht", "Class"};
    for (size_t r = 0; r < s.Races.size(); ++r) header.push_back(RaceColumnTitle(r));
    // The header has 4 + races + 2 columns, and `widths` is sized from it. Each row's cells are
    // indexed into `widths`, so a row must not hold more cells than the header.
    header.insert(header.end(), {"Total", "Net"});
    rows.push_back(header);
    for (const SeriesBoat& b : s.Boats) {
        std::vector<std::string> row = {std::to_string(b.Rank), b.SailNo, b.YachtName, b.YClass};
        for (const RaceScore& score : b.Scores) row.push_back(ScoreText(score));
        row.push_back(FloatToStr(b.Total));
        row.push_back(FloatToStr(b.Net));
        rows.push_back(row);
    }
    // Widths start at 0 and grow to the widest cell of each column, header included, counted in
    // characters through TextWidth.
    std::vector<size_t> widths(header.size());
    for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], TextWidth(row[c]));
    }
    out << "\n";
    for (const auto& row : rows) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            // Names on the left, numbers on the right.
            const bool name = c >= 1 && c <= 3;
            // Columns are separated by two blanks. A width-4 Rank of "1" becomes "   1", while a
            // width-7 Yacht "Aria" becomes "Aria   ".
            line += (c ? "  " : "") + Pad(row[c], widths[c], !name);
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line << "\n";
    }
}

// Every boat object holds three parallel arrays, points, codes and discarded, each with one
// element per score in the same order. The text ends with a newline.
std::string Json(const SeriesResults& s) {
    JsonOut json;
    auto& w = json.writer;
    w.StartObject();
    w.Key("name");
    json.String(s.Name);
    w.Key("races");
    w.StartArray();
    for (const SeriesRace& race : s.Races) json.String(race.File);
    w.EndArray();
    w.Key("entries");
    w.Int(s.Entries);
    w.Key("boats");
    w.StartArray();
    for (const SeriesBoat& b : s.Boats) {
        w.StartObject();
        w.Key("rank");
        w.Int(b.Rank);
        w.Key("sailNo");
        json.String(b.SailNo);
        w.Key("yachtName");
        json.String(b.YachtName);
        w.Key("class");
        json.String(b.YClass);
        w.Key("points");
        w.StartArray();
        for (const RaceScore& score : b.Scores) json.Number(score.Points);
        w.EndArray();
        w.Key("codes");
        w.StartArray();
        for (const RaceScore& score : b.Scores) json.String(ScoringCodeText(score.Code));
        w.EndArray();
        w.Key("discarded");
        w.StartArray();
        for (const RaceScore& score : b.Scores) w.Bool(score.Discarded);
        w.EndArray();
        w.Key("total");
        json.Number(b.Total);
        w.Key("net");
        json.Number(b.Net);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return json.Text() + "\n";
}

int ScoreSeriesCommand(const Args& args, std::ostream& out) {
    OnlyOptions(args, {"--format", "-o"}, "scoring a series");
    // "new" and "add" were sent elsewhere by SeriesCommand, so the one positional here is the
    // series file.
    if (args.Positional().size() != 1) throw UsageError("series needs exactly one SERIES file");
    const std::string format = args.Value("--format", "text");
    if (format != "text" && format != "csv" && format != "html" && format != "json") {
        throw UsageError("unknown format " + format + " (text, csv, html or json)");
    }
    const std::string& input = args.Positional()[0];
    const std::string output = args.Value("-o");
    // The series is scored before the -o checks because the race files to protect come from it.
    const SeriesResults series = ScoreSeriesFile(input);
    if (!output.empty()) {
        std::error_code ignored;
        // With an error_code, fs::equivalent returns false when a path does not exist, so an
        // output file not yet created passes these checks.
        if (fs::equivalent(input, output, ignored)) {
            throw Exception(output + ": the results would replace the series file itself");
        }
        for (const SeriesRace& race : series.Races) {
            // Each stored race name is combined with the series path by RaceFilePath before it is
            // compared with the output.
            if (fs::equivalent(RaceFilePath(input, race.File), output, ignored)) {
                throw Exception(output + ": the results would replace the race file " + race.File);
            }
        }
    }
    // The whole result is rendered into a buffer first, so a render that throws leaves any
    // existing output file untouched.
    std::ostringstream text;
    if (format == "csv") {
        text << SeriesCsv(series);
    } else if (format == "html") {
        text << SeriesHtml(series);
    } else if (format == "json") {
        text << Json(series);
    } else {
        PrintText(series, text);
    }
    if (output.empty()) {
        out << text.str();
    } else {
        WriteFileAtomically(output, text.str());
        out << "Results written to " << output << "\n";
    }
    return 0;
}

int NewSeriesCommand(const Args& args, std::ostream& out) {
    OnlyOptions(args, {"--name", "--discards", "--entries"}, "series new");
    const auto& p = args.Positional();
    // p[0] is "new", p[1] the file name, and anything after it a race file.
    if (p.size() < 2) throw UsageError("series new needs the series file's NAME");
    std::string path = p[1];
    // "spring" becomes "spring" followed by SeriesFileSuffix, and a name already ending in the
    // suffix is kept.
    if (fs::path(path).extension() != SeriesFileSuffix) path += SeriesFileSuffix;
    if (fs::exists(path)) {
        throw Exception(path + " already exists: add races to it with qvr series add");
    }
    SeriesDefinition series;
    // Without --name, the series takes the file's stem, such as "spring".
    series.Name = args.Value("--name", fs::path(path).stem().string());
    series.Discards = ParseDiscardRule(args.Value("--discards"));
    if (args.Has("--entries")) {
        int entries = 0;
        // A value such as "0", "-2" or "ten" is refused.
        if (!TryStrToInt(args.Value("--entries"), entries) || entries < 1) {
            throw UsageError("--entries: '" + args.Value("--entries") +
                             "' is not a whole number of at least 1");
        }
        series.Entries = entries;
    }
    // Every race is checked before WriteSeriesFile, so one unreadable race file means no series
    // file is written.
    for (size_t k = 2; k < p.size(); ++k) {
        CheckRaceFile(p[k]);
        series.Races.push_back(StoredRacePath(path, p[k]));
    }
    WriteSeriesFile(path, series);
    out << "Series written to " << path << " with " << series.Races.size()
        << (series.Races.size() == 1 ? " race" : " races") << "\n";
    return 0;
}

int AddRaceCommand(const Args& args, std::ostream& out) {
    OnlyOptions(args, {}, "series add");
    const auto& p = args.Positional();
    // p[0] is "add", p[1] the series file and p[2] the race.
    if (p.size() != 3) throw UsageError("series add needs a SERIES file and one RACE file");
    const std::string& path = p[1];
    const std::string& race = p[2];
    SeriesDefinition series = ReadSeriesFile(path);
    CheckRaceFile(race);
    for (const std::string& listed : series.Races) {
        // Stored names are resolved against the series path, so the same race given by another
        // relative path is still caught as a duplicate.
        if (SameFilePath(RaceFilePath(path, listed), race)) {
            throw Exception(race + " is in the series already, as " + listed);
        }
    }
    series.Races.push_back(StoredRacePath(path, race));
    WriteSeriesFile(path, series);
    // The new race's column title uses its zero-based index, so the third race added uses index 2.
    out << "Race " << RaceColumnTitle(series.Races.size() - 1) << " " << series.Races.back()
        << " added to " << path << "\n";
    return 0;
}

}  // namespace

int SeriesCommand(const std::vector<std::string>& argv, std::ostream& out) {
    // One parser holds every value option of all three forms, and each form then refuses the ones
    // that do not belong to it.
    const Args args(argv, {"--format", "-o", "--name", "--discards", "--entries"}, {});
    const auto& p = args.Positional();
    if (!p.empty() && p[0] == "new") return NewSeriesCommand(args, out);
    if (!p.empty() && p[0] == "add") return AddRaceCommand(args, out);
    // Any first positional other than "new" or "add", or none at all, means scoring.
    return ScoreSeriesCommand(args, out);
}

}  // namespace qvr::cli
