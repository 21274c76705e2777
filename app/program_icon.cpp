/*
 * Draws the program icon with vector painting on a 128-unit grid scaled to the asked size, so each
 * size is rendered rather than resampled. The layers go in order: navy rounded frame, pale panel,
 * grid lines, red curve, white sail with its mast, navy hull; each later shape covers the ones
 * before it. ProgramIcon gathers one drawing per standard size into a QIcon.
 */
#include "app/program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qvr {

QImage DrawProgramIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 32 the scale is 0.25, so the 120-unit frame becomes 30 pixels wide.
    p.scale(size / 128.0, size / 128.0);  // drawn on a 128 by 128 grid

    const QColor navy(43, 76, 126), paper(219, 219, 234), grid(180, 180, 204), red(200, 16, 46);
    p.setPen(Qt::NoPen);
    p.setBrush(navy);
    p.drawRoundedRect(QRectF(4, 4, 120, 120), 18, 18);
    p.setBrush(paper);
    p.drawRoundedRect(QRectF(14, 14, 100, 100), 10, 10);

    p.setPen(QPen(grid, 2));
    for (int y : {30, 52, 74, 96}) p.drawLine(22, y, 106, y);
    for (int x : {30, 52, 74, 96}) p.drawLine(x, 22, x, 104);

    QPainterPath curve(QPointF(22, 28));
    curve.cubicTo(44, 66, 70, 88, 106, 98);
    p.setPen(QPen(red, 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);

    p.setPen(QPen(navy, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(58, 20), QPointF(58, 88), QPointF(92, 88)}));
    p.setPen(QPen(navy, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(54, 18, 54, 94);
    p.setPen(Qt::NoPen);
    p.setBrush(navy);
    p.drawPolygon(
        QPolygonF({QPointF(40, 98), QPointF(92, 98), QPointF(84, 108), QPointF(46, 108)}));
    return image;
}

QIcon ProgramIcon() {
    QIcon icon;
    // Each size is drawn afresh, so small sizes keep their lines sharp.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(DrawProgramIcon(size)));
    return icon;
}

}  // namespace qvr
