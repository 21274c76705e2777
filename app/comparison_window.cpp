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
#include "app/widgets/record_grid.h"
#include "results/method_comparison.h"
#include "results/results_file.h"

namespace qvr {
namespace {

// Sail number and yacht stay in sight while the methods scroll by.
constexpr int kFrozenColumns = 2;
// Widest a name column grows to fit its longest entry; the tooltip shows the rest.
constexpr int kNameWidth = 220;
constexpr int kNoteWidth = 160;
constexpr int kMethodNameWidth = 560;
constexpr int kWinnerWidth = 280;

// Comparing a large fleet under two dozen methods takes a moment.
std::unique_ptr<MethodComparison> Compare(const QString& raceFile) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    const pugi::xml_document doc = ReadRaceFile(QFile::encodeName(raceFile).toStdString());
    return std::make_unique<MethodComparison>(CompareScoringMethods(doc.document_element()));
}

QString HeadingText(const MethodComparison& c) {
    const RaceHeading& race = c.Race;
    const QString name =
        race.Name.empty() ? QObject::tr("Race") : QString::fromStdString(race.Name).toHtmlEscaped();
    QString text = "<b>" + name + "</b><br>";
    if (!race.StartText.empty()) {
        text += QObject::tr("Start %1").arg(QString::fromStdString(race.StartText)) + " &middot; ";
    }
    text += QObject::tr("distance %1 NM").arg(QLocale().toString(race.DistanceNM, 'g', 15));
    for (const std::string& warning : race.Warnings) {
        text += "<br><span style=\"color:#b00000\">" +
                QObject::tr("Warning: %1").arg(QString::fromStdString(warning).toHtmlEscaped()) +
                "</span>";
    }
    return text;
}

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

void SetUpGrid(QTableView& view) {
    SetUpRecordGrid(view);
    view.setWordWrap(false);
    view.horizontalHeader()->setSectionsClickable(true);
    view.horizontalHeader()->setHighlightSections(false);
}

// Fits a column to its widest cell or title, up to `widest` pixels.
void FitColumn(QTableView& view, int column, int widest) {
    view.resizeColumnToContents(column);
    if (view.columnWidth(column) > widest) view.setColumnWidth(column, widest);
}

// A second click on the title that orders the rows turns the order round.
Qt::SortOrder NextOrder(int column, int sortedColumn, Qt::SortOrder order) {
    return column == sortedColumn && order == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                 : Qt::AscendingOrder;
}

}  // namespace

TCompareMethods::TCompareMethods(const QString& raceFile, QWidget* parent)
    : QWidget(parent),
      FComparison(Compare(raceFile)),
      Heading(new QLabel(this)),
      MethodsModel(new ScoringMethodsModel(this)),
      MethodsOrder(new ComparisonSortModel(this)),
      Methods(new QTableView(this)),
      BoatsModel(new ComparedBoatsModel(this)),
      BoatsOrder(new ComparisonSortModel(this)),
      Boats(new TFrozenTableView(kFrozenColumns, this)),
      Legend(new QLabel(LegendText(), this)),
      AllMethods(new QCheckBox(this)),
      Splitter(new QSplitter(Qt::Vertical, this)),
      fileName_(raceFile) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Compare %1").arg(raceFile));

    Heading->setTextFormat(Qt::RichText);
    Heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Legend->setTextFormat(Qt::RichText);
    AllMethods->setObjectName("allMethods");
    connect(AllMethods, &QCheckBox::toggled, this, [this] { Show(nullptr); });

    MethodsOrder->setSourceModel(MethodsModel);
    SetUpGrid(*Methods);
    Methods->horizontalHeader()->setStretchLastSection(true);
    Methods->setModel(MethodsOrder);
    connect(Methods->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TCompareMethods::SortMethodsBy);
    connect(Methods->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TCompareMethods::ShowMethodColumns);

    BoatsOrder->setSourceModel(BoatsModel);
    SetUpGrid(*Boats);
    Boats->setModel(BoatsOrder);
    connect(Boats, &TFrozenTableView::TitleClicked, this, &TCompareMethods::SortBoatsBy);

    Splitter->addWidget(Methods);
    Splitter->addWidget(Boats);
    Splitter->setChildrenCollapsible(false);
    connect(Splitter, &QSplitter::splitterMoved, this, [this] { tablesSizedByUser_ = true; });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(Heading);
    layout->addWidget(Splitter, 1);
    layout->addWidget(AllMethods);
    layout->addWidget(Legend);

    Show(nullptr);
    SortMethodsBy(ScoringMethodsModel::Label);
    SortBoatsBy(ComparedBoatsModel::RankColumn(MethodComparison::AsSet));
}

