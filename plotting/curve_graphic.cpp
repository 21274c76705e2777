/*
 * Draws a TQVRCurveGraphic chart inside FDrawRect less FMargin on each side, with allowance across
 * and wind speed up. Draw fixes the ranges FMinX..FMaxX and FMinY..FMaxY, which XScale, YScale and
 * CC turn into pixels. It then calls DrawAxes, DrawCurves and DrawImpliedWind in that order on the
 * shared Canvas painter. MoveToXY and LineToXY keep a pen position in pen_ between calls, and
 * PlotSample uses them to join samples into a polyline. SaveToPng copies the drawn area out of the
 * painter's image.
 */
#include "plotting/curve_graphic.h"

#include <QImage>
#include <QLocale>
#include <cmath>

#include "engine/errors.h"
#include "engine/float_checks.h"
#include "engine/number_format.h"
#include "plotting/png_writer.h"

namespace qvr {
namespace {

// Scale labels: the general number format with the user's decimal separator.
QString GeneralNumber(double value) {
    QString text = QString::fromStdString(FloatToStr(value));
    return text.replace('.', QLocale().decimalPoint());
}

// "#0.0": one decimal, the user's decimal separator.
QString OneDecimal(double value) {
    QString text = QString::fromStdString(FormatFixed(value, 1));
    return text.replace('.', QLocale().decimalPoint());
}

}  // namespace

double TQVRCurveGraphic::XScale() const {
    // Pixels per unit across; a zero span gives 0, which Draw takes as nothing to draw. A
    // 400-pixel-wide rectangle with margin 20 and a span of 60 gives 360 / 60 = 6.
    const double span = FMaxX - FMinX;
    return span == 0 ? 0 : (FDrawRect.right - FDrawRect.left - 2 * FMargin) / span;
}

double TQVRCurveGraphic::YScale() const {
    const double span = FMaxY - FMinY;
    return span == 0 ? 0 : (FDrawRect.bottom - FDrawRect.top - 2 * FMargin) / span;
}

QPoint TQVRCurveGraphic::CC(double X, double Y) const {
    // Y grows downwards on screen, so wind speeds are measured up from the bottom margin. (FMinX,
    // FMinY) lands at the bottom left corner inside the margin.
    return {FDrawRect.left + FMargin + canvas::Round(XScale() * (X - FMinX)),
            FDrawRect.bottom - FMargin - canvas::Round(YScale() * (Y - FMinY))};
}

void TQVRCurveGraphic::MoveToXY(double X, double Y) { pen_ = CC(X, Y); }

void TQVRCurveGraphic::LineToXY(double X, double Y) {
    const QPoint to = CC(X, Y);
    canvas::Line(*Canvas, pen_, to);
    pen_ = to;
}

template <class Point>
void TQVRCurveGraphic::PlotSample(int& sample, Point point) {
    try {
        // The sample counts even when computing or drawing it throws, so the caller's step limit
        // still bounds the loop.
        const auto [x, y] = point();
        if (sample == 0) {
            MoveToXY(x, y);
        } else {
            LineToXY(x, y);
        }
    } catch (const std::exception&) {
        // A sample that cannot be computed is left out, and still counts.
    }
    ++sample;
}

void TQVRCurveGraphic::Draw(double MinSECM, double MaxSECM, double DrawIWatV) {
    // A curve without wind speeds has no range to draw.
    if (!Curve || Curve->WindSpeeds().empty() || Curve->Count() == 0) return;
    FMinY = Curve->WindSpeeds().front();
    FMaxY = Curve->WindSpeeds().back();
    // Zero means automatic: the extremes are widened to multiples of the top wind speed. For
    // example, values 430..610 with top speed 20 give 420..620, with trunc for the lower bound and
    // ceil for the upper.
    FMinX = MinSECM != 0 ? MinSECM : std::trunc(Curve->Minimum() / FMaxY) * FMaxY;
    FMaxX = MaxSECM != 0 ? MaxSECM : std::ceil(Curve->Maximum() / FMaxY) * FMaxY;
    // The ranges stay set even when nothing is painted. An infinite scale from a tiny span, or a
    // missing painter, stops here.
    if (XScale() == 0 || YScale() == 0 || !std::isfinite(XScale()) || !Canvas) return;

    QPainter& p = *Canvas;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(canvas::Pen(canvas::Black));
    p.setBrush(canvas::White);
    canvas::FillRect(p, FDrawRect, canvas::White);
    QFont font("Arial");
    font.setPointSizeF(8);
    p.setFont(font);
    DrawAxes();
    DrawCurves();
    DrawImpliedWind(DrawIWatV);
}

void TQVRCurveGraphic::DrawAxes() {
    QPainter& p = *Canvas;
    p.save();
    const double xScale = XScale();
    // The label step is the width of a four-digit label in data units, rounded up to tens. For
    // example, a 30-pixel label at 6 pixels per unit gives 5, so the step is 10 with minor ticks
    // every 2.
    double step = std::ceil(canvas::TextExtent(p, "9999 ").width() / xScale / 10) * 10;
    if (step < 10) step = 10;
    const double minor = step / 5;
    // Grid lines start at a multiple of step but never before FMinX, and stop at or before FMaxX.
    const double startX = std::max(FMinX, std::trunc(FMinX / step) * step);
    const double endX = std::min(FMaxX, std::ceil(FMaxX / step) * step);
    const double startY = std::trunc(FMinY);
    const double endY = std::ceil(FMaxY);

    p.setPen(canvas::Pen(canvas::GridGrey, true));
    // Opaque labels are filled with this white, so grid lines do not run through their text.
    p.setBackground(canvas::White);
    const int textHeight = canvas::TextExtent(p, "0").height();
    const int space = canvas::TextExtent(p, " ").width();
    const int maxSteps = canvas::MaxDrawingSteps(FDrawRect);
    int steps = 0;
    // ++steps in the condition stops the loop after maxSteps lines even when adding step does not
    // change x, as with huge values.
    for (double x = startX; x <= endX && ++steps <= maxSteps; x += step) {
        canvas::Line(p, CC(x, FMinY), CC(x, FMaxY));
        const QString label = GeneralNumber(x);
        const QPoint at = CC(x, FMinY);
        canvas::TextOut(p, at.x() - canvas::TextExtent(p, label).width() / 2,
                        at.y() + textHeight / 2, label, canvas::Black, true);
    }
    steps = 0;
    for (double x = startX; x <= endX && ++steps <= maxSteps; x += minor) {
        const QPoint at = CC(x, FMinY);
        canvas::Line(p, at, at + QPoint(0, 5));
    }
    steps = 0;
    // One horizontal line per whole knot, labelled to the left of the grid.
    for (double y = startY; y <= endY && ++steps <= maxSteps; y += 1) {
        canvas::Line(p, CC(startX, y), CC(endX, y));
        const QString label = GeneralNumber(y);
        const QPoint at = CC(startX, y);
        canvas::TextOut(p, at.x() - space - canvas::TextExtent(p, label).width(),
                        at.y() - textHeight / 2, label, canvas::Black, true);
    }

    p.setPen(canvas::Pen(canvas::Black));
    p.setBrush(Qt::NoBrush);
    const QPoint topLeft = CC(FMinX, FMaxY), bottomRight = CC(FMaxX, FMinY);
    canvas::Rectangle(p, {topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()});

    QFont bold = p.font();
    bold.setBold(true);
    p.setFont(bold);
    const QString title = QString::fromStdString(Title + " [" + Curve->FileCode() + "]");
    const QSize titleSize = canvas::TextExtent(p, title);
    canvas::TextOut(p, bottomRight.x() - titleSize.width(), topLeft.y() - titleSize.height(), title,
                    canvas::Black);
    // A curve that fails its Check is still drawn, with the error text in red under the title at
    // the frame's top right.
    try {
        Curve->Check();
    } catch (const std::exception& e) {
        const QString message = QString::fromStdString(e.what());
        canvas::TextOut(p, bottomRight.x() - canvas::TextExtent(p, message).width(), topLeft.y(),
                        message, canvas::Red);
    }
    p.restore();
}

void TQVRCurveGraphic::DrawCurves() {
    QPainter& p = *Canvas;
    p.save();
    // The spline, every 0.1 kn.
    p.setPen(canvas::Pen(canvas::Fuchsia));
    const double first = Curve->WindSpeeds().front();
    const double last = Curve->WindSpeeds().back();
    const int maxSteps = canvas::MaxDrawingSteps(FDrawRect);
    int sample = 0;
    // w is clamped to last, so the final sample lies exactly on the top wind speed and the break
    // below fires. The x of each sample is Divide(3600, velocity), between knots and seconds per
    // mile.
    for (double w = first;; w = std::min(w + 0.1, last)) {
        PlotSample(sample,
                   [&] { return std::pair(Divide(3600, Curve->InterpolateVelocity(w)), w); });
        if (w >= last || sample >= maxSteps) break;
    }

    // Its inverse, every three pixels across.
    p.setPen(canvas::Pen(canvas::Red));
    const double minimum = Curve->Minimum(), maximum = Curve->Maximum();
    // Three pixels in data units: at 6 pixels per unit, a sample every 0.5.
    const double step = 3 / XScale();
    sample = 0;
    for (double a = minimum;; a = std::min(a + step, maximum)) {
        PlotSample(sample, [&] { return std::pair(a, Curve->ApproximateWind(Divide(3600, a))); });
        // A step too small to move an allowance near the limits of numbers would never end.
        if (a >= maximum || !(step > 0) || sample >= maxSteps) break;
    }

    // The given points and their values.
    p.setPen(canvas::Pen(canvas::Black));
    p.setBrush(Qt::NoBrush);
    const int space = canvas::TextExtent(p, " ").width();
    for (int i = 0; i < Curve->Count(); ++i) {
        const double value = Curve->Values(i);
        // Each given point gets a small circle at its value and wind speed, labelled with one
        // decimal to its upper right.
        const QPoint c = CC(value, Curve->WindSpeeds()[static_cast<size_t>(i)]);
        canvas::Ellipse(p, {c.x() - 3, c.y() - 3, c.x() + 3, c.y() + 3});
        const QString label = OneDecimal(value);
        canvas::TextOut(p, c.x() + space, c.y() - canvas::TextExtent(p, label).height(), label,
                        canvas::Black);
    }
    p.restore();
}

void TQVRCurveGraphic::DrawImpliedWind(double V) {
    // The negated test also skips NaN.
    if (!(V > 0)) return;
    QPainter& p = *Canvas;
    p.save();
    try {
        p.setPen(canvas::Pen(canvas::Grey));
        const double w = Curve->ApproximateWind(V);
        // Drawn only below the top wind speed. A grey line across from the left edge and one up
        // from the bottom meet at the point, which is marked with a white-filled red circle and
        // has the allowance written to its left.
        if (w < FMaxY) {
            const double a = Divide(3600, V);
            MoveToXY(FMinX, w);
            LineToXY(a, w);
            MoveToXY(a, FMinY);
            LineToXY(a, w);
            p.setPen(canvas::Pen(canvas::Red));
            p.setBrush(canvas::White);
            const QPoint c = CC(a, w);
            canvas::Ellipse(p, {c.x() - 3, c.y() - 3, c.x() + 3, c.y() + 3});
            p.setBrush(Qt::NoBrush);
            const QString label = OneDecimal(a);
            const int space = canvas::TextExtent(p, " ").width();
            canvas::TextOut(p, c.x() - space - canvas::TextExtent(p, label).width(), c.y(), label,
                            canvas::Red);
        }
    } catch (const std::exception&) {
        // A speed the curve cannot place gets no marker.
    }
    // restore comes after the try, so the painter's pen and brush return whether or not the marker
    // was drawn.
    p.restore();
}

void TQVRCurveGraphic::SaveToPng(const std::string& FileName) const {
    QImage picture(FDrawRect.Width(), FDrawRect.Height(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Only a painter on a QImage has pixels to read back; any other device, or no painter, throws.
    const auto* source = Canvas ? dynamic_cast<const QImage*>(Canvas->device()) : nullptr;
    if (!source) throw Exception("The chart's canvas has no pixels to save");
    QPainter copy(&picture);
    copy.drawImage(QPoint(0, 0), *source,
                   QRect(FDrawRect.left, FDrawRect.top, FDrawRect.Width(), FDrawRect.Height()));
    // Painting on picture is ended before it is written out.
    copy.end();
    WritePng(picture, FileName);
}

}  // namespace qvr
