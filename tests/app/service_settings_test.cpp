// The "Service" settings as a user meets them: what is stored is shown, what is typed is stored
// where `qvr credentials set` stores it (readable by the user alone, the password never in
// clear), "Test Login" tries the typed credentials without storing them, and an address that
// breaks the rule is refused with nothing stored.
#include "app/service_settings_dialog.h"

#include <sys/prctl.h>
#include <sys/stat.h>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "app/service_progress.h"
#include "sources/service_connection.h"
#include "tests/app/fake_prompts.h"
#include "tests/support/fake_service.h"
#include "tests/support/files.h"

namespace qvr {
namespace {

using testing::FakeService;

void Type(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    // Qt Test types Latin-1 only; other characters arrive as if pasted.
    bool latin1 = true;
    for (QChar c : text) latin1 = latin1 && c.unicode() < 128;
    if (latin1) {
        QTest::keyClicks(field, text);
    } else {
        field->insert(text);
    }
}

}  // namespace

class ServiceSettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> config;
    std::unique_ptr<FakeService> service;
    std::unique_ptr<FakePrompts> prompts;
    std::unique_ptr<TServiceSettingsDialog> dialog;

    std::string KeyFile() const {
        return config->filePath("qvr-tester/registry/Software/KTR/Scorer/Nyx").toStdString();
    }
    void Open() {
        dialog = std::make_unique<TServiceSettingsDialog>(*prompts);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void Enter(const QString& address, const QString& user, const QString& password) {
        Type(dialog->Address, address);
        Type(dialog->User, user);
        Type(dialog->Password, password);
    }
    void ClickOk() {
        QTest::mouseClick(dialog->Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }
    QString ServiceAddress() const { return QString::fromStdString(service->BaseAddress()); }

private slots:
    void init() {
        config = std::make_unique<QTemporaryDir>();
        setenv("XDG_CONFIG_HOME", QFile::encodeName(config->path()).constData(), 1);
        unsetenv("QVR_SERVICE_URL");
        service = std::make_unique<FakeService>();
        prompts = std::make_unique<FakePrompts>();
        Open();
    }
    void cleanup() {
        dialog.reset();
        prompts.reset();
        service.reset();
        unsetenv("XDG_CONFIG_HOME");
    }

    void storesWhereTheToolDoesAndShowsItAgain() {
        QCOMPARE(dialog->windowTitle(), "Service");
        QCOMPARE(dialog->Address->text(), QString::fromStdString(ServiceSettings().BaseAddress));
        QCOMPARE(dialog->User->text(), "");
        QCOMPARE(dialog->Password->echoMode(), QLineEdit::Password);
        QVERIFY(dialog->Overridden->isHidden());

        Enter(ServiceAddress(), FakeService::User, FakeService::Password);
        ClickOk();
        QCOMPARE(prompts->errors, QStringList());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(!dialog->isVisible());

        struct stat st {};
        QCOMPARE(stat(KeyFile().c_str(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
        QCOMPARE(Slurp(KeyFile()).find(FakeService::Password), std::string::npos);
        const TNyxConnection stored("", ServiceSettings());
        QCOMPARE(stored.Username, FakeService::User);
        QCOMPARE(stored.Password, FakeService::Password);
        QCOMPARE(ServiceSettings::Current().BaseAddress, service->BaseAddress());

        Open();
        QCOMPARE(dialog->Address->text(), ServiceAddress());
        QCOMPARE(dialog->User->text(), FakeService::User);
        QCOMPARE(dialog->Password->text(), FakeService::Password);
    }

    void readsWhatTheToolStored() {
        TNyxConnection tool("", ServiceSettings());
        tool.Username = "officer";
        tool.Password = "from the tool";
        tool.SaveToRegistry();
        Open();
        QCOMPARE(dialog->User->text(), "officer");
        QCOMPARE(dialog->Password->text(), "from the tool");
        QCOMPARE(dialog->Address->text(), QString::fromStdString(ServiceSettings().BaseAddress));
    }

    void refusesWhatCannotBeStored_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::newRow("plain http to another computer")
            << "http://service.example/"
            << "secret"
            << "The service address \"http://service.example/\" must begin with "
               "https:// (http:// only for a test server on this computer)";
        QTest::newRow("a password character beyond code 255")
            << "https://service.example/"
            << "Ωmega"
            << "The password can hold only characters up to code 255";
    }
    void refusesWhatCannotBeStored() {
        QFETCH(QString, address);
        QFETCH(QString, password);
        QFETCH(QString, error);
        const std::string keyBefore = Slurp(KeyFile());
        Enter(address, "officer", password);
        ClickOk();
        QCOMPARE(prompts->errors, QStringList{error});
        QCOMPARE(prompts->errorDetails, QStringList{"EConvertError: " + error});
        QVERIFY(dialog->isVisible());
        QCOMPARE(Slurp(KeyFile()), keyBefore);
    }

    void testLoginTriesWhatIsTyped_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("isKTR");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("error");
        QTest::newRow("a member") << FakeService::Password << "True"
                                  << "User race.officer belongs to the rating authority."
                                  << "";
        QTest::newRow("not a member")
            << FakeService::Password << "False"
            << "User race.officer does not belong to the rating authority."
            << "";
        QTest::newRow("wrong password")
            << "wrong"
            << "True"
            << "The login failed."
            << "Exception: It was not possible to connect to the KTR Database.\nError Message "
               "was \"401: Unauthorized\"";
    }
    void testLoginTriesWhatIsTyped() {
        QFETCH(QString, password);
        QFETCH(QString, isKTR);
        QFETCH(QString, result);
        QFETCH(QString, error);
        service->isKTR = isKTR.toStdString();
        const std::string keyBefore = Slurp(KeyFile());
        Enter(ServiceAddress(), FakeService::User, password);
        QTest::mouseClick(dialog->TestLogin, Qt::LeftButton);
        QCOMPARE(dialog->LoginResult->text(), result);
        QCOMPARE(prompts->errors, error.isEmpty() ? QStringList() : QStringList{error});
        QCOMPARE(Slurp(KeyFile()), keyBefore);  // a test stores nothing
        QVERIFY(dialog->isVisible());
    }

    // An office's proxy never sees the credentials meant for the service on this computer, and
    // the program, holding the password, writes no core dump.
    void testLoginPassesByAProxyAndWritesNoCoreDump() {
        QCOMPARE(prctl(PR_SET_DUMPABLE, 1, 0, 0, 0), 0);
        const testing::RecordingProxy proxy;
        Enter(ServiceAddress(), FakeService::User, FakeService::Password);
        QTest::mouseClick(dialog->TestLogin, Qt::LeftButton);
        QCOMPARE(prompts->errors, QStringList());
        QCOMPARE(dialog->LoginResult->text(), "User race.officer belongs to the rating authority.");
        QCOMPARE(proxy.Requests(), std::vector<std::string>{});
        QVERIFY(!proxy.SawCredentials());
        QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    }

    void theCertificateRuleInForceIsShown_data() {
        QTest::addColumn<bool>("acceptAny");
        QTest::addColumn<QString>("rule");
        QTest::newRow("checked")
            << false
            << "The address must begin with https:// (http:// only for a test server on this "
               "computer); server certificates are always checked.";
        QTest::newRow("QVR_ACCEPT_ANY_CERTIFICATE=1")
            << true
            << "The address must begin with https:// (http:// only for a test server on this "
               "computer). QVR_ACCEPT_ANY_CERTIFICATE=1 is set: the certificate of a test server "
               "on this computer is not checked, that of any other server is.";
    }
    void theCertificateRuleInForceIsShown() {
        QFETCH(bool, acceptAny);
        QFETCH(QString, rule);
        if (acceptAny) setenv("QVR_ACCEPT_ANY_CERTIFICATE", "1", 1);
        Open();
        unsetenv("QVR_ACCEPT_ANY_CERTIFICATE");
        QCOMPARE(dialog->Rule->text(), rule);
        QCOMPARE(dialog->Rule->isEnabled(), acceptAny);  // a warning is not greyed
    }

    void cancelStoresNothing() {
        const std::string keyBefore = Slurp(KeyFile());
        Enter(ServiceAddress(), FakeService::User, FakeService::Password);
        QTest::mouseClick(dialog->Buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(Slurp(KeyFile()), keyBefore);
    }

    // "Service…" asks through the prompts: OK answers the settings stored, Cancel nothing, and a
    // refused address keeps the dialog open until the user gives up.
    void askAnswersWhatWasStored_data() {
        QTest::addColumn<QString>("address");  // empty: the server's
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("stored");
        QTest::newRow("OK") << "" << true << true;
        QTest::newRow("Cancel") << "" << false << false;
        QTest::newRow("refused") << "http://service.example/" << true << false;
    }
    void askAnswersWhatWasStored() {
        QFETCH(QString, address);
        QFETCH(bool, ok);
        QFETCH(bool, stored);
        dialog.reset();
        prompts->answerDialog = [&](QDialog& d) {
            auto* settings = qobject_cast<TServiceSettingsDialog*>(&d);
            QVERIFY(settings);
            Type(settings->Address, address.isEmpty() ? ServiceAddress() : address);
            Type(settings->User, "officer");
            Type(settings->Password, "secret");
            QTest::mouseClick(
                settings->Buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                Qt::LeftButton);
        };
        const std::optional<ServiceSettings> answer = TServiceSettingsDialog::Ask(nullptr, *prompts);
        QCOMPARE(prompts->dialogs, QStringList{"Service"});
        QCOMPARE(answer.has_value(), stored);
        if (stored) QCOMPARE(answer->BaseAddress, service->BaseAddress());
        QCOMPARE(TNyxConnection("", ServiceSettings()).Username, stored ? "officer" : "");
    }

    void theEnvironmentsAddressIsNamed() {
        setenv("QVR_SERVICE_URL", "https://environment.example/", 1);
        Open();
        unsetenv("QVR_SERVICE_URL");
        QVERIFY(dialog->Overridden->isVisible());
        QCOMPARE(dialog->Overridden->text(),
                 "QVR_SERVICE_URL overrides this address: https://environment.example/");
    }
};

int RunServiceSettingsTests(int argc, char** argv) {
    ServiceSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace qvr

#include "service_settings_test.moc"
