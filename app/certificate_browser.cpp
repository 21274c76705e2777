/*
 * Implements TListRMS, a browser of one certificate collection: a sortable grid of its boats
 * beside a panel with the chosen curve's graphic, the polar diagram and the coefficients. The
 * collection lives in FDM; CertificateTableModel shows its table and CertificateSortModel orders
 * it, so view rows and table rows differ and are mapped by CurrentRow and CurrentTableRow. Every
 * change of current row or curve leads to ShowCurrentBoat. It reads the row's certificate text
 * once into a diagram and an extended boat, feeds the drawing frame and the coefficients, and
 * keeps the boat in boat_ for the export actions, which are enabled only while it is set.
 */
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
#include <QSignalBlocker>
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
#include "engine/input_file.h"
#include "plotting/curve_graphic.h"
#include "plotting/polar_diagram.h"
#include "sources/collection_loader.h"

namespace qvr {
namespace {

// kFrozenColumns is given to TFrozenTableView; the others are pixel sizes of the grid, the bar and
// the coefficients panel.
constexpr int kFrozenColumns = 2;
constexpr int kGridWidth = 768;
constexpr int kGridMinimumWidth = 175;
constexpr int kBarHeight = 72;
constexpr int kCoefficientsHeight = 190;

std::unique_ptr<TDMRMS> LoadCollection(const QString& fileName) {
    auto dm = std::make_unique<TDMRMS>();
    const std::string path = QFile::encodeName(fileName).toStdString();
    // The path is checked to be a regular file before LoadRMS reads it; any exception propagates,
    // and the partly filled object is freed with it.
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
    : QWidget(parent), prompts_(prompts), FDM(LoadCollection(ARMS)) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Actions come first because CreateWidgets puts them in the bar and menu, and ShowTable needs
    // the widgets.
    CreateActions();
    CreateWidgets();
    ShowTable();
}

TListRMS::~TListRMS() = default;

void TListRMS::CreateActions() {
    // Each entry binds a member by reference, so the loop below assigns the five action members.
    const struct {
        QAction*& action;
        const char* name;
        QString text;
        QString hint;
        void (TListRMS::*run)();
    } actions[] = {
        {exportCurveTableAction_, "exportCurveTableAction", tr("Export Curve Table…"),
         tr("Save this boat's curve table as text"), &TListRMS::ExportCurveTable},
        {exportExpeditionAction_, "exportExpeditionAction", tr("Export Expedition Polar…"),
         tr("Save this boat's polar for Expedition"), &TListRMS::ExportExpeditionPolar},
        {exportPolarAction_, "exportPolarAction", tr("Export Polar…"),
         tr("Save this boat's polar for a routing program"), &TListRMS::ExportRoutingPolar},
        {copyCurveTableAction_, "copyCurveTableAction", tr("Copy Curve Table"),
         tr("Copy this boat's curve table to the clipboard"), &TListRMS::CopyCurveTable},
        {compareWithAction_, "compareWithAction", tr("Compare with…"),
         tr("Compare this certificate with one from another collection"), &TListRMS::CompareWith},
    };
    for (const auto& a : actions) {
        // Disabled until a boat is shown.
        a.action = MakeAction(this, a.text, {.hint = a.hint, .enabled = false});
        a.action->setObjectName(QString::fromLatin1(a.name));
        connect(a.action, &QAction::triggered, this, a.run);
    }
    // The comparison reads the record itself and says when it cannot.
    compareWithAction_->setEnabled(true);
}

void TListRMS::CreateWidgets() {
    boats_ = new CertificateTableModel(this);
    sortedBoats_ = new CertificateSortModel(
        *boats_, [this](int a, int b, int column) { return boats_->Less(a, b, column); }, this);
    boatsView_ = new TFrozenTableView(kFrozenColumns, this);
    boatsView_->setObjectName(QStringLiteral("boatsView"));
    SetUpBrowseGrid(*boatsView_);
    boatsView_->setMinimumWidth(kGridMinimumWidth);
    boatsView_->setModel(sortedBoats_);
    connect(boatsView_, &TFrozenTableView::TitleClicked, this, &TListRMS::GridTitleButtonClick);
    connect(boatsView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TListRMS::ShowCurrentBoat);

    // One set of the boat's actions, in the bar and in the grid's context menu alike.
    const QList<QAction*> boatActions = {exportCurveTableAction_, exportExpeditionAction_,
                                         exportPolarAction_, copyCurveTableAction_,
                                         compareWithAction_};
    // The menu holds the same QAction objects as the bar's buttons, so enabling one enables both.
    boatMenu_ = new QMenu(this);
    boatMenu_->setObjectName(QStringLiteral("boatMenu"));
    boatMenu_->addActions(boatActions);
    // The right button makes its row current first, so the menu is the clicked boat's.
    for (QTableView* view : {static_cast<QTableView*>(boatsView_), boatsView_->FrozenView()}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
            boatMenu_->popup(view->viewport()->mapToGlobal(at));
        });
    }

