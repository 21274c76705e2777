// The drawing frame as a user meets it: zooming, its shortcuts and context menu, saving and
// copying the picture, the mouse wheel, and the course strokes of the polar tab.
#include "app/drawing_frame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "app/logic/course_angles.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/pictures.h"
#include "tests/app/wheel.h"

namespace qvr {
namespace {

using testing::AllWhite;
using testing::Boat;
using testing::CurvePicture;
using testing::PolarPicture;
using testing::Shown;
using testing::TurnWheel;

const std::string& Record() {
    static const std::string record = Boat(0, "Kestrel");
    return record;
}

}  // namespace

class DrawingFrameTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePrompts> prompts;
    std::unique_ptr<TDrawFrame> frame;
    std::unique_ptr<QTemporaryDir> dir;

    // What a host does to show a boat: both drawers, then Redraw.
    void ShowBoat(const std::string& record) {
        auto graphic = std::make_unique<TQVRCurveGraphic>();
        const auto boat = TQVRBoat::Create(record);
        graphic->Curve = std::make_unique<TQVRCurve>(*CurveAtPosition(*boat, 0));
        graphic->Title = boat->YachtName + " " + boat->SailNo + " (" + boat->YClass + ")";
        auto diagram = std::make_unique<TQVRPolarDiagram>();
        diagram->LoadFromString(record);
        frame->SetCurveGraphic(std::move(graphic));
        frame->SetPolarDiagram(std::move(diagram));
        frame->Redraw();
    }
    QImage Expected() const {
        return frame->TBCtrl->currentIndex() == 0 ? CurvePicture(Record(), 0, frame->PB->size())
                                                  : PolarPicture(Record(), frame->PB->size());
    }

private slots:
    void init() {
        prompts = std::make_unique<FakePrompts>();
        frame = std::make_unique<TDrawFrame>(*prompts);
        dir = std::make_unique<QTemporaryDir>();
        frame->resize(720, 460);
        ShowBoat(Record());
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    }
    void cleanup() {
        frame.reset();
        prompts.reset();
    }

    void showsTheSelectedTabAtThePaintBoxSize_data() {
        QTest::addColumn<int>("tab");
        QTest::newRow("Vector") << 0;
        QTest::newRow("Polar") << 1;
    }
    void showsTheSelectedTabAtThePaintBoxSize() {
        QFETCH(int, tab);
        QCOMPARE(frame->TBCtrl->tabText(tab), tab == 0 ? "Vector" : "Polar");
        frame->TBCtrl->setCurrentIndex(tab);
        QCOMPARE(frame->PB->size(), frame->ScrollBox1->viewport()->size());
        QCOMPARE(Shown(frame->PB), Expected());
    }

    // The arithmetic is table-tested in the logic tests; here the picture follows it.
    void zoomRedrawsAtTheNewSize() {
        const QSize filling = frame->PB->size();
        QVERIFY(frame->aZoomIn->isEnabled());
        QVERIFY(!frame->aZoom100->isEnabled());

        frame->aZoomIn->trigger();
        QVERIFY(qAbs(frame->PB->width() - 1.5 * filling.width()) <= 1);
        QVERIFY(qAbs(frame->PB->height() - 1.5 * filling.height()) <= 1);
        QVERIFY(frame->aZoomOut->isEnabled());
        QVERIFY(frame->aZoom100->isEnabled());
        QCOMPARE(Shown(frame->PB), Expected());  // drawn again, not scaled

        frame->aZoom100->trigger();
        QCOMPARE(frame->PB->size(), frame->ScrollBox1->viewport()->size());
        QCOMPARE(frame->PB->size(), filling);
        QVERIFY(!frame->aZoom100->isEnabled());
    }

