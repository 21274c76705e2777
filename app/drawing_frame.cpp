#include "app/drawing_frame.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/logic/course_angles.h"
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
        painter.fillRect(rect(), Qt::white);
        try {
            frame_.PaintTo(painter, {0, 0, width(), height()});
        } catch (const std::exception& e) {
            frame_.ReportPaintFailure(e);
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
    for (const QKeySequence& key : QKeySequence::keyBindings(standard)) {
        if (!keys.contains(key)) keys << key;
    }
    return keys;
}

// The drawers draw on a canvas they do not own; it must not outlive the paint.
template <class Drawer>
struct CanvasLease {
    CanvasLease(Drawer& drawer, QPainter& canvas) : drawer(drawer) { drawer.Canvas = &canvas; }
    ~CanvasLease() { drawer.Canvas = nullptr; }
    Drawer& drawer;
};

}  // namespace

TDrawFrame::TDrawFrame(UserPrompts& prompts, QWidget* parent)
    : QWidget(parent),
      TBCtrl(new QTabWidget(this)),
      ScrollBox1(new QScrollArea(this)),
      PB(new PaintBox(*this, ScrollBox1)),
      aSavePng(MakeAction(this, tr("&Save to Png"), {.childWindowKeys = true})),
      aClipboardCopy(MakeAction(this, tr("&Copy to Clipboard"), {.childWindowKeys = true})),
      // Ctrl with the "=/+" key, as on the keyboards the shortcut was made for; Ctrl++ and the
      // platform's own zoom keys too.
      aZoomIn(MakeAction(
          this, tr("Zoom In"),
          {.keys = Keys({Qt::CTRL | Qt::Key_Equal, Qt::CTRL | Qt::Key_Plus}, QKeySequence::ZoomIn),
           .childWindowKeys = true})),
      aZoomOut(MakeAction(this, tr("Zoom Out"),
                          {.keys = Keys({Qt::CTRL | Qt::Key_Minus}, QKeySequence::ZoomOut),
                           .childWindowKeys = true})),
      aZoom100(MakeAction(this, tr("Zoom 100%"),
                          {.keys = {QKeySequence(Qt::CTRL | Qt::Key_0)}, .childWindowKeys = true})),
      PopupMenu1(new QMenu(this)),
      prompts_(prompts) {
    for (const QString& caption : {tr("Vector"), tr("Polar")}) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        TBCtrl->addTab(page, caption);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TBCtrl);

    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidget(PB);
    ScrollBox1->setWidgetResizable(true);
    TBCtrl->widget(0)->layout()->addWidget(ScrollBox1);
    connect(TBCtrl, &QTabWidget::currentChanged, this, &TDrawFrame::TBCtrlChange);

    const QList<QAction*> actions = {aSavePng, aClipboardCopy, aZoomIn, aZoomOut, aZoom100};
    addActions(actions);
    PopupMenu1->addActions(actions);
    PB->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PB, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(PB->mapToGlobal(at)); });
    connect(aSavePng, &QAction::triggered, this, &TDrawFrame::SavePngExecute);
    connect(aClipboardCopy, &QAction::triggered, this, &TDrawFrame::ClipboardCopyExecute);
    connect(aZoomIn, &QAction::triggered, this, &TDrawFrame::ZoomInExecute);
    connect(aZoomOut, &QAction::triggered, this, &TDrawFrame::ZoomOutExecute);
    connect(aZoom100, &QAction::triggered, this, &TDrawFrame::Zoom100Execute);

    // Sizes decide the zoom actions' states; the wheel over the picture scrolls it.
    ScrollBox1->installEventFilter(this);
    PB->installEventFilter(this);
    ScrollBox1->viewport()->installEventFilter(this);
    UpdateActions();
}

TDrawFrame::~TDrawFrame() = default;

void TDrawFrame::SetCurveGraphic(std::unique_ptr<TQVRCurveGraphic> value) {
    FCurveGraphic = std::move(value);
    paintFailureShown_ = false;
}

void TDrawFrame::SetPolarDiagram(std::unique_ptr<TQVRPolarDiagram> value) {
    FPolarDiagram = std::move(value);
    paintFailureShown_ = false;
}

void TDrawFrame::Redraw() { PB->update(); }

