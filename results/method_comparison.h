// The what-if comparison of one race: the same boats scored under every method that applies,
// without touching the race document. The race as set is scored by the module (TQVRRace) on a
// copy of the document, and so are its variants: the other wind choice, and the predefined
// curves "WL" and "OC" over the race distance. Time on distance and time on time use the
// boats' own single-number coefficients of every scoring type of the boats' countries and of
// the rating authority. A method that cannot score the race keeps its place in the list, with
// the reason.
#pragma once

#include <cstddef>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "certificates/catalogue.h"
#include "results/placing.h"
#include "results/race_heading.h"
#include "results/scoring_code.h"

namespace qvr {

struct ScoringMethod {
    // "as-set", "own-wind" or "common-wind" (the other wind choice), "WL", "OC", or the file code
    // of a single-number coefficient such as "TMF_Inshore".
    std::string Id;
    // "As set: constructed course, common wind", "Predefined course WL (Windward/Leeward),
    // common wind", "ToT - Windward/Leeward (TMF_Inshore)".
    std::string Name;
    TScoringKind Kind = skQVR;
    bool Scored = false;
    std::string Reason;  // why the method cannot score the race; empty when Scored
    // A single-number method that cannot score because a boat has no coefficient for it.
    bool CoefficientMissing = false;
    std::vector<size_t> Winners;  // the boats ranked first (several on a tie)
    // Ranked boats whose rank differs from the race as set; none when either is not scored.
    std::optional<int> PlaceChanges;
};

// One boat under one method.
struct MethodOutcome {
    double CorrectedSeconds = 0;
    std::optional<double> ImpliedWind;  // performance-curve methods only
    std::optional<int> Rank;            // finished boats of a scored method only
    std::string Note;                   // the module's error or warning for this boat
};

struct ComparedBoat {
    std::string SailNo, YachtName, YClass;
    FinishState Finish = FinishState::Finished;
    ScoringCode Code = ScoringCode::None;
    double ElapsedSeconds = 0;
    std::vector<MethodOutcome> Outcomes;  // one per method, in the order of Methods
    // Highest minus lowest rank over the scored methods; none for a boat without ranks.
    std::optional<int> RankSpread;

    // Ranked under `method` in another place than under the race as set.
    bool ChangesPlace(size_t method) const;
    // Finished after the start without a code that takes the boat out of the places.
    bool TakesPlace() const {
        return Finish == FinishState::Finished && qvr::TakesPlace(Code);
    }
    // Why a boat takes no place: its code, else its finish state; empty when it takes one.
    std::string Mark() const {
        return Code != ScoringCode::None ? ScoringCodeText(Code) : FinishStateText(Finish);
    }
};

struct MethodComparison {
    static constexpr size_t AsSet = 0;  // Methods[AsSet] is the race as set

    RaceHeading Race;
    std::vector<ScoringMethod> Methods;
    std::vector<ComparedBoat> Boats;  // in document order
};

// Scores the race element `race` under every method. Reading errors (an unreadable number or
// certificate) are raised; scoring errors become a method's reason. The document is not changed.
MethodComparison CompareScoringMethods(pugi::xml_node race);

// The comparison without the single-number methods that cannot score for a missing coefficient
// (often most of them): the table a reader takes in at a glance. The rest keep their order.
MethodComparison WithoutCoefficientMissing(const MethodComparison& comparison);
// How many methods that leaves out.
size_t CoefficientMissingCount(const MethodComparison& comparison);
// "18 single-number methods cannot score: a coefficient is missing".
std::string CoefficientMissingText(size_t count);

// Boat indexes for a table sorted by one method: its ranks, then finished boats it could not
// rank, then the boats that take no place (a code, no usable finish), each group in document
// order.
std::vector<size_t> OrderByRank(const MethodComparison& comparison, size_t method);

// "FRA 1000 North Heron"; "boat N" (from 1) when the boat has neither.
std::string BoatLabel(const ComparedBoat& boat, size_t index);

// RFC 4180 text with a header line, then one record per boat and method: method by method, the
// boats in that method's OrderByRank.
std::string ComparisonCsv(const MethodComparison& comparison);

}  // namespace qvr
