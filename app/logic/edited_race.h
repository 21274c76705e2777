// The race an editor window (TGetRace) holds, without the window: its race file's name, its three
// tables, and the operations behind the window's actions: loading, saving, scoring and adding
// boats. Saving and scoring write the file atomically; a load, save or score that fails leaves
// the file and the tables as they were.
#pragma once

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/boat_selection.h"
#include "app/logic/race_tables.h"

namespace qvr {

// What the drawing frame shows for a row of Rslt (ShowBoat).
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
    // A new, untitled race with one empty race row. `decimalSeparator` is the user's: where it is
    // a comma, race files with commas in their numbers read too.
    explicit EditedRace(char decimalSeparator = '.');

    RaceTables& Tables() { return FTables; }
    const RaceTables& Tables() const { return FTables; }

    const std::string& FileName() const { return FFileName; }
    // Sets the file name only; the caption follows.
    void SetFileName(const std::string& AName) { FFileName = AName; }
    // "Untitled", or "Race " and the file name.
    std::string Caption() const;

    bool Modified() const { return FTables.Modified(); }
    // The enabled rules of the window's actions.
    bool CanSave() const { return Modified(); }
    bool CanCancel() const { return Modified(); }
    bool CanScore() const { return !Modified() && FTables.Rslt.RowCount() > 0; }

    // Reads a race file into the tables (an empty name: a new race) and takes its name. A missing
    // file fails with "File "<name>" does not exist"; a file that is not well-formed XML, whose
    // "type" is not an integer or whose certificate cannot be read fails with that error. Every
    // boat of the file is kept as it is, also one that is there twice; stored results that no
    // scoring could have written are dropped. Both are told in LoadWarnings().
    void LoadRace(const std::string& AFileName);
    // What the last load found worth telling: boats that are in the file more than once, stored
    // results that are not valid. Empty when all was well.
    const std::vector<std::string>& LoadWarnings() const { return FLoadWarnings; }
    // Per row of Rslt: its boat (yacht name, sail number, identity) is in the race more than once.
    std::vector<bool> DuplicateRows() const;
    // The race file was changed on disk (by another editor, qvr score, a sync tool) since this
    // race read or wrote it. A file that is gone counts as unchanged: saving loses nothing.
    bool FileChangedOnDisk() const;
    // Posts the rows being edited, writes the race file and makes the tables the saved state.
    void SaveRace();
    // Saves under a new name, which the race takes only when the save succeeds.
    void SaveRaceAs(const std::string& AFileName);
    // Scores the saved race with the engine, writes the scored document to the race file and
    // reads it back into the tables. The window then sorts Rslt by CorrectedSeconds and goes to
    // its first row.
    void ScoreRace();
    // "Cancel changes?" answered Yes: drops the rows being edited and every change since the last
    // load or save, in Rslt, Legs and Race.
    void CancelChanges();

    // Adds a boat from its certificate text, or updates the boat already in the race with the
    // same yacht name, sail number and identity number (letter case ignored): its class and
    // certificate text change, its finish time and results stay. Leaves its row current.
    void AddBoat(std::string_view ARMS);
    // Adds the boats picked in the boat selection dialog, in list order. Every text is read
    // first: one that cannot be read adds none and says which it was.
    void AddBoats(const std::vector<std::string>& rmsTexts);
    // Marks the race's boats in the dialog's selection, so that they start selected.
    void MarkBoats(BoatSelection& selection) const;

    // The "Rank" column: 1, 2, 3... by corrected time to the rounded second (equal times share a
    // rank, as the published results rank them) for boats that finished after the start with a
    // valid result; "no finish", "finish before start" or "no valid result" for the others, who
    // are listed after them. Empty for every boat while the race has no results.
    std::vector<std::string> RankTexts() const;
    // The shown results (corrected times, implied winds, ranks, allowances) no longer belong to
    // the race: something changed since it was scored, saved or not. Score again.
    bool ResultsOutOfDate() const;

    // What to draw when a row of Rslt becomes current; nothing for a row without certificate.
    std::optional<BoatDrawing> ShowBoat(size_t row) const;

private:
    struct BoatIdentity {
        std::string YachtName, SailNo, BIN, YClass;
    };
    class BoatAdder;
    static BoatIdentity ReadIdentity(std::string_view ARMS);
    // The editor's reading of a document; `boats`, when given, are its boats' identities in
    // document order, already read from their certificates.
    void ReadRaceDocument(pugi::xml_node root, const std::vector<BoatIdentity>* boats = nullptr);
    void SaveTo(const std::string& path);

    // What the file was when this race last read or wrote it.
    struct FileStamp {
        long long size = -1, modifiedNs = 0;
        unsigned long long inode = 0, device = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static std::optional<FileStamp> StampOf(const std::string& path);

    RaceTables FTables;
    std::string FFileName;
    char FDecimalSeparator;
    std::optional<FileStamp> FStamp;
    // The saved race changed after it was scored (saved with results out of date).
    bool FSavedOutOfDate = false;
    std::vector<std::string> FLoadWarnings;
};

}  // namespace qvr
