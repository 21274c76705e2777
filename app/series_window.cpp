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
#include "engine/errors.h"
#include "results/published_series.h"
#include "results/results_file.h"
#include "results/series.h"

namespace qvr {
namespace {

// Rank, sail number and yacht stay in sight while the races scroll by.
constexpr int kFrozenColumns = 3;
constexpr int kNameWidth = 220;
// A save writes a new file and renames it over the old: the watcher reports the old file gone
// and, a moment later, may report the new one. One scoring after the last report is enough.
constexpr int kRescoreDelayMs = 150;

std::string LocalPath(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }
QString Shown(const std::string& text) { return QString::fromStdString(text); }

// An action of the window, its keys only while the window has the focus.
QAction* OwnAction(QWidget* owner, const QString& text, const QString& hint) {
    QAction* action = MakeAction(owner, text, {.hint = hint, .childWindowKeys = true});
    owner->addAction(action);
    return action;
}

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

Qt::SortOrder NextOrder(int column, int sortedColumn, Qt::SortOrder order) {
    return column == sortedColumn && order == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                 : Qt::AscendingOrder;
}

}  // namespace

TSeriesWindow::TSeriesWindow(const QString& fileName, UserPrompts& prompts, QWidget* parent)
    : QWidget(parent),
      ToolBar(new QToolBar(this)),
      aAddRace(OwnAction(this, tr("Add race…"), tr("Add a race file to the end of the series"))),
      aRemoveRace(OwnAction(this, tr("Remove race"),
                             tr("Take the selected race out of the series (its file stays)"))),
      aRaceUp(OwnAction(this, tr("Up"), tr("Sail the selected race one earlier"))),
      aRaceDown(OwnAction(this, tr("Down"), tr("Sail the selected race one later"))),
      aExportResults(OwnAction(this, tr("Export results…"),
                                tr("Export the series' results as CSV, HTML or PDF"))),
      aPrintResults(OwnAction(this, tr("Print…"), tr("Print the series' results"))),
      Heading(new QLabel(this)),
      RaceList(new QListWidget(this)),
      Discards(new QLineEdit(this)),
      Entries(new QSpinBox(this)),
      Problem(new QLabel(this)),
      ResultsModel(new SeriesResultsModel(this)),
      ResultsOrder(new ComparisonSortModel(this)),
      ResultsView(new TFrozenTableView(kFrozenColumns, this)),
      prompts_(prompts),
      fileName_(fileName),
      definition_(ReadSeriesFile(LocalPath(fileName))),
      watcher_(new QFileSystemWatcher(this)),
      rescoreSoon_(new QTimer(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Series %1").arg(fileName));
    setObjectName(QStringLiteral("seriesWindow"));
    RaceList->setObjectName(QStringLiteral("raceList"));
    Discards->setObjectName(QStringLiteral("discards"));
    Entries->setObjectName(QStringLiteral("entries"));
    Problem->setObjectName(QStringLiteral("problem"));
    ResultsView->setObjectName(QStringLiteral("resultsView"));
    BuildLayout();

    connect(aAddRace, &QAction::triggered, this, &TSeriesWindow::AddRace);
    connect(aRemoveRace, &QAction::triggered, this, &TSeriesWindow::RemoveRace);
    connect(aRaceUp, &QAction::triggered, this, [this] { MoveRace(-1); });
    connect(aRaceDown, &QAction::triggered, this, [this] { MoveRace(1); });
    connect(aExportResults, &QAction::triggered, this,
            [this] { ExportSeriesResults(this, fileName_, prompts_); });
    connect(aPrintResults, &QAction::triggered, this,
            [this] { PrintSeriesResults(this, fileName_, prompts_); });
    connect(RaceList, &QListWidget::currentRowChanged, this, &TSeriesWindow::UpdateActions);
    connect(RaceList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int race = RaceList->row(item);
        if (race < 0 || race >= static_cast<int>(definition_.Races.size())) return;
        emit OpenRaceRequested(Shown(RaceFilePath(
            LocalPath(fileName_), definition_.Races[static_cast<size_t>(race)])));
    });
    connect(Discards, &QLineEdit::editingFinished, this, &TSeriesWindow::ApplyDiscards);
    connect(Entries, &QSpinBox::editingFinished, this, &TSeriesWindow::ApplyEntries);
    connect(ResultsView, &TFrozenTableView::TitleClicked, this, &TSeriesWindow::SortBy);

    rescoreSoon_->setSingleShot(true);
    rescoreSoon_->setInterval(kRescoreDelayMs);
    connect(rescoreSoon_, &QTimer::timeout, this, &TSeriesWindow::Rescore);
    connect(watcher_, &QFileSystemWatcher::fileChanged, rescoreSoon_,
            qOverload<>(&QTimer::start));

    Rescore();
    SortBy(SeriesResultsModel::Rank);
}

TSeriesWindow::~TSeriesWindow() {
    // The views let go of the results before they are freed.
    ResultsModel->SetResults(nullptr);
}

QSize TSeriesWindow::sizeHint() const { return {1200, 640}; }

void TSeriesWindow::BuildLayout() {
    ToolBar->setOrientation(Qt::Vertical);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar->addActions({aAddRace, aRemoveRace, aRaceUp, aRaceDown});
    ToolBar->addSeparator();
    ToolBar->addActions({aExportResults, aPrintResults});

    Heading->setTextFormat(Qt::RichText);
    Heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Problem->setWordWrap(true);
    Problem->setStyleSheet(QStringLiteral("color: #b00000;"));
    Problem->hide();

    Discards->setPlaceholderText(tr("none"));
    Discards->setToolTip(tr("From K races sailed, D discards: K:D pairs such as 4:1, 8:2"));
    Entries->setRange(0, 99999);
    Entries->setSpecialValueText(tr("every boat that sailed"));
    Entries->setToolTip(tr("The boats entered, when more entered than ever raced"));
    RaceList->setToolTip(tr("Double-click a race to open it in its editor"));

    auto* rules = new QFormLayout;
    rules->addRow(tr("Discards (races:discards)"), Discards);
    rules->addRow(tr("Entries"), Entries);
    auto* races = new QWidget(this);
    auto* racesLayout = new QVBoxLayout(races);
    racesLayout->setContentsMargins(0, 0, 0, 0);
    racesLayout->addWidget(new QLabel(tr("Races, in sailing order"), races));
    racesLayout->addWidget(RaceList, 1);
    racesLayout->addLayout(rules);

    ResultsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ResultsView->setSelectionMode(QAbstractItemView::SingleSelection);
    ResultsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultsView->setWordWrap(false);
    ResultsView->verticalHeader()->hide();
    ResultsView->verticalHeader()->setDefaultSectionSize(ResultsView->fontMetrics().height() + 6);
    ResultsView->horizontalHeader()->setSortIndicatorShown(true);
    ResultsView->horizontalHeader()->setHighlightSections(false);
    ResultsOrder->setSourceModel(ResultsModel);
    ResultsView->setModel(ResultsOrder);

    auto* results = new QWidget(this);
    auto* resultsLayout = new QVBoxLayout(results);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    resultsLayout->addWidget(Heading);
    resultsLayout->addWidget(Problem);
    resultsLayout->addWidget(ResultsView, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(races);
    splitter->addWidget(results);
    splitter->setChildrenCollapsible(false);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 900});

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(ToolBar);
    layout->addWidget(splitter, 1);
}

