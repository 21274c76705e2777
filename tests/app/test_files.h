// Files the window tests write for the windows to open.
#pragma once

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace qvr::testing {

// Writes the bytes to the path, making its folder; a file the test cannot write ends the test run.
inline void WriteBytes(const QString& path, QByteArrayView content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    file.write(content.data(), content.size());
}

// Writes a file of that name in the test's folder and gives its path.
inline QString WriteFileIn(const QTemporaryDir& dir, const QString& name,
                           QByteArrayView content) {
    const QString path = dir.filePath(name);
    WriteBytes(path, content);
    return path;
}

}  // namespace qvr::testing
