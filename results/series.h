// A series: races sailed one after the other whose places add up under the low-point system.
// Each race is scored by the module in memory, by its own settings, as `qvr score` scores it
// (the race file is not written); the boats are matched across the races by yacht name, sail
// number and identity number, letter case ignored, as the race editor matches them.
//
// Race points: the boats that finished after the start without a code, or with redress (RDG),
// take places in order of corrected time to the second, and each place is worth its number;
// tied boats share the average of the places they take. RDG keeps its place but scores the
// points given. Every other code takes no place (the boats behind move up) and scores the
// number of entries plus one, as does an entry missing from a race (DNC) and a boat without a
// usable finish time or code (DNF). DNE and DGM are never discarded.
// Series score: the total less each boat's worst scores by the discard rule. Ties: the counted
// scores sorted best first, the first difference decides; then the last race, the race before
// it and so on, discarded scores included. Boats tied after both share the rank.
#pragma once

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "results/scoring_code.h"
#include "results/series_file.h"

namespace qvr {

// One boat of one race, as the series scores it.
struct RaceBoat {
    std::string SailNo, YachtName, YClass, BIN;
    BoatCode Code;
    bool Finished = false;  // a finish time after the start
    double CorrectedSeconds = 0;
};

struct SeriesRace {
    std::string File;  // as the series file names it
    std::string Name;  // the race's own name
    std::vector<RaceBoat> Boats;
    std::vector<std::string> Warnings;  // a start time that is missing or cannot be read
};

// One boat's score in one race.
struct RaceScore {
    double Points = 0;
    ScoringCode Code = ScoringCode::None;  // DNC for an entry missing from the race
    bool Discarded = false;
};

struct SeriesBoat {
    int Rank = 0;
    std::string SailNo, YachtName, YClass, BIN;  // as the boat's first race gives them
    std::vector<RaceScore> Scores;               // one per race, in sailing order
    double Total = 0;
    double Net = 0;
};

struct SeriesResults {
    std::string Name;
    std::vector<SeriesRace> Races;  // their boats as scored
    DiscardRule Discards;
    int DiscardsApplied = 0;  // for the races sailed
    int Entries = 0;
    std::vector<SeriesBoat> Boats;  // by rank
};

// A race element scored by the module on a copy of its document; `race` is not changed.
// Reading and scoring errors are raised as the module raises them; so is a scoring code that
// cannot be read.
SeriesRace ScoreRaceOfSeries(pugi::xml_node race, const std::string& file);

// The series of the scored races. `entries`, when given, must be at least the number of boats
// that sailed; a boat twice in one race is an error naming the race and the boat.
SeriesResults ScoreSeries(std::vector<SeriesRace> races, const DiscardRule& discards,
                          std::optional<int> entries);

// Reads the series file and every race of it and scores them. A race that cannot be read or
// scored stops the series with its reason: "race 2 (r2.xml): ...". The series' name is the
// file's when the file gives none.
SeriesResults ScoreSeriesFile(const std::string& path);

}  // namespace qvr
