// Synthetic certificates for examples, tests and benchmarks: plausible boats of our own making,
// never real certificates. A boat is a pure function of (seed, index), so a fleet of any size can
// be made again exactly.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qvr::fleetgen {

struct SyntheticBoat {
    std::string natAuth, certNo, bin, sailNo, yachtName, yClass, builder, designer, club, owner,
        address1, address2, cType, division, refNo;
    double loa = 0, cdl = 0;
    int vppYear = 2024;
    int issueYear = 2024, issueMonth = 1, issueDay = 1, issueHour = 0, issueMinute = 0,
        issueSecond = 0;
    std::vector<int> windSpeeds;
    // Tables by file code in certificate order: WL, CR, OC, BeatAngle, GybeAngle, Beat, Run,
    // R52 .. R150, then the downwind curves DW150, DW165, DW180 (JSON records only).
    std::vector<std::pair<std::string, std::vector<double>>> tables;
    // Single-number coefficients by file code: time-on-distance (s/NM) and time-on-time
    // factors, the ones a legacy line has columns for.
    std::vector<std::pair<std::string, double>> coefs;

    const std::vector<double>& Table(const std::string& code) const;
};

enum class Quirk { None, NotMonotonic, Flat };

// Boat `index` of the fleet `seed`. About one boat in twenty-five has a quirk (a windward/leeward
// curve that is not monotonic, or one that is flat); every other boat is well-formed. Odd seeds
// give seven wind speeds (VPP year 2023), even seeds eight (2024), unless `vppYear` is given.
SyntheticBoat MakeBoat(uint64_t seed, int index, int vppYear = 0);
Quirk QuirkOf(int index);

// One certificate as a JSON record (compact, one line) and as a legacy fixed-width line, both
// UTF-8 text as the program holds it.
std::string ToJsonRecord(const SyntheticBoat& boat);
std::string ToLegacyLine(const SyntheticBoat& boat);

// Whole collections: {"rms":[record, ...]} in UTF-8, and a header line followed by one line per
// boat in Windows-1252.
std::string JsonCollection(uint64_t seed, int count, int vppYear = 0);
std::string LineCollection(uint64_t seed, int count, int vppYear = 0);

}  // namespace qvr::fleetgen

namespace qvr::fleetgen {

// Kinds of synthetic race: a constructed course of six legs; the same legs each with a wind
// speed; a predefined windward/leeward course; the constructed course scored at each boat's own
// implied wind.
enum class RaceKind { Course, LegWinds, Predefined, BoatIW };

// A race document of `boats` synthetic boats (JSON records, seed `seed`) with plausible finish
// times, as the race editor writes it.
std::string RaceDocument(uint64_t seed, int boats, RaceKind kind);

}  // namespace qvr::fleetgen
