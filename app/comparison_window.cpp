/*
 * Builds the window that compares one race file under the scoring methods. Compare reads the file
 * into a MethodComparison held in FComparison, and Show copies it, whole or without the
 * coefficient-missing methods, into FShown, which both table models point at. Each view shows its
 * model through a sort proxy; clicks on column titles reach SortMethodsBy and SortBoatsBy, which
 * remember the last column and order so a second click reverses it. Choosing a method row scrolls
 * the boats' table to that method's columns. ArrangeTables shares the height between the two
 * tables on every show and resize until the user drags the divider.
 */
#include "app/comparison_window.h"

#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/models/comparison_models.h"
#include "app/widgets/frozen_table_view.h"
#include "app/widgets/named.h"
#include "app/widgets/record_grid.h"
#include "results/method_comparison.h"
#include "results/results_file.h"

namespace qvr {
namespace {

// Sail number and yacht stay in sight while the methods scroll by.
constexpr int kFrozenColumns = 2;
// Widest a name column grows to fit its longest entry; the tooltip shows the rest.
constexpr int kNameWidth = 220;
// Caps applied by FitColumn in Show to the note column and to the methods' name and winner
// columns.
constexpr int kNoteWidth = 160;
constexpr int kMethodNameWidth = 560;
constexpr int kWinnerWidth = 280;

// Comparing a large fleet under two dozen methods takes a moment.
std::unique_ptr<MethodComparison> Compare(const QString& raceFile) {
    // The Restore guard's destructor puts the cursor back on every exit, including when reading or
    // comparing throws, so an unreadable file does not leave the wait cursor stuck.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    // QFile::encodeName turns the name into the local file-system encoding before it reaches the
    // reader.
    const pugi::xml_document doc = ReadRaceFile(QFile::encodeName(raceFile).toStdString());
    return std::make_unique<MethodComparison>(CompareScoringMethods(doc.document_element()));
}

// The name falls back to "Race" when empty; the name and warnings are HTML-escaped because the
// label renders rich text, and each warning gets its own red line.
QString HeadingText(const MethodComparison& c) {
    const RaceHeading& race = c.Race;
    const QString name =
        race.Name.empty() ? QObject::tr("Race") : QString::fromStdString(race.Name).toHtmlEscaped();
    QString text = "<b>" + name + "</b><br>";
    if (!race.StartText.empty()) {
        text += QObject::tr("Start %1").arg(QString::fromStdString(race.StartText)) + " &middot; ";
    }
    // 'g' with 15 significant digits drops trailing zeros in the user's locale, so 12.5 shows as
    // 12.5 rather than 12.500000.
    text += QObject::tr("distance %1 NM").arg(QLocale().toString(race.DistanceNM, 'g', 15));
    for (const std::string& warning : race.Warnings) {
        text += "<br><span style=\"color:#b00000\">" +
                QObject::tr("Warning: %1").arg(QString::fromStdString(warning).toHtmlEscaped()) +
                "</span>";
    }
    return text;
}

// Each swatch is four non-breaking spaces on a background of kBetterPlace or kWorsePlace, followed
// by what that colour means.
QString LegendText() {
    auto swatch = [](QRgb colour) {
        return QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span>")
            .arg(QColor(colour).name());
    };
    return swatch(kBetterPlace) + " " + QObject::tr("a better place than as set") +
           "&nbsp;&nbsp;&nbsp;&nbsp;" + swatch(kWorsePlace) + " " +
           QObject::tr("a worse place than as set") + "&nbsp;&nbsp;&nbsp;&nbsp;&ndash; " +
           QObject::tr("the method cannot score the race");
}

// Titles stay clickable because a click is how sorting is asked for; section highlighting is off
// so selecting a cell does not mark its column title.
void SetUpGrid(QTableView& view) {
    SetUpRecordGrid(view);
    view.setWordWrap(false);
    view.horizontalHeader()->setSectionsClickable(true);
    view.horizontalHeader()->setHighlightSections(false);
}

// Fits a column to its widest cell or title, up to `widest` pixels.
void FitColumn(QTableView& view, int column, int widest) {
    // The column is sized to its contents first and only then capped, so short columns stay
    // narrow: a name needing 300 pixels with widest 220 is cut to 220, while one needing 90 keeps
    // 90.
    view.resizeColumnToContents(column);
    if (view.columnWidth(column) > widest) view.setColumnWidth(column, widest);
}

// A second click on the title that orders the rows turns the order round.
Qt::SortOrder NextOrder(int column, int sortedColumn, Qt::SortOrder order) {
    // Example: clicking column 3 while the rows are sorted by 3 ascending gives descending, and
    // clicking 3 again gives ascending; clicking any other column starts ascending.
    return column == sortedColumn && order == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                 : Qt::AscendingOrder;
}

}  // namespace

TCompareMethods::TCompareMethods(const QString& raceFile, QWidget* parent)
    : QWidget(parent),
      FComparison(Compare(raceFile)),
      heading_(Named(new QLabel(this), "headingLabel")),
      methodsModel_(new ScoringMethodsModel(this)),
      methodsOrder_(new ComparisonSortModel(this)),
      methodsView_(Named(new QTableView(this), "methodsView")),
      boatsModel_(new ComparedBoatsModel(this)),
      boatsOrder_(new ComparisonSortModel(this)),
      boatsView_(Named(new TFrozenTableView(kFrozenColumns, this), "boatsView")),
      legend_(Named(new QLabel(LegendText(), this), "legendLabel")),
      allMethodsCheck_(Named(new QCheckBox(this), "allMethodsCheck")),
      splitter_(Named(new QSplitter(Qt::Vertical, this), "tablesSplitter")),
      fileName_(raceFile) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Compare %1").arg(raceFile));
    CreateTables();
    BuildLayout();
    // A toggle re-filters the comparison already held: Show with nullptr keeps FComparison and
    // rebuilds only FShown.
    connect(allMethodsCheck_, &QCheckBox::toggled, this, [this] { Show(nullptr); });

