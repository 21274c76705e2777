#include "plotting/polar_diagram.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/float_checks.h"

namespace qvr {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

struct XY {
    double X, Y;
};

XY PolarToXY(double R, double H) { return {H * std::sin(R * kDegree), H * std::cos(R * kDegree)}; }

// One direction of the diagram, its sine and cosine worked out once for every point along it:
// At(H) is PolarToXY(R, H).
struct Bearing {
    explicit Bearing(double R) : s(std::sin(R * kDegree)), c(std::cos(R * kDegree)) {}
    XY At(double H) const { return {H * s, H * c}; }
    double s, c;
};

// The angle of a pixel around a centre, counter-clockwise from 3 o'clock, in degrees.
double ScreenAngle(QPoint centre, QPoint p) {
    return std::atan2(centre.y() - p.y(), p.x() - centre.x()) / kDegree;
}

}  // namespace

void TQVRPolarDiagram::SetDrawRect(const canvas::Rect& V) {
    FUserRect = V;
    const int a = std::min(V.Width(), V.Height());
    FDrawRect = {V.left + 20, V.top + 20, V.left + 20 + std::min(V.Width(), a / 2) - 40,
                 V.top + 20 + a - 40};
}

double TQVRPolarDiagram::Scale() const {
    return std::min((FDrawRect.right - FDrawRect.left) / (XMax - XMin),
                    (FDrawRect.bottom - FDrawRect.top) / (YMax - YMin));
}

QPoint TQVRPolarDiagram::CartToPixel(double X, double Y) const {
    const double s = Scale();
    const int x =
        Mirrored ? FDrawRect.right - canvas::Round(s * X) : FDrawRect.left + canvas::Round(s * X);
    return {x, canvas::Round(s * (YMax - Y) + FDrawRect.top)};
}

QPoint TQVRPolarDiagram::PolarToPixel(double R, double H) const {
    const XY p = PolarToXY(R, H);
    return CartToPixel(p.X, p.Y);
}

void TQVRPolarDiagram::MoveTo(double R, double H) { pen_ = PolarToPixel(R, H); }

void TQVRPolarDiagram::LineTo(double R, double H) {
    const QPoint to = PolarToPixel(R, H);
    canvas::Line(*Canvas, pen_, to);
    pen_ = to;
}

QLine TQVRPolarDiagram::RimTick(double A1, double H1, double A2, double H2) const {
    const XY a = PolarToXY(A1, H1), b = PolarToXY(A2, H2);
    return {CartToPixel(a.X, a.Y), CartToPixel(a.X + b.X, a.Y + b.Y)};
}

void TQVRPolarDiagram::CirclePX(double R, double H, int APixels) {
    QPainter& p = *Canvas;
    QPen pen = p.pen();
    const QPen saved = pen;
    pen.setWidth(1);
    p.setPen(pen);
    const QPoint c = PolarToPixel(R, H);
    canvas::Ellipse(p, {c.x() - APixels, c.y() - APixels, c.x() + APixels, c.y() + APixels});
    p.setPen(saved);
}

void TQVRPolarDiagram::Circle(double R, double H, double Radius) {
    CirclePX(R, H, std::max(5, canvas::Round(Radius * Scale())));
}

void TQVRPolarDiagram::AngledLabel(double Angle, int x, int y, const QString& Text,
                                   const QColor& color) {
    QPainter& p = *Canvas;
    // The text's height is the font's: no need to lay the text out for its width.
    const int d = QFontMetrics(p.font(), p.device()).height() + 2;
    const int dx = canvas::Round(std::cos(Angle * kDegree) * d);
    const int dy = canvas::Round(std::sin(Angle * kDegree) * d);
    if (Mirrored) {
        canvas::TextOutRotated(p, Angle - 90, x + dx, y - dy, Text, color);
    } else {
        canvas::TextOutRotated(p, 90 - Angle, x - dx, y - dy, Text, color);
    }
}

