// A race as the scoring module sees it: boats with finish times, course legs, start time, race
// distance and scoring mode, read from a race document. Score computes every boat's velocity,
// implied wind and corrected time and writes them back into the same document, which outlives
// the race. The race owns its boats.
#pragma once

#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/boat.h"
#include "engine/race_document.h"

namespace qvr {

// How messages name a boat: sail number and yacht name as the certificate gives them, else its
// place in the race ("boat 3", counted from 1 from `index` 0).
std::string BoatLabel(const TQVRBoat& boat, size_t index);

class TQVRRace {
public:
    // An empty race with no document.
    TQVRRace() = default;
    // Reads the race, its legs and boats from the document's root element. Unreadable numbers
    // and certificates stop the reading with their error; the document is not changed.
    explicit TQVRRace(pugi::xml_node ANode);

    TQVRRace(const TQVRRace&) = delete;
    TQVRRace& operator=(const TQVRRace&) = delete;

    // A predefined course: every boat is scored on its own curve with FileCode.
    bool Predefined() const { return FileCode != "0"; }
    // The document's distance for a predefined course, else the sum of the legs' distances.
    double Distance() const;
    void SetDistance(double Value) { FDistance = Value; }

    pugi::xml_node Node() const { return FNode; }
    TQVRBoat& Boats(int Index) { return *FBoats.at(static_cast<size_t>(Index)); }
    int Count() const { return static_cast<int>(FBoats.size()); }
    void Add(std::unique_ptr<TQVRBoat> ABoat) { FBoats.push_back(std::move(ABoat)); }

    // Scores the race and writes the results into the document. A boat whose implied wind cannot
    // be found is marked with its error and the others are scored; any other failure ends the run
    // before anything is written to the document. A failure that belongs to one boat keeps its
    // kind and message and names the boat after it: " (GBR 1234 North Heron)", or " (boat 3)".
    void Score();
    // Writes "QVRModuleVersion", "boatiwused" and every boat's results into the document.
    void WriteResults();
    // The race's wind (kn) and the position of the scratch boat found by the last Score; 0 before.
    double RaceWind() const { return FRaceWind; }
    int Scratch() const { return FScratch; }

    TQVRLegData Legs;
    TDateTime StartTime = 0;
    bool UseBoatIW = false;
    bool BoatIWUsed = false;
    std::string FileCode = "0";

private:
    // Score's steps; `current` is the boat being worked on, Count() when none.
    void ScoreBoats(size_t& current);

    double FDistance = 0;
    double FRaceWind = 0;
    int FScratch = 0;
    pugi::xml_node FNode;
    std::vector<std::unique_ptr<TQVRBoat>> FBoats;
};

}  // namespace qvr
