// "Explain this score": everything one boat's corrected time is made of, in the order the module
// works, for a protest or redress hearing. The module scores the race once on a copy of the
// document; the explanation reads its results (implied wind, race wind, scratch boat, corrected
// time) and recomputes only the intermediate numbers the module does not keep (the leg curves of
// a constructed course, each allowance term), with the same functions, so that every number equals
// what the scored file says.
#pragma once

#include <cstddef>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "results/placing.h"
#include "results/race_heading.h"

namespace qvr {

// One leg of a constructed course and what it adds to the boat's scoring curve.
struct LegExplanation {
    double DistanceNM = 0;
    double CourseDegrees = 0;
    double WindDirectionDegrees = 0;
    double TrueWindAngleDegrees = 0;  // folded into 0..180
    double WindSpeedKnots = 0;        // 0: not given
    double Share = 0;                 // of the race distance
    std::string CurveSource;  // "true wind angle", "WL (Windward/Leeward)", "CR (All Purpose)"
    std::vector<double> Allowances;  // the leg's curve, one per wind speed of the boat
    // Legs without wind speeds: allowance × share per wind speed. Legs with wind speeds: one
    // value, the leg's allowance at WindUsedKnots × share, added to every wind speed.
    std::vector<double> Contributions;
    std::optional<double> WindUsedKnots;  // the leg's wind within the boat's range
};

struct ScoreExplanation {
    RaceHeading Race;
    size_t Index = 0;   // the boat's position in the document
    std::string Label;  // "GBR 1234 North Heron"
    std::string SailNo, YachtName, YClass, CertNo, BIN, NatAuth, CType, IssueDate;
    std::string CertificateSha256;  // of the "rms" attribute's text as stored

    std::string Course;  // "constructed course", "predefined course WL (...)"
    std::vector<int> WindSpeeds;
    std::vector<double> ScoringAllowances;  // the scoring curve, s/NM per wind speed
    bool FlatCurve = false;                 // legs gave wind speeds
    std::vector<LegExplanation> Legs;       // constructed course only

    FinishState Finish = FinishState::Finished;
    double ElapsedSeconds = 0;
    double DistanceNM = 0;
    double VelocityKnots = 0;
    double ImpliedWindKnots = 0;
    std::string ImpliedWindReason;  // how it was found, or why it saturates

    double RaceWindKnots = 0;
    std::string RaceWindBoat;  // the boat whose implied wind set it
    std::string ScratchBoat;
    double ScratchAllowance = 0;  // s/NM at the race wind (9999 when none is lower)
    double Allowance = 0;         // this boat's, s/NM at the race wind

    std::string Branch;   // "common wind", or the individual-wind branch taken
    std::string Formula;  // the corrected time's formula with its numbers filled in
    double CorrectedSeconds = 0;
    std::string CorrectedTime;  // "00:01:02:05"
    std::string Warning;        // the curve check's message
    std::string Error;          // "kind: message" of a boat whose implied wind was not found
};

// The boat a command-line argument names: a number from 1 is a position in the document, any
// other text a sail number (blanks and letter case ignored). Raises naming the argument.
size_t FindRaceBoat(pugi::xml_node race, const std::string& numberOrSailNo);

// Explains the score of boat `index` (a position in the document) of the race element `race`,
// which is not changed. Reading errors and a race the module cannot score are raised.
ScoreExplanation ExplainScore(pugi::xml_node race, size_t index);

}  // namespace qvr
