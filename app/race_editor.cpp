/*
 * Shows one race file in an MDI child window so the user can edit its fields, legs and boats,
 * score it and save it. The constructor loads the race into a RaceEditModel, then builds the
 * actions, the fields, the grids and the layout in that order. The fields reach the fields model's
 * only row through a QDataWidgetMapper. The legs grid shows the legs model directly, while the
 * results grid shows the boats through the RaceBoatsOrder proxy, so boat rows are mapped between
 * the two. Each action calls CommitEdits first so that typing not yet stored counts. UpdateActions
 * runs on each StateChanged of the session and on each keystroke, and ShowBoat redraws the drawing
 * frame for the current boat.
 */
#include "app/race_editor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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
#include "app/models/race_edit_model.h"
#include "app/results_actions.h"
#include "app/select_boats_dialog.h"
#include "app/user_prompts.h"
#include "app/widgets/action.h"
#include "app/widgets/data_grid.h"
#include "app/widgets/named.h"
#include "engine/errors.h"
#include "engine/race_document.h"
#include "engine/race_file.h"
#include "plotting/curve_graphic.h"
#include "plotting/polar_diagram.h"

namespace qvr {
namespace {

using Boats = RaceBoatsModel;
using Legs = RaceLegsModel;

// A toolbar action of the editor: the theme's icon, else the style's own; its keys work where
// the focus is in this editor.
QAction* ToolAction(QObject* parent, const char* name, const QString& caption, const QString& hint,
                    QList<QKeySequence> keys, const char* themeIcon,
                    QStyle::StandardPixmap fallback) {
    // The object name is what the window's actions are found by, and childWindowKeys limits the
    // keys to this editor.
    return Named(MakeAction(parent, caption,
                            {.hint = hint,
                             .keys = std::move(keys),
                             .childWindowKeys = true,
                             .icon = ThemeIcon(themeIcon, fallback)}),
                 name);
}

// Converts each PredefinedCurveNames entry from UTF-8, in order; the Scoring combo and the legs'
// course column both use this list, so they offer the same names in the same order.
QStringList PredefinedCurveList() {
    QStringList names;
    for (const char* name : PredefinedCurveNames) names << QString::fromUtf8(name);
    return names;
}

// The "Code" drop-down: none, then the scoring codes.
QStringList ScoringCodeList() {
    // The one empty entry at the front is the "none" choice, which puts every scoring code one
    // place after its index in ScoringCodes.
    QStringList names{QString()};
    for (const char* code : ScoringCodes) names << QString::fromUtf8(code);
    return names;
}

// The results grid's column widths in characters; titles wider than that get their width.
int BoatsWidthInCharacters(int column) {
    // CreateGrids multiplies these by the width of '0', so the Sail No column at 7 pixels per
    // character is 77 pixels before its padding.
    switch (column) {
        case Boats::SailNo:
            return 11;
        case Boats::YachtName:
            return 22;
        case Boats::YClass:
            return 16;
        case Boats::Finish:
            return 19;
        case Boats::Elapsed:
        case Boats::Corrected:
            return 11;
        case Boats::ImpliedWind:
            return 9;
        case Boats::Code:
            return 5;
        case Boats::Rank:  // the rank, or why there is none
            return 16;
        default:
            return 6;
    }
}

// The course column is the one that holds predefined curve names; every other legs column gets 9
// characters.
int LegsWidthInCharacters(int column) { return column == Legs::PDCourse ? 19 : 9; }

// The engine takes the path in the file system's encoding, and the locale's decimal separator, so
// numbers read and shown follow the user's locale; a reading error is thrown from here.
std::unique_ptr<RaceEditModel> LoadRace(const QString& fileName) {
    return std::make_unique<RaceEditModel>(QFile::encodeName(fileName).toStdString(),
                                           LocaleDecimalSeparator());
}

}  // namespace

// Members are initialised in declaration order, and prompts_ and edit_ come first, so LoadRace
// runs before any child widget is made; when it throws, construction stops there.
TGetRace::TGetRace(const QString& fileName, UserPrompts& prompts, QWidget* parent)
    : QWidget(parent),
      prompts_(prompts),
      edit_(LoadRace(fileName)),
      toolBar_(Named(new QToolBar(this), "raceToolBar")),
      saveAction_(ToolAction(this, "saveAction", tr("Save"), tr("Saves the race"),
                             {QKeySequence(Qt::CTRL | Qt::Key_S)}, "document-save",
                             QStyle::SP_DialogSaveButton)),
      saveAsAction_(ToolAction(this, "saveAsAction", tr("Save As"), tr("Save race with a new name"),
                               {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)}, "document-save-as",
                               QStyle::SP_DriveFDIcon)),
      cancelAction_(ToolAction(this, "cancelAction", tr("Cancel"), tr("Cancel edits"), {},
                               "document-revert", QStyle::SP_DialogCancelButton)),
      undoAction_(ToolAction(this, "undoAction", tr("Undo"), tr("Undo"), {QKeySequence::Undo},
                             "edit-undo", QStyle::SP_ArrowBack)),
      redoAction_(ToolAction(
          this, "redoAction", tr("Redo"), tr("Redo"),
          {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
          "edit-redo", QStyle::SP_ArrowForward)),
      scoreAction_(ToolAction(this, "scoreAction", tr("Score"), tr("Calculate Corrected Times"),
                              {QKeySequence(Qt::CTRL | Qt::Key_T)}, "accessories-calculator",
                              QStyle::SP_DialogApplyButton)),
      addBoatsAction_(ToolAction(this, "addBoatsAction", tr("Add"), tr("Add boats to the race"),
                                 {QKeySequence(Qt::CTRL | Qt::Key_A)}, "list-add",
                                 QStyle::SP_FileDialogNewFolder)),
      compareAction_(ToolAction(this, "compareAction", tr("Compare"),
                                tr("Compare the scoring methods on this race"), {},
                                "view-sort-ascending", QStyle::SP_FileDialogDetailedView)),
      exportAction_(ToolAction(this, "exportResultsAction", tr("Export results…"),
                               tr("Export the scored results as CSV, HTML or PDF"), {},
                               "document-send", QStyle::SP_FileLinkIcon)),
      printAction_(ToolAction(this, "printAction", tr("Print…"), tr("Print the scored results"),
                              {QKeySequence(Qt::CTRL | Qt::Key_P)}, "document-print",
                              QStyle::SP_FileDialogContentsView)),
      nameField_(Named(new QLineEdit(this), "raceNameField")),
      startField_(Named(new QLineEdit(this), "startTimeField")),
      scoringField_(Named(new QComboBox(this), "scoringField")),
      distanceField_(Named(new QLineEdit(this), "distanceField")),
      boatWindCheck_(Named(new QCheckBox(tr("Use individual boat IW for corrected time"), this),
                           "boatWindCheck")),
      fieldsMapper_(new QDataWidgetMapper(this)),
      legsView_(Named(new TDataGrid(0, this), "legsView")),
      resultsView_(Named(new TDataGrid(Boats::kFrozenColumns, this), "resultsView")),
      boatsOrder_(new RaceBoatsOrder(this)),
      outOfDateLabel_(Named(new QLabel(tr("Results are out of date: score again (Ctrl+T)"), this),
                            "outOfDateLabel")),
      splitter_(Named(new QSplitter(Qt::Vertical, this), "resultsSplitter")),
      drawingFrame_(Named(new TDrawFrame(prompts, this), "drawingFrame")) {
    // The window deletes itself once a close is accepted, so outside code must not keep its
    // pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // CreateGrids must come before BuildLayout, because the legs grid's height is computed from
    // the row height that CreateGrids sets.
    CreateActions();
    CreateFields();
    CreateGrids();
    BuildLayout();
    // The picture's shortcuts work wherever the focus is in this window.
    addActions(drawingFrame_->actions());

    // The editing session's state (its stack's clean state among it) sets the actions and [*].
    connect(edit_.get(), &RaceEditModel::StateChanged, this, &TGetRace::UpdateActions);
    connect(edit_.get(), &RaceEditModel::Reloaded, this, [this] {
        // A reset model has no rows the mapper could still point at: back to the race's one.
        fieldsMapper_->toFirst();
        // The load may have changed which boats exist, so the rows are made current again and the
        // boat redrawn.
        ShowReadRace();
    });
    // UpdateCaption also calls UpdateActions, so the enabled states are right before any
    // StateChanged arrives.
    UpdateCaption();
    ShowReadRace();
}

TGetRace::~TGetRace() {
    // The views let go of the models before the race goes, and the fields and grids, which go
    // after it, report nothing more: a field that has the focus still finishes its edit as it
    // goes.
    for (QLineEdit* field : {nameField_, startField_, distanceField_}) {
        // A field destroyed later must not call eventFilter on this object after its destructor
        // has run.
        field->removeEventFilter(this);
    }
    // Without this, a late signal such as textChanged would reach SomethingTyped, which reads
    // edit_ while it is being destroyed.
    for (QObject* child : findChildren<QObject*>()) {
        QObject::disconnect(child, nullptr, this, nullptr);
    }
    // edit_ is destroyed after this body but before QWidget's destructor deletes the children, so
    // without these lines the mapper, the proxy and the views would outlive their models.
    fieldsMapper_->clearMapping();
    boatsOrder_->setSourceModel(nullptr);
    legsView_->setModel(nullptr);
    resultsView_->setModel(nullptr);
}

void TGetRace::CreateActions() {
    // The race's own actions come first on the toolbar, in this order; the three results actions
    // follow after a separator.
    for (QAction* action : {saveAction_, saveAsAction_, cancelAction_, undoAction_, redoAction_,
                            scoreAction_, addBoatsAction_}) {
        AddToolbarAction(action);
    }
    toolBar_->addSeparator();
    for (QAction* action : {compareAction_, exportAction_, printAction_}) {
        AddToolbarAction(action);
    }
    connect(compareAction_, &QAction::triggered, this, [this] {
        // Outside an MDI area there is nowhere to open the comparison, and the action does
        // nothing.
        if (QMdiArea* area = EnclosingArea()) OpenComparisonWindow(*area, FileName(), prompts_);
    });
    connect(exportAction_, &QAction::triggered, this,
            [this] { ExportResults(this, FileName(), prompts_); });
    connect(printAction_, &QAction::triggered, this,
            [this] { PrintResults(this, FileName(), prompts_); });
    connect(saveAction_, &QAction::triggered, this, [this] { Save(); });
    connect(saveAsAction_, &QAction::triggered, this, [this] { SaveAs(); });
    connect(cancelAction_, &QAction::triggered, this, [this] { CancelChanges(); });
    connect(scoreAction_, &QAction::triggered, this, [this] { Score(); });
    connect(addBoatsAction_, &QAction::triggered, this, [this] { AddBoats(); });

    // Undo and redo name the step they take back or take again.
    QUndoStack& steps = edit_->UndoStack();
    // Typing not yet stored is stored first, so Undo and Redo act on the race with that typing in
    // it, not under an editor that would store it afterwards.
    connect(undoAction_, &QAction::triggered, this, [this, &steps] {
        CommitEdits();
        steps.undo();
    });
    connect(redoAction_, &QAction::triggered, this, [this, &steps] {
        CommitEdits();
        steps.redo();
    });
    // A step named "Delete leg" gives the tooltip "Undo Delete leg"; an empty step name leaves
    // just "Undo". The status bar shows the same text.
    const auto name = [](QAction* action, const QString& verb, const QString& step) {
        action->setToolTip(step.isEmpty() ? verb : verb + ' ' + step);
        action->setStatusTip(action->toolTip());
    };
    // The action is the context object, so these connections end when the action is destroyed.
    connect(&steps, &QUndoStack::undoTextChanged, undoAction_,
            [this, name](const QString& step) { name(undoAction_, tr("Undo"), step); });
    connect(&steps, &QUndoStack::redoTextChanged, redoAction_,
            [this, name](const QString& step) { name(redoAction_, tr("Redo"), step); });
}

void TGetRace::CreateFields() {
    nameField_->setMaxLength(RaceFieldsModel::kNameLength);
    startField_->setPlaceholderText(tr("dd/mm/yyyy hh:mm:ss"));
    scoringField_->addItems(PredefinedCurveList());
    // Only the predefined curve names can be chosen; no free text.
    scoringField_->setEditable(false);
    // Ctrl+A adds boats from anywhere in the window; the fields keep select-all in their menus.
    for (QLineEdit* field : {nameField_, startField_, distanceField_}) {
        // The filter lets Ctrl+A through to the Add shortcut (see eventFilter).
        field->installEventFilter(this);
        // Typed, stored, or shown as stored again (Escape): the actions follow.
        connect(field, &QLineEdit::textChanged, this, &TGetRace::SomethingTyped);
    }

    // A field is stored when it is left (or Enter or Tab is pressed in it); Escape shows the
    // stored value again. A choice is stored as it is made.
    RaceFieldsModel& fields = edit_->Fields();
    // The fields model is used at row 0 only; toFirst, CommitField and TypingPending all address
    // that row.
    fieldsMapper_->setModel(&fields);
    fieldsMapper_->setItemDelegate(new RaceFieldDelegate(fieldsMapper_));
    // AutoSubmit stores a line edit's text when the field loses focus.
    fieldsMapper_->setSubmitPolicy(QDataWidgetMapper::AutoSubmit);
    fieldsMapper_->addMapping(nameField_, RaceFieldsModel::Name);
    fieldsMapper_->addMapping(startField_, RaceFieldsModel::Start);
    fieldsMapper_->addMapping(scoringField_, RaceFieldsModel::Scoring);
    fieldsMapper_->addMapping(distanceField_, RaceFieldsModel::Distance);
    fieldsMapper_->addMapping(boatWindCheck_, RaceFieldsModel::UseBoatIW);
    // Fills the widgets from row 0; without it they would stay empty.
    fieldsMapper_->toFirst();
    // A field left shows what is stored, also when what was typed is the stored value written
    // another way ("13:00" for a start at 13:00): no change, and nothing that looks like one.
    connect(fieldsMapper_->itemDelegate(), &QAbstractItemDelegate::closeEditor, fieldsMapper_,
            &QDataWidgetMapper::revert);
    // activated and clicked fire only on the user's choice, not when the mapper sets the value, so
    // reverting does not store it again.
    connect(scoringField_, &QComboBox::activated, this, [this] { CommitField(scoringField_); });
    connect(boatWindCheck_, &QCheckBox::clicked, this, [this] { CommitField(boatWindCheck_); });
    connect(&fields, &RaceRecordsModel::Refused, this, [this](const QString& message) {
        // The stored value comes back before the message, which takes the focus away.
        fieldsMapper_->revert();
        prompts_.ShowError(this, message);
    });
}

void TGetRace::CreateGrids() {
    // Eight pixels of padding above the font's height; the rows cannot be resized.
    const int rowHeight = fontMetrics().height() + 8;
    // The width of '0' is the character unit for the column widths.
    const int characterWidth = fontMetrics().horizontalAdvance('0');
    const auto setUp = [&](TDataGrid* grid, QAbstractItemModel* model, auto widthInCharacters) {
        grid->setSelectionBehavior(QAbstractItemView::SelectItems);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        // Any key pressed on a cell starts editing it, as well as a double click or a click on the
        // selected cell.
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed |
                              QAbstractItemView::SelectedClicked);
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid->verticalHeader()->setDefaultSectionSize(rowHeight);
        // The model is set before the widths, because the column count and the titles are read
        // from it.
        grid->setModel(model);
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString title = model->headerData(c, Qt::Horizontal).toString();
            int titleWidth = 0;
            // A title may span lines; the widest line counts.
            for (const QString& line : title.split('\n')) {
                titleWidth = std::max(titleWidth, fontMetrics().horizontalAdvance(line));
            }
            // For Sail No, with '0' at 7 pixels and a title 45 pixels wide: max(77, 53) + 12 = 89
            // pixels.
            grid->setColumnWidth(
                c, std::max(widthInCharacters(c) * characterWidth, titleWidth + 8) + 12);
        }
    };
    // Each call makes a delegate of its own, owned by this window. Its Typing signal updates the
    // actions while a cell is being typed in.
    const auto typed = [this] {
        auto* delegate = new TypedTextDelegate(this);
        connect(delegate, &TypedTextDelegate::Typing, this, &TGetRace::SomethingTyped);
        // Once the grid let go of the closed editor (after this signal), nothing is typed there.
        connect(delegate, &QAbstractItemDelegate::closeEditor, this, &TGetRace::SomethingTyped,
                Qt::QueuedConnection);
        return delegate;
    };
    const auto report = [this](const QString& message) { prompts_.ShowError(this, message); };

    RaceLegsModel& legs = edit_->Legs();
    setUp(legsView_, &legs, LegsWidthInCharacters);
    legsView_->SetRowsInsertable(true);
    // The course column picks from the predefined curves; every other column gets its own
    // typed-text delegate.
    for (int c = 0; c < Legs::ColumnCount; ++c) {
        legsView_->setItemDelegateForColumn(
            c, c == Legs::PDCourse ? static_cast<QAbstractItemDelegate*>(
                                         new PickListDelegate(PredefinedCurveList(), this))
                                   : typed());
    }
    connect(&legs, &RaceRecordsModel::Refused, this, report);
    // The grid only asks for these; the race itself changes in DeleteLeg and InsertLeg.
    connect(legsView_, &TDataGrid::DeleteRowRequested, this, &TGetRace::DeleteLeg);
    connect(legsView_, &TDataGrid::InsertRowRequested, this, [this] { InsertLeg(false); });
    connect(legsView_, &TDataGrid::AppendRowRequested, this, [this] { InsertLeg(true); });
    // The course angles the drawing frame shows follow the legs.
    connect(&legs, &QAbstractItemModel::dataChanged, this, &TGetRace::ShowBoat);
    connect(&legs, &QAbstractItemModel::rowsInserted, this, &TGetRace::ShowBoat);
    connect(&legs, &QAbstractItemModel::rowsRemoved, this, &TGetRace::ShowBoat);

    RaceBoatsModel& boats = edit_->Boats();
    boatsOrder_->setSourceModel(&boats);
    outOfDateLabel_->setStyleSheet(QStringLiteral("color: #8a5a00; font-weight: bold;"));
    // Hidden until UpdateActions finds the results out of date.
    outOfDateLabel_->setVisible(false);
    // The grid shows the proxy's sorted rows, so CurrentBoat and GoToBoat map between view rows
    // and race rows.
    setUp(resultsView_, boatsOrder_, BoatsWidthInCharacters);
    resultsView_->horizontalHeader()->setSectionsClickable(true);
    // Only Finish, Code and Points get delegates here; the other columns use the grid's default.
    resultsView_->setItemDelegateForColumn(Boats::Finish, typed());
    resultsView_->setItemDelegateForColumn(Boats::Code,
                                           new NamePickListDelegate(ScoringCodeList(), this));
    resultsView_->setItemDelegateForColumn(Boats::Points, typed());
    connect(&boats, &RaceRecordsModel::Refused, this, report);
    // Enter after a finish goes on to the next boat's finish.
    resultsView_->SetEnterMovesDown(true);
    connect(resultsView_, &TFrozenTableView::TitleClicked, this, &TGetRace::SortBoats);
    connect(resultsView_, &TDataGrid::DeleteRowRequested, this, &TGetRace::DeleteBoat);
    // The lambda drops the row arguments; ShowBoat reads the current boat itself.
    connect(resultsView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowBoat(); });
}

