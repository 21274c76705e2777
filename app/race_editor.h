// TGetRace, the race editor: the content of an MDI child window in which the user defines one
// race, stores it in a race file, adds boats from certificate collections, types their finish
// times and scores the race. A toolbar on the left carries Save, Save As, Cancel, Score and Add;
// the race fields stand beside the legs grid at the top, the results grid above a splitter and
// the drawing frame, which shows the current boat's curve and polar diagram. The window owns its
// race (file name and the three tables, app/logic/edited_race.h); the grids and fields only show
// and edit it. Closing with unsaved changes asks "Cancel changes?" and stays open on No. The
// window deletes itself when closed.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QSplitter;
class QToolBar;

namespace qvr {

class EditedRace;
class RaceTableModel;
class TDataGrid;
class TDrawFrame;
class UserPrompts;

class TGetRace : public QWidget {
    Q_OBJECT

private:
    // First, so that a race that does not load leaves no widget behind.
    UserPrompts& prompts_;
    std::unique_ptr<EditedRace> race_;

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

    const EditedRace& Race() const { return *race_; }
    // The race file's path; empty for a race not yet saved.
    QString FileName() const;
    bool Modified() const;

    // Puts a further action on the toolbar, below the race's own, and makes its shortcut work
    // anywhere in this window (and only here).
    void AddToolbarAction(QAction* action);

    QSize sizeHint() const override;

    QToolBar* const ToolBar;
    QAction* const aSave;
    QAction* const aSaveAs;
    QAction* const aCancel;
    QAction* const aCalcCorr;
    QAction* const aAddBoats;
    // The scored race's results: the comparison of scoring methods, the export and the print.
    QAction* const aCompare;
    QAction* const aExportResults;
    QAction* const aPrintResults;

    QLineEdit* const RaceName;
    QLineEdit* const StartTime;
    QComboBox* const ScoringType;
    QLineEdit* const Distance;
    QCheckBox* const UseBoatIW;
    TDataGrid* const LegsGrid;
    TDataGrid* const RsltGrid;
    // "Results are out of date: score again (Ctrl+T)", above the results while they are.
    QLabel* const OutOfDate;
    QSplitter* const Splitter1;
    TDrawFrame* const DrawFrame1;
    RaceTableModel* const WLegs;
    RaceTableModel* const WRslt;

signals:
    // The enabled states were set again (after any change of the tables or the file name); for
    // actions added to the toolbar.
    void ActionsUpdated();
    // The race was saved under a new name (Save As), for the recent-files list.
    void SavedAs(const QString& fileName);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class RaceFieldsLink;

    void BuildLayout();
    void SetUpGrids();
    void UpdateActions();
    QMdiArea* EnclosingArea() const;
    void UpdateCaption();
    // Ends any edit open in the grids: stores it, or drops it.
    void CommitEdits();

    // The actions; each says whether it went through (false: the user said No or Cancel, or it
    // failed and the error was shown).
    bool aSaveExecute();
    bool aSaveAsExecute();
    bool aCancelExecute();
    bool aCalcCorrExecute();
    bool aAddBoatsExecute();
    bool AddBoatsFrom(const QString& rmsFile);

    void ShowBoat();
    void FollowCursor(TDataGrid* grid, RaceTableModel* model, int row);
    void DeleteRow(TDataGrid* grid, RaceTableModel* model);
    void InsertLeg(bool append);
    void RsltGridTitleButtonClick(int column);
    void RefreshRaceFields();
    // Stores what is typed in the Start Time and Distance fields, or refuses it with the reason
    // and shows the stored value again; false when refused.
    bool CommitStartTime();
    bool CommitDistance();
    bool CommitRaceField(QLineEdit* field, int raceField, const std::string& storedText,
                         const std::function<double(const std::string&)>& read);
    // Before the race file is written: when another program changed it since it was read, the
    // user chooses to overwrite it or to reload it (which drops this window's changes).
    bool FileMayBeWritten();
    // What the load found worth telling (a boat in the file twice, results that are not valid).
    void ShowLoadWarnings();
    // Typing that is not stored yet still makes Save and Cancel available.
    void SomethingTyped();

    bool followingCursor_ = false;
    std::unique_ptr<RaceFieldsLink> raceLink_;
};

}  // namespace qvr
