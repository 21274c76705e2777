#include "app/race_editor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/delegates/race_delegates.h"
#include "app/drawing_frame.h"
#include "app/logic/edited_race.h"
#include "app/logic/race_texts.h"
#include "app/logic/recent_files.h"
#include "app/logic/typed_entry.h"
#include "app/models/race_table_model.h"
#include "app/results_actions.h"
#include "app/select_boats_dialog.h"
#include "app/user_prompts.h"
#include "app/widgets/action.h"
#include "app/widgets/data_grid.h"
#include "engine/errors.h"
#include "engine/race_document.h"
#include "engine/race_file.h"
#include "plotting/curve_graphic.h"
#include "plotting/polar_diagram.h"

namespace qvr {
namespace {

std::unique_ptr<EditedRace> LoadEditedRace(const QString& fileName) {
    auto race = std::make_unique<EditedRace>(LocaleDecimalSeparator());
    race->LoadRace(QFile::encodeName(fileName).toStdString());
    return race;
}

// A toolbar action of the editor: the theme's icon, else the style's own.
QAction* ToolAction(QObject* parent, const QString& caption, const QString& hint,
                    const QKeySequence& shortcut, const char* themeIcon,
                    QStyle::StandardPixmap fallback) {
    return MakeAction(
        parent, caption,
        {.hint = hint,
         .keys = shortcut.isEmpty() ? QList<QKeySequence>{} : QList<QKeySequence>{shortcut},
         .childWindowKeys = true,
         .icon = ThemeIcon(themeIcon, fallback)});
}

// A failure in plain words; the error's kind goes to the message's details.
void ShowPlainFailure(UserPrompts& prompts, QWidget* parent, const std::exception& error) {
    prompts.ShowError(parent, QString::fromUtf8(error.what()),
                      QString::fromStdString(DescribeError(error)));
}

QStringList PredefinedCurveList() {
    QStringList names;
    for (const char* name : PredefinedCurveNames) names << QString::fromUtf8(name);
    return names;
}

// The "Code" drop-down: none, then the scoring codes.
QStringList ScoringCodeList() {
    QStringList names{QString()};
    for (const char* code : ScoringCodes) names << QString::fromUtf8(code);
    return names;
}

// The results grid's column widths in characters; titles wider than that get their width.
int RsltWidthInCharacters(int field) {
    switch (field) {
        case RsltField::SailNo:
            return 11;
        case RsltField::YachtName:
            return 22;
        case RsltField::YClass:
            return 16;
        case RsltField::FinishTime:
            return 19;
        case RsltField::ELTIMESTR:
        case RsltField::CorrectedSeconds:
            return 11;
        case RsltField::ImpliedWind:
            return 9;
        case RsltField::Code:
            return 5;
        case RaceTableModel::ComputedField:  // the rank, or why there is none
            return 16;
        default:
            return 6;
    }
}

// The results grid's fields, with the rank as the first column after the frozen ones.
std::vector<int> ResultsGridFields() {
    std::vector<int> fields(RsltGridColumns.begin(), RsltGridColumns.end());
    fields.insert(fields.begin() + RsltFrozenColumns, RaceTableModel::ComputedField);
    return fields;
}

bool IsResultField(int field) {
    return field == RaceTableModel::ComputedField || field == RsltField::CorrectedSeconds ||
           field == RsltField::ImpliedWind || (field >= RsltField::H06 && field <= RsltField::H24);
}

int LegsWidthInCharacters(int field) { return field == LegsField::PDCourse ? 19 : 9; }

}  // namespace

// Keeps the race fields beside the legs grid showing the race row, however it changes.
class TGetRace::RaceFieldsLink : public TableObserver {
public:
    explicit RaceFieldsLink(TGetRace& window) : window_(window) {
        window_.race_->Tables().Race.AddObserver(this);
    }
    ~RaceFieldsLink() override { window_.race_->Tables().Race.RemoveObserver(this); }
    RaceFieldsLink(const RaceFieldsLink&) = delete;
    RaceFieldsLink& operator=(const RaceFieldsLink&) = delete;

private:
    void RowsChanged(const ChangeLogTable&, size_t, size_t) override {
        window_.RefreshRaceFields();
        window_.WRslt->InvalidateComputed();  // the start decides who finished
    }
    void Reset(const ChangeLogTable&) override { window_.RefreshRaceFields(); }
    void StateChanged(const ChangeLogTable&) override { window_.UpdateActions(); }