void TGetRace::BuildLayout() {
    toolBar_->setOrientation(Qt::Vertical);
    toolBar_->setMovable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    auto* fields = new QWidget(this);
    auto* form = new QFormLayout(fields);
    form->setContentsMargins(6, 6, 6, 6);
    form->addRow(tr("Race Name"), nameField_);
    form->addRow(tr("Start Time"), startField_);
    form->addRow(tr("Scoring"), scoringField_);
    form->addRow(tr("Distance"), distanceField_);
    form->addRow(boatWindCheck_);
    nameField_->setMinimumWidth(fontMetrics().horizontalAdvance('0') * 30);
    // The form keeps its size; the legs grid beside it takes the rest of the width.
    fields->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(fields, 0, Qt::AlignTop);
    top->addWidget(legsView_, 1);
    // Beside the fields, and tall enough for a course of six legs without scrolling.
    constexpr int kLegsShown = 6;
    // For example, a 24-pixel header, six 22-pixel rows and two 1-pixel frames give 24 + 132 + 2 =
    // 158 pixels.
    const int legsHeight = legsView_->horizontalHeader()->sizeHint().height() +
                           kLegsShown * legsView_->verticalHeader()->defaultSectionSize() +
                           2 * legsView_->frameWidth();
    // The grid is never shorter than the fields beside it.
    legsView_->setFixedHeight(std::max(fields->sizeHint().height(), legsHeight));

    auto* results = new QWidget(splitter_);
    auto* resultsLayout = new QVBoxLayout(results);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    resultsLayout->setSpacing(2);
    resultsLayout->addWidget(outOfDateLabel_);
    resultsLayout->addWidget(resultsView_, 1);
    splitter_->addWidget(results);
    splitter_->addWidget(drawingFrame_);
    splitter_->setChildrenCollapsible(false);
    // When the window grows, the drawing frame takes the extra height.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    // Starting heights of the results part and the drawing frame.
    splitter_->setSizes({260, 440});

    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->addLayout(top);
    content->addWidget(splitter_, 1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar_);
    layout->addLayout(content, 1);
}