void TDrawFrame::PaintTo(QPainter& canvas, const canvas::Rect& rect) {
    if (TBCtrl->currentIndex() == 0) PaintCurve(canvas, rect);
    if (TBCtrl->currentIndex() == 1) PaintPolar(canvas, rect);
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
    for (double twa : FTWAS) FPolarDiagram->DrawQVRCurve(FoldCourseAngle(twa));
}

QImage TDrawFrame::Picture() {
    QImage image(PB->size(), QImage::Format_RGB32);
    if (image.isNull()) return image;
    image.setDotsPerMeterX(3780);  // 96 dots per inch, as on screen
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintTo(painter, {0, 0, image.width(), image.height()});
    return image;
}

void TDrawFrame::TBCtrlChange(int index) {
    // One scroll box serves both tabs, so the zoom and the scroll position carry over.
    if (QWidget* page = TBCtrl->widget(index)) {
        page->layout()->addWidget(ScrollBox1);
        ScrollBox1->show();
    }
    Redraw();
}

void TDrawFrame::SavePngExecute() {
    const std::optional<QString> file = prompts_.AskSaveFileName(
        this, {tr("Save curve image"), tr("Portable Network Graphics (*.png)"), "png"});
    if (!file) return;
    // Let the area under the closed dialog repaint before the picture is drawn again.
    QCoreApplication::processEvents();
    const std::string path = QFile::encodeName(*file).toStdString();
    try {
        const QImage picture = Picture();
        if (picture.isNull()) {
            throw Exception("Cannot write \"" + path + "\": a picture of " +
                            std::to_string(PB->width()) + " x " + std::to_string(PB->height()) +
                            " pixels cannot be made");
        }
        WritePng(picture, path);
    } catch (const std::exception& e) {
        prompts_.ShowFailure(this, e);
    }
}

void TDrawFrame::ClipboardCopyExecute() {
    try {
        QGuiApplication::clipboard()->setImage(Picture());
    } catch (const std::exception& e) {
        prompts_.ShowFailure(this, e);
    }
}

void TDrawFrame::ZoomInExecute() {
    zoom_.ZoomIn(SizeOf(PB));
    ApplyZoom();
}

void TDrawFrame::ZoomOutExecute() {
    zoom_.ZoomOut(SizeOf(PB), SizeOf(ScrollBox1));
    ApplyZoom();
}

void TDrawFrame::Zoom100Execute() {
    zoom_.Zoom100();
    ApplyZoom();
}

void TDrawFrame::ApplyZoom() {
    if (const auto& size = zoom_.FixedSize()) {
        ScrollBox1->setWidgetResizable(false);
        PB->resize(size->width, size->height);
    } else {
        ScrollBox1->setWidgetResizable(true);
    }
    UpdateActions();
    Redraw();
}

void TDrawFrame::UpdateActions() {
    aZoomIn->setEnabled(zoom_.CanZoomIn(SizeOf(PB)));
    aZoomOut->setEnabled(zoom_.CanZoomOut(SizeOf(PB), SizeOf(ScrollBox1)));
    aZoom100->setEnabled(zoom_.CanZoom100());
}

bool TDrawFrame::MouseWheelHandler(const QPoint& globalPosition, int delta) {
    QWidget* viewport = ScrollBox1->viewport();
    if (!viewport->rect().contains(viewport->mapFromGlobal(globalPosition))) return false;
    QScrollBar* bar = ScrollBox1->verticalScrollBar();
    bar->setValue(bar->value() - delta);
    return true;
}

bool TDrawFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && (watched == ScrollBox1 || watched == PB)) {
        UpdateActions();
    } else if (event->type() == QEvent::Wheel &&
               (watched == PB || watched == ScrollBox1->viewport())) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        // Ctrl and the wheel zoom the picture, as in any viewer; the wheel alone scrolls it.
        if (delta != 0 && (wheel->modifiers() & Qt::ControlModifier)) {
            QAction* zoom = delta > 0 ? aZoomIn : aZoomOut;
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

void TDrawFrame::ReportPaintFailure(const std::exception& e) {
    if (paintFailureShown_) return;
    paintFailureShown_ = true;
    const QString message = QString::fromStdString(DescribeError(e));
    QMetaObject::invokeMethod(
        this, [this, message] { prompts_.ShowError(this, message); }, Qt::QueuedConnection);
}

}  // namespace qvr
