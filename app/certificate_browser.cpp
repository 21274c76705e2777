#include "app/certificate_browser.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>

#include "app/boat_exports.h"
#include "app/certificate_comparison_window.h"
#include "app/drawing_frame.h"
#include "app/expedition_options_dialog.h"
#include "app/logic/check_next.h"
#include "app/logic/number_format.h"
#include "app/models/certificate_table_model.h"
#include "app/user_prompts.h"
#include "app/widgets/action.h"
#include "app/widgets/frozen_table_view.h"
#include "app/widgets/record_grid.h"
#include "certificates/extended_boat.h"
#include "plotting/curve_graphic.h"
#include "plotting/polar_diagram.h"
#include "sources/collection_loader.h"
#include "engine/input_file.h"

namespace qvr {
namespace {

constexpr int kFrozenColumns = 2;
constexpr int kGridWidth = 768;
constexpr int kGridMinimumWidth = 175;
constexpr int kBarHeight = 72;
constexpr int kCoefficientsHeight = 190;

std::unique_ptr<TDMRMS> LoadCollection(const QString& fileName) {
    auto dm = std::make_unique<TDMRMS>();
    const std::string path = QFile::encodeName(fileName).toStdString();
    RequireRegularFile(path);
    dm->LoadRMS(path);
    return dm;
}

// While "Check next" walks: the grid does not repaint and the cursor shows the hourglass; both
// come back however the walk ends.
class WalkGuard {
public:
    explicit WalkGuard(QWidget& grid) : grid_(grid) {
        grid_.setUpdatesEnabled(false);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WalkGuard() {
        QGuiApplication::restoreOverrideCursor();
        grid_.setUpdatesEnabled(true);
    }
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

private:
    QWidget& grid_;
};

}  // namespace

TListRMS::TListRMS(const QString& ARMS, UserPrompts& prompts, QWidget* parent)
    : QWidget(parent),
      prompts_(prompts),
      FDM(LoadCollection(ARMS)),
      WDS(new CertificateTableModel(this)),
      Grid(new TFrozenTableView(kFrozenColumns, this)),
      Splitter1(new QSplitter(Qt::Horizontal, this)),
      Panel1(new QWidget(this)),
      Panel2(new QWidget(Panel1)),
      SelCurve(new QComboBox(Panel2)),
      SpeedButton3(new QPushButton(tr("Check next"), Panel2)),
      DrawFrame1(new TDrawFrame(prompts, Panel1)),
      Splitter2(new QSplitter(Qt::Vertical, Panel1)),
      Coefficients(new QTableWidget(0, 3, Panel1)),
      // Disabled until a boat is shown.
      aExportCurveTable(MakeAction(this, tr("Export Curve Table…"), {.enabled = false})),
      aExportExpedition(MakeAction(this, tr("Export Expedition Polar…"), {.enabled = false})),
      aCopyCurveTable(MakeAction(this, tr("Copy Curve Table"), {.enabled = false})),
      aExportPolar(MakeAction(this, tr("Export Polar…"), {.enabled = false})),
      GridMenu(new QMenu(this)) {
    setAttribute(Qt::WA_DeleteOnClose);

    SetUpRecordGrid(*Grid);
    ShowCurrentRowInBlue(*Grid);
    Grid->setWordWrap(true);
    Grid->setMinimumWidth(kGridMinimumWidth);
    Grid->setModel(WDS);
    connect(Grid, &TFrozenTableView::TitleClicked, this, &TListRMS::GridTitleButtonClick);
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TListRMS::ShowCurrentBoat);

    SelCurve->setEditable(false);
    SelCurve->setMinimumContentsLength(8);
    connect(SelCurve, &QComboBox::currentIndexChanged, this, &TListRMS::ShowCurrentBoat);
    connect(SpeedButton3, &QPushButton::clicked, this, &TListRMS::CheckNext);

