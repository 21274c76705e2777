#include "app/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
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
#include "engine/errors.h"

namespace qvr {
namespace {

const QColor kBackground(219, 219, 234);

std::string LocalName(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }
QString ShownName(const std::string& fileName) {
    return QFile::decodeName(QByteArray::fromStdString(fileName));
}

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
      MdiArea(new QMdiArea(this)),
      StatusLine(statusBar()),
      FileMenu(menuBar()->addMenu(tr("&File"))),
      nwindow(menuBar()->addMenu(tr("&Window"))),
      MIRecent(new QMenu(tr("Recent Files"), this)),
      aBrowseRMS(MakeAction(this, tr("Browse RMS"),
                            {.hint = tr("Browse & visualize the contents of an RMS file"),
                             .keys = {QKeySequence(tr("Ctrl+Alt+R"))}})),
      aNewRace(MakeAction(this, tr("New Race"),
                          {.hint = tr("Create a new race"), .keys = {QKeySequence(tr("Ctrl+N"))}})),
      aOpenRace(MakeAction(this, tr("Open Race"),
                           {.hint = tr("Opens an existing race"),
                            .keys = {QKeySequence(tr("Ctrl+O"))}})),
      aNewSeries(MakeAction(this, tr("New Series"),
                            {.hint = tr("Create a series of races scored together")})),
      aOpenSeries(MakeAction(this, tr("Open Series"), {.hint = tr("Opens an existing series")})),
      N10(new QAction(this)),
      N5(MakeAction(this, tr("E&xit"))),
      WindowCascade1(MakeAction(this, tr("&Cascade"))),
      WindowTileHorizontal1(MakeAction(this, tr("Tile &Horizontal"))),
      WindowTileVertical1(MakeAction(this, tr("Tile &Vertical"))),
      About1(MakeAction(this, tr("&About"))),
      prompts_(prompts),
      FRecentFileName(recentFileName),
      FAboutTextFileName(aboutTextFileName) {
    setWindowTitle(
        QStringLiteral("%1 (v. %2)").arg(tr("KTR QVR Module Tester"), FileVersionText()));
    MdiArea->setBackground(kBackground);
    setCentralWidget(MdiArea);
    setAcceptDrops(true);

    N10->setSeparator(true);
    FileMenu->addActions({aBrowseRMS, aNewRace, aOpenRace, aNewSeries, aOpenSeries,
                          MIRecent->menuAction(), N10, N5});
    connect(aBrowseRMS, &QAction::triggered, this, &Tfmain::aBrowseRMSAccept);
    connect(aNewRace, &QAction::triggered, this, &Tfmain::aNewRaceExecute);
    connect(aOpenRace, &QAction::triggered, this, &Tfmain::aOpenRaceAccept);
    connect(aNewSeries, &QAction::triggered, this,
            [this] { ShowSeries(TSeriesWindow::CreateNew(*MdiArea, prompts_)); });
    connect(aOpenSeries, &QAction::triggered, this, [this] {
        const auto fileName = prompts_.AskOpenFileName(
            this, {tr("Select series file"), tr("Series files (*.qvrseries)"),
                   QStringLiteral("qvrseries")});
        if (fileName) OpenSeries(*fileName);
    });
    connect(N5, &QAction::triggered, this, &QWidget::close);

    connect(WindowCascade1, &QAction::triggered, this, &Tfmain::Cascade);
    connect(WindowTileHorizontal1, &QAction::triggered, this, [this] { Tile(Qt::Vertical); });
    connect(WindowTileVertical1, &QAction::triggered, this, [this] { Tile(Qt::Horizontal); });
    connect(About1, &QAction::triggered, this, &Tfmain::About1Click);
    ShowWindowMenu();
    connect(nwindow, &QMenu::aboutToShow, this, &Tfmain::ShowWindowMenu);
    connect(MdiArea, &QMdiArea::subWindowActivated, this, &Tfmain::ActionList1Update);

    try {
        FRecent.Load(LocalName(FRecentFileName));
    } catch (const std::exception& e) {
        prompts_.ShowFailure(this, e);
    }
    ShowRecentMenu();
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
            OpenCertificateBrowser(*MdiArea, fileName, prompts_);
        } else {
            prompts_.ShowError(this, tr("Cannot open \"%1\": it is neither a race file (.xml), a "
                                        "series (.qvrseries) nor a certificate collection (.json, "
                                        ".rms)")
                                         .arg(fileName));
        }
    }
}

void Tfmain::AddRecent(const QString& fileName) {
    FRecent.AddRecent(LocalName(fileName));
    ShowRecentMenu();
}

void Tfmain::AddFileAction(QAction* action) { FileMenu->insertAction(N10, action); }

void Tfmain::aBrowseRMSAccept() {
    const auto fileName = prompts_.AskOpenFileName(
        this, {QString(), tr("JSON files (*.json);;RMS files (*.rms)"), QStringLiteral("rms")});
    if (fileName) OpenCertificateBrowser(*MdiArea, *fileName, prompts_);
}

void Tfmain::aNewRaceExecute() { ShowRace(TGetRace::Create(*MdiArea, QString(), prompts_)); }

