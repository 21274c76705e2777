// The race editor's side of the race document: a fresh document written from the editor's three
// tables (race, legs, results) and read back into them. Fields are optional: an unset field is
// not written, an absent attribute reads as unset. The editor reads its own way: unreadable
// numbers are 0, unreadable date-times stay unset, and "type" must be an integer. A boat's scoring
// code ("code", and "points" for redress) is the race officer's and is kept as written; the
// module never reads it.
#pragma once

#include <array>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/datetime.h"

namespace qvr {

struct RaceRecord {
    std::optional<TDateTime> Start;
    std::optional<double> Distance;
    std::optional<int> Type;  // 0 constructed course, 1 windward/leeward, 2 coastal
    std::optional<std::string> Name;
    bool UseBoatIW = false;
};

struct LegRecord {
    std::optional<double> Distance;
    std::optional<double> Course;
    std::optional<double> WindDirection;
    std::optional<double> WindSpeed;
    std::optional<int> PredefinedCourse;
};

// The scoring codes a boat's "code" may hold, in the order a race officer picks them from; no
// code (an absent attribute) is a boat scored by its corrected time.
inline constexpr std::array<const char*, 12> ScoringCodes = {
    "DNC", "DNS", "OCS", "UFD", "BFD", "DNF", "RET", "NSC", "DSQ", "DNE", "DGM", "RDG"};

struct ResultRecord {
    std::optional<TDateTime> Finish;
    std::optional<double> CorrectedSeconds;
    std::optional<double> ImpliedWind;
    std::optional<double> Velocity;
    std::optional<std::string> ConstructedCourseVector;
    std::optional<std::string> Code;  // "DNF", "RDG", ...; written as it is held
    std::optional<double> Points;     // the points given in redress (with "RDG")
    std::string RMS;                  // the boat's certificate record text
};

struct RaceRecords {
    RaceRecord Race;
    std::vector<LegRecord> Legs;
    std::vector<ResultRecord> Results;
};

// A fresh document with root "race", then "legs" and "boats".
void WriteRaceDocument(const RaceRecords& records, pugi::xml_document& doc);

// The tables from a document's root element. `decimalSeparator` is the user's: where it is a
// comma, a comma in a number is read as the decimal separator too. A "type" that is not an
// integer raises EConvertError.
RaceRecords ReadRaceDocument(pugi::xml_node root, char decimalSeparator = '.');

}  // namespace qvr
