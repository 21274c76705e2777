// Small race documents for the results tests: synthetic boats (changed as a test needs: a
// coefficient taken away, a hostile name) with chosen elapsed times, written as the race editor
// writes a race.
#pragma once

#include <optional>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/race_file.h"
#include "tools/fleetgen/fleet.h"

namespace qvr::testing {

inline const TDateTime kStart = *TryEncodeDate(2024, 6, 15) + *TryEncodeTime(13, 5, 0, 0);

struct Entry {
    fleetgen::SyntheticBoat boat;
    std::optional<double> elapsedSeconds;  // none: no finish time
    std::optional<std::string> code;       // the race officer's scoring code
    std::optional<double> points;          // redress points, with "RDG"
};

// Boat `index` of fleet 2 (eight wind speeds) finishing after `elapsedSeconds`.
inline Entry Boat(int index, std::optional<double> elapsedSeconds) {
    return {fleetgen::MakeBoat(2, index), elapsedSeconds, {}, {}};
}

// The boat with a scoring code (and the points given, for redress).
inline Entry Coded(Entry e, const std::string& code, std::optional<double> points = {}) {
    e.code = code;
    e.points = points;
    return e;
}

// Takes a single-number coefficient off a boat's certificate.
inline Entry Without(Entry e, const std::string& fileCode) {
    std::erase_if(e.boat.coefs, [&](const auto& c) { return c.first == fileCode; });
    return e;
}

struct RaceSetup {
    std::string name = "Harbour Cup";
    int type = 0;  // 0 constructed course, 1 windward/leeward, 2 coastal
    bool useBoatIW = false;
    std::optional<double> distance;  // for a predefined course
    // A beat and a run of 3 NM each, wind from the north.
    std::vector<LegRecord> legs = {{3.0, 0.0, 0.0, std::nullopt, 0},
                                   {3.0, 180.0, 0.0, std::nullopt, 0}};
    std::optional<TDateTime> start = kStart;
};

inline RaceRecords Records(const std::vector<Entry>& entries, const RaceSetup& setup = {}) {
    RaceRecords r;
    r.Race.Start = setup.start;
    r.Race.Name = setup.name;
    r.Race.Type = setup.type;
    r.Race.UseBoatIW = setup.useBoatIW;
    r.Race.Distance = setup.distance;
    r.Legs = setup.legs;
    for (const Entry& e : entries) {
        ResultRecord b;
        if (e.elapsedSeconds) b.Finish = kStart + *e.elapsedSeconds / 86400;
        b.Code = e.code;
        b.Points = e.points;
        b.RMS = fleetgen::ToJsonRecord(e.boat);
        r.Results.push_back(std::move(b));
    }
    return r;
}

inline void BuildRace(pugi::xml_document& doc, const std::vector<Entry>& entries,
                      const RaceSetup& setup = {}) {
    WriteRaceDocument(Records(entries, setup), doc);
}

inline std::string RaceXml(const std::vector<Entry>& entries, const RaceSetup& setup = {}) {
    pugi::xml_document doc;
    BuildRace(doc, entries, setup);
    std::ostringstream out;
    doc.save(out, "  ");
    return out.str();
}

}  // namespace qvr::testing
