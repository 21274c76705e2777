// TSelectBoats, the modal dialog "SelectBoats" in which the race editor lets the user pick boats
// from a certificate collection: a read-only grid of the dialog's own certificate table, in which
// a double click or the space key toggles the current boat in and out of the selection (by its
// key "YachtName;SailNo;BIN", letter case ignored), selected rows are sky blue and marked "•" in
// the "Selected" column, and a click on a title sorts the grid (not the table). A search field
// above the grid shows only the boats whose yacht name, sail number or class holds what is typed; a
// count says how many are marked. Enter confirms (OK), Escape cancels. The dialog owns its table
// and its selection; it knows no race: the caller marks the boats it wants marked.
//
// Callers use Ask(). Its widgets are its own; tests find them by their object names:
// "searchField", "markedCount", "hintLine", "boatsView" and "buttonBar" (holding OK and Cancel).
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace qvr {

class BoatSearchModel;
class BoatSelection;
class BoatSelectionModel;
class CertificateSortModel;
class UserPrompts;

class TSelectBoats : public QDialog {
    Q_OBJECT

public:
    // Marks boats before the dialog shows (the race's own): toggles their keys in the selection.
    using MarkBoats = std::function<void(BoatSelection& selection)>;

    // Shows the collection's boats, those `mark` marks already marked, through the prompts until
    // the user closes the dialog: the certificate texts of the marked boats in the grid's order
    // when they confirmed, nothing when they cancelled. A collection that does not load raises
    // the loader's error and shows no dialog.
    static std::optional<std::vector<std::string>> Ask(QWidget* parent, UserPrompts& prompts,
                                                       const QString& rmsFile,
                                                       const MarkBoats& mark = {});

    explicit TSelectBoats(QWidget* parent = nullptr);
    ~TSelectBoats() override;

    // Loads a certificate collection into the dialog's table; the loader's error is raised and
    // the dialog keeps what it showed.
    void Load(const QString& FileName);
    void Mark(const MarkBoats& mark);

    // The certificate texts of the selected boats in the grid's current order.
    std::vector<std::string> SelectedRMS() const;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // First: the grid's model points at it.
    std::unique_ptr<BoatSelection> selection_;

    // Toggles the boat of a row as the grid shows it.
    void ToggleRow(const QModelIndex& shown);
    void GridTitleButtonClick(int column);
    void UpdateCount();

    BoatSelectionModel* boats_ = nullptr;
    CertificateSortModel* sortedBoats_ = nullptr;  // the order a title click chose
    BoatSearchModel* found_ = nullptr;  // the boats the search finds, as the grid shows them
    QLineEdit* searchField_ = nullptr;  // yacht name, sail number or class; typing marks nothing
    QLabel* markedCount_ = nullptr;     // "12 of 20,000 marked"
    QTableView* boatsView_ = nullptr;
};

}  // namespace qvr
