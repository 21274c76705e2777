/*
 * Shows a curve graphic on a "Vector" tab and a polar diagram on a "Polar" tab, both painted by
 * one PaintBox in one scroll area that moves to whichever tab is current. Each paint calls
 * PaintTo, which lends the painter to the current tab's drawer only for the length of the draw.
 * The zoom state decides whether the picture follows the scroll area's size or keeps a fixed size,
 * and the event filter keeps the zoom actions' states current on resizes and turns the wheel into
 * scrolling or zooming. A paint failure is reported once per drawer set, after the paint, through
 * a queued call.
 */
#include "app/drawing_frame.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/boat_exports.h"
#include "app/logic/course_angles.h"
#include "app/logic/race_texts.h"
#include "app/user_prompts.h"
#include "app/widgets/action.h"
#include "engine/errors.h"
#include "plotting/curve_graphic.h"
#include "plotting/png_writer.h"
#include "plotting/polar_diagram.h"

namespace qvr {

// The picture itself: painted afresh at its own size on every paint.
class PaintBox : public QWidget {
public:
    PaintBox(TDrawFrame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // White first, so a drawer that draws nothing or throws leaves a blank picture; the
        // exception is not let out of the paint but handed on to be shown later.
        painter.fillRect(rect(), Qt::white);
        try {
            frame_.PaintTo(painter, {0, 0, width(), height()});
        } catch (const std::exception&) {
            frame_.ReportPaintFailure(std::current_exception());
        }
    }

private:
    TDrawFrame& frame_;
};

namespace {

// The chart keeps this much free on every side of the paint box.
constexpr int kCurveMargin = 30;

PixelSize SizeOf(const QWidget* widget) { return {widget->width(), widget->height()}; }

// The same key twice on one action would make it ambiguous and never trigger.
QList<QKeySequence> Keys(QList<QKeySequence> keys, QKeySequence::StandardKey standard) {
    // Bindings of the standard key already in the list are skipped, so each key is on the action
    // once.
    for (const QKeySequence& key : QKeySequence::keyBindings(standard)) {
        if (!keys.contains(key)) keys << key;
    }
    return keys;
}

// The drawers draw on a canvas they do not own; it must not outlive the paint.
template <class Drawer>
struct CanvasLease {
    // The canvas is set on construction and cleared in the destructor, so even a draw that throws
    // leaves no pointer to the painter behind.
    CanvasLease(Drawer& drawer, QPainter& canvas) : drawer(drawer) { drawer.Canvas = &canvas; }
    ~CanvasLease() { drawer.Canvas = nullptr; }
    Drawer& drawer;
};

}  // namespace

TDrawFrame::TDrawFrame(UserPrompts& prompts, QWidget* parent)
    : QWidget(parent),
      prompts_(prompts),
      tabs_(new QTabWidget(this)),
      scrollArea_(new QScrollArea(this)),
      picture_(new PaintBox(*this, scrollArea_)) {
    tabs_->setObjectName(QStringLiteral("pictureTabs"));
    scrollArea_->setObjectName(QStringLiteral("pictureScrollArea"));
    picture_->setObjectName(QStringLiteral("picture"));
    // Each page starts as an empty widget with a margin-free layout; the scroll area is put on the
    // first page below and moved by TabChanged.
    for (const QString& caption : {tr("Vector"), tr("Polar")}) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        tabs_->addTab(page, caption);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_);

    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setWidget(picture_);
    // Resizable, so by default the picture fills the visible area; ApplyZoom turns this off for a
    // fixed size.
    scrollArea_->setWidgetResizable(true);
    tabs_->widget(0)->layout()->addWidget(scrollArea_);
    connect(tabs_, &QTabWidget::currentChanged, this, &TDrawFrame::TabChanged);

    CreateActions();
    // CreateMenus copies the actions CreateActions added to the frame, so it has to come second.
    CreateMenus();

    // Sizes decide the zoom actions' states; the wheel over the picture scrolls it.
    scrollArea_->installEventFilter(this);
    picture_->installEventFilter(this);
    scrollArea_->viewport()->installEventFilter(this);
    // Sets the zoom actions' first states before any resize arrives.
    UpdateActions();
}

