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
#include "tests/app/pictures.h"
#include "tests/app/test_files.h"
#include "tests/app/wheel.h"

namespace qvr {
namespace {

using testing::AllWhite;
using testing::Boat;
using testing::CurvePicture;
using testing::Shown;
using testing::TurnWheel;

// Boats 3 and 5 (from 1) have a windward/leeward curve that is not monotonic.
const std::vector<std::string>& Fleet() {
    static const std::vector<std::string> fleet = {
        Boat(0, "Kestrel"), Boat(1, "albatross"),    Boat(0, "Zephyr", false),
        Boat(2, "Merlin"),  Boat(1, "Heron", false), Boat(3, "Osprey"),
    };
    return fleet;
}

QStringList ColumnTexts(const QAbstractItemModel& model, int column) {
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r) texts << model.index(r, column).data().toString();
    return texts;
}

// The title shown above the chart of the current boat.
std::string ChartTitle(const TListRMS& browser) {
    return browser.DrawFrame1->CurveGraphic()->Title;
}

}  // namespace

class CertificateBrowserTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FakePrompts> prompts;
    std::unique_ptr<TListRMS> browser;
    std::unique_ptr<QAbstractItemModelTester> modelTester;

    QString WriteFile(const QString& name, QByteArrayView content) {
        return testing::WriteFileIn(*dir, name, content);
    }
    void Open(const QString& path) {
        browser = std::make_unique<TListRMS>(path, *prompts);
        modelTester = std::make_unique<QAbstractItemModelTester>(
            browser->WDS, QAbstractItemModelTester::FailureReportingMode::QtTest);
        browser->show();
        QVERIFY(QTest::qWaitForWindowExposed(browser.get()));
    }
    void ClickTitle(QHeaderView* header, int column) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    QImage Chart(int row, int position) const {
        return CurvePicture(Fleet()[static_cast<size_t>(row)], position,
                            testing::Child(*browser->DrawFrame1, "picture")->size());
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        prompts = std::make_unique<FakePrompts>();
        Open(WriteFile("fleet.json", testing::Collection(Fleet())));
    }
    void cleanup() {
        modelTester.reset();
        browser.reset();
        prompts.reset();
    }

    void opensOnTheFirstBoat() {
        QCOMPARE(browser->windowTitle(), "Browse RMS \"" + dir->filePath("fleet.json") + "\"");
        QCOMPARE(browser->RMS(), dir->filePath("fleet.json"));
        QStringList titles;
        for (int c = 0; c < browser->WDS->columnCount(); ++c) {
            titles << browser->WDS->headerData(c, Qt::Horizontal).toString();
            QCOMPARE(browser->WDS->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole)
                         .value<Qt::Alignment>(),
                     Qt::AlignCenter);
        }
        QCOMPARE(titles, (QStringList{"SailNo", "Yacht Name", "Class", "Cert.Type", "IssueDate",
                                      "RefNo", "BIN"}));
        QCOMPARE(browser->Grid->currentIndex().row(), 0);
        QCOMPARE(browser->SelCurve->itemText(0), "WL");
        QCOMPARE(browser->SelCurve->currentIndex(), 0);
        QVERIFY(!browser->SelCurve->isEditable());
        const auto first = TQVRBoat::Create(Fleet()[0]);
        QCOMPARE(browser->SelCurve->count(), static_cast<int>(first->Curves().size()));
        QCOMPARE(ChartTitle(*browser),
                 first->YachtName + " " + first->SailNo + " (" + first->YClass + ")");
        QCOMPARE(Shown(testing::Child(*browser->DrawFrame1, "picture")), Chart(0, 0));
    }

    void currentRowIsBlueAndTheFirstTwoColumnsStay() {
        browser->Splitter1->setSizes({320, 900});
        QTRY_VERIFY(browser->Grid->horizontalScrollBar()->maximum() > 0);
        TFrozenTableView* grid = browser->Grid;
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());

        QTableView* frozen = grid->FrozenView();
        QVERIFY(frozen->isVisible());
        QCOMPARE(frozen->width(), grid->columnWidth(0) + grid->columnWidth(1));
        QCOMPARE(frozen->horizontalScrollBar()->value(), 0);
        for (int c = 0; c < browser->WDS->columnCount(); ++c) {
            QCOMPARE(frozen->isColumnHidden(c), c >= 2);
        }
        // The sail number of the current row is still in sight, on blue.
        const QImage shown = Shown(grid);
        const QRect sailNo = frozen->visualRect(browser->WDS->index(0, 0));
        const QColor cell =
            shown.pixelColor(frozen->viewport()->mapTo(grid, sailNo.topRight()) + QPoint(-3, 3));
        QVERIFY2(cell.blue() > 150 && cell.red() < 60, qPrintable(cell.name()));
        const QRect bin = grid->visualRect(browser->WDS->index(0, 6));
        const QColor last =
            shown.pixelColor(grid->viewport()->mapTo(grid, bin.topRight()) + QPoint(-3, 3));
        QCOMPARE(last, cell);
    }

    void sortByYachtName() {
        // "Yacht Name" is a frozen column: its title lies on the frozen view.
        ClickTitle(browser->Grid->FrozenView()->horizontalHeader(), 1);
        QCOMPARE(ColumnTexts(*browser->WDS, 1),
                 (QStringList{"albatross", "Heron", "Kestrel", "Merlin", "Osprey", "Zephyr"}));
        QCOMPARE(browser->Grid->currentIndex().row(), 0);
        QVERIFY(ChartTitle(*browser).starts_with("albatross "));
        QCOMPARE(Shown(testing::Child(*browser->DrawFrame1, "picture")), Chart(1, 0));

        // A second click on the same title changes nothing.
        browser->Grid->setCurrentIndex(browser->WDS->index(3, 0));
        ClickTitle(browser->Grid->FrozenView()->horizontalHeader(), 1);
        QCOMPARE(browser->Grid->currentIndex().row(), 3);
        QVERIFY(ChartTitle(*browser).starts_with("Merlin "));
    }

    void anotherCurveRedrawsTheSameBoat() {
        const std::string title = ChartTitle(*browser);
        browser->SelCurve->setCurrentIndex(1);
        QCOMPARE(browser->DrawFrame1->CurveGraphic()->Curve->FileCode(), "CR");
        QCOMPARE(ChartTitle(*browser), title);
        QCOMPARE(Shown(testing::Child(*browser->DrawFrame1, "picture")), Chart(0, 1));

        // Another boat keeps the chosen position.
        browser->Grid->setCurrentIndex(browser->WDS->index(3, 0));
        QCOMPARE(browser->DrawFrame1->CurveGraphic()->Curve->FileCode(), "CR");
        QCOMPARE(Shown(testing::Child(*browser->DrawFrame1, "picture")), Chart(3, 1));
    }

    void checkNext() {
        const struct {
            int row, beeps;
        } presses[] = {
            {2, 1},  // the third boat fails
            {4, 2},  // on from the fourth
            {5, 2},  // none after it: the last row, no beep
            {2, 3},  // past the last row: from the first again
        };
        for (const auto& press : presses) {
            QTest::mouseClick(browser->SpeedButton3, Qt::LeftButton);
            QCOMPARE(browser->Grid->currentIndex().row(), press.row);
            QCOMPARE(prompts->beeps, press.beeps);
            QVERIFY(browser->Grid->updatesEnabled());
            QVERIFY(!QGuiApplication::overrideCursor());
            const auto boat = TQVRBoat::Create(Fleet()[static_cast<size_t>(press.row)]);
            QVERIFY(ChartTitle(*browser).starts_with(boat->YachtName + " "));
        }
    }

    void theWheelScrollsWhatIsUnderIt() {
        Open(QStringLiteral(QVR_SOURCE_DIR "/examples/certificates/fleet-2024.json"));
        TDrawFrame* frame = browser->DrawFrame1;
        testing::Child<QAction>(*frame, "zoomInAction")->trigger();
        testing::Child<QAction>(*frame, "zoomInAction")->trigger();
        QScrollBar* picture =
            testing::Child<QScrollArea>(*frame, "pictureScrollArea")->verticalScrollBar();
        QScrollBar* grid = browser->Grid->verticalScrollBar();

        TurnWheel(
            testing::Centre(testing::Child<QScrollArea>(*frame, "pictureScrollArea")->viewport()),
            -120);
        QCOMPARE(picture->value(), 120);
        QCOMPARE(grid->value(), 0);

        TurnWheel(testing::Centre(browser->Grid->viewport()), -120);
        QVERIFY(grid->value() > 0);
        QCOMPARE(picture->value(), 120);
    }

    void scrollingTheGridReadsNoCertificate() {
        Open(QStringLiteral(QVR_SOURCE_DIR "/examples/certificates/fleet-2024.json"));
        const TQVRCurveGraphic* shown = browser->DrawFrame1->CurveGraphic();
        QScrollBar* grid = browser->Grid->verticalScrollBar();
        for (int value = 0; value <= grid->maximum(); value += grid->pageStep()) {
            grid->setValue(value);
            browser->Grid->viewport()->repaint();
        }
        // The drawers are replaced only when a boat is read for the pictures.
        QCOMPARE(browser->DrawFrame1->CurveGraphic(), shown);
        QCOMPARE(browser->Grid->currentIndex().row(), 0);
    }

    // Each browser has the same shortcuts; only the one with the focus may take them.
    void zoomKeysReachOnlyTheBrowserWithTheFocus() {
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
        focused->Grid->setFocus();
        const QSize before = testing::Child(*focused->DrawFrame1, "picture")->size();
        const QSize otherBefore = testing::Child(*other->DrawFrame1, "picture")->size();

        QTest::keyClick(focused->Grid, Qt::Key_Equal, Qt::ControlModifier);

        QVERIFY(testing::Child(*focused->DrawFrame1, "picture")->width() > before.width());
        QCOMPARE(testing::Child(*other->DrawFrame1, "picture")->size(), otherBefore);
    }

    void anEmptyCollectionShowsEmptyPictures() {
        Open(WriteFile("empty.json", "{\"rms\":[]}"));
        QCOMPARE(browser->windowTitle(), "Browse RMS \"" + dir->filePath("empty.json") + "\"");
        QCOMPARE(browser->WDS->rowCount(), 0);
        QCOMPARE(browser->SelCurve->count(), 0);
        for (int tab : {0, 1}) {
            testing::Child<QTabWidget>(*browser->DrawFrame1, "pictureTabs")->setCurrentIndex(tab);
            QVERIFY(AllWhite(browser->DrawFrame1->Picture()));
            QVERIFY(AllWhite(Shown(testing::Child(*browser->DrawFrame1, "picture"))));
        }
        QTest::mouseClick(browser->SpeedButton3, Qt::LeftButton);
        QCOMPARE(prompts->beeps, 0);
        QVERIFY(prompts->errors.isEmpty());
    }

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
        const QString path =
            content.isNull() ? dir->filePath(name) : WriteFile(name, content.toStdString());
        QMdiArea area;
        QVERIFY(!OpenCertificateBrowser(area, path, *prompts));
        QVERIFY(area.subWindowList().isEmpty());
        QCOMPARE(prompts->errors.size(), 1);
        QVERIFY2(prompts->errors[0].contains(name), qPrintable(prompts->errors[0]));
    }

    void aNewFileKeepsTheWindowWhenItFails() {
        QVERIFY_THROWS_EXCEPTION(std::exception, browser->SetRMS(dir->filePath("missing.json")));
        QCOMPARE(browser->RMS(), dir->filePath("fleet.json"));
        QCOMPARE(browser->WDS->rowCount(), static_cast<int>(Fleet().size()));

        browser->SetRMS(QStringLiteral(QVR_SOURCE_DIR "/examples/certificates/fleet-2023.rms"));
        QVERIFY(browser->windowTitle().endsWith("fleet-2023.rms\""));
        QCOMPARE(browser->Grid->currentIndex().row(), 0);
    }

    void anMdiChildIsDeletedWhenClosed() {
        QMdiArea area;
        area.resize(1400, 800);
        area.show();
        QMdiSubWindow* window = OpenCertificateBrowser(area, dir->filePath("fleet.json"), *prompts);
        QVERIFY(window);
        QPointer<QWidget> child = window->widget();
        QCOMPARE(window->windowTitle(), "Browse RMS \"" + dir->filePath("fleet.json") + "\"");
        window->close();
        QTRY_VERIFY(child.isNull());
        QVERIFY(area.subWindowList().isEmpty());
    }
};

int RunCertificateBrowserTests(int argc, char** argv) {
    CertificateBrowserTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace qvr

#include "certificate_browser_test.moc"
