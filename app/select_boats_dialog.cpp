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
#include "app/widgets/record_grid.h"

namespace qvr {
namespace {

constexpr int kBarHeight = 80;

// Rows whose yacht name, sail number or class holds the search text, letter case ignored.
class BoatSearchModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetSearch(const QString& text) {
        search_ = text.trimmed();
        invalidateRowsFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (search_.isEmpty()) return true;
        const QAbstractItemModel* boats = sourceModel();
        const auto& columns = BoatSelection::GridColumns();
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            const std::string_view field = columns[static_cast<size_t>(c)].Field;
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

}  // namespace

TSelectBoats::TSelectBoats(QWidget* parent)
    : QDialog(parent),
      selection_(std::make_unique<BoatSelection>()),
      Search(new QLineEdit(this)),
      Count(new QLabel(this)),
      Hint(new QLabel(tr("Space or a double click marks a boat or takes its mark away; Enter adds "
                         "the marked boats to the race."),
                      this)),
      Grid(new QTableView(this)),
      Panel1(new QWidget(this)),
      Buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Panel1)),
      WDS(new BoatSelectionModel(*selection_, this)),
      Found(new BoatSearchModel(this)) {
    setWindowTitle(QStringLiteral("SelectBoats"));
    setModal(true);
    Search->setObjectName("searchField");
    Count->setObjectName("markedCount");
    Grid->setObjectName("boatsView");
    Search->setPlaceholderText(tr("Search yacht name, sail number or class"));
    Search->setClearButtonEnabled(true);
    connect(Search, &QLineEdit::textChanged, this, [this](const QString& text) {
        static_cast<BoatSearchModel*>(Found)->SetSearch(text);
        if (!Grid->currentIndex().isValid()) Grid->setCurrentIndex(Found->index(0, 0));
    });
    connect(WDS, &QAbstractItemModel::dataChanged, this, &TSelectBoats::UpdateCount);
    connect(WDS, &QAbstractItemModel::modelReset, this, &TSelectBoats::UpdateCount);

    Found->setSourceModel(WDS);
    Grid->setModel(Found);
    SetUpRecordGrid(*Grid);
    ShowCurrentRowInBlue(*Grid);
    Grid->setWordWrap(true);
    Grid->horizontalHeader()->setSectionsClickable(true);
    Grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Space toggles the current boat and goes no further (not to the grid's own search).
    Grid->installEventFilter(this);
    connect(Grid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { DoSelectRow(Found->mapToSource(index).row()); });
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TSelectBoats::GridTitleButtonClick);

    Panel1->setFixedHeight(kBarHeight);
    auto* bar = new QHBoxLayout(Panel1);
    bar->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(6, 6, 6, 0);
    top->addWidget(Search, 1);
    top->addWidget(Count);
    layout->addLayout(top);
    Hint->setContentsMargins(6, 0, 6, 0);
    layout->addWidget(Hint);
    layout->addWidget(Grid, 1);
    layout->addWidget(Panel1);
    ApplyColumnWidths();
    resize(sizeHint());
}

TSelectBoats::~TSelectBoats() = default;

QSize TSelectBoats::sizeHint() const {
    int width = 2 * Grid->frameWidth() + 24;
    for (int c = 0; c < WDS->columnCount(); ++c) width += Grid->columnWidth(c);
    return {width, 640};
}

void TSelectBoats::ApplyColumnWidths() {
    // Widths are in characters; a digit's width keeps names and dates whole.
    // Titles wider than that keep their width, so that none is clipped.
    const int characterWidth = Grid->fontMetrics().horizontalAdvance('0');
    const QFontMetrics titles(Grid->horizontalHeader()->font());
    for (int c = 0; c < WDS->columnCount(); ++c) {
        const int title =
            titles.horizontalAdvance(WDS->headerData(c, Qt::Horizontal).toString()) + 16;
        Grid->setColumnWidth(c, std::max(WDS->WidthInCharacters(c) * characterWidth + 10, title));
    }
}

void TSelectBoats::Load(const QString& FileName) {
    selection_->Load(QFile::encodeName(FileName).toStdString());
    WDS->Reload();
    Grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    Grid->setCurrentIndex(Found->index(0, 0));
    UpdateCount();
}

void TSelectBoats::UpdateCount() {
    size_t marked = 0;
    for (size_t row = 0; row < selection_->Boats().RowCount(); ++row) {
        if (selection_->IsSelected(row)) ++marked;
    }
    const QLocale locale;
    Count->setText(
        tr("%1 of %2 marked")
            .arg(locale.toString(static_cast<qulonglong>(marked)),
                 locale.toString(static_cast<qulonglong>(selection_->Boats().RowCount()))));
}

void TSelectBoats::DoSelect(const std::string& key) {
    selection_->DoSelect(key);
    Grid->viewport()->update();
    UpdateCount();
}

void TSelectBoats::DoSelectRow(int row) { WDS->Toggle(row); }

std::vector<std::string> TSelectBoats::SelectedRMS() { return selection_->SelectedRMS(); }

void TSelectBoats::GridTitleButtonClick(int column) {
    const int current = Grid->currentIndex().row();
    WDS->SortBy(column);
    Grid->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
    if (current >= 0) Grid->setCurrentIndex(Found->index(0, 0));
}

bool TSelectBoats::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            const QModelIndex current = Grid->currentIndex();
            if (current.isValid()) DoSelectRow(Found->mapToSource(current).row());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace qvr