    TGetRace& window_;
};

TGetRace::TGetRace(const QString& fileName, UserPrompts& prompts, QWidget* parent)
    : QWidget(parent),
      prompts_(prompts),
      race_(LoadEditedRace(fileName)),
      ToolBar(new QToolBar(this)),
      aSave(ToolAction(this, tr("Save"), tr("Saves the race"), QKeySequence(Qt::CTRL | Qt::Key_S),
                       "document-save", QStyle::SP_DialogSaveButton)),
      aSaveAs(ToolAction(this, tr("Save As"), tr("Save race with a new name"),
                         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), "document-save-as",
                         QStyle::SP_DriveFDIcon)),
      aCancel(ToolAction(this, tr("Cancel"), tr("Cancel edits"), {}, "edit-undo",
                         QStyle::SP_DialogCancelButton)),
      aCalcCorr(ToolAction(this, tr("Score"), tr("Calculate Corrected Times"),
                           QKeySequence(Qt::CTRL | Qt::Key_T), "accessories-calculator",
                           QStyle::SP_DialogApplyButton)),
      aAddBoats(ToolAction(this, tr("Add"), tr("Add boats to the race"),
                           QKeySequence(Qt::CTRL | Qt::Key_A), "list-add",
                           QStyle::SP_FileDialogNewFolder)),
      aCompare(ToolAction(this, tr("Compare"), tr("Compare the scoring methods on this race"), {},
                          "view-list-details", QStyle::SP_FileDialogDetailedView)),
      aExportResults(ToolAction(this, tr("Export results…"),
                                tr("Export the scored results as CSV, HTML or PDF"), {},
                                "document-export", QStyle::SP_ArrowForward)),
      aPrintResults(ToolAction(this, tr("Print…"), tr("Print the scored results"),
                               QKeySequence(Qt::CTRL | Qt::Key_P), "document-print",
                               QStyle::SP_FileDialogContentsView)),
      RaceName(new QLineEdit(this)),
      StartTime(new QLineEdit(this)),
      ScoringType(new QComboBox(this)),
      Distance(new QLineEdit(this)),
      UseBoatIW(new QCheckBox(tr("Use individual boat IW for corrected time"), this)),
      LegsGrid(new TDataGrid(0, this)),
      RsltGrid(new TDataGrid(RsltFrozenColumns, this)),
      OutOfDate(new QLabel(tr("Results are out of date: score again (Ctrl+T)"), this)),
      Splitter1(new QSplitter(Qt::Vertical, this)),
      DrawFrame1(new TDrawFrame(prompts, this)),
      WLegs(new RaceTableModel(race_->Tables().Legs,
                               {LegsField::Distance, LegsField::Course, LegsField::WindDirection,
                                LegsField::WindSpeed, LegsField::PDCourse},
                               this)),
      WRslt(new RaceTableModel(race_->Tables().Rslt, ResultsGridFields(), this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Named by role, for tests and for anyone who inspects the window.
    const std::pair<QObject*, const char*> roles[] = {
        {ToolBar, "raceToolBar"},       {aSave, "saveAction"},
        {aSaveAs, "saveAsAction"},      {aCancel, "cancelAction"},
        {aCalcCorr, "scoreAction"},     {aAddBoats, "addBoatsAction"},
        {aCompare, "compareAction"},    {aExportResults, "exportResultsAction"},
        {aPrintResults, "printAction"}, {RaceName, "raceNameField"},
        {StartTime, "startTimeField"},  {ScoringType, "scoringField"},
        {Distance, "distanceField"},    {UseBoatIW, "boatWindCheck"},
        {LegsGrid, "legsView"},         {RsltGrid, "resultsView"},
        {Splitter1, "resultsSplitter"}, {DrawFrame1, "drawingFrame"},
    };
    for (const auto& [object, name] : roles) object->setObjectName(QString::fromLatin1(name));

    for (QAction* action : {aSave, aSaveAs, aCancel, aCalcCorr, aAddBoats}) {
        AddToolbarAction(action);
    }
    ToolBar->addSeparator();
    for (QAction* action : {aCompare, aExportResults, aPrintResults}) {
        AddToolbarAction(action);
    }
    connect(aCompare, &QAction::triggered, this, [this] {
        if (QMdiArea* area = EnclosingArea()) OpenComparisonWindow(*area, FileName(), prompts_);
    });
    connect(aExportResults, &QAction::triggered, this,
            [this] { ExportResults(this, FileName(), prompts_); });
    connect(aPrintResults, &QAction::triggered, this,
            [this] { PrintResults(this, FileName(), prompts_); });
    connect(aSave, &QAction::triggered, this, [this] { aSaveExecute(); });
    connect(aSaveAs, &QAction::triggered, this, [this] { aSaveAsExecute(); });
    connect(aCancel, &QAction::triggered, this, [this] { aCancelExecute(); });
    connect(aCalcCorr, &QAction::triggered, this, [this] { aCalcCorrExecute(); });
    connect(aAddBoats, &QAction::triggered, this, [this] { aAddBoatsExecute(); });

    // The race fields.
    RaceName->setMaxLength(race_->Tables().Race.Field(RaceField::RaceName).Size);
    StartTime->setPlaceholderText(tr("dd/mm/yyyy hh:mm:ss"));
    // Ctrl+A adds boats from anywhere in the window; the fields keep select-all in their menus.
    for (QLineEdit* field : {RaceName, StartTime, Distance}) field->installEventFilter(this);
    ScoringType->addItems(PredefinedCurveList());
    ScoringType->setEditable(false);
    const auto setRace = [this](int field, Cell value) {
        try {
            race_->Tables().Race.SetCell(0, field, std::move(value));
        } catch (const std::exception& e) {
            ShowPlainFailure(prompts_, this, e);
            RefreshRaceFields();
        }
    };
    connect(RaceName, &QLineEdit::textEdited, this,
            [setRace](const QString& text) { setRace(RaceField::RaceName, text.toStdString()); });
    connect(StartTime, &QLineEdit::editingFinished, this, [this] { CommitStartTime(); });
    connect(StartTime, &QLineEdit::textEdited, this, &TGetRace::SomethingTyped);
    connect(ScoringType, &QComboBox::currentIndexChanged, this, [setRace](int index) {
        if (index >= 0) setRace(RaceField::ScoringType, static_cast<double>(index));
    });
    connect(Distance, &QLineEdit::textEdited, this, &TGetRace::SomethingTyped);
    connect(Distance, &QLineEdit::editingFinished, this, [this] { CommitDistance(); });
    connect(UseBoatIW, &QCheckBox::toggled, this,
            [setRace](bool on) { setRace(RaceField::UseBoatIW, on ? 1.0 : 0.0); });

    SetUpGrids();
    BuildLayout();
    // The picture's shortcuts work wherever the focus is in this window.
    addActions(DrawFrame1->actions());

    raceLink_ = std::make_unique<RaceFieldsLink>(*this);
    RefreshRaceFields();
    UpdateCaption();
    UpdateActions();
    // A scored race shows its boats by corrected time, as after scoring.
    ChangeLogTable& rslt = race_->Tables().Rslt;
    for (size_t row = 0; row < rslt.RowCount(); ++row) {
        if (!rslt.IsNull(row, RsltField::CorrectedSeconds)) {
            rslt.SortBy(RsltField::CorrectedSeconds);
            rslt.First();
            break;
        }
    }
    FollowCursor(LegsGrid, WLegs, static_cast<int>(race_->Tables().Legs.RecNo()));
    FollowCursor(RsltGrid, WRslt, static_cast<int>(race_->Tables().Rslt.RecNo()));
    ShowBoat();
}

TGetRace::~TGetRace() {
    // The models and the race link let go of the tables before the race goes, and the fields and
    // grids, which go after it, report nothing more: a field that has the focus still finishes
    // its edit as it goes.
    raceLink_.reset();
    WLegs->Detach();
    WRslt->Detach();
    for (QLineEdit* field : {RaceName, StartTime, Distance}) field->removeEventFilter(this);
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

void TGetRace::SetUpGrids() {
    const int rowHeight = fontMetrics().height() + 8;
    const int characterWidth = fontMetrics().horizontalAdvance('0');
    const auto setUp = [&](TDataGrid* grid, RaceTableModel* model, auto widthInCharacters) {
        grid->setSelectionBehavior(QAbstractItemView::SelectItems);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed |
                              QAbstractItemView::SelectedClicked);
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid->verticalHeader()->setDefaultSectionSize(rowHeight);
        grid->setModel(model);
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString title = model->headerData(c, Qt::Horizontal).toString();
            int titleWidth = 0;
            for (const QString& line : title.split('\n')) {
                titleWidth = std::max(titleWidth, fontMetrics().horizontalAdvance(line));
            }
            grid->setColumnWidth(
                c,
                std::max(widthInCharacters(model->Field(c)) * characterWidth, titleWidth + 8) + 12);
        }
        model->SetOnError([this](const QString& message) { prompts_.ShowError(this, message); });
        connect(model, &RaceTableModel::CursorMoved, this, [this, grid, model](int row) {
            FollowCursor(grid, model, row);
            if (model == WRslt) ShowBoat();
        });
        connect(model, &RaceTableModel::TableStateChanged, this, &TGetRace::UpdateActions);
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, model](const QModelIndex& current) {
                    if (followingCursor_ || model->Changing() || !current.isValid()) return;
                    try {
                        model->Table()->MoveTo(static_cast<size_t>(current.row()));
                    } catch (const std::exception& e) {
                        ShowPlainFailure(prompts_, this, e);
                    }
                });
        connect(grid, &TDataGrid::DeleteRowRequested, this,
                [this, grid, model] { DeleteRow(grid, model); });
    };

    setUp(LegsGrid, WLegs, LegsWidthInCharacters);
    LegsGrid->SetRowsInsertable(true);
    for (int c = 0; c < WLegs->columnCount(); ++c) {
        if (WLegs->Field(c) == LegsField::PDCourse) {
            LegsGrid->setItemDelegateForColumn(c,
                                               new PickListDelegate(PredefinedCurveList(), this));
        } else {
            auto* delegate = new TypedTextDelegate(this);
            connect(delegate, &TypedTextDelegate::Typing, this, &TGetRace::SomethingTyped);
            LegsGrid->setItemDelegateForColumn(c, delegate);
        }
    }
    connect(LegsGrid, &TDataGrid::InsertRowRequested, this, [this] { InsertLeg(false); });
    connect(LegsGrid, &TDataGrid::AppendRowRequested, this, [this] { InsertLeg(true); });

    WRslt->SetMarkSortedTitle(true);
    WRslt->SetRedCell([this](size_t row, int field) {
        return field == RsltField::FinishTime && race_->Tables().FinishInRed(row);
    });
    WRslt->SetComputedColumn(tr("Rank"), [this] { return race_->RankTexts(); });
    WRslt->SetGreyField(
        [this](int field) { return IsResultField(field) && race_->ResultsOutOfDate(); });
    OutOfDate->setStyleSheet(QStringLiteral("color: #8a5a00; font-weight: bold;"));
    OutOfDate->setVisible(false);
    WRslt->SetRowNote(tr("This boat is in the race more than once"),
                      [this] { return race_->DuplicateRows(); });
    setUp(RsltGrid, WRslt, RsltWidthInCharacters);
    RsltGrid->horizontalHeader()->setSectionsClickable(true);
    // A clock time typed alone is on the start's day, or the next when earlier than the start.
    WRslt->SetTypedTimeContext([this]() -> TypedTimeContext {
        const auto start = race_->Tables().StartTime();
        if (!start) return {*FromQDateTime(QDateTime(QDate::currentDate(), QTime(0, 0))), {}};
        return {*start, *start};
    });
    auto* finish = new TypedTextDelegate(this);
    connect(finish, &TypedTextDelegate::Typing, this, &TGetRace::SomethingTyped);
    RsltGrid->setItemDelegateForColumn(WRslt->Column(RsltField::FinishTime), finish);
    RsltGrid->setItemDelegateForColumn(WRslt->Column(RsltField::Code),
                                       new NamePickListDelegate(ScoringCodeList(), this));
    auto* points = new TypedTextDelegate(this);
    connect(points, &TypedTextDelegate::Typing, this, &TGetRace::SomethingTyped);
    RsltGrid->setItemDelegateForColumn(WRslt->Column(RsltField::Points), points);
    WRslt->SetCellEditable([this](size_t row, int field) {
        return field != RsltField::Points || race_->Tables().PointsEditable(row);
    });
    // Enter after a finish goes on to the next boat's finish.
    RsltGrid->SetEnterMovesDown(true);
    connect(RsltGrid, &TFrozenTableView::TitleClicked, this, &TGetRace::RsltGridTitleButtonClick);
}

