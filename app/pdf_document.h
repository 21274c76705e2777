// PDF documents of the windows' pages and pictures: painted onto a PDF writer in memory, so that
// the file is written in one atomic step (engine/atomic_file.h) or not at all.
#pragma once

#include <QString>
#include <functional>
#include <string>

class QPdfWriter;

namespace qvr {

// The document `paint` draws, titled and credited to QVR Tester; raises when nothing came of it.
std::string PdfDocument(const QString& title, const std::function<void(QPdfWriter&)>& paint);

}  // namespace qvr