    // The tables are filled before sorting, so the proxies have rows to order; the boats start by
    // their rank as set, the methods by their label.
    Show(nullptr);
    SortMethodsBy(ScoringMethodsModel::Label);
    SortBoatsBy(ComparedBoatsModel::RankColumn(MethodComparison::AsSet));
}

// Each view is given the sort proxy, not the table model, so the indexes a view reports are proxy
// indexes and must be mapped back, as ShowMethodColumns does.
void TCompareMethods::CreateTables() {
    methodsOrder_->setSourceModel(methodsModel_);
    SetUpGrid(*methodsView_);
    methodsView_->horizontalHeader()->setStretchLastSection(true);
    methodsView_->setModel(methodsOrder_);
    connect(methodsView_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TCompareMethods::SortMethodsBy);
    // A view's selection model only exists after setModel, so this connection has to follow it.
    connect(methodsView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TCompareMethods::ShowMethodColumns);

    boatsOrder_->setSourceModel(boatsModel_);
    SetUpGrid(*boatsView_);
    boatsView_->setModel(boatsOrder_);
    // The boats' view reports title clicks through TFrozenTableView's own TitleClicked signal
    // rather than a header's sectionClicked.
    connect(boatsView_, &TFrozenTableView::TitleClicked, this, &TCompareMethods::SortBoatsBy);
}

void TCompareMethods::BuildLayout() {
    heading_->setTextFormat(Qt::RichText);
    heading_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    legend_->setTextFormat(Qt::RichText);

    splitter_->addWidget(methodsView_);
    splitter_->addWidget(boatsView_);
    splitter_->setChildrenCollapsible(false);
    // From the first drag on, ArrangeTables leaves the sizes alone for the life of the window.
    connect(splitter_, &QSplitter::splitterMoved, this, [this] { tablesSizedByUser_ = true; });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(heading_);
    // Stretch factor 1: the splitter takes all the height the labels and the check box leave.
    layout->addWidget(splitter_, 1);
    layout->addWidget(allMethodsCheck_);
    layout->addWidget(legend_);
}

TCompareMethods::~TCompareMethods() {
    // The views let go of the models before the comparison they point at is freed.
    methodsModel_->SetComparison(nullptr);
    boatsModel_->SetComparison(nullptr);
}

QSize TCompareMethods::sizeHint() const { return {1280, 760}; }

// The new comparison replaces FComparison inside Show; the check box keeps its state, so the same
// filter applies to the reread race.
void TCompareMethods::Reload() { Show(Compare(fileName_)); }