QSize TGetRace::sizeHint() const { return {1400, 900}; }

const EditedRace& TGetRace::Race() const { return edit_->Race(); }

// Decodes what LoadRace encoded, so the path reads back in Qt's form.
QString TGetRace::FileName() const { return QFile::decodeName(Race().FileName().c_str()); }

bool TGetRace::Modified() const { return edit_->Modified() || TypingPending(); }

// TypingPending compares text trimmed of spaces, so spaces alone never count as typing.
bool TGetRace::TypingPending() const {
    // What the delegates would store: a text that is no longer the one the field or cell
    // started with.
    for (QLineEdit* field : {nameField_, startField_, distanceField_}) {
        // mappedSection gives the field's column in the fields model.
        const QModelIndex stored = edit_->Fields().index(0, fieldsMapper_->mappedSection(field));
        if (field->text().trimmed() != stored.data(EditTextRole).toString().trimmed()) return true;
    }
    for (const TDataGrid* grid : {legsView_, resultsView_}) {
        // A cell counts only when its open index widget is a line edit whose text differs from its
        // "initialText" property. A grid with no such editor has nothing pending.
        const auto* cell = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
        if (cell && cell->text().trimmed() != cell->property("initialText").toString().trimmed()) {
            return true;
        }
    }
    return false;
}

