// fleetgen: writes synthetic certificate collections and single records.
//   fleetgen json SEED COUNT [VPPYEAR]     a JSON collection
//   fleetgen lines SEED COUNT [VPPYEAR]    a legacy line collection (Windows-1252)
//   fleetgen record SEED INDEX [VPPYEAR]   one JSON record
//   fleetgen line SEED INDEX [VPPYEAR]     one legacy line (Windows-1252)
//   fleetgen race SEED COUNT KIND          a race file; KIND course|legwinds|predefined|boatiw
#include <iostream>
#include <string>

#include "engine/windows1252.h"
#include "tools/fleetgen/fleet.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: fleetgen json|lines|record|line SEED COUNT|INDEX [VPPYEAR]\n";
        return 2;
    }
    const std::string what = argv[1];
    const uint64_t seed = std::stoull(argv[2]);
    const int n = std::stoi(argv[3]);
    const int year = argc > 4 && what != "race" ? std::stoi(argv[4]) : 0;
    using namespace qvr::fleetgen;
    if (what == "json") {
        std::cout << JsonCollection(seed, n, year);
    } else if (what == "lines") {
        std::cout << LineCollection(seed, n, year);
    } else if (what == "record") {
        std::cout << ToJsonRecord(MakeBoat(seed, n, year)) << "\n";
    } else if (what == "line") {
        // A legacy line is 8-bit text, as in line collections.
        std::cout << qvr::EncodeWindows1252(ToLegacyLine(MakeBoat(seed, n, year))) << "\n";
    } else if (what == "race" && argc > 4) {
        const std::string kind = argv[4];
        const RaceKind k = kind == "legwinds"     ? RaceKind::LegWinds
                           : kind == "predefined" ? RaceKind::Predefined
                           : kind == "boatiw"     ? RaceKind::BoatIW
                                                  : RaceKind::Course;
        std::cout << RaceDocument(seed, n, k);
    } else {
        std::cerr << "fleetgen: unknown kind " << what << "\n";
        return 2;
    }
    return 0;
}
