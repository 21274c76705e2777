// The person at the screen, played by a test: file names and answers given in advance, and a
// record of what the windows asked, which errors they showed and how often they beeped.
#pragma once

#include <QStringList>
#include <deque>
#include <vector>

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
    int beeps = 0;

    std::optional<QString> AskSaveFileName(QWidget*, const FileRequest& request) override {
        return NextFileName(request);
    }
    std::optional<QString> AskOpenFileName(QWidget*, const FileRequest& request) override {
        return NextFileName(request);
    }
    bool AskYesNo(QWidget*, const QString& question) override {
        questions << question;
        if (yesNoAnswers.empty()) return false;
        const bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }
    void ShowError(QWidget*, const QString& message) override { errors << message; }
    void Beep() override { ++beeps; }

private:
    std::optional<QString> NextFileName(const FileRequest& request) {
        fileRequests.push_back(request);
        const QString answer = fileNames.isEmpty() ? QString() : fileNames.takeFirst();
        if (answer.isEmpty()) return std::nullopt;
        return answer;
    }
};

}  // namespace qvr