void TGetRace::BuildLayout() {
    ToolBar->setOrientation(Qt::Vertical);
    ToolBar->setMovable(false);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    auto* fields = new QWidget(this);
    auto* form = new QFormLayout(fields);
    form->setContentsMargins(6, 6, 6, 6);
    form->addRow(tr("Race Name"), RaceName);
    form->addRow(tr("Start Time"), StartTime);
    form->addRow(tr("Scoring"), ScoringType);
    form->addRow(tr("Distance"), Distance);
    form->addRow(UseBoatIW);
    RaceName->setMinimumWidth(fontMetrics().horizontalAdvance('0') * 30);
    fields->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(fields, 0, Qt::AlignTop);
    top->addWidget(LegsGrid, 1);
    // Beside the fields, and tall enough for a course of six legs without scrolling.
    constexpr int kLegsShown = 6;
    const int legsHeight = LegsGrid->horizontalHeader()->sizeHint().height() +
                           kLegsShown * LegsGrid->verticalHeader()->defaultSectionSize() +
                           2 * LegsGrid->frameWidth();
    LegsGrid->setFixedHeight(std::max(fields->sizeHint().height(), legsHeight));

    auto* results = new QWidget(Splitter1);
    auto* resultsLayout = new QVBoxLayout(results);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    resultsLayout->setSpacing(2);
    resultsLayout->addWidget(OutOfDate);
    resultsLayout->addWidget(RsltGrid, 1);
    Splitter1->addWidget(results);
    Splitter1->addWidget(DrawFrame1);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({260, 440});

    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->addLayout(top);
    content->addWidget(Splitter1, 1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addLayout(content, 1);
}

QSize TGetRace::sizeHint() const { return {1400, 900}; }

QString TGetRace::FileName() const { return QFile::decodeName(race_->FileName().c_str()); }

bool TGetRace::Modified() const { return race_->Modified(); }

QMdiArea* TGetRace::EnclosingArea() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QMdiArea*>(w)) return area;
    }
    return nullptr;
}