// Typing not stored yet would make results stale, so the results actions wait for it.
bool TGetRace::ResultsAvailable() const { return edit_->CanScore() && !TypingPending(); }

std::optional<size_t> TGetRace::CurrentBoat() const {
    // An invalid index (no current cell, or no boats) gives nullopt; otherwise the race's row,
    // whatever the sort order.
    const QModelIndex current = boatsOrder_->mapToSource(resultsView_->currentIndex());
    if (!current.isValid()) return std::nullopt;
    return static_cast<size_t>(current.row());
}

QMdiArea* TGetRace::EnclosingArea() const {
    // Walks up the parents, because the subwindow sits between this editor and the area.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QMdiArea*>(w)) return area;
    }
    return nullptr;
}

void TGetRace::AddToolbarAction(QAction* action) {
    // The shortcut fires only while the focus is inside the widgets the action was added to.
    // Adding it to this window makes that the whole editor, so two editors' keys never clash.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    toolBar_->addAction(action);
    addAction(action);
}

void TGetRace::AddResultsAction(QAction* action) {
    // The frozen columns are a view of their own, so a right-click on either part shows the
    // action.
    for (QWidget* grid :
         {static_cast<QWidget*>(resultsView_), static_cast<QWidget*>(resultsView_->FrozenView())}) {
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        grid->addAction(action);
    }
}

