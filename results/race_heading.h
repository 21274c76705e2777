// What a results sheet or a comparison says about the race above its table, read from a race
// document without scoring it: name, start, distance, how the race is scored, and the warnings a
// reader must see (a start time that is missing or cannot be read).
#pragma once

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/datetime.h"
#include "engine/race.h"

namespace qvr {

struct RaceHeading {
    std::string Name;
    TDateTime Start = 0;
    std::string StartText;  // "2024-06-15 13:05:00"; empty when the start cannot be used
    double DistanceNM = 0;  // the distance the module scores over
    std::string FileCode;   // "0" for a constructed course, else the predefined curve
    bool UseBoatIW = false;
    std::vector<std::string> Warnings;
};

// The heading of the race element `race`, which `read` was built from.
RaceHeading ReadRaceHeading(pugi::xml_node race, const TQVRRace& read);

// "constructed course", or "predefined course WL (Windward/Leeward)" naming the catalogue's
// option where one scores on that curve.
std::string CourseText(const std::string& fileCode);
// "common wind" or "each boat's own implied wind".
std::string WindText(bool useBoatIW);
// "Constructed course, common wind": the two above, as a sentence.
std::string MethodText(const std::string& fileCode, bool useBoatIW);

}  // namespace qvr
