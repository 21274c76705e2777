#include "app/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>

#include <algorithm>

#include "app/about_window.h"
#include "app/analysis_actions.h"
#include "app/certificate_browser.h"
#include "app/logic/program_version.h"
#include "app/race_editor.h"
#include "app/series_window.h"
#include "app/user_prompts.h"
#include "app/widgets/action.h"
#include "app/widgets/recent_files_menu.h"

namespace qvr {
namespace {

const QColor kBackground(219, 219, 234);

QList<QMdiSubWindow*> OpenChildren(const QMdiArea& area) {
    QList<QMdiSubWindow*> open;
    for (QMdiSubWindow* window : area.subWindowList()) {
        if (!window->isHidden()) open << window;
    }
    return open;
}

bool IsRaceFile(const QString& fileName) {
    return QFileInfo(fileName).suffix().compare("xml", Qt::CaseInsensitive) == 0;
}
bool IsSeriesFile(const QString& fileName) {
    return fileName.endsWith(QLatin1String(SeriesFileSuffix), Qt::CaseInsensitive);
}
bool IsCollection(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.compare("json", Qt::CaseInsensitive) == 0 ||
           suffix.compare("rms", Qt::CaseInsensitive) == 0;
}

}  // namespace

Tfmain::Tfmain(UserPrompts& prompts, const QString& recentFileName,
               const QString& aboutTextFileName, QWidget* parent)
    : QMainWindow(parent),
      prompts_(prompts),
      FAboutTextFileName(aboutTextFileName),
      mdiArea_(new QMdiArea(this)),
      recentMenu_(new RecentFilesMenu(tr("Recent Files"), recentFileName, this)) {
    setWindowTitle(
        QStringLiteral("%1 (v. %2)").arg(tr("KTR QVR Module Tester"), FileVersionText()));
    mdiArea_->setObjectName(QStringLiteral("mdiArea"));
    mdiArea_->setBackground(kBackground);
    setCentralWidget(mdiArea_);
    statusBar();  // the hints of the items under the mouse
    setAcceptDrops(true);

    CreateActions();
    CreateMenus();
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, &Tfmain::UpdateActions);
    connect(recentMenu_, &RecentFilesMenu::FileChosen, this, &Tfmain::OpenRecent);

    prompts_.Attempt(this, [this] { recentMenu_->Load(); });
    UpdateActions();
}