void TGetRace::UpdateActions() {
    const bool modified = Modified();
    saveAction_->setEnabled(modified);
    cancelAction_->setEnabled(modified);
    // Undo and Redo follow the stack alone; typing not yet stored does not enable them.
    undoAction_->setEnabled(edit_->UndoStack().canUndo());
    redoAction_->setEnabled(edit_->UndoStack().canRedo());
    // The results are read from the saved file, so they follow Score's rule.
    for (QAction* action : {scoreAction_, compareAction_, exportAction_, printAction_}) {
        action->setEnabled(ResultsAvailable());
    }
    // Fills the "[*]" placeholder that UpdateCaption puts in the title.
    setWindowModified(modified);
    // Results that no longer belong to the race are greyed, with the line that says so.
    outOfDateLabel_->setVisible(edit_->ResultsOutOfDate());
    emit ActionsUpdated();
}

void TGetRace::UpdateCaption() {
    // Qt shows the "[*]" placeholder as "*" only while the window is marked modified.
    setWindowTitle(QFile::decodeName(Race().Caption().c_str()) + QStringLiteral("[*]"));
    UpdateActions();
}

void TGetRace::CommitField(QWidget* field) {
    const int column = fieldsMapper_->mappedSection(field);
    // Runs the mapper's delegate on just this widget and row 0. That stores the combo and the
    // check box at once, without waiting for focus to leave.
    fieldsMapper_->itemDelegate()->setModelData(field, &edit_->Fields(),
                                                edit_->Fields().index(0, column));
}

