// The certificate browser as a user meets it: caption, grid and first boat, sorting by a title,
// the curve selector, "Check next", frozen columns, the wheel, and files that do not load.
#include "app/certificate_browser.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "app/drawing_frame.h"
#include "app/models/certificate_table_model.h"
#include "app/widgets/frozen_table_view.h"
#include "tests/app/children.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/model_texts.h"
#include "tests/app/pictures.h"
#include "tests/app/test_files.h"
#include "tests/app/wheel.h"

namespace qvr {
namespace {

using testing::ColumnTexts;

using testing::AllWhite;
using testing::Boat;
using testing::Child;
using testing::CurvePicture;
using testing::Shown;
using testing::TurnWheel;

// Boats 3 and 5 (from 1) have a windward/leeward curve that is not monotonic.
const std::vector<std::string>& Fleet() {
    // Built once, on the first call, so every test and Chart() index into the same six strings.
    // Counted from 0, the boats with a non-monotonic curve are Zephyr at index 2 and Heron at
    // index 4, which checkNext expects to stop on.
    static const std::vector<std::string> fleet = {
        Boat(0, "Kestrel"), Boat(1, "albatross"),    Boat(0, "Zephyr", false),
        Boat(2, "Merlin"),  Boat(1, "Heron", false), Boat(3, "Osprey"),
    };
    return fleet;
}

// The helpers below find widgets by the object names the browser gives them; renaming a child in
// the browser breaks these lookups.
TFrozenTableView* Grid(const TListRMS& browser) {
    return Child<TFrozenTableView>(browser, "boatsView");
}
TDrawFrame* Frame(const TListRMS& browser) { return Child<TDrawFrame>(browser, "drawingFrame"); }

// The title shown above the chart of the current boat.
std::string ChartTitle(const TListRMS& browser) { return Frame(browser)->CurveGraphic()->Title; }

}  // namespace

// QtTest calls init before each private slot and cleanup after it, so each test starts with a
// fresh temporary directory, fresh prompts and a browser showing fleet.json.
class CertificateBrowserTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // The browser is handed *prompts by reference, so prompts must outlive it; cleanup resets the
    // browser before the prompts for that reason.
    std::unique_ptr<FakePrompts> prompts;
    std::unique_ptr<TListRMS> browser;
    // One tester for the sorting proxy and one for its source model. They report inconsistent
    // model signals as QtTest failures in whatever test triggers them.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> modelTesters;

