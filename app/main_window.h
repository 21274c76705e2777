// Tfmain, the main window of QVR Tester: an MDI frame whose "&File" menu opens certificate
// browsers, race editors and the race files used last, and whose "&Window" menu arranges the child
// windows, lists them and shows the single about window. The window owns its children (Qt
// parents) and the recent-files list, which it loads when built and writes when it closes. It
// closes only when every child agreed to close: a race editor that keeps its changes keeps the
// main window open too.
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
class QStatusBar;

namespace qvr {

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

    // Opens each file as its name says: a race file (".xml") in a race editor, a series file
    // (".qvrseries") in a series window, a certificate collection (".json", ".rms") in a new
    // certificate browser. A file that does not open shows
    // its error and leaves no window; the others still open.
    void OpenFiles(const QStringList& fileNames);

    // Puts a race or series file on top of the recent-files list and of its menu; an empty name
    // is a new race. Race editors call it when they open a file and after "Save As".
    void AddRecent(const QString& fileName);
    const RecentFiles& Recent() const { return FRecent; }

    // Adds an item to "&File" above the separator before "E&xit".
    void AddFileAction(QAction* action);

    // The about window while it is open.
    QMdiSubWindow* Help() const { return FHelp; }

    QMdiArea* const MdiArea;
    QStatusBar* const StatusLine;
    QMenu* const FileMenu;
    QMenu* const nwindow;  // "&Window", with the list of the open child windows
    QMenu* const MIRecent;
    QAction* const aBrowseRMS;
    QAction* const aNewRace;
    QAction* const aOpenRace;
    QAction* const aNewSeries;
    QAction* const aOpenSeries;
    QAction* const N10;  // the separator before "E&xit"
    QAction* const N5;   // "E&xit"
    QAction* const WindowCascade1;
    QAction* const WindowTileHorizontal1;
    QAction* const WindowTileVertical1;
    QAction* const About1;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void aBrowseRMSAccept();
    void aNewRaceExecute();
    void aOpenRaceAccept();
    void About1Click();
    void RecentClick(size_t position);
    void OpenRace(const QString& fileName);
    // A series window for the file (brought forward when open), on top of the recent list.
    void OpenSeries(const QString& fileName);
    void ShowSeries(TSeriesWindow* series);
    void ShowRace(TGetRace* editor);
    void ShowRecentMenu();
    void ShowWindowMenu();
    void ActionList1Update();
    void Cascade();
    void Tile(Qt::Orientation orientation);
    // Closes the children; true when none is left open.
    bool FormCloseQuery();
    // Writes the recent-files list.
    void FormClose();
    static QString FileVersionText();

    UserPrompts& prompts_;
    RecentFiles FRecent;
    const QString FRecentFileName;
    const QString FAboutTextFileName;
    QList<QAction*> FRecentEntries;
    QPointer<QMdiSubWindow> FHelp;
};

}  // namespace qvr
