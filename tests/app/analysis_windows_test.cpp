// The analysis windows as a race officer meets them: "Wind sweep", "Explain…" and "Compare with
// race file…" from the race editor's bar (the last taking a second scorer's finish time into the
// editor), and "Compare with…" in the certificate browser. With QVR_TEST_PICTURES set to a
// folder, the windows' pictures and PDFs are left there to look at.
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <sstream>

#include "app/analysis_actions.h"
#include "app/certificate_browser.h"
#include "app/certificate_comparison_window.h"
#include "app/logic/edited_race.h"
#include "app/models/race_models.h"
#include "app/race_diff_window.h"
#include "app/race_editor.h"
#include "app/score_explanation_window.h"
#include "app/widgets/data_grid.h"
#include "app/widgets/frozen_table_view.h"
#include "app/wind_sweep_window.h"
#include "engine/datetime.h"
#include "engine/number_format.h"
#include "engine/race.h"
#include "engine/race_document.h"
#include "results/certificate_diff.h"
#include "results/race_diff.h"
#include "results/results_file.h"
#include "results/wind_sweep.h"
#include "tests/app/children.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/pictures.h"
#include "tests/app/test_files.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

using testing::Content;
using testing::Keep;

// Returns the first subwindow whose widget is a Window, or nullptr when none is open. This lets
// each test find the window an action opened without knowing its title.
template <class Window>
Window* Shown(QMdiArea& area) {
    for (QMdiSubWindow* w : area.subWindowList()) {
        if (auto* content = qobject_cast<Window*>(w->widget())) return content;
    }
    return nullptr;
}

// Looks up an action by object name among the window's children.
QAction* Action(QWidget& window, const char* name) { return testing::Child<QAction>(window, name); }

// The editor's results grid; its current row decides which boat the explain and wind-sweep actions
// use.
TDataGrid* ResultsView(const TGetRace& editor) {
    return testing::Child<TDataGrid>(editor, "resultsView");
}
// Typing into this field edits the race.
QLineEdit* NameField(const TGetRace& editor) {
    return testing::Child<QLineEdit>(editor, "raceNameField");
}

// The sail number shown in the results grid's current row, and the race's boat of it.
std::string CurrentSailNo(const TGetRace& editor) {
    // Whatever column is current, the sail number is read from the same row's SailNo column.
    const QModelIndex current = ResultsView(editor)->currentIndex();
    return current.siblingAtColumn(RaceBoatsModel::SailNo).data().toString().toStdString();
}
// Exact, case-sensitive match on the sail number; returns the first matching boat, or nullptr.
const RaceBoat* BoatOf(const TGetRace& editor, const std::string& sailNo) {
    for (const RaceBoat& boat : editor.Race().Boats()) {
        if (boat.SailNo == sailNo) return &boat;
    }
    return nullptr;
}

}  // namespace

// Each test gets a fresh folder, fake prompts, MDI area and race editor from init, and cleanup
// discards them again.
class AnalysisWindowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Stands in for every question, file dialog and error box; tests queue answers into it and
    // read back what was asked or reported.
    std::unique_ptr<FakePrompts> prompts;
    std::unique_ptr<QMdiArea> area;
    QString race;
    // Owned by the area's subwindow, not by the test.
    TGetRace* editor = nullptr;

