// The drawing frame as a user meets it: zooming, its shortcuts and context menu, saving and
// copying the picture, the mouse wheel, and the course strokes of the polar tab.
#include "app/drawing_frame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "app/boat_exports.h"
#include "app/logic/course_angles.h"
#include "tests/app/children.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/pictures.h"
#include "tests/app/wheel.h"

namespace qvr {
namespace {

using testing::AllWhite;
using testing::Boat;
using testing::Child;
using testing::CurvePicture;
using testing::PolarPicture;
using testing::Shown;
using testing::TurnWheel;

// Built once and kept, so the frame and every expected picture are drawn from the same record.
const std::string& Record() {
    static const std::string record = Boat(0, "Kestrel");
    return record;
}

}  // namespace

// init() gives each test a frame of 720 by 460 showing that boat, already exposed on screen, with
// scripted prompts and a temporary folder for saved pictures.
class DrawingFrameTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePrompts> prompts;
    std::unique_ptr<TDrawFrame> frame;
    std::unique_ptr<QTemporaryDir> dir;

    // What a host does to show a boat: both drawers, then Redraw.
    void ShowBoat(const std::string& record) {
        // Both drawers are made from the same record: the curve at position 0, titled with the
        // yacht name, sail number and class. They are handed to the frame before Redraw, so the
        // redraw has both.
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
    // The frame's parts, found as the frame names them.
    QTabWidget* Tabs() const { return Child<QTabWidget>(*frame, "pictureTabs"); }
    QWidget* PaintBox() const { return Child(*frame, "picture"); }
    // The paint box sits inside this scroll area; it fills the viewport at 100 % and grows past it
    // when zoomed.
    QScrollArea* ScrollArea() const { return Child<QScrollArea>(*frame, "pictureScrollArea"); }
    QAction* Action(const char* name) const { return Child<QAction>(*frame, name); }

    // Drawn afresh for the current tab at the paint box's current size, so a shown picture that
    // was scaled instead of redrawn differs from it.
    QImage Expected() const {
        return Tabs()->currentIndex() == 0 ? CurvePicture(Record(), 0, PaintBox()->size())
                                           : PolarPicture(Record(), PaintBox()->size());
    }

private slots:
    // The boat is shown before the frame is, and the test waits for exposure so the first grab
    // sees a painted picture.
    void init() {
        prompts = std::make_unique<FakePrompts>();
        frame = std::make_unique<TDrawFrame>(*prompts);
        dir = std::make_unique<QTemporaryDir>();
        frame->resize(720, 460);
        ShowBoat(Record());
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    }
    // The frame reports errors through the prompts while it lives, so it goes first.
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
        QCOMPARE(Tabs()->tabText(tab), tab == 0 ? "Vector" : "Polar");
        Tabs()->setCurrentIndex(tab);
        QCOMPARE(PaintBox()->size(), ScrollArea()->viewport()->size());
        QCOMPARE(Shown(PaintBox()), Expected());
    }

    // The arithmetic is table-tested in the logic tests; here the picture follows it.
    void zoomRedrawsAtTheNewSize() {
        // Each zoom in makes the paint box 1.5 times larger; a width w becomes 1.5 w, give or take
        // a pixel of rounding. At 100 % the zoom-to-100 action is disabled, and going back
        // restores exactly the size that filled the viewport.
        const QSize filling = PaintBox()->size();
        QVERIFY(Action("zoomInAction")->isEnabled());
        QVERIFY(!Action("zoom100Action")->isEnabled());

        Action("zoomInAction")->trigger();
        QVERIFY(qAbs(PaintBox()->width() - 1.5 * filling.width()) <= 1);
        QVERIFY(qAbs(PaintBox()->height() - 1.5 * filling.height()) <= 1);
        QVERIFY(Action("zoomOutAction")->isEnabled());
        QVERIFY(Action("zoom100Action")->isEnabled());
        QCOMPARE(Shown(PaintBox()), Expected());  // drawn again, not scaled

        Action("zoom100Action")->trigger();
        QCOMPARE(PaintBox()->size(), ScrollArea()->viewport()->size());
        QCOMPARE(PaintBox()->size(), filling);
        QVERIFY(!Action("zoom100Action")->isEnabled());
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
        // A disabled action's shortcut would not fire, so the zoom in makes the other two usable
        // first.
        Action("zoomInAction")->trigger();  // every zoom action enabled
        QAction* target = nullptr;
        for (QAction* a : frame->actions()) {
            if (a->text() == action) target = a;
            // Each shortcut works wherever focus is within the frame, such as on the tabs, not
            // only on the frame itself.
            QCOMPARE(a->shortcutContext(), Qt::WidgetWithChildrenShortcut);
        }
        QVERIFY(target);
        QSignalSpy triggered(target, &QAction::triggered);
        frame->activateWindow();
        // Shortcuts fire only in the active window, so the test waits for it before typing.
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
        Tabs()->setFocus();
        QTest::keySequence(Tabs(), keys);
        // Qt sends an ambiguous shortcut to activatedAmbiguously instead, so exactly one trigger
        // also shows that no two actions share these keys.
        QCOMPARE(triggered.count(), 1);
    }

