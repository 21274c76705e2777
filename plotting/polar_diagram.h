// A boat that draws its own polar diagram: a half disc of true wind angle (0° up, into the wind)
// and boat speed (radius, kn), with spokes, speed circles and ticks, the "True Wind" arrow, a red
// speed curve per wind speed, the certificate's polar points in blue, and course strokes. The
// canvas is the caller's; Draw comes first in every paint and sets the ranges.
#pragma once

#include <QPainter>
#include <QPoint>
#include <QString>

#include "engine/boat.h"
#include "plotting/canvas.h"

namespace qvr {

class TQVRPolarDiagram : public TQVRBoat {
public:
    TQVRPolarDiagram() = default;

    // The caller's whole area; the half disc gets (a div 2) − 40 by a − 40 pixels, 20 pixels in
    // from its top left corner, a being the smaller side.
    void SetDrawRect(const canvas::Rect& V);
    const canvas::Rect& DrawRect() const { return FDrawRect; }

    // Paints the whole diagram (nothing for a boat without positive allowances).
    void Draw();
    // The course curve at a true wind angle: a blue radial stroke over the boat's speeds.
    void DrawQVRCurve(double TWA);

    // Geometry, with the ranges of the last Draw.
    double Scale() const;
    QPoint CartToPixel(double X, double Y) const;
    QPoint PolarToPixel(double R, double H) const;

    QPainter* Canvas = nullptr;  // not owned
    bool Mirrored = false;
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
    double HMin = 0, HMax = 0;
    double RMin = 0, RMax = 180;

    // An arc two pixels outside the circle of radius H (kn) over the true wind angles R1 to R2
    // on the open side; Draw gives the half disc's inner and outer arcs with it.
    void DrawArc(double H, double R1, double R2);

private:
    void Axis(double R);
    void DrawLines(const QPoint* points, int count);
    void MoveTo(double R, double H);
    void LineTo(double R, double H);
    void CirclePX(double R, double H, int APixels);
    void Circle(double R, double H, double Radius);
    void AngledLabel(double Angle, int x, int y, const QString& Text, const QColor& color);
    // The line of a rim tick.
    QLine RimTick(double A1, double H1, double A2, double H2) const;

    canvas::Rect FDrawRect, FUserRect;
    QPoint pen_;
};

}  // namespace qvr
