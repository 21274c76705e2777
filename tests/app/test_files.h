// Files the window tests write for the windows to open.
#pragma once

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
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

// The file's bytes; nothing when it cannot be read.
inline QByteArray Content(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Leaves a file or picture in the folder QVR_TEST_PICTURES names, for a person to look at.
inline void Keep(const QString& name, const QByteArray& bytes) {
    const QString dir = qEnvironmentVariable("QVR_TEST_PICTURES");
    if (dir.isEmpty()) return;
    QFile file(QDir(dir).filePath(name));
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

inline void Keep(const QString& name, const QImage& image) {
    const QString dir = qEnvironmentVariable("QVR_TEST_PICTURES");
    if (!dir.isEmpty()) image.save(QDir(dir).filePath(name));
}

}  // namespace qvr::testing