void TQVRPolarDiagram::DrawArc(double H, double R1, double R2) {
    QPainter& p = *Canvas;
    p.save();
    p.setPen(canvas::Pen(canvas::Black));
    p.setBrush(Qt::NoBrush);
    const double outside = H + 2 / Scale();
    const QPoint a = CartToPixel(-outside, outside), b = CartToPixel(outside, -outside);
    const canvas::Rect square{std::min(a.x(), b.x()), std::min(a.y(), b.y()),
                              std::max(a.x(), b.x()), std::max(a.y(), b.y())};
    const QPoint centre = CartToPixel(0, 0);
    const double start = ScreenAngle(centre, PolarToPixel(R2, outside));
    const double end = ScreenAngle(centre, PolarToPixel(R1, outside));
    // From R2 to R1 over the open side: counter-clockwise on screen, clockwise when mirrored.
    double span = std::fmod(Mirrored ? start - end : end - start + 720, 360);
    if (span <= 0) span += 360;
    if (Mirrored) span = -span;
    // The arc is the part of the circle's own outline (the same pixels as every other circle of
    // the picture) that lies in the sector from R2 to R1. The sector is measured from the centre
    // pixel's middle and widened at the arc along each edge by half a pixel's breadth across that
    // edge and a quarter pixel more, so that every pixel an edge runs through belongs to the arc
    // at any angle. Across an upright or level edge that is three quarters of a pixel, short of
    // the next pixel's middle: the half disc's own arcs keep their pixels.
    const double radius = square.Width() / 2.0, reach = radius + 4;
    auto widening = [&](double edge) {
        const double across =
            (std::fabs(std::cos(edge * kDegree)) + std::fabs(std::sin(edge * kDegree))) / 2;
        return std::atan2(across + 0.25, radius) / kDegree * (span < 0 ? -1 : 1);
    };
    const double before = widening(start), after = widening(start + span);
    const QPointF apex(centre.x() + 0.5, centre.y() + 0.5);
    QPainterPath sector(apex);
    sector.arcTo(QRectF(apex.x() - reach, apex.y() - reach, 2 * reach, 2 * reach), start - before,
                 span + before + after);
    sector.closeSubpath();
    p.setClipPath(sector, Qt::IntersectClip);
    canvas::Ellipse(p, square);
    p.restore();
}

void TQVRPolarDiagram::Axis(double R) {
    const double vmin = MinVelocity(), vmax = MaxVelocity();
    if (0 < R && R < RMin) return;
    QPainter& p = *Canvas;
    const QPen saved = p.pen();
    p.setPen(canvas::Pen(canvas::Black));
    // Every point of a spoke and its ticks lies along two directions: the spoke and across it.
    const Bearing along(R), across(R - 90);
    auto pixel = [&](XY q) { return CartToPixel(q.X, q.Y); };
    pen_ = pixel(along.At(vmin));
    const QPoint outer = pixel(along.At(vmax));
    canvas::Line(p, pen_, outer);
    pen_ = outer;
    if (R > 0) {
        if (R != 180) {
            AngledLabel(canvas::Round(R + 90), outer.x(), outer.y(),
                        QString::number(canvas::Round(R)) + QChar(0x00B0), canvas::Black);
        }
        const int r = canvas::Round(R);
        const bool numbered = r == 45 || r == 75 || r == 90 || r == 105 || r == 135 || r == 165;
        // The ticks go to the canvas in runs, each run before the next label, in their order.
        std::vector<QLine> ticks;
        auto drawTicks = [&] {
            if (!ticks.empty()) p.drawLines(ticks.data(), static_cast<int>(ticks.size()));
            ticks.clear();
        };
        bool first = true;
        const int maxSteps = canvas::MaxDrawingSteps(FDrawRect);
        int steps = 0;
        for (double v = vmin;
             canvas::Round(10 * v) < canvas::Round(10 * vmax) && ++steps <= maxSteps; v += 0.1) {
            const int tenths = canvas::Round(10 * v) % 10;
            const double len = tenths == 0 ? 0.2 : tenths == 5 ? 0.15 : 0.1;
            const XY a = along.At(v), b = across.At(len);
            const QPoint end = pixel({a.X + b.X, a.Y + b.Y});  // SpokeTickEnd(R, v, len)
            if (tenths == 0 && numbered) {
                drawTicks();
                AngledLabel(canvas::Round(R), end.x(), end.y(), QString::number(canvas::Round(v)),
                            canvas::Grey);
            }
            if (!first) ticks.emplace_back(pixel(a), end);
            first = false;
        }
        drawTicks();
    }
    p.setPen(saved);
}

void TQVRPolarDiagram::DrawLines(const QPoint* points, int count) {
    std::array<QLine, 180> lines;
    for (int i = 1; i < count; ++i)
        lines[static_cast<size_t>(i - 1)] = QLine(points[i - 1], points[i]);
    Canvas->drawLines(lines.data(), count - 1);
}

