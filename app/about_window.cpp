/*
 * Builds the about window and places it: ReadAboutText loads a file as UTF-8 text, THelp shows
 * that text in a frameless, read-only, wrapping text box that fills the widget, and
 * OpenAboutWindow adds a THelp to an MDI area, sizes it from its hint and centres it.
 * AboutTextFileName picks which file is read.
 */
#include "app/about_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/widgets/named.h"

namespace qvr {
namespace {

QString ReadAboutText(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.readAll();
    // A leading UTF-8 byte order mark is dropped so that it does not reach the text box as a stray
    // first character.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

}  // namespace

THelp::THelp(const QString& infoFileName, QWidget* parent)
    : QWidget(parent), text_(Named(new QPlainTextEdit(this), "aboutText")) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("About QVR Tester"));
    QFont font = this->font();
    font.setFamilies({"Tahoma", font.family()});
    setFont(font);

    text_->setReadOnly(true);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);  // a paragraph of info.txt is one line
    text_->setPlainText(ReadAboutText(infoFileName));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
}

QSize THelp::sizeHint() const {
    const QFontMetrics metrics(text_->font());
    // About 72 characters wide and 30 lines tall, measured in the text box's font.
    return {metrics.horizontalAdvance(QString(72, 'x')), metrics.lineSpacing() * 30};
}

QMdiSubWindow* OpenAboutWindow(QMdiArea& area, const QString& infoFileName) {
    QMdiSubWindow* window = area.addSubWindow(new THelp(infoFileName));
    window->adjustSize();
    const QRect inside = area.viewport()->rect();
    QRect frame = window->geometry();
    frame.moveCenter(inside.center());
    // A frame larger than the viewport centres to a negative corner; clamping each coordinate at 0
    // keeps the title bar inside the area.
    window->move(frame.topLeft().x() < 0 ? 0 : frame.topLeft().x(),
                 frame.topLeft().y() < 0 ? 0 : frame.topLeft().y());
    window->show();
    return window;
}

QString AboutTextFileName(const QString& programFolder) {
    const QDir folder(programFolder);
    const QString beside = folder.filePath("info.txt");
    const QString installed = folder.filePath("../share/qvr-tester/info.txt");
    if (!QFileInfo::exists(beside) && QFileInfo::exists(installed))
        return QDir::cleanPath(installed);
    return beside;
}

}  // namespace qvr