void TGetRace::AddToolbarAction(QAction* action) {
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ToolBar->addAction(action);
    addAction(action);
}

void TGetRace::UpdateActions() {
    aSave->setEnabled(race_->CanSave());
    aCancel->setEnabled(race_->CanCancel());
    aCalcCorr->setEnabled(race_->CanScore());
    // The results are read from the saved file, so they follow Score's rule.
    for (QAction* action : {aCompare, aExportResults, aPrintResults}) {
        action->setEnabled(race_->CanScore());
    }
    setWindowModified(race_->Modified());
    // Results that no longer belong to the race are greyed, with the line that says so.
    const bool outOfDate = race_->ResultsOutOfDate();
    if (outOfDate != OutOfDate->isVisibleTo(this)) {
        OutOfDate->setVisible(outOfDate);
        RsltGrid->viewport()->update();
        RsltGrid->FrozenView()->viewport()->update();
    }
    emit ActionsUpdated();
}

void TGetRace::UpdateCaption() {
    setWindowTitle(QFile::decodeName(race_->Caption().c_str()) + QStringLiteral("[*]"));
    UpdateActions();
}

void TGetRace::CommitEdits() {
    CommitStartTime();
    CommitDistance();
    LegsGrid->CommitEdit();
    RsltGrid->CommitEdit();
}

