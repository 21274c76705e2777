/*
 * Reads and checks the files behind results output. It maps a file name's suffix to a format,
 * reads a race file from disk into a parsed document, and refuses output names that would
 * overwrite the race file or ask for no known format.
 */
#include "results/results_file.h"

#include <filesystem>

#include "engine/errors.h"
#include "engine/input_file.h"
#include "engine/race_document.h"
#include "engine/text.h"

namespace qvr {

std::optional<ResultsFormat> ResultsFormatOf(std::string_view fileName) {
    // Searching for dots and slashes together keeps a dot in a directory name from counting as a
    // suffix: "runs.v2/results" finds the slash and yields nothing.
    const std::string_view::size_type dot = fileName.find_last_of("./");
    if (dot == std::string_view::npos || fileName[dot] != '.') return std::nullopt;
    const std::string_view suffix = fileName.substr(dot + 1);
    if (SameText(suffix, "csv")) return ResultsFormat::Csv;
    if (SameText(suffix, "html") || SameText(suffix, "htm")) return ResultsFormat::Html;
    if (SameText(suffix, "pdf")) return ResultsFormat::Pdf;
    return std::nullopt;
}

pugi::xml_document ReadRaceFile(const std::string& fileName) {
    std::error_code error;
    // The error_code overload does not throw, and a status that cannot be read counts as a missing
    // file.
    if (!std::filesystem::exists(fileName, error)) {
        throw Exception("File \"" + fileName + "\" does not exist");
    }
    RequireRegularFile(fileName);
    return ParseRaceDocument(fileName, ReadInputFile(fileName, InputKind::Document));
}

ResultsFormat CheckResultsTarget(const std::string& output, const std::string& raceFile) {
    std::error_code ignored;
    // With the error_code overload, a path that does not exist yet (the usual new output) makes
    // equivalent return false, so the check passes.
    if (std::filesystem::equivalent(output, raceFile, ignored)) {
        throw Exception(output + ": the results would replace the race file itself");
    }
    // The self-overwrite check runs before the format check, so it is reported first.
    const std::optional<ResultsFormat> format = ResultsFormatOf(output);
    if (!format) {
        throw Exception(output + ": results are written as .csv, .html or .pdf files");
    }
    return *format;
}

}  // namespace qvr