TCompareMethods::~TCompareMethods() {
    // The views let go of the models before the comparison they point at is freed.
    MethodsModel->SetComparison(nullptr);
    BoatsModel->SetComparison(nullptr);
}

QSize TCompareMethods::sizeHint() const { return {1280, 760}; }

void TCompareMethods::Reload() { Show(Compare(fileName_)); }

void TCompareMethods::Show(std::unique_ptr<MethodComparison> comparison) {
    // The models let go of the old comparison before it is freed.
    MethodsModel->SetComparison(nullptr);
    BoatsModel->SetComparison(nullptr);
    if (comparison) FComparison = std::move(comparison);
    const size_t missing = CoefficientMissingCount(*FComparison);
    AllMethods->setText(
        tr("%1; list them").arg(QString::fromStdString(CoefficientMissingText(missing))));
    AllMethods->setVisible(missing > 0);
    FShown = std::make_unique<MethodComparison>(
        AllMethods->isChecked() ? *FComparison : WithoutCoefficientMissing(*FComparison));
    MethodsModel->SetComparison(FShown.get());
    BoatsModel->SetComparison(FShown.get());
    Heading->setText(HeadingText(*FComparison));

    Methods->resizeColumnsToContents();
    FitColumn(*Methods, ScoringMethodsModel::Name, kMethodNameWidth);
    FitColumn(*Methods, ScoringMethodsModel::Winner, kWinnerWidth);
    Boats->resizeColumnsToContents();
    for (int column :
         {ComparedBoatsModel::SailNo, ComparedBoatsModel::YachtName, ComparedBoatsModel::YClass}) {
        FitColumn(*Boats, column, kNameWidth);
    }
    FitColumn(*Boats, ComparedBoatsModel::Note, kNoteWidth);

    ArrangeTables();

    // Another race may have fewer methods: then the boats go back to the order as set.
    if (boatsSortColumn_ >= BoatsModel->columnCount()) {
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
    const QList<int> sizes = Splitter->sizes();
    const int room = sizes.value(0) + sizes.value(1);
    if (tablesSizedByUser_ || room <= 0) return;
    auto need = [](const QTableView& view, int rows, int scrollBar) {
        return view.horizontalHeader()->sizeHint().height() +
               rows * view.verticalHeader()->defaultSectionSize() + 2 * view.frameWidth() +
               scrollBar;
    };
    const int methods = need(*Methods, MethodsOrder->rowCount(), 0);
    const int boats =
        need(*Boats, BoatsOrder->rowCount(), Boats->horizontalScrollBar()->sizeHint().height());
    const int top = std::max(room - boats, std::min(methods, room * 2 / 5));
    Splitter->setSizes({top, room - top});
}

void TCompareMethods::SortBoatsBy(int column) {
    boatsSortOrder_ = NextOrder(column, boatsSortColumn_, boatsSortOrder_);
    boatsSortColumn_ = column;
    BoatsOrder->sort(column, boatsSortOrder_);
    // Each header turns its own indicator on a click; both show the order of the rows.
    Boats->horizontalHeader()->setSortIndicator(column, boatsSortOrder_);
    Boats->FrozenView()->horizontalHeader()->setSortIndicator(column, boatsSortOrder_);
}

void TCompareMethods::SortMethodsBy(int column) {
    methodsSortOrder_ = NextOrder(column, methodsSortColumn_, methodsSortOrder_);
    methodsSortColumn_ = column;
    MethodsOrder->sort(column, methodsSortOrder_);
    Methods->horizontalHeader()->setSortIndicator(column, methodsSortOrder_);
}

// The boats' columns of the method chosen above come into sight.
void TCompareMethods::ShowMethodColumns() {
    const QModelIndex current = MethodsOrder->mapToSource(Methods->currentIndex());
    if (!current.isValid()) return;
    const auto method = static_cast<size_t>(current.row());
    const QModelIndex boat = Boats->currentIndex();
    const int row = boat.isValid() ? boat.row() : 0;
    Boats->scrollTo(BoatsOrder->index(row, ComparedBoatsModel::CorrectedColumn(method)));
    Boats->scrollTo(BoatsOrder->index(row, ComparedBoatsModel::RankColumn(method)));
}

}  // namespace qvr