void Tfmain::CreateActions() {
    const auto make = [this](const QString& caption, const char* name, const ActionOptions& options,
                             auto slot) {
        QAction* action = MakeAction(this, caption, options);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    browseAction_ = make(tr("Browse RMS"), "browseRmsAction",
                         {.hint = tr("Browse & visualize the contents of an RMS file"),
                          .keys = {QKeySequence(tr("Ctrl+Alt+R"))}},
                         &Tfmain::BrowseCollection);
    newRaceAction_ = make(tr("New Race"), "newRaceAction",
                          {.hint = tr("Create a new race"), .keys = {QKeySequence(tr("Ctrl+N"))}},
                          &Tfmain::NewRace);
    openRaceAction_ =
        make(tr("Open Race"), "openRaceAction",
             {.hint = tr("Opens an existing race"), .keys = {QKeySequence(tr("Ctrl+O"))}},
             &Tfmain::OpenRaceAsked);
    newSeriesAction_ = make(tr("New Series"), "newSeriesAction",
                            {.hint = tr("Create a series of races scored together")},
                            [this] { ShowSeries(TSeriesWindow::CreateNew(*mdiArea_, prompts_)); });
    openSeriesAction_ = make(tr("Open Series"), "openSeriesAction",
                             {.hint = tr("Opens an existing series")}, &Tfmain::OpenSeriesAsked);
    exitAction_ = make(tr("E&xit"), "exitAction", {}, &QWidget::close);
    cascadeAction_ = make(tr("&Cascade"), "cascadeAction", {}, &Tfmain::Cascade);
    tileHorizontalAction_ =
        make(tr("Tile &Horizontal"), "tileHorizontalAction", {}, [this] { Tile(Qt::Vertical); });
    tileVerticalAction_ =
        make(tr("Tile &Vertical"), "tileVerticalAction", {}, [this] { Tile(Qt::Horizontal); });
    aboutAction_ = make(tr("&About"), "aboutAction", {}, &Tfmain::ShowAbout);
}

void Tfmain::CreateMenus() {
    fileMenu_ = menuBar()->addMenu(tr("&File"));
    fileMenu_->setObjectName(QStringLiteral("fileMenu"));
    fileMenu_->addActions({browseAction_, newRaceAction_, openRaceAction_, newSeriesAction_,
                           openSeriesAction_, recentMenu_->menuAction()});
    exitSeparator_ = fileMenu_->addSeparator();
    fileMenu_->addAction(exitAction_);

    editMenu_ = menuBar()->addMenu(tr("&Edit"));
    editMenu_->setObjectName(QStringLiteral("editMenu"));
    ShowEditMenu();
    connect(editMenu_, &QMenu::aboutToShow, this, &Tfmain::ShowEditMenu);

    windowMenu_ = menuBar()->addMenu(tr("&Window"));
    windowMenu_->setObjectName(QStringLiteral("windowMenu"));
    ShowWindowMenu();
    connect(windowMenu_, &QMenu::aboutToShow, this, &Tfmain::ShowWindowMenu);
}

Tfmain::~Tfmain() = default;

// The version the build gave the program; "*****" when it gave none.
QString Tfmain::FileVersionText() { return QString::fromUtf8(ProgramVersion()); }

void Tfmain::OpenFiles(const QStringList& fileNames) {
    for (const QString& fileName : fileNames) {
        if (IsRaceFile(fileName)) {
            OpenRace(fileName);
        } else if (IsSeriesFile(fileName)) {
            OpenSeries(fileName);
        } else if (IsCollection(fileName)) {
            OpenCertificateBrowser(*mdiArea_, fileName, prompts_);
        } else {
            prompts_.ShowError(this, tr("Cannot open \"%1\": it is neither a race file (.xml), a "
                                        "series (.qvrseries) nor a certificate collection (.json, "
                                        ".rms)")
                                         .arg(fileName));
        }
    }
}

void Tfmain::AddRecent(const QString& fileName) {
    recentMenu_->Add(fileName);
    UpdateActions();
}

const RecentFiles& Tfmain::Recent() const { return recentMenu_->Files(); }

void Tfmain::AddFileAction(QAction* action) { fileMenu_->insertAction(exitSeparator_, action); }

void Tfmain::BrowseCollection() {
    const auto fileName = prompts_.AskOpenFileName(
        this, {QString(), tr("JSON files (*.json);;RMS files (*.rms)"), QStringLiteral("rms")});
    if (fileName) OpenCertificateBrowser(*mdiArea_, *fileName, prompts_);
}

void Tfmain::NewRace() { ShowRace(TGetRace::Create(*mdiArea_, QString(), prompts_)); }

void Tfmain::OpenRaceAsked() {
    const auto fileName = prompts_.AskOpenFileName(
        this, {tr("Select race file"), tr("xml files (*.xml)"), QStringLiteral("xml")});
    if (fileName) OpenRace(*fileName);
}

void Tfmain::OpenSeriesAsked() {
    const auto fileName = prompts_.AskOpenFileName(
        this,
        {tr("Select series file"), tr("Series files (*.qvrseries)"), QStringLiteral("qvrseries")});
    if (fileName) OpenSeries(*fileName);
}

void Tfmain::ShowAbout() {
    if (FHelp) {
        FHelp->showNormal();
        mdiArea_->setActiveSubWindow(FHelp);
        return;
    }
    FHelp = OpenAboutWindow(*mdiArea_, FAboutTextFileName);
}

void Tfmain::OpenRecent(const QString& fileName) {
    if (IsSeriesFile(fileName)) {
        OpenSeries(fileName);
    } else {
        OpenRace(fileName);
    }
}

// "Open Race", a recent entry (the empty one brings forward a race not yet saved), a race file on
// the command line or dropped on the window.
void Tfmain::OpenRace(const QString& fileName) {
    ShowRace(TGetRace::CreateGet(*mdiArea_, fileName, prompts_));
}

// An editor that opens puts its file on top of the recent list (a new race as the empty entry),
// and so does its "Save As".
void Tfmain::ShowRace(TGetRace* editor) {
    if (!editor) return;
    AddAnalysisActions(*editor, prompts_);
    AddRecent(editor->FileName());
    connect(editor, &TGetRace::SavedAs, this, &Tfmain::AddRecent, Qt::UniqueConnection);
}

void Tfmain::OpenSeries(const QString& fileName) {
    ShowSeries(TSeriesWindow::CreateGet(*mdiArea_, fileName, prompts_));
}

// A race double-clicked in a series opens as any race does.
void Tfmain::ShowSeries(TSeriesWindow* series) {
    if (!series) return;
    AddRecent(series->FileName());
    connect(series, &TSeriesWindow::OpenRaceRequested, this, &Tfmain::OpenRace,
            Qt::UniqueConnection);
}

void Tfmain::ShowEditMenu() {
    editMenu_->clear();
    // The active race editor's own Undo and Redo, whose keys work in that editor only; without
    // one there is nothing to undo.
    const QMdiSubWindow* active = mdiArea_->activeSubWindow();
    if (const auto* editor = active ? qobject_cast<TGetRace*>(active->widget()) : nullptr) {
        editMenu_->addActions(editor->EditActions());
        return;
    }
    for (const QString& caption : {tr("Undo"), tr("Redo")}) {
        editMenu_->addAction(caption)->setEnabled(false);
    }
}

void Tfmain::ShowWindowMenu() {
    windowMenu_->clear();
    windowMenu_->addActions({cascadeAction_, tileHorizontalAction_, tileVerticalAction_});
    windowMenu_->addSeparator();
    windowMenu_->addAction(aboutAction_);
    const QList<QMdiSubWindow*> children = OpenChildren(*mdiArea_);
    if (!children.isEmpty()) windowMenu_->addSeparator();
    for (int i = 0; i < children.size(); ++i) {
        QMdiSubWindow* child = children[i];
        // A changed race shows "*" where its caption holds the place for it.
        const QWidget* content = child->widget();
        QString caption = content ? content->windowTitle() : QString();
        caption.replace("[*]", content && content->isWindowModified() ? "*" : "");
        const QString text = i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(caption)
                                   : QStringLiteral("%1 %2").arg(i + 1).arg(caption);
        QAction* entry = windowMenu_->addAction(text);
        entry->setCheckable(true);
        entry->setChecked(child == mdiArea_->activeSubWindow());
        connect(entry, &QAction::triggered, mdiArea_,
                [area = mdiArea_, child = QPointer<QMdiSubWindow>(child)] {
                    if (child) area->setActiveSubWindow(child);
                });
    }
    UpdateActions();
}

// The arrangements need a child window to arrange.
void Tfmain::UpdateActions() {
    const bool children = !OpenChildren(*mdiArea_).isEmpty();
    for (QAction* arrange : {cascadeAction_, tileHorizontalAction_, tileVerticalAction_})
        arrange->setEnabled(children);
}

// Qt cascades at the windows' preferred sizes, which may reach past the area; here each window
// fills the area less the steps of those in front of it, so that every caption stays in sight and
// the window in front keeps its place.
void Tfmain::Cascade() {
    QList<QMdiSubWindow*> children;
    for (QMdiSubWindow* child : mdiArea_->subWindowList(QMdiArea::StackingOrder)) {
        if (!child->isHidden() && !child->isMinimized()) children << child;
    }
    if (children.isEmpty()) return;
    const QRect area = mdiArea_->viewport()->rect();
    const int step = children.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr,
                                                            children.first()) +
                     4;
    const int n = static_cast<int>(children.size());
    const int width = std::max(area.width() - (n - 1) * step, area.width() / 2);
    const int height = std::max(area.height() - (n - 1) * step, area.height() / 2);
    for (int i = 0; i < n; ++i) {
        children[i]->showNormal();
        children[i]->setGeometry(std::min(i * step, area.width() - width),
                                 std::min(i * step, area.height() - height), width, height);
        children[i]->raise();
    }
}