void TQVRPolarDiagram::Draw() {
    HMin = MinVelocity();
    HMax = MaxVelocity();
    // A boat without a positive allowance has no speeds to draw.
    if (!Canvas || !std::isfinite(HMin) || !std::isfinite(HMax) || !(HMax > 0)) return;
    XMin = 0;
    XMax = HMax;
    YMin = -HMax;
    YMax = HMax;

    QPainter& p = *Canvas;
    p.setRenderHint(QPainter::Antialiasing, false);
    const int k = std::abs(PolarToPixel(90, 1).x() - PolarToPixel(90, 0).x());
    const QPoint A = PolarToPixel(0, HMin + (HMax - HMin) / 10);
    const QPoint B = PolarToPixel(0, HMax);

    p.setPen(canvas::Pen(canvas::Black));
    p.setBrush(canvas::White);
    canvas::FillRect(p, FUserRect, canvas::White);
    p.setFont(canvas::FontWithCellHeight("Arial", k / 2));

    // The wind arrow: half an arrowhead at A, its shaft beside the axis.
    const int side = Mirrored ? -1 : 1;
    const QPoint head(A.x() + side * k, A.y() - k), neck(A.x() + side * (k / 2), A.y() - k);
    canvas::Line(p, A, head);
    canvas::Line(p, head, neck);
    canvas::Line(p, neck, QPoint(neck.x(), B.y()));
    const QString trueWind = "True Wind";
    if (Mirrored) {
        const int cx = canvas::TextExtent(p, trueWind).width();
        AngledLabel(0, A.x() - k / 2, A.y() - k - cx, trueWind, canvas::Black);
    } else {
        AngledLabel(0, A.x() + k / 2, A.y() - k, trueWind, canvas::Black);
    }

    p.setBrush(canvas::White);
    p.setPen(canvas::Pen(canvas::Black));
    QFont labels("Arial");
    labels.setPointSize(std::max(6, (FDrawRect.bottom - FDrawRect.top) / 150));
    p.setFont(labels);
    DrawArc(HMin, 0, 180);
    DrawArc(HMax, 0, 180);
    for (int i = 0; i <= 12; ++i) Axis(15 * i);
    // The rim ticks go to the canvas in one run, in their order; one turn at most: further
    // angles fall on the same ticks.
    std::vector<QLine> rim;
    const int lastRimAngle = std::min(canvas::Round(RMax), canvas::Round(RMin) + 360);
    for (int j = canvas::Round(RMin); j <= lastRimAngle; ++j) {
        if (j % 15 != 0) rim.push_back(RimTick(j, HMax, j + 180, j % 5 == 0 ? 0.2 : 0.1));
    }
    p.drawLines(rim.data(), static_cast<int>(rim.size()));
    Circle(0, 0, 0);

    // Each wind speed's polar is built once in a paint, for its speed curve and its points; each
    // speed curve is one polyline through the whole degrees, the pixels of its 180 lines.
    TQVRPolars polars(*this);
    p.setPen(canvas::Pen(canvas::Red));
    std::vector<Bearing> degrees;
    for (int j = 0; j <= 180; ++j) degrees.emplace_back(j);
    std::array<QPoint, 181> curve;
    for (int ws : WindSpeeds()) {
        int count = 0;
        try {
            for (; count <= 180; ++count) {
                const XY q = degrees[static_cast<size_t>(count)].At(
                    Divide(3600, CalculateHandicap(count, ws, polars)));
                curve[static_cast<size_t>(count)] = CartToPixel(q.X, q.Y);
            }
        } catch (...) {
            // What was drawn before the failure stays: the curve up to the last good angle.
            if (count > 1) DrawLines(curve.data(), count);
            throw;
        }
        DrawLines(curve.data(), count);
        pen_ = curve.back();
    }
    p.setPen(canvas::Pen(canvas::Blue));
    for (int ws : WindSpeeds()) {
        const TQVRPolar& polar = polars.Of(ws);
        for (size_t i = 0; i < polar.Angles.size(); ++i) {
            CirclePX(polar.Angles[i], polar.Speeds[i], 2);
        }
    }
}

void TQVRPolarDiagram::DrawQVRCurve(double TWA) {
    if (!Canvas || !(Scale() > 0)) return;
    TQVRCurve curve(WindSpeeds());
    CalculateCurve(TWA, curve);
    QPainter& p = *Canvas;
    const QPen saved = p.pen();
    p.setPen(canvas::Pen(canvas::Blue));
    for (int i = 1; i < curve.Count(); ++i) {
        // An allowance of 0 has no speed to draw.
        if (!std::isfinite(curve.Velocities(i - 1)) || !std::isfinite(curve.Velocities(i)))
            continue;
        MoveTo(TWA, curve.Velocities(i - 1));
        LineTo(TWA, curve.Velocities(i));
    }
    p.setPen(saved);
}

}  // namespace qvr
