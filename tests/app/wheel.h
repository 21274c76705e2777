// The mouse wheel as the window system delivers it: to the widget under the mouse, passed on to
// its parents while no one takes it.
#pragma once

#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>

namespace qvr::testing {

inline QPoint Centre(const QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

// Turns the wheel (120 per notch, negative towards the user) with the mouse at a screen position.
inline void TurnWheel(QPoint global, int angleDelta,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* under = QApplication::widgetAt(global);
    if (!under) qFatal("no widget at %d, %d", global.x(), global.y());
    QWheelEvent wheel(under->mapFromGlobal(global), global, QPoint(), QPoint(0, angleDelta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(under, &wheel);
}

}  // namespace qvr::testing