// Qt tiles in a grid; here the children share the area in one column (one above the other) or in
// one row (side by side), as the window menu promises.
void Tfmain::Tile(Qt::Orientation orientation) {
    QList<QMdiSubWindow*> children;
    for (QMdiSubWindow* child : OpenChildren(*mdiArea_)) {
        if (!child->isMinimized()) children << child;
    }
    if (children.isEmpty()) return;
    const QRect area = mdiArea_->viewport()->rect();
    const int n = static_cast<int>(children.size());
    for (int i = 0; i < n; ++i) {
        children[i]->showNormal();
        if (orientation == Qt::Vertical) {
            const int top = area.height() * i / n, bottom = area.height() * (i + 1) / n;
            children[i]->setGeometry(0, top, area.width(), bottom - top);
        } else {
            const int left = area.width() * i / n, right = area.width() * (i + 1) / n;
            children[i]->setGeometry(left, 0, right - left, area.height());
        }
    }
}

// Every child is asked once. Race editors with changes are asked first, so that a user who keeps
// the changes finds every window as it was; children that agree close and free themselves; one
// that refuses stays, and then so does the main window: asking it again and again would never end.
bool Tfmain::FormCloseQuery() {
    for (QMdiSubWindow* child : OpenChildren(*mdiArea_)) {
        const auto* race = qobject_cast<TGetRace*>(child->widget());
        if (race && race->Modified() && !child->close()) return false;
    }
    mdiArea_->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return OpenChildren(*mdiArea_).isEmpty();
}

// The main window is going: a list that cannot be written is reported, and the window still closes.
void Tfmain::FormClose() {
    prompts_.Attempt(this, tr("The list of recent files was not saved"),
                     [this] { recentMenu_->Save(); });
}

void Tfmain::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void Tfmain::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() &&
        std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

void Tfmain::dropEvent(QDropEvent* event) {
    QStringList fileNames;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) fileNames << url.toLocalFile();
    }
    event->acceptProposedAction();
    // After the drop is over: an error box must not open while the drag still holds the mouse.
    QMetaObject::invokeMethod(
        this, [this, fileNames] { OpenFiles(fileNames); }, Qt::QueuedConnection);
}

}  // namespace qvr
