// qvr results: a scored race's results as CSV or as a printable HTML page, on standard output or
// written atomically to a file.
#include <filesystem>
#include <ostream>

#include "cli/args.h"
#include "cli/commands.h"
#include "engine/atomic_file.h"
#include "engine/errors.h"
#include "engine/race_document.h"
#include "results/published_results.h"

namespace qvr::cli {

// Only --format and -o take values and there are no flags; an empty format gets the message that
// asks for --format, any other wrong one is named.
int ResultsCommand(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    const Args args(argv, {"--format", "-o"}, {});
    if (args.Positional().size() != 1) throw UsageError("results needs exactly one RACE.xml");
    const std::string format = args.Value("--format");
    if (format != "csv" && format != "html") {
        throw UsageError(format.empty() ? "results needs --format csv or --format html"
                                        : "unknown format " + format + " (csv or html)");
    }
    const std::string& input = args.Positional()[0];
    const std::string output = args.Value("-o");
    std::error_code ignored;
    // With an error_code, equivalent returns false when either path does not exist, so this
    // catches only an output that already is the race file, also through another name or link.
    if (!output.empty() && std::filesystem::equivalent(input, output, ignored)) {
        throw Exception(output + ": the results would replace the race file itself");
    }

    const pugi::xml_document doc = ParseRaceDocument(input, ReadTextFile(input));
    const PublishedResults results = ReadPublishedResults(doc.document_element());
    // Warnings go to err so that CSV or HTML sent to standard output stays unmixed.
    for (const std::string& warning : results.Race.Warnings) err << "warning: " << warning << "\n";
    const std::string text = format == "csv" ? ResultsCsv(results) : ResultsHtml(results);
    if (output.empty()) {
        out << text;
    } else {
        // With -o the text goes to the file and only the confirmation goes to out.
        WriteFileAtomically(output, text);
        out << "Results written to " << output << "\n";
    }
    return 0;
}

}  // namespace qvr::cli
