// A window's parts as a test reaches them: the windows keep their widgets and actions private and
// name each by its role (objectName), so a test finds them by that name, as a user finds them by
// their place. A part that is not there ends the test run with its name.
#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

namespace qvr::testing {

template <class Part = QWidget>
Part* Child(const QObject& window, const char* name) {
    Part* part = window.findChild<Part*>(QString::fromLatin1(name));
    if (!part) qFatal("no %s named \"%s\"", Part::staticMetaObject.className(), name);
    return part;
}

}  // namespace qvr::testing
