#include "app/select_boats_dialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "app/logic/boat_selection.h"
#include "app/models/boat_selection_model.h"

namespace qvr {
namespace {

constexpr int kBarHeight = 80;
// The current row: white on blue, as in the certificate browser.
const QColor kCurrentRow(0, 90, 200);

}  // namespace

TSelectBoats::TSelectBoats(QWidget* parent)
    : QDialog(parent),
      selection_(std::make_unique<BoatSelection>()),
      Grid(new QTableView(this)),
      Panel1(new QWidget(this)),
      Buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Panel1)),
      WDS(new BoatSelectionModel(*selection_, this)) {
    setWindowTitle(QStringLiteral("SelectBoats"));
    setModal(true);

    Grid->setModel(WDS);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setWordWrap(true);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);
    Grid->horizontalHeader()->setSectionsClickable(true);
    Grid->horizontalHeader()->setSortIndicatorShown(true);
    Grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    QPalette palette = Grid->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, kCurrentRow);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    Grid->setPalette(palette);
    // Space toggles the current boat and goes no further (not to the grid's own search).
    Grid->installEventFilter(this);
    connect(Grid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { DoSelectRow(index.row()); });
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
    Grid->setCurrentIndex(WDS->index(0, 0));
}

void TSelectBoats::DoSelect(const std::string& key) {
    selection_->DoSelect(key);
    Grid->viewport()->update();
}

void TSelectBoats::DoSelectRow(int row) { WDS->Toggle(row); }

std::vector<std::string> TSelectBoats::SelectedRMS() { return selection_->SelectedRMS(); }

void TSelectBoats::GridTitleButtonClick(int column) {
    const int current = Grid->currentIndex().row();
    WDS->SortBy(column);
    Grid->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
    if (current >= 0) Grid->setCurrentIndex(WDS->index(0, 0));
}

bool TSelectBoats::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            DoSelectRow(Grid->currentIndex().row());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace qvr
