// Drawing operations with the geometry of the classic 2-D canvas the charts are specified on:
// rectangles and ellipses cover their bounding box without its right and bottom edge, text is
// placed by the top left corner of its cell, rotated text turns counter-clockwise about that
// corner. Everything is drawn aliased, so single pixels land where the arithmetic puts them.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QSize>
#include <QString>
#include <cstdlib>

namespace qvr::canvas {

// The colours of the pictures.
inline const QColor Black(0, 0, 0);
inline const QColor White(255, 255, 255);
inline const QColor Grey(128, 128, 128);
inline const QColor GridGrey(243, 243, 243);
inline const QColor Red(255, 0, 0);
inline const QColor Blue(0, 0, 255);
inline const QColor Fuchsia(255, 0, 255);

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// A pen like the canvas's: solid or dotted (alternate pixels), width 1 unless given.
QPen Pen(const QColor& color, bool dotted = false, int width = 1);

void FillRect(QPainter& p, const Rect& r, const QColor& color);
// Outline with the pen, inside with the brush.
void Rectangle(QPainter& p, const Rect& r);
void Ellipse(QPainter& p, const Rect& r);
void Line(QPainter& p, QPoint from, QPoint to);

QSize TextExtent(const QPainter& p, const QString& text);
// Text in `color` whose cell's top left corner is at (x, y); on the painter's background
// colour when `opaque`. The painter's pen is left as it was.
void TextOut(QPainter& p, int x, int y, const QString& text, const QColor& color,
             bool opaque = false);
// The same turned by `degrees` counter-clockwise on screen about (x, y), always transparent.
void TextOutRotated(QPainter& p, double degrees, int x, int y, const QString& text,
                    const QColor& color);

// A font of the given face with its cell (ascent plus descent) `pixels` high at most.
QFont FontWithCellHeight(const QString& face, int pixels);

// Round to the nearest integer, ties to even.
int Round(double value);

// The most steps a drawing loop takes for a picture in `r`: more than could show in it. Curves no
// certificate has (speeds of millions of knots, allowances near the limits of numbers) would
// otherwise keep a paint going for hours.
inline int MaxDrawingSteps(const Rect& r) {
    return 2 * (std::abs(r.Width()) + std::abs(r.Height())) + 1000;
}

}  // namespace qvr::canvas
