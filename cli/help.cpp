#include "cli/help.h"

#include <algorithm>
#include <ostream>
#include <string>

namespace qvr::cli {
namespace {

const OptionHelp kServiceOptions[] = {
    {"--service URL",
     "the web service's address (default: QVR_SERVICE_URL, else the address stored in TestQVR "
     "under File > Service)"},
    {"--accept-any-certificate", "test servers only: skip the server certificate check"},
};

std::vector<OptionHelp> WithServiceOptions(std::vector<OptionHelp> options) {
    options.insert(options.end(), std::begin(kServiceOptions), std::end(kServiceOptions));
    return options;
}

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
         {"compare RACE.xml [--json | --csv]"},
         "Score a race under every method that applies and show the ranks side by side; the race "
         "file is not written.",
         {{"RACE.xml", "the race document to compare"},
          {"--json", "print JSON instead of a table"},
          {"--csv", "print CSV (one record per boat and method) instead of a table"}}},
        {"results",
         {"results RACE.xml --format csv|html [-o OUT]"},
         "Publish a scored race's results as CSV or as a printable HTML page.",
         {{"RACE.xml", "a race document scored by qvr score or the race editor"},
          {"--format csv|html", "CSV with a header line, or one self-contained HTML page"},
          {"-o OUT", "write the results to this file atomically (else to standard output)"}}},
        {"export",
         {"export curves FILE", "export expedition FILE [--id] [--low-wind LOWWS:ORIGIN]"},
         "Print a boat's curves as the tab-separated curve table, or its polar for Expedition.",
         {{"FILE", "one certificate record"},
          {"--id", "expedition: add the identification line"},
          {"--low-wind LOWWS:ORIGIN",
           "expedition: add a row labelled LOWWS knots, interpolated at ORIGIN knots"}}},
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
         {"check FILE [--curve CODE]"},
         "Run the curve check on every boat of a collection; status 1 when any boat fails.",
         {{"FILE", "a certificate collection"},
          {"--curve CODE", "the curve to check (default: the first curve of the first boat)"}}},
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
    return commands;
}

void PrintSynopses(const CommandHelp& command, std::ostream& out) {
    // A line that goes on from the one before is already indented.
    for (const char* line : command.synopses)
        out << (line[0] == ' ' ? "  " : "  qvr ") << line << "\n";
}

}  // namespace

const CommandHelp* FindCommandHelp(std::string_view name) {
    for (const auto& command : Commands()) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

void PrintOverview(std::ostream& out) {
    out << "usage: qvr <command> [arguments]\n";
    for (const auto& command : Commands()) PrintSynopses(command, out);
    out << "  qvr help COMMAND    (or qvr COMMAND --help): what a command does and its options\n"
           "  qvr --version\n";
}

void PrintCommandUsage(const CommandHelp& command, std::ostream& out) {
    out << "usage:\n";
    PrintSynopses(command, out);
}

void PrintCommandHelp(const CommandHelp& command, std::ostream& out) {
    PrintCommandUsage(command, out);
    out << "\n" << command.summary << "\n\n";
    std::vector<OptionHelp> rows = command.options;
    rows.push_back({"-h, --help", "show this help"});
    size_t width = 0;
    for (const auto& row : rows) width = std::max(width, std::string_view(row.option).size());
    for (const auto& row : rows) {
        const std::string name = row.option;
        out << "  " << name << std::string(width - name.size() + 2, ' ') << row.text << "\n";
    }
}

}  // namespace qvr::cli
