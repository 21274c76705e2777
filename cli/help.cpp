/*
 * Holds qvr's help table and prints it in three forms: the overview of every command, one
 * command's usage lines, and a command's full help with its option rows. Each entry gives a
 * command's name, its synopsis lines, a summary and option rows. The table is built once, on first
 * use, as a function-local static, so the references and pointers handed out by AllCommandHelp and
 * FindCommandHelp stay valid for the rest of the program. The docs writer reads the same table to
 * make the bash completion and the qvr(1) page, so a row added here shows up in all three.
 */
#include "cli/help.h"

#include <algorithm>
#include <ostream>
#include <string>

namespace qvr::cli {
namespace {

// These two rows are shared by download and login and appended to their own options through
// WithServiceOptions.
const OptionHelp kServiceOptions[] = {
    {"--service URL",
     "the web service's address (default: QVR_SERVICE_URL, else the address stored in TestQVR "
     "under File > Service)"},
    {"--accept-any-certificate",
     "skip the certificate check of a test server on this computer (others are checked)"},
};

// The vector is taken by value and extended, so the service options always come last in those
// commands' help.
std::vector<OptionHelp> WithServiceOptions(std::vector<OptionHelp> options) {
    options.insert(options.end(), std::begin(kServiceOptions), std::end(kServiceOptions));
    return options;
}

// The table's order sets the order of the overview, the completion cases and the manual's
// sections. The docs writer reads these entries by form: a synopsis word after the command name
// that starts in lowercase becomes a subcommand; an option row without a leading '-' names a
// positional argument; in a placeholder, a '|' marks choices and a dot marks a file suffix.
const std::vector<CommandHelp>& Commands() {
    static const std::vector<CommandHelp> commands = {
        {"curve",
         {"curve FILE --code CODE [--at W]... [--implied V]... [--json]"},
         "Show one curve of a certificate record: allowances, velocities, monotony, the check.",
         {{"FILE", "one certificate record: a JSON record or one legacy fixed-width line"},
          {"--code CODE", "the curve's file code, such as WL, OC, CR, Beat, Run or R90"},
          {"--at W", "add the spline velocity at W knots of wind (repeatable)"},
          {"--implied V", "add the implied wind of a boat speed of V knots (repeatable)"},
          {"--json", "print JSON instead of text"}}},
        {"score",
         {"score RACE.xml [-o OUT.xml] [--json]"},
         "Score a race file as the module does and write the scored document atomically, once "
         "the results are printed: status 1 leaves every file as it was, also when standard "
         "output cannot be written.",
         {{"RACE.xml", "the race document to score"},
          {"-o OUT.xml", "write the scored document here instead of back to RACE.xml"},
          {"--json",
           "print the results as JSON in document order (else a table by corrected "
           "time)"}}},
        {"compare",
         {"compare RACE.xml [--all] [--json | --csv]"},
         "Score a race under every method that applies and show the ranks side by side; the race "
         "file is not written.",
         {{"RACE.xml", "the race document to compare"},
          {"--all",
           "list the single-number methods that cannot score for a missing coefficient one by "
           "one (else one line counts them)"},
          {"--json", "print JSON instead of a table"},
          {"--csv", "print CSV (one record per boat and method) instead of a table"}}},
        {"results",
         {"results RACE.xml --format csv|html [-o OUT]"},
         "Publish a scored race's results as CSV or as a printable HTML page.",
         {{"RACE.xml", "a race document scored by qvr score or the race editor"},
          {"--format csv|html", "CSV with a header line, or one self-contained HTML page"},
          {"-o OUT", "write the results to this file atomically (else to standard output)"}}},
        {"series",
         {"series SERIES.qvrseries [--format text|csv|html|json] [-o FILE]",
          "series new NAME [RACE.xml]... [--name TEXT] [--discards K:D,...] [--entries N]",
          "series add SERIES.qvrseries RACE.xml"},
         "Score a series of races (low-point system); write a series file or add a race to one.",
         {{"SERIES.qvrseries", "the series file: its name, race files, discard rule and entries"},
          {"--format FORMAT",
           "text (the default), csv, one self-contained html page, or json"},
          {"-o FILE", "write the results to this file atomically (else to standard output)"},
          {"NAME", "new: the series file to write (.qvrseries is added when missing)"},
          {"--name TEXT", "new: the series' name (default: the file's name)"},
          {"--discards K:D,...",
           "new: from K races sailed, D discards, such as 4:1,8:2 (default: none)"},
          {"--entries N", "new: the boats entered, when more than ever raced"}}},
        {"sweep",
         {"sweep RACE.xml [--from KN] [--to KN] [--step KN] [--json]"},
         "Score a race at each wind speed of a range by the common-wind rule and show who wins "
         "where, and where boats change places; the race file is not written.",
         {{"RACE.xml", "the race document to sweep"},
          {"--from KN", "the first wind speed (default: the lowest every boat's curve covers)"},
          {"--to KN", "the last wind speed (default: the highest every boat's curve covers)"},
          {"--step KN", "the step between wind speeds, at least 0.1 (default 1)"},
          {"--json", "print JSON instead of a table"}}},
        {"explain",
         {"explain RACE.xml --boat N|SAILNO [--json]"},
         "Show everything one boat's score is made of: certificate, curve, legs, implied wind, "
         "race wind, scratch boat and the corrected time's formula with its numbers.",
         {{"RACE.xml", "the race document"},
          {"--boat N|SAILNO", "the Nth boat of the race file, or the boat with that sail number"},
          {"--json", "print JSON instead of text"}}},
        {"diff",
         {"diff CERT_A CERT_B [--boat N] [--boat-b N] [--race RACE.xml] [--json]",
          "diff RACE_A.xml RACE_B.xml [--json]"},
         "Show what differs between two certificates (allowances per curve and wind speed, "
         "coefficients) or two race files (fields, legs, boats, finish times). Status 0: the "
         "same, 1: they differ, 2: a file cannot be read.",
         {{"CERT_A CERT_B", "two certificate records, or collections with --boat"},
          {"--boat N", "the Nth boat of a collection (default 1)"},
          {"--boat-b N", "the Nth boat of the second collection (default: --boat)"},
          {"--race RACE.xml", "score this race again with B in place of A and list what changes"},
          {"--json", "print JSON instead of text"}}},
        {"export",
         {"export curves FILE", "export expedition FILE [--id] [--low-wind LOWWS:ORIGIN]",
          "export polar FILE [--boat N] --format qtvlm|opencpn|predictwind|csv [-o OUT]"},
         "Print a boat's curves as the tab-separated curve table, or its polar for Expedition "
         "or for a routing program.",
         {{"FILE", "one certificate record (polar: or a collection)"},
          {"--id", "expedition: add the identification line"},
          {"--low-wind LOWWS:ORIGIN",
           "expedition: add a row labelled LOWWS knots, interpolated at ORIGIN knots"},
          {"--boat N", "polar: the Nth boat of a collection (default 1)"},
          {"--format qtvlm|opencpn|predictwind|csv",
           "polar: the file layout of qtVlm, OpenCPN weather routing, PredictWind, or a plain "
           "table"},
          {"-o OUT", "polar: write the file here atomically (else to standard output)"}}},
        {"types",
         {"types [--country ID]"},
         "List the scoring types: display name, country, kind, file code, origin, families.",
         {{"--country ID", "only the scoring types of this country code, such as GER"}}},
        {"coefs",
         {"coefs FILE"},
         "List the single-number coefficients a certificate record sets.",
         {{"FILE", "one certificate record"}}},
        {"list",
         {"list FILE [--sort COLUMN] [--json]"},
         "Load a certificate collection into the certificate table and print its columns.",
         {{"FILE", "a .json collection, or a line collection (header line, one record per line)"},
          {"--sort COLUMN", "order the rows by this column, such as YachtName"},
          {"--json", "print JSON instead of a table"}}},
        {"check",
         {"check FILE [--curve CODE | --position N]"},
         "Run the curve check on every boat of a collection; status 1 when any boat fails. The "
         "certificate browser's Check next chooses the curve as --position does.",
         {{"FILE", "a certificate collection"},
          {"--curve CODE",
           "the curve with this file code of each boat (default: the first curve of the first "
           "boat)"},
          {"--position N",
           "the Nth curve (from 1) of each boat's own curve list, as Check next takes the curve "
           "selected in the browser; a legacy line lists its curves in another order"}}},
        {"plot",
         {"plot FILE [--boat N] (--curve CODE | --polar) [--size WxH] [--velocity V]",
          "         [--twa A]... [--mirrored] -o OUT.png"},
         "Draw a curve chart or a polar diagram of one boat into a PNG file, without a display.",
         {{"FILE", "one certificate record or a collection"},
          {"--boat N", "the Nth boat of a collection (default 1)"},
          {"--curve CODE", "draw the chart of this curve"},
          {"--polar", "draw the polar diagram"},
          {"--size WxH", "picture size in pixels (default 1000x600; at most 64,000,000)"},
          {"--velocity V", "chart: mark the implied wind of a boat speed of V knots"},
          {"--twa A", "polar: draw the course curve at true wind angle A degrees (repeatable)"},
          {"--mirrored", "polar: draw the half disc mirrored"},
          {"-o OUT.png", "the PNG file to write"}}},
        {"download",
         {"download --country ID --year YEAR --family CODE [-o FILE.json]"},
         "Download a certificate collection from the web service; list it or save it.",
         WithServiceOptions({{"--country ID", "the national authority's code, such as GER"},
                             {"--year YEAR", "the VPP year, such as 2024"},
                             {"--family CODE", "the certificate family, such as KTR"},
                             {"-o FILE.json", "save the collection here (else list it)"}})},
        {"login",
         {"login"},
         "Tell whether the stored user belongs to the rating authority.",
         WithServiceOptions({})},
        {"credentials",
         {"credentials set [--user NAME]"},
         "Store the web service's user name and password (read without echo on a terminal).",
         {{"--user NAME", "the user name (else asked for)"}}},
    };
    // Returns the static itself, never a copy, so callers may keep pointers into it.
    return commands;
}

// Example: "curve FILE ..." prints as "  qvr curve FILE ...". Plot's second line, which starts
// with 9 spaces, gets 2 more, so "[--twa" lands in column 11, under "FILE" of "  qvr plot FILE".
void PrintSynopses(const CommandHelp& command, std::ostream& out) {
    // A line that goes on from the one before is already indented.
    for (const char* line : command.synopses)
        out << (line[0] == ' ' ? "  " : "  qvr ") << line << "\n";
}

}  // namespace

const std::vector<CommandHelp>& AllCommandHelp() { return Commands(); }

// A linear search with exact, case-sensitive matching. It returns nullptr for any name not in the
// table, including "help" and "--version", which have no entries.
const CommandHelp* FindCommandHelp(std::string_view name) {
    for (const auto& command : Commands()) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

// Prints every command's synopses in table order, then the lines for help and --version.
void PrintOverview(std::ostream& out) {
    out << "usage: qvr <command> [arguments]\n";
    for (const auto& command : Commands()) PrintSynopses(command, out);
    out << "  qvr help COMMAND    (or qvr COMMAND --help): what a command does and its options\n"
           "  qvr --version\n";
}

// Prints only the synopses under an "usage:" line, without the summary or the option rows.
void PrintCommandUsage(const CommandHelp& command, std::ostream& out) {
    out << "usage:\n";
    PrintSynopses(command, out);
}

void PrintCommandHelp(const CommandHelp& command, std::ostream& out) {
    PrintCommandUsage(command, out);
    out << "\n" << command.summary << "\n\n";
    // The rows are copied, so the "-h, --help" row is added to this printout only and never to the
    // shared table that the completion and the manual read.
    std::vector<OptionHelp> rows = command.options;
    rows.push_back({"-h, --help", "show this help"});
    size_t width = 0;
    // Every option text is padded to the longest one plus two spaces. For coefs the rows are
    // "FILE" (4) and "-h, --help" (10), so the width is 10 and "FILE" is followed by 8 spaces.
    for (const auto& row : rows) width = std::max(width, std::string_view(row.option).size());
    for (const auto& row : rows) {
        const std::string name = row.option;
        // width is the maximum over all rows, so width - name.size() is never negative and cannot
        // wrap.
        out << "  " << name << std::string(width - name.size() + 2, ' ') << row.text << "\n";
    }
}

}  // namespace qvr::cli