bool TGetRace::CommitRaceField(QLineEdit* field, int raceField, const std::string& storedText,
                               const std::function<double(const std::string&)>& read) {
    const std::string typed = field->text().trimmed().toStdString();
    if (typed == storedText) return true;
    try {
        race_->Tables().Race.SetCell(0, raceField,
                                     typed.empty() ? Cell(std::monostate{}) : Cell(read(typed)));
        return true;
    } catch (const std::exception& e) {
        // The stored value comes back before the message, which takes the focus away.
        RefreshRaceFields();
        prompts_.ShowError(this, QString::fromUtf8(e.what()));
        return false;
    }
}

bool TGetRace::CommitStartTime() {
    const auto stored = race_->Tables().StartTime();
    // A clock time alone keeps the race's date (today's for a race without a start yet).
    const TDateTime day =
        stored.value_or(*FromQDateTime(QDateTime(QDate::currentDate(), QTime(0, 0))));
    return CommitRaceField(StartTime, RaceField::StartTime, stored ? FormatDateTime(*stored) : "",
                           [day](const std::string& typed) {
                               return ReadTypedDateTime(typed, {day, std::nullopt});
                           });
}

bool TGetRace::CommitDistance() {
    const auto stored = race_->Tables().Race.Number(0, RaceField::Distance);
    return CommitRaceField(
        Distance, RaceField::Distance, stored ? FormatFloat("", *stored, LocaleSeparators()) : "",
        [](const std::string& typed) { return ReadTypedNumber(typed, LocaleDecimalSeparator()); });
}

