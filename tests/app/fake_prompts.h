// The person at the screen, played by a test: file names and answers given in advance, and a
// record of what the windows asked, which errors they showed, how often they beeped and the pages
// they offered to print (drawn into a PDF). The program's dialogs come through RunDialog: the boat
// selection dialog is answered by `pickBoats`, which may toggle boats in it as a user would and
// says whether they pressed OK; none set is Cancel. The others are answered by `answerDialog`,
// which fills one in and closes it as a user would (OK or Cancel); none set, the dialog runs
// modally for a test whose hand is a timer (WhenShown).
#pragma once

#include <QBuffer>
#include <QDialog>
#include <QPdfWriter>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "app/select_boats_dialog.h"
#include "app/user_prompts.h"

namespace qvr {

class FakePrompts : public UserPrompts {
public:
    // Answers to the next file questions, in order; an empty name (or none left) is Cancel.
    QStringList fileNames;
    std::deque<bool> yesNoAnswers;

    std::vector<FileRequest> fileRequests;
    QStringList questions;
    QStringList errors;
    QStringList errorDetails;  // of the errors shown in plain words, with details
    int beeps = 0;
    QStringList printPreviews;  // their titles
    QByteArray printedPages;    // the last preview's pages, as a PDF
    std::function<bool(TSelectBoats&)> pickBoats;
    // Answers to "changed by another program" questions, in order (none left: Cancel).
    std::deque<ChangedFileAnswer> changedFileAnswers;
    int boatPickings = 0;
    std::function<void(QDialog&)> answerDialog;
    QStringList dialogs;  // the titles of the dialogs shown

    std::optional<QString> AskSaveFileName(QWidget*, const FileRequest& request) override {
        return NextFileName(request);
    }
    std::optional<QString> AskOpenFileName(QWidget*, const FileRequest& request) override {
        return NextFileName(request);
    }
    // The file type picked with each answer that asks for one, in order; none left: the first
    // type whose pattern the name matches.
    QStringList fileTypes;
    std::optional<SavedFile> AskSaveFileAndType(QWidget* parent,
                                                const FileRequest& request) override {
        std::optional<SavedFile> saved = UserPrompts::AskSaveFileAndType(parent, request);
        if (saved && !fileTypes.isEmpty()) saved->fileType = fileTypes.takeFirst();
        return saved;
    }
    bool AskYesNo(QWidget*, const QString& question) override {
        questions << question;
        if (yesNoAnswers.empty()) return false;
        const bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }
    void ShowError(QWidget*, const QString& message) override { errors << message; }
    void ShowError(QWidget*, const QString& message, const QString& details) override {
        errors << message;
        errorDetails << details;
    }
    ChangedFileAnswer AskChangedFile(QWidget*, const QString& message) override {
        questions << message;
        if (changedFileAnswers.empty()) return ChangedFileAnswer::Cancel;
        const ChangedFileAnswer answer = changedFileAnswers.front();
        changedFileAnswers.pop_front();
        return answer;
    }
    void Beep() override { ++beeps; }
    void PreviewPrint(QWidget*, const QString& title, const PagePainter& paint) override {
        printPreviews << title;
        printedPages.clear();
        QBuffer buffer(&printedPages);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pages(&buffer);
        paint(pages);
    }
    bool RunDialog(QDialog& dialog) override {
        dialogs << dialog.windowTitle();
        if (auto* boats = qobject_cast<TSelectBoats*>(&dialog)) {
            ++boatPickings;
            return pickBoats && pickBoats(*boats);
        }
        if (!answerDialog) return dialog.exec() == QDialog::Accepted;
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        answerDialog(dialog);
        // A dialog still open has not been confirmed.
        const bool confirmed = !dialog.isVisible() && dialog.result() == QDialog::Accepted;
        dialog.hide();
        return confirmed;
    }

private:
    std::optional<QString> NextFileName(const FileRequest& request) {
        fileRequests.push_back(request);
        const QString answer = fileNames.isEmpty() ? QString() : fileNames.takeFirst();
        if (answer.isEmpty()) return std::nullopt;
        return answer;
    }
};

}  // namespace qvr
