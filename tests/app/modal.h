// Modal windows as a user meets them: the code that opened one waits in its own event loop, so the
// test's hand is a timer that acts on the window once it is shown. When(...) returns a flag that
// says whether it acted; it gives up after a while so a window that never comes fails the test
// instead of hanging it.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <functional>
#include <memory>

namespace qvr::testing {

template <class Window>
std::shared_ptr<bool> WhenShown(std::function<void(Window&)> act, int waitMilliseconds = 20000) {
    auto acted = std::make_shared<bool>(false);
    auto* timer = new QTimer;
    const QDeadlineTimer deadline(waitMilliseconds);
    QObject::connect(timer, &QTimer::timeout, [timer, act, acted, deadline] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (window && window->isVisible()) {
            timer->stop();
            timer->deleteLater();
            *acted = true;
            act(*window);
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
    return acted;
}

}  // namespace qvr::testing
