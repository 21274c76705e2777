// The main window as a user meets it: its menus, shortcuts and hints, the caption, the about
// window, files opened from the menu, the command line and a drop, the recent-files menu, the
// window list and arrangement, and closing with children open, also when one refuses.
#include "app/main_window.h"

#include <sys/stat.h>
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "app/about_window.h"
#include "app/certificate_browser.h"
#include "app/models/race_edit_model.h"
#include "app/race_editor.h"
#include "tests/app/children.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/pictures.h"
#include "tests/app/test_files.h"

namespace qvr {
namespace {

// Separators show as "-", so a comparison of menu layouts also checks where the dividers are.
QStringList Texts(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* action : actions) texts << (action->isSeparator() ? "-" : action->text());
    return texts;
}

// Only visible actions are collected, so the recent menu is compared by the entries a user can
// see.
QStringList VisibleTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (action->isVisible()) texts << action->text();
    }
    return texts;
}

// Matches the exact text, '&' included, and returns the first such action, or null when none
// matches.
QAction* Item(const QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

QStringList Captions(const QMdiArea* area) {
    QStringList captions;
    for (const QMdiSubWindow* window : area->subWindowList()) captions << window->windowTitle();
    return captions;
}

// Returns null when no sub-window is given, or when the sub-window holds a browser or the about
// text instead of a race editor.
TGetRace* RaceOf(QMdiSubWindow* window) {
    return window ? qobject_cast<TGetRace*>(window->widget()) : nullptr;
}

}  // namespace