void TGetRace::SomethingTyped() {
    aSave->setEnabled(true);
    aCancel->setEnabled(true);
}

void TGetRace::RefreshRaceFields() {
    const ChangeLogTable& race = race_->Tables().Race;
    if (race.RowCount() == 0) return;
    const QSignalBlocker blockName(RaceName), blockStart(StartTime), blockType(ScoringType),
        blockDistance(Distance), blockIW(UseBoatIW);
    const QString name = QString::fromStdString(race.Text(0, RaceField::RaceName));
    if (RaceName->text() != name) RaceName->setText(name);
    const auto start = race.Number(0, RaceField::StartTime);
    const QString shown = start ? QString::fromStdString(FormatDateTime(*start)) : QString();
    if (StartTime->text() != shown) StartTime->setText(shown);
    ScoringType->setCurrentIndex(
        static_cast<int>(race.Number(0, RaceField::ScoringType).value_or(0)));
    const auto miles = race.Number(0, RaceField::Distance);
    const QString distance =
        miles ? QString::fromStdString(FormatFloat("", *miles, LocaleSeparators())) : QString();
    if (Distance->text() != distance) Distance->setText(distance);
    UseBoatIW->setChecked(race.Number(0, RaceField::UseBoatIW).value_or(0) != 0);
}

void TGetRace::FollowCursor(TDataGrid* grid, RaceTableModel* model, int row) {
    if (row < 0 || row >= model->rowCount()) return;
    const QModelIndex current = grid->currentIndex();
    if (current.isValid() && current.row() == row) return;
    const QModelIndex target = model->index(row, current.isValid() ? current.column() : 0);
    followingCursor_ = true;
    grid->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    followingCursor_ = false;
    grid->scrollTo(target);
}

