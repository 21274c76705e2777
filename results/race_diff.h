// The differences between two race files of one race: the race's fields, the legs, the boats only
// in one file and, for each boat in both, the finish times (with the difference in seconds) and
// the certificate. Two scorers who time a finish independently compare their files before
// anything is published. Values are compared as the engine reads them (10 and 10.0 are the same
// distance, two spellings of one instant the same start); boats are matched by their
// certificate's sail number and yacht name (letter case and blanks ignored), in document order
// when a pair repeats.
#pragma once

#include <cstddef>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace qvr {

enum class DiffPart { Race, Leg, Boat };

// One value that differs. Texts are as the files give them; empty when absent.
struct FieldDifference {
    DiffPart Part = DiffPart::Race;
    std::string Where;  // "race", "leg 2", "GBR 1234 North Heron"
    std::string Field;  // the attribute: "distance", "finish", "rms", ...
    std::string A, B;
    std::optional<size_t> LegA, LegB;    // leg positions (legs) in each file
    std::optional<size_t> BoatA, BoatB;  // boat positions (boats) in each file
    std::optional<double> Seconds;       // finish times: B − A, when both are given
    std::string SailNo, YachtName;       // boats: the certificate's, as A has them
};

struct BoatOnlyInOne {
    size_t Index = 0;  // position in its file
    std::string Label;
};

struct RaceDifference {
    std::vector<FieldDifference> Fields;  // race, then legs, then boats in A's order
    std::vector<size_t> LegsOnlyInA, LegsOnlyInB;
    std::vector<BoatOnlyInOne> OnlyInA, OnlyInB;
    bool Same() const;
};

// Reading errors (an unreadable certificate, a number that is not one) are raised.
RaceDifference CompareRaces(pugi::xml_node raceA, pugi::xml_node raceB);

}  // namespace qvr
