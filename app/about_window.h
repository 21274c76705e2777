// THelp, the about window: a child window "About QVR Tester" whose read-only text is the file
// info.txt of the program's folder (empty when there is none). The main window keeps at most one
// and shows it again rather than opening a second; it deletes itself when closed. The text box is
// its own, found by its object name, `aboutText`.
#pragma once

#include <QString>
#include <QWidget>

class QMdiArea;
class QMdiSubWindow;
class QPlainTextEdit;

namespace qvr {

class THelp : public QWidget {
    Q_OBJECT

public:
    // Shows the text of the file; a missing or unreadable file leaves the text empty.
    explicit THelp(const QString& infoFileName, QWidget* parent = nullptr);

    QSize sizeHint() const override;

private:
    QPlainTextEdit* const text_;
};

// The about window as a child of the area, centred in it and shown.
QMdiSubWindow* OpenAboutWindow(QMdiArea& area, const QString& infoFileName);

// Where the about text of a program in that folder is: "info.txt" beside it, or, for an installed
// program (<prefix>/bin), <prefix>/share/qvr-tester/info.txt. The first that exists; else the name
// beside the program.
QString AboutTextFileName(const QString& programFolder);

}  // namespace qvr