void TSeriesWindow::UpdateActions() {
    const int row = RaceList->currentRow();
    const int count = RaceList->count();
    aRemoveRace->setEnabled(row >= 0);
    aRaceUp->setEnabled(row > 0);
    aRaceDown->setEnabled(row >= 0 && row + 1 < count);
    aExportResults->setEnabled(Problem->isHidden());
    aPrintResults->setEnabled(Problem->isHidden());
}

void TSeriesWindow::Rescore() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        definition_ = ReadSeriesFile(LocalPath(fileName_));
        auto results = std::make_unique<SeriesResults>(ScoreSeriesFile(LocalPath(fileName_)));
        ResultsModel->SetResults(nullptr);
        results_ = std::move(results);
        ResultsModel->SetResults(results_.get());
        Problem->hide();
    } catch (const std::exception& e) {
        Problem->setText(tr("The series cannot be scored: %1").arg(Shown(DescribeError(e))));
        Problem->show();
    }
    QGuiApplication::restoreOverrideCursor();
    Heading->setText(HeadingText(Shown(results_ ? results_->Name : definition_.Name),
                                 results_.get()));
    ResultsView->resizeColumnsToContents();
    for (int column : {SeriesResultsModel::SailNo, SeriesResultsModel::YachtName,
                       SeriesResultsModel::YClass}) {
        if (ResultsView->columnWidth(column) > kNameWidth)
            ResultsView->setColumnWidth(column, kNameWidth);
    }
    ShowRaces();
    Watch();
    emit Rescored();
}

void TSeriesWindow::ShowRaces() {
    const int current = RaceList->currentRow();
    RaceList->clear();
    // Names only when the results are of this very list of races.
    const bool named = results_ && results_->Races.size() == definition_.Races.size();
    for (size_t r = 0; r < definition_.Races.size(); ++r) {
        const bool same = named && results_->Races[r].File == definition_.Races[r];
        const std::string title = same ? RaceTitle(results_->Races[r]) : definition_.Races[r];
        RaceList->addItem(Shown(RaceColumnTitle(r) + "  " + title));
    }
    RaceList->setCurrentRow(std::min(current, RaceList->count() - 1));
    const QSignalBlocker quietDiscards(Discards), quietEntries(Entries);
    Discards->setText(Shown(DiscardRuleText(definition_.Discards)));
    Entries->setValue(definition_.Entries.value_or(0));
    UpdateActions();
}