    auto* boatPanel = new QWidget(this);
    auto* bar = new QWidget(boatPanel);
    bar->setFixedHeight(kBarHeight);
    curveSelector_ = new QComboBox(bar);
    curveSelector_->setObjectName(QStringLiteral("curveSelector"));
    curveSelector_->setEditable(false);
    curveSelector_->setMinimumContentsLength(8);
    // Choosing another curve redraws the current boat with it.
    connect(curveSelector_, &QComboBox::currentIndexChanged, this, &TListRMS::ShowCurrentBoat);
    auto* checkNext = new QPushButton(tr("Check next"), bar);
    checkNext->setObjectName(QStringLiteral("checkNextButton"));
    connect(checkNext, &QPushButton::clicked, this, &TListRMS::CheckNext);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->addWidget(curveSelector_);
    barLayout->addWidget(checkNext);
    barLayout->addSpacing(12);
    for (QAction* action : boatActions) {
        auto* button = new QToolButton(bar);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        barLayout->addWidget(button);
    }
    barLayout->addStretch();

    drawingFrame_ = new TDrawFrame(prompts_, boatPanel);
    drawingFrame_->setObjectName(QStringLiteral("drawingFrame"));
    // The picture's shortcuts work wherever the focus is in this window.
    addActions(drawingFrame_->actions());

    auto* pictures = new QSplitter(Qt::Vertical, boatPanel);  // the coefficients below
    coefficientsView_ = new QTableWidget(0, 3, boatPanel);
    coefficientsView_->setObjectName(QStringLiteral("coefficientsView"));
    coefficientsView_->setHorizontalHeaderLabels({tr("File code"), tr("Kind"), tr("Value")});
    coefficientsView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    coefficientsView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    coefficientsView_->verticalHeader()->hide();
    // Rows are the font height plus six pixels of padding.
    coefficientsView_->verticalHeader()->setDefaultSectionSize(
        coefficientsView_->fontMetrics().height() + 6);
    // Widths for the longest file code, the kind's title and a value of six digits and four
    // decimals: the value stays beside its code.
    const QFontMetrics metrics = coefficientsView_->fontMetrics();
    coefficientsView_->setColumnWidth(0, metrics.horizontalAdvance("TND_Offshore_Medium") + 16);
    coefficientsView_->setColumnWidth(1, metrics.horizontalAdvance("Kind") + 24);
    coefficientsView_->setColumnWidth(2, metrics.horizontalAdvance("000000.0000") + 16);
    auto* coefficientsPanel = new QWidget(pictures);
    auto* coefficientsLayout = new QVBoxLayout(coefficientsPanel);
    coefficientsLayout->setContentsMargins(4, 4, 4, 0);
    coefficientsLayout->setSpacing(2);
    coefficientsLayout->addWidget(new QLabel(tr("Coefficients"), coefficientsPanel));
    coefficientsLayout->addWidget(coefficientsView_);
    pictures->addWidget(drawingFrame_);
    pictures->addWidget(coefficientsPanel);
    pictures->setStretchFactor(0, 1);
    pictures->setStretchFactor(1, 0);
    // With the hint's height of 760 this gives 760 - 72 - 190 = 498 pixels to the drawing and 190
    // to the coefficients.
    pictures->setSizes(
        {sizeHint().height() - kBarHeight - kCoefficientsHeight, kCoefficientsHeight});
    auto* right = new QVBoxLayout(boatPanel);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(bar);
    right->addWidget(pictures, 1);

    auto* gridSplitter = new QSplitter(Qt::Horizontal, this);
    gridSplitter->setObjectName(QStringLiteral("gridSplitter"));
    gridSplitter->addWidget(boatsView_);
    gridSplitter->addWidget(boatPanel);
    gridSplitter->setChildrenCollapsible(false);
    gridSplitter->setStretchFactor(0, 0);
    gridSplitter->setStretchFactor(1, 1);
    // With the hint's width of 1400 the grid gets 768 pixels and the boat panel 632.
    gridSplitter->setSizes({kGridWidth, sizeHint().width() - kGridWidth});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gridSplitter);
}

// A fixed hint; the splitters' starting sizes are worked out from it.
QSize TListRMS::sizeHint() const { return {1400, 760}; }

QString TListRMS::RMS() const { return QFile::decodeName(FDM->RMS().c_str()); }

