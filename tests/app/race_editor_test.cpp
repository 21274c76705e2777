// The race editor as a race officer meets it: a new race saved under a name, boats added through
// the selection dialog, finish times typed, the race saved and scored, the legs and results grids,
// the pictures of the current boat, closing with unsaved changes, finding an open race, and
// failures that show their error and lose nothing.
#include "app/race_editor.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <pugixml.hpp>

#include "app/drawing_frame.h"
#include "app/logic/boat_selection.h"
#include "app/logic/edited_race.h"
#include "app/models/race_edit_model.h"
#include "app/models/race_models.h"
#include "app/select_boats_dialog.h"
#include "app/widgets/data_grid.h"
#include "engine/boat.h"
#include "engine/datetime.h"
#include "engine/race.h"
#include "tests/app/children.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/pictures.h"
#include "tests/app/test_files.h"
#include "tests/app/wheel.h"

namespace qvr {
namespace {

using testing::Boat;
using testing::Child;
using testing::Shown;
using testing::TurnWheel;
using Boats = RaceBoatsModel;
using Legs = RaceLegsModel;

// Built once on the first call and handed out by reference, so every test sees the same four
// records in the same order. Tests pick boats by index, and the grids are expected to show them as
// "Kestrel", "Heron", "Merlin" and "Osprey", so reordering this list changes what many checks
// expect.
const std::vector<std::string>& Fleet() {
    static const std::vector<std::string> fleet = {Boat(0, "Kestrel"), Boat(1, "Heron"),
                                                   Boat(2, "Merlin"), Boat(3, "Osprey")};
    return fleet;
}

// A date-time on the race day, 15 June 2024.
TDateTime At(int hour, int minute, int second) {
    // The date and the time of day are encoded separately and added. Both results are dereferenced
    // without a check, so callers must pass a real time of day. For example, At(14, 10, 0) is the
    // finish the results grid shows as "+0 14:10:00" for a race that starts on the same day.
    return *TryEncodeDate(2024, 6, 15) + *TryEncodeTime(hour, minute, second, 0);
}

// One boat for WriteRace. `record` is the boat's certificate text, passed unchanged to AddBoat.
// `finish` set to nullopt writes the boat with no finish time, which the grid shows as an empty
// Finish cell and scoring ranks as "no finish".
struct Entry {
    std::string record;
    std::optional<TDateTime> finish;
};

// What the grid shows, row by row, cells joined by "|".
QStringList GridTexts(const QAbstractItemModel& model) {
    // Reads the display-role text of every cell in row-major order. Tests compare these lists
    // taken before and after an action to show that it changed nothing. For example, a leg written
    // by WriteRace reads "2.00|0.0°|10.0°||None". Its empty fourth cell is the wind speed, which
    // was left unset.
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c) cells << model.index(r, c).data().toString();
        rows << cells.join('|');
    }
    return rows;
}

// Returns an empty array when the file cannot be opened. A missing file therefore compares equal
// to an empty one, and callers that need to tell them apart must check that the file exists.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Loose thresholds on each channel, so that a pixel counts as red or blue even after antialiasing
// or blending with a selection highlight. A pure colour is not required.
bool Red(QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
bool Blue(QColor c) { return c.blue() > 180 && c.red() < 90 && c.green() < 90; }

// A pixel of that colour in a rectangle of a picture (the part that lies in it).
bool HasColour(const QImage& image, QRect rect, bool (*matches)(QColor)) {
    // Clipping first keeps pixelColor inside the image. A rectangle wholly outside the picture
    // becomes empty, the loops do not run, and the result is false. The bounds are inclusive
    // because QRect's bottom() and right() name the last pixel row and column.
    rect &= image.rect();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (matches(image.pixelColor(x, y))) return true;
        }
    }
    return false;
}

}  // namespace

