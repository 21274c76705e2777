// TWindSweep: the content of an MDI child window that shows a saved race swept over a range of
// winds (results/wind_sweep.h): a chart of each boat's rank, or of its corrected time behind the
// winner, against the wind, one line per boat, the chosen boat drawn thick and the race wind
// marked; beside it the crossovers, where two boats change places. The chart is saved as a PNG
// or a PDF the way the drawing frame saves its pictures. The window owns its sweep; it deletes
// itself when closed. Its widgets and actions are its own, found by their object names:
// `headingLabel`, `chartModeBox`, `highlightedBoatBox`, `chart`, `crossoversView`,
// `savePngAction`, `savePdfAction`.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QPainter;
class QTableView;

namespace qvr {

struct WindSweep;
class UserPrompts;

enum class SweepChartMode { Rank, BehindWinner };

// The chart on any painter (screen, PNG, PDF) within `rect`; `highlighted` is an index into
// sweep.Boats.
void PaintSweepChart(QPainter& painter, const QRect& rect, const WindSweep& sweep,
                     SweepChartMode mode, std::optional<size_t> highlighted);

class TWindSweep : public QWidget {
    Q_OBJECT

private:
    // First, so that a race that cannot be swept leaves no widget behind.
    std::unique_ptr<WindSweep> FSweep;

public:
    // Sweeps the race file over the winds every boat covers; `currentBoat` is a document position
    // (the editor's current boat). The sweep's error is raised and no window exists.
    TWindSweep(const QString& raceFile, std::optional<size_t> currentBoat, UserPrompts& prompts,
               QWidget* parent = nullptr);
    ~TWindSweep() override;

    QString FileName() const { return fileName_; }
    const WindSweep& Sweep() const { return *FSweep; }
    // The chart as shown, on white, at the chart's current size.
    QImage Picture() const;

    QSize sizeHint() const override;

private:
    class ChartBox;
    class CrossoverModel;

    void CreateActions();
    // The boat first drawn thick is `currentBoat`, a document position.
    void CreateChoices(std::optional<size_t> currentBoat);
    void CreateCrossoversView();
    void BuildLayout();
    void PaintTo(QPainter& painter, const QRect& rect) const;
    void SavePng();
    void SavePdf();

    QLabel* const heading_;
    QComboBox* const chartModeBox_;        // "Rank", "Behind the winner"
    QComboBox* const highlightedBoatBox_;  // the boat drawn thick
    QWidget* const chart_;
    QTableView* const crossoversView_;
    QAction* const savePngAction_;
    QAction* const savePdfAction_;
    UserPrompts& prompts_;
    QString fileName_;
};

}  // namespace qvr
