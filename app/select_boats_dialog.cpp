/*
 * A modal dialog that lists the boats of a certificate file so the user can mark the ones to add
 * to a race. Rows flow from the BoatSelection through BoatSelectionModel, then the sort proxy
 * CertificateSortModel, then the search proxy BoatSearchModel, and finally the table view. Marks
 * live in the BoatSelection, and every toggle from the view is mapped back through both proxies to
 * a source row. Ask builds the dialog, calls Load before Mark, and returns the marked boats' RMS
 * entries in the sort model's row order, or nothing if the dialog is cancelled.
 */
#include "app/select_boats_dialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include "app/logic/boat_selection.h"
#include "app/models/boat_selection_model.h"
#include "app/models/certificate_table_model.h"
#include "app/user_prompts.h"
#include "app/widgets/record_grid.h"

namespace qvr {
namespace {

// Fixed height of the button bar in pixels.
constexpr int kBarHeight = 80;

}  // namespace

// Rows whose yacht name, sail number or class holds the search text, letter case ignored.
class BoatSearchModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Surrounding spaces are trimmed, so "  swan " finds "Swan 45".
    void SetSearch(const QString& text) {
        search_ = text.trimmed();
        invalidateRowsFilter();
    }

protected:
    // An empty search accepts every row.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (search_.isEmpty()) return true;
        const QAbstractItemModel* boats = sourceModel();
        // Columns are matched by field name rather than position, so the three searched columns
        // stay right if the grid's column order changes.
        const auto& columns = BoatSelection::GridColumns();
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            const std::string_view field = columns[static_cast<size_t>(c)].Field;
            // Only sail number, yacht name and class are searched; other columns never match.
            if (field != "SailNo" && field != "YachtName" && field != "YClass") continue;
            if (boats->index(row, c, parent)
                    .data()
                    .toString()
                    .contains(search_, Qt::CaseInsensitive)) {
                return true;
            }
        }
        return false;
    }

private:
    QString search_;
};

// A stack-allocated dialog lives only for this call, and its models and selection go with it.
std::optional<std::vector<std::string>> TSelectBoats::Ask(QWidget* parent, UserPrompts& prompts,
                                                          const QString& rmsFile,
                                                          const MarkBoats& mark) {
    TSelectBoats dialog(parent);
    dialog.Load(rmsFile);
    dialog.Mark(mark);
    // A cancelled dialog gives nullopt, which is different from an accepted dialog with no boat
    // marked.
    if (!prompts.RunDialog(dialog)) return std::nullopt;
    return dialog.SelectedRMS();
}

TSelectBoats::TSelectBoats(QWidget* parent)
    : QDialog(parent), selection_(std::make_unique<BoatSelection>()) {
    setWindowTitle(QStringLiteral("SelectBoats"));
    setModal(true);

    // The model reads and toggles the same BoatSelection that selection_ owns.
    boats_ = new BoatSelectionModel(*selection_, this);
    // Sorted first, then searched: the marked boats hidden by a search keep their place.
    sortedBoats_ = new CertificateSortModel(
        *boats_, [this](int a, int b, int column) { return boats_->Less(a, b, column); }, this);
    // Search runs on top of the sort, so filtering keeps the sorted order.
    found_ = new BoatSearchModel(this);
    found_->setSourceModel(sortedBoats_);
    // Toggles and reloads both refresh the marked count.
    connect(boats_, &QAbstractItemModel::dataChanged, this, &TSelectBoats::UpdateCount);
    connect(boats_, &QAbstractItemModel::modelReset, this, &TSelectBoats::UpdateCount);

    searchField_ = new QLineEdit(this);
    searchField_->setObjectName(QStringLiteral("searchField"));
    searchField_->setPlaceholderText(tr("Search yacht name, sail number or class"));
    searchField_->setClearButtonEnabled(true);
    // Changing the search can hide the current row; when the current index is lost, the first
    // visible row becomes current, and none does if nothing matches.
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        found_->SetSearch(text);
        if (!boatsView_->currentIndex().isValid()) {
            boatsView_->setCurrentIndex(found_->index(0, 0));
        }
    });
    markedCount_ = new QLabel(this);
    markedCount_->setObjectName(QStringLiteral("markedCount"));
    auto* hint = new QLabel(tr("Space or a double click marks a boat or takes its mark away; Enter "
                               "adds the marked boats to the race."),
                            this);
    hint->setObjectName(QStringLiteral("hintLine"));
    hint->setContentsMargins(6, 0, 6, 0);

    boatsView_ = new QTableView(this);
    boatsView_->setObjectName(QStringLiteral("boatsView"));
    // Sets up the shared grid style before the model and column widths are applied.
    SetUpBrowseGrid(*boatsView_);
    boatsView_->setModel(found_);
    // Widths come from the model's character counts and are turned into pixels by the shared grid
    // helper.
    SetColumnWidthsInCharacters(*boatsView_,
                                [this](int column) { return boats_->WidthInCharacters(column); });
    boatsView_->horizontalHeader()->setSectionsClickable(true);
    // Column -1 shows no sort arrow, which matches the file order shown at the start.
    boatsView_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Space toggles the current boat and goes no further (not to the grid's own search).
    boatsView_->installEventFilter(this);
    connect(boatsView_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { ToggleRow(index); });
    connect(boatsView_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TSelectBoats::GridTitleButtonClick);

    auto* buttonBar = new QWidget(this);
    buttonBar->setObjectName(QStringLiteral("buttonBar"));
    // The button box sits in its own fixed-height bar below the grid.
    buttonBar->setFixedHeight(kBarHeight);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, buttonBar);
    auto* bar = new QHBoxLayout(buttonBar);
    bar->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(6, 6, 6, 0);
    top->addWidget(searchField_, 1);
    top->addWidget(markedCount_);
    layout->addLayout(top);
    layout->addWidget(hint);
    layout->addWidget(boatsView_, 1);
    layout->addWidget(buttonBar);
    // Must come after the column widths are set, since sizeHint adds them up.
    resize(sizeHint());
}