    void zoomShortcuts_data() {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("action");
        QTest::newRow("Ctrl with the =/+ key")
            << QKeySequence(Qt::CTRL | Qt::Key_Equal) << "Zoom In";
        QTest::newRow("Ctrl++") << QKeySequence(Qt::CTRL | Qt::Key_Plus) << "Zoom In";
        QTest::newRow("platform zoom in") << QKeySequence(QKeySequence::ZoomIn) << "Zoom In";
        QTest::newRow("Ctrl+-") << QKeySequence(Qt::CTRL | Qt::Key_Minus) << "Zoom Out";
        QTest::newRow("platform zoom out") << QKeySequence(QKeySequence::ZoomOut) << "Zoom Out";
        QTest::newRow("Ctrl+0") << QKeySequence(Qt::CTRL | Qt::Key_0) << "Zoom 100%";
    }
    void zoomShortcuts() {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, action);
        frame->aZoomIn->trigger();  // every zoom action enabled
        QAction* target = nullptr;
        for (QAction* a : frame->actions()) {
            if (a->text() == action) target = a;
            QCOMPARE(a->shortcutContext(), Qt::WidgetWithChildrenShortcut);
        }
        QVERIFY(target);
        QSignalSpy triggered(target, &QAction::triggered);
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
        frame->TBCtrl->setFocus();
        QTest::keySequence(frame->TBCtrl, keys);
        QCOMPARE(triggered.count(), 1);
    }

    void contextMenuInOrder() {
        QStringList captions;
        for (QAction* a : frame->PopupMenu1->actions()) captions << a->text();
        QCOMPARE(captions, (QStringList{"&Save to Png", "&Copy to Clipboard", "Zoom In", "Zoom Out",
                                        "Zoom 100%"}));
        QCOMPARE(frame->PB->contextMenuPolicy(), Qt::CustomContextMenu);
    }

    void saveToPng_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("zoomed");
        QTest::newRow("Vector at 100 %") << 0 << false;
        QTest::newRow("Polar zoomed in") << 1 << true;
    }
    void saveToPng() {
        QFETCH(int, tab);
        QFETCH(bool, zoomed);
        frame->TBCtrl->setCurrentIndex(tab);
        if (zoomed) frame->aZoomIn->trigger();
        const QString file = dir->filePath("picture.png");
        prompts->fileNames << file;

        frame->aSavePng->trigger();

        QCOMPARE(prompts->fileRequests.size(), size_t{1});
        QCOMPARE(prompts->fileRequests[0].title, "Save curve image");
        QCOMPARE(prompts->fileRequests[0].filter, "Portable Network Graphics (*.png)");
        QCOMPARE(prompts->fileRequests[0].defaultSuffix, "png");
        QVERIFY(prompts->errors.isEmpty());
        const QImage saved(file);
        QCOMPARE(saved.size(), frame->PB->size());
        QCOMPARE(saved.dotsPerMeterX(), 3780);
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), Expected());
    }

    void saveCancelledWritesNothing() {
        const QString file = dir->filePath("picture.png");
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old picture");
        old.close();
        prompts->fileNames << QString();

        frame->aSavePng->trigger();

        QVERIFY(prompts->errors.isEmpty());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old picture"));
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"picture.png"});
    }

    void saveFailureShowsTheFile() {
        const QString file = dir->filePath("no such folder/picture.png");
        prompts->fileNames << file;
        frame->aSavePng->trigger();
        QCOMPARE(prompts->errors.size(), 1);
        QVERIFY2(prompts->errors[0].contains(file), qPrintable(prompts->errors[0]));
        QVERIFY(!QFile::exists(file));
    }

    void copyToClipboard() {
        frame->TBCtrl->setCurrentIndex(1);
        frame->aZoomIn->trigger();
        frame->aClipboardCopy->trigger();
        QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                 Expected());
    }

    void wheel_data() {
        QTest::addColumn<bool>("overPicture");
        QTest::addColumn<int>("notches");
        QTest::addColumn<int>("scrolled");
        QTest::newRow("over the picture, one notch down") << true << -1 << 120;
        QTest::newRow("over the picture, two notches down") << true << -2 << 240;
        QTest::newRow("over the tabs") << false << -1 << 0;
    }
    void wheel() {
        QFETCH(bool, overPicture);
        QFETCH(int, notches);
        QFETCH(int, scrolled);
        frame->aZoomIn->trigger();
        frame->aZoomIn->trigger();  // room to scroll
        QScrollBar* bar = frame->ScrollBox1->verticalScrollBar();
        QWidget* under = overPicture ? frame->ScrollBox1->viewport()
                                     : static_cast<QWidget*>(frame->TBCtrl->tabBar());
        const QPoint global = under->mapToGlobal(under->rect().center());

        QCOMPARE(frame->MouseWheelHandler(global, 0), overPicture);
        TurnWheel(global, 120 * notches);
        QCOMPARE(bar->value(), scrolled);
    }

    // Ctrl and the wheel over the picture zoom it, in and out, instead of scrolling.
    void ctrlWheelZooms() {
        const QSize before = frame->PB->size();
        const QPoint global = testing::Centre(frame->ScrollBox1->viewport());
        TurnWheel(global, 120, Qt::ControlModifier);
        QVERIFY(frame->PB->width() > before.width());
        QCOMPARE(frame->ScrollBox1->verticalScrollBar()->value(), 0);
        TurnWheel(global, -120, Qt::ControlModifier);
        QCOMPARE(frame->PB->size(), before);
    }

    void courseAnglesFolded_data() {
        QTest::addColumn<double>("course");
        QTest::addColumn<double>("drawn");
        for (const auto& [course, drawn] : {std::pair{350.0, 10.0},
                                            {180.0, 180.0},
                                            {-190.0, 170.0},
                                            {-30.0, 30.0},
                                            {330.0, 30.0},
                                            {200.0, 160.0}}) {
            QTest::addRow("%g", course) << course << drawn;
        }
    }
    void courseAnglesFolded() {
        QFETCH(double, course);
        QFETCH(double, drawn);
        QCOMPARE(FoldCourseAngle(course), drawn);
        frame->TBCtrl->setCurrentIndex(1);
        frame->SetTWAS({course});
        frame->Redraw();
        QCOMPARE(Shown(frame->PB), PolarPicture(Record(), frame->PB->size(), {drawn}));
    }

    void aDrawerThatFailsIsReportedOnce() {
        // Beat allowances of 0 are an infinite speed: the diagram's arithmetic refuses them.
        fleetgen::SyntheticBoat boat = fleetgen::MakeBoat(2, 0);
        for (auto& [code, values] : boat.tables) {
            if (code == "Beat") std::fill(values.begin(), values.end(), 0.0);
        }
        auto diagram = std::make_unique<TQVRPolarDiagram>();
        diagram->LoadFromString(fleetgen::ToJsonRecord(boat));
        frame->SetPolarDiagram(std::move(diagram));
        frame->TBCtrl->setCurrentIndex(1);
        frame->PB->repaint();
        frame->PB->repaint();
        QTRY_COMPARE(prompts->errors.size(), 1);
        QCOMPARE(prompts->errors[0], "EZeroDivide: Floating point division by zero");
        QTest::qWait(20);
        QCOMPARE(prompts->errors.size(), 1);

        // Saving that picture fails with the same message and writes nothing.
        const QString file = dir->filePath("picture.png");
        prompts->fileNames << file;
        frame->aSavePng->trigger();
        QCOMPARE(prompts->errors.size(), 2);
        QCOMPARE(prompts->errors[1], prompts->errors[0]);
        QVERIFY(!QFile::exists(file));
    }

    void aTabWithoutDrawerStaysWhite() {
        frame->SetPolarDiagram(nullptr);
        frame->TBCtrl->setCurrentIndex(1);
        QVERIFY(AllWhite(Shown(frame->PB)));
        QVERIFY(AllWhite(frame->Picture()));
        frame->TBCtrl->setCurrentIndex(0);
        QVERIFY(!AllWhite(Shown(frame->PB)));
    }
};

int RunDrawingFrameTests(int argc, char** argv) {
    DrawingFrameTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace qvr

#include "drawing_frame_test.moc"