    void contextMenuInOrder() {
        QStringList captions;
        for (QAction* a : Child<QMenu>(*frame, "pictureMenu")->actions()) captions << a->text();
        QCOMPARE(captions, (QStringList{"&Save to Png", "&Copy to Clipboard", "Zoom In", "Zoom Out",
                                        "Zoom 100%"}));
        // With this policy the paint box leaves the menu to the frame, which shows the actions
        // listed above.
        QCOMPARE(PaintBox()->contextMenuPolicy(), Qt::CustomContextMenu);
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
        Tabs()->setCurrentIndex(tab);
        if (zoomed) Action("zoomInAction")->trigger();
        const QString file = dir->filePath("picture.png");
        prompts->fileNames << file;
        // Removing the setting makes ExportFolder() give its default, which the proposed name must
        // use.
        QSettings().remove("exportFolder");
        const QString folder = ExportFolder();

        Action("savePngAction")->trigger();

        QCOMPARE(prompts->fileRequests.size(), size_t{1});
        QCOMPARE(prompts->fileRequests[0].title, "Save curve image");
        QCOMPARE(prompts->fileRequests[0].filter, "Portable Network Graphics (*.png)");
        QCOMPARE(prompts->fileRequests[0].defaultSuffix, "png");
        // Proposed after the curve, in the folder every export proposes; the next export
        // proposes this one's folder.
        const QFileInfo proposed(prompts->fileRequests[0].defaultName);
        QCOMPARE(proposed.absolutePath(), folder);
        QCOMPARE(proposed.fileName(),
                 QString::fromStdString(frame->CurveGraphic()->Title) + ".png");
        QVERIFY(prompts->errors.isEmpty());
        // After a save, the next export proposes the folder of this one.
        QCOMPARE(ExportFolder(), QFileInfo(file).absolutePath());
        const QImage saved(file);
        // The file has the paint box's size, zoomed or not.
        QCOMPARE(saved.size(), PaintBox()->size());
        QCOMPARE(saved.dotsPerMeterX(), 3780);
        // Converted so the comparison does not depend on the format the file was saved in.
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), Expected());
    }

    // An empty queued name is Cancel: the old file keeps its bytes and no other file appears.
    void saveCancelledWritesNothing() {
        const QString file = dir->filePath("picture.png");
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old picture");
        old.close();
        prompts->fileNames << QString();

        Action("savePngAction")->trigger();

        QVERIFY(prompts->errors.isEmpty());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old picture"));
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"picture.png"});
    }

    void saveFailureShowsTheFile() {
        // The folder does not exist, so the save fails and the message must name the file.
        const QString file = dir->filePath("no such folder/picture.png");
        prompts->fileNames << file;
        Action("savePngAction")->trigger();
        QCOMPARE(prompts->errors.size(), 1);
        QVERIFY2(prompts->errors[0].contains(file), qPrintable(prompts->errors[0]));
        QVERIFY(!QFile::exists(file));
    }

    // The clipboard gets the polar picture at its zoomed size, drawn as Expected() draws it.
    void copyToClipboard() {
        Tabs()->setCurrentIndex(1);
        Action("zoomInAction")->trigger();
        Action("copyPictureAction")->trigger();
        QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                 Expected());
    }

    // A notch is 120 units of wheel delta. Over the picture each notch scrolls 120 pixels down;
    // over the tabs nothing scrolls.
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
        Action("zoomInAction")->trigger();
        // Two zooms make the picture 2.25 times its filling size, taller than the viewport, so
        // there is room to scroll.
        Action("zoomInAction")->trigger();  // room to scroll
        QScrollBar* bar = ScrollArea()->verticalScrollBar();
        QWidget* under =
            overPicture ? ScrollArea()->viewport() : static_cast<QWidget*>(Tabs()->tabBar());
        const QPoint global = under->mapToGlobal(under->rect().center());

        // A delta of 0 only asks whether the point is over the picture, without scrolling, so the
        // bar still starts at 0.
        QCOMPARE(frame->MouseWheelHandler(global, 0), overPicture);
        TurnWheel(global, 120 * notches);
        QCOMPARE(bar->value(), scrolled);
    }

    // Ctrl and the wheel over the picture zoom it, in and out, instead of scrolling.
    void ctrlWheelZooms() {
        // The same notch in and out brings the size back exactly, and the bar never moves.
        const QSize before = PaintBox()->size();
        const QPoint global = testing::Centre(ScrollArea()->viewport());
        TurnWheel(global, 120, Qt::ControlModifier);
        QVERIFY(PaintBox()->width() > before.width());
        QCOMPARE(ScrollArea()->verticalScrollBar()->value(), 0);
        TurnWheel(global, -120, Qt::ControlModifier);
        QCOMPARE(PaintBox()->size(), before);
    }

    // Courses fold into 0 to 180: 350 gives 10, -30 gives 30, 200 gives 160 and -190 gives 170.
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
        Tabs()->setCurrentIndex(1);
        // The frame must fold the course itself, since the reference is drawn with the folded
        // angle.
        frame->SetTWAS({course});
        frame->Redraw();
        QCOMPARE(Shown(PaintBox()), PolarPicture(Record(), PaintBox()->size(), {drawn}));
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
        Tabs()->setCurrentIndex(1);
        // Painted twice, yet the error must be reported only once.
        PaintBox()->repaint();
        PaintBox()->repaint();
        QTRY_COMPARE(prompts->errors.size(), 1);
        QCOMPARE(prompts->errors[0], "Floating point division by zero");
        QCOMPARE(prompts->errorDetails[0], "EZeroDivide: Floating point division by zero");
        // Time for any report still queued to arrive before checking that no second one did.
        QTest::qWait(20);
        QCOMPARE(prompts->errors.size(), 1);

        // Saving that picture fails with the same message and writes nothing.
        const QString file = dir->filePath("picture.png");
        prompts->fileNames << file;
        // Saving redraws with the same failing drawer, so it reports the same message and details
        // again and writes no file.
        Action("savePngAction")->trigger();
        QCOMPARE(prompts->errors.size(), 2);
        QCOMPARE(prompts->errors[1], prompts->errors[0]);
        QCOMPARE(prompts->errorDetails[1], prompts->errorDetails[0]);
        QVERIFY(!QFile::exists(file));
    }

    // Without a polar drawer the polar tab and the saved picture stay white, while the vector tab
    // still draws.
    void aTabWithoutDrawerStaysWhite() {
        frame->SetPolarDiagram(nullptr);
        Tabs()->setCurrentIndex(1);
        QVERIFY(AllWhite(Shown(PaintBox())));
        QVERIFY(AllWhite(frame->Picture()));
        Tabs()->setCurrentIndex(0);
        QVERIFY(!AllWhite(Shown(PaintBox())));
    }
};

// qExec runs every private slot and returns the number of failed tests.
int RunDrawingFrameTests(int argc, char** argv) {
    DrawingFrameTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace qvr

#include "drawing_frame_test.moc"