TSelectBoats::~TSelectBoats() = default;

QSize TSelectBoats::sizeHint() const {
    // Width is the frame on both sides plus 24 plus the sum of the column widths; for example, a
    // frame of 1 and columns of 100 and 200 give 326, with the height fixed at 640.
    int width = 2 * boatsView_->frameWidth() + 24;
    for (int c = 0; c < boats_->columnCount(); ++c) width += boatsView_->columnWidth(c);
    return {width, 640};
}

void TSelectBoats::Load(const QString& FileName) {
    selection_->Load(QFile::encodeName(FileName).toStdString());
    // A collection shows in its file's order.
    sortedBoats_->sort(-1);
    // The model reloads after the selection has loaded the file and after the proxy has been reset
    // to file order.
    boats_->Reload();
    boatsView_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // The first visible row becomes current, so Space works at once without a click.
    boatsView_->setCurrentIndex(found_->index(0, 0));
    UpdateCount();
}

void TSelectBoats::Mark(const MarkBoats& mark) {
    // A null mark function leaves every boat unmarked.
    if (!mark) return;
    mark(*selection_);
    // Mark works on the selection directly rather than through the model, so the view is repainted
    // and the count updated by hand.
    boatsView_->viewport()->update();
    UpdateCount();
}

void TSelectBoats::UpdateCount() {
    size_t marked = 0;
    // Counts over all boats, including those hidden by the search.
    for (size_t row = 0; row < selection_->Boats().RowCount(); ++row) {
        if (selection_->IsSelected(row)) ++marked;
    }
    // The default locale groups digits, for example "3 of 1,234 marked" in English.
    const QLocale locale;
    markedCount_->setText(
        tr("%1 of %2 marked")
            .arg(locale.toString(static_cast<qulonglong>(marked)),
                 locale.toString(static_cast<qulonglong>(selection_->Boats().RowCount()))));
}

void TSelectBoats::ToggleRow(const QModelIndex& shown) {
    // Maps the shown index through the search proxy, then the sort proxy, to the boat's row in the
    // selection.
    boats_->Toggle(sortedBoats_->mapToSource(found_->mapToSource(shown)).row());
}

std::vector<std::string> TSelectBoats::SelectedRMS() const {
    // The rows come in the sort model's order, so the result follows that order rather than the
    // file's.
    return selection_->SelectedRMS(sortedBoats_->SourceRows());
}

void TSelectBoats::GridTitleButtonClick(int column) {
    const int current = boatsView_->currentIndex().row();
    // Sorting is always ascending by the clicked column, and the indicator is set to match.
    sortedBoats_->sort(column);
    boatsView_->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
    // The old row number no longer points at the same boat after sorting, so the first row becomes
    // current; if no row was current, none is set.
    if (current >= 0) boatsView_->setCurrentIndex(found_->index(0, 0));
}

bool TSelectBoats::eventFilter(QObject* watched, QEvent* event) {
    if (watched == boatsView_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a plain Space toggles; Space with a modifier goes on to the table.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            const QModelIndex current = boatsView_->currentIndex();
            if (current.isValid()) ToggleRow(current);
            // The key is consumed even when no row is current, so the table's keyboard search
            // never sees Space.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace qvr