void TListRMS::SetRMS(const QString& fileName) {
    // The new collection is loaded into a local first, so a failed load throws with the old one
    // still shown.
    std::unique_ptr<TDMRMS> loaded = LoadCollection(fileName);
    // After the swap, loaded holds the old collection and frees it when the function returns.
    std::swap(FDM, loaded);
    ShowTable();  // the model lets go of the old table before it is freed
}

void TListRMS::ShowTable() {
    // A new table shows in the file's order.
    sortedColumn_ = -1;
    // The header indicator and the proxy are both reset, along with sortedColumn_ above, so a
    // later click on any column sorts again.
    boatsView_->SetSortedColumn(-1);
    sortedBoats_->sort(-1);
    boats_->SetTable(&FDM->Boats());
    // Column widths come from each table column's DisplayWidth, counted in characters.
    SetColumnWidthsInCharacters(
        *boatsView_, [this](int column) { return boats_->TableColumn(column).DisplayWidth; });
    setWindowTitle(tr("Browse RMS \"%1\"").arg(RMS()));
    // Showing the first row also shows its boat, or the empty pictures of an empty collection.
    GoToRow(0);
}

// A row of the view, in the sorted order; -1 without a current index.
int TListRMS::CurrentRow() const {
    const QModelIndex current = boatsView_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// The same current row mapped through the sort model to the collection's table row, the one
// FDM->Boats() is read with.
int TListRMS::CurrentTableRow() const {
    const QModelIndex current = sortedBoats_->mapToSource(boatsView_->currentIndex());
    return current.isValid() ? current.row() : -1;
}

void TListRMS::GoToRow(int row) {
    const QModelIndex index = sortedBoats_->index(row, 0);
    // When the row is missing or already current, setting the index would emit no
    // currentRowChanged, so the boat is shown directly.
    if (!index.isValid() || row == CurrentRow()) {
        ShowCurrentBoat();
    } else {
        boatsView_->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    if (index.isValid()) boatsView_->scrollTo(index);
}

void TListRMS::ShowCurrentBoat() {
    const int row = CurrentTableRow();
    const DataTable& boats = FDM->Boats();
    // An empty collection shows the pictures of a boat read from no text: nothing.
    const std::string record =
        row >= 0 ? boats.Text(static_cast<size_t>(row), boats.ColumnIndex("RMS")) : std::string();
    // Cleared first so that a reading that fails leaves no boat and ShowCoefficients disables the
    // boat's actions.
    boat_.reset();
    const bool shown = prompts_.Attempt(this, [&] {
        // One reading of the certificate serves the pictures (the polar diagram is a boat), the
        // coefficients and the exports (the extended boat).
        auto diagram = std::make_unique<TQVRPolarDiagram>();
        auto boat = std::make_unique<TQVRBoat2>();
        TQVRBoat::LoadFromString(record, {diagram.get(), boat.get()});
        // The curve list is filled once, from the first boat read with curves, with signals
        // blocked so that filling it does not re-enter ShowCurrentBoat; later boats keep that list
        // and are drawn at the same position.
        if (curveSelector_->count() == 0 && !diagram->Curves().empty()) {
            const QSignalBlocker quiet(curveSelector_);
            for (const auto& curve : diagram->Curves()) {
                curveSelector_->addItem(QString::fromStdString(curve->FileCode()));
            }
            curveSelector_->setCurrentIndex(0);
        }
        auto graphic = std::make_unique<TQVRCurveGraphic>();
        // When there is a curve at the chosen position, the graphic gets its own copy over the
        // diagram's wind speeds.
        if (const TQVRCurve* chosen = CurveAtPosition(*diagram, curveSelector_->currentIndex())) {
            graphic->Curve = std::make_unique<TQVRCurve>(diagram->WindSpeeds());
            graphic->Curve->SetFromArray(chosen->GetArray());
            graphic->Curve->SetFileCode(chosen->FileCode());
        }
        graphic->Title = diagram->YachtName + " " + diagram->SailNo + " (" + diagram->YClass + ")";
        // The boat is kept only for a real row, so an empty collection leaves the actions
        // disabled.
        if (row >= 0) boat_ = std::move(boat);
        drawingFrame_->SetPolarDiagram(std::move(diagram));
        drawingFrame_->SetCurveGraphic(std::move(graphic));
        drawingFrame_->Redraw();
        ShowCoefficients();
    });
    if (!shown) {
        // The pictures of the previous boat must not stand beside this one.
        drawingFrame_->SetPolarDiagram(nullptr);
        drawingFrame_->SetCurveGraphic(nullptr);
        drawingFrame_->Redraw();
        // boat_ is still empty here, so the coefficients clear and the actions turn off.
        ShowCoefficients();
    }
}

void TListRMS::ShowCoefficients() {
    const std::vector<TSetCoefficient> set =
        boat_ ? boat_->SetCoefficients() : std::vector<TSetCoefficient>();
    NumberSeparators separators;
    // Values use the locale's decimal point; the separators' other parts keep their defaults.
    separators.Decimal = QLocale().decimalPoint().toStdString();
    coefficientsView_->setRowCount(static_cast<int>(set.size()));
    // Rows are rebuilt from scratch each time; an absent boat gives zero rows.
    for (int r = 0; r < static_cast<int>(set.size()); ++r) {
        const TSetCoefficient& c = set[static_cast<size_t>(r)];
        auto* value =
            new QTableWidgetItem(QString::fromStdString(FormatFloat("", c.Value, separators)));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        coefficientsView_->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(c.FileCode)));
        // The kind's title is looked up in ScoringKindNames by the coefficient's kind.
        coefficientsView_->setItem(r, 1, new QTableWidgetItem(ScoringKindNames[c.Kind]));
        coefficientsView_->setItem(r, 2, value);
    }
    // The boat's actions need a boat that reads.
    for (QAction* action : {exportCurveTableAction_, exportExpeditionAction_, exportPolarAction_,
                            copyCurveTableAction_}) {
        action->setEnabled(boat_ != nullptr);
    }
}