    connect(aExportCurveTable, &QAction::triggered, this, &TListRMS::ExportCurveTable);
    connect(aExportExpedition, &QAction::triggered, this, &TListRMS::ExportExpeditionPolar);
    connect(aCopyCurveTable, &QAction::triggered, this, &TListRMS::CopyCurveTable);
    connect(aExportPolar, &QAction::triggered, this, &TListRMS::ExportRoutingPolar);
    // "Compare with…": this boat's certificate beside one from another collection.
    auto* compareWith = new QAction(tr("Compare with…"), this);
    compareWith->setObjectName(QStringLiteral("compareWithAction"));
    compareWith->setToolTip(tr("Compare this certificate with one from another collection"));
    connect(compareWith, &QAction::triggered, this, [this] {
        const int row = CurrentRow();
        if (row < 0) return;
        const std::string record =
            FDM->Boats().Text(static_cast<size_t>(row), FDM->Boats().ColumnIndex("RMS"));
        // The collections open in the other browsers, else one asked for.
        QStringList collections;
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            auto* area = qobject_cast<QMdiArea*>(w);
            if (!area) continue;
            for (QMdiSubWindow* window : area->subWindowList()) {
                auto* browser = qobject_cast<TListRMS*>(window->widget());
                if (browser && browser != this) collections << browser->RMS();
            }
            break;
        }
        if (collections.isEmpty()) {
            const auto other = prompts_.AskOpenFileName(
                this, {tr("Compare with"), tr("JSON files (*.json);;RMS files (*.rms)"),
                       QStringLiteral("json")});
            if (!other) return;
            collections << *other;
        }
        OpenCertificateComparison(*this, record, collections, prompts_);
    });
    // One set of the boat's actions, in the bar and in the grid's context menu alike.
    const QList<QAction*> boatActions = {aExportCurveTable, aExportExpedition, aExportPolar,
                                         aCopyCurveTable, compareWith};
    GridMenu->addActions(boatActions);
    // The right button makes its row current first, so the menu is the clicked boat's.
    for (QTableView* view : {static_cast<QTableView*>(Grid), Grid->FrozenView()}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
            GridMenu->popup(view->viewport()->mapToGlobal(at));
        });
    }

    Panel2->setFixedHeight(kBarHeight);
    auto* bar = new QHBoxLayout(Panel2);
    bar->addWidget(SelCurve);
    bar->addWidget(SpeedButton3);
    bar->addSpacing(12);
    for (QAction* action : boatActions) {
        auto* button = new QToolButton(Panel2);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(button);
    }
    bar->addStretch();

    Coefficients->setHorizontalHeaderLabels({tr("File code"), tr("Kind"), tr("Value")});
    Coefficients->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Coefficients->setSelectionBehavior(QAbstractItemView::SelectRows);
    Coefficients->verticalHeader()->hide();
    Coefficients->verticalHeader()->setDefaultSectionSize(Coefficients->fontMetrics().height() + 6);
    // Widths for the longest file code, the kind's title and a value of six digits and four
    // decimals: the value stays beside its code.
    const QFontMetrics metrics = Coefficients->fontMetrics();
    Coefficients->setColumnWidth(0, metrics.horizontalAdvance("TND_Offshore_Medium") + 16);
    Coefficients->setColumnWidth(1, metrics.horizontalAdvance("Kind") + 24);
    Coefficients->setColumnWidth(2, metrics.horizontalAdvance("000000.0000") + 16);
    auto* coefficientsPanel = new QWidget(Splitter2);
    auto* coefficientsLayout = new QVBoxLayout(coefficientsPanel);
    coefficientsLayout->setContentsMargins(4, 4, 4, 0);
    coefficientsLayout->setSpacing(2);
    coefficientsLayout->addWidget(new QLabel(tr("Coefficients"), coefficientsPanel));
    coefficientsLayout->addWidget(Coefficients);
    Splitter2->addWidget(DrawFrame1);
    Splitter2->addWidget(coefficientsPanel);
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
    Splitter2->setSizes(
        {sizeHint().height() - kBarHeight - kCoefficientsHeight, kCoefficientsHeight});
    auto* right = new QVBoxLayout(Panel1);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(Panel2);
    right->addWidget(Splitter2, 1);

    Splitter1->addWidget(Grid);
    Splitter1->addWidget(Panel1);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({kGridWidth, sizeHint().width() - kGridWidth});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1);

    // The picture's shortcuts work wherever the focus is in this window.
    addActions(DrawFrame1->actions());
    ShowTable();
}

