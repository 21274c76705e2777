// What the windows ask of the person at the screen: a file name to save to or open, a yes or no,
// an error to read, the beep. Windows receive a UserPrompts when they are built and never open a
// dialog themselves, so tests answer through a fake. Each call names the widget the dialog belongs
// to; an answer the user withheld (Cancel) is nothing.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace qvr {

struct FileRequest {
    QString title;
    QString filter;         // Qt's form: "Portable Network Graphics (*.png)"
    QString defaultSuffix;  // added when the user types a name without one
};

class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    // Asks before replacing a file that exists; the folder must exist.
    virtual std::optional<QString> AskSaveFileName(QWidget* parent, const FileRequest& request) = 0;
    virtual std::optional<QString> AskOpenFileName(QWidget* parent, const FileRequest& request) = 0;
    virtual bool AskYesNo(QWidget* parent, const QString& question) = 0;
    virtual void ShowError(QWidget* parent, const QString& message) = 0;
    virtual void Beep() = 0;
};

// The real dialogs, message boxes and the system beep.
class DialogPrompts : public UserPrompts {
public:
    std::optional<QString> AskSaveFileName(QWidget* parent, const FileRequest& request) override;
    std::optional<QString> AskOpenFileName(QWidget* parent, const FileRequest& request) override;
    bool AskYesNo(QWidget* parent, const QString& question) override;
    void ShowError(QWidget* parent, const QString& message) override;
    void Beep() override;
};

}  // namespace qvr
