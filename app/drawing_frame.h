// TDrawFrame, the panel that shows the current boat's pictures: the performance curve on the tab
// "Vector" and the polar diagram on the tab "Polar". The pictures are drawn afresh at the paint
// box's size on every paint, in PNG files and on the clipboard; zooming changes that size, never
// scales pixels. The frame owns its two drawers; hosts hand over new ones (the old ones are freed),
// set Velocity and TWAS, and call Redraw. Its actions (actions(), in the order of its context
// menu) use Qt::WidgetWithChildrenShortcut, so a host adds them to itself to have the shortcuts
// work anywhere in its window. Its parts are its own; tests find them by their object names
// ("pictureTabs", "picture", "savePngAction", "zoomInAction", …).
#pragma once

#include <QImage>
#include <QWidget>
#include <exception>
#include <memory>
#include <vector>

#include "app/logic/zoom.h"
#include "plotting/canvas.h"

class QAction;
class QMenu;
class QScrollArea;
class QTabWidget;

namespace qvr {

class TQVRCurveGraphic;
class TQVRPolarDiagram;
class UserPrompts;

class TDrawFrame : public QWidget {
    Q_OBJECT

public:
    explicit TDrawFrame(UserPrompts& prompts, QWidget* parent = nullptr);
    ~TDrawFrame() override;

    TQVRCurveGraphic* CurveGraphic() const { return FCurveGraphic.get(); }
    void SetCurveGraphic(std::unique_ptr<TQVRCurveGraphic> value);
    TQVRPolarDiagram* PolarDiagram() const { return FPolarDiagram.get(); }
    void SetPolarDiagram(std::unique_ptr<TQVRPolarDiagram> value);
    // Boat speed (kn) whose implied wind the curve tab marks; 0 marks nothing.
    double Velocity() const { return FVelocity; }
    void SetVelocity(double knots) { FVelocity = knots; }
    // Course angles (wind direction minus course, degrees, any sign) drawn on the polar tab.
    const std::vector<double>& TWAS() const { return FTWAS; }
    void SetTWAS(std::vector<double> degrees) { FTWAS = std::move(degrees); }

    // Repaints the picture after the host changed any of the above.
    void Redraw();
    // The selected tab's picture on any canvas; the drawers' errors reach the caller.
    void PaintTo(QPainter& canvas, const canvas::Rect& rect);
    // The selected tab's picture at the paint box's current size, on white.
    QImage Picture();

    // Scrolls the picture by the wheel's delta (120 per notch) when the global position lies
    // over it; false leaves the wheel to the host.
    bool MouseWheelHandler(const QPoint& globalPosition, int delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class PaintBox;

    void CreateActions();
    void CreateMenus();
    void TabChanged(int index);
    void SavePngExecute();
    void ClipboardCopyExecute();
    void ZoomInExecute();
    void ZoomOutExecute();
    void Zoom100Execute();
    void ApplyZoom();
    void UpdateActions();
    void PaintCurve(QPainter& canvas, const canvas::Rect& rect);
    void PaintPolar(QPainter& canvas, const canvas::Rect& rect);
    // A drawer that fails on screen is reported once, after the paint, not on every repaint.
    void ReportPaintFailure(std::exception_ptr error);

    UserPrompts& prompts_;
    QTabWidget* const tabs_;
    QScrollArea* const scrollArea_;  // one for both tabs: it moves to the selected one
    QWidget* const picture_;
    QAction* zoomInAction_ = nullptr;
    QAction* zoomOutAction_ = nullptr;
    QAction* zoom100Action_ = nullptr;
    QMenu* pictureMenu_ = nullptr;
    std::unique_ptr<TQVRCurveGraphic> FCurveGraphic;
    std::unique_ptr<TQVRPolarDiagram> FPolarDiagram;
    double FVelocity = 0;
    std::vector<double> FTWAS;
    TZoom zoom_;
    bool paintFailureShown_ = false;
};

}  // namespace qvr
