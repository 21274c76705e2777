// The race an editor window (TGetRace) holds, without the window: its race file's name and the
// race as the engine's typed records (the race fields, the legs in course order, the boats in file
// order with who each one is, read once from its certificate), and the operations behind the
// window's actions: loading, saving, scoring and adding boats, and the rules the grids show (ranks,
// boats in the race twice, red finishes). Saving and scoring write the file atomically; a load,
// save or score that fails leaves the file and the records as they were. Undo and the saved state
// are the window's (app/models/race_edit_model.h); this class only holds what the race is now.
#pragma once

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/boat_selection.h"
#include "engine/datetime.h"
#include "engine/race_file.h"

namespace qvr {

// One boat of the race: who it is (read from its certificate when it came into the race) and its
// entry in the race file (certificate text, finish, scoring code, stored results).
struct RaceBoat {
    std::string YachtName, SailNo, BIN, YClass;
    ResultRecord Result;

    // "<sail number>", or the yacht name for a boat without one: how a step names the boat.
    std::string Label() const { return SailNo.empty() ? YachtName : SailNo; }
};

// What adding certificates to the race does: boats new to the race, appended in list order, and
// boats already there whose class and certificate text change (their finish and results stay).
struct BoatAddition {
    struct Update {
        size_t Row;
        std::string YClass, RMS;
    };
    std::vector<RaceBoat> Added;
    std::vector<Update> Updated;
    // The race row of the last boat picked (once added), to show it; none for no boats.
    std::optional<size_t> LastRow;

    bool Changes() const { return !Added.empty() || !Updated.empty(); }
};

// What the drawing frame shows for a boat (ShowBoat).
struct BoatDrawing {
    std::string RMS;                   // the certificate the polar diagram is read from
    std::vector<double> CourseAngles;  // WindDirection minus Course of each leg, in leg order
    // The curve: the boat's scored constructed-course vector when the race is saved and scored,
    // with its title "<yacht name> <sail number>" and the boat's velocity for the frame; none
    // for an empty curve, and the frame keeps its velocity.
    std::optional<std::string> CCVector;
    std::string Title;
    double Velocity = 0;
};

class EditedRace {
public:
    // A new, untitled race. `decimalSeparator` is the user's: where it is a comma, race files with
    // commas in their numbers read too.
    explicit EditedRace(char decimalSeparator = '.');

    const std::string& FileName() const { return FFileName; }
    // Sets the file name only; the caption follows.
    void SetFileName(const std::string& AName) { FFileName = AName; }
    // "Untitled", or "Race " and the file name.
    std::string Caption() const;

    // The race as it is now. The window's models change it, each change an undoable step.
    RaceRecord& Race() { return FRace; }
    const RaceRecord& Race() const { return FRace; }
    std::vector<LegRecord>& Legs() { return FLegs; }
    const std::vector<LegRecord>& Legs() const { return FLegs; }
    std::vector<RaceBoat>& Boats() { return FBoats; }
    const std::vector<RaceBoat>& Boats() const { return FBoats; }
    // The race document's records, in race order.
    RaceRecords Records() const;

    // Reads a race file (an empty name: a new race) and takes its name. A missing file fails with
    // "File "<name>" does not exist"; a file that is not well-formed XML, whose "type" is not an
    // integer or whose certificate cannot be read fails with that error. Every boat of the file is
    // kept as it is, also one that is there twice; stored results that no scoring could have
    // written are dropped. Both are told in LoadWarnings().
    void LoadRace(const std::string& AFileName);
    // What the last load found worth telling: boats that are in the file more than once, stored
    // results that are not valid. Empty when all was well.
    const std::vector<std::string>& LoadWarnings() const { return FLoadWarnings; }
    // The race file was changed on disk (by another editor, qvr score, a sync tool) since this
    // race read or wrote it. A file that is gone counts as unchanged: saving loses nothing.
    bool FileChangedOnDisk() const;
    // Writes the race file. Without `withResults` the boats' stored results are left out of the
    // file (they are kept here): results that no longer belong to the race must not be read from
    // it as if they did.
    void SaveRace(bool withResults = true);
    // Saves under a new name, which the race takes only when the save succeeds.
    void SaveRaceAs(const std::string& AFileName, bool withResults = true);
    // Scores the race as it is with the engine, writes the scored document to the race file and
    // reads it back. The boats stay in their order. What the engine would only fail on deep
    // inside (no legs, no distance) is refused first in the race officer's words.
    void ScoreRace();

    // What adding the certificates picked in the boat selection dialog, in list order, does: a boat
    // is new, or the boat already in the race with the same yacht name, sail number and identity
    // number (letter case ignored), whose class and certificate change (a boat picked as it is in
    // the race changes nothing). Every text is read first:
    // one that cannot be read adds none and says which it was.
    BoatAddition PlanBoats(const std::vector<std::string>& rmsTexts) const;
    // Carries out a plan, handing back the updated boats as they were; Revert takes it back (the
    // added boats are the last rows), for undo.
    std::vector<BoatAddition::Update> Apply(const BoatAddition& addition);
    void Revert(const BoatAddition& addition, const std::vector<BoatAddition::Update>& before);
    // PlanBoats and Apply at once.
    void AddBoats(const std::vector<std::string>& rmsTexts);
    void AddBoat(std::string_view ARMS) { AddBoats({std::string(ARMS)}); }
    // The keys (BoatSelection::KeyOf) of the race's boats, so that they start marked in the
    // dialog; MarkBoats marks them in a selection.
    std::vector<std::string> BoatKeys() const;
    void MarkBoats(BoatSelection& selection) const;

    // Per boat: it (yacht name, sail number, identity) is in the race more than once.
    std::vector<bool> DuplicateRows() const;
    // Some boat holds a stored result (the race was scored).
    bool HasResults() const;
    // Per boat, the "Rank" column: 1, 2, 3... by corrected time to the rounded second (equal times
    // share a rank, as the published results rank them) for boats that finished after the start
    // with a valid result; "no finish", "finish before start" or "no valid result" for the others.
    // The rank as a number, for ordering; none for the others. Empty texts while the race has no
    // results.
    std::vector<std::string> RankTexts() const;
    std::vector<std::optional<int>> Ranks() const;
    // A boat's finish is drawn in red (not after the start).
    bool FinishInRed(size_t row) const;
    // A boat's Points are entered for a boat given redress ("RDG"), and can be cleared wherever
    // they are held.
    bool PointsEditable(size_t row) const;

    // What to draw for a boat; nothing for a boat without certificate. The scored curve only when
    // `scored` (the race is as it was saved and scored).
    std::optional<BoatDrawing> ShowBoat(size_t row, bool scored) const;

private:
    static RaceBoat ReadBoat(std::string_view ARMS);
    // The editor's reading of a document; `boats`, when given, are its boats' identities in
    // document order, already read from their certificates.
    void ReadRaceDocument(pugi::xml_node root, const std::vector<RaceBoat>* boats = nullptr);
    void SaveTo(const std::string& path, bool withResults);

    // What the file was when this race last read or wrote it.
    struct FileStamp {
        long long size = -1, modifiedNs = 0;
        unsigned long long inode = 0, device = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static std::optional<FileStamp> StampOf(const std::string& path);

    RaceRecord FRace;
    std::vector<LegRecord> FLegs;
    std::vector<RaceBoat> FBoats;
    std::string FFileName;
    char FDecimalSeparator;
    std::optional<FileStamp> FStamp;
    std::vector<std::string> FLoadWarnings;
};

}  // namespace qvr
