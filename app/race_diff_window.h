// TRaceDifferences: the content of an MDI child window that sets a race file (the editor's, as
// saved) beside another file of the same race (a second scorer's), row by row: the race fields,
// legs and boats' finish times that differ, highlighted, and the boats and legs only one file
// has. A row's "Take" button hands the other file's value to whoever opened the window, through
// one narrow call (SetTake), and marks the row as taken; rows that call cannot take have no
// button. The window deletes itself when closed. Its widgets are its own, found by their object
// names: `headingLabel`, `differencesView`, and in it each row's `take<row>` button.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QTableWidget;

namespace qvr {

struct FieldDifference;
struct RaceDifference;

class TRaceDifferences : public QWidget {
    Q_OBJECT

private:
    std::unique_ptr<RaceDifference> FDifference;

public:
    // Reads and compares both files; a reading error is raised and no window exists.
    TRaceDifferences(const QString& raceFile, const QString& otherFile, QWidget* parent = nullptr);
    ~TRaceDifferences() override;

    // Takes the other file's value of a row into the race: true when it was taken. Rows of the
    // parts it can take get a "Take" button; `canTake` says which.
    using Take = std::function<bool(const FieldDifference&)>;
    void SetTake(Take take, std::function<bool(const FieldDifference&)> canTake);

    QSize sizeHint() const override;

private:
    void CreateDifferencesView();
    void Fill();

    QLabel* const heading_;
    // One row per difference, with its "Take" button where it can be taken.
    QTableWidget* const differencesView_;

    QString fileName_, otherFile_;
    Take take_;
    std::function<bool(const FieldDifference&)> canTake_;
};

}  // namespace qvr
