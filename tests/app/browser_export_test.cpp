// A boat's texts from the certificate browser, as a user gets them: "Export Curve Table…",
// "Export Expedition Polar…", "Export Polar…" and "Copy Curve Table" from the bar and from the
// grid's context menu, and the "Coefficients" list. Each must be byte for byte what `qvr export`
// and `qvr coefs` give for the same record; a file that cannot be written is reported and nothing
// is left.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <locale>

#include "app/boat_exports.h"
#include "app/certificate_browser.h"
#include "app/expedition_options_dialog.h"
#include "app/models/certificate_table_model.h"
#include "app/widgets/frozen_table_view.h"
#include "certificates/extended_boat.h"
#include "tests/app/children.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/pictures.h"
#include "tests/app/test_files.h"
#include "tests/support/files.h"
#include "tests/support/run_qvr.h"

namespace qvr {
namespace {

using testing::Child;

// Two JSON records and one legacy line. The data-driven tests below run once for each of them.
const QStringList kExamples = {"record-2024.json", "record-not-monotonic.json", "line-2023.rms"};

// QVR_EXAMPLES names the examples folder.
std::string ExamplePath(const QString& name) {
    return std::string(QVR_EXAMPLES) + "/certificates/" + name.toStdString();
}

// What `qvr ARGS...` prints, failing the test when it fails.
std::string Qvr(const std::vector<std::string>& argv) {
    // A non-zero status only logs qvr's error output as a warning, and the output is still
    // returned. It is the comparison that follows that fails.
    const QvrResult result = RunQvr(argv);
    if (result.status != 0) qWarning("qvr failed: %s", result.err.c_str());
    return result.out;
}

// The one example as a collection the browser opens: a JSON record in a JSON collection, a
// legacy line after a header line, the record's bytes as the file holds them.
std::string CollectionOf(const QString& example) {
    // Trailing CR and LF are stripped so the record fits inside the wrapper. A JSON record becomes
    // {"rms":[record]}, and a legacy line becomes "header line" CRLF, then the line, then CRLF.
    std::string record = Slurp(ExamplePath(example));
    while (!record.empty() && (record.back() == '\n' || record.back() == '\r')) record.pop_back();
    if (example.endsWith(".json")) return "{\"rms\":[" + record + "]}";
    return "header line\r\n" + record + "\r\n";
}

// Texts compared as QString, so that a failure shows them.
QString Text(const std::string& bytes) { return QString::fromStdString(bytes); }

// Looks up a browser action by object name.
QAction* Action(const TListRMS& browser, const char* name) { return Child<QAction>(browser, name); }
// The browser's boat grid, which has frozen leading columns.
TFrozenTableView* Grid(const TListRMS& browser) {
    return Child<TFrozenTableView>(browser, "boatsView");
}

// Finds the tool-bar button made for an action, so clicks go through the bar as a user's would.
// Returns nullptr if the action has no button.
QToolButton* BarButton(const TListRMS& browser, QAction* action) {
    for (auto* button : browser.findChildren<QToolButton*>()) {
        if (button->defaultAction() == action) return button;
    }
    return nullptr;
}

}  // namespace

// Each test opens its own browser over a collection written into a fresh folder, and each uses
// fresh fake prompts.
class BrowserExportTest : public QObject {
    Q_OBJECT

    std::locale saved;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FakePrompts> prompts;
    // Owned here, so cleanup can destroy it before the prompts it was given.
    std::unique_ptr<TListRMS> browser;