void TDrawFrame::CreateActions() {
    const auto make = [this](const QString& caption, const char* name,
                             const QList<QKeySequence>& keys, void (TDrawFrame::*slot)()) {
        QAction* action = MakeAction(this, caption, {.keys = keys, .childWindowKeys = true});
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        // Added to the frame so CreateMenus can copy them into the context menu in this order.
        addAction(action);
        return action;
    };
    make(tr("&Save to Png"), "savePngAction", {}, &TDrawFrame::SavePngExecute);
    make(tr("&Copy to Clipboard"), "copyPictureAction", {}, &TDrawFrame::ClipboardCopyExecute);
    // Ctrl with the "=/+" key, as on the keyboards the shortcut was made for; Ctrl++ and the
    // platform's own zoom keys too.
    zoomInAction_ =
        make(tr("Zoom In"), "zoomInAction",
             Keys({Qt::CTRL | Qt::Key_Equal, Qt::CTRL | Qt::Key_Plus}, QKeySequence::ZoomIn),
             &TDrawFrame::ZoomInExecute);
    zoomOutAction_ =
        make(tr("Zoom Out"), "zoomOutAction",
             Keys({Qt::CTRL | Qt::Key_Minus}, QKeySequence::ZoomOut), &TDrawFrame::ZoomOutExecute);
    zoom100Action_ = make(tr("Zoom 100%"), "zoom100Action", {QKeySequence(Qt::CTRL | Qt::Key_0)},
                          &TDrawFrame::Zoom100Execute);
}

// The picture's context menu holds the frame's actions, in their order.
void TDrawFrame::CreateMenus() {
    pictureMenu_ = new QMenu(this);
    pictureMenu_->setObjectName(QStringLiteral("pictureMenu"));
    pictureMenu_->addActions(actions());
    picture_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(picture_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pictureMenu_->popup(picture_->mapToGlobal(at)); });
}

TDrawFrame::~TDrawFrame() = default;

void TDrawFrame::SetCurveGraphic(std::unique_ptr<TQVRCurveGraphic> value) {
    FCurveGraphic = std::move(value);
    // A new drawer gets its own chance to report a paint failure.
    paintFailureShown_ = false;
}

void TDrawFrame::SetPolarDiagram(std::unique_ptr<TQVRPolarDiagram> value) {
    FPolarDiagram = std::move(value);
    paintFailureShown_ = false;
}

void TDrawFrame::Redraw() { picture_->update(); }

void TDrawFrame::PaintTo(QPainter& canvas, const canvas::Rect& rect) {
    // Index 0 is "Vector" and 1 "Polar", in the order the tabs were added.
    if (tabs_->currentIndex() == 0) PaintCurve(canvas, rect);
    if (tabs_->currentIndex() == 1) PaintPolar(canvas, rect);
}

void TDrawFrame::PaintCurve(QPainter& canvas, const canvas::Rect& rect) {
    if (!FCurveGraphic) return;
    CanvasLease lease(*FCurveGraphic, canvas);
    FCurveGraphic->SetDrawRect(rect);
    FCurveGraphic->SetMargin(kCurveMargin);
    FCurveGraphic->Draw(0, 0, FVelocity);
}

void TDrawFrame::PaintPolar(QPainter& canvas, const canvas::Rect& rect) {
    if (!FPolarDiagram) return;
    CanvasLease lease(*FPolarDiagram, canvas);
    FPolarDiagram->SetDrawRect(rect);
    FPolarDiagram->Draw();
    // Each true wind angle in FTWAS is folded by FoldCourseAngle before its curve is drawn over
    // the diagram.
    for (double twa : FTWAS) FPolarDiagram->DrawQVRCurve(FoldCourseAngle(twa));
}

QImage TDrawFrame::Picture() {
    // The picture's current size, so the image shows what is on screen at the current zoom; a size
    // Qt cannot allocate gives a null image, returned as it is.
    QImage image(picture_->size(), QImage::Format_RGB32);
    if (image.isNull()) return image;
    image.setDotsPerMeterX(3780);  // 96 dots per inch, as on screen
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintTo(painter, {0, 0, image.width(), image.height()});
    return image;
}

void TDrawFrame::TabChanged(int index) {
    // One scroll box serves both tabs, so the zoom and the scroll position carry over.
    if (QWidget* page = tabs_->widget(index)) {
        // Adding the scroll area to the new page's layout moves it out of the old page; show is
        // needed because a widget given a new parent is hidden.
        page->layout()->addWidget(scrollArea_);
        scrollArea_->show();
    }
    Redraw();
}