void TGetRace::CommitEdits() {
    // The three line edits are stored even if their focus never left them.
    for (QWidget* field : {nameField_, startField_, distanceField_}) CommitField(field);
    // A value typed as another way of writing the stored one is no change: shown as stored.
    fieldsMapper_->revert();
    // The grids store whatever cell edit is open in them.
    legsView_->CommitEdit();
    resultsView_->CommitEdit();
}

void TGetRace::SomethingTyped() { UpdateActions(); }

void TGetRace::GoToLeg(int row) {
    // A row out of range is ignored, so GoToLeg(0) on a race without legs does nothing. The
    // current column is kept, or column 0 when there is none.
    if (row < 0 || row >= legsView_->model()->rowCount()) return;
    const QModelIndex current = legsView_->currentIndex();
    legsView_->setCurrentIndex(
        legsView_->model()->index(row, current.isValid() ? current.column() : 0));
}

void TGetRace::GoToBoat(int row) {
    // The row is a race row; it is checked against the boats model, then mapped through the proxy
    // to the row shown.
    if (row < 0 || row >= edit_->Boats().rowCount()) return;
    const QModelIndex current = resultsView_->currentIndex();
    const QModelIndex target = boatsOrder_->mapFromSource(
        edit_->Boats().index(row, current.isValid() ? current.column() : 0));
    resultsView_->setCurrentIndex(target);
    resultsView_->scrollTo(target);
}

void TGetRace::ShowReadRace() {
    // A scored race shows its boats by corrected time, as after scoring.
    if (Race().HasResults()) SortBoats(Boats::Corrected);
    GoToLeg(0);
    if (boatsOrder_->rowCount() > 0) {
        // The top row of the sorted view is mapped back to a race row, because GoToBoat takes race
        // rows.
        GoToBoat(boatsOrder_->mapToSource(boatsOrder_->index(0, 0)).row());
    }
    // Called directly because GoToBoat emits no currentRowChanged when the row is already current
    // or there are no boats.
    ShowBoat();
}