void TGetRace::ShowBoat() {
    const ChangeLogTable& rslt = race_->Tables().Rslt;
    if (rslt.ControlsDisabled()) return;
    try {
        const std::optional<BoatDrawing> drawing =
            rslt.Eof() ? std::nullopt : race_->ShowBoat(rslt.RecNo());
        if (!drawing) {
            // Without a boat there is nothing to show; the pictures of one no longer in the
            // race must not stay beside it.
            if (rslt.Eof()) {
                DrawFrame1->SetPolarDiagram(nullptr);
                DrawFrame1->SetCurveGraphic(nullptr);
                DrawFrame1->Redraw();
            }
            return;
        }
        auto diagram = std::make_unique<TQVRPolarDiagram>();
        diagram->LoadFromString(drawing->RMS);
        auto graphic = std::make_unique<TQVRCurveGraphic>();
        graphic->Curve = std::make_unique<TQVRCurve>(diagram->WindSpeeds());
        graphic->Curve->SetFromCSV(drawing->CCVector.value_or(""));
        if (drawing->CCVector) {
            graphic->Title = drawing->Title;
            DrawFrame1->SetVelocity(drawing->Velocity);
        }
        DrawFrame1->SetTWAS(drawing->CourseAngles);
        DrawFrame1->SetPolarDiagram(std::move(diagram));
        DrawFrame1->SetCurveGraphic(std::move(graphic));
        DrawFrame1->Redraw();
    } catch (const std::exception& e) {
        DrawFrame1->SetPolarDiagram(nullptr);
        DrawFrame1->SetCurveGraphic(nullptr);
        DrawFrame1->Redraw();
        ShowPlainFailure(prompts_, this, e);
    }
}

bool TGetRace::FileMayBeWritten() {
    if (!race_->FileChangedOnDisk()) return true;
    switch (prompts_.AskChangedFile(
        this, tr("%1 was changed by another program since you opened it: overwrite, or reload?")
                  .arg(FileName()))) {
        case UserPrompts::ChangedFileAnswer::Overwrite:
            return true;
        case UserPrompts::ChangedFileAnswer::Reload:
            try {
                race_->LoadRace(race_->FileName());
                ShowLoadWarnings();
            } catch (const std::exception& e) {
                ShowPlainFailure(prompts_, this, e);
            }
            return false;
        case UserPrompts::ChangedFileAnswer::Cancel:
            break;
    }
    return false;
}

void TGetRace::ShowLoadWarnings() {
    QStringList warnings;
    for (const std::string& warning : race_->LoadWarnings()) {
        warnings << QString::fromStdString(warning);
    }
    if (!warnings.isEmpty()) prompts_.ShowError(this, warnings.join('\n'));
}

bool TGetRace::aSaveExecute() {
    CommitEdits();
    if (race_->FileName().empty()) return aSaveAsExecute();
    if (!FileMayBeWritten()) return false;
    try {
        race_->SaveRace();
        return true;
    } catch (const std::exception& e) {
        ShowPlainFailure(prompts_, this, e);
        return false;
    }
}

bool TGetRace::aSaveAsExecute() {
    CommitEdits();
    // The race's name, in the race file's folder (the documents folder for a new race).
    const ChangeLogTable& raceRow = race_->Tables().Race;
    const QString folder = race_->FileName().empty()
                               ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                               : QFileInfo(FileName()).absolutePath();
    const QString proposed = QDir(folder).filePath(
        QString::fromStdString(ProposedFileName(raceRow.Text(0, RaceField::RaceName), "xml")));
    const std::optional<QString> file = prompts_.AskSaveFileName(
        this, {tr("Save race as..."), tr("xml files (*.xml)"), "xml", proposed});
    if (!file) return false;
    try {
        race_->SaveRaceAs(QFile::encodeName(*file).toStdString());
    } catch (const std::exception& e) {
        ShowPlainFailure(prompts_, this, e);
        return false;
    }
    UpdateCaption();
    emit SavedAs(*file);
    return true;
}

bool TGetRace::aCancelExecute() {
    CommitEdits();
    if (!race_->Modified()) return true;
    if (!prompts_.AskToDiscard(this, tr("Cancel changes?"))) return false;
    race_->CancelChanges();
    return true;
}

bool TGetRace::aCalcCorrExecute() {
    CommitEdits();
    if (!race_->CanScore() || !FileMayBeWritten()) return false;
    ChangeLogTable& rslt = race_->Tables().Rslt;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        race_->ScoreRace();
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        ShowPlainFailure(prompts_, this, e);
        return false;
    }
    rslt.SortBy(RsltField::CorrectedSeconds);
    rslt.First();
    return true;
}

