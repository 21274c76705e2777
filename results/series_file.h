// A series file (".qvrseries"): a JSON object naming the series, its race files in sailing order
// (paths relative to the series file, "/" between folders), the discard rule and, when more
// boats entered than ever raced, the number of entries:
//   {"name": "Autumn Series", "races": ["r1.xml", "r2.xml"], "discards": {"4": 1, "8": 2},
//    "entries": 12}
// Members this program does not know are kept as they were when the file is written again.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvr {

// Races sailed → discards: from K races sailed on, D of each boat's scores are discarded (the
// entry with the largest K not above the races sailed counts).
using DiscardRule = std::map<int, int>;

struct SeriesDefinition {
    std::string Name;
    std::vector<std::string> Races;  // as written in the file
    DiscardRule Discards;
    std::optional<int> Entries;
    // Members not listed above, each with its value as compact JSON text, in file order.
    std::vector<std::pair<std::string, std::string>> OtherMembers;
};

inline constexpr const char* SeriesFileSuffix = ".qvrseries";

// The discards for a number of races sailed; 0 below the rule's first threshold.
int DiscardsFor(const DiscardRule& rule, int racesSailed);

// "4:1, 8:2" (the form typed on the command line and in the window): pairs of races sailed and
// discards, separated by commas or blanks. Empty text is no discards. Anything else, a
// threshold below 1, a negative number of discards or as many discards as races raises
// EConvertError saying which pair.
DiscardRule ParseDiscardRule(std::string_view text);
// The same form back: "4:1, 8:2"; empty for no discards.
std::string DiscardRuleText(const DiscardRule& rule);
// For people: "1 discard from 4 races sailed, 2 from 8"; "no discards".
std::string DescribeDiscardRule(const DiscardRule& rule);

// The series in a file's text; `path` names the file in messages. Text that is not JSON, or a
// member of the wrong kind, raises the general error naming the file and the member.
SeriesDefinition ParseSeries(std::string text, const std::string& path);
SeriesDefinition ReadSeriesFile(const std::string& path);
// Indented JSON text, the known members first.
std::string SeriesJson(const SeriesDefinition& series);
// Written atomically.
void WriteSeriesFile(const std::string& path, const SeriesDefinition& series);

// A race of the series as a path to open: relative ones are taken from the series file's folder.
std::string RaceFilePath(const std::string& seriesPath, const std::string& race);
// A race file's path as the series file stores it: relative to the series file's folder where
// that is shorter than going up to the root, with "/" between folders.
std::string StoredRacePath(const std::string& seriesPath, const std::string& raceFile);

}  // namespace qvr