void TGetRace::ShowBoat() {
    const auto clear = [this] {
        drawingFrame_->SetPolarDiagram(nullptr);
        drawingFrame_->SetCurveGraphic(nullptr);
        drawingFrame_->Redraw();
    };
    // Without a boat there is nothing to show; the pictures of one no longer in the race must
    // not stay beside it.
    const std::optional<size_t> row = CurrentBoat();
    if (!row) return clear();
    const bool drawn = prompts_.Attempt(this, [&] {
        const std::optional<BoatDrawing> drawing = Race().ShowBoat(*row, !Modified());
        // Without a drawing the frame keeps what it shows.
        if (!drawing) return;
        auto diagram = std::make_unique<TQVRPolarDiagram>();
        diagram->LoadFromString(drawing->RMS);
        auto graphic = std::make_unique<TQVRCurveGraphic>();
        // The curve is built over the wind speeds of the diagram just read.
        graphic->Curve = std::make_unique<TQVRCurve>(diagram->WindSpeeds());
        // With no CCVector the curve is set from an empty text, and the title and velocity are
        // left as they were.
        graphic->Curve->SetFromCSV(drawing->CCVector.value_or(""));
        if (drawing->CCVector) {
            graphic->Title = drawing->Title;
            drawingFrame_->SetVelocity(drawing->Velocity);
        }
        drawingFrame_->SetTWAS(drawing->CourseAngles);
        drawingFrame_->SetPolarDiagram(std::move(diagram));
        drawingFrame_->SetCurveGraphic(std::move(graphic));
        drawingFrame_->Redraw();
    });
    // A certificate that cannot be drawn leaves no picture of another boat behind.
    if (!drawn) clear();
}

bool TGetRace::FileMayBeWritten() {
    // A file unchanged since it was read can be written without asking.
    if (!Race().FileChangedOnDisk()) return true;
    switch (prompts_.AskChangedFile(
        this, tr("%1 was changed by another program since you opened it: overwrite, or reload?")
                  .arg(FileName()))) {
        case UserPrompts::ChangedFileAnswer::Overwrite:
            return true;
        case UserPrompts::ChangedFileAnswer::Reload:
            // A reload replaces this window's race and drops its changes; warnings are shown only
            // if the reload succeeds.
            if (prompts_.Attempt(this, [this] { edit_->Load(Race().FileName()); })) {
                ShowLoadWarnings();
            }
            // Both Reload and Cancel return false, so the caller does not write the file.
            return false;
        case UserPrompts::ChangedFileAnswer::Cancel:
            break;
    }
    return false;
}

void TGetRace::ShowLoadWarnings() {
    QStringList warnings;
    for (const std::string& warning : Race().LoadWarnings()) {
        warnings << QString::fromStdString(warning);
    }
    // All warnings go into one message, one per line; with none, nothing is shown.
    if (!warnings.isEmpty()) prompts_.ShowError(this, warnings.join('\n'));
}

bool TGetRace::Save() {
    CommitEdits();
    // A race without a file goes through Save As, which asks for a name.
    if (Race().FileName().empty()) return SaveAs();
    // The write happens only when FileMayBeWritten agrees.
    return FileMayBeWritten() && prompts_.Attempt(this, [this] { edit_->Save(); });
}

bool TGetRace::SaveAs() {
    CommitEdits();
    // The race's name, in the race file's folder (the documents folder for a new race).
    const QString folder = Race().FileName().empty()
                               ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                               : QFileInfo(FileName()).absolutePath();
    const QString proposed = QDir(folder).filePath(
        QString::fromStdString(ProposedFileName(Race().Race().Name.value_or(""), "xml")));
    const std::optional<QString> file = prompts_.AskSaveFileName(
        this, {tr("Save race as..."), tr("xml files (*.xml)"), "xml", proposed});
    // A cancelled dialog or a failed save returns false, with no caption change and no SavedAs.
    if (!file ||
        !prompts_.Attempt(this, [&] { edit_->SaveAs(QFile::encodeName(*file).toStdString()); })) {
        return false;
    }
    UpdateCaption();
    emit SavedAs(*file);
    return true;
}

bool TGetRace::CancelChanges() {
    CommitEdits();
    // Typing has just been stored, so edit_->Modified alone decides; a race without changes
    // returns true without asking, which lets closeEvent close it quietly.
    if (!edit_->Modified()) return true;
    if (!prompts_.AskToDiscard(this, tr("Cancel changes?"))) return false;
    return prompts_.Attempt(this, [this] { edit_->Cancel(); });
}

bool TGetRace::Score() {
    CommitEdits();
    // Score checks the file on disk first, as Save does.
    if (!edit_->CanScore() || !FileMayBeWritten()) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool scored = prompts_.Attempt(this, [this] { edit_->Score(); });
    // Attempt returns a result, so the cursor is restored whether or not scoring succeeded.
    QApplication::restoreOverrideCursor();
    return scored;
}

