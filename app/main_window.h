// Tfmain, the main window of QVR Tester: an MDI frame whose "&File" menu opens certificate
// browsers, race editors and the race files used last, and whose "&Window" menu arranges the child
// windows, lists them and shows the single about window. The window owns its children (Qt
// parents) and the recent-files menu with its list, which it loads when built and writes when it
// closes. It closes only when every child agreed to close: a race editor that keeps its changes
// keeps the main window open too. Its menus and actions are its own; tests find them by their
// object names ("fileMenu", "newRaceAction", "recentFilesMenu", …).
#pragma once

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "app/logic/recent_files.h"

class QAction;
class QMdiArea;
class QMenu;

namespace qvr {

class RecentFilesMenu;
class TGetRace;
class TSeriesWindow;
class UserPrompts;

class Tfmain : public QMainWindow {
    Q_OBJECT

public:
    // The recent-files list is read from recentFileName; the about window shows aboutTextFileName.
    Tfmain(UserPrompts& prompts, const QString& recentFileName, const QString& aboutTextFileName,
           QWidget* parent = nullptr);
    ~Tfmain() override;

    // The area that holds the child windows; windows opened from elsewhere go here.
    QMdiArea* MdiArea() const { return mdiArea_; }

    // Opens each file as its name says: a race file (".xml") in a race editor, a series file
    // (".qvrseries") in a series window, a certificate collection (".json", ".rms") in a new
    // certificate browser. A file that does not open shows
    // its error and leaves no window; the others still open.
    void OpenFiles(const QStringList& fileNames);

    // Puts a race or series file on top of the recent-files list and of its menu; an empty name
    // is a new race. Race editors call it when they open a file and after "Save As".
    void AddRecent(const QString& fileName);
    const RecentFiles& Recent() const;

    // Adds an item to "&File" above the separator before "E&xit".
    void AddFileAction(QAction* action);

    // Arranges the child windows as "&Cascade" does: each caption in sight, the window in front
    // stays in front.
    void Cascade();

    // The about window while it is open.
    QMdiSubWindow* Help() const { return FHelp; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void BrowseCollection();
    void NewRace();
    void OpenRaceAsked();
    void OpenSeriesAsked();
    void ShowAbout();
    // A file chosen in the recent-files menu: a series in its window, anything else as a race.
    void OpenRecent(const QString& fileName);
    void OpenRace(const QString& fileName);
    // A series window for the file (brought forward when open), on top of the recent list.
    void OpenSeries(const QString& fileName);
    void ShowSeries(TSeriesWindow* series);
    void ShowRace(TGetRace* editor);
    void ShowEditMenu();
    void ShowWindowMenu();
    void UpdateActions();
    void Tile(Qt::Orientation orientation);
    // Closes the children; true when none is left open.
    bool FormCloseQuery();
    // Writes the recent-files list.
    void FormClose();
    static QString FileVersionText();

    UserPrompts& prompts_;
    const QString FAboutTextFileName;
    QMdiArea* const mdiArea_;
    RecentFilesMenu* const recentMenu_;
    QMenu* fileMenu_ = nullptr;
    QMenu* editMenu_ = nullptr;    // "&Edit": the active race editor's Undo and Redo
    QMenu* windowMenu_ = nullptr;  // "&Window", with the list of the open child windows
    QAction* browseAction_ = nullptr;
    QAction* newRaceAction_ = nullptr;
    QAction* openRaceAction_ = nullptr;
    QAction* newSeriesAction_ = nullptr;
    QAction* openSeriesAction_ = nullptr;
    QAction* exitSeparator_ = nullptr;  // further "&File" items go above it
    QAction* exitAction_ = nullptr;
    QAction* cascadeAction_ = nullptr;
    QAction* tileHorizontalAction_ = nullptr;
    QAction* tileVerticalAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QPointer<QMdiSubWindow> FHelp;
};

}  // namespace qvr