    QString WriteFile(const QString& name, QByteArrayView content) {
        return testing::WriteFileIn(*dir, name, content);
    }
    // Replaces the browser under test. The testers are cleared first because assigning the new
    // browser destroys the old one's models, and a tester must not outlive the model it watches. A
    // failed QVERIFY here returns only from Open, so the calling test goes on running after
    // recording the failure.
    void Open(const QString& path) {
        modelTesters.clear();
        browser = std::make_unique<TListRMS>(path, *prompts);
        // The grid's order and the table under it.
        auto* sorted = qobject_cast<QSortFilterProxyModel*>(Rows());
        QVERIFY(sorted);
        for (QAbstractItemModel* model :
             {static_cast<QAbstractItemModel*>(sorted), sorted->sourceModel()}) {
            modelTesters.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        }
        // Waiting for exposure makes sure that later pixel grabs, widget sizes and scroll ranges
        // come from a laid-out, visible window.
        browser->show();
        QVERIFY(QTest::qWaitForWindowExposed(browser.get()));
    }
    // Clicks the middle of a section in header-viewport coordinates, which already include any
    // horizontal scroll. A section at x=100 with width 80 is clicked at x=140, half the header
    // height down.
    void ClickTitle(QHeaderView* header, int column) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    // The expected chart is drawn from the same boat string, at the picture widget's current size.
    // Exact comparisons therefore hold only while the browser draws at that same size.
    QImage Chart(int row, int position) const {
        return CurvePicture(Fleet()[static_cast<size_t>(row)], position,
                            testing::Child(*Frame(*browser), "picture")->size());
    }
    // The rows as the grid shows them.
    QAbstractItemModel* Rows() const { return Grid(*browser)->model(); }
    QComboBox* Curves() const { return Child<QComboBox>(*browser, "curveSelector"); }
    QPushButton* CheckNextButton() const { return Child<QPushButton>(*browser, "checkNextButton"); }

private slots:
    // Every test opens fleet.json written from Fleet(), so row i of the unsorted grid is
    // Fleet()[i].
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        prompts = std::make_unique<FakePrompts>();
        Open(WriteFile("fleet.json", testing::Collection(Fleet())));
    }
    // The order matters: testers go before the models they watch, and the browser goes before the
    // prompts it refers to.
    void cleanup() {
        modelTesters.clear();
        browser.reset();
        prompts.reset();
    }

    // Checks the state right after opening: window title and file, seven centred column titles,
    // row 0 current, and the curve selector on its first entry and not editable.
    void opensOnTheFirstBoat() {
        QCOMPARE(browser->windowTitle(), "Browse RMS \"" + dir->filePath("fleet.json") + "\"");
        QCOMPARE(browser->RMS(), dir->filePath("fleet.json"));
        QStringList titles;
        for (int c = 0; c < Rows()->columnCount(); ++c) {
            titles << Rows()->headerData(c, Qt::Horizontal).toString();
            QCOMPARE(
                Rows()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
                Qt::AlignCenter);
        }
        QCOMPARE(titles, (QStringList{"SailNo", "Yacht Name", "Class", "Cert.Type", "IssueDate",
                                      "RefNo", "BIN"}));
        QCOMPARE(Grid(*browser)->currentIndex().row(), 0);
        QCOMPARE(Curves()->itemText(0), "WL");
        QCOMPARE(Curves()->currentIndex(), 0);
        QVERIFY(!Curves()->isEditable());
        // The expected values come from parsing Fleet()[0] separately, so the curve count and
        // chart title are checked against the boat data rather than against the browser's own
        // reading.
        const auto first = TQVRBoat::Create(Fleet()[0]);
        QCOMPARE(Curves()->count(), static_cast<int>(first->Curves().size()));
        QCOMPARE(ChartTitle(*browser),
                 first->YachtName + " " + first->SailNo + " (" + first->YClass + ")");
        // A pixel-exact match with Chart(0, 0) means the first boat is drawn at curve position 0.
        QCOMPARE(Shown(testing::Child(*Frame(*browser), "picture")), Chart(0, 0));
    }

    void currentRowIsBlueAndTheFirstTwoColumnsStay() {
        // A 320-pixel grid pane is too narrow for seven columns. QTRY_VERIFY waits until the
        // layout gives the scroll bar a range before the grid is scrolled fully right.
        Child<QSplitter>(*browser, "gridSplitter")->setSizes({320, 900});
        QTRY_VERIFY(Grid(*browser)->horizontalScrollBar()->maximum() > 0);
        TFrozenTableView* grid = Grid(*browser);
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());

        QTableView* frozen = grid->FrozenView();
        QVERIFY(frozen->isVisible());
        // The frozen view must cover exactly columns 0 and 1, must not scroll with the grid, and
        // must hide every other column.
        QCOMPARE(frozen->width(), grid->columnWidth(0) + grid->columnWidth(1));
        QCOMPARE(frozen->horizontalScrollBar()->value(), 0);
        for (int c = 0; c < Rows()->columnCount(); ++c) {
            QCOMPARE(frozen->isColumnHidden(c), c >= 2);
        }
        // The sail number of the current row is still in sight, on blue.
        const QImage shown = Shown(grid);
        const QRect sailNo = frozen->visualRect(Rows()->index(0, 0));
        const QColor cell =
            shown.pixelColor(frozen->viewport()->mapTo(grid, sailNo.topRight()) + QPoint(-3, 3));
        QVERIFY2(cell.blue() > 150 && cell.red() < 60, qPrintable(cell.name()));
        const QRect bin = grid->visualRect(Rows()->index(0, 6));
        const QColor last =
            shown.pixelColor(grid->viewport()->mapTo(grid, bin.topRight()) + QPoint(-3, 3));
        // The last column, seen through the scrolled main view, must show exactly the same colour
        // as the frozen cell.
        QCOMPARE(last, cell);
    }

    void sortByYachtName() {
        // The spies require a sort to emit layoutChanged once and modelReset never, which keeps
        // persistent indexes such as the current row valid.
        QSignalSpy resets(Rows(), &QAbstractItemModel::modelReset);
        QSignalSpy layouts(Rows(), &QAbstractItemModel::layoutChanged);
        // "Yacht Name" is a frozen column: its title lies on the frozen view.
        ClickTitle(Grid(*browser)->FrozenView()->horizontalHeader(), 1);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(layouts.size(), 1);
        // "albatross" sorts before "Heron", so the order ignores case. Row 0 now holds Fleet()[1],
        // hence Chart(1, 0).
        QCOMPARE(ColumnTexts(*Rows(), 1),
                 (QStringList{"albatross", "Heron", "Kestrel", "Merlin", "Osprey", "Zephyr"}));
        QCOMPARE(Grid(*browser)->currentIndex().row(), 0);
        QVERIFY(ChartTitle(*browser).starts_with("albatross "));
        QCOMPARE(Shown(testing::Child(*Frame(*browser), "picture")), Chart(1, 0));

        // A second click on the same title changes nothing.
        Grid(*browser)->setCurrentIndex(Rows()->index(3, 0));
        ClickTitle(Grid(*browser)->FrozenView()->horizontalHeader(), 1);
        QCOMPARE(Grid(*browser)->currentIndex().row(), 3);
        QVERIFY(ChartTitle(*browser).starts_with("Merlin "));

        // "Check next" walks on in the order shown: Heron, then Zephyr, then Heron again.
        Grid(*browser)->setCurrentIndex(Rows()->index(0, 0));
        // In name order, Heron is row 1 and Zephyr is row 5. Starting from row 0, presses stop on
        // rows 1, 5 and then 1 again after wrapping, and each stop beeps once.
        for (const char* failing : {"Heron ", "Zephyr ", "Heron "}) {
            QTest::mouseClick(CheckNextButton(), Qt::LeftButton);
            QVERIFY2(ChartTitle(*browser).starts_with(failing), ChartTitle(*browser).c_str());
        }
        QCOMPARE(prompts->beeps, 3);

        // Another collection shows in its file's order.
        const QString again = WriteFile("again.json", testing::Collection(Fleet()));
        // Loading another file discards the name sort: Kestrel, first in the file, is first in the
        // grid again.
        browser->SetRMS(again);
        QCOMPARE(ColumnTexts(*Rows(), 1).front(), "Kestrel");
        QVERIFY(ChartTitle(*browser).starts_with("Kestrel "));
    }

    void anotherCurveRedrawsTheSameBoat() {
        const std::string title = ChartTitle(*browser);
        // Position 1 is the curve with file code "CR". Changing the position must keep the boat
        // and its title and redraw only the curve.
        Curves()->setCurrentIndex(1);
        QCOMPARE(Frame(*browser)->CurveGraphic()->Curve->FileCode(), "CR");
        QCOMPARE(ChartTitle(*browser), title);
        QCOMPARE(Shown(testing::Child(*Frame(*browser), "picture")), Chart(0, 1));

        // Another boat keeps the chosen position.
        Grid(*browser)->setCurrentIndex(Rows()->index(3, 0));
        QCOMPARE(Frame(*browser)->CurveGraphic()->Curve->FileCode(), "CR");
        QCOMPARE(Shown(testing::Child(*Frame(*browser), "picture")), Chart(3, 1));
    }

    void checkNext() {
        // Each press starts from the row the previous one left. 0 goes to 2 (beep 1), 2 goes to 4
        // (beep 2), and 4 goes to the last row 5 with no beep. From 5 the search wraps to the top
        // and stops on 2 again (beep 3).
        const struct {
            int row, beeps;
        } presses[] = {
            {2, 1},  // the third boat fails
            {4, 2},  // on from the fourth
            {5, 2},  // none after it: the last row, no beep
            {2, 3},  // past the last row: from the first again
        };
        for (const auto& press : presses) {
            QTest::mouseClick(CheckNextButton(), Qt::LeftButton);
            QCOMPARE(Grid(*browser)->currentIndex().row(), press.row);
            QCOMPARE(prompts->beeps, press.beeps);
            // These checks fail if a press leaves grid updates disabled or an override cursor set.
            QVERIFY(Grid(*browser)->updatesEnabled());
            QVERIFY(!QGuiApplication::overrideCursor());
            const auto boat = TQVRBoat::Create(Fleet()[static_cast<size_t>(press.row)]);
            QVERIFY(ChartTitle(*browser).starts_with(boat->YachtName + " "));
        }
    }

    void theWheelScrollsWhatIsUnderIt() {
        // The example file has enough rows for the grid to scroll. Two zoom-ins make the picture
        // taller than its scroll area, so both parts can scroll.
        Open(QStringLiteral(QVR_SOURCE_DIR "/examples/certificates/fleet-2024.json"));
        TDrawFrame* frame = Frame(*browser);
        testing::Child<QAction>(*frame, "zoomInAction")->trigger();
        testing::Child<QAction>(*frame, "zoomInAction")->trigger();
        QScrollBar* picture =
            testing::Child<QScrollArea>(*frame, "pictureScrollArea")->verticalScrollBar();
        QScrollBar* grid = Grid(*browser)->verticalScrollBar();

        // A delta of -120 is one wheel notch downward. Over the picture it must move only the
        // picture's bar, by 120, and leave the grid at 0.
        TurnWheel(
            testing::Centre(testing::Child<QScrollArea>(*frame, "pictureScrollArea")->viewport()),
            -120);
        QCOMPARE(picture->value(), 120);
        QCOMPARE(grid->value(), 0);

        // Over the grid, the same notch must scroll only the grid.
        TurnWheel(testing::Centre(Grid(*browser)->viewport()), -120);
        QVERIFY(grid->value() > 0);
        QCOMPARE(picture->value(), 120);
    }

    void scrollingTheGridReadsNoCertificate() {
        Open(QStringLiteral(QVR_SOURCE_DIR "/examples/certificates/fleet-2024.json"));
        const TQVRCurveGraphic* shown = Frame(*browser)->CurveGraphic();
        QScrollBar* grid = Grid(*browser)->verticalScrollBar();
        // Steps through the whole grid a page at a time and forces an immediate repaint each time,
        // so every row is painted at least once.
        for (int value = 0; value <= grid->maximum(); value += grid->pageStep()) {
            grid->setValue(value);
            Grid(*browser)->viewport()->repaint();
        }
        // The drawers are replaced only when a boat is read for the pictures.
        QCOMPARE(Frame(*browser)->CurveGraphic(), shown);
        // The drawer pointer and the current row must both stay unchanged after all rows are
        // painted.
        QCOMPARE(Grid(*browser)->currentIndex().row(), 0);
    }

    // Each browser has the same shortcuts; only the one with the focus may take them.
    void zoomKeysReachOnlyTheBrowserWithTheFocus() {
        // Both sub-windows browse the same file, so their pictures start alike and only focus
        // separates them.
        QMdiArea area;
        area.resize(1400, 800);
        area.show();
        QMdiSubWindow* first = OpenCertificateBrowser(area, browser->RMS(), *prompts);
        QMdiSubWindow* second = OpenCertificateBrowser(area, browser->RMS(), *prompts);
        QVERIFY(first && second);
        auto* focused = static_cast<TListRMS*>(first->widget());
        auto* other = static_cast<TListRMS*>(second->widget());
        area.setActiveSubWindow(first);
        area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&area));
        Grid(*focused)->setFocus();
        const QSize before = testing::Child(*Frame(*focused), "picture")->size();
        const QSize otherBefore = testing::Child(*Frame(*other), "picture")->size();

        // Ctrl+= sent to the focused grid must widen only that browser's picture; the other
        // browser's picture keeps its size.
        QTest::keyClick(Grid(*focused), Qt::Key_Equal, Qt::ControlModifier);

        QVERIFY(testing::Child(*Frame(*focused), "picture")->width() > before.width());
        QCOMPARE(testing::Child(*Frame(*other), "picture")->size(), otherBefore);
    }

    void anEmptyCollectionShowsEmptyPictures() {
        // A collection with no boats still opens. The grid has no rows and the curve selector no
        // entries.
        Open(WriteFile("empty.json", "{\"rms\":[]}"));
        QCOMPARE(browser->windowTitle(), "Browse RMS \"" + dir->filePath("empty.json") + "\"");
        QCOMPARE(Rows()->rowCount(), 0);
        QCOMPARE(Curves()->count(), 0);
        // Both picture tabs must be white, both in the image the frame holds and in what the
        // widget shows.
        for (int tab : {0, 1}) {
            testing::Child<QTabWidget>(*Frame(*browser), "pictureTabs")->setCurrentIndex(tab);
            QVERIFY(AllWhite(Frame(*browser)->Picture()));
            QVERIFY(AllWhite(Shown(testing::Child(*Frame(*browser), "picture"))));
        }
        // With no rows, "Check next" must neither beep nor report an error.
        QTest::mouseClick(CheckNextButton(), Qt::LeftButton);
        QCOMPARE(prompts->beeps, 0);
        QVERIFY(prompts->errors.isEmpty());
    }

    // Three ways to fail: a file that is never written, JSON cut off mid-object, and a boat
    // without allowance data.
    void aFileThatDoesNotLoadLeavesNoWindow_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content");
        QTest::newRow("missing") << "missing.json" << QString();
        QTest::newRow("not JSON") << "broken.json"
                                  << "{\"rms\":[{\"SailNo\":";
        QTest::newRow("no allowances") << "short.json"
                                       << "{\"rms\":[{\"SailNo\":\"GER 1\"}]}";
    }
    void aFileThatDoesNotLoadLeavesNoWindow() {
        QFETCH(QString, name);
        QFETCH(QString, content);
        // A null content string marks the missing case, so no file is written. An empty but
        // non-null string would still create the file.
        const QString path =
            content.isNull() ? dir->filePath(name) : WriteFile(name, content.toStdString());
        QMdiArea area;
        // A failed open returns null, adds no sub-window, and reports exactly one error that names
        // the file.
        QVERIFY(!OpenCertificateBrowser(area, path, *prompts));
        QVERIFY(area.subWindowList().isEmpty());
        QCOMPARE(prompts->errors.size(), 1);
        QVERIFY2(prompts->errors[0].contains(name), qPrintable(prompts->errors[0]));
    }

    void aNewFileKeepsTheWindowWhenItFails() {
        // A failing SetRMS throws and leaves the previous file name and all six rows in place.
        QVERIFY_THROWS_EXCEPTION(std::exception, browser->SetRMS(dir->filePath("missing.json")));
        QCOMPARE(browser->RMS(), dir->filePath("fleet.json"));
        QCOMPARE(Rows()->rowCount(), static_cast<int>(Fleet().size()));

        // The browser can switch from a .json collection to an .rms file, and it goes back to row
        // 0.
        browser->SetRMS(QStringLiteral(QVR_SOURCE_DIR "/examples/certificates/fleet-2023.rms"));
        QVERIFY(browser->windowTitle().endsWith("fleet-2023.rms\""));
        QCOMPARE(Grid(*browser)->currentIndex().row(), 0);
    }

    void anMdiChildIsDeletedWhenClosed() {
        QMdiArea area;
        area.resize(1400, 800);
        area.show();
        QMdiSubWindow* window = OpenCertificateBrowser(area, dir->filePath("fleet.json"), *prompts);
        QVERIFY(window);
        // QPointer becomes null once the browser widget is deleted. QTRY_VERIFY keeps polling in
        // case the deletion happens later in the event loop.
        QPointer<QWidget> child = window->widget();
        QCOMPARE(window->windowTitle(), "Browse RMS \"" + dir->filePath("fleet.json") + "\"");
        window->close();
        QTRY_VERIFY(child.isNull());
        QVERIFY(area.subWindowList().isEmpty());
    }
};

// Runs every private slot of the test object with the given command-line arguments and returns
// QTest::qExec's result, which is non-zero when any test fails.
int RunCertificateBrowserTests(int argc, char** argv) {
    CertificateBrowserTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace qvr

#include "certificate_browser_test.moc"
