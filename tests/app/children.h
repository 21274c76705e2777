// A window's widgets and actions as the tests reach them: by their object names, as the windows
// name them by role. One that is missing ends the test run, naming it.
#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace qvr::testing {

template <class T>
T* Child(const QObject& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("%s has no %s named \"%s\"", window.metaObject()->className(),
               T::staticMetaObject.className(), name);
    return child;
}

}  // namespace qvr::testing