void TDrawFrame::SavePngExecute() {
    // Named after the curve's title, in the folder every export proposes.
    const std::string title = FCurveGraphic ? FCurveGraphic->Title : std::string();
    // An empty title becomes "curve" in the proposed name.
    const QString proposed = QDir(ExportFolder())
                                 .filePath(QString::fromStdString(
                                     ProposedFileName(title.empty() ? "curve" : title, "png")));
    const std::optional<QString> file = prompts_.AskSaveFileName(
        this, {tr("Save curve image"), tr("Portable Network Graphics (*.png)"), "png", proposed});
    if (!file) return;
    // Let the area under the closed dialog repaint before the picture is drawn again.
    QCoreApplication::processEvents();
    const std::string path = QFile::encodeName(*file).toStdString();
    prompts_.Attempt(this, [&] {
        const QImage picture = Picture();
        // Drawn inside Attempt, so a paint that throws is shown as the error too.
        if (picture.isNull()) {
            throw Exception("Cannot write \"" + path + "\": a picture of " +
                            std::to_string(picture_->width()) + " x " +
                            std::to_string(picture_->height()) + " pixels cannot be made");
        }
        WritePng(picture, path);
        // The folder is remembered only after the file was written.
        RememberExportFolder(*file);
    });
}

void TDrawFrame::ClipboardCopyExecute() {
    prompts_.Attempt(this, [this] { QGuiApplication::clipboard()->setImage(Picture()); });
}

void TDrawFrame::ZoomInExecute() {
    zoom_.ZoomIn(SizeOf(picture_));
    ApplyZoom();
}

void TDrawFrame::ZoomOutExecute() {
    zoom_.ZoomOut(SizeOf(picture_), SizeOf(scrollArea_));
    ApplyZoom();
}

void TDrawFrame::Zoom100Execute() {
    zoom_.Zoom100();
    ApplyZoom();
}

void TDrawFrame::ApplyZoom() {
    // A fixed size turns resizing off so the scroll area keeps the picture at that size and
    // scrolls it; without one the picture fills the area again.
    if (const auto& size = zoom_.FixedSize()) {
        scrollArea_->setWidgetResizable(false);
        picture_->resize(size->width, size->height);
    } else {
        scrollArea_->setWidgetResizable(true);
    }
    UpdateActions();
    Redraw();
}

void TDrawFrame::UpdateActions() {
    zoomInAction_->setEnabled(zoom_.CanZoomIn(SizeOf(picture_)));
    zoomOutAction_->setEnabled(zoom_.CanZoomOut(SizeOf(picture_), SizeOf(scrollArea_)));
    zoom100Action_->setEnabled(zoom_.CanZoom100());
}

bool TDrawFrame::MouseWheelHandler(const QPoint& globalPosition, int delta) {
    QWidget* viewport = scrollArea_->viewport();
    // Only a wheel over the visible area scrolls; anywhere else the event goes on as usual.
    if (!viewport->rect().contains(viewport->mapFromGlobal(globalPosition))) return false;
    QScrollBar* bar = scrollArea_->verticalScrollBar();
    // A positive delta moves the bar up by the raw delta: one notch of 120 eighths of a degree
    // moves it 120 pixels.
    bar->setValue(bar->value() - delta);
    return true;
}

bool TDrawFrame::eventFilter(QObject* watched, QEvent* event) {
    // A change in either size can change which zoom steps are possible.
    if (event->type() == QEvent::Resize && (watched == scrollArea_ || watched == picture_)) {
        UpdateActions();
    } else if (event->type() == QEvent::Wheel &&
               (watched == picture_ || watched == scrollArea_->viewport())) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        // Ctrl and the wheel zoom the picture, as in any viewer; the wheel alone scrolls it.
        if (delta != 0 && (wheel->modifiers() & Qt::ControlModifier)) {
            // A positive delta, the wheel turned away from the user, zooms in.
            QAction* zoom = delta > 0 ? zoomInAction_ : zoomOutAction_;
            // A disabled zoom still takes the event, so Ctrl with the wheel never scrolls the
            // picture.
            if (zoom->isEnabled()) zoom->trigger();
            wheel->accept();
            return true;
        }
        if (delta != 0 && MouseWheelHandler(wheel->globalPosition().toPoint(), delta)) {
            wheel->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TDrawFrame::ReportPaintFailure(std::exception_ptr error) {
    // Only the first failure is reported until a new drawer is set, since every repaint would fail
    // the same way.
    if (paintFailureShown_) return;
    paintFailureShown_ = true;
    // Queued, so the message is shown after the paint event has ended rather than from inside it;
    // rethrowing inside Attempt shows the error as any other action's error would be.
    QMetaObject::invokeMethod(
        this, [this, error] { prompts_.Attempt(this, [error] { std::rethrow_exception(error); }); },
        Qt::QueuedConnection);
}

}  // namespace qvr
