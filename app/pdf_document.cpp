/*
 * Paints a page onto a PDF writer over an in-memory buffer and returns the bytes, raising an
 * Exception when what came out does not start with a PDF header.
 */
#include "app/pdf_document.h"

#include <QBuffer>
#include <QPdfWriter>

#include "engine/errors.h"

namespace qvr {

std::string PdfDocument(const QString& title, const std::function<void(QPdfWriter&)>& paint) {
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("QVR Tester"));
        paint(writer);
    }
    if (!pdf.startsWith("%PDF")) throw Exception("the page could not be laid out as a PDF");
    return pdf.toStdString();
}

}  // namespace qvr
