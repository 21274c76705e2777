/*
 * DialogPrompts answers UserPrompts with Qt's file dialogs, message boxes, print preview and
 * system beep. UserPrompts' own helpers (Attempt, ShowFailure and the default AskSaveFileAndType)
 * are built only on its virtual calls, so a fake that overrides those calls gets the helpers too.
 * RunFileDialog serves both opening and saving. DialogPrompts takes the file type from the filter
 * the user selected, while the base version infers it from the file name.
 */
#include "app/user_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>

#include "engine/errors.h"

namespace qvr {
namespace {

// fileType is optional; when it is given, it receives the filter entry that was selected when the
// dialog was accepted.
std::optional<QString> RunFileDialog(QWidget* parent, const FileRequest& request,
                                     QFileDialog::AcceptMode mode, QString* fileType = nullptr) {
    QFileDialog dialog(parent, request.title, QString(), request.filter);
    dialog.setAcceptMode(mode);
    // Saving accepts a new name, while opening requires a file that exists.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // A name typed without a suffix takes that of the file type the user picked: "results" with
    // "PDF files (*.pdf)" is "results.pdf".
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        // The pattern captures the first "*.ext" of the picked filter: "Images (*.png *.jpg)"
        // gives "png". It is static, so it is compiled once.
        static const QRegularExpression firstSuffix(QStringLiteral("\\*\\.(\\w+)"));
        const QRegularExpressionMatch match = firstSuffix.match(f);
        // A filter with no "*.ext" pattern, such as "All (*)", keeps the previous suffix.
        if (match.hasMatch()) dialog.setDefaultSuffix(match.captured(1));
    });
    if (!request.defaultName.isEmpty()) {
        // The proposed name is split into its folder, which is opened, and its file name, which is
        // preselected.
        const QFileInfo proposed(request.defaultName);
        dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.fileName());
    }
    // Overwriting is confirmed by the dialog itself (its default).
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // The text returned is the filter entry exactly as it appears in request.filter.
    if (fileType) *fileType = dialog.selectedNameFilter();
    // Both file modes used here allow only one selected file.
    return dialog.selectedFiles().constFirst();
}

// The program's name above its messages (not the application's display name, which the window
// system would append to every caption).
QString PromptTitle() { return QObject::tr("QVR Tester"); }

}  // namespace

std::optional<QString> DialogPrompts::AskSaveFileName(QWidget* parent, const FileRequest& request) {
    return RunFileDialog(parent, request, QFileDialog::AcceptSave);
}

std::optional<QString> DialogPrompts::AskOpenFileName(QWidget* parent, const FileRequest& request) {
    return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
}

std::optional<SavedFile> UserPrompts::AskSaveFileAndType(QWidget* parent,
                                                         const FileRequest& request) {
    const std::optional<QString> name = AskSaveFileName(parent, request);
    if (!name) return std::nullopt;
    const QString fileName = QFileInfo(*name).fileName();
    for (const QString& entry : request.filter.split(";;")) {
        // Captures the text inside an entry's first pair of parentheses, for example "*.txt
        // *.csv".
        static const QRegularExpression patterns(QStringLiteral("\\(([^)]*)\\)"));
        const QString inside = patterns.match(entry).captured(1);
        for (const QString& pattern : inside.split(' ', Qt::SkipEmptyParts)) {
            // The wildcard is converted to a pattern that must match the whole file name.
            const QRegularExpression glob(QRegularExpression::wildcardToRegularExpression(pattern));
            if (glob.match(fileName).hasMatch()) return SavedFile{*name, entry};
        }
    }
    return SavedFile{*name, QString()};
}

std::optional<SavedFile> DialogPrompts::AskSaveFileAndType(QWidget* parent,
                                                           const FileRequest& request) {
    // Uses the filter the user actually selected rather than inferring it from the name, which
    // matters when types share a suffix.
    SavedFile saved;
    const std::optional<QString> name =
        RunFileDialog(parent, request, QFileDialog::AcceptSave, &saved.fileType);
    if (!name) return std::nullopt;
    saved.name = *name;
    return saved;
}

bool DialogPrompts::AskYesNo(QWidget* parent, const QString& question) {
    return QMessageBox::question(parent, PromptTitle(), question,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool DialogPrompts::AskToDiscard(QWidget* parent, const QString& question) {
    // No is the default button, so Enter answers No.
    return QMessageBox::question(parent, PromptTitle(), question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void DialogPrompts::ShowError(QWidget* parent, const QString& message) {
    QMessageBox::critical(parent, PromptTitle(), message);
}

void DialogPrompts::ShowError(QWidget* parent, const QString& message, const QString& details) {
    QMessageBox box(QMessageBox::Critical, PromptTitle(), message, QMessageBox::Ok, parent);
    // The details go into the box's expandable part; the message stays in view.
    box.setDetailedText(details);
    box.exec();
}

UserPrompts::ChangedFileAnswer DialogPrompts::AskChangedFile(QWidget* parent,
                                                             const QString& message) {
    // The box starts with no buttons so that only the three added below appear.
    QMessageBox box(QMessageBox::Warning, PromptTitle(), message, QMessageBox::NoButton, parent);
    QPushButton* overwrite = box.addButton(QObject::tr("Overwrite"), QMessageBox::DestructiveRole);
    QPushButton* reload = box.addButton(QObject::tr("Reload"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    // Cancel is the default button, and any way of closing other than Overwrite or Reload also
    // counts as Cancel.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == overwrite) return ChangedFileAnswer::Overwrite;
    if (box.clickedButton() == reload) return ChangedFileAnswer::Reload;
    return ChangedFileAnswer::Cancel;
}

void UserPrompts::ShowFailure(QWidget* parent, const std::exception& error) {
    // DescribeError supplies the single line that is shown.
    ShowError(parent, QString::fromStdString(DescribeError(error)));
}

bool UserPrompts::Attempt(QWidget* parent, const std::function<void()>& work) {
    // An empty what means the message is shown without a lead.
    return Attempt(parent, QString(), work);
}

bool UserPrompts::Attempt(QWidget* parent, const QString& what, const std::function<void()>& work) {
    // Only std::exception and its subclasses are caught; anything else propagates to the caller.
    try {
        work();
        return true;
    } catch (const std::exception& error) {
        // The web service ends its lines with a carriage return alone; a window breaks on line
        // feeds.
        const auto shown = [](const std::string& text) {
            // "\r\n" is replaced first, so the pair gives one line feed: "a\r\nb\rc" becomes
            // "a\nb\nc".
            return QString::fromStdString(text).replace("\r\n", "\n").replace('\r', '\n');
        };
        const QString message = shown(error.what());
        // With what set to "Saving failed", the user sees "Saving failed: <message>".
        ShowError(parent, what.isEmpty() ? message : what + ": " + message,
                  shown(DescribeError(error)));
        return false;
    }
}

void DialogPrompts::Beep() { QApplication::beep(); }

void DialogPrompts::PreviewPrint(QWidget* parent, const QString& title, const PagePainter& paint) {
    // The printer is drawn at high resolution.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    // paint is captured by reference. It stays valid because exec blocks until the preview closes,
    // before PreviewPrint returns.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter* pages) { paint(*pages); });
    dialog.exec();
}

// exec runs modally, and only an accepted dialog counts as confirmed.
bool DialogPrompts::RunDialog(QDialog& dialog) { return dialog.exec() == QDialog::Accepted; }

}  // namespace qvr