void TCompareMethods::Show(std::unique_ptr<MethodComparison> comparison) {
    // The models let go of the old comparison before it is freed.
    methodsModel_->SetComparison(nullptr);
    boatsModel_->SetComparison(nullptr);
    // With nullptr the comparison already held is reused and only the filter changes.
    if (comparison) FComparison = std::move(comparison);
    const size_t missing = CoefficientMissingCount(*FComparison);
    allMethodsCheck_->setText(
        tr("%1; list them").arg(QString::fromStdString(CoefficientMissingText(missing))));
    // With a missing count of zero the check box is hidden, as there is nothing to list.
    allMethodsCheck_->setVisible(missing > 0);
    // Assigning a new copy frees the old FShown, which is why both models were detached from it
    // first.
    FShown = std::make_unique<MethodComparison>(
        allMethodsCheck_->isChecked() ? *FComparison : WithoutCoefficientMissing(*FComparison));
    methodsModel_->SetComparison(FShown.get());
    boatsModel_->SetComparison(FShown.get());
    // The heading is built from FComparison, so the race name and warnings do not depend on the
    // filter.
    heading_->setText(HeadingText(*FComparison));

    // Every column is first sized to its content, then the wide text columns are capped so a long
    // name cannot push the numbers out of view.
    methodsView_->resizeColumnsToContents();
    FitColumn(*methodsView_, ScoringMethodsModel::Name, kMethodNameWidth);
    FitColumn(*methodsView_, ScoringMethodsModel::Winner, kWinnerWidth);
    boatsView_->resizeColumnsToContents();
    for (int column :
         {ComparedBoatsModel::SailNo, ComparedBoatsModel::YachtName, ComparedBoatsModel::YClass}) {
        FitColumn(*boatsView_, column, kNameWidth);
    }
    FitColumn(*boatsView_, ComparedBoatsModel::Note, kNoteWidth);

    // The row counts may have changed, so the split between the tables is worked out again.
    ArrangeTables();

    // Another race may have fewer methods: then the boats go back to the order as set.
    if (boatsSortColumn_ >= boatsModel_->columnCount()) {
        boatsSortColumn_ = -1;
        SortBoatsBy(ComparedBoatsModel::RankColumn(MethodComparison::AsSet));
    }
}

void TCompareMethods::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ArrangeTables();
}

// The boats' table gets no more than the height of its rows; the methods' table the rest, and at
// least two fifths of the room while its rows need it. Once the user moves the divider, it stays
// where they put it.
void TCompareMethods::ArrangeTables() {
    const QList<int> sizes = splitter_->sizes();
    // room is the height the two panes share; it is zero before the window is first laid out, when
    // nothing is arranged.
    const int room = sizes.value(0) + sizes.value(1);
    if (tablesSizedByUser_ || room <= 0) return;
    // need is the height that shows every row at the default row height: the header, the rows, the
    // frame on both sides and the given scroll bar.
    auto need = [](const QTableView& view, int rows, int scrollBar) {
        return view.horizontalHeader()->sizeHint().height() +
               rows * view.verticalHeader()->defaultSectionSize() + 2 * view.frameWidth() +
               scrollBar;
    };
    const int methods = need(*methodsView_, methodsOrder_->rowCount(), 0);
    // Only the boats add a horizontal scroll bar's height, since their method columns scroll
    // sideways.
    const int boats = need(*boatsView_, boatsOrder_->rowCount(),
                           boatsView_->horizontalScrollBar()->sizeHint().height());
    // Example: room 600, boats need 250, methods need 400: min(400, 240) is 240, max(350, 240) is
    // 350, so the methods get 350 and the boats 250. With boats needing 500, max(100, 240) gives
    // the methods 240.
    const int top = std::max(room - boats, std::min(methods, room * 2 / 5));
    splitter_->setSizes({top, room - top});
}

void TCompareMethods::SortBoatsBy(int column) {
    boatsSortOrder_ = NextOrder(column, boatsSortColumn_, boatsSortOrder_);
    boatsSortColumn_ = column;
    boatsOrder_->sort(column, boatsSortOrder_);
    // Each header turns its own indicator on a click; both show the order of the rows.
    boatsView_->horizontalHeader()->setSortIndicator(column, boatsSortOrder_);
    boatsView_->FrozenView()->horizontalHeader()->setSortIndicator(column, boatsSortOrder_);
}

void TCompareMethods::SortMethodsBy(int column) {
    methodsSortOrder_ = NextOrder(column, methodsSortColumn_, methodsSortOrder_);
    methodsSortColumn_ = column;
    methodsOrder_->sort(column, methodsSortOrder_);
    methodsView_->horizontalHeader()->setSortIndicator(column, methodsSortOrder_);
}

// The boats' columns of the method chosen above come into sight.
void TCompareMethods::ShowMethodColumns() {
    // The proxy index is mapped back to the source, and the source row is taken as the method's
    // number for CorrectedColumn and RankColumn.
    const QModelIndex current = methodsOrder_->mapToSource(methodsView_->currentIndex());
    if (!current.isValid()) return;
    const auto method = static_cast<size_t>(current.row());
    const QModelIndex boat = boatsView_->currentIndex();
    // With no boat current, row 0 is used; only the horizontal position matters here.
    const int row = boat.isValid() ? boat.row() : 0;
    // Two scrolls ask both the corrected-time column and the rank column of the method into view.
    boatsView_->scrollTo(boatsOrder_->index(row, ComparedBoatsModel::CorrectedColumn(method)));
    boatsView_->scrollTo(boatsOrder_->index(row, ComparedBoatsModel::RankColumn(method)));
}

}  // namespace qvr
