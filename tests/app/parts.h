// A window's widgets and actions, found as the window names them (`saveAction`, `resultsView`):
// its parts are its own, and a test reaches them by their role.
#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace qvr::testing {

// The one part of that type and name in the window; a window without it (or with two) ends the
// test run, saying which part is missing.
template <class T>
T* Part(const QObject& window, const char* name) {
    const QList<T*> found = window.findChildren<T*>(QString::fromLatin1(name));
    if (found.size() != 1) {
        qFatal("%s has %d %s named \"%s\", not one", window.metaObject()->className(),
               static_cast<int>(found.size()), T::staticMetaObject.className(), name);
    }
    return found.front();
}

}  // namespace qvr::testing
