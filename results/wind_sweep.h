// The wind sweep of one race: the race corrected at each wind speed of a range by the rule the
// module uses at its own race wind (common wind): every boat's allowance at W from its scoring
// curve, the lowest allowance at W sets the scratch time, and corrected time = elapsed −
// R(D × own) + R(D × scratch), R rounding halves away from zero. The module scores the race once
// (on a copy of the document) for the scoring curves and the race wind; the sweep then reads
// those curves, so each boat's curve and spline is built once however many winds are asked.
#pragma once

#include <cstddef>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "results/race_heading.h"

namespace qvr {

struct SweepRange {
    std::optional<double> FromKnots;  // none: the highest lowest wind speed of the boats
    std::optional<double> ToKnots;    // none: the lowest highest wind speed of the boats
    double StepKnots = 1;

    static constexpr double MinStepKnots = 0.1;
    static constexpr double MaxWindKnots = 100;
};

struct SweptBoat {
    size_t Index = 0;  // position in the race document
    std::string SailNo, YachtName;
    double ElapsedSeconds = 0;
    std::vector<double> CorrectedSeconds;  // one per wind of the sweep
    std::vector<int> Rank;                 // competition ranks to the whole second, per wind
};

struct ExcludedBoat {
    size_t Index = 0;
    std::string SailNo, YachtName;
    std::string Reason;  // "no finish", "finish before start"
};

// Two boats that change places between the wind before and `WindKnots`: `Ahead` (an index into
// WindSweep::Boats) is now ahead of `Behind`; the ranks are those at `WindKnots`.
struct Crossover {
    double WindKnots = 0;
    size_t Ahead = 0, Behind = 0;
    int AheadRank = 0, BehindRank = 0;
};

struct WindSweep {
    RaceHeading Race;
    std::vector<double> Winds;
    double RaceWindKnots = 0;            // the module's race wind
    std::optional<size_t> RaceWindBoat;  // the boat (document position) whose implied wind it is
    std::string RaceWindBoatLabel;
    std::vector<SweptBoat> Boats;  // the boats with a valid finish, in document order
    std::vector<ExcludedBoat> Excluded;
    std::vector<Crossover> Crossovers;  // by wind, then by the rank of the boat now ahead
};

// The winds of the range: From, From + Step, ... up to To (To itself when the steps reach it).
// Raises a usage-like Exception for a step below 0.1 kn, a range outside 0 < W <= 100 kn or
// From above To.
std::vector<double> SweepWinds(double fromKnots, double toKnots, double stepKnots);

// Sweeps the race element `race` (not changed). Reading errors and a race the module cannot score
// are raised; an allowance that cannot be computed at one wind is raised naming the wind and the
// boat. Boats without a valid finish are left out of the ranks (they still count for the scratch
// allowance, as they do for the module, so that the corrected times at the race wind are the
// module's).
WindSweep SweepWind(pugi::xml_node race, const SweepRange& range = {});

// "GBR 1234 North Heron", or "boat 3" for a boat with neither.
std::string RaceBoatLabel(const std::string& sailNo, const std::string& yachtName, size_t index);

}  // namespace qvr