void TListRMS::ExportCurveTable() {
    if (boat_) qvr::ExportCurveTable(*boat_, prompts_, this);
}

void TListRMS::ExportExpeditionPolar() {
    if (!boat_) return;
    // A cancelled dialog gives no options, and nothing is exported.
    const std::optional<ExpeditionOptions> options = TExpeditionOptionsDialog::Ask(this, prompts_);
    if (options) qvr::ExportExpeditionPolar(*boat_, *options, prompts_, this);
}

void TListRMS::ExportRoutingPolar() {
    if (boat_) qvr::ExportRoutingPolar(*boat_, prompts_, this);
}

void TListRMS::CopyCurveTable() {
    if (boat_) qvr::CopyCurveTable(*boat_, prompts_, this);
}

void TListRMS::CompareWith() {
    const int row = CurrentTableRow();
    if (row < 0) return;
    // The record text is read from the table row, not from boat_, so a certificate whose reading
    // failed can still be compared.
    const std::string record =
        FDM->Boats().Text(static_cast<size_t>(row), FDM->Boats().ColumnIndex("RMS"));
    // The collections open in the other browsers, else one asked for.
    QStringList collections;
    // Only the nearest MDI area above this browser is searched; the break stops after it.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QMdiArea*>(w);
        if (!area) continue;
        for (QMdiSubWindow* window : area->subWindowList()) {
            auto* browser = qobject_cast<TListRMS*>(window->widget());
            if (browser && browser != this) collections << browser->RMS();
        }
        break;
    }
    // The file dialog is asked for only when no other browser is open.
    if (collections.isEmpty()) {
        const auto other = prompts_.AskOpenFileName(
            this, {tr("Compare with"), tr("JSON files (*.json);;RMS files (*.rms)"),
                   QStringLiteral("json")});
        if (!other) return;
        collections << *other;
    }
    OpenCertificateComparison(*this, record, collections, prompts_);
}

void TListRMS::GridTitleButtonClick(int column) {
    // The header indicator is set on every click; re-sorting and the jump to the first row happen
    // only for a new column.
    boatsView_->SetSortedColumn(column);
    if (column == sortedColumn_) return;
    sortedColumn_ = column;
    sortedBoats_->sort(column);
    GoToRow(0);
}

void TListRMS::CheckNext() {
    const DataTable& boats = FDM->Boats();
    // An empty collection has nothing to walk.
    if (boats.RowCount() == 0) return;
    const int current = CurrentRow();
    CheckStop stop;
    {
        const WalkGuard guard(*boatsView_);
        // The walk starts from the current view row, or from RowCount when there is none, and
        // follows the view's order through SourceRows.
        stop = qvr::CheckNext(boats, current < 0 ? boats.RowCount() : static_cast<size_t>(current),
                              curveSelector_->currentIndex(), sortedBoats_->SourceRows());
    }
    // The guard's scope has closed, so repainting and the cursor are back before a failure beeps
    // and the row where the walk stopped is shown.
    if (stop.failed) prompts_.Beep();
    GoToRow(static_cast<int>(stop.row));
}

QMdiSubWindow* OpenCertificateBrowser(QMdiArea& area, const QString& fileName,
                                      UserPrompts& prompts) {
    TListRMS* browser = nullptr;
    // A collection that cannot be loaded is shown as a failure, and no window is added.
    if (!prompts.Attempt(&area, [&] { browser = new TListRMS(fileName, prompts); })) {
        return nullptr;
    }
    QMdiSubWindow* window = area.addSubWindow(browser);
    browser->show();
    return window;
}

}  // namespace qvr
