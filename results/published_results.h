// The results of a scored race as they are posted: the module's stored results (corrected times,
// implied winds) read back from the race document and ranked, as RFC 4180 text and as one
// self-contained printable HTML page. The page uses only markup that a browser and Qt's rich
// text (QTextDocument, for printing and PDF) both render.
#pragma once

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "results/placing.h"
#include "results/race_heading.h"
#include "results/scoring_code.h"

namespace qvr {

inline constexpr const char* NotScoredMessage = "the race has not been scored";
// The note of a finished boat whose stored result is not one the module writes (see
// IsSaneStoredResult): it is listed after the ranked boats, with a warning.
inline constexpr const char* NoValidResultNote = "no valid result";

struct ResultRow {
    std::optional<int> Rank;  // finished boats without a code (or with RDG) only
    std::string SailNo, YachtName, YClass;
    FinishState Finish = FinishState::Finished;
    double ElapsedSeconds = 0;
    double CorrectedSeconds = 0;
    double ImpliedWind = 0;
    ScoringCode Code = ScoringCode::None;
    // The code ("DSQ"), else "no finish", "finish before start", "no valid result", or the
    // module's error for the boat.
    std::string Note;
};

struct PublishedResults {
    RaceHeading Race;
    std::string Method;           // "Constructed course, common wind"
    double WindKnots = 0;         // the race's wind: the highest implied wind
    std::string ModuleVersion;    // of the module that scored the race
    std::vector<ResultRow> Rows;  // ranked boats by rank, then the others in document order
};

// The stored results of the race element `race`. A race the module has not scored (no module
// version on the race, or a boat without a corrected time) raises the general error
// NotScoredMessage; unreadable values, certificates and scoring codes raise their reading errors.
// A stored result out of the sane range is no result: the boat is not ranked and a warning names
// it.
PublishedResults ReadPublishedResults(pugi::xml_node race);

// Header line, then one record per row.
std::string ResultsCsv(const PublishedResults& results);

// One UTF-8 XHTML page: race name, start, method, distance and wind, warnings, the ranked table
// (rank, sail number, yacht, class, elapsed, corrected, implied wind, note). Every name is
// escaped.
std::string ResultsHtml(const PublishedResults& results);

}  // namespace qvr