// init gives each test slot a new temporary folder, new fake prompts and a new shown main window.
// cleanup destroys the window before the prompts it was built on. The recent-files list is kept in
// that folder, so each test starts with no list file.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Records the file requests, errors and questions, and answers from fileNames and
    // yesNoAnswers, one queued answer per request.
    std::unique_ptr<FakePrompts> prompts;
    std::unique_ptr<Tfmain> window;

    // Returns the full path of the file written in the test's folder.
    QString WriteFile(const QString& name, QByteArrayView content) {
        return testing::WriteFileIn(*dir, name, content);
    }
    // The same three boats each time; only the file name differs, and the window decides from that
    // name how to read it.
    QString Fleet(const QString& name) {
        const std::string text = testing::Collection(
            {testing::Boat(0, "Kestrel"), testing::Boat(1, "Heron"), testing::Boat(2, "Osprey")});
        return WriteFile(name, QByteArray::fromStdString(text));
    }
    // A copy of an example race, free to be changed.
    QString ExampleRace(const QString& name) {
        // QVR_SOURCE_DIR is a string literal joined to the folder at compile time; qFatal stops
        // the whole run, because no race test can go on without its example.
        QFile example(QStringLiteral(QVR_SOURCE_DIR "/examples/races/") + name);
        if (!example.open(QIODevice::ReadOnly))
            qFatal("cannot read the example %s", qPrintable(name));
        return WriteFile(name, example.readAll());
    }
    QString RecentFileName() const { return dir->filePath("TestQVR_recent.txt"); }
    // "(no file)" tells a missing list file apart from an empty one, which the close tests need to
    // see.
    QByteArray RecentFileBytes() const {
        QFile file(RecentFileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
    }
    // Assigning a new window destroys the previous one; tests call this again so that the
    // constructor reads a list file they have prepared.
    void Show(const QString& recentFileName, const QString& aboutFileName) {
        window = std::make_unique<Tfmain>(*prompts, recentFileName, aboutFileName);
        window->resize(1400, 900);
        window->show();
        window->activateWindow();  // shortcuts reach the active window only
        // QVERIFY returns from Show on failure, but the calling test slot keeps running.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    // The window's parts, found as the window names them.
    QMenu* FileMenu() const { return testing::Child<QMenu>(*window, "fileMenu"); }
    // The parts are found by object name, so renaming one in the window breaks these lookups.
    QMenu* WindowMenu() const { return testing::Child<QMenu>(*window, "windowMenu"); }
    QMenu* RecentMenu() const { return testing::Child<QMenu>(*window, "recentFilesMenu"); }
    QAction* Action(const char* name) const { return testing::Child<QAction>(*window, name); }

    // Each browser gets its own file, fleet0.json, fleet1.json and so on, so captions and
    // window-list entries are distinct.
    void OpenBrowsers(int count) {
        for (int i = 0; i < count; ++i) window->OpenFiles({Fleet(QString("fleet%1.json").arg(i))});
    }

private slots:
    // The about file is named but not written, so About shows an empty text unless a test writes
    // info.txt first.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        prompts = std::make_unique<FakePrompts>();
        Show(RecentFileName(), dir->filePath("info.txt"));
    }
    // The window goes first because it was built with a reference to the prompts.
    void cleanup() {
        window.reset();
        prompts.reset();
    }

    void captionBackgroundAndStatusLine() {
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("KTR QVR Module Tester (v. %1)").arg(QVR_EXPECTED_VERSION));
        // The colour is checked through the MDI area's background brush.
        QCOMPARE(window->MdiArea()->background().color(), QColor(219, 219, 234));
        QVERIFY(window->statusBar()->isVisible());
        QCOMPARE(Texts(window->menuBar()->actions()), (QStringList{"&File", "&Edit", "&Window"}));
        QCOMPARE(Texts(FileMenu()->actions()),
                 (QStringList{"Browse RMS", "New Race", "Open Race", "New Series", "Open Series",
                              "Recent Files", "-", "E&xit"}));
        QCOMPARE(Texts(WindowMenu()->actions()),
                 (QStringList{"&Cascade", "Tile &Horizontal", "Tile &Vertical", "-", "&About"}));

        // Further file items go above the separator before "E&xit".
        window->AddFileAction(new QAction("Service", window.get()));
        // mid(5) skips the five file items, leaving the tail where the added item has to land.
        QCOMPARE(Texts(FileMenu()->actions()).mid(5),
                 (QStringList{"Recent Files", "Service", "-", "E&xit"}));
    }

    // One row per item, named by its text; an empty key sequence or hint means that the item has
    // none.
    void itemsShortcutsAndHints_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("hint");
        const auto row = [](const char* menu, const char* item, const char* keys,
                            const char* hint) {
            QTest::newRow(item) << menu << item << QKeySequence(keys) << hint;
        };
        row("&File", "Browse RMS", "Ctrl+Alt+R", "Browse & visualize the contents of an RMS file");
        row("&File", "New Race", "Ctrl+N", "Create a new race");
        row("&File", "Open Race", "Ctrl+O", "Opens an existing race");
        row("&File", "Recent Files", "", "");
        row("&File", "E&xit", "", "");
        row("&Window", "&Cascade", "", "");
        row("&Window", "Tile &Horizontal", "", "");
        row("&Window", "Tile &Vertical", "", "");
        row("&Window", "&About", "", "");
    }
    void itemsShortcutsAndHints() {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, hint);
        QMenu* owner = menu == "&File" ? FileMenu() : WindowMenu();
        QCOMPARE(owner->title(), menu);
        QAction* action = Item(owner, item);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), shortcut);
        QCOMPARE(action->statusTip(), hint);
        // A status tip appears only while the pointer is over an item of a shown menu, so the menu
        // is opened first.
        if (!hint.isEmpty()) {
            owner->popup(window->mapToGlobal(QPoint(10, 10)));
            QVERIFY(QTest::qWaitForWindowExposed(owner));
            owner->setActiveAction(action);  // the mouse over the item
            // QTRY_COMPARE waits, because the status bar takes the tip through events.
            QTRY_COMPARE(window->statusBar()->currentMessage(), hint);
            owner->close();
        }
    }

    // No names are queued in fileNames, so each request is cancelled; the test checks only what
    // the dialog would have been asked for.
    void shortcutsAskForTheWrittenFiles() {
        const struct {
            QKeyCombination keys;
            FileRequest expected;
        } cases[] = {
            {Qt::CTRL | Qt::ALT | Qt::Key_R,
             {"", "JSON files (*.json);;RMS files (*.rms)", "rms"}},  // JSON offered first
            {Qt::CTRL | Qt::Key_O, {"Select race file", "xml files (*.xml)", "xml"}},
        };
        for (const auto& c : cases) {
            prompts->fileRequests.clear();
            QTest::keyClick(window.get(), c.keys.key(), c.keys.keyboardModifiers());
            // Written as size_t to match the size type of fileRequests.
            QCOMPARE(prompts->fileRequests.size(), size_t{1});
            QCOMPARE(prompts->fileRequests[0].title, c.expected.title);
            QCOMPARE(prompts->fileRequests[0].filter, c.expected.filter);
            QCOMPARE(prompts->fileRequests[0].defaultSuffix, c.expected.defaultSuffix);
        }
        QVERIFY2(window->MdiArea()->subWindowList().isEmpty(), "Cancel opens nothing");
        QVERIFY(prompts->errors.isEmpty());
    }

    // Each trigger takes the next queued name, so the two triggers both open fleet.
    void browseRmsOpensOneBrowserPerChoice() {
        const QString fleet = Fleet("fleet.json");
        prompts->fileNames = {fleet, fleet};
        Action("browseRmsAction")->trigger();
        Action("browseRmsAction")->trigger();
        const QString caption = "Browse RMS \"" + fleet + "\"";
        // The same file twice: two browsers.
        QCOMPARE(Captions(window->MdiArea()), (QStringList{caption, caption}));

        // The JSON is cut off; the error names the file, and the two existing browsers stay the
        // only windows.
        prompts->fileNames = {WriteFile("broken.json", "{\"rms\": [")};
        Action("browseRmsAction")->trigger();
        QCOMPARE(prompts->errors.size(), 1);
        QVERIFY2(prompts->errors[0].contains("broken.json"), qPrintable(prompts->errors[0]));
        QCOMPARE(window->MdiArea()->subWindowList().size(), 2);
    }

    // The list is handled in order: the missing file and the .txt file give one error each, in
    // that order, while both collections open.
    void filesOfTheCommandLineAndDropped() {
        const QString json = Fleet("fleet.json");
        const QString rms = WriteFile("fleet.rms", "header\n");
        const QString other = WriteFile("notes.txt", "");
        window->OpenFiles({json, dir->filePath("missing.json"), other, rms});
        QCOMPARE(Captions(window->MdiArea()),
                 (QStringList{"Browse RMS \"" + json + "\"", "Browse RMS \"" + rms + "\""}));
        QCOMPARE(prompts->errors.size(), 2);
        QVERIFY2(prompts->errors[0].contains("missing.json"), qPrintable(prompts->errors[0]));
        QVERIFY2(prompts->errors[1].contains("notes.txt"), qPrintable(prompts->errors[1]));

        // An opened race becomes the active window and the first recent entry; browsers are not
        // listed there.
        const QString race = ExampleRace("predefined.xml");
        window->OpenFiles({race});
        QCOMPARE(RaceOf(window->MdiArea()->activeSubWindow())->FileName(), race);
        QCOMPARE(VisibleTexts(RecentMenu()), (QStringList{"&1 " + race}));

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(json), QUrl::fromLocalFile(ExampleRace("boatiw.xml"))});
        const QPoint at = window->MdiArea()->geometry().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window.get(), &drop);
        // 3 windows already open, plus a second browser of fleet.json and the dropped race, make
        // 5; QTRY waits in case the drop is handled later.
        QTRY_COMPARE(window->MdiArea()->subWindowList().size(), 5);
        QCOMPARE(RaceOf(window->MdiArea()->activeSubWindow())->FileName(),
                 dir->filePath("boatiw.xml"));

        QMimeData remote;
        // A non-local URL is turned away at drag-enter, before any drop.
        remote.setUrls({QUrl("https://example.org/fleet.json")});
        QDragEnterEvent refused(at, Qt::CopyAction, &remote, Qt::LeftButton, {});
        QApplication::sendEvent(window.get(), &refused);
        QVERIFY(!refused.isAccepted());
    }

    // New Race has an empty file name, and that empty name is listed as the entry "&1 ".
    void racesFromTheMenusAndTheRecentList() {
        const QString race = ExampleRace("course.xml");
        Action("newRaceAction")->trigger();
        QCOMPARE(window->MdiArea()->subWindowList().size(), 1);
        QCOMPARE(RaceOf(window->MdiArea()->activeSubWindow())->FileName(), "");
        QCOMPARE(VisibleTexts(RecentMenu()), (QStringList{"&1 "}));

        prompts->fileNames = {race};
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(window->MdiArea()->subWindowList().size(), 2);
        QCOMPARE(RaceOf(window->MdiArea()->activeSubWindow())->FileName(), race);
        QCOMPARE(VisibleTexts(RecentMenu()), (QStringList{"&1 " + race, "&2 "}));

        // The same file again, from the menu and from its recent entry: the open editor comes
        // forward.
        window->MdiArea()->setActiveSubWindow(window->MdiArea()->subWindowList()[0]);
        prompts->fileNames = {race};
        Action("openRaceAction")->trigger();
        QCOMPARE(window->MdiArea()->subWindowList().size(), 2);
        QCOMPARE(RaceOf(window->MdiArea()->activeSubWindow())->FileName(), race);
        window->MdiArea()->setActiveSubWindow(window->MdiArea()->subWindowList()[0]);
        RecentMenu()->actions()[0]->trigger();
        QCOMPARE(window->MdiArea()->subWindowList().size(), 2);
        QCOMPARE(RaceOf(window->MdiArea()->activeSubWindow())->FileName(), race);
        // The empty entry brings forward the race not yet saved; New Race opens another.
        RecentMenu()->actions()[1]->trigger();
        QCOMPARE(window->MdiArea()->subWindowList().size(), 2);
        QCOMPARE(RaceOf(window->MdiArea()->activeSubWindow())->FileName(), "");
        Action("newRaceAction")->trigger();
        QCOMPARE(window->MdiArea()->subWindowList().size(), 3);
        // The third race has no changes, and closing it leaves the two races from before.
        window->MdiArea()->activeSubWindow()->close();

        // Save As puts the new name on top.
        TGetRace* untitled = RaceOf(window->MdiArea()->subWindowList()[0]);
        prompts->fileNames = {dir->filePath("saved.xml")};
        testing::Child<QAction>(*untitled, "saveAsAction")->trigger();
        QCOMPARE(VisibleTexts(RecentMenu()).first(), "&1 " + dir->filePath("saved.xml"));
        QVERIFY(prompts->errors.isEmpty());
    }

    // Edit holds the active race editor's Undo and Redo; without one, nothing to undo.
    void editMenuUndoesTheActiveRace() {
        QMenu* edit = testing::Child<QMenu>(*window, "editMenu");
        const auto shown = [edit] {
            // The menu updates its items when it is about to show, so the signal is sent before
            // reading them.
            emit edit->aboutToShow();
            QStringList items;
            for (QAction* action : edit->actions()) {
                items << action->text() + (action->isEnabled() ? "" : " (off)");
            }
            return items;
        };
        QCOMPARE(shown(), (QStringList{"Undo (off)", "Redo (off)"}));

        window->OpenFiles({ExampleRace("course.xml")});
        TGetRace* race = RaceOf(window->MdiArea()->activeSubWindow());
        QVERIFY(race);
        QCOMPARE(shown(), (QStringList{"Undo (off)", "Redo (off)"}));
        RaceFieldsModel& fields = race->Editing().Fields();
        const QString name = fields.index(0, RaceFieldsModel::Name).data().toString();
        fields.setData(fields.index(0, RaceFieldsModel::Name), "Autumn cup");
        QCOMPARE(shown(), (QStringList{"Undo", "Redo (off)"}));
        // The tooltip names what Undo will revert, taken from the field that was changed.
        QCOMPARE(edit->actions()[0]->toolTip(), QString("Undo Race name"));
        // Ctrl+Z where the race officer is: in the editor.
        auto* results = testing::Child<QTableView>(*race, "resultsView");
        results->setFocus();
        // The key goes to the editor's results view while it has focus, and the menu's Undo still
        // applies to that race.
        QTest::keyClick(results, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(fields.index(0, RaceFieldsModel::Name).data().toString(), name);
        QCOMPARE(shown(), (QStringList{"Undo (off)", "Redo"}));
        QTest::keyClick(results, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(fields.index(0, RaceFieldsModel::Name).data().toString(), QString("Autumn cup"));
    }

    // A listed race that has gone gives one error ending with the missing path, opens nothing and
    // stays in the list.
    void racesThatDoNotOpen() {
        const QString gone = dir->filePath("gone.xml");
        window->AddRecent(gone);
        RecentMenu()->actions()[0]->trigger();
        QCOMPARE(prompts->errors.size(), 1);
        QVERIFY2(prompts->errors[0].endsWith("File \"" + gone + "\" does not exist"),
                 qPrintable(prompts->errors[0]));
        QVERIFY(window->MdiArea()->subWindowList().isEmpty());
        QCOMPARE(VisibleTexts(RecentMenu()), (QStringList{"&1 " + gone}));  // still listed

        // The XML is cut off: the error names the file and no editor is left open.
        prompts->fileNames = {WriteFile("broken.xml", "<race><legs>")};
        Action("openRaceAction")->trigger();
        QCOMPARE(prompts->errors.size(), 2);
        QVERIFY2(prompts->errors[1].contains("broken.xml"), qPrintable(prompts->errors[1]));
        QVERIFY(window->MdiArea()->subWindowList().isEmpty());
    }

    void aboutTwiceGivesOneWindow() {
        // The bytes are UTF-8, and the text box has to show them decoded.
        WriteFile("info.txt", "QVR Tester\nr\xC3\xA9gate\n");
        Action("aboutAction")->trigger();
        QPointer<QMdiSubWindow> about = window->Help();
        QVERIFY(about);
        QCOMPARE(about->windowTitle(), "About QVR Tester");
        auto* text = testing::Child<QPlainTextEdit>(*about, "aboutText");
        QCOMPARE(text->toPlainText(), QString::fromUtf8("QVR Tester\nr\xC3\xA9gate\n"));
        QVERIFY(text->isReadOnly());
        // The about window is centred: it covers the middle of the MDI viewport.
        QVERIFY(about->geometry().contains(window->MdiArea()->viewport()->rect().center()));

        // With a browser open, About again brings the same window forward instead of adding a
        // second one: 2 windows, not 3.
        OpenBrowsers(1);
        Action("aboutAction")->trigger();
        QCOMPARE(window->Help(), about.data());
        QCOMPARE(window->MdiArea()->activeSubWindow(), about.data());
        QCOMPARE(window->MdiArea()->subWindowList().size(), 2);

        about->close();
        // The closed sub-window is deleted through the event loop, so the test waits until the
        // guarded pointer clears.
        QTRY_VERIFY(about.isNull());
        // With info.txt gone, a new about window opens with an empty text and no error.
        QFile::remove(dir->filePath("info.txt"));
        Action("aboutAction")->trigger();
        QVERIFY(window->Help());
        QVERIFY2(window->Help() != about, "closed: made anew");
        QCOMPARE(testing::Child<QPlainTextEdit>(*window->Help(), "aboutText")->toPlainText(), "");
    }

    // For bin/: bin/info.txt wins when present, otherwise share/qvr-tester/info.txt next to bin/
    // is taken.
    void aboutTextBesideTheProgramOrInstalled() {
        QVERIFY(QDir().mkpath(dir->filePath("bin")));
        QVERIFY(QDir().mkpath(dir->filePath("share/qvr-tester")));
        WriteFile("share/qvr-tester/info.txt", "installed");
        QCOMPARE(AboutTextFileName(dir->filePath("bin")),
                 dir->filePath("share/qvr-tester/info.txt"));
        WriteFile("bin/info.txt", "beside");
        QCOMPARE(AboutTextFileName(dir->filePath("bin")), dir->filePath("bin/info.txt"));
        // None: beside the program, and the window stays empty.
        QCOMPARE(AboutTextFileName(dir->filePath("opt/bin")), dir->filePath("opt/bin/info.txt"));
    }

    // The window menu has five fixed items, then a separator and one numbered entry per child: 5 +
    // 1 + 3.
    void windowListAndArrangement() {
        OpenBrowsers(3);
        emit WindowMenu()->aboutToShow();
        const QStringList items = Texts(WindowMenu()->actions());
        QCOMPARE(items.size(), 5 + 1 + 3);
        QCOMPARE(items.mid(5, 2),
                 (QStringList{"-", "&1 Browse RMS \"" + dir->filePath("fleet0.json") + "\""}));
        QCOMPARE(items[8], "&3 Browse RMS \"" + dir->filePath("fleet2.json") + "\"");
        Action("newRaceAction")->trigger();
        QTest::keyClicks(testing::Child<QLineEdit>(*RaceOf(window->MdiArea()->activeSubWindow()),
                                                   "raceNameField"),
                         "Evening race");
        emit WindowMenu()->aboutToShow();
        // The fourth entry is the new race; the '*' marks its unsaved name.
        QCOMPARE(Texts(WindowMenu()->actions()).last(), "&4 Untitled*");
        // Yes to "Cancel changes?" discards them, so the race closes and three windows remain.
        prompts->yesNoAnswers = {true};  // "Cancel changes?"
        window->MdiArea()->activeSubWindow()->close();
        QTRY_COMPARE(window->MdiArea()->subWindowList().size(), 3);
        // actions()[6] is the "&1" entry, the first browser.
        WindowMenu()->actions()[6]->trigger();
        QCOMPARE(window->MdiArea()->activeSubWindow(), window->MdiArea()->subWindowList()[0]);

        const QRect area = window->MdiArea()->viewport()->rect();
        const QList<QMdiSubWindow*> children = window->MdiArea()->subWindowList();
        Action("tileHorizontalAction")->trigger();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(children[i]->geometry().width(), area.width());
            // Integer thirds of the height: with 600 pixels the tops are 0, 200 and 400.
            QCOMPARE(children[i]->geometry().top(), area.height() * i / 3);
        }
        Action("tileVerticalAction")->trigger();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(children[i]->geometry().height(), area.height());
            QCOMPARE(children[i]->geometry().left(), area.width() * i / 3);
        }
        window->MdiArea()->setActiveSubWindow(children[1]);
        // The active window is in front when cascading starts, and stays the last in stacking
        // order.
        Action("cascadeAction")->trigger();
        const QList<QMdiSubWindow*> stacked =
            window->MdiArea()->subWindowList(QMdiArea::StackingOrder);
        QCOMPARE(stacked.last(), children[1]);  // the window in front stays in front
        for (int i = 0; i < 3; ++i) {
            QVERIFY(area.contains(stacked[i]->geometry()));
            if (i > 0) QVERIFY(stacked[i]->geometry().top() > stacked[i - 1]->geometry().top());
            if (i > 0) QVERIFY(stacked[i]->geometry().left() > stacked[i - 1]->geometry().left());
        }
        // The cascade ends at the bottom right corner of the viewport.
        QCOMPARE(stacked[2]->geometry().bottomRight(), area.bottomRight());
    }

    // Rows: a repeated path is listed once, at its first place; an empty line is a new race; a
    // byte-order mark is dropped; a byte that is not UTF-8 is read as Windows-1252; letter case is
    // kept.
    void recentMenuFromItsFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("X Y X") << QByteArray("/r/X.xml\r\n/r/Y.xml\r\n/r/X.xml\r\n")
                               << QStringList{"&1 /r/X.xml", "&2 /r/Y.xml"};
        QTest::newRow("empty line: a new race")
            << QByteArray("\r\n/r/a.xml\r\n") << QStringList{"&1 ", "&2 /r/a.xml"};
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF/r/r\xC3\xA9gate.xml\r\n")
            << QStringList{QString::fromUtf8("&1 /r/r\xC3\xA9gate.xml")};
        QTest::newRow("Windows-1252") << QByteArray("/r/r\xE9gate.xml\r\n")
                                      << QStringList{QString::fromUtf8("&1 /r/r\xC3\xA9gate.xml")};
        QTest::newRow("letter case is another file")
            << QByteArray("/r/A.xml\r\n/r/a.xml\r\n") << QStringList{"&1 /r/A.xml", "&2 /r/a.xml"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void recentMenuFromItsFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, entries);
        WriteFile("TestQVR_recent.txt", bytes);
        // The window is built again so that its constructor reads the list file just written.
        Show(RecentFileName(), QString());
        QCOMPARE(VisibleTexts(RecentMenu()), entries);
        // The submenu is enabled exactly when it has entries.
        QCOMPARE(RecentMenu()->menuAction()->isEnabled(), !entries.isEmpty());
    }

    // Twenty-one additions keep the newest twenty, race21 down to race2, keyed 1 to 9 and then j
    // to t.
    void recentMenuKeepsTwentyWithTheirKeys() {
        QVERIFY2(!RecentMenu()->menuAction()->isEnabled(), "no list file: empty, disabled");
        for (int i = 1; i <= 21; ++i) window->AddRecent(QString("/races/race%1.xml").arg(i));
        const QStringList entries = VisibleTexts(RecentMenu());
        QCOMPARE(entries.size(), 20);
        QString keys;
        for (const QString& entry : entries) keys += entry.mid(1, 1);
        QCOMPARE(keys, "123456789jklmnopqrst");
        QCOMPARE(entries.first(), "&1 /races/race21.xml");
        QCOMPARE(entries.last(), "&t /races/race2.xml");
        QVERIFY(RecentMenu()->menuAction()->isEnabled());

        // Adding race5 again moves it to the top without a copy, and the empty entry then pushes
        // race2 out.
        window->AddRecent("/races/race5.xml");
        window->AddRecent("");
        QCOMPARE(VisibleTexts(RecentMenu()).mid(0, 3),
                 (QStringList{"&1 ", "&2 /races/race5.xml", "&3 /races/race21.xml"}));
        QCOMPARE(VisibleTexts(RecentMenu()).size(), 20);

        window->close();
        QVERIFY(!window->isVisible());
        const QList<QByteArray> lines = RecentFileBytes().split('\n');
        QCOMPARE(lines.size(), 21);  // twenty lines and nothing after the last end
        QCOMPARE(lines[0], "\r");
        QCOMPARE(lines[1], "/races/race5.xml\r");
        QCOMPARE(lines[19], "/races/race3.xml\r");
    }

    // No list file exists before the close; closing writes one even for an empty list.
    void recentListWrittenAtCloseAlsoWhenEmpty() {
        QCOMPARE(RecentFileBytes(), "(no file)");
        window->close();
        QCOMPARE(RecentFileBytes(), "");
        QVERIFY(prompts->errors.isEmpty());
    }

    void recentListThatCannotBeWrittenIsReportedAndTheWindowCloses() {
        // Below a plain file no folder can be made, not even by the superuser.
        WriteFile("plain", "");
        // The list path lies under a plain file, so its folder cannot be made and the write fails.
        Show(dir->filePath("plain/state/TestQVR_recent.txt"), QString());
        window->AddRecent("/races/a.xml");
        // The failure is reported once, and the window still closes.
        window->close();
        QVERIFY(!window->isVisible());
        QCOMPARE(prompts->errors.size(), 1);
        QVERIFY2(prompts->errors[0].startsWith("The list of recent files was not saved: "),
                 qPrintable(prompts->errors[0]));
        QVERIFY2(prompts->errors[0].contains("TestQVR_recent.txt"), qPrintable(prompts->errors[0]));
    }

    void closingClosesEveryChildThenWritesTheList() {
        OpenBrowsers(3);
        const QString race = ExampleRace("course.xml");
        window->OpenFiles({race});
        Action("aboutAction")->trigger();
        QList<QPointer<QWidget>> children;
        for (QMdiSubWindow* child : window->MdiArea()->subWindowList()) children << child->widget();
        QCOMPARE(children.size(), 5);

        // Alt+F opens the file menu, and X is the mnemonic of "E&xit".
        QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(FileMenu()->isVisible());
        QTest::keyClick(FileMenu(), Qt::Key_X);  // "E&xit"
        QTRY_VERIFY(!window->isVisible());
        for (const QPointer<QWidget>& child : children) QVERIFY2(child.isNull(), "freed");
        QVERIFY(window->MdiArea()->subWindowList().isEmpty());
        // Only the race is listed; browsers and the about window leave nothing in the file.
        QCOMPARE(RecentFileBytes(), race.toUtf8() + "\r\n");
        QVERIFY2(prompts->questions.isEmpty(), "an unchanged race closes without asking");
    }

    // No to "Cancel changes?" stops the whole close: the browsers stay, the typed name stays and
    // no list is written.
    void aRaceThatKeepsItsChangesKeepsTheMainWindowOpen() {
        OpenBrowsers(2);
        Action("newRaceAction")->trigger();
        TGetRace* editor = RaceOf(window->MdiArea()->activeSubWindow());
        QVERIFY(editor);
        QTest::keyClicks(testing::Child<QLineEdit>(*editor, "raceNameField"), "Evening race");
        QVERIFY(editor->Modified());
        QPointer<QWidget> browser = window->MdiArea()->subWindowList()[0]->widget();

        prompts->yesNoAnswers = {false};
        window->close();
        QVERIFY2(window->isVisible(), "the race kept its changes: the main window stays");
        QCOMPARE(prompts->questions, (QStringList{"Cancel changes?"}));
        QVERIFY2(!browser.isNull(), "the modified race is asked first: every window stays");
        QCOMPARE(window->MdiArea()->subWindowList().size(), 3);
        QCOMPARE(testing::Child<QLineEdit>(*editor, "raceNameField")->text(), "Evening race");
        QCOMPARE(RecentFileBytes(), "(no file)");

        // Yes to the second question closes everything and writes the list with the new race's
        // empty entry.
        prompts->yesNoAnswers = {true};
        window->close();
        QVERIFY(!window->isVisible());
        QCOMPARE(prompts->questions.size(), 2);
        QCOMPARE(RecentFileBytes(), "\r\n");  // the new race's empty entry
    }

    // With QVR_TEST_PICTURES set to a folder: the main window with a browser and a race, and its
    // menus, to look at.
    void picturesToLookAt() {
        OpenBrowsers(1);
        window->OpenFiles({ExampleRace("course.xml")});
        window->Cascade();
        testing::Keep("main-window.png", testing::Shown(window.get()));
        for (QMenu* menu : {FileMenu(), RecentMenu(), WindowMenu()}) {
            // The menus are filled before they are measured and drawn.
            emit menu->aboutToShow();
            menu->adjustSize();
            testing::Keep(menu->objectName() + ".png", testing::Shown(menu));
        }
    }

    // Races and collections open only from regular files: a pipe would hold the window in
    // open() until someone writes to it, a device would be read without end.
    void onlyRegularFilesOpen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::newRow("a race that is a pipe") << "race.xml"
                                               << "a pipe";
        QTest::newRow("a collection that is a pipe") << "fleet.json"
                                                     << "a pipe";
        QTest::newRow("a line collection that is a pipe") << "fleet.rms"
                                                          << "a pipe";
        QTest::newRow("a race linked to a device") << "zero.xml"
                                                   << "a device";
        QTest::newRow("a collection linked to a device") << "zero.rms"
                                                         << "a device";
    }
    void onlyRegularFilesOpen() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        const QString path = dir->filePath(name);
        // A pipe is made with mkfifo; otherwise a link to /dev/zero is made.
        if (kind == "a pipe") {
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            QVERIFY(QFile::link("/dev/zero", path));
        }
        // The same file is opened both from the command line and from the menu, and each way has
        // to report one error.
        window->OpenFiles({path});
        prompts->fileNames = {path};
        // The extension picks the menu action that would open this kind of file.
        Action(name.endsWith(".xml") ? "openRaceAction" : "browseRmsAction")->trigger();
        QCOMPARE(prompts->errors.size(), 2);
        for (const QString& error : prompts->errors) {
            QVERIFY2(
                error.endsWith("Cannot open \"" + path + "\": " + kind + ", not a regular file"),
                qPrintable(error));
        }
        QVERIFY(window->MdiArea()->subWindowList().isEmpty());
    }

    // A race given by a relative name (as on the command line) is listed by its absolute name,
    // so that its recent entry opens it from any folder the program runs in later.
    void recentEntriesOpenFromAnotherFolder() {
        const QString race = ExampleRace("predefined.xml");
        const QString before = QDir::currentPath();
        // From the test's folder the relative name opens the race.
        QVERIFY(QDir::setCurrent(dir->path()));
        window->OpenFiles({"predefined.xml"});
        // Moving to the root means a relative entry would no longer be found there.
        QVERIFY(QDir::setCurrent(QDir::rootPath()));
        // Closing the children first means the main window's close only has to write the list.
        window->MdiArea()->closeAllSubWindows();
        window->close();
        QCOMPARE(RecentFileBytes(), race.toUtf8() + "\r\n");

        Show(RecentFileName(), QString());
        QCOMPARE(VisibleTexts(RecentMenu()), (QStringList{"&1 " + race}));
        RecentMenu()->actions()[0]->trigger();
        // The current folder is restored before any check, so a failing check does not leave it at
        // the root for later tests.
        QVERIFY(QDir::setCurrent(before));
        QVERIFY2(prompts->errors.isEmpty(), qPrintable(prompts->errors.join("\n")));
        QVERIFY(RaceOf(window->MdiArea()->activeSubWindow()));
        QCOMPARE(RaceOf(window->MdiArea()->activeSubWindow())->FileName(), race);
    }
};

// Builds the class and runs it through Qt Test with the arguments from main, returning the number
// of failed tests.
int RunMainWindowTests(int argc, char** argv) {
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace qvr

#include "main_window_test.moc"