    // Writes a file into the test's temporary folder and returns its path.
    QString WriteFile(const QString& name, QByteArrayView content) {
        return testing::WriteFileIn(*dir, name, content);
    }
    void Open(const QString& example) {
        // The suffix matches the example's format, .json for a JSON record and .rms for a legacy
        // line.
        const QString suffix = example.endsWith(".json") ? ".json" : ".rms";
        browser = std::make_unique<TListRMS>(WriteFile("fleet" + suffix, CollectionOf(example)),
                                             *prompts);
        browser->show();
        // Waiting until the window is exposed makes sure the clicks that follow land on widgets
        // that are shown.
        QVERIFY(QTest::qWaitForWindowExposed(browser.get()));
    }
    // Exports to a new file of the test's folder through a button of the bar; its content.
    std::string ExportThroughBar(QAction* action, const QString& name) {
        // The file name is queued first, because the export asks for it while the click is being
        // handled.
        const QString file = dir->filePath(name);
        prompts->fileNames << file;
        QTest::mouseClick(BarButton(*browser, action), Qt::LeftButton);
        return Slurp(file.toStdString());
    }
    // Installs the answer the fake prompts give when the Expedition options dialog appears.
    // lowWind is "label:origin" in knots; for example, "4:6" sets the label to 4 and the origin to
    // 6.
    void ChooseExpeditionOptions(bool id, const QString& lowWind) {
        prompts->answerDialog = [id, lowWind](QDialog& dialog) {
            QVERIFY(qobject_cast<TExpeditionOptionsDialog*>(&dialog));
            // A check box takes clicks on its box and text, not on the rest of its row.
            auto tick = [&dialog](const char* name) {
                auto* box = testing::Child<QCheckBox>(dialog, name);
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            };
            // Tick boxes are left alone when their option is not wanted, so the dialog's defaults
            // stay as they are.
            if (id) tick("identificationLineCheck");
            if (!lowWind.isEmpty()) {
                tick("lowWindRowCheck");
                auto* label = testing::Child<QDoubleSpinBox>(dialog, "lowWindLabelBox");
                // The label box must be enabled once the low-wind row is ticked.
                QVERIFY(label->isEnabled());
                const QStringList knots = lowWind.split(':');
                label->setValue(knots[0].toDouble());
                testing::Child<QDoubleSpinBox>(dialog, "lowWindOriginBox")
                    ->setValue(knots[1].toDouble());
            }
            // The dialog is closed with OK, so the export goes on to ask for a file.
            QTest::mouseClick(
                testing::Child<QDialogButtonBox>(dialog, "buttons")->button(QDialogButtonBox::Ok),
                Qt::LeftButton);
        };
    }

private slots:
    void initTestCase() {
        // As qvr's own start: the curve table follows the user's number format.
        saved = std::locale::global(UserNumberLocale());
    }
    // Puts back the global locale saved in initTestCase.
    void cleanupTestCase() { std::locale::global(saved); }
    // No browser is opened here, because each test opens its own.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        prompts = std::make_unique<FakePrompts>();
        // No export yet: the documents folder is proposed.
        QSettings().remove("exportFolder");
    }
    void cleanup() {
        // The browser goes before the prompts it was given.
        browser.reset();
        prompts.reset();
    }