void Tfmain::aOpenRaceAccept() {
    const auto fileName = prompts_.AskOpenFileName(
        this, {tr("Select race file"), tr("xml files (*.xml)"), QStringLiteral("xml")});
    if (fileName) OpenRace(*fileName);
}

void Tfmain::About1Click() {
    if (FHelp) {
        FHelp->showNormal();
        MdiArea->setActiveSubWindow(FHelp);
        return;
    }
    FHelp = OpenAboutWindow(*MdiArea, FAboutTextFileName);
}

void Tfmain::RecentClick(size_t position) {
    if (position >= FRecent.Count()) return;
    const QString fileName = ShownName(FRecent.Paths()[position]);
    if (IsSeriesFile(fileName)) {
        OpenSeries(fileName);
    } else {
        OpenRace(fileName);
    }
}

// "Open Race", a recent entry (the empty one brings forward a race not yet saved), a race file on
// the command line or dropped on the window.
void Tfmain::OpenRace(const QString& fileName) {
    ShowRace(TGetRace::CreateGet(*MdiArea, fileName, prompts_));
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
    ShowSeries(TSeriesWindow::CreateGet(*MdiArea, fileName, prompts_));
}

// A race double-clicked in a series opens as any race does.
void Tfmain::ShowSeries(TSeriesWindow* series) {
    if (!series) return;
    AddRecent(series->FileName());
    connect(series, &TSeriesWindow::OpenRaceRequested, this, &Tfmain::OpenRace,
            Qt::UniqueConnection);
}

// The entries' actions are made once and relabelled, so that an entry may be chosen while the list
// changes under it (opening a race puts it on top).
void Tfmain::ShowRecentMenu() {
    while (FRecentEntries.size() < static_cast<qsizetype>(RecentFiles::MaxRecent)) {
        const size_t position = static_cast<size_t>(FRecentEntries.size());
        QAction* entry = MIRecent->addAction(QString());
        connect(entry, &QAction::triggered, this, [this, position] { RecentClick(position); });
        FRecentEntries << entry;
    }
    for (qsizetype i = 0; i < FRecentEntries.size(); ++i) {
        const size_t position = static_cast<size_t>(i);
        const bool listed = position < FRecent.Count();
        FRecentEntries[i]->setText(listed ? ShownName(FRecent.Caption(position)) : QString());
        FRecentEntries[i]->setVisible(listed);
    }
    ActionList1Update();
}

void Tfmain::ShowWindowMenu() {
    nwindow->clear();
    nwindow->addActions({WindowCascade1, WindowTileHorizontal1, WindowTileVertical1});
    nwindow->addSeparator();
    nwindow->addAction(About1);
    const QList<QMdiSubWindow*> children = OpenChildren(*MdiArea);
    if (!children.isEmpty()) nwindow->addSeparator();
    for (int i = 0; i < children.size(); ++i) {
        QMdiSubWindow* child = children[i];
        // A changed race shows "*" where its caption holds the place for it.
        const QWidget* content = child->widget();
        QString caption = content ? content->windowTitle() : QString();
        caption.replace("[*]", content && content->isWindowModified() ? "*" : "");
        const QString text = i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(caption)
                                   : QStringLiteral("%1 %2").arg(i + 1).arg(caption);
        QAction* entry = nwindow->addAction(text);
        entry->setCheckable(true);
        entry->setChecked(child == MdiArea->activeSubWindow());
        connect(entry, &QAction::triggered, MdiArea,
                [area = MdiArea, child = QPointer<QMdiSubWindow>(child)] {
                    if (child) area->setActiveSubWindow(child);
                });
    }
    ActionList1Update();
}

void Tfmain::ActionList1Update() {
    MIRecent->menuAction()->setEnabled(FRecent.Count() > 0);
    const bool children = !OpenChildren(*MdiArea).isEmpty();
    for (QAction* arrange : {WindowCascade1, WindowTileHorizontal1, WindowTileVertical1})
        arrange->setEnabled(children);
}

// Qt cascades at the windows' preferred sizes, which may reach past the area; here each window
// fills the area less the steps of those in front of it, so that every caption stays in sight and
// the window in front keeps its place.
void Tfmain::Cascade() {
    QList<QMdiSubWindow*> children;
    for (QMdiSubWindow* child : MdiArea->subWindowList(QMdiArea::StackingOrder)) {
        if (!child->isHidden() && !child->isMinimized()) children << child;
    }
    if (children.isEmpty()) return;
    const QRect area = MdiArea->viewport()->rect();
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
    for (QMdiSubWindow* child : OpenChildren(*MdiArea)) {
        if (!child->isMinimized()) children << child;
    }
    if (children.isEmpty()) return;
    const QRect area = MdiArea->viewport()->rect();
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
    for (QMdiSubWindow* child : OpenChildren(*MdiArea)) {
        const auto* race = qobject_cast<TGetRace*>(child->widget());
        if (race && race->Modified() && !child->close()) return false;
    }
    MdiArea->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return OpenChildren(*MdiArea).isEmpty();
}

// The main window is going: a list that cannot be written is reported, and the window still closes.
void Tfmain::FormClose() {
    try {
        FRecent.Save(LocalName(FRecentFileName));
    } catch (const std::exception& e) {
        prompts_.ShowError(this, tr("The list of recent files was not saved: %1")
                                     .arg(QString::fromStdString(DescribeError(e))));
    }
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
