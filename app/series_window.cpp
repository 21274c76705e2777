/*
 * Implements the series window. The constructor reads the series file, raising if it cannot, then
 * builds the actions, fields and results view, scores once and sorts by rank. Every edit of the
 * race list, discard rule or entries goes through ChangeSeries. It writes a changed copy of the
 * definition and adopts it, then rescores, only when the write succeeded. A file watcher over the
 * series file and its existing race files restarts a single-shot timer, so a burst of change
 * reports leads to one Rescore. Rescore detaches the results model before old results are freed,
 * and ShowRaces refills the list and fields from the definition.
 */
#include "app/series_window.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/logic/recent_files.h"
#include "app/models/comparison_models.h"
#include "app/models/series_results_model.h"
#include "app/results_actions.h"
#include "app/user_prompts.h"
#include "app/widgets/action.h"
#include "app/widgets/frozen_table_view.h"
#include "app/widgets/named.h"
#include "engine/errors.h"
#include "results/published_series.h"
#include "results/results_file.h"
#include "results/series.h"

namespace qvr {
namespace {

// Rank, sail number and yacht stay in sight while the races scroll by.
constexpr int kFrozenColumns = 3;
// Widest the sail number, yacht name and class columns may be after fitting to their contents, so
// one long name does not push the races out of sight.
constexpr int kNameWidth = 220;
// A save writes a new file and renames it over the old: the watcher reports the old file gone
// and, a moment later, may report the new one. One scoring after the last report is enough.
constexpr int kRescoreDelayMs = 150;

// Paths go to the engine in the encoding QFile::encodeName gives for file names; each engine call
// in this file takes them that way.
std::string LocalPath(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }
QString Shown(const std::string& text) { return QString::fromStdString(text); }

// An action of the window, its keys only while the window has the focus.
QAction* OwnAction(QWidget* owner, const char* name, const QString& text, const QString& hint) {
    QAction* action = Named(MakeAction(owner, text, {.hint = hint, .childWindowKeys = true}), name);
    owner->addAction(action);
    return action;
}

// The name in bold, then, when there are results, one line of facts joined by middle dots and one
// red line per warning. Every piece is HTML-escaped because the label shows rich text, so a name
// such as "A<B" shows as typed. Without results only the bold name shows.
QString HeadingText(const QString& name, const SeriesResults* results) {
    QString text = "<b>" + name.toHtmlEscaped() + "</b>";
    if (!results) return text;
    QStringList facts;
    for (const std::string& fact : SeriesFacts(*results)) facts << Shown(fact).toHtmlEscaped();
    text += "<br>" + facts.join(QStringLiteral(" &middot; "));
    for (const std::string& warning : SeriesWarnings(*results)) {
        text += "<br><span style=\"color:#b00000\">" +
                QObject::tr("Warning: %1").arg(Shown(warning).toHtmlEscaped()) + "</span>";
    }
    return text;
}

// A click on the column already sorted ascending turns it descending; any other click sorts
// ascending. Rank ascending, click Rank: descending; click again: ascending; click Yacht:
// ascending.
Qt::SortOrder NextOrder(int column, int sortedColumn, Qt::SortOrder order) {
    return column == sortedColumn && order == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                 : Qt::AscendingOrder;
}

}  // namespace

// definition_ reads the series file while the members are built, so a file that cannot be read
// raises before any layout exists and CreateGet gets no window.
TSeriesWindow::TSeriesWindow(const QString& fileName, UserPrompts& prompts, QWidget* parent)
    : QWidget(parent),
      toolBar_(Named(new QToolBar(this), "seriesToolBar")),
      addRaceAction_(OwnAction(this, "addRaceAction", tr("Add race…"),
                               tr("Add a race file to the end of the series"))),
      removeRaceAction_(OwnAction(this, "removeRaceAction", tr("Remove race"),
                                  tr("Take the selected race out of the series (its file stays)"))),
      raceUpAction_(
          OwnAction(this, "raceUpAction", tr("Up"), tr("Sail the selected race one earlier"))),
      raceDownAction_(
          OwnAction(this, "raceDownAction", tr("Down"), tr("Sail the selected race one later"))),
      exportResultsAction_(OwnAction(this, "exportResultsAction", tr("Export results…"),
                                     tr("Export the series' results as CSV, HTML or PDF"))),
      printResultsAction_(
          OwnAction(this, "printResultsAction", tr("Print…"), tr("Print the series' results"))),
      heading_(Named(new QLabel(this), "headingLabel")),
      raceList_(Named(new QListWidget(this), "raceList")),
      discardsField_(Named(new QLineEdit(this), "discardsField")),
      entriesField_(Named(new QSpinBox(this), "entriesField")),
      problemLabel_(Named(new QLabel(this), "problemLabel")),
      resultsModel_(new SeriesResultsModel(this)),
      resultsOrder_(new ComparisonSortModel(this)),
      resultsView_(Named(new TFrozenTableView(kFrozenColumns, this), "resultsView")),
      prompts_(prompts),
      fileName_(fileName),
      definition_(ReadSeriesFile(LocalPath(fileName))),
      watcher_(new QFileSystemWatcher(this)),
      rescoreSoon_(new QTimer(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Series %1").arg(fileName));
    setObjectName(QStringLiteral("seriesWindow"));
    CreateActions();
    CreateFields();
    CreateResultsView();
    BuildLayout();

    // Each watcher report restarts the single-shot timer, so reports less than kRescoreDelayMs
    // apart lead to one Rescore after the last; qOverload picks the start() that keeps the set
    // interval.
    rescoreSoon_->setSingleShot(true);
    rescoreSoon_->setInterval(kRescoreDelayMs);
    connect(rescoreSoon_, &QTimer::timeout, this, &TSeriesWindow::Rescore);
    connect(watcher_, &QFileSystemWatcher::fileChanged, rescoreSoon_, qOverload<>(&QTimer::start));

    // Scoring failures are caught inside Rescore and shown, not raised. With sortColumn_ still -1,
    // SortBy gives ascending, so the window opens with rank 1 on top.
    Rescore();
    SortBy(SeriesResultsModel::Rank);
}

TSeriesWindow::~TSeriesWindow() {
    // The views let go of the results before they are freed.
    resultsModel_->SetResults(nullptr);
}

QSize TSeriesWindow::sizeHint() const { return {1200, 640}; }

void TSeriesWindow::CreateActions() {
    connect(addRaceAction_, &QAction::triggered, this, &TSeriesWindow::AddRace);
    connect(removeRaceAction_, &QAction::triggered, this, &TSeriesWindow::RemoveRace);
    // Up and Down share MoveRace, with a step of one earlier or one later.
    connect(raceUpAction_, &QAction::triggered, this, [this] { MoveRace(-1); });
    connect(raceDownAction_, &QAction::triggered, this, [this] { MoveRace(1); });
    // Export and print get only the series file's name and the prompts, not the results this
    // window holds.
    connect(exportResultsAction_, &QAction::triggered, this,
            [this] { ExportSeriesResults(this, fileName_, prompts_); });
    connect(printResultsAction_, &QAction::triggered, this,
            [this] { PrintSeriesResults(this, fileName_, prompts_); });

    toolBar_->setOrientation(Qt::Vertical);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar_->addActions({addRaceAction_, removeRaceAction_, raceUpAction_, raceDownAction_});
    toolBar_->addSeparator();
    toolBar_->addActions({exportResultsAction_, printResultsAction_});
}

void TSeriesWindow::CreateFields() {
    heading_->setTextFormat(Qt::RichText);
    heading_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    problemLabel_->setWordWrap(true);
    problemLabel_->setStyleSheet(QStringLiteral("color: #b00000;"));
    problemLabel_->hide();

    // An empty field means no discard rule, shown by the placeholder.
    discardsField_->setPlaceholderText(tr("none"));
    discardsField_->setToolTip(tr("From K races sailed, D discards: K:D pairs such as 4:1, 8:2"));
    // Zero stands for no entries number: the spin box shows the special text, and ApplyEntries
    // stores nothing for it.
    entriesField_->setRange(0, 99999);
    entriesField_->setSpecialValueText(tr("every boat that sailed"));
    entriesField_->setToolTip(tr("The boats entered, when more entered than ever raced"));
    raceList_->setToolTip(tr("Double-click a race to open it in its editor"));

    // Remove, Up and Down follow the selected race.
    connect(raceList_, &QListWidget::currentRowChanged, this, &TSeriesWindow::UpdateActions);
    connect(raceList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int race = raceList_->row(item);
        // The list is rebuilt from the definition on every Rescore, so its rows index
        // definition_.Races; the check turns away a row outside it.
        if (race < 0 || race >= static_cast<int>(definition_.Races.size())) return;
        emit OpenRaceRequested(Shown(
            RaceFilePath(LocalPath(fileName_), definition_.Races[static_cast<size_t>(race)])));
    });
    // editingFinished also fires when focus leaves an unchanged field; both handlers compare with
    // the definition before writing.
    connect(discardsField_, &QLineEdit::editingFinished, this, &TSeriesWindow::ApplyDiscards);
    connect(entriesField_, &QSpinBox::editingFinished, this, &TSeriesWindow::ApplyEntries);
}

void TSeriesWindow::CreateResultsView() {
    resultsView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    resultsView_->setSelectionMode(QAbstractItemView::SingleSelection);
    resultsView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultsView_->setWordWrap(false);
    resultsView_->verticalHeader()->hide();
    resultsView_->verticalHeader()->setDefaultSectionSize(resultsView_->fontMetrics().height() + 6);
    resultsView_->horizontalHeader()->setSortIndicatorShown(true);
    resultsView_->horizontalHeader()->setHighlightSections(false);
    // The view shows the sort proxy over the results model. Title clicks go to SortBy, which sorts
    // the proxy and sets the indicator on the scrolling and the frozen header alike.
    resultsOrder_->setSourceModel(resultsModel_);
    resultsView_->setModel(resultsOrder_);
    connect(resultsView_, &TFrozenTableView::TitleClicked, this, &TSeriesWindow::SortBy);
}

void TSeriesWindow::BuildLayout() {
    auto* rules = new QFormLayout;
    rules->addRow(tr("Discards (races:discards)"), discardsField_);
    rules->addRow(tr("Entries"), entriesField_);
    auto* races = new QWidget(this);
    auto* racesLayout = new QVBoxLayout(races);
    racesLayout->setContentsMargins(0, 0, 0, 0);
    racesLayout->addWidget(new QLabel(tr("Races, in sailing order"), races));
    racesLayout->addWidget(raceList_, 1);
    racesLayout->addLayout(rules);

    auto* results = new QWidget(this);
    auto* resultsLayout = new QVBoxLayout(results);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    resultsLayout->addWidget(heading_);
    resultsLayout->addWidget(problemLabel_);
    resultsLayout->addWidget(resultsView_, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(races);
    splitter->addWidget(results);
    splitter->setChildrenCollapsible(false);
    splitter->setStretchFactor(1, 1);
    // The results side takes the extra width when the window grows.
    splitter->setSizes({300, 900});

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(toolBar_);
    layout->addWidget(splitter, 1);
}

// Remove needs a selected race, Up one below the first, Down one above the last: with 3 races and
// row 2 selected, Down is off. Export and print need the problem label hidden, that is, a last
// scoring that succeeded.
void TSeriesWindow::UpdateActions() {
    const int row = raceList_->currentRow();
    const int count = raceList_->count();
    removeRaceAction_->setEnabled(row >= 0);
    raceUpAction_->setEnabled(row > 0);
    raceDownAction_->setEnabled(row >= 0 && row + 1 < count);
    exportResultsAction_->setEnabled(problemLabel_->isHidden());
    printResultsAction_->setEnabled(problemLabel_->isHidden());
}

void TSeriesWindow::Rescore() {
    // The catch does not rethrow, so a std::exception from reading or scoring still reaches
    // restoreOverrideCursor.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        definition_ = ReadSeriesFile(LocalPath(fileName_));
        // Scoring into a new object first means a failure leaves the last results on screen. The
        // definition may then be newer than the results, which ShowRaces checks for.
        auto results = std::make_unique<SeriesResults>(ScoreSeriesFile(LocalPath(fileName_)));
        // The model lets go of the old results before they are freed, so the views never read
        // freed results.
        resultsModel_->SetResults(nullptr);
        results_ = std::move(results);
        resultsModel_->SetResults(results_.get());
        problemLabel_->hide();
    } catch (const std::exception& e) {
        problemLabel_->setText(tr("The series cannot be scored: %1").arg(Shown(DescribeError(e))));
        problemLabel_->show();
    }
    QGuiApplication::restoreOverrideCursor();
    // When even the first scoring failed there are no results, and the heading takes the
    // definition's name.
    heading_->setText(
        HeadingText(Shown(results_ ? results_->Name : definition_.Name), results_.get()));
    // Fit every column, then cap the name columns: a yacht name 340 wide becomes 220, one 180 wide
    // stays.
    resultsView_->resizeColumnsToContents();
    for (int column :
         {SeriesResultsModel::SailNo, SeriesResultsModel::YachtName, SeriesResultsModel::YClass}) {
        if (resultsView_->columnWidth(column) > kNameWidth)
            resultsView_->setColumnWidth(column, kNameWidth);
    }
    // Watch runs after the definition is read again, since its race list may have changed.
    ShowRaces();
    Watch();
    emit Rescored();
}

void TSeriesWindow::ShowRaces() {
    const int current = raceList_->currentRow();
    raceList_->clear();
    // Names only when the results are of this very list of races.
    const bool named = results_ && results_->Races.size() == definition_.Races.size();
    for (size_t r = 0; r < definition_.Races.size(); ++r) {
        // A race takes its title from the results only when the same position holds the same file;
        // otherwise its stored path shows, as after a reorder whose scoring failed.
        const bool same = named && results_->Races[r].File == definition_.Races[r];
        const std::string title = same ? RaceTitle(results_->Races[r]) : definition_.Races[r];
        raceList_->addItem(Shown(RaceColumnTitle(r) + "  " + title));
    }
    // The selection stays on its row, or moves to the new last row when races went away. With an
    // empty list count - 1 is -1 and nothing is selected.
    raceList_->setCurrentRow(std::min(current, raceList_->count() - 1));
    // The fields are filled with their signals blocked, so showing the series is never taken for
    // an edit.
    const QSignalBlocker quietDiscards(discardsField_), quietEntries(entriesField_);
    discardsField_->setText(Shown(DiscardRuleText(definition_.Discards)));
    entriesField_->setValue(definition_.Entries.value_or(0));
    UpdateActions();
}

// Qt stops watching a file that a save replaced; the new one is watched from here on.
void TSeriesWindow::Watch() {
    // Every path is dropped first, so races taken out of the series are no longer watched.
    if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
    QStringList files = {fileName_};
    for (const std::string& race : definition_.Races) {
        files << Shown(RaceFilePath(LocalPath(fileName_), race));
    }
    QStringList existing;
    for (const QString& file : files) {
        // Only existing files are watched, each once; a race file that does not exist yet is
        // watched from the next Rescore that finds it.
        if (QFileInfo::exists(file) && !existing.contains(file)) existing << file;
    }
    if (!existing.isEmpty()) watcher_->addPaths(existing);
}

// The change works on a copy, so a change that throws, or a write that fails, leaves definition_
// as it was.
void TSeriesWindow::ChangeSeries(const std::function<void(SeriesDefinition&)>& change) {
    SeriesDefinition changed = definition_;
    if (!prompts_.Attempt(this, [&] {
            change(changed);
            WriteSeriesFile(LocalPath(fileName_), changed);
        })) {
        ShowRaces();  // the fields go back to the series as it stands
        return;
    }
    definition_ = std::move(changed);
    // A rescoring the timer had pending is dropped, since this one reads the file just written.
    rescoreSoon_->stop();
    Rescore();
}

void TSeriesWindow::AddRace() {
    const auto raceFile = prompts_.AskOpenFileName(
        this, {tr("Select race file"), tr("xml files (*.xml)"), QStringLiteral("xml")});
    if (!raceFile) return;
    // The index the new race will take. With 4 races it is 4: after a successful add the list
    // holds 5 items and row 4 is selected; after a failure the list still holds 4 and the
    // selection stays.
    const int added = static_cast<int>(definition_.Races.size());
    ChangeSeries([&](SeriesDefinition& series) {
        const std::string path = LocalPath(*raceFile);
        ReadRaceFile(path);  // a race document, or its error
        for (const std::string& listed : series.Races) {
            // Paths are compared resolved, so a file already listed by a relative path is refused
            // when picked by its full path.
            if (SameFilePath(RaceFilePath(LocalPath(fileName_), listed), path)) {
                throw Exception(path + " is in the series already, as " + listed);
            }
        }
        series.Races.push_back(StoredRacePath(LocalPath(fileName_), path));
    });
    if (raceList_->count() > added) raceList_->setCurrentRow(added);
}

void TSeriesWindow::RemoveRace() {
    const int row = raceList_->currentRow();
    if (row < 0 || row >= static_cast<int>(definition_.Races.size())) return;
    const std::string& race = definition_.Races[static_cast<size_t>(row)];
    if (!prompts_.AskYesNo(
            this, tr("Take race %1 (%2) out of the series? Its file stays.")
                      .arg(Shown(RaceColumnTitle(static_cast<size_t>(row))), Shown(race)))) {
        return;
    }
    // The row is captured by value; race is only used in the question, before the definition
    // changes.
    ChangeSeries(
        [row](SeriesDefinition& series) { series.Races.erase(series.Races.begin() + row); });
}

void TSeriesWindow::MoveRace(int step) {
    const int row = raceList_->currentRow();
    const int to = row + step;
    // A move past either end is refused: row 0 with step -1 gives -1.
    if (row < 0 || to < 0 || to >= static_cast<int>(definition_.Races.size())) return;
    ChangeSeries([row, to](SeriesDefinition& series) {
        std::swap(series.Races[static_cast<size_t>(row)], series.Races[static_cast<size_t>(to)]);
    });
    // Row to is where a successful swap puts the race, so repeated clicks keep moving the same
    // race.
    raceList_->setCurrentRow(to);
}

void TSeriesWindow::ApplyDiscards() {
    const std::string text = discardsField_->text().toStdString();
    // A text that does not parse throws inside ChangeSeries: the error is shown and ShowRaces puts
    // the stored rule back in the field.
    if (text == DiscardRuleText(definition_.Discards)) return;
    ChangeSeries([&](SeriesDefinition& series) { series.Discards = ParseDiscardRule(text); });
}

void TSeriesWindow::ApplyEntries() {
    const std::optional<int> entries =
        entriesField_->value() > 0 ? std::optional<int>(entriesField_->value()) : std::nullopt;
    if (entries == definition_.Entries) return;
    ChangeSeries([&](SeriesDefinition& series) { series.Entries = entries; });
}

void TSeriesWindow::SortBy(int column) {
    sortOrder_ = NextOrder(column, sortColumn_, sortOrder_);
    sortColumn_ = column;
    resultsOrder_->sort(column, sortOrder_);
    resultsView_->horizontalHeader()->setSortIndicator(column, sortOrder_);
    // The frozen columns have their own header, which needs the same indicator.
    resultsView_->FrozenView()->horizontalHeader()->setSortIndicator(column, sortOrder_);
}

TSeriesWindow* TSeriesWindow::CreateGet(QMdiArea& area, const QString& fileName,
                                        UserPrompts& prompts) {
    const std::string wanted = LocalPath(fileName);
    for (QMdiSubWindow* window : area.subWindowList()) {
        auto* series = qobject_cast<TSeriesWindow*>(window->widget());
        // Paths are compared with SameFilePath, so the same file under another spelling brings
        // forward the open window.
        if (!series || !SameFilePath(LocalPath(series->FileName()), wanted)) continue;
        if (window->isMinimized()) window->showNormal();
        area.setActiveSubWindow(window);
        series->show();
        return series;
    }
    TSeriesWindow* series = nullptr;
    // The constructor runs inside Attempt; if it raises, series stays null and nullptr is
    // returned.
    prompts.Attempt(&area, [&] { series = new TSeriesWindow(fileName, prompts); });
    if (!series) return nullptr;
    area.addSubWindow(series);
    series->show();
    return series;
}

TSeriesWindow* TSeriesWindow::CreateNew(QMdiArea& area, UserPrompts& prompts) {
    const auto chosen = prompts.AskSaveFileName(
        &area, {tr("New series"), tr("Series files (*.qvrseries)"), QStringLiteral("qvrseries")});
    if (!chosen) return nullptr;
    QString fileName = *chosen;
    // The suffix is added when missing, case ignored: "Spring" gets it, "Spring.QVRSERIES" keeps
    // its own.
    if (!fileName.endsWith(QLatin1String(SeriesFileSuffix), Qt::CaseInsensitive)) {
        fileName += QLatin1String(SeriesFileSuffix);
    }
    if (!prompts.Attempt(&area, [&] {
            SeriesDefinition series;
            // The series is named after the file without its suffix: "Spring.qvrseries" gives
            // "Spring".
            series.Name = QFileInfo(fileName).completeBaseName().toStdString();
            WriteSeriesFile(LocalPath(fileName), series);
        }))
        return nullptr;
    return CreateGet(area, fileName, prompts);
}

}  // namespace qvr
