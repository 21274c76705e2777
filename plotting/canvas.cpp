/*
 * Wraps QPainter calls in the canvas geometry: Rect's exclusive right and bottom edges and
 * top-left text placement are turned into Qt's conventions.
 */
#include "plotting/canvas.h"

#include <QFontMetrics>
#include <cmath>

namespace qvr::canvas {

QPen Pen(const QColor& color, bool dotted, int width) {
    QPen pen(color);
    pen.setWidth(width);
    // Flat caps keep a line from extending past its end points.
    pen.setCapStyle(Qt::FlatCap);
    if (dotted) pen.setDashPattern({1, 1});
    return pen;
}

void FillRect(QPainter& p, const Rect& r, const QColor& color) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    p.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), color);
}

void Rectangle(QPainter& p, const Rect& r) {
    // Qt strokes a QRect one pixel wider and taller than its size, so width minus one covers left
    // to right - 1.
    p.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
}

void Ellipse(QPainter& p, const Rect& r) {
    p.drawEllipse(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
}

void Line(QPainter& p, QPoint from, QPoint to) { p.drawLine(from, to); }

QSize TextExtent(const QPainter& p, const QString& text) {
    const QFontMetrics metrics(p.font(), p.device());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void TextOut(QPainter& p, int x, int y, const QString& text, const QColor& color, bool opaque) {
    const QFontMetrics metrics(p.font(), p.device());
    if (opaque) {
        p.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()),
                   p.background().color());
    }
    const QPen pen = p.pen();
    p.setPen(color);
    // Qt draws text from its baseline, so adding the ascent puts the top of the cell at y.
    p.drawText(QPoint(x, y + metrics.ascent()), text);
    p.setPen(pen);
}

void TextOutRotated(QPainter& p, double degrees, int x, int y, const QString& text,
                    const QColor& color) {
    const QFontMetrics metrics(p.font(), p.device());
    p.save();
    p.setPen(color);
    p.translate(x, y);
    // On a y-down screen Qt's positive angle turns clockwise, hence the negation.
    p.rotate(-degrees);
    p.drawText(QPoint(0, metrics.ascent()), text);
    p.restore();
}

QFont FontWithCellHeight(const QString& face, int pixels) {
    QFont font(face);
    int size = std::max(1, pixels);
    font.setPixelSize(size);
    while (size > 1 && QFontMetrics(font).height() > pixels) font.setPixelSize(--size);
    return font;
}

int Round(double value) {
    // Far off the canvas (or not a number) is as good as a billion pixels away.
    if (!(std::fabs(value) < 1e9)) return value < 0 ? -1'000'000'000 : 1'000'000'000;
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace qvr::canvas
