// "Service": where the rating authority's web service is and who the user is there. The address,
// the user name and the password (masked) are stored where `qvr credentials set` stores them (a
// file only the user can read, the password obfuscated, not encrypted), so the tool and the
// windows share them. "Test Login" tries what is typed, before it is stored, and shows whether
// the user belongs to the rating authority. The address must be https, plain http only for a
// test server on this computer; server certificates are always checked, unless
// QVR_ACCEPT_ANY_CERTIFICATE=1 lets a test server on this computer go unchecked, which the window
// then says.
#pragma once

#include <QDialog>
#include <optional>

#include "sources/service_connection.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qvr {

class UserPrompts;

class TServiceSettingsDialog : public QDialog {
    Q_OBJECT

public:
    // Shows the stored address (or the default one) and credentials.
    explicit TServiceSettingsDialog(UserPrompts& prompts, QWidget* parent = nullptr);

    // OK: stores the settings and closes; an address that breaks the rule, a password that cannot
    // be stored or a failed write shows the error and keeps the dialog open.
    void accept() override;

    // "Service…": the dialog on the stored settings, through the prompts; the settings stored
    // at OK, nothing when the user cancelled. A settings file that is refused (not a regular
    // file, far too large) is shown as the error, and the dialog does not open over it.
    static std::optional<ServiceSettings> Ask(QWidget* parent, UserPrompts& prompts);

private:
    void TestLoginClick();

    // Named by their roles for tests: "addressEdit", "userEdit", "passwordEdit",
    // "testLoginButton", "loginResultLabel", "addressRuleLabel", "overriddenLabel", "buttons".
    QLineEdit* const address_;
    QLineEdit* const user_;
    QLineEdit* const password_;
    QPushButton* const testLogin_;
    QLabel* const loginResult_;
    QLabel* const rule_;        // the address and certificate rule in force
    QLabel* const overridden_;  // QVR_SERVICE_URL, when set, wins over the stored address
    QDialogButtonBox* const buttons_;
    UserPrompts& prompts_;
    ServiceSettings stored_;
};

}  // namespace qvr