TListRMS::~TListRMS() = default;

QSize TListRMS::sizeHint() const { return {1400, 760}; }

QString TListRMS::RMS() const { return QFile::decodeName(FDM->RMS().c_str()); }

void TListRMS::SetRMS(const QString& fileName) {
    std::unique_ptr<TDMRMS> loaded = LoadCollection(fileName);
    std::swap(FDM, loaded);
    ShowTable();  // the model lets go of the old table before it is freed
}

void TListRMS::ShowTable() {
    WDS->SetTable(&FDM->Boats());
    // The table's widths are in characters; a digit's width keeps names and dates whole.
    const int characterWidth = Grid->fontMetrics().horizontalAdvance('0');
    for (int c = 0; c < WDS->columnCount(); ++c) {
        Grid->setColumnWidth(c, WDS->TableColumn(c).DisplayWidth * characterWidth + 10);
    }
    sortedColumn_ = -1;
    Grid->SetSortedColumn(-1);
    setWindowTitle(tr("Browse RMS \"%1\"").arg(RMS()));
    GoToRow(0);
}

int TListRMS::CurrentRow() const {
    const QModelIndex current = Grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TListRMS::GoToRow(int row) {
    const QModelIndex index = WDS->index(row, 0);
    if (!index.isValid() || row == CurrentRow()) {
        ShowCurrentBoat();
    } else {
        Grid->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    if (index.isValid()) Grid->scrollTo(index);
}

void TListRMS::ShowCurrentBoat() {
    const int row = CurrentRow();
    const DataTable& boats = FDM->Boats();
    // An empty collection shows the pictures of a boat read from no text: nothing.
    const std::string record =
        row >= 0 ? boats.Text(static_cast<size_t>(row), boats.ColumnIndex("RMS")) : std::string();
    try {
        // The polar diagram is the boat: one reading of the certificate serves both pictures.
        auto diagram = std::make_unique<TQVRPolarDiagram>();
        diagram->LoadFromString(record);
        if (SelCurve->count() == 0 && !diagram->Curves().empty()) {
            const QSignalBlocker quiet(SelCurve);
            for (const auto& curve : diagram->Curves()) {
                SelCurve->addItem(QString::fromStdString(curve->FileCode()));
            }
            SelCurve->setCurrentIndex(0);
        }
        auto graphic = std::make_unique<TQVRCurveGraphic>();
        if (const TQVRCurve* chosen = CurveAtPosition(*diagram, SelCurve->currentIndex())) {
            graphic->Curve = std::make_unique<TQVRCurve>(diagram->WindSpeeds());
            graphic->Curve->SetFromArray(chosen->GetArray());
            graphic->Curve->SetFileCode(chosen->FileCode());
        }
        graphic->Title = diagram->YachtName + " " + diagram->SailNo + " (" + diagram->YClass + ")";
        // The coefficients are the extended boat's, read from the same text.
        const auto boat = row >= 0 ? TQVRBoat::Create<TQVRBoat2>(record) : nullptr;
        DrawFrame1->SetPolarDiagram(std::move(diagram));
        DrawFrame1->SetCurveGraphic(std::move(graphic));
        DrawFrame1->Redraw();
        ShowCoefficients(boat.get());
    } catch (const std::exception& e) {
        // The pictures of the previous boat must not stand beside this one.
        DrawFrame1->SetPolarDiagram(nullptr);
        DrawFrame1->SetCurveGraphic(nullptr);
        DrawFrame1->Redraw();
        ShowCoefficients(nullptr);
        prompts_.ShowFailure(this, e);
    }
}

void TListRMS::ShowCoefficients(const TQVRBoat2* boat) {
    const std::vector<TSetCoefficient> set =
        boat ? boat->SetCoefficients() : std::vector<TSetCoefficient>();
    NumberSeparators separators;
    separators.Decimal = QLocale().decimalPoint().toStdString();
    Coefficients->setRowCount(static_cast<int>(set.size()));
    for (int r = 0; r < static_cast<int>(set.size()); ++r) {
        const TSetCoefficient& c = set[static_cast<size_t>(r)];
        auto* value =
            new QTableWidgetItem(QString::fromStdString(FormatFloat("", c.Value, separators)));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Coefficients->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(c.FileCode)));
        Coefficients->setItem(r, 1, new QTableWidgetItem(ScoringKindNames[c.Kind]));
        Coefficients->setItem(r, 2, value);
    }
    // The exports need a boat that reads.
    for (QAction* action : {aExportCurveTable, aExportExpedition, aExportPolar, aCopyCurveTable}) {
        action->setEnabled(boat != nullptr);
    }
}