// Each slot gets a new temporary folder and new fake prompts from init(). `editor` and its model
// testers live until the next Open or cleanup(). cleanup() tears down in a fixed order: the
// testers first, because they watch the editor's models, then the editor, and the prompts last,
// because the editor was built with a reference to them.
class RaceEditorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // The editor keeps a reference to this object from construction. It must therefore outlive
    // `editor`, which is why cleanup() resets it last.
    std::unique_ptr<FakePrompts> prompts;
    // Replaced on every Open, so only the last race opened in a slot is reachable through the
    // helpers below.
    std::unique_ptr<TGetRace> editor;
    // Each tester holds a pointer to one of the editor's models. The testers are cleared before
    // any editor they watch is destroyed.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> modelTesters;

    QString WriteFile(const QString& name, QByteArrayView content) {
        return testing::WriteFileIn(*dir, name, content);
    }
    // A race starting at 13:00 on three legs, with the boats in the given order.
    QString WriteRace(const QString& name, const std::vector<Entry>& entries) {
        // An empty file is written first only to obtain the full path inside the temporary folder.
        // SaveRaceAs then overwrites it. The three legs always carry 10.0 as their third value and
        // no wind speed, and theLegsGrid's expected rows depend on exactly these values.
        const QString path = WriteFile(name, "");
        EditedRace race;
        race.Race().Start = At(13, 0, 0);
        race.Race().Name = "Spring race";
        for (auto [miles, course] : {std::pair{2.0, 0.0}, {2.0, 180.0}, {1.5, 60.0}}) {
            race.Legs().push_back({miles, course, 10.0, std::nullopt, 0});
        }
        for (const Entry& entry : entries) {
            race.AddBoat(entry.record);
            // AddBoat is expected to append, so back() is the boat just added and receives that
            // entry's finish time.
            race.Boats().back().Result.Finish = entry.finish;
        }
        race.SaveRaceAs(QFile::encodeName(path).toStdString());
        return path;
    }
    QString ExampleRace(const QString& name = "course.xml") {
        // The copy's permissions are set to read and write for the owner. This lets Save and Score
        // write the copy even if the example in the source tree is read-only.
        const QString path = dir->filePath(name);
        QFile::copy(QStringLiteral(QVR_SOURCE_DIR "/examples/races/") + name, path);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    void Open(const QString& path) {
        // The testers are dropped first because assigning a new editor destroys the old one,
        // together with the models the testers point at. The Results model is the one the grid
        // actually shows, so it may be a sorting proxy rather than the boats model.
        modelTesters.clear();
        editor = std::make_unique<TGetRace>(path, *prompts);
        RaceEditModel& edit = editor->Editing();
        for (QAbstractItemModel* model : std::initializer_list<QAbstractItemModel*>{
                 &edit.Fields(), &edit.Legs(), &edit.Boats(), Results()}) {
            modelTesters.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        }
        editor->resize(editor->sizeHint());
        editor->show();
        // Shortcuts reach the active window only.
        editor->activateWindow();
        // The editor's actions use Qt::WidgetWithChildrenShortcut, so key sequences from Press
        // fire only once the window is active. A QVERIFY failure here returns from Open alone, and
        // the calling slot carries on.
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
    }

    // The editor's parts, by their roles.
    QAction* Act(const char* name) const { return Act(*editor, name); }
    // A static overload for editors that were made through CreateGet or Create rather than stored
    // in `editor`.
    static QAction* Act(const TGetRace& race, const char* name) {
        return Child<QAction>(race, name);
    }
    QToolBar* ToolBar() const { return Child<QToolBar>(*editor, "raceToolBar"); }
    QSplitter* Splitter() const { return Child<QSplitter>(*editor, "resultsSplitter"); }
    QLineEdit* NameField() const { return Child<QLineEdit>(*editor, "raceNameField"); }
    QLineEdit* StartField() const { return Child<QLineEdit>(*editor, "startTimeField"); }
    QComboBox* ScoringField() const { return Child<QComboBox>(*editor, "scoringField"); }
    QLineEdit* DistanceField() const { return Child<QLineEdit>(*editor, "distanceField"); }
    QCheckBox* BoatWindCheck() const { return Child<QCheckBox>(*editor, "boatWindCheck"); }
    QLabel* OutOfDateLabel() const { return Child<QLabel>(*editor, "outOfDateLabel"); }
    TDrawFrame* Frame() const { return Child<TDrawFrame>(*editor, "drawingFrame"); }
    TDataGrid* LegsView() const { return Child<TDataGrid>(*editor, "legsView"); }
    // The model set on the view, which is the one the user sees, rather than a model taken from
    // the editor's internals.
    QAbstractItemModel* LegsModel() const { return LegsView()->model(); }
    TDataGrid* ResultsView() const { return Child<TDataGrid>(*editor, "resultsView"); }
    // The boats as the results grid shows them: in the order of the title clicked last.
    QAbstractItemModel* Results() const { return Results(*editor); }
    static QAbstractItemModel* Results(const TGetRace& race) {
        return Child<TDataGrid>(race, "resultsView")->model();
    }
    // The race's boat shown in a row of the results grid.
    const RaceBoat& BoatAt(int row) const {
        // When the grid is sorted, the Results model is a QSortFilterProxyModel, and its rows must
        // be mapped back to the race's order. For example, after sorting by name, row 0 shows
        // "Heron", which is race row 1 for a race written as Kestrel, Heron, Merlin. Without a
        // proxy, the row number is used directly. at() throws on a row that does not exist.
        const auto* order = qobject_cast<const QSortFilterProxyModel*>(Results());
        const QModelIndex shown = Results()->index(row, 0);
        const int raceRow = order ? order->mapToSource(shown).row() : row;
        return editor->Race().Boats().at(static_cast<size_t>(raceRow));
    }
    // Display-role text of one cell of the results grid, in the grid's current sort order.
    QString Shown(int row, int column) const {
        return Results()->index(row, column).data().toString();
    }
    QStringList ColumnTexts(int column) const {
        QStringList texts;
        for (int r = 0; r < Results()->rowCount(); ++r) texts << Shown(r, column);
        return texts;
    }
    // Presses a shortcut where the user is: in the results grid.
    void Press(QKeyCombination keys) {
        // Focus goes into the results grid first. The editor's shortcuts are bound to the editor
        // and its children, so the key must land on a widget inside it.
        ResultsView()->setFocus();
        QTest::keyClick(ResultsView(), keys.key(), keys.keyboardModifiers());
    }
    void ClickCell(QTableView* grid, const QModelIndex& index) {
        // Scrolling first matters because the visual rectangle of a cell outside the viewport lies
        // outside it, and the click would then miss the cell.
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }
    // Opens the Finish cell of a row with F2, types a date and time over it as written and, unless
    // told otherwise, confirms with Enter.
    void TypeFinish(int row, const QString& text, bool confirm = true) {
        // The cell is clicked only when it is not already current. F2 then opens the editor on
        // this cell. The delegate's QLineEdit is reached through indexWidget. With confirm false,
        // the editor stays open with the text typed but not stored, which several tests rely on.
        const QModelIndex cell = Results()->index(row, Boats::Finish);
        if (ResultsView()->currentIndex() != cell) ClickCell(ResultsView(), cell);
        QTest::keyClick(ResultsView(), Qt::Key_F2);
        auto* edit = qobject_cast<QLineEdit*>(ResultsView()->indexWidget(cell));
        QVERIFY(edit);
        // The editor opens with the whole date and time selected: typing replaces it.
        QCOMPARE(edit->selectedText(), edit->text());
        QTest::keyClicks(edit, text);
        if (!confirm) return;
        // Return commits the text and moves the current cell. processEvents lets the stored value
        // and the move settle before the caller checks the grid.
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Types over a race field as a user does and leaves it with Enter.
    static void TypeInto(QLineEdit* field, const QString& text) {
        // selectAll makes the typed text replace the whole field. Return commits it, and
        // processEvents lets the field's handling of the new value run before any check.
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Types into a grid's current cell as a user does: the first key opens the editor, Enter
    // confirms (the delegate stores the value once the key is handled).
    static void Type(QTableView* grid, const QString& text) {
        // The first character goes to the grid itself, which opens the cell editor with that
        // character in it. Focus has then moved to the editor, so the remaining characters and
        // Return go there. For example, "2.5" is sent as "2" to the grid and ".5" to the editor.
        QTest::keyClicks(grid, text.left(1));
        QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Adds boats from a collection through "Add"; `pick` plays the user in the dialog.
    void AddBoats(const std::vector<std::string>& collection,
                  std::function<bool(TSelectBoats&)> pick) {
        // Writes the collection as fleet.json and adds its path to the fake prompts' file names
        // before pressing Ctrl+A, so that Add's file request has an answer. `pick` then drives the
        // selection dialog. As the tests use it, returning true accepts the dialog and returning
        // false cancels it.
        prompts->fileNames << WriteFile("fleet.json", testing::Collection(collection));
        prompts->pickBoats = std::move(pick);
        Press(Qt::CTRL | Qt::Key_A);
    }
    // Space toggles the mark on the current row. Pressing it on a boat that is already marked
    // takes the mark off, which the second AddBoats call in boatsAreAddedThroughTheDialog depends
    // on.
    static void PressSpaceOn(TSelectBoats& dialog, int row) {
        auto* grid = dialog.findChild<QTableView*>("boatsView");
        grid->setCurrentIndex(grid->model()->index(row, 0));
        QTest::keyClick(grid, Qt::Key_Space);
    }

private slots:
    // Runs before every test function, so no slot sees the files or answers of another.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        prompts = std::make_unique<FakePrompts>();
    }
    // The order matters: the testers watch the editor's models, and the editor holds a reference
    // to the prompts.
    void cleanup() {
        modelTesters.clear();
        editor.reset();
        prompts.reset();
    }

    // Checks the toolbar's layout, the order of its actions with their captions, tool tips and
    // shortcuts, and that every shortcut is bound to the editor and its children.
    void toolbarOnTheLeftWithTheRaceAndResultsActions() {
        Open({});
        QCOMPARE(ToolBar()->orientation(), Qt::Vertical);
        QCOMPARE(ToolBar()->geometry().left(), 0);
        QVERIFY(ToolBar()->geometry().right() < Splitter()->geometry().left());
        const struct {
            const char* name;
            const char *caption, *hint;
            QList<QKeySequence> shortcuts;
        } expected[] = {
            {"saveAction", "Save", "Saves the race", {QKeySequence("Ctrl+S")}},
            {"saveAsAction", "Save As", "Save race with a new name", {QKeySequence("Ctrl+Alt+S")}},
            {"cancelAction", "Cancel", "Cancel edits", {}},
            {"undoAction", "Undo", "Undo", {QKeySequence("Ctrl+Z")}},
            {"redoAction", "Redo", "Redo", {QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}},
            {"scoreAction", "Score", "Calculate Corrected Times", {QKeySequence("Ctrl+T")}},
            {"addBoatsAction", "Add", "Add boats to the race", {QKeySequence("Ctrl+A")}},
            {"compareAction", "Compare", "Compare the scoring methods on this race", {}},
            {"exportResultsAction",
             "Export results…",
             "Export the scored results as CSV, HTML or PDF",
             {}},
            {"printAction", "Print…", "Print the scored results", {QKeySequence("Ctrl+P")}},
        };
        QList<QAction*> shown = ToolBar()->actions();
        // The toolbar holds seven race actions, a separator, and then the three results actions.
        // Removing the separator lines `shown` up with `expected`, so index i compares the same
        // action in both.
        QVERIFY(shown[7]->isSeparator());  // the race's actions, then its results'
        shown.removeAt(7);
        QCOMPARE(shown.size(), 10);
        for (size_t i = 0; i < std::size(expected); ++i) {
            QAction* action = Act(expected[i].name);
            QCOMPARE(shown[static_cast<int>(i)], action);
            QCOMPARE(action->text(), expected[i].caption);
            QCOMPARE(action->toolTip(), expected[i].hint);
            QCOMPARE(action->shortcuts(), expected[i].shortcuts);
            QCOMPARE(action->shortcutContext(), Qt::WidgetWithChildrenShortcut);
        }
        // Found by their role, each of its own kind.
        QCOMPARE(editor->findChild<QTableView*>("resultsView"), ResultsView());
        QCOMPARE(editor->findChild<QTableView*>("legsView"), LegsView());
        // Different cache keys show that Export has an icon of its own rather than reusing Save's.
        QVERIFY(Act("exportResultsAction")->icon().cacheKey() !=
                Act("saveAction")->icon().cacheKey());

        // A further action goes below them and its shortcut works in this window.
        QAction extra("Export", nullptr);
        // The action has no parent and lives on the stack until the slot ends. Ctrl+E reaching it
        // through Press shows that AddToolbarAction makes its shortcut work inside this editor
        // window.
        extra.setShortcut(QKeySequence("Ctrl+E"));
        QSignalSpy triggered(&extra, &QAction::triggered);
        editor->AddToolbarAction(&extra);
        QCOMPARE(ToolBar()->actions().last(), &extra);
        Press(Qt::CTRL | Qt::Key_E);
        QCOMPARE(triggered.size(), 1);
    }

    void aNewRaceIsSavedUnderANameAndScoredOnceItHasABoat() {
        // An empty path opens an untitled race. Save is disabled with nothing to save, and Score
        // is disabled with no file and no boats. The "[*]" in the title is Qt's placeholder for
        // the modified mark.
        Open({});
        QCOMPARE(editor->windowTitle(), "Untitled[*]");
        QVERIFY(editor->FileName().isEmpty());
        QVERIFY(!Act("saveAction")->isEnabled());
        QVERIFY(!Act("cancelAction")->isEnabled());
        QVERIFY(!Act("scoreAction")->isEnabled());
        QVERIFY(Act("saveAsAction")->isEnabled());
        QVERIFY(Act("addBoatsAction")->isEnabled());
        QCOMPARE(Results()->rowCount(), 0);
        QCOMPARE(LegsModel()->rowCount(), 0);

        // keyClicks sends keys to the field directly, without Enter. The race already counts as
        // modified, and Save is enabled, before anything is stored.
        QTest::keyClicks(NameField(), "Evening race");
        QVERIFY(editor->Modified());
        QVERIFY(editor->isWindowModified());
        QVERIFY(Act("saveAction")->isEnabled());
        QVERIFY(!Act("scoreAction")->isEnabled());

        // Save without a name is Save As.
        const QString path = dir->filePath("evening.xml");
        // Saving a race without a file name goes through Save As. Its one file request proposes
        // the race's name as the file name, here "Evening race.xml". The window title then carries
        // the path, and SavedAs reports that path once.
        prompts->fileNames << path;
        QSignalSpy savedAs(editor.get(), &TGetRace::SavedAs);
        Press(Qt::CTRL | Qt::Key_S);
        QCOMPARE(prompts->fileRequests.size(), 1u);
        QCOMPARE(prompts->fileRequests[0].title, "Save race as...");
        QCOMPARE(prompts->fileRequests[0].filter, "xml files (*.xml)");
        QCOMPARE(prompts->fileRequests[0].defaultSuffix, "xml");
        QCOMPARE(QFileInfo(prompts->fileRequests[0].defaultName).fileName(), "Evening race.xml");
        QCOMPARE(editor->windowTitle(), "Race " + path + "[*]");
        QCOMPARE(savedAs.size(), 1);
        QCOMPARE(savedAs[0][0].toString(), path);
        QVERIFY(!editor->Modified());
        QVERIFY(!Act("scoreAction")->isEnabled());  // no boats yet

        AddBoats({Fleet()[0]}, [](TSelectBoats& dialog) {
            PressSpaceOn(dialog, 0);
            return true;
        });
        QCOMPARE(Results()->rowCount(), 1);
        QVERIFY(!Act("scoreAction")->isEnabled());  // unsaved
        Press(Qt::CTRL | Qt::Key_S);
        // The count is two: one request from Save As and one from Add's open dialog. This second
        // Ctrl+S asked for no name because the race now has a file. Score becomes enabled only
        // once the race is saved, has a boat, and has no unsaved changes.
        QCOMPARE(prompts->fileRequests.size(), 2u);  // the open dialog of Add; no other save
        QVERIFY(!editor->Modified());
        QVERIFY(Act("scoreAction")->isEnabled());

        // Saved and read again: the window shows what it saved.
        Open(path);
        // Opening the saved file again shows that the name and the added boat survived the round
        // trip through the file.
        QCOMPARE(NameField()->text(), "Evening race");
        QCOMPARE(ColumnTexts(Boats::YachtName), QStringList{"Kestrel"});
    }

    void theRaceFieldsShowAndEditTheRace_data() {
        QTest::addColumn<QString>("example");
        QTest::addColumn<QString>("scoring");
        QTest::addColumn<QString>("distance");
        QTest::addColumn<bool>("boatIW");
        // Each row names an example race file and what the scoring box, distance field and
        // boat-wind check box are expected to show for it. All three files share the name and
        // start time checked below.
        QTest::newRow("constructed course") << "course.xml"
                                            << "None"
                                            << "" << false;
        QTest::newRow("windward/leeward") << "predefined.xml"
                                          << "Windward/Leeward"
                                          << "8.4" << false;
        QTest::newRow("boats' own wind") << "boatiw.xml"
                                         << "None"
                                         << "" << true;
    }
    void theRaceFieldsShowAndEditTheRace() {
        QFETCH(QString, example);
        QFETCH(QString, scoring);
        QFETCH(QString, distance);
        QFETCH(bool, boatIW);
        Open(ExampleRace(example));
        QCOMPARE(NameField()->text(), "Synthetic race 2");
        QCOMPARE(NameField()->maxLength(), 100);
        QCOMPARE(StartField()->text(), "15/06/2024 13:05:00");
        QCOMPARE(ScoringField()->currentText(), scoring);
        QCOMPARE(DistanceField()->text(), distance);
        QCOMPARE(BoatWindCheck()->isChecked(), boatIW);
        QVERIFY(!editor->Modified());

        // A later start shortens every elapsed time; the box and the start are saved.
        const QString elapsed = Shown(0, Boats::Elapsed);
        // The elapsed times are compared as text. This works because they have a fixed width, as
        // in "  01:55:05", so the string order is the time order. "13:15" gives only a time, and
        // the race's date is kept.
        TypeInto(StartField(), "13:15");
        QCOMPARE(StartField()->text(), "15/06/2024 13:15:00");
        QVERIFY(Shown(0, Boats::Elapsed) < elapsed);
        // The click lands 8 pixels in from the left, at half the height, where the check box's
        // indicator is drawn.
        QTest::mouseClick(BoatWindCheck(), Qt::LeftButton, {},
                          QPoint(8, BoatWindCheck()->height() / 2));
        QCOMPARE(BoatWindCheck()->isChecked(), !boatIW);
        QVERIFY(editor->Modified());
        Press(Qt::CTRL | Qt::Key_S);
        pugi::xml_document saved;
        QVERIFY(saved.load_file(QFile::encodeName(editor->FileName()).constData()));
        // After the toggle, the saved "useboatiw" attribute is the opposite of the row's starting
        // state. The start is written in the ISO form with milliseconds and a trailing Z.
        QCOMPARE(saved.document_element().attribute("useboatiw").value(),
                 std::string(boatIW ? "0" : "1"));
        QCOMPARE(saved.document_element().attribute("start").value(),
                 std::string("2024-06-15T13:15:00.000Z"));
    }

    void aNewRaceStartsWithoutAStartTime() {
        // Moving focus into the start field and out again must neither fill in a start time nor
        // mark the race as modified.
        Open({});
        QCOMPARE(StartField()->text().trimmed(), "");
        // Passing through the field sets nothing.
        StartField()->setFocus();
        NameField()->setFocus();
        QCOMPARE(StartField()->text().trimmed(), "");
        QVERIFY(!editor->Modified());

        // Fourteen digits with no separators are read as day, month, year, hour, minute and
        // second. This one becomes 15/06/2024 13:05:00.
        TypeInto(StartField(), "15062024130500");
        QCOMPARE(StartField()->text(), "15/06/2024 13:05:00");
        QCOMPARE(*editor->Race().Race().Start, At(13, 5, 0));
        QVERIFY(editor->Modified());
    }

    void boatsAreAddedThroughTheDialog() {
        // The race has Kestrel finishing at 14:10 and Heron at 14:20. The collection holds Kestrel
        // again under the same number but in capitals, plus Merlin and Osprey.
        Open(WriteRace("race.xml", {{Fleet()[0], At(14, 10, 0)}, {Fleet()[1], At(14, 20, 0)}}));
        // Kestrel again in capitals (the same boat), and two boats not yet in the race.
        const std::string kestrel = Boat(0, "KESTREL");
        // `marked` captures the dialog's selection before any key is pressed, showing which boats
        // started marked. Space on row 2 then marks Osprey. Merlin stays unmarked and is not
        // added, and Kestrel is not added a second time.
        std::vector<std::string> marked;
        AddBoats({kestrel, Fleet()[2], Fleet()[3]}, [&](TSelectBoats& dialog) {
            marked = dialog.SelectedRMS();
            PressSpaceOn(dialog, 2);  // Osprey
            return true;
        });
        QCOMPARE(prompts->fileRequests.size(), 1u);
        QCOMPARE(prompts->fileRequests.back().title, "Select RMS file");
        QCOMPARE(prompts->fileRequests.back().filter, "JSON files (*.json);;RMS files (*.rms)");
        QCOMPARE(prompts->fileRequests.back().defaultSuffix, "rms");
        // The race's boat started marked, whatever the letter case.
        QCOMPARE(marked, std::vector<std::string>{kestrel});
        QCOMPARE(ColumnTexts(Boats::YachtName), (QStringList{"Kestrel", "Heron", "Osprey"}));
        // Kestrel keeps its finish time and takes the collection's certificate.
        QCOMPARE(Shown(0, Boats::Finish), "+0 14:10:00");
        // The existing Kestrel row keeps its finish time, but its certificate is replaced by the
        // collection's record in capitals.
        QCOMPARE(BoatAt(0).Result.RMS, kestrel);
        QCOMPARE(Shown(2, Boats::Finish), "");
        QVERIFY(editor->Modified());

        // Unmarking a boat of the race does not take it out.
        AddBoats({kestrel}, [](TSelectBoats& dialog) {
            // Space takes the mark off Kestrel, and the dialog is accepted only if nothing is left
            // marked. The race still has three boats, so unmarking never removes a boat.
            PressSpaceOn(dialog, 0);
            return dialog.SelectedRMS().empty();
        });
        QCOMPARE(Results()->rowCount(), 3);

        // Cancel adds nothing; neither does a collection that does not load.
        const QStringList before = GridTexts(*Results());
        // All four boats are marked and the dialog is then cancelled, so the grid must read
        // exactly as before.
        AddBoats(Fleet(), [](TSelectBoats& dialog) {
            for (int row = 0; row < 4; ++row) PressSpaceOn(dialog, row);
            return false;
        });
        QCOMPARE(GridTexts(*Results()), before);
        // This path was never written. The load fails with one error that names the file, and the
        // grid is unchanged.
        prompts->fileNames << dir->filePath("missing.json");
        Press(Qt::CTRL | Qt::Key_A);
        QCOMPARE(prompts->errors.size(), 1);
        QVERIFY2(prompts->errors[0].contains("missing.json"), qPrintable(prompts->errors[0]));
        QCOMPARE(GridTexts(*Results()), before);
    }

    void typingAFinishTime() {
        // The start is 13:00, so a finish typed as 14:55:05 gives an elapsed time of 01:55:05.
        // "+0" shows that the finish is on the start's day. Score stays disabled until the change
        // is saved.
        Open(WriteRace("race.xml", {{Fleet()[0], std::nullopt}, {Fleet()[1], At(14, 0, 0)}}));
        TypeFinish(0, "15/06/2024 14:55:05");
        QCOMPARE(Shown(0, Boats::Finish), "+0 14:55:05");
        QCOMPARE(Shown(0, Boats::Elapsed), "  01:55:05");
        QVERIFY(editor->Modified());
        QVERIFY(Act("saveAction")->isEnabled());
        QVERIFY(!Act("scoreAction")->isEnabled());
        // Enter went on to the next boat's finish.
        QCOMPARE(ResultsView()->currentIndex(), Results()->index(1, Boats::Finish));

        // The next day, and a finish before the start, in red, also while highlighted.
        TypeFinish(1, "16/06/2024 01:02:03");
        // A finish on the next day shows "+1". A finish before the start is shown with its full
        // date in red and has no elapsed time.
        QCOMPARE(Shown(1, Boats::Finish), "+1 01:02:03");
        TypeFinish(1, "15/06/2024 12:00:00");
        const QModelIndex early = Results()->index(1, Boats::Finish);
        QCOMPARE(early.data().toString(), "15/06/2024 12:00:00");
        QCOMPARE(early.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        QCOMPARE(Shown(1, Boats::Elapsed), "");
        ResultsView()->setCurrentIndex(early);
        // The pixel is sampled 3 pixels in from the top-right corner of the cell while the cell is
        // selected. This checks that the red still shows under the selection highlight.
        const QImage shown = testing::Shown(ResultsView()->viewport());
        const QColor highlighted =
            shown.pixelColor(ResultsView()->visualRect(early).topRight() + QPoint(-3, 3));
        QVERIFY2(Red(highlighted), qPrintable(highlighted.name()));

        // Saved, the finish times are in the file.
        Press(Qt::CTRL | Qt::Key_S);
        // Reopening reads the finish times back from the file, in the file's row order.
        Open(editor->FileName());
        QCOMPARE(ColumnTexts(Boats::Finish), (QStringList{"+0 14:55:05", "15/06/2024 12:00:00"}));
    }

    // What is typed is what the file holds, in every common way of writing it.
    void typedTimesAreStoredExactly_data() {
        QTest::addColumn<bool>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Each case types `typed` into the finish cell, or into the start field when `start` is
        // set, and expects `stored` in the file. The race starts at 13:00 on 15 June 2024. So
        // "01:02:03", which is earlier than the start, is stored on 16 June. "+1 00:10:00" counts
        // days from the start. A start typed as "10:30" stays on 15 June.
        const struct {
            bool start;
            const char *typed, *stored;
        } cases[] = {
            {false, "14/09/2024 12:50:07", "2024-09-14T12:50:07.000Z"},
            {false, "14/09/2024 13:15:42", "2024-09-14T13:15:42.000Z"},
            {false, "13:06:10", "2024-06-15T13:06:10.000Z"},
            {false, "01:02:03", "2024-06-16T01:02:03.000Z"},
            {false, "16.6.24 9:05:03", "2024-06-16T09:05:03.000Z"},
            {false, "2024-06-15 14:00", "2024-06-15T14:00:00.000Z"},
            {false, "15062024145505", "2024-06-15T14:55:05.000Z"},
            {false, "+1 00:10:00", "2024-06-16T00:10:00.000Z"},
            {true, "15/08/2023 10:30:00", "2023-08-15T10:30:00.000Z"},
            {true, "1-7-2024 9:00", "2024-07-01T09:00:00.000Z"},
            {true, "10:30", "2024-06-15T10:30:00.000Z"},
        };
        // Each row is named after the typed text, so a failure report shows which way of writing
        // failed.
        for (const auto& c : cases) {
            QTest::newRow(c.typed) << c.start << QString(c.typed) << QString(c.stored);
        }
    }
    void typedTimesAreStoredExactly() {
        QFETCH(bool, start);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // The race has one boat with no finish. Typing must raise no error, and after Ctrl+S the
        // value is read from the start attribute of the root element or from the finish attribute
        // of the first boat.
        Open(WriteRace("race.xml", {{Fleet()[0], std::nullopt}}));
        if (start) {
            TypeInto(StartField(), typed);
        } else {
            TypeFinish(0, typed);
        }
        QVERIFY2(prompts->errors.isEmpty(), qPrintable(prompts->errors.join('\n')));
        Press(Qt::CTRL | Qt::Key_S);
        pugi::xml_document saved;
        QVERIFY(saved.load_file(QFile::encodeName(editor->FileName()).constData()));
        const pugi::xml_node race = saved.document_element();
        const pugi::xml_node boat = race.child("boats").child("boat");
        QCOMPARE(
            QString(start ? race.attribute("start").value() : boat.attribute("finish").value()),
            stored);
    }

    // What cannot be read is refused at once with the reason, and the old value stays.
    void whatCannotBeReadIsRefusedOnTheSpot() {
        // June has 30 days, so "31/06/2024" is refused at once. The error gives the reason, the
        // old finish "+0 14:10:00" stays, and nothing counts as modified.
        Open(WriteRace("race.xml", {{Fleet()[0], At(14, 10, 0)}}));
        TypeFinish(0, "31/06/2024 14:00:00");
        QCOMPARE(prompts->errors.size(), 1);
        QVERIFY2(prompts->errors[0].contains("day 31 is not in that month"),
                 qPrintable(prompts->errors[0]));
        QCOMPARE(Shown(0, Boats::Finish), "+0 14:10:00");
        QVERIFY(!editor->Modified());

        // "25:00" is refused in the start field in the same way, and the field shows the stored
        // start again.
        TypeInto(StartField(), "25:00");
        QCOMPARE(prompts->errors.size(), 2);
        QVERIFY2(prompts->errors[1].contains("there is no hour 25"),
                 qPrintable(prompts->errors[1]));
        QCOMPARE(StartField()->text(), "15/06/2024 13:00:00");
        QVERIFY(!editor->Modified());

        // A distance in the user's decimal separator, or with a point; a comma where the user's
        // separator is a point is refused at once, not at Save.
        TypeInto(DistanceField(), "8,7");
        // Under the default C locale the separator is a point, so "8,7" is refused and the field
        // is left empty, while "8.7" is accepted. Under German formatting "9,25" is accepted, and
        // the file still stores "9.25" with a point.
        QCOMPARE(prompts->errors.size(), 3);
        QCOMPARE(prompts->errors[2], "'8,7' is not a number");
        QCOMPARE(DistanceField()->text(), "");
        TypeInto(DistanceField(), "8.7");
        QCOMPARE(prompts->errors.size(), 3);
        QCOMPARE(DistanceField()->text(), "8.7");
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TypeInto(DistanceField(), "9,25");
        QCOMPARE(prompts->errors.size(), 3);
        Press(Qt::CTRL | Qt::Key_S);
        // The default locale is set back to C after saving, because QLocale::setDefault affects
        // the whole process and would otherwise carry into the following test functions.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(prompts->errors.size(), 3);
        pugi::xml_document saved;
        QVERIFY(saved.load_file(QFile::encodeName(editor->FileName()).constData()));
        QCOMPARE(saved.document_element().attribute("distance").value(), std::string("9.25"));
    }

    // Ctrl+S while the finish is still being typed saves what is typed.
    void aFinishBeingTypedIsSavedByCtrlS() {
        // The finish stays in the open cell editor, and Ctrl+S is sent to that editor. The save
        // must commit "14:30:15" on the race day first, leaving the race unmodified.
        Open(WriteRace("race.xml", {{Fleet()[0], std::nullopt}}));
        TypeFinish(0, "14:30:15", false);
        QVERIFY(Act("saveAction")->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!editor->Modified());
        pugi::xml_document saved;
        QVERIFY(saved.load_file(QFile::encodeName(editor->FileName()).constData()));
        QCOMPARE(saved.document_element().child("boats").child("boat").attribute("finish").value(),
                 std::string("2024-06-15T14:30:15.000Z"));
    }

    // Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y) walk the race officer's edits back and forth, each
    // button naming its step; the caption's mark follows, a save keeps the steps, and Cancel
    // returns to the saved file.
    void undoAndRedoWalkTheEditsBackAndForth() {
        Open(WriteRace("race.xml", {{Fleet()[0], At(14, 10, 0)}, {Fleet()[1], std::nullopt}}));
        // The file as first written. This is compared with the file after saving, and with the
        // file after Cancel.
        const QByteArray file = testing::Content(editor->FileName());
        // A snapshot of everything the three edits touch: the race name, both finish times and the
        // number of rows. Comparing whole tuples catches an undo step that changes the wrong
        // field.
        const auto race = [this] {
            return std::tuple{NameField()->text(), BoatAt(0).Result.Finish, BoatAt(1).Result.Finish,
                              Results()->rowCount()};
        };
        std::vector<decltype(race())> states{race()};
        TypeFinish(0, "14:20:05");
        states.push_back(race());
        TypeInto(NameField(), "Evening race");
        states.push_back(race());
        TypeFinish(1, "15.6.2024 14:31");
        states.push_back(race());
        // The undo button names the last step. Here that is the finish of the boat in row 1,
        // identified by its sail number.
        QCOMPARE(Act("undoAction")->toolTip(), "Undo Finish of " + Shown(1, Boats::SailNo));
        QVERIFY(editor->isWindowModified());

        // Walks back from the last snapshot: i goes 3, 2, 1, and after each Ctrl+Z the race must
        // equal states[i - 1]. The condition i > 0 stops the loop before the unsigned index would
        // wrap below zero.
        for (size_t i = states.size() - 1; i > 0; --i) {
            Press(Qt::CTRL | Qt::Key_Z);
            QCOMPARE(race(), states[i - 1]);
        }
        // With every step undone, Undo is disabled and the modified mark is cleared, because the
        // race is back at its state as opened. The redo button then names the first step.
        QVERIFY(!Act("undoAction")->isEnabled());
        QVERIFY(!editor->isWindowModified());
        QCOMPARE(Act("redoAction")->toolTip(), "Redo Finish of " + Shown(0, Boats::SailNo));
        Press(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
        QCOMPARE(race(), states[1]);
        Press(Qt::CTRL | Qt::Key_Y);
        QCOMPARE(race(), states[2]);
        QVERIFY(editor->isWindowModified());

        // Saved: the steps stay, and undoing one makes the race modified again.
        Press(Qt::CTRL | Qt::Key_S);
        // Saving clears the mark but keeps the steps. Undoing after the save makes the race
        // modified again, and Cancel, answered Yes, returns to the saved state states[2] without
        // writing the file.
        QVERIFY(!editor->isWindowModified());
        const QByteArray saved = testing::Content(editor->FileName());
        QVERIFY(saved != file);
        Press(Qt::CTRL | Qt::Key_Z);
        QCOMPARE(race(), states[1]);
        QVERIFY(editor->isWindowModified());
        prompts->yesNoAnswers = {true};
        Act("cancelAction")->trigger();
        QCOMPARE(race(), states[2]);
        QVERIFY(!editor->isWindowModified());
        QCOMPARE(testing::Content(editor->FileName()), saved);
    }

    // What is typed and not stored yet is a change, as the user sees it: Save and Cancel, the
    // caption marked, no Score; Escape takes it back, and so does typing the stored value.
    void typingNotYetStoredIsAChange() {
        // `changed` and `unchanged` check every sign together: the race's Modified state, the
        // window's mark, Save, Cancel, Score and Export. One enabled in the wrong state fails the
        // whole check.
        Open(WriteRace("race.xml", {{Fleet()[0], At(14, 10, 0)}}));
        const auto changed = [this] {
            return editor->Modified() && editor->isWindowModified() &&
                   Act("saveAction")->isEnabled() && Act("cancelAction")->isEnabled() &&
                   !Act("scoreAction")->isEnabled() && !Act("exportResultsAction")->isEnabled();
        };
        const auto unchanged = [this] {
            return !editor->Modified() && !editor->isWindowModified() &&
                   !Act("saveAction")->isEnabled() && !Act("cancelAction")->isEnabled() &&
                   Act("scoreAction")->isEnabled() && Act("exportResultsAction")->isEnabled();
        };
        QVERIFY(unchanged());

        NameField()->setFocus();
        // A character typed but not committed already counts as a change. Escape puts back "Spring
        // race", and every sign returns to unchanged.
        QTest::keyClicks(NameField(), "!");
        QVERIFY(changed());
        QTest::keyClick(NameField(), Qt::Key_Escape);
        QCOMPARE(NameField()->text(), "Spring race");
        QVERIFY(unchanged());

        // The same applies in a cell editor left open. Escape closes it, and processEvents lets
        // the grid drop the unstored value before the check.
        TypeFinish(0, "14:30:15", false);
        QVERIFY(changed());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        QCOMPARE(Shown(0, Boats::Finish), "+0 14:10:00");
        QVERIFY(unchanged());

        // The start as it is, written another way.
        TypeInto(StartField(), "13:00");
        // "13:00" is the start already stored, written another way. It counts as no change, and no
        // undo step is pushed.
        QCOMPARE(StartField()->text(), "15/06/2024 13:00:00");
        QVERIFY(unchanged());
        QCOMPARE(editor->Editing().UndoStack().count(), 0);
    }

    // Add (Ctrl+A) works wherever the focus is; in a cell editor Ctrl+A still selects its text.
    void ctrlAAddsBoatsFromAnywhere() {
        // Ctrl+A is pressed in each of the three race fields, and each press makes Add's file
        // request. No file name has been queued for these requests.
        Open(WriteRace("race.xml", {{Fleet()[0], std::nullopt}}));
        for (QLineEdit* field : {NameField(), StartField(), DistanceField()}) {
            field->setFocus();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        }
        QCOMPARE(prompts->fileRequests.size(), 3u);
        QCOMPARE(prompts->fileRequests.back().title, "Select RMS file");
        TypeFinish(0, "14:30:15", false);
        // In a cell editor, Ctrl+A must keep its usual meaning. The text is deselected first, so a
        // full selection afterwards can only come from Ctrl+A, and the file-request count must
        // stay at three.
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(cell);
        cell->deselect();
        QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(cell->selectedText(), "14:30:15");
        QCOMPARE(prompts->fileRequests.size(), 3u);
        QTest::keyClick(cell, Qt::Key_Escape);
    }

    // Save and Score notice that another program changed the race file since it was read.
    void aFileChangedByAnotherProgramIsNotOverwrittenUnasked() {
        const QString path = WriteRace("race.xml", {{Fleet()[0], At(14, 10, 0)}});
        Open(path);
        QTest::keyClicks(NameField(), " (mine)");
        // The other program's version is the saved file plus an XML comment. It is removed and
        // written again, so that the file on disk differs from what the editor read.
        const QByteArray theirs = Contents(path) + "<!-- protest 3 upheld -->\n";
        QFile::remove(path);
        WriteFile("race.xml", theirs);
        using Answer = UserPrompts::ChangedFileAnswer;

        // Cancel writes nothing; Reload shows the file as it now is.
        prompts->changedFileAnswers = {Answer::Cancel, Answer::Reload};
        Press(Qt::CTRL | Qt::Key_S);
        QCOMPARE(prompts->questions.size(), 1);
        QCOMPARE(prompts->questions[0], path +
                                            " was changed by another program since you opened "
                                            "it: overwrite, or reload?");
        QCOMPARE(Contents(path), theirs);
        QVERIFY(editor->Modified());
        Press(Qt::CTRL | Qt::Key_S);
        QCOMPARE(Contents(path), theirs);
        QVERIFY(!editor->Modified());
        QCOMPARE(NameField()->text(), "Spring race");

        // Changed again: Score asks too; Overwrite scores it.
        QFile::remove(path);
        // A trailing newline changes the file once more. Score must ask too, so the question count
        // reaches three, and Overwrite lets scoring write the file, which then carries the
        // QVRModuleVersion attribute.
        WriteFile("race.xml", theirs + "\n");
        prompts->changedFileAnswers = {Answer::Overwrite};
        Press(Qt::CTRL | Qt::Key_T);
        QCOMPARE(prompts->questions.size(), 3);
        QVERIFY2(prompts->errors.isEmpty(), qPrintable(prompts->errors.join('\n')));
        QVERIFY(Contents(path).contains("QVRModuleVersion"));
    }

    // A boat that is in the file twice stays twice, marked, with a warning when the race opens.
    void aBoatInTheFileTwiceIsKeptAndMarked() {
        const QString path =
            WriteRace("race.xml", {{Fleet()[0], At(14, 10, 0)}, {Fleet()[1], At(14, 20, 0)}});
        pugi::xml_document doc;
        QVERIFY(doc.load_file(QFile::encodeName(path).constData()));
        pugi::xml_node boats = doc.document_element().child("boats");
        // The copy of the first boat is appended at the end, so the file lists Kestrel, Heron and
        // Kestrel.
        boats.append_copy(boats.first_child());
        QVERIFY(doc.save_file(QFile::encodeName(path).constData()));
        QMdiArea area;
        TGetRace* race = TGetRace::CreateGet(area, path, *prompts);
        QVERIFY(race);
        // All three rows are kept, and a single error mentions "more than once". In column 1, the
        // first Kestrel row gets a background, Heron gets none, and the second Kestrel row carries
        // the warning as its tool tip.
        QCOMPARE(Results(*race)->rowCount(), 3);
        QCOMPARE(prompts->errors.size(), 1);
        QVERIFY2(prompts->errors[0].contains("more than once"), qPrintable(prompts->errors[0]));
        QVERIFY(Results(*race)->index(0, 1).data(Qt::BackgroundRole).isValid());
        QVERIFY(!Results(*race)->index(1, 1).data(Qt::BackgroundRole).isValid());
        QVERIFY(Results(*race)
                    ->index(2, 1)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains("more than once"));
    }

    // Ranks after scoring, boats without a valid finish after the ranked ones; an edit puts the
    // results out of date until the next score; a reopened scored race is in corrected order.
    void ranksAndResultsOutOfDate() {
        // Kestrel finishes at 14:10, Heron has no finish, Merlin finishes at 14:05 and Osprey at
        // 14:20. After scoring, three ranks are shown, and Heron is listed last as "no finish".
        Open(WriteRace("race.xml", {{Fleet()[0], At(14, 10, 0)},
                                    {Fleet()[1], std::nullopt},
                                    {Fleet()[2], At(14, 5, 0)},
                                    {Fleet()[3], At(14, 20, 0)}}));
        Press(Qt::CTRL | Qt::Key_T);
        QVERIFY2(prompts->errors.isEmpty(), qPrintable(prompts->errors.join('\n')));
        const int rank = Boats::Rank;
        QCOMPARE(Results()->headerData(rank, Qt::Horizontal).toString(), "Rank");
        QStringList ranks;
        for (int r = 0; r < Results()->rowCount(); ++r) {
            ranks << Results()->index(r, rank).data().toString();
        }
        QCOMPARE(ranks, (QStringList{"1", "2", "3", "no finish"}));
        QCOMPARE(Shown(3, Boats::YachtName), "Heron");
        QVERIFY(OutOfDateLabel()->isHidden());
        const int corrected = Boats::Corrected;
        // While the results are up to date, the Corrected column has no foreground colour of its
        // own.
        QVERIFY(!Results()->index(0, corrected).data(Qt::ForegroundRole).isValid());

        // Reopened: by corrected time again.
        const QStringList scored = ColumnTexts(Boats::YachtName);
        // Reopening the scored file must show the same order as scoring left it.
        Open(editor->FileName());
        QCOMPARE(ColumnTexts(Boats::YachtName), scored);

        // A finish changes: the results are out of date, greyed, with the line; also once saved.
        TypeFinish(0, "14:50:00");
        // After a finish edit, the out-of-date label shows, the corrected times are grey, and the
        // rank has a colour. Saving does not clear this. Only the next Score does.
        QVERIFY(OutOfDateLabel()->isVisible());
        QCOMPARE(Results()->index(0, corrected).data(Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(Qt::gray));
        QVERIFY(Results()->index(0, rank).data(Qt::ForegroundRole).isValid());
        Press(Qt::CTRL | Qt::Key_S);
        QVERIFY(OutOfDateLabel()->isVisible());
        Press(Qt::CTRL | Qt::Key_T);
        QVERIFY(OutOfDateLabel()->isHidden());
        QVERIFY(!Results()->index(0, corrected).data(Qt::ForegroundRole).isValid());
    }

    // With QVR_TEST_PICTURES set to a folder: the editor before and after scoring, with results
    // out of date, and the selection dialog with a search, to look at.
    void picturesToLookAt() {
        // Runs only when the environment variable names a folder. Otherwise the test is skipped,
        // and so it never fails on a machine without that folder.
        const QString folder = qEnvironmentVariable("QVR_TEST_PICTURES");
        if (folder.isEmpty()) QSKIP("QVR_TEST_PICTURES not set");
        // Pending events are processed so that layout and painting finish before the grab. A
        // failed save stops only this lambda, not the slot.
        const auto keep = [&folder](QWidget* widget, const QString& name) {
            QCoreApplication::processEvents();
            QVERIFY(widget->grab().save(QDir(folder).filePath(name)));
        };
        Open(ExampleRace());
        keep(editor.get(), "editor-before-scoring.png");
        Press(Qt::CTRL | Qt::Key_T);
        keep(editor.get(), "editor-scored.png");
        TypeFinish(0, "15:30:00");
        keep(editor.get(), "editor-out-of-date.png");
        AddBoats({Fleet()[0], Fleet()[1], Fleet()[2], Fleet()[3], Boat(4, "Kestrel II")},
                 [&](TSelectBoats& dialog) {
                     dialog.show();
                     QTest::keyClicks(dialog.findChild<QLineEdit*>("searchField"), "kes");
                     PressSpaceOn(dialog, 0);
                     keep(&dialog, "selection-dialog-search.png");
                     return false;
                 });
    }

    // A scoring code is picked from the "Code" drop-down with the keys, redress points typed for
    // RDG only; both are saved on the boats.
    void scoringCodesArePickedAndSaved() {
        // Kestrel finishes at 14:30 and Heron has no finish.
        const QString path =
            WriteRace("codes.xml", {{Fleet()[0], At(14, 30, 0)}, {Fleet()[1], {}}});
        Open(path);
        // Opens the Code cell's drop-down with F2, checks that the list begins with an empty entry
        // (no code) and ends with "RDG", presses the given key `presses` times, and confirms with
        // Return.
        const auto pick = [&](int row, int key, int presses) {
            const QModelIndex cell = Results()->index(row, Boats::Code);
            ClickCell(ResultsView(), cell);
            QTest::keyClick(ResultsView(), Qt::Key_F2);
            auto* combo = qobject_cast<QComboBox*>(ResultsView()->indexWidget(cell));
            QVERIFY(combo);
            QCOMPARE(combo->itemText(0), QString());
            QCOMPARE(combo->itemText(combo->count() - 1), QString("RDG"));
            for (int i = 0; i < presses; ++i) QTest::keyClick(combo, Qt::Key(key));
            QTest::keyClick(combo, Qt::Key_Return);
            QCoreApplication::processEvents();
        };
        // Points may be edited only while the boat's code is RDG, so this flag tracks the code
        // picked.
        const auto pointsEditable = [&](int row) {
            return bool(Results()->index(row, Boats::Points).flags() & Qt::ItemIsEditable);
        };
        QVERIFY(!pointsEditable(0));
        // Two presses of Down from no code pass through DNC to DNS. End goes to the last entry,
        // RDG, which makes Points editable, and 2.5 is typed there.
        pick(1, Qt::Key_Down, 2);  // none, DNC, DNS
        QCOMPARE(Shown(1, Boats::Code), QString("DNS"));
        QVERIFY(!pointsEditable(1));
        pick(0, Qt::Key_End, 1);
        QCOMPARE(Shown(0, Boats::Code), QString("RDG"));
        QVERIFY(pointsEditable(0));
        ClickCell(ResultsView(), Results()->index(0, Boats::Points));
        Type(ResultsView(), "2.5");
        QCOMPARE(BoatAt(0).Result.Points, 2.5);
        QVERIFY(Act("saveAction")->isEnabled());

        const QString folder = qEnvironmentVariable("QVR_TEST_PICTURES");
        if (!folder.isEmpty()) {
            QVERIFY(editor->grab().save(QDir(folder).filePath("editor-codes.png")));
        }
        Press(Qt::CTRL | Qt::Key_S);
        QVERIFY(!Act("saveAction")->isEnabled());
        pugi::xml_document saved;
        // The saved file holds code and points on Kestrel. Heron has DNS, no points and no finish
        // attribute.
        QVERIFY(saved.load_file(QFile::encodeName(path).constData()));
        const pugi::xml_node kestrel = saved.document_element().child("boats").child("boat");
        const pugi::xml_node heron = kestrel.next_sibling("boat");
        QCOMPARE(kestrel.attribute("code").value(), "RDG");
        QCOMPARE(kestrel.attribute("points").value(), "2.5");
        QCOMPARE(heron.attribute("code").value(), "DNS");
        QVERIFY(heron.attribute("points").empty());
        QVERIFY(heron.attribute("finish").empty());

        // Back to none: the attribute goes.
        pick(1, Qt::Key_Home, 1);
        // Home goes back to the empty entry, and once saved the code attribute is gone from Heron.
        QCOMPARE(Shown(1, Boats::Code), QString());
        Press(Qt::CTRL | Qt::Key_S);
        QVERIFY(saved.load_file(QFile::encodeName(path).constData()));
        QVERIFY(saved.document_element()
                    .child("boats")
                    .child("boat")
                    .next_sibling("boat")
                    .attribute("code")
                    .empty());
    }

    // Cancel under a sorted column brings the rows back in that order.
    void cancelUnderASortedColumnKeepsTheOrder() {
        Open(WriteRace("race.xml", {{Fleet()[0], At(14, 10, 0)},
                                    {Fleet()[1], At(14, 20, 0)},
                                    {Fleet()[2], At(14, 5, 0)}}));
        // The Yacht Name column is frozen, so its title is clicked in the frozen view's header.
        // Sorting puts Heron, Kestrel and Merlin in that order.
        QHeaderView* frozen = ResultsView()->FrozenView()->horizontalHeader();
        QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {},
                          QPoint(frozen->sectionViewportPosition(1) + 10, frozen->height() / 2));
        QCOMPARE(ColumnTexts(Boats::YachtName), (QStringList{"Heron", "Kestrel", "Merlin"}));
        // Row 1 is now Kestrel, whose finish changes. Row 0, Heron, is then deleted with two Yes
        // answers queued. Cancel must bring Heron back in the sorted position, together with
        // Kestrel's old finish.
        TypeFinish(1, "15:00:00");
        ClickCell(ResultsView(), Results()->index(0, Boats::Finish));
        prompts->yesNoAnswers = {true, true};
        QTest::keyClick(ResultsView(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(ColumnTexts(Boats::YachtName), (QStringList{"Kestrel", "Merlin"}));
        Act("cancelAction")->trigger();
        QCOMPARE(ColumnTexts(Boats::YachtName), (QStringList{"Heron", "Kestrel", "Merlin"}));
        QCOMPARE(Shown(1, Boats::Finish), "+0 14:10:00");
    }

    // Checks that scoring puts the boats in corrected-time order, colours the sorting column's
    // title, and shows the first boat's pictures.
    void scoringSortsByCorrectedTime() {
        Open(ExampleRace());
        QVERIFY(Act("scoreAction")->isEnabled());
        Press(Qt::CTRL | Qt::Key_T);
        QVERIFY(prompts->errors.isEmpty());
        QVERIFY(!editor->Modified());
        const int corrected = Boats::Corrected;
        double previous = 0;
        for (int r = 0; r < Results()->rowCount(); ++r) {
            // The edit role gives the corrected time as a number of seconds. Each row's value must
            // be at least the row before it, starting from zero.
            const double seconds = Results()->index(r, corrected).data(Qt::EditRole).toDouble();
            QVERIFY(seconds >= previous);
            previous = seconds;
            QVERIFY(!Shown(r, Boats::ImpliedWind).isEmpty());
            QVERIFY(!Shown(r, Boats::H20).isEmpty());
        }
        QCOMPARE(ResultsView()->currentIndex().row(), 0);
        // The "Corrected" title is blue, on screen too; the others are not.
        QCOMPARE(Results()
                     ->headerData(corrected, Qt::Horizontal, Qt::ForegroundRole)
                     .value<QBrush>()
                     .color(),
                 QColor(Qt::blue));
        QVERIFY(!Results()->headerData(0, Qt::Horizontal, Qt::ForegroundRole).isValid());
        // The corrected column is scrolled into view before the header is grabbed, so that its
        // section lies in the picture. `section` turns a column into its rectangle in the header's
        // viewport.
        QHeaderView* header = ResultsView()->horizontalHeader();
        const int elapsed = Boats::Elapsed;
        ResultsView()->scrollTo(Results()->index(0, corrected));
        const QImage titles = testing::Shown(header->viewport());
        const auto section = [header](int column) {
            return QRect(header->sectionViewportPosition(column), 0, header->sectionSize(column),
                         header->height());
        };
        QVERIFY(HasColour(titles, section(corrected), Blue));
        QVERIFY(!HasColour(titles, section(elapsed), Blue));

        // The first boat's scored curve, its polar with the course angles, its velocity.
        const TDrawFrame* frame = Frame();
        // The drawing frame follows the current row, which is row 0 after scoring. Its title is
        // "name sail number", its curve's CSV equals the boat's scored course vector, and the
        // velocity and polar belong to the same boat.
        QCOMPARE(frame->CurveGraphic()->Title,
                 (Shown(0, Boats::YachtName) + " " + Shown(0, Boats::SailNo)).toStdString());
        QCOMPARE(frame->CurveGraphic()->Curve->ToCSV(), BoatAt(0).Result.ConstructedCourseVector);
        QCOMPARE(frame->Velocity(), *BoatAt(0).Result.Velocity);
        QCOMPARE(frame->PolarDiagram()->YachtName, Shown(0, Boats::YachtName).toStdString());
        QCOMPARE(frame->TWAS(), (std::vector<double>{0, -180, -60, -300, -10, 0}));
        pugi::xml_document scored;
        QVERIFY(scored.load_file(QFile::encodeName(editor->FileName()).constData()));
        QCOMPARE(scored.document_element().attribute("QVRModuleVersion").value(),
                 std::string("1.4.0.10"));

        // Another row shows that boat; a click on another title sorts by it.
        ResultsView()->setCurrentIndex(Results()->index(3, 0));
        // Selecting row 3 switches the curve to that boat. Clicking the Elapsed title sorts the
        // grid by it, and the text order matches the time order because of the fixed-width format.
        // The colour then moves from Corrected to Elapsed.
        QCOMPARE(frame->CurveGraphic()->Curve->ToCSV(), BoatAt(3).Result.ConstructedCourseVector);
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(elapsed) + 10, header->height() / 2));
        QStringList sorted = ColumnTexts(Boats::Elapsed);
        QStringList expected = sorted;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(sorted, expected);
        QVERIFY(!Results()->headerData(corrected, Qt::Horizontal, Qt::ForegroundRole).isValid());
        QVERIFY(Results()->headerData(elapsed, Qt::Horizontal, Qt::ForegroundRole).isValid());
    }

    void allPurposeScoresEveryBoatOnItsOcCurve() {
        // Three boats with finishes. Two presses of Down move the scoring box from None to All
        // Purpose.
        Open(WriteRace("race.xml", {{Fleet()[0], At(14, 10, 0)},
                                    {Fleet()[1], At(14, 20, 0)},
                                    {Fleet()[2], At(14, 5, 0)}}));
        ScoringField()->setFocus();
        QTest::keyClick(ScoringField(), Qt::Key_Down);
        QTest::keyClick(ScoringField(), Qt::Key_Down);
        QCOMPARE(ScoringField()->currentText(), "All Purpose");
        DistanceField()->setFocus();
        // "x" is refused when Enter is handled, and the field is emptied. "7.5" is then typed
        // without Enter, and Ctrl+S saves it.
        QTest::keyClicks(DistanceField(), "x");
        QTest::keyClick(DistanceField(), Qt::Key_Return);
        QCoreApplication::processEvents();  // the field is stored once Enter is handled
        QCOMPARE(prompts->errors, QStringList{"'x' is not a number"});
        QCOMPARE(DistanceField()->text(), "");
        prompts->errors.clear();
        QTest::keyClicks(DistanceField(), "7.5");
        Press(Qt::CTRL | Qt::Key_S);
        Press(Qt::CTRL | Qt::Key_T);
        QVERIFY2(prompts->errors.isEmpty(), qPrintable(prompts->errors.join('\n')));

        pugi::xml_document scored;
        QVERIFY(scored.load_file(QFile::encodeName(editor->FileName()).constData()));
        // With All Purpose scoring, each boat's scored course vector must equal the CSV of its own
        // "OC" curve. The curve is built from its certificate.
        QCOMPARE(scored.document_element().attribute("type").value(), std::string("2"));
        QCOMPARE(scored.document_element().attribute("distance").value(), std::string("7.5"));
        for (const RaceBoat& raced : editor->Race().Boats()) {
            const auto boat = TQVRBoat::Create(raced.Result.RMS);
            QCOMPARE(raced.Result.ConstructedCourseVector, boat->Curve("OC").ToCSV());
        }
        QCOMPARE(DistanceField()->text(), "7.5");
        QCOMPARE(ScoringField()->currentText(), "All Purpose");
    }

    void theLegsGrid() {
        // WriteRace's three legs, so the rows are known. The fourth cell of each row is empty
        // because no wind speed was written.
        Open(WriteRace("race.xml", {{Fleet()[0], At(14, 10, 0)}}));
        QAbstractItemModel* legs = LegsModel();
        QStringList titles;
        for (int c = 0; c < legs->columnCount(); ++c) {
            titles << legs->headerData(c, Qt::Horizontal).toString();
        }
        QCOMPARE(titles, (QStringList{"Distance", "Course", "Wind\nDirection", "Wind\nSpeed",
                                      "Predefined\nCurve"}));
        QCOMPARE(GridTexts(*legs), (QStringList{"2.00|0.0°|10.0°||None", "2.00|180.0°|10.0°||None",
                                                "1.50|60.0°|10.0°||None"}));
        // Two-line titles are shown whole.
        QHeaderView* header = LegsView()->horizontalHeader();
        // The header must be at least two text lines tall, so that titles such as "Wind\nSpeed"
        // show whole.
        QVERIFY(header->height() >= 2 * header->fontMetrics().height());

        // Typing a wind speed; Enter goes on to the next cell.
        ClickCell(LegsView(), legs->index(1, Legs::WindSpeed));
        // A wind speed typed into row 1 is shown as "12.50000". Enter moves to the next column,
        // the predefined curve, rather than down a row.
        Type(LegsView(), "12.5");
        QCOMPARE(legs->index(1, Legs::WindSpeed).data().toString(), "12.50000");
        QCOMPARE(LegsView()->currentIndex(), legs->index(1, Legs::PDCourse));
        QVERIFY(editor->Modified());

        // The predefined curve from its list.
        QTest::keyClick(LegsView(), Qt::Key_F2);
        // The curve's drop-down has three entries. Down from "None" picks "Windward/Leeward".
        auto* list =
            qobject_cast<QComboBox*>(LegsView()->indexWidget(legs->index(1, Legs::PDCourse)));
        QVERIFY(list);
        QCOMPARE(list->count(), 3);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(legs->index(1, Legs::PDCourse).data().toString(), "Windward/Leeward");

        // A required value left empty is refused and says which.
        ClickCell(LegsView(), legs->index(0, Legs::Distance));
        // Backspace empties the Distance cell, and Return is refused with one error naming
        // "Distance". The cell keeps "2.00".
        QTest::keyClick(LegsView(), Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(prompts->errors.size(), 1);
        QVERIFY2(prompts->errors[0].contains("Distance"), qPrintable(prompts->errors[0]));
        QCOMPARE(legs->index(0, Legs::Distance).data().toString(), "2.00");

        // Insert puts a leg before the current one, Down on the last row one after it.
        ClickCell(LegsView(), legs->index(1, 0));
        // Insert on row 1 puts a blank leg at row 1 and keeps the current row there. Down on the
        // last row, row 3, appends a blank leg as row 4.
        QTest::keyClick(LegsView(), Qt::Key_Insert);
        QCOMPARE(legs->rowCount(), 4);
        QCOMPARE(GridTexts(*legs)[1], "0.00|0.0°|0.0°||None");
        QCOMPARE(LegsView()->currentIndex().row(), 1);
        ClickCell(LegsView(), legs->index(3, 0));
        QTest::keyClick(LegsView(), Qt::Key_Down);
        QCOMPARE(legs->rowCount(), 5);
        QCOMPARE(GridTexts(*legs)[4], "0.00|0.0°|0.0°||None");

        // Deleting asks.
        prompts->yesNoAnswers = {false, true};
        // The answers No, then Yes: the first Ctrl+Delete keeps row 4, the second deletes it, and
        // each asks "Delete record?".
        QTest::keyClick(LegsView(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(legs->rowCount(), 5);
        QTest::keyClick(LegsView(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(legs->rowCount(), 4);
        QCOMPARE(prompts->questions, (QStringList{"Delete record?", "Delete record?"}));

        // The course angles of the polar follow the saved legs.
        Press(Qt::CTRL | Qt::Key_S);
        // Four legs are saved, and the reopened polar shows four course angles taken from them.
        Open(editor->FileName());
        QCOMPARE(Frame()->TWAS(), (std::vector<double>{10, 0, -170, -50}));
    }

    void theResultsGrid() {
        // Kestrel, Heron and Merlin, all with finishes, so row 0 has no code and its Points cell
        // is not editable.
        Open(WriteRace("race.xml", {{Fleet()[0], At(14, 10, 0)},
                                    {Fleet()[1], At(14, 20, 0)},
                                    {Fleet()[2], At(14, 5, 0)}}));
        QStringList titles;
        for (int c = 0; c < Results()->columnCount(); ++c) {
            titles << Results()->headerData(c, Qt::Horizontal).toString();
            // Only the finish time and the code are the user's to edit (the points for RDG).
            const bool editable = Results()->flags(Results()->index(0, c)) & Qt::ItemIsEditable;
            QCOMPARE(editable, c == Boats::Finish || c == Boats::Code);
        }
        QCOMPARE(titles, (QStringList{"SailNo", "Yacht Name", "Rank", "Class", "Finish", "Code",
                                      "Points", "Elapsed", "Corrected", "Impl. Wind", "H06", "H08",
                                      "H10", "H12", "H14", "H16", "H20", "H24"}));
        // The first two columns are frozen, and the frozen view is exactly as wide as they are.
        // New boats come only through Add, so the grid does not insert rows.
        QCOMPARE(ResultsView()->FrozenColumns(), 2);
        QCOMPARE(ResultsView()->FrozenView()->width(),
                 ResultsView()->columnWidth(0) + ResultsView()->columnWidth(1));
        QVERIFY(!ResultsView()->RowsInsertable());

        // A click on a frozen title sorts by it and turns it blue.
        QHeaderView* frozen = ResultsView()->FrozenView()->horizontalHeader();
        // A click on the Yacht Name title in the frozen header sorts by name and gives that title
        // a colour.
        QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {},
                          QPoint(frozen->sectionViewportPosition(1) + 10, frozen->height() / 2));
        QCOMPARE(ColumnTexts(Boats::YachtName), (QStringList{"Heron", "Kestrel", "Merlin"}));
        QVERIFY(Results()->headerData(1, Qt::Horizontal, Qt::ForegroundRole).isValid());

        // Deleting asks; No keeps the boat.
        ClickCell(ResultsView(), Results()->index(1, Boats::Finish));
        // Row 1 is Kestrel. No keeps it and leaves the race unmodified. Yes deletes it, and Insert
        // then adds nothing.
        prompts->yesNoAnswers = {false, true};
        QTest::keyClick(ResultsView(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(Results()->rowCount(), 3);
        QVERIFY(!editor->Modified());
        QTest::keyClick(ResultsView(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(ColumnTexts(Boats::YachtName), (QStringList{"Heron", "Merlin"}));
        QVERIFY(editor->Modified());
        // Insert does nothing here.
        QTest::keyClick(ResultsView(), Qt::Key_Insert);
        QCOMPARE(Results()->rowCount(), 2);

        // Cancel, answered Yes, brings the boat back.
        prompts->yesNoAnswers = {true};
        // Cancel asks "Cancel changes?". Yes restores Kestrel in the sorted order and clears the
        // modified state.
        Act("cancelAction")->trigger();
        QCOMPARE(prompts->questions.last(), "Cancel changes?");
        QCOMPARE(ColumnTexts(Boats::YachtName), (QStringList{"Heron", "Kestrel", "Merlin"}));
        QVERIFY(!editor->Modified());
    }

    void theCurrentBoatsPictures() {
        Open(WriteRace("race.xml", {{Fleet()[0], At(14, 10, 0)}, {Fleet()[1], std::nullopt}}));
        // Scoring runs first, so Kestrel has a scored curve. `zero` treats a curve whose maximum
        // and minimum are both 0 as the empty curve.
        Press(Qt::CTRL | Qt::Key_T);
        TDrawFrame* frame = Frame();
        const auto zero = [](const TQVRCurveGraphic* graphic) {
            return graphic->Curve->Maximum() == 0 && graphic->Curve->Minimum() == 0;
        };
        // The boat without a finish has no scored curve: its polar and an empty curve.
        const int heron = BoatAt(0).YachtName == "Heron" ? 0 : 1;
        // The row is looked up by name, so the check does not depend on where scoring put Heron.
        // Heron has no finish, so its curve is empty and the first picture tab is all white, while
        // the second tab still shows its polar.
        ResultsView()->setCurrentIndex(Results()->index(heron, 0));
        QCOMPARE(frame->PolarDiagram()->YachtName, "Heron");
        QVERIFY(zero(frame->CurveGraphic()));
        testing::Child<QTabWidget>(*frame, "pictureTabs")->setCurrentIndex(0);
        QVERIFY(testing::AllWhite(frame->Picture()));
        testing::Child<QTabWidget>(*frame, "pictureTabs")->setCurrentIndex(1);
        QVERIFY(!testing::AllWhite(frame->Picture()));

        // Kestrel's scored curve, until the race has unsaved changes.
        ResultsView()->setCurrentIndex(Results()->index(1 - heron, 0));
        // Kestrel shows its scored curve. A change to the name marks the race modified. Moving
        // away and back refreshes the frame, which then shows Kestrel's polar with an empty curve.
        QVERIFY(!zero(frame->CurveGraphic()));
        QTest::keyClicks(NameField(), "!");
        ResultsView()->setCurrentIndex(Results()->index(heron, 0));
        ResultsView()->setCurrentIndex(Results()->index(1 - heron, 0));
        QCOMPARE(frame->PolarDiagram()->YachtName, "Kestrel");
        QVERIFY(zero(frame->CurveGraphic()));
    }

    void theWheelScrollsWhatIsUnderIt() {
        Open(ExampleRace());
        TDrawFrame* frame = Frame();
        testing::Child<QAction>(*frame, "zoomInAction")->trigger();
        testing::Child<QAction>(*frame, "zoomInAction")->trigger();
        QScrollBar* picture =
            testing::Child<QScrollArea>(*frame, "pictureScrollArea")->verticalScrollBar();
        // Two zoom steps make the picture taller than its scroll area. One notch of the wheel,
        // -120, over the picture moves its scroll bar to 120.
        TurnWheel(
            testing::Centre(testing::Child<QScrollArea>(*frame, "pictureScrollArea")->viewport()),
            -120);
        QCOMPARE(picture->value(), 120);
        Splitter()->setSizes({60, 600});
        // The splitter leaves the grid too short for its rows. QTRY waits until its scroll bar has
        // a range. The wheel over the grid must scroll the grid and leave the picture's position
        // at 120.
        QTRY_VERIFY(ResultsView()->verticalScrollBar()->maximum() > 0);
        TurnWheel(testing::Centre(ResultsView()->viewport()), -120);
        QVERIFY(ResultsView()->verticalScrollBar()->value() > 0);
        QCOMPARE(picture->value(), 120);
    }

    void closingWithUnsavedChangesAsks() {
        QMdiArea area;
        area.resize(1400, 900);
        area.show();
        const QString path = WriteRace("race.xml", {{Fleet()[0], At(14, 10, 0)}});
        const QByteArray saved = Contents(path);
        TGetRace* race = TGetRace::CreateGet(area, path, *prompts);
        QVERIFY(race);
        // QPointer becomes null once the editor is deleted, which shows when the closed window is
        // actually gone.
        QPointer<TGetRace> alive = race;
        QMdiSubWindow* window = area.subWindowList().constFirst();
        QCOMPARE(window->windowTitle(), "Race " + path + "[*]");

        // The field being typed in keeps the focus while the window closes.
        Child<QLineEdit>(*race, "distanceField")->setFocus();
        // "12" is typed and not stored, and focus stays in the field. The answer No refuses the
        // close, keeps the window and the editor, and leaves the race modified.
        QTest::keyClicks(Child<QLineEdit>(*race, "distanceField"), "12");
        prompts->yesNoAnswers = {false};
        QVERIFY(!window->close());
        QCOMPARE(prompts->questions, QStringList{"Cancel changes?"});
        QVERIFY(alive);
        QCOMPARE(area.subWindowList().size(), 1);
        QVERIFY(race->Modified());

        prompts->yesNoAnswers = {true};
        // Yes lets the window close. The editor is deleted later, which QTRY waits for, and the
        // file is left as it was saved.
        QVERIFY(window->close());
        QTRY_VERIFY(alive.isNull());
        QVERIFY(area.subWindowList().isEmpty());
        QCOMPARE(Contents(path), saved);

        // Nothing to lose: no question.
        race = TGetRace::CreateGet(area, path, *prompts);
        // With nothing changed, closing asks nothing, so the question count stays at two.
        alive = race;
        QVERIFY(race->parentWidget()->close());
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(prompts->questions.size(), 2);
    }

    // A window that goes while a field still has the focus (its owner deleted it without
    // closing it first) must not finish that edit into a race that is already gone.
    void goingWhileAFieldHasTheFocus() {
        Open(WriteRace("race.xml", {{Fleet()[0], At(14, 10, 0)}}));
        DistanceField()->setFocus();
        // "1x" would be refused if it were committed. Resetting the editor directly, without a
        // close, must raise no error about it.
        QTest::keyClicks(DistanceField(), "1x");
        editor.reset();
        QVERIFY(prompts->errors.isEmpty());
    }

    // Compare, Export and Print read the saved race: enabled like Score, and working on the file.
    void resultsActionsWorkOnTheSavedScoredRace() {
        // The example race is scored first, which enables Compare, Export and Print.
        QMdiArea area;
        area.resize(1400, 900);
        area.show();
        TGetRace* race = TGetRace::CreateGet(area, ExampleRace(), *prompts);
        QVERIFY(race);
        Act(*race, "scoreAction")->trigger();
        QVERIFY(prompts->errors.isEmpty());
        for (QAction* action : {Act(*race, "compareAction"), Act(*race, "exportResultsAction"),
                                Act(*race, "printAction")}) {
            QVERIFY(action->isEnabled());
        }

        Act(*race, "compareAction")->trigger();
        // Compare opens a second subwindow, which becomes active, titled "Compare ...".
        QCOMPARE(area.subWindowList().size(), 2);
        QVERIFY(area.activeSubWindow()->windowTitle().startsWith("Compare "));

        // The queued CSV path answers Export's file request. The proposed name is the race's name
        // with ".csv", in the folder of the race file.
        const QString csv = dir->filePath("results.csv");
        prompts->fileNames << csv;
        Act(*race, "exportResultsAction")->trigger();
        QVERIFY(prompts->errors.isEmpty());
        QVERIFY(QFileInfo(csv).size() > 0);
        // The race's name is proposed, in the race file's folder.
        QCOMPARE(prompts->fileRequests.back().defaultName, dir->filePath("Synthetic race 2.csv"));

        Act(*race, "printAction")->trigger();
        // Print goes through one preview, and the printed pages are PDF data.
        QCOMPARE(prompts->printPreviews.size(), 1);
        QVERIFY(prompts->printedPages.startsWith("%PDF"));

        // An unsaved edit disables all three actions, as it disables Score. Yes is queued for the
        // "Cancel changes?" question that closing the windows asks.
        QTest::keyClicks(Child<QLineEdit>(*race, "raceNameField"), "x");
        for (QAction* action : {Act(*race, "compareAction"), Act(*race, "exportResultsAction"),
                                Act(*race, "printAction")}) {
            QVERIFY(!action->isEnabled());
        }
        prompts->yesNoAnswers = {true};  // "Cancel changes?" on closing
        area.closeAllSubWindows();
    }

    void createGetFindsTheEditorOfTheSameFile() {
        QMdiArea area;
        area.resize(1400, 900);
        area.show();
        const QString upper = WriteRace("Race.xml", {{Fleet()[0], At(14, 10, 0)}});
        const QString lower = WriteRace("race.xml", {{Fleet()[1], At(14, 10, 0)}});
        // Three more paths lead to the file "Race.xml": its own path, a path with "/./" in it, and
        // a symbolic link. Each must find the editor already open for it.
        QVERIFY(QFile::link(upper, dir->filePath("linked.xml")));

        TGetRace* first = TGetRace::CreateGet(area, upper, *prompts);
        TGetRace* other = TGetRace::CreateGet(area, lower, *prompts);
        QVERIFY(first && other && first != other);
        QCOMPARE(area.activeSubWindow()->widget(), other);
        // The same file by another path: the open editor, brought forward.
        for (const QString& samePath :
             {upper, dir->path() + "/./Race.xml", dir->filePath("linked.xml")}) {
            // Each lookup brings the found editor forward. Opening "race.xml" next alternates the
            // active window, so the next activation check is not passed by an editor that was
            // already in front.
            QCOMPARE(TGetRace::CreateGet(area, samePath, *prompts), first);
            QCOMPARE(area.activeSubWindow()->widget(), first);
            QCOMPARE(TGetRace::CreateGet(area, lower, *prompts), other);
        }
        QCOMPARE(area.subWindowList().size(), 2);
        // An empty name finds a race without a file yet; Create always opens a new one.
        TGetRace* untitled = TGetRace::CreateGet(area, {}, *prompts);
        // An empty path opens an untitled race once. Later CreateGet calls with an empty path find
        // it, while Create opens another window, making four.
        QCOMPARE(untitled->windowTitle(), "Untitled[*]");
        QCOMPARE(area.subWindowList().size(), 3);
        QCOMPARE(TGetRace::CreateGet(area, lower, *prompts), other);
        QCOMPARE(TGetRace::CreateGet(area, {}, *prompts), untitled);
        QCOMPARE(area.activeSubWindow()->widget(), untitled);
        QVERIFY(TGetRace::Create(area, {}, *prompts) != untitled);
        QCOMPARE(area.subWindowList().size(), 4);
        QVERIFY(prompts->errors.isEmpty());
    }

    void aRaceThatDoesNotLoadLeavesNoWindow_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "missing.xml" << QString() << "does not exist";
        QTest::newRow("not XML") << "broken.xml"
                                 << "<race><legs>"
                                 << "XML parse error at offset";
        QTest::newRow("type not an integer") << "oc.xml"
                                             << "<race type=\"OC\"/>"
                                             << "OC";
    }
    void aRaceThatDoesNotLoadLeavesNoWindow() {
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(QString, message);
        // A null `content` means the file is never written. That row gets "does not exist", and
        // its error must quote the full path.
        const QString path =
            content.isNull() ? dir->filePath(name) : WriteFile(name, content.toStdString());
        QMdiArea area;
        QVERIFY(!TGetRace::CreateGet(area, path, *prompts));
        QVERIFY(area.subWindowList().isEmpty());
        QCOMPARE(prompts->errors.size(), 1);
        QVERIFY2(prompts->errors[0].contains(message), qPrintable(prompts->errors[0]));
        if (content.isNull()) {
            QVERIFY2(prompts->errors[0].contains("File \"" + path + "\" does not exist"),
                     qPrintable(prompts->errors[0]));
        }
    }

    void aFailedSaveOrScoreLosesNothing() {
        // The race lives in a subfolder, so that removing the folder later makes Save fail.
        const QString path = WriteRace("sub/race.xml", {{Fleet()[0], At(14, 10, 0)}});
        Open(path);
        QTest::keyClicks(NameField(), " (changed)");
        const QStringList grid = GridTexts(*Results());

        // A race with changes is not scored: the file stays as it was saved.
        const QByteArray saved = Contents(path);
        // Score on a race with unsaved changes does nothing: the file is untouched, the race stays
        // modified, and no error is raised.
        Press(Qt::CTRL | Qt::Key_T);
        QCOMPARE(Contents(path), saved);
        QVERIFY(editor->Modified());
        QVERIFY(prompts->errors.isEmpty());

        // Save As into a folder that does not exist.
        prompts->fileNames << dir->filePath("nowhere/race.xml");
        // Save As into a folder that does not exist raises one error. It keeps the old file name
        // and title and leaves the race modified.
        Act("saveAsAction")->trigger();
        QCOMPARE(prompts->errors.size(), 1);
        QCOMPARE(editor->FileName(), path);
        QCOMPARE(editor->windowTitle(), "Race " + path + "[*]");
        QVERIFY(editor->Modified());
        QVERIFY(!QFile::exists(dir->filePath("nowhere/race.xml")));

        // Save after the race's folder went away.
        QVERIFY(QDir(dir->filePath("sub")).removeRecursively());
        // With the race's folder removed, Save raises a second error. The name, the grid and the
        // modified state are all kept, and Save stays enabled.
        Press(Qt::CTRL | Qt::Key_S);
        QCOMPARE(prompts->errors.size(), 2);
        QVERIFY(editor->Modified());
        QVERIFY(Act("saveAction")->isEnabled());
        QCOMPARE(NameField()->text(), "Spring race (changed)");
        QCOMPARE(GridTexts(*Results()), grid);

        // A boat finishing at the very start cannot be scored: the file and the grid stay.
        const QString atStart =
            WriteRace("start.xml", {{Fleet()[0], At(14, 10, 0)}, {Fleet()[1], At(13, 0, 0)}});
        // Heron finishes exactly at the 13:00 start, so its elapsed time is zero and scoring
        // fails.
        const QByteArray unscored = Contents(atStart);
        Open(atStart);
        const QStringList before = GridTexts(*Results());
        Press(Qt::CTRL | Qt::Key_T);
        QCOMPARE(prompts->errors.size(), 3);
        // In plain words; the engine's kind of error is in the details.
        QCOMPARE(prompts->errors[2], "Floating point division by zero (NED 1001 Heron)");
        // The error shows the plain message, while the details add the engine's error kind in
        // front. The file, the grid, the unmodified state and the enabled Score all stay as they
        // were.
        QCOMPARE(prompts->errorDetails.last(),
                 "EZeroDivide: Floating point division by zero (NED 1001 Heron)");
        QCOMPARE(Contents(atStart), unscored);
        QCOMPARE(GridTexts(*Results()), before);
        QVERIFY(!editor->Modified());
        QVERIFY(Act("scoreAction")->isEnabled());
    }
};

// Runs every private slot of the test class through QTest with the given command line. It returns
// 0 when all pass and a non-zero value otherwise.
int RunRaceEditorTests(int argc, char** argv) {
    RaceEditorTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace qvr

#include "race_editor_test.moc"
