// What the windows ask of the person at the screen: a file name to save to or open, a yes or no,
// an error to read, the beep, pages to look at before printing them, and the program's own
// dialogs (the boats to take from a collection, the download's choices, ...). Windows receive a
// UserPrompts when they are built and never open a dialog themselves, so tests answer through a
// fake. Each call names the widget the dialog belongs to; an answer the user withheld (Cancel) is
// nothing.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <optional>

class QDialog;
class QPagedPaintDevice;
class QWidget;

namespace qvr {

struct FileRequest {
    // Callers name the first three; the proposed file is optional.
    FileRequest(QString title = {}, QString filter = {}, QString defaultSuffix = {},
                QString defaultName = {})
        : title(std::move(title)),
          filter(std::move(filter)),
          defaultSuffix(std::move(defaultSuffix)),
          defaultName(std::move(defaultName)) {}

    QString title;
    QString filter;  // Qt's form: "Portable Network Graphics (*.png)"
    // Added when the user types a name without one; where the filter offers several, the suffix
    // of the one the user picks.
    QString defaultSuffix;
    QString defaultName;  // the file proposed, with its folder; empty: none
};

// A file to save to and the file type (the filter's entry, as written) the user picked for it.
struct SavedFile {
    QString name;
    QString fileType;
};

// Draws every page of a document onto the device it is given (a printer, a PDF writer).
using PagePainter = std::function<void(QPagedPaintDevice&)>;

class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    // Asks before replacing a file that exists; the folder must exist.
    virtual std::optional<QString> AskSaveFileName(QWidget* parent, const FileRequest& request) = 0;
    virtual std::optional<QString> AskOpenFileName(QWidget* parent, const FileRequest& request) = 0;
    // The same, for callers whose file types share a suffix: also the type the user picked. By
    // default the first of the filter's entries that the name matches.
    virtual std::optional<SavedFile> AskSaveFileAndType(QWidget* parent,
                                                        const FileRequest& request);
    virtual bool AskYesNo(QWidget* parent, const QString& question) = 0;
    // A Yes/No question whose Yes loses something ("Cancel changes?", "Delete record?"): No is
    // the answer Enter gives. Prompts without dialogs ask it as any other question.
    virtual bool AskToDiscard(QWidget* parent, const QString& question) {
        return AskYesNo(parent, question);
    }
    // An error in plain words, with what the program knows of it (the error's kind) in a
    // "Details" part the user may open. Prompts without dialogs show the message.
    virtual void ShowError(QWidget* parent, const QString& message, const QString& details) {
        (void)details;
        ShowError(parent, message);
    }
    // The race file changed on disk since the editor read it: Overwrite it with the editor's race,
    // Reload the file (the editor's changes are lost), or Cancel. Prompts without dialogs cancel.
    enum class ChangedFileAnswer { Overwrite, Reload, Cancel };
    virtual ChangedFileAnswer AskChangedFile(QWidget* /*parent*/, const QString& /*message*/) {
        return ChangedFileAnswer::Cancel;
    }
    virtual void ShowError(QWidget* parent, const QString& message) = 0;
    // Shows an error as "<kind>: <message>".
    void ShowFailure(QWidget* parent, const std::exception& error);
    // Runs `work`; a failure it raises is shown in plain words (the error's text, led by `what`
    // when given: "The list of recent files was not saved: …"), with its kind in "Details", and
    // leaves the rest to the caller. True when the work went through. Only our errors and the
    // standard library's are caught; anything else goes on to the caller.
    bool Attempt(QWidget* parent, const std::function<void()>& work);
    bool Attempt(QWidget* parent, const QString& what, const std::function<void()>& work);
    virtual void Beep() = 0;
    // Shows the pages in a print preview, from which the user prints them on a printer of their
    // choice, or closes it.
    virtual void PreviewPrint(QWidget* parent, const QString& title, const PagePainter& paint) = 0;
    // Shows one of the program's own dialogs, filled in, until the user closes it; true when
    // they confirmed it. Each dialog's Ask(...) comes here. Prompts that show no dialogs answer
    // Cancel.
    virtual bool RunDialog(QDialog& /*dialog*/) { return false; }
};

// The real dialogs, message boxes, print preview and the system beep.
class DialogPrompts : public UserPrompts {
public:
    std::optional<QString> AskSaveFileName(QWidget* parent, const FileRequest& request) override;
    std::optional<QString> AskOpenFileName(QWidget* parent, const FileRequest& request) override;
    std::optional<SavedFile> AskSaveFileAndType(QWidget* parent,
                                                const FileRequest& request) override;
    bool AskYesNo(QWidget* parent, const QString& question) override;
    bool AskToDiscard(QWidget* parent, const QString& question) override;
    void ShowError(QWidget* parent, const QString& message) override;
    void ShowError(QWidget* parent, const QString& message, const QString& details) override;
    ChangedFileAnswer AskChangedFile(QWidget* parent, const QString& message) override;
    void Beep() override;
    void PreviewPrint(QWidget* parent, const QString& title, const PagePainter& paint) override;
    bool RunDialog(QDialog& dialog) override;
};

}  // namespace qvr
