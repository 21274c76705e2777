// The race editor's side of the race document: a fresh document written from the editor's three
// tables (race, legs, results) and read back into them. Fields are optional: an unset field is
// not written, an absent attribute reads as unset. The editor reads its own way: unreadable
// numbers are 0, unreadable date-times stay unset, and "type" must be an integer.
#pragma once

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

struct ResultRecord {
    std::optional<TDateTime> Finish;
    std::optional<double> CorrectedSeconds;
    std::optional<double> ImpliedWind;
    std::optional<double> Velocity;
    std::optional<std::string> ConstructedCourseVector;
    std::string RMS;  // the boat's certificate record text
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
