// TSelectBoats, the modal dialog "SelectBoats" in which the race editor lets the user pick boats
// from a certificate collection: a read-only grid of the dialog's own certificate table, in which
// a double click or the space key toggles the current boat in and out of the selection (by its
// key "YachtName;SailNo;BIN", letter case ignored), selected rows are sky blue and marked "•" in
// the "Selected" column, and a click on a title sorts. A search field above the grid shows only
// the boats whose yacht name, sail number or class holds what is typed; a count says how many are
// marked. Enter confirms (OK), Escape cancels. The dialog owns its table and its selection.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QTableView;

namespace qvr {

class BoatSelection;
class BoatSelectionModel;

class TSelectBoats : public QDialog {
    Q_OBJECT

private:
    // First: the grid's model points at it.
    std::unique_ptr<BoatSelection> selection_;

public:
    explicit TSelectBoats(QWidget* parent = nullptr);
    ~TSelectBoats() override;

    // Loads a certificate collection into the dialog's table; the loader's error is raised and
    // the dialog keeps what it showed.
    void Load(const QString& FileName);

    // The table and the selection, for marking the race's boats before the dialog shows.
    BoatSelection& Selection() { return *selection_; }
    // Toggles a boat key ("YachtName;SailNo;BIN"), and a row of the grid.
    void DoSelect(const std::string& key);
    void DoSelectRow(int row);

    // The certificate texts of the selected boats in the grid's current order.
    std::vector<std::string> SelectedRMS();

    QSize sizeHint() const override;

    QLineEdit* const Search;  // yacht name, sail number or class; typing never marks a boat
    QLabel* const Count;      // "12 of 20,000 marked"
    QLabel* const Hint;
    QTableView* const Grid;
    QWidget* const Panel1;
    QDialogButtonBox* const Buttons;
    BoatSelectionModel* const WDS;
    // The boats the search finds, as the grid shows them.
    QSortFilterProxyModel* const Found;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void GridTitleButtonClick(int column);
    void UpdateCount();
    void ApplyColumnWidths();
};

}  // namespace qvr