private slots:
    // A new race file is generated in a new temporary folder for every test, so edits and saves in
    // one test never reach another.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        prompts = std::make_unique<FakePrompts>();
        area = std::make_unique<QMdiArea>();
        area->resize(1500, 950);
        area->show();
        race = testing::WriteFileIn(
            *dir, "race.xml",
            QByteArray::fromStdString(fleetgen::RaceDocument(2, 8, fleetgen::RaceKind::Course)));
        editor = TGetRace::CreateGet(*area, race, *prompts);
        QVERIFY(editor);
        // Adds the wind-sweep, explain and compare actions to the editor.
        AddAnalysisActions(*editor, *prompts);
        AddAnalysisActions(*editor, *prompts);  // a second call adds nothing
    }
    void cleanup() {
        // Queues three yes answers before the windows close, so any yes/no question that closing
        // raises is answered.
        prompts->yesNoAnswers = {true, true, true};
        // The area goes before the prompts and the folder, because the windows in it were given
        // the prompts and the race file in that folder.
        area->closeAllSubWindows();
        area.reset();
        prompts.reset();
        dir.reset();
    }

    void actionsSitOnTheEditorsBarOnceAndFollowScoresRule() {
        // Each action must exist exactly once even though init added the actions twice. It must
        // also sit on the editor's tool bar and start enabled.
        for (const char* name : {"windSweepAction", "explainAction", "compareRaceFileAction"}) {
            QCOMPARE(editor->findChildren<QAction*>(QString::fromLatin1(name)).size(), 1);
            QVERIFY(testing::Child<QToolBar>(*editor, "raceToolBar")
                        ->actions()
                        .contains(Action(*editor, name)));
            QVERIFY(Action(*editor, name)->isEnabled());
        }
        // The explain action is also on the results grid's own action list.
        QVERIFY(ResultsView(*editor)->actions().contains(Action(*editor, "explainAction")));
        // After one keystroke in the name field the race is edited, and the wind sweep is no
        // longer offered.
        QTest::keyClicks(NameField(*editor), "x");
        QVERIFY(!Action(*editor, "windSweepAction")->isEnabled());
    }

    void windSweepDrawsEveryBoatWithTheCurrentOneHighlighted() {
        // Row 2 of the grid is made current, so the sweep must highlight that boat.
        ResultsView(*editor)->setCurrentIndex(ResultsView(*editor)->model()->index(2, 0));
        Action(*editor, "windSweepAction")->trigger();
        QVERIFY2(prompts->errors.isEmpty(), qPrintable(prompts->errors.join("\n")));
        TWindSweep* sweep = Shown<TWindSweep>(*area);
        QVERIFY(sweep);
        const WindSweep& s = sweep->Sweep();
        // Every boat of the race appears in the sweep, and the winds run from 6 to 24.
        QCOMPARE(s.Boats.size(), size_t{8});
        QCOMPARE(s.Winds.front(), 6.0);
        QCOMPARE(s.Winds.back(), 24.0);
        // The editor's current row is the boat drawn thick.
        const std::string sail = CurrentSailNo(*editor);
        const int highlighted =
            testing::Child<QComboBox>(*sweep, "highlightedBoatBox")->currentIndex();
        // The box's entries are one ahead of Boats, so entry 3 stands for Boats[2]. An entry of 0
        // would mean no boat is highlighted.
        QVERIFY(highlighted > 0);
        QCOMPARE(s.Boats[static_cast<size_t>(highlighted - 1)].SailNo, sail);
        QAbstractItemModel* crossovers =
            testing::Child<QTableView>(*sweep, "crossoversView")->model();
        // The tester checks the crossovers model's consistency for as long as it exists.
        QAbstractItemModelTester tester(crossovers);
        QCOMPARE(crossovers->rowCount(), static_cast<int>(s.Crossovers.size()));

        // Maximising the window and letting events run lays it out at full size before its picture
        // is taken.
        area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(sweep->parentWidget()));
        area->activeSubWindow()->showMaximized();
        QApplication::processEvents();
        const QImage ranks = sweep->Picture();
        QVERIFY(!testing::AllWhite(ranks));
        Keep("wind-sweep.png", testing::Shown(sweep));
        Keep("wind-sweep-chart.png", ranks);
        // Switching the chart mode to entry 1 must redraw the picture, so the two images must
        // differ.
        testing::Child<QComboBox>(*sweep, "chartModeBox")->setCurrentIndex(1);
        const QImage behind = sweep->Picture();
        QVERIFY(behind != ranks);
        Keep("wind-sweep-behind.png", behind);

        const QString png = dir->filePath("sweep.png"), pdf = dir->filePath("sweep.pdf");
        // File names are answered in queue order: the PNG save takes the first and the PDF save
        // the second.
        prompts->fileNames << png << pdf;
        Action(*sweep, "savePngAction")->trigger();
        Action(*sweep, "savePdfAction")->trigger();
        QVERIFY(prompts->errors.isEmpty());
        // Only the files' signatures are checked, not their content.
        QVERIFY(Content(png).startsWith("\x89PNG"));
        QVERIFY(Content(pdf).startsWith("%PDF"));
        Keep("wind-sweep.pdf", Content(pdf));
    }

    void explainShowsTheScoredNumbersAndPrints() {
        // Row 1 is explained.
        ResultsView(*editor)->setCurrentIndex(ResultsView(*editor)->model()->index(1, 0));
        Action(*editor, "explainAction")->trigger();
        QVERIFY2(prompts->errors.isEmpty(), qPrintable(prompts->errors.join("\n")));
        TExplainScore* page = Shown<TExplainScore>(*area);
        QVERIFY(page);
        // The page's corrected time is the one scoring writes for that boat.
        pugi::xml_document doc = ReadRaceFile(QFile::encodeName(race).toStdString());
        TQVRRace scored(doc.document_element());
        scored.Score();
        const RaceBoat* current = BoatOf(*editor, CurrentSailNo(*editor));
        QVERIFY(current);
        const std::string rms = current->Result.RMS;
        std::string corrected;
        for (int i = 0; i < scored.Count(); ++i) {
            if (scored.Boats(i).Node().attribute("rms").value() == rms) {
                corrected = FormatCorrectedTime(scored.Boats(i).CorrectedSeconds);
            }
        }
        // An empty result means no scored boat matched, and the test stops here.
        QVERIFY(!corrected.empty());
        const QString text = testing::Child<QTextBrowser>(*page, "pageView")->toPlainText();
        QVERIFY2(text.contains(QString::fromStdString(corrected)), qPrintable(text));
        QVERIFY(text.contains("SHA-256"));
        area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(page->parentWidget()));
        area->activeSubWindow()->showMaximized();
        QApplication::processEvents();
        Keep("explain.png", testing::Shown(page));

        // The print goes to the fake prompts: one preview, and the printed pages held as PDF
        // bytes.
        Action(*page, "printAction")->trigger();
        QCOMPARE(prompts->printPreviews.size(), 1);
        QVERIFY(prompts->printedPages.startsWith("%PDF"));
        const QString pdf = dir->filePath("explain.pdf");
        prompts->fileNames << pdf;
        Action(*page, "savePdfAction")->trigger();
        QVERIFY(Content(pdf).startsWith("%PDF"));
        Keep("explain.pdf", Content(pdf));
    }

    // A second scorer timed one boat 5 s later: the row is shown, and "Take" puts that finish
    // into the editor's grid as an edit.
    void raceFileDifferencesAreTakenRowByRow() {
        // The second boat of the saved race is changed in a copy, and that copy is written as the
        // other scorer's file.
        pugi::xml_document doc = ReadRaceFile(QFile::encodeName(race).toStdString());
        pugi::xml_node boat = doc.document_element().child("boats").first_child().next_sibling();
        const std::string sail = TQVRBoat::Create(boat.attribute("rms").value())->SailNo;
        pugi::xml_attribute finish = boat.attribute("finish");
        // TDateTime counts days, so 5 s is 5/86400 of a day.
        const TDateTime later = *ParseIso8601(finish.value()) + 5.0 / 86400;
        finish.set_value(FormatIso8601(later).c_str());
        // The first leg's distance, the race name and the boat-wind flag are changed as well. This
        // gives four differences in all.
        doc.document_element().child("legs").first_child().attribute("distance").set_value("2.5");
        doc.document_element().attribute("name").set_value("Harbour Cup, second scorer");
        doc.document_element().attribute("useboatiw").set_value("1");
        std::ostringstream text;
        doc.save(text);
        const QString other =
            testing::WriteFileIn(*dir, "other.xml", QByteArray::fromStdString(text.str()));

        // The compare action takes the queued file name as the file to compare with.
        prompts->fileNames << other;
        Action(*editor, "compareRaceFileAction")->trigger();
        QVERIFY2(prompts->errors.isEmpty(), qPrintable(prompts->errors.join("\n")));
        TRaceDifferences* diff = Shown<TRaceDifferences>(*area);
        QVERIFY(diff);
        auto* rows = testing::Child<QTableWidget>(*diff, "differencesView");
        // The race's name and wind choice, the leg, the finish.
        QCOMPARE(rows->rowCount(), 4);
        // Row 3 is the finish, and its column 4 shows the 5 s difference with three decimals in
        // the user's locale.
        QCOMPARE(rows->item(3, 1)->text(), QString("finish"));
        QCOMPARE(rows->item(3, 4)->text(), QLocale().toString(5.0, 'f', 3));
        area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(diff->parentWidget()));
        QApplication::processEvents();
        Keep("race-differences.png", testing::Shown(diff));

        // Each row's button is named take followed by its row number.
        auto* takeName = rows->findChild<QPushButton*>("take0");
        auto* takeWind = rows->findChild<QPushButton*>("take1");
        auto* takeLeg = rows->findChild<QPushButton*>("take2");
        auto* takeFinish = rows->findChild<QPushButton*>("take3");
        QVERIFY(takeName && takeWind && takeLeg && takeFinish);
        // Every difference is taken, so the editor ends up holding the whole other race.
        for (QPushButton* take : {takeName, takeWind, takeLeg, takeFinish}) {
            QTest::mouseClick(take, Qt::LeftButton);
        }
        QVERIFY2(prompts->errors.isEmpty(), qPrintable(prompts->errors.join("\n")));
        // A taken row's button changes to Taken and cannot be pressed again.
        QCOMPARE(takeFinish->text(), QString("Taken"));
        QVERIFY(!takeFinish->isEnabled());
        QVERIFY(editor->Modified());
        const RaceBoat* timed = BoatOf(*editor, sail);
        QVERIFY(timed);
        // Times are compared as whole seconds; the day fractions are multiplied by 86400 and
        // rounded so float noise does not matter.
        QCOMPARE(std::llround(*timed->Result.Finish * 86400), std::llround(later * 86400));
        QCOMPARE(*editor->Race().Legs().at(0).Distance, 2.5);
        QCOMPARE(NameField(*editor)->text(), QString("Harbour Cup, second scorer"));
        QVERIFY(testing::Child<QCheckBox>(*editor, "boatWindCheck")->isChecked());
        // Each take is one step: the finish taken last is the first undone, and done again.
        QAction* undo = Action(*editor, "undoAction");
        // The undo tooltip names the last take, the finish of that sail number.
        QCOMPARE(undo->toolTip(), "Undo Finish of " + QString::fromStdString(sail));
        undo->trigger();
        // One undo puts back the original finish, 5 s earlier.
        QCOMPARE(std::llround(*timed->Result.Finish * 86400),
                 std::llround((later - 5.0 / 86400) * 86400));
        QCOMPARE(*editor->Race().Legs().at(0).Distance, 2.5);  // the other takes stay
        Action(*editor, "redoAction")->trigger();
        QCOMPARE(std::llround(*timed->Result.Finish * 86400), std::llround(later * 86400));
        // Saved, the race is the other file's.
        Action(*editor, "saveAction")->trigger();
        const pugi::xml_document saved = ReadRaceFile(QFile::encodeName(race).toStdString());
        const pugi::xml_document theirs = ReadRaceFile(QFile::encodeName(other).toStdString());
        // With all four differences taken and saved, the race file compares the same as the other
        // file.
        QVERIFY(CompareRaces(saved.document_element(), theirs.document_element()).Same());
    }

    void browserComparesWithAnotherCollection() {
        // Boat a is Blue Fox in this collection. changed is a different synthetic boat given the
        // same name, and then given different curves.
        const std::string a = testing::Boat(1, "Blue Fox");
        fleetgen::SyntheticBoat changed = fleetgen::MakeBoat(2, 1);
        changed.yachtName = "Blue Fox";
        for (auto& [code, values] : changed.tables) {
            // Entry 3 of the WL values is the one the differences table lists at 12, where a
            // difference of 5 is checked below.
            if (code == "WL") values[3] += 5;
            // A slower beat shows in the polar overlay.
            if (code == "Beat") {
                for (double& v : values) v *= 1.06;
            }
        }
        // Each collection has two boats: Albatross and Blue Fox here, and Curlew and the changed
        // boat in the other.
        const QString mine = testing::WriteFileIn(
            *dir, "mine.json",
            QByteArray::fromStdString(testing::Collection({testing::Boat(0, "Albatross"), a})));
        const QString theirs = testing::WriteFileIn(
            *dir, "theirs.json",
            QByteArray::fromStdString(testing::Collection(
                {testing::Boat(3, "Curlew"), fleetgen::ToJsonRecord(changed)})));
        QMdiSubWindow* window = OpenCertificateBrowser(*area, mine, *prompts);
        QVERIFY(window);
        auto* browser = qobject_cast<TListRMS*>(window->widget());
        auto* grid = browser->findChild<QTableView*>("boatsView");
        // Row 1, Blue Fox, is made current, so it is the boat compared.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        prompts->fileNames << theirs;
        Action(*browser, "compareWithAction")->trigger();
        QVERIFY2(prompts->errors.isEmpty(), qPrintable(prompts->errors.join("\n")));
        TCompareCertificates* compare = Shown<TCompareCertificates>(*area);
        QVERIFY(compare);
        auto* otherBoat = testing::Child<QComboBox>(*compare, "otherBoatBox");
        auto* differences = testing::Child<QTableWidget>(*compare, "differencesView");
        // The boat of the same sail number is chosen, and its WL curve differs at 12 kn.
        QCOMPARE(otherBoat->currentIndex(), 1);
        // The comparison must find the changed curves.
        QVERIFY(!compare->Difference().Same());
        // The curve box opens on WL, and its text carries a " *" mark.
        QCOMPARE(testing::Child<QComboBox>(*compare, "curveCodeBox")->currentText(),
                 QString("WL *"));
        // Only the last row labelled 12 decides the flag.
        bool marked = false;
        for (int r = 0; r < differences->rowCount(); ++r) {
            if (differences->item(r, 0)->text() == "12") {
                marked = differences->item(r, 3)->text() == QLocale().toString(5.0, 'f', 3);
            }
        }
        QVERIFY(marked);
        area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(compare->parentWidget()));
        area->activeSubWindow()->showMaximized();
        QApplication::processEvents();
        Keep("certificate-comparison.png", testing::Shown(compare));
        // The curves picture must have been drawn, not left blank.
        QVERIFY(!testing::AllWhite(testing::Child(*compare, "curvesPicture")->grab().toImage()));
        testing::Child<QTabWidget>(*compare, "picturesTabs")->setCurrentIndex(1);
        QApplication::processEvents();
        Keep("certificate-polars.png", testing::Shown(compare));
        // Keeps a picture of boat a's polar at the size of the window's polar widget.
        Keep("certificate-polar-a.png",
             testing::PolarPicture(a, testing::Child(*compare, "polarsPicture")->size()));
        // Entry 0 of the other collection is Curlew, and picking it makes that the compared boat.
        otherBoat->setCurrentIndex(0);
        QVERIFY(compare->Difference().LabelB.find("Curlew") != std::string::npos);

        // A file that is no collection is told, and the window keeps its collection.
        prompts->fileNames << testing::WriteFileIn(*dir, "broken.json", "{\"rms\": [");
        QTest::mouseClick(testing::Child<QPushButton>(*compare, "otherFileButton"), Qt::LeftButton);
        // Exactly one error is reported, and the collection list still holds only the first other
        // collection.
        QCOMPARE(prompts->errors.size(), 1);
        QCOMPARE(testing::Child<QComboBox>(*compare, "collectionBox")->count(), 1);
        QVERIFY(compare->Difference().LabelB.find("Curlew") != std::string::npos);
        // The error is cleared so that the next part's check for no errors tests only that part.
        prompts->errors.clear();

        // With the other collection open in a browser, it is offered without a question.
        QVERIFY(OpenCertificateBrowser(*area, theirs, *prompts));
        // File requests are counted before the second comparison; the same count after it shows no
        // file was asked for.
        const int asked = static_cast<int>(prompts->fileRequests.size());
        // The first browser is made active again before its action is triggered.
        area->setActiveSubWindow(window);
        Action(*browser, "compareWithAction")->trigger();
        QCOMPARE(static_cast<int>(prompts->fileRequests.size()), asked);
        QVERIFY(prompts->errors.isEmpty());
        // The new comparison window is the one that is not the first.
        TCompareCertificates* second = nullptr;
        for (QMdiSubWindow* w : area->subWindowList()) {
            auto* c = qobject_cast<TCompareCertificates*>(w->widget());
            if (c && c != compare) second = c;
        }
        QVERIFY(second);
        // The box's data for the chosen collection is its file path.
        QCOMPARE(testing::Child<QComboBox>(*second, "collectionBox")->currentData().toString(),
                 theirs);
        // The boat with the same sail number is picked again.
        QCOMPARE(testing::Child<QComboBox>(*second, "otherBoatBox")->currentIndex(), 1);
    }
};

// Runs every private slot of the test class through QTest and returns zero when all of them pass.
int RunAnalysisWindowsTests(int argc, char** argv) {
    AnalysisWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace qvr

#include "analysis_windows_test.moc"