// Qt stops watching a file that a save replaced; the new one is watched from here on.
void TSeriesWindow::Watch() {
    if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
    QStringList files = {fileName_};
    for (const std::string& race : definition_.Races) {
        files << Shown(RaceFilePath(LocalPath(fileName_), race));
    }
    QStringList existing;
    for (const QString& file : files) {
        if (QFileInfo::exists(file) && !existing.contains(file)) existing << file;
    }
    if (!existing.isEmpty()) watcher_->addPaths(existing);
}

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
    rescoreSoon_->stop();
    Rescore();
}

void TSeriesWindow::AddRace() {
    const auto raceFile = prompts_.AskOpenFileName(
        this, {tr("Select race file"), tr("xml files (*.xml)"), QStringLiteral("xml")});
    if (!raceFile) return;
    const int added = static_cast<int>(definition_.Races.size());
    ChangeSeries([&](SeriesDefinition& series) {
        const std::string path = LocalPath(*raceFile);
        ReadRaceFile(path);  // a race document, or its error
        for (const std::string& listed : series.Races) {
            if (SameFilePath(RaceFilePath(LocalPath(fileName_), listed), path)) {
                throw Exception(path + " is in the series already, as " + listed);
            }
        }
        series.Races.push_back(StoredRacePath(LocalPath(fileName_), path));
    });
    if (RaceList->count() > added) RaceList->setCurrentRow(added);
}

void TSeriesWindow::RemoveRace() {
    const int row = RaceList->currentRow();
    if (row < 0 || row >= static_cast<int>(definition_.Races.size())) return;
    const std::string& race = definition_.Races[static_cast<size_t>(row)];
    if (!prompts_.AskYesNo(this, tr("Take race %1 (%2) out of the series? Its file stays.")
                                     .arg(Shown(RaceColumnTitle(static_cast<size_t>(row))),
                                          Shown(race)))) {
        return;
    }
    ChangeSeries([row](SeriesDefinition& series) { series.Races.erase(series.Races.begin() + row); });
}

void TSeriesWindow::MoveRace(int step) {
    const int row = RaceList->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= static_cast<int>(definition_.Races.size())) return;
    ChangeSeries([row, to](SeriesDefinition& series) {
        std::swap(series.Races[static_cast<size_t>(row)], series.Races[static_cast<size_t>(to)]);
    });
    RaceList->setCurrentRow(to);
}

void TSeriesWindow::ApplyDiscards() {
    const std::string text = Discards->text().toStdString();
    if (text == DiscardRuleText(definition_.Discards)) return;
    ChangeSeries([&](SeriesDefinition& series) { series.Discards = ParseDiscardRule(text); });
}

void TSeriesWindow::ApplyEntries() {
    const std::optional<int> entries =
        Entries->value() > 0 ? std::optional<int>(Entries->value()) : std::nullopt;
    if (entries == definition_.Entries) return;
    ChangeSeries([&](SeriesDefinition& series) { series.Entries = entries; });
}

void TSeriesWindow::SortBy(int column) {
    sortOrder_ = NextOrder(column, sortColumn_, sortOrder_);
    sortColumn_ = column;
    ResultsOrder->sort(column, sortOrder_);
    ResultsView->horizontalHeader()->setSortIndicator(column, sortOrder_);
    ResultsView->FrozenView()->horizontalHeader()->setSortIndicator(column, sortOrder_);
}

TSeriesWindow* TSeriesWindow::CreateGet(QMdiArea& area, const QString& fileName,
                                        UserPrompts& prompts) {
    const std::string wanted = LocalPath(fileName);
    for (QMdiSubWindow* window : area.subWindowList()) {
        auto* series = qobject_cast<TSeriesWindow*>(window->widget());
        if (!series || !SameFilePath(LocalPath(series->FileName()), wanted)) continue;
        if (window->isMinimized()) window->showNormal();
        area.setActiveSubWindow(window);
        series->show();
        return series;
    }
    TSeriesWindow* series = nullptr;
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
    if (!fileName.endsWith(QLatin1String(SeriesFileSuffix), Qt::CaseInsensitive)) {
        fileName += QLatin1String(SeriesFileSuffix);
    }
    if (!prompts.Attempt(&area, [&] {
            SeriesDefinition series;
            series.Name = QFileInfo(fileName).completeBaseName().toStdString();
            WriteSeriesFile(LocalPath(fileName), series);
        }))
        return nullptr;
    return CreateGet(area, fileName, prompts);
}

}  // namespace qvr