bool TGetRace::aAddBoatsExecute() {
    CommitEdits();
    const std::optional<QString> file = prompts_.AskOpenFileName(
        this, {tr("Select RMS file"), tr("JSON files (*.json);;RMS files (*.rms)"), "rms"});
    return file && AddBoatsFrom(*file);
}

bool TGetRace::AddBoatsFrom(const QString& rmsFile) {
    try {
        // The race's boats start marked; unmarking one does not take it out of the race.
        const std::optional<std::vector<std::string>> chosen = TSelectBoats::Ask(
            this, prompts_, rmsFile, [this](BoatSelection& boats) { race_->MarkBoats(boats); });
        if (!chosen) return false;
        race_->AddBoats(*chosen);
        return true;
    } catch (const std::exception& e) {
        ShowPlainFailure(prompts_, this, e);
        return false;
    }
}

void TGetRace::DeleteRow(TDataGrid* grid, RaceTableModel* model) {
    ChangeLogTable& table = *model->Table();
    if (table.RowCount() == 0) return;
    grid->DropEdit();
    if (!prompts_.AskToDiscard(this, tr("Delete record?"))) return;
    try {
        table.Delete();
    } catch (const std::exception& e) {
        ShowPlainFailure(prompts_, this, e);
    }
}

void TGetRace::InsertLeg(bool append) {
    ChangeLogTable& legs = race_->Tables().Legs;
    LegsGrid->CommitEdit();
    try {
        // A new leg has its defaults (distance, course and wind direction 0, no predefined
        // curve) and is stored at once; the user then types its values.
        if (append) {
            legs.Append();
        } else {
            legs.Insert();
        }
        legs.Post();
    } catch (const std::exception& e) {
        legs.Cancel();
        ShowPlainFailure(prompts_, this, e);
    }
}

void TGetRace::RsltGridTitleButtonClick(int column) {
    RsltGrid->CommitEdit();
    try {
        // The rank follows the corrected time.
        const int field = WRslt->Field(column);
        race_->Tables().Rslt.SortBy(
            field == RaceTableModel::ComputedField ? int(RsltField::CorrectedSeconds) : field);
    } catch (const std::exception& e) {
        ShowPlainFailure(prompts_, this, e);
    }
    // The header view marks the clicked title itself; the blue title is the model's.
    RsltGrid->SetSortedColumn(-1);
}

bool TGetRace::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && watched != nullptr &&
        (watched == RaceName || watched == StartTime || watched == Distance)) {
        // Not taken by the field: the shortcut (Add) gets it.
        if (static_cast<QKeyEvent*>(event)->keyCombination() == (Qt::CTRL | Qt::Key_A)) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TGetRace::closeEvent(QCloseEvent* event) {
    if (!aCancelExecute()) {
        event->ignore();
        return;
    }
    event->accept();
}

TGetRace* TGetRace::CreateGet(QMdiArea& area, const QString& fileName, UserPrompts& prompts) {
    // Paths compare as the file system resolves them, letter case counting as it does on Linux.
    const std::string wanted = QFile::encodeName(fileName).toStdString();
    for (QMdiSubWindow* window : area.subWindowList()) {
        auto* editor = qobject_cast<TGetRace*>(window->widget());
        if (!editor || editor->Race().FileName().empty() != wanted.empty()) continue;
        if (!wanted.empty() && !SameFilePath(editor->Race().FileName(), wanted)) continue;
        if (window->isMinimized()) window->showNormal();
        area.setActiveSubWindow(window);
        editor->show();
        return editor;
    }
    return Create(area, fileName, prompts);
}

TGetRace* TGetRace::Create(QMdiArea& area, const QString& fileName, UserPrompts& prompts) {
    try {
        auto* editor = new TGetRace(fileName, prompts);
        area.addSubWindow(editor);
        editor->show();
        editor->ShowLoadWarnings();
        return editor;
    } catch (const std::exception& e) {
        ShowPlainFailure(prompts, &area, e);
        return nullptr;
    }
}

}  // namespace qvr