    // One data row for each example file.
    void curveTableAsTheToolWritesIt_data() {
        QTest::addColumn<QString>("example");
        for (const QString& example : kExamples) QTest::newRow(qPrintable(example)) << example;
    }
    void curveTableAsTheToolWritesIt() {
        QFETCH(QString, example);
        Open(example);
        const std::string expected = Qvr({"export", "curves", ExamplePath(example)});
        // The size check makes sure the tool actually printed a table, so two empty outputs cannot
        // compare equal.
        QVERIFY(expected.size() > 100);
        QCOMPARE(Text(ExportThroughBar(Action(*browser, "exportCurveTableAction"), "curves.txt")),
                 Text(expected));
        QCOMPARE(prompts->errors, QStringList());
        // The first file request shows what was proposed. Because init removed the remembered
        // folder, the default name is the documents folder plus the sail number plus "
        // curves.txt".
        const FileRequest& asked = prompts->fileRequests.at(0);
        QCOMPARE(asked.title, "Export Curve Table");
        QCOMPARE(asked.defaultSuffix, "txt");
        const auto boat = TQVRBoat::Create(Slurp(ExamplePath(example)));
        QCOMPARE(asked.defaultName,
                 QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                     .filePath(QString::fromStdString(boat->SailNo) + " curves.txt"));

        // The clipboard is cleared first so that text left from earlier cannot pass the check.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(BarButton(*browser, Action(*browser, "copyCurveTableAction")),
                          Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), Text(expected));
        // The collection and the one export, no temporary file.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // The exports need no window: a boat, the prompts, and the file the user names.
    void theBoatNamesItsFile_data() {
        QTest::addColumn<QString>("sailNo");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        // Spaces around a sail number are dropped; a blank sail number falls back to the yacht
        // name, and with neither the file is called "boat".
        QTest::newRow("sail number") << " GER 1234 " << "Blue" << "GER 1234";
        QTest::newRow("no sail number") << "  " << "Blue Moon" << "Blue Moon";
        QTest::newRow("neither") << "" << "" << "boat";
        QTest::newRow("characters files refuse") << "A/B\\C:D*E?F\"G<H>I|J\tK" << ""
                                                 << "A_B_C_D_E_F_G_H_I_J_K";
        // Letters beyond ASCII are kept as they are.
        QTest::newRow("letters kept") << "" << "Öresund Å" << "Öresund Å";
    }
    void theBoatNamesItsFile() {
        QFETCH(QString, sailNo);
        QFETCH(QString, name);
        QFETCH(QString, file);
        // The record's sail number and name are overwritten with each row's values.
        const auto boat = TQVRBoat::Create<TQVRBoat2>(Slurp(ExamplePath("record-2024.json")));
        boat->SailNo = sailNo.toStdString();
        boat->YachtName = name.toStdString();
        QCOMPARE(BoatFileName(*boat), file);
        QCOMPARE(ExportFileName(*boat, "polar", "csv"),
                 QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                     .filePath(file + " polar.csv"));
    }
    void exportsNeedNoWindow() {
        const auto boat = TQVRBoat::Create<TQVRBoat2>(Slurp(ExamplePath("record-2024.json")));
        const std::string expected = Qvr({"export", "curves", ExamplePath("record-2024.json")});
        const QString file = dir->filePath("curves.txt");
        // Two names are queued: the first goes into the folder, and the second is in a subfolder
        // that does not exist.
        prompts->fileNames << file << dir->filePath("missing/curves.txt");
        // The proposed name is taken before exporting, because a successful save changes the
        // folder that later exports propose.
        const QString proposed = ExportFileName(*boat, "curves");
        // A null parent: the export runs with no window at all.
        ExportCurveTable(*boat, *prompts, nullptr);
        QCOMPARE(Text(Slurp(file.toStdString())), Text(expected));
        QCOMPARE(prompts->fileRequests.at(0).defaultName, proposed);
        // A folder that is not there: reported, nothing written.
        ExportCurveTable(*boat, *prompts, nullptr);
        QCOMPARE(prompts->errors.size(), 1);
        // After the failure only the first export's file is in the folder.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"curves.txt"});
        QGuiApplication::clipboard()->clear();
        // Copying needs no file name, so it uses none of the queued answers.
        CopyCurveTable(*boat, *prompts, nullptr);
        QCOMPARE(QGuiApplication::clipboard()->text(), Text(expected));
    }

    void expeditionPolarAsTheToolWritesIt_data() {
        QTest::addColumn<QString>("example");
        QTest::addColumn<bool>("id");
        QTest::addColumn<QString>("lowWind");
        // Three variants for each example, giving nine rows: plain, with identification and a 4:6
        // low-wind row, and with a 3.5:5.25 low-wind row.
        for (const QString& example : kExamples) {
            QTest::addRow("%s plain", qPrintable(example)) << example << false << "";
            QTest::addRow("%s id, low wind 4:6", qPrintable(example)) << example << true << "4:6";
            QTest::addRow("%s low wind 3.5:5.25", qPrintable(example))
                << example << false << "3.5:5.25";
        }
    }
    void expeditionPolarAsTheToolWritesIt() {
        QFETCH(QString, example);
        QFETCH(bool, id);
        QFETCH(QString, lowWind);
        Open(example);
        // The tool gets the same choices the dialog is given below.
        std::vector<std::string> argv = {"export", "expedition", ExamplePath(example)};
        if (id) argv.push_back("--id");
        if (!lowWind.isEmpty()) argv.insert(argv.end(), {"--low-wind", lowWind.toStdString()});
        // RunQvr is called directly, not Qvr, because a failing tool run is an expected outcome
        // for some rows.
        const QvrResult expected = RunQvr(argv);
        ChooseExpeditionOptions(id, lowWind);
        const std::string written =
            ExportThroughBar(Action(*browser, "exportExpeditionAction"), "polar.txt");
        if (expected.status != 0) {
            // What the tool cannot make (a legacy line has no downwind curves for a low-wind
            // row) the window cannot either: the same error (its kind under "Details"), and no
            // file asked for.
            QCOMPARE(prompts->errorDetails, QStringList{Text(expected.err).trimmed()});
            // The detail text must end with ": " followed by the message, so the message is the
            // detail without its kind.
            QVERIFY2(prompts->errorDetails[0].endsWith(": " + prompts->errors[0]),
                     qPrintable(prompts->errors[0]));
            QVERIFY(prompts->fileRequests.empty());
            QVERIFY(!QFile::exists(dir->filePath("polar.txt")));
            return;
        }
        // On success the window's file must match the tool's output exactly.
        QVERIFY(expected.out.size() > 100);
        QCOMPARE(Text(written), Text(expected.out));
        QCOMPARE(prompts->errors, QStringList());
        QCOMPARE(prompts->fileRequests.at(0).title, "Export Expedition Polar");
    }

    // The file type picked chooses the layout; without one, the name's suffix does.
    void routingPolarAsTheToolWritesIt_data() {
        QTest::addColumn<QString>("fileType");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("format");
        // For each row: the file type picked in the dialog, the name typed, and the --format value
        // the tool needs for the same output.
        QTest::newRow("qtVlm") << "qtVlm polars (*.csv)"
                               << "boat.csv"
                               << "qtvlm";
        QTest::newRow("spreadsheet") << "Spreadsheet tables (*.csv)"
                                     << "boat.csv"
                                     << "csv";
        QTest::newRow("PredictWind") << "PredictWind polars (*.txt)"
                                     << "boat.txt"
                                     << "predictwind";
        // With no file type, the .pol suffix decides the layout.
        QTest::newRow("OpenCPN by its suffix") << ""
                                               << "boat.pol"
                                               << "opencpn";
    }
    void routingPolarAsTheToolWritesIt() {
        QFETCH(QString, fileType);
        QFETCH(QString, fileName);
        QFETCH(QString, format);
        Open("record-2024.json");
        // A file type is queued only for rows that pick one.
        if (!fileType.isEmpty()) prompts->fileTypes << fileType;
        const std::string written =
            ExportThroughBar(Action(*browser, "exportPolarAction"), fileName);
        const std::string expected = Qvr(
            {"export", "polar", ExamplePath("record-2024.json"), "--format", format.toStdString()});
        QVERIFY(expected.size() > 100);
        QCOMPARE(Text(written), Text(expected));
        QCOMPARE(prompts->errors, QStringList());
        const FileRequest& asked = prompts->fileRequests.at(0);
        QCOMPARE(asked.title, "Export Polar");
        // The proposed name ends in " polar.csv" whatever type is picked later.
        QVERIFY(asked.defaultName.endsWith(" polar.csv"));
    }

    // Reuses the three example rows.
    void coefficientsAsTheToolListsThem_data() { curveTableAsTheToolWritesIt_data(); }
    void coefficientsAsTheToolListsThem() {
        QFETCH(QString, example);
        Open(example);
        const QTableWidget* table = Child<QTableWidget>(*browser, "coefficientsView");
        QCOMPARE(table->horizontalHeaderItem(0)->text(), "File code");
        std::string listed;
        // The table's rows are rebuilt as tab-separated lines so they can be compared with qvr
        // coefs.
        for (int r = 0; r < table->rowCount(); ++r) {
            listed += table->item(r, 0)->text().toStdString() + "\t" +
                      table->item(r, 1)->text().toStdString() + "\t" +
                      table->item(r, 2)->text().toStdString() + "\n";
        }
        const std::string expected = Qvr({"coefs", ExamplePath(example)});
        QVERIFY(!expected.empty());
        QCOMPARE(Text(listed), Text(expected));
    }

    void theContextMenuActsOnTheClickedBoat() {
        const std::string first = Slurp(ExamplePath("record-2024.json"));
        const std::string second = Slurp(ExamplePath("record-not-monotonic.json"));
        browser = std::make_unique<TListRMS>(
            WriteFile("two.json", testing::Collection({first, second})), *prompts);
        browser->show();
        QVERIFY(QTest::qWaitForWindowExposed(browser.get()));
        // The browser opens with the first boat current.
        QCOMPARE(Grid(*browser)->currentIndex().row(), 0);

        // Right button on the second boat, in the frozen columns and then beyond them.
        TFrozenTableView* grid = Grid(*browser);
        // The shared context menu of the boat grid.
        QMenu* menu = Child<QMenu>(*browser, "boatMenu");
        QList<QAction*> boatActions;
        for (const char* name :
             {"exportCurveTableAction", "exportExpeditionAction", "exportPolarAction",
              "copyCurveTableAction", "compareWithAction"}) {
            boatActions << Action(*browser, name);
        }
        // Checked twice: first in the frozen view, and then in the grid itself at column 3, beyond
        // the frozen columns.
        for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(grid->FrozenView()),
                                        static_cast<QAbstractItemView*>(grid)}) {
            // The current row is set back to 0 each time, so a current row of 1 afterwards shows
            // the right click moved it.
            grid->setCurrentIndex(grid->model()->index(0, 0));
            const QRect cell = view->visualRect(grid->model()->index(1, view == grid ? 3 : 0));
            QTest::mouseClick(view->viewport(), Qt::RightButton, {}, cell.center());
            // QTest's right click does not raise a context-menu event, so one is sent to the
            // viewport at the same point.
            QContextMenuEvent event(QContextMenuEvent::Mouse, cell.center(),
                                    view->viewport()->mapToGlobal(cell.center()));
            QApplication::sendEvent(view->viewport(), &event);
            QCOMPARE(grid->currentIndex().row(), 1);
            // Waits until the menu is shown.
            QTRY_VERIFY(menu->isVisible());
            // The menu lists exactly these five actions, in this order.
            QCOMPARE(menu->actions(), boatActions);
            menu->hide();
        }
        // An export triggered now uses the second boat, the one clicked.
        prompts->fileNames << dir->filePath("second.txt");
        Action(*browser, "exportCurveTableAction")->trigger();
        QCOMPARE(Text(Slurp(dir->filePath("second.txt").toStdString())),
                 Text(Qvr({"export", "curves", ExamplePath("record-not-monotonic.json")})));
    }

    // Every export proposes the folder the last one was saved to, whichever export it was.
    void exportsProposeTheFolderUsedLast() {
        Open("record-2024.json");
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString chosen = dir->filePath("exports");
        QVERIFY(QDir().mkpath(chosen));
        // The folder of the default name in the latest file request.
        auto proposedFolder = [this] {
            return QFileInfo(prompts->fileRequests.back().defaultName).absolutePath();
        };
        // Each step triggers an action, answers its file request and checks the folder proposed in
        // that request. That folder reflects the earlier steps: step 3 still proposes chosen after
        // step 2's save failed, and step 5 proposes the folder step 4 saved to. An empty answer
        // cancels.
        const struct {
            const char* action;
            QString answer;
            QString proposed;
            const char* why;
        } steps[] = {
            {"exportPolarAction", chosen + "/polar.csv", documents, "nothing saved yet"},
            {"exportCurveTableAction", dir->filePath("missing/curves.txt"), chosen,
             "the polar's folder"},
            {"exportCurveTableAction", "", chosen, "a failed save is not remembered"},
            {"exportCurveTableAction", dir->filePath("curves.txt"), chosen, "nor a cancelled one"},
            {"exportPolarAction", "", dir->path(), "the curve table's folder"},
        };
        for (const auto& step : steps) {
            prompts->fileNames << step.answer;
            Action(*browser, step.action)->trigger();
            QCOMPARE(proposedFolder(), QFileInfo(step.proposed).absoluteFilePath());
        }
        // Only step 2's save into a missing folder reports an error.
        QCOMPARE(prompts->errors.size(), 1);
        // The expedition polar proposes it as well; a folder gone since is not proposed.
        ChooseExpeditionOptions(false, "");
        Action(*browser, "exportExpeditionAction")->trigger();
        QCOMPARE(proposedFolder(), QFileInfo(dir->path()).absoluteFilePath());
        // A remembered folder that no longer exists is not proposed; the documents folder is
        // proposed in its place.
        RememberExportFolder(dir->filePath("gone/curves.txt"));
        QCOMPARE(ExportFolder(), documents);
    }

    void aFileThatCannotBeWrittenLeavesTheOldOne() {
        Open("record-2024.json");
        // No folder: reported, nothing written.
        const QString missing = dir->filePath("missing/curves.txt");
        prompts->fileNames << missing;
        Action(*browser, "exportCurveTableAction")->trigger();
        QCOMPARE(prompts->errors.size(), 1);
        // The message names the path that could not be written.
        QVERIFY2(prompts->errors[0].contains(missing), qPrintable(prompts->errors[0]));
        QVERIFY(!QFile::exists(missing));

        // Cancel in the file dialog: nothing at all.
        const QStringList before = QDir(dir->path()).entryList(QDir::Files);
        Action(*browser, "exportCurveTableAction")->trigger();
        ChooseExpeditionOptions(false, "");
        Action(*browser, "exportExpeditionAction")->trigger();
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), before);
        QCOMPARE(prompts->errors.size(), 1);

        // The options closed with Cancel ask for no file.
        const size_t asked = prompts->fileRequests.size();
        // The options dialog is closed with Cancel this time.
        prompts->answerDialog = [](QDialog& d) {
            QTest::mouseClick(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                              Qt::LeftButton);
        };
        Action(*browser, "exportExpeditionAction")->trigger();
        // After Cancel, no file request is made.
        QCOMPARE(prompts->fileRequests.size(), asked);
    }

    void anEmptyCollectionExportsNothing() {
        // The browser is not shown, because only the state of the actions and of the coefficients
        // table is read.
        browser = std::make_unique<TListRMS>(WriteFile("empty.json", "{\"rms\":[]}"), *prompts);
        for (QAction* action :
             {Action(*browser, "exportCurveTableAction"),
              Action(*browser, "exportExpeditionAction"), Action(*browser, "exportPolarAction"),
              Action(*browser, "copyCurveTableAction")}) {
            // Both the action and its bar button must be disabled.
            QVERIFY(!action->isEnabled());
            QVERIFY(!BarButton(*browser, action)->isEnabled());
        }
        QCOMPARE(Child<QTableWidget>(*browser, "coefficientsView")->rowCount(), 0);
    }
};

// Runs every private slot of the test class through QTest and returns zero when all of them pass.
int RunBrowserExportTests(int argc, char** argv) {
    BrowserExportTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace qvr

#include "browser_export_test.moc"
