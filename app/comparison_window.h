// TCompareMethods: the content of an MDI child window that shows a saved race scored under every
// method that applies, side by side, without writing the race file. Above, one row per method:
// its winner, how many boats change place against the race as set, or why it cannot score the
// race. Below, one row per boat: its rank and corrected time under each method (a rank that
// differs from the race as set is coloured) and the spread of its ranks. Both tables sort by any
// column title. The single-number methods that cannot score for a missing coefficient are counted
// in one line until the user ticks it to list them. The window owns the comparison and the part of
// it its models point at; it deletes itself when closed. Its widgets are its own, found by their
// object names: `headingLabel`, `methodsView`, `boatsView`, `allMethodsCheck`, `legendLabel`,
// `tablesSplitter`; each view's model is the sort proxy over its table model.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QSplitter;
class QTableView;

namespace qvr {

struct MethodComparison;
class ComparedBoatsModel;
class ComparisonSortModel;
class ScoringMethodsModel;
class TFrozenTableView;

class TCompareMethods : public QWidget {
    Q_OBJECT

private:
    // First, so that a race that cannot be read leaves no widget behind.
    std::unique_ptr<MethodComparison> FComparison;

public:
    // Reads and compares the race file; its reading error is raised and no window exists.
    explicit TCompareMethods(const QString& raceFile, QWidget* parent = nullptr);
    ~TCompareMethods() override;

    QString FileName() const { return fileName_; }

    // Compares the race file again as it now stands; when it cannot be read, the error is raised
    // and the window keeps what it showed.
    void Reload();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateTables();
    void BuildLayout();
    void Show(std::unique_ptr<MethodComparison> comparison);
    void ShowMethodColumns();
    void ArrangeTables();
    // Orders the boats by a column of their table, or the methods by one of theirs: a click on
    // its title. The first click orders ascending, the next on the same title descending.
    void SortBoatsBy(int column);
    void SortMethodsBy(int column);

    // The part of the comparison the tables show.
    std::unique_ptr<MethodComparison> FShown;
    QLabel* const heading_;
    ScoringMethodsModel* const methodsModel_;
    ComparisonSortModel* const methodsOrder_;
    QTableView* const methodsView_;
    ComparedBoatsModel* const boatsModel_;
    ComparisonSortModel* const boatsOrder_;
    TFrozenTableView* const boatsView_;
    QLabel* const legend_;
    // "18 single-number methods cannot score: a coefficient is missing; list them"; hidden when
    // there are none.
    QCheckBox* const allMethodsCheck_;
    QSplitter* const splitter_;
    QString fileName_;
    int boatsSortColumn_ = -1;
    Qt::SortOrder boatsSortOrder_ = Qt::AscendingOrder;
    int methodsSortColumn_ = -1;
    Qt::SortOrder methodsSortOrder_ = Qt::AscendingOrder;
    bool tablesSizedByUser_ = false;
};

}  // namespace qvr