bool TGetRace::AddBoats() {
    CommitEdits();
    const std::optional<QString> file = prompts_.AskOpenFileName(
        this, {tr("Select RMS file"), tr("JSON files (*.json);;RMS files (*.rms)"), "rms"});
    // False when the file dialog is cancelled.
    return file && AddBoatsFrom(*file);
}

bool TGetRace::AddBoatsFrom(const QString& rmsFile) {
    std::optional<std::vector<std::string>> chosen;
    // The race's boats start marked; unmarking one does not take it out of the race.
    if (!prompts_.Attempt(this,
                          [&] {
                              chosen = TSelectBoats::Ask(
                                  this, prompts_, rmsFile,
                                  [this](BoatSelection& boats) { Race().MarkBoats(boats); });
                          }) ||
        !chosen) {
        return false;
    }
    int row = -1;
    if (!prompts_.Attempt(this, [&] { row = edit_->AddBoats(*chosen); })) return false;
    // The first added boat's race row becomes current.
    GoToBoat(row);
    return true;
}

void TGetRace::DeleteLeg() {
    const QModelIndex current = legsView_->currentIndex();
    if (!current.isValid()) return;
    // The open edit is dropped before the question, so nothing typed into the row is stored on its
    // way to deletion.
    legsView_->DropEdit();
    if (!prompts_.AskToDiscard(this, tr("Delete record?"))) return;
    // The legs grid has no proxy, so the view row is the race row.
    prompts_.Attempt(this, [&] { edit_->DeleteLeg(current.row()); });
}

void TGetRace::DeleteBoat() {
    const std::optional<size_t> row = CurrentBoat();
    if (!row) return;
    resultsView_->DropEdit();
    if (!prompts_.AskToDiscard(this, tr("Delete record?"))) return;
    // CurrentBoat already gives the race row, so the right boat is deleted in any sort order.
    prompts_.Attempt(this, [&] { edit_->DeleteBoat(static_cast<int>(*row)); });
}

void TGetRace::InsertLeg(bool append) {
    legsView_->CommitEdit();
    // A new leg has its defaults (distance, course and wind direction 0, no predefined curve)
    // and is stored at once; the user then types its values.
    const QModelIndex current = legsView_->currentIndex();
    // With three legs and row 1 current, the new leg goes in at 1; with Append or no current cell
    // it goes in at 3, the end.
    const int row = append || !current.isValid() ? legsView_->model()->rowCount() : current.row();
    if (prompts_.Attempt(this, [&] { edit_->InsertLeg(row); })) GoToLeg(row);
}

void TGetRace::SortBoats(int column) {
    // The open cell is stored first, because sorting moves the rows under it.
    resultsView_->CommitEdit();
    boatsOrder_->sort(column, Qt::AscendingOrder);
    // The header view marks the clicked title itself; the blue title is the order's.
    resultsView_->SetSortedColumn(-1);
}

// Filtering out the ShortcutOverride stops the field from claiming Ctrl+A, so Qt fires the Add
// shortcut instead. Every other event, and every other watched object, goes to the base.
bool TGetRace::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && watched != nullptr &&
        (watched == nameField_ || watched == startField_ || watched == distanceField_)) {
        // Not taken by the field: the shortcut (Add) gets it.
        if (static_cast<QKeyEvent*>(event)->keyCombination() == (Qt::CTRL | Qt::Key_A)) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TGetRace::closeEvent(QCloseEvent* event) {
    // Closing keeps the changes only through Save; otherwise, after the user agrees, they are
    // discarded. No keeps the window open.
    if (!CancelChanges()) {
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
        // An editor matches only if both paths are empty or both are set; among unnamed races the
        // first found is reused.
        if (!editor || editor->Race().FileName().empty() != wanted.empty()) continue;
        if (!wanted.empty() && !SameFilePath(editor->Race().FileName(), wanted)) continue;
        // A minimized window is restored before it is made active.
        if (window->isMinimized()) window->showNormal();
        area.setActiveSubWindow(window);
        editor->show();
        return editor;
    }
    return Create(area, fileName, prompts);
}

TGetRace* TGetRace::Create(QMdiArea& area, const QString& fileName, UserPrompts& prompts) {
    TGetRace* editor = nullptr;
    // The constructor throws when the file does not load; Attempt then shows the error and editor
    // stays nullptr.
    prompts.Attempt(&area, [&] { editor = new TGetRace(fileName, prompts); });
    if (!editor) return nullptr;
    area.addSubWindow(editor);
    editor->show();
    // The warnings come after show, so the message appears over a visible window.
    editor->ShowLoadWarnings();
    return editor;
}

}  // namespace qvr