std::unique_ptr<TQVRBoat2> TListRMS::CurrentBoat() {
    const int row = CurrentRow();
    if (row < 0) return nullptr;
    const DataTable& boats = FDM->Boats();
    try {
        return TQVRBoat::Create<TQVRBoat2>(
            boats.Text(static_cast<size_t>(row), boats.ColumnIndex("RMS")));
    } catch (const std::exception& e) {
        prompts_.ShowFailure(this, e);
        return nullptr;
    }
}

void TListRMS::ExportCurveTable() {
    if (const auto boat = CurrentBoat()) qvr::ExportCurveTable(*boat, prompts_, this);
}

void TListRMS::ExportExpeditionPolar() {
    const auto boat = CurrentBoat();
    if (!boat) return;
    const std::optional<ExpeditionOptions> options = TExpeditionOptionsDialog::Ask(this, prompts_);
    if (options) qvr::ExportExpeditionPolar(*boat, *options, prompts_, this);
}

void TListRMS::ExportRoutingPolar() {
    if (const auto boat = CurrentBoat()) qvr::ExportRoutingPolar(*boat, prompts_, this);
}

void TListRMS::CopyCurveTable() {
    if (const auto boat = CurrentBoat()) qvr::CopyCurveTable(*boat, prompts_, this);
}

void TListRMS::GridTitleButtonClick(int column) {
    Grid->SetSortedColumn(column);
    if (column == sortedColumn_) return;
    WDS->SortBy(column);
    sortedColumn_ = column;
    GoToRow(0);
}

void TListRMS::CheckNext() {
    const DataTable& boats = FDM->Boats();
    if (boats.RowCount() == 0) return;
    const int current = CurrentRow();
    CheckStop stop;
    {
        const WalkGuard guard(*Grid);
        stop = qvr::CheckNext(boats, current < 0 ? boats.RowCount() : static_cast<size_t>(current),
                              SelCurve->currentIndex());
    }
    if (stop.failed) prompts_.Beep();
    GoToRow(static_cast<int>(stop.row));
}

QMdiSubWindow* OpenCertificateBrowser(QMdiArea& area, const QString& fileName,
                                      UserPrompts& prompts) {
    try {
        auto* browser = new TListRMS(fileName, prompts);
        QMdiSubWindow* window = area.addSubWindow(browser);
        browser->show();
        return window;
    } catch (const std::exception& e) {
        prompts.ShowFailure(&area, e);
        return nullptr;
    }
}

}  // namespace qvr
