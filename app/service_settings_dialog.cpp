/*
 * Loads the stored service address and credentials into the dialog's fields, lets the user try a
 * login with what is typed, and on OK writes the credentials and address and then reads them back.
 * Entered combines the stored timeout and certificate rule with the typed address; both
 * TestLoginClick and accept call it inside prompts_.Attempt, so an address that breaks the rule is
 * shown as an error instead of escaping. Credentials are read and written through a TNyxConnection
 * built with default settings, independent of the address. accept sets stored_ only when every
 * step succeeded, and Ask returns stored_ once the dialog is confirmed.
 */
#include "app/service_settings_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <memory>

#include "app/service_progress.h"
#include "app/user_prompts.h"
#include "engine/errors.h"
#include "sources/secret_memory.h"
#include "sources/service_connection.h"

namespace qvr {
namespace {

// The service's messages separate their lines with a carriage return; a window shows line feeds.
QString Shown(const std::string& message) {
    // Each lone '\r' becomes a line break, so "Denied\rTry again" shows on two lines.
    return QString::fromStdString(message).replace('\r', '\n');
}

// The settings of the fields: the stored ones (timeout, certificate rule) with the typed address.
// Raises when the address breaks the rule.
ServiceSettings Entered(const QString& address) {
    ServiceSettings settings;
    try {
        // Current() may throw when the stored address is invalid; the default-constructed settings
        // then supply the timeout and the certificate rule.
        settings = ServiceSettings::Current();
    } catch (const std::exception&) {
        // The stored address is the one being replaced.
    }
    // Any exception from this call reaches the caller's Attempt, which shows it.
    settings.SetBaseAddress(address.toStdString());
    return settings;
}

}  // namespace

// Every widget is parented to the dialog, so Qt deletes it with the dialog. The const pointers are
// set only here.
TServiceSettingsDialog::TServiceSettingsDialog(UserPrompts& prompts, QWidget* parent)
    : QDialog(parent),
      address_(new QLineEdit(this)),
      user_(new QLineEdit(this)),
      password_(new QLineEdit(this)),
      testLogin_(new QPushButton(tr("Test Login"), this)),
      loginResult_(new QLabel(this)),
      rule_(new QLabel(this)),
      overridden_(new QLabel(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      prompts_(prompts) {
    setWindowTitle(tr("Service"));
    // Tests look these widgets up by these object names, so renaming one breaks those lookups.
    address_->setObjectName(QStringLiteral("addressEdit"));
    user_->setObjectName(QStringLiteral("userEdit"));
    password_->setObjectName(QStringLiteral("passwordEdit"));
    testLogin_->setObjectName(QStringLiteral("testLoginButton"));
    loginResult_->setObjectName(QStringLiteral("loginResultLabel"));
    rule_->setObjectName(QStringLiteral("addressRuleLabel"));
    overridden_->setObjectName(QStringLiteral("overriddenLabel"));
    buttons_->setObjectName(QStringLiteral("buttons"));
    // The address as stored, even one that is not valid, so that the user can mend it.
    address_->setText(QString::fromStdString(
        ServiceSettings::StoredAddress().value_or(ServiceSettings().BaseAddress)));
    // StoredAddress is empty when nothing was stored; the default ServiceSettings address is shown
    // instead.
    address_->setMinimumWidth(360);
    // Storing the credentials needs no address; a broken one must not hide them.
    const TNyxConnection stored("", ServiceSettings());
    user_->setText(QString::fromStdString(stored.Username));
    password_->setText(QString::fromStdString(stored.Password));
    password_->setEchoMode(QLineEdit::Password);
    // An unset or empty variable leaves the label text empty.
    if (const char* url = std::getenv("QVR_SERVICE_URL"); url && *url) {
        overridden_->setText(tr("QVR_SERVICE_URL overrides this address: %1").arg(url));
    }
    // The label is shown only when it has text, so an unset variable leaves no blank row.
    overridden_->setVisible(!overridden_->text().isEmpty());
    overridden_->setWordWrap(true);
    loginResult_->setWordWrap(true);
    connect(testLogin_, &QPushButton::clicked, this, &TServiceSettingsDialog::TestLoginClick);
    // OK goes to this class's accept, which validates and stores. Cancel goes straight to
    // QDialog::reject and stores nothing.
    connect(buttons_, &QDialogButtonBox::accepted, this, &TServiceSettingsDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(tr("&Address:"), address_);
    form->addRow(tr("&User name:"), user_);
    form->addRow(tr("&Password:"), password_);
    auto* login = new QHBoxLayout;
    login->addWidget(testLogin_);
    // Stretch factor 1 gives the result label all the width left over beside the button.
    login->addWidget(loginResult_, 1);
    // The rule text and its greyed look depend on whether QVR_ACCEPT_ANY_CERTIFICATE was
    // requested.
    if (ServiceSettings::AcceptAnyCertificateRequested()) {
        // Not greyed: the user must see that the check is off.
        rule_->setText(
            tr("The address must begin with https:// (http:// only for a test server "
               "on this computer). QVR_ACCEPT_ANY_CERTIFICATE=1 is set: the certificate "
               "of a test server on this computer is not checked, that of any other "
               "server is."));
    } else {
        rule_->setText(
            tr("The address must begin with https:// (http:// only for a test server "
               "on this computer); server certificates are always checked."));
        rule_->setEnabled(false);  // greyed: a note, not a field
    }
    rule_->setWordWrap(true);
    // Passing this installs the layout on the dialog; the nested layouts and widgets added below
    // become part of it.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(rule_);
    layout->addWidget(overridden_);
    layout->addLayout(login);
    layout->addWidget(buttons_);
}

void TServiceSettingsDialog::accept() {
    const std::string user = user_->text().toStdString();
    std::string password = password_->text().toStdString();
    // The guard lives until accept returns, across the Attempt call whose lambda captures the
    // password by reference.
    const WipeOnExit wiped(password);
    const bool stored = prompts_.Attempt(this, [&] {
        // The address is checked first, so an address that breaks the rule throws before anything
        // is written.
        const ServiceSettings settings = Entered(address_->text());
        // Default settings are enough, because storing credentials does not use the address.
        TNyxConnection connection("", ServiceSettings());
        connection.Username = user;
        connection.Password = password;
        // The password is checked (encoded) before anything is written.
        connection.SaveToRegistry();
        // The address is written only after the credentials were saved; if SaveToRegistry throws,
        // the stored address is unchanged.
        settings.StoreAddress();
        // A fresh connection reads the stored credentials back. Any difference raises, which
        // Attempt shows while the dialog stays open.
        const TNyxConnection check("", ServiceSettings());
        if (check.Username != user || check.Password != password) {
            throw Exception("The user name and password could not be stored");
        }
        // Reached only when every step succeeded; Ask returns this value.
        stored_ = settings;
    });
    // A false result from Attempt means an error was already shown, and the dialog stays open for
    // correction.
    if (stored) QDialog::accept();
}

void TServiceSettingsDialog::TestLoginClick() {
    // The result of an earlier test is cleared first, so a failure before the login leaves the
    // label empty.
    loginResult_->clear();
    ServiceSettings settings;
    // An address that breaks the rule is reported here, and no progress window opens.
    if (!prompts_.Attempt(this, [&] { settings = Entered(address_->text()); })) return;
    const std::string user = user_->text().toStdString();
    std::string password = password_->text().toStdString();
    const WipeOnExit wiped(password);
    // Set inside the worker lambda through its capture by reference, and read only once Run has
    // returned.
    bool isKTR = false;
    TServiceProgress progress(
        tr("Test Login"), tr("Logging in to %1").arg(QString::fromStdString(settings.BaseAddress)),
        this);
    // Run hands the work a ReceiveDataEvent, which is installed as the HTTP layer's receive
    // callback before the login starts.
    const auto outcome = progress.Run([&](const ReceiveDataEvent& event) {
        TNyxConnection connection("", settings);
        connection.Username = user;
        connection.Password = password;
        connection.HTTP().SetOnReceiveData(event);
        connection.LoginAsEntered();
        isKTR = connection.isKTR;
    });
    // Any outcome other than Failed or Done leaves the label cleared.
    if (outcome == TServiceProgress::Outcome::Failed) {
        loginResult_->setText(tr("The login failed."));
        prompts_.ShowError(this, Shown(progress.Error().toStdString()),
                           Shown(progress.ErrorDetails().toStdString()));
    } else if (outcome == TServiceProgress::Outcome::Done) {
        loginResult_->setText(QString::fromStdString(MembershipText(user, isKTR)));
    }
}

std::optional<ServiceSettings> TServiceSettingsDialog::Ask(QWidget* parent, UserPrompts& prompts) {
    std::unique_ptr<TServiceSettingsDialog> dialog;
    // Construction runs inside Attempt, so an exception from reading the stored settings is shown
    // and no dialog opens.
    if (!prompts.Attempt(
            parent, [&] { dialog = std::make_unique<TServiceSettingsDialog>(prompts, parent); }))
        return std::nullopt;
    // RunDialog returns false on Cancel, and also for prompts that show no dialogs.
    if (!prompts.RunDialog(*dialog)) return std::nullopt;
    return dialog->stored_;
}

}  // namespace qvr
