// TGetRace, the race editor: the content of an MDI child window in which the user defines one
// race, stores it in a race file, adds boats from certificate collections, types their finish
// times and scores the race. A toolbar on the left carries Save, Save As, Cancel, Undo, Redo,
// Score and Add; the race fields stand beside the legs grid at the top, the results grid above a
// splitter and the drawing frame, which shows the current boat's curve and polar diagram. The
// window owns its race's editing session (app/models/race_edit_model.h: the race, its models and
// its undo steps); the grids and fields only show and edit it. Closing with unsaved changes asks
// "Cancel changes?" and stays open on No. The window deletes itself when closed. Its widgets and
// actions are its own, found by their object names (`saveAction`, `resultsView`, ...).
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDataWidgetMapper;
class QLabel;
class QLineEdit;
class QMdiArea;
class QSplitter;
class QToolBar;

namespace qvr {

class EditedRace;
class RaceBoatsOrder;
class RaceEditModel;
class TDataGrid;
class TDrawFrame;
class UserPrompts;

class TGetRace : public QWidget {
    Q_OBJECT

private:
    // First, so that a race that does not load leaves no widget behind.
    UserPrompts& prompts_;
    std::unique_ptr<RaceEditModel> edit_;

public:
    // Loads the race file (an empty name: a new, untitled race); the reading error is raised and
    // no window exists.
    TGetRace(const QString& fileName, UserPrompts& prompts, QWidget* parent = nullptr);
    ~TGetRace() override;

    // Finds the open editor of the same file in the area (paths compared as the file system
    // does: canonical, letter case counts) and brings it forward, or opens a new one with
    // Create; an empty name finds an editor whose race has no file yet.
    static TGetRace* CreateGet(QMdiArea& area, const QString& fileName, UserPrompts& prompts);
    // Opens a new editor in the area and shows it (an empty name: a new, untitled race). When
    // the file does not load, the error is shown and no window stays: nullptr.
    static TGetRace* Create(QMdiArea& area, const QString& fileName, UserPrompts& prompts);

    const EditedRace& Race() const;
    // The editing session: the models the grids show, and the steps.
    RaceEditModel& Editing() { return *edit_; }
    // The race file's path; empty for a race not yet saved.
    QString FileName() const;
    // The race has changes not saved: steps since the last save, or typing in a field or a cell
    // that is not stored yet (it will be, on Save, Score or closing).
    bool Modified() const;
    // The saved file holds the scored race: what the results actions read.
    bool ResultsAvailable() const;
    // The race's row of the boat that is current in the results grid.
    std::optional<size_t> CurrentBoat() const;

    // Puts a further action on the toolbar, below the race's own, and makes its shortcut work
    // anywhere in this window (and only here).
    void AddToolbarAction(QAction* action);
    // Puts an action into the results grid's context menu.
    void AddResultsAction(QAction* action);
    // Undo and Redo, for the main window's Edit menu; their keys work in this editor only.
    QList<QAction*> EditActions() const { return {undoAction_, redoAction_}; }

    QSize sizeHint() const override;

signals:
    // The enabled states were set again (after any change of the race or the file name); for
    // actions added to the toolbar.
    void ActionsUpdated();
    // The race was saved under a new name (Save As), for the recent-files list.
    void SavedAs(const QString& fileName);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateFields();
    void CreateGrids();
    void BuildLayout();
    void UpdateActions();
    QMdiArea* EnclosingArea() const;
    void UpdateCaption();
    // Ends any edit open in the fields and grids: stores it, or refuses it with the reason.
    void CommitEdits();
    // Stores what one race field holds.
    void CommitField(QWidget* field);

    // The actions; each says whether it went through (false: the user said No or Cancel, or it
    // failed and the error was shown).
    bool Save();
    bool SaveAs();
    bool CancelChanges();
    bool Score();
    bool AddBoats();
    bool AddBoatsFrom(const QString& rmsFile);

    void ShowBoat();
    // Makes a row of a grid current (a race row, for the results).
    void GoToLeg(int row);
    void GoToBoat(int row);
    void DeleteLeg();
    void DeleteBoat();
    void InsertLeg(bool append);
    void SortBoats(int column);
    // After the race was read or scored: the boats by corrected time when it has results, the
    // first rows current.
    void ShowReadRace();
    // Before the race file is written: when another program changed it since it was read, the
    // user chooses to overwrite it or to reload it (which drops this window's changes).
    bool FileMayBeWritten();
    // What the load found worth telling (a boat in the file twice, results that are not valid).
    void ShowLoadWarnings();
    // Typing that is not stored yet counts as a change: Save and Cancel become available, Score
    // and the results actions do not, and the caption is marked.
    void SomethingTyped();
    bool TypingPending() const;

    QToolBar* const toolBar_;
    QAction* const saveAction_;
    QAction* const saveAsAction_;
    QAction* const cancelAction_;
    QAction* const undoAction_;
    QAction* const redoAction_;
    QAction* const scoreAction_;
    QAction* const addBoatsAction_;
    // The scored race's results: the comparison of scoring methods, the export and the print.
    QAction* const compareAction_;
    QAction* const exportAction_;
    QAction* const printAction_;

    QLineEdit* const nameField_;
    QLineEdit* const startField_;
    QComboBox* const scoringField_;
    QLineEdit* const distanceField_;
    QCheckBox* const boatWindCheck_;
    QDataWidgetMapper* const fieldsMapper_;
    TDataGrid* const legsView_;
    TDataGrid* const resultsView_;
    RaceBoatsOrder* const boatsOrder_;
    // "Results are out of date: score again (Ctrl+T)", above the results while they are.
    QLabel* const outOfDateLabel_;
    QSplitter* const splitter_;
    TDrawFrame* const drawingFrame_;
};

}  // namespace qvr
