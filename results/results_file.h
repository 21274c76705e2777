// The saved race file behind the race editor's "Compare", "Export results…" and "Print…": read as
// it stands on disk (the editor enables these actions only when nothing is unsaved), and the
// rules for where published results may be written. Nothing here writes a file.
#pragma once

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace qvr {

enum class ResultsFormat { Csv, Html, Pdf };

// The format a results file name asks for by its suffix, letter case ignored: ".csv", ".html" or
// ".htm", ".pdf"; nothing for any other name.
std::optional<ResultsFormat> ResultsFormatOf(std::string_view fileName);

// A race file as a well-formed document with a root element. A missing file fails with
// "File "<name>" does not exist", as the editor's loading does; a file that is not XML fails with
// the parser's message and offset.
pugi::xml_document ReadRaceFile(const std::string& fileName);

// Raises the general error when the results would replace the race file itself, or when the
// name asks for none of the formats.
ResultsFormat CheckResultsTarget(const std::string& output, const std::string& raceFile);

}  // namespace qvr
