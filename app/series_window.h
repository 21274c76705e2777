// TSeriesWindow, the series window: the content of an MDI child window that shows one series
// file (".qvrseries"): its races in sailing order (add, remove, move up or down; a double-click
// opens the race in its editor), the discard rule and the number of entries, and the series'
// results, sortable, with rank, sail number and yacht staying in sight when the races scroll by.
// Every change of the list or the rule is written to the series file at once, atomically. The
// window watches the series file and its race files: a race saved or scored in its editor, or
// the series changed by `qvr series add`, is scored again and shown. A series that cannot be
// scored keeps the last results on screen, with the reason above them. The window deletes
// itself when closed. Its widgets and actions are its own, found by their object names
// (`raceList`, `discardsField`, `resultsView`, `addRaceAction`, ...).
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "results/series_file.h"

class QAction;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QListWidget;
class QMdiArea;
class QSpinBox;
class QTimer;
class QToolBar;

namespace qvr {

struct SeriesResults;
class ComparisonSortModel;
class SeriesResultsModel;
class TFrozenTableView;
class UserPrompts;

class TSeriesWindow : public QWidget {
    Q_OBJECT

public:
    // Reads and scores the series file; a file that cannot be read raises its error and no window
    // exists. A race that cannot be scored shows its reason in the window.
    TSeriesWindow(const QString& fileName, UserPrompts& prompts, QWidget* parent = nullptr);
    ~TSeriesWindow() override;

    // Brings forward the open window of the same series file, or opens one; a file that does
    // not open shows its error: nullptr.
    static TSeriesWindow* CreateGet(QMdiArea& area, const QString& fileName, UserPrompts& prompts);
    // Asks for a new series file's name, writes the series without races (named after the
    // file) and opens it; nullptr when the user cancels or the file cannot be written.
    static TSeriesWindow* CreateNew(QMdiArea& area, UserPrompts& prompts);

    QString FileName() const { return fileName_; }
    const SeriesDefinition& Definition() const { return definition_; }

    QSize sizeHint() const override;

signals:
    // A race of the list was double-clicked: its file, to open in its editor.
    void OpenRaceRequested(const QString& raceFile);
    // The series was read and scored again (or its problem shown).
    void Rescored();

private:
    void CreateActions();
    void CreateFields();
    void CreateResultsView();
    void BuildLayout();
    void UpdateActions();
    // Reads the series file again, scores it and shows it; watches its files from then on.
    void Rescore();
    void ShowRaces();
    void Watch();
    // Writes the series as `change` leaves it; on failure the error is shown and nothing changes.
    void ChangeSeries(const std::function<void(SeriesDefinition&)>& change);
    void AddRace();
    void RemoveRace();
    void MoveRace(int step);
    void ApplyDiscards();
    void ApplyEntries();
    void SortBy(int column);

    QToolBar* const toolBar_;
    QAction* const addRaceAction_;
    QAction* const removeRaceAction_;
    QAction* const raceUpAction_;
    QAction* const raceDownAction_;
    QAction* const exportResultsAction_;
    QAction* const printResultsAction_;
    QLabel* const heading_;
    QListWidget* const raceList_;
    QLineEdit* const discardsField_;
    QSpinBox* const entriesField_;
    // Why the series cannot be scored; hidden while it can.
    QLabel* const problemLabel_;
    SeriesResultsModel* const resultsModel_;
    ComparisonSortModel* const resultsOrder_;
    TFrozenTableView* const resultsView_;
    UserPrompts& prompts_;
    const QString fileName_;
    SeriesDefinition definition_;
    std::unique_ptr<SeriesResults> results_;
    QFileSystemWatcher* const watcher_;
    QTimer* const rescoreSoon_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace qvr
