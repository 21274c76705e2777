// The editing of one race: the race (EditedRace), its three models, and the undo stack that holds
// every change as one step ("Finish of GER 1000", "Add 12 boats", "Delete leg 2"). The race is
// modified while the stack is not at its clean index; saving and scoring make the present state
// the clean one, and Cancel returns to it. The shown results belong to the race only in the state
// they were scored (or read) in: any step away from it puts them out of date, and stepping back
// brings them back.
#pragma once

#include <QObject>
#include <QUndoStack>
#include <functional>
#include <string>
#include <vector>

#include "app/logic/edited_race.h"
#include "app/models/race_models.h"

namespace qvr {

class RaceEditModel : public QObject {
    Q_OBJECT

public:
    // Reads the race file (an empty name: a new, untitled race); the reading error is raised.
    RaceEditModel(const std::string& fileName, char decimalSeparator, QObject* parent = nullptr);
    ~RaceEditModel() override;

    EditedRace& Race() { return race_; }
    const EditedRace& Race() const { return race_; }
    QUndoStack& UndoStack() { return undo_; }
    RaceFieldsModel& Fields() { return fields_; }
    RaceLegsModel& Legs() { return legs_; }
    RaceBoatsModel& Boats() { return boats_; }

    bool Modified() const { return !undo_.isClean(); }
    // Score's rule: saved, with boats.
    bool CanScore() const { return !Modified() && !race_.Boats().empty(); }
    // The race holds results that do not belong to it as it is now: score again.
    bool ResultsOutOfDate() const;

    // Reads another race file into the session (reloading after another program changed it);
    // the steps go. A file that does not load leaves everything as it was.
    void Load(const std::string& fileName);
    // Writes the race file and makes the present state the saved one. Results out of date are
    // left out of the file (the race keeps them, so that undo can bring them back).
    void Save();
    void SaveAs(const std::string& fileName);
    // Scores the saved race and reads the scored document back; refused while it is modified
    // ("The race has unsaved changes: save it before scoring"), leaving the file as it was.
    void Score();
    // Returns to the saved state; when that state can no longer be reached by undo (a step was
    // taken after undoing past it), the file is read again.
    void Cancel();

    // The steps of the grids' row actions. AddBoats answers the row of the last boat picked, or
    // -1 when the list was empty; boats picked as they are in the race are no step.
    void InsertLeg(int row);
    void DeleteLeg(int row);
    void DeleteBoat(int row);
    int AddBoats(const std::vector<std::string>& rmsTexts);

    // Takes one step: does it, and keeps it for undo.
    void Push(const QString& name, std::function<void()> redo, std::function<void()> undo);

signals:
    // Something the window's actions and caption follow may have changed: the modified state,
    // the results' state, the file name.
    void StateChanged();
    // The race was replaced as a whole (load, reload, score): views start again.
    void Reloaded();

private:
    // The race was read or scored: the views start again.
    void Reread();
    void FollowIndex();

    EditedRace race_;
    QUndoStack undo_;
    RaceFieldsModel fields_;
    RaceLegsModel legs_;
    RaceBoatsModel boats_;
    // The stack's index at which the race holds the results it was scored (or read) with; -1
    // when that state was left behind for good.
    int scoredIndex_ = 0;
    bool outOfDate_ = false;
};

}  // namespace qvr
