// Races for the analysis tests (wind sweep, explanation): the results fixture's boats on the
// courses that take the module's different paths.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/race.h"
#include "tests/results/race_fixture.h"

namespace qvr::testing {

struct AnalysisCase {
    const char* why;
    std::vector<Entry> boats;
    RaceSetup setup;
};

// Constructed and predefined courses, legs with wind speeds, common and individual implied
// winds, implied winds saturated at both ends, a boat without a finish.
inline std::vector<AnalysisCase> AnalysisCases() {
    RaceSetup predefined;
    predefined.type = 1;
    predefined.distance = 6.0;
    RaceSetup legWinds;
    legWinds.legs = {{3.0, 0.0, 0.0, 9.0, 0}, {3.0, 180.0, 0.0, 13.0, 0}};
    RaceSetup individual;
    individual.useBoatIW = true;
    RaceSetup mixedCurves;
    mixedCurves.legs = {{2.0, 0.0, 0.0, std::nullopt, 1}, {4.0, 90.0, 0.0, std::nullopt, 0}};
    return {
        {"constructed course, common wind", {Boat(0, 3500), Boat(1, 3882), Boat(2, 4300)}, {}},
        {"predefined windward/leeward", {Boat(0, 3500), Boat(1, 3700), Boat(2, 4300)}, predefined},
        {"legs with wind speeds: flat curves", {Boat(0, 3500), Boat(1, 3882)}, legWinds},
        {"individual implied winds", {Boat(0, 3500), Boat(1, 3882), Boat(2, 4300)}, individual},
        {"saturated implied winds: very fast and very slow",
         {Boat(0, 1200), Boat(1, 3882), Boat(2, 20000)},
         {}},
        {"saturated, individual implied winds",
         {Boat(0, 1200), Boat(1, 3882), Boat(2, 20000)},
         individual},
        {"a boat without a finish", {Boat(0, 3500), Boat(1, std::nullopt), Boat(2, 4300)}, {}},
        {"a leg on the windward/leeward curve", {Boat(0, 3500), Boat(1, 3882)}, mixedCurves},
    };
}

// The module's own scoring of a copy of the race.
struct ModuleScore {
    explicit ModuleScore(const pugi::xml_document& doc) {
        copy.reset(doc);
        race = std::make_unique<TQVRRace>(copy.document_element());
        race->Score();
    }
    pugi::xml_document copy;
    std::unique_ptr<TQVRRace> race;
};

}  // namespace qvr::testing
