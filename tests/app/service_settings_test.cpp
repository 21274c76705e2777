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
#include "tests/app/children.h"
#include "tests/app/fake_prompts.h"
#include "tests/support/fake_service.h"
#include "tests/support/files.h"

namespace qvr {
namespace {

using testing::FakeService;

// The dialog's parts, found as it names them.
QLineEdit* Field(const QDialog& dialog, const char* name) {
    // The names passed here must match the object names the dialog gives its widgets; the tests
    // reach every field, label and button only through them.
    return testing::Child<QLineEdit>(dialog, name);
}
QLabel* Label(const QDialog& dialog, const char* name) {
    return testing::Child<QLabel>(dialog, name);
}
// OK and Cancel are reached through the QDialogButtonBox named "buttons", so the dialog must keep
// those standard buttons in a box under that name.
QPushButton* Button(const QDialog& dialog, QDialogButtonBox::StandardButton which) {
    return testing::Child<QDialogButtonBox>(dialog, "buttons")->button(which);
}

// Replaces the field's whole text: selecting everything and pressing Delete clears what the dialog
// filled in first, so the typed value is not appended to the stored one.
void Type(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    // Qt Test types Latin-1 only; other characters arrive as if pasted.
    bool latin1 = true;
    // The flag stays true only while every character is below code 128, so a password such as
    // "Ωmega" goes in through insert instead of key clicks.
    for (QChar c : text) latin1 = latin1 && c.unicode() < 128;
    if (latin1) {
        QTest::keyClicks(field, text);
    } else {
        field->insert(text);
    }
}

}  // namespace

// Qt Test calls init before and cleanup after each test function and each data row, so every test
// starts with a new configuration folder, service, prompts and open dialog.
class ServiceSettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> config;
    // Released in cleanup in the reverse order of creation, with the dialog first, because the
    // dialog is built on *prompts.
    std::unique_ptr<FakeService> service;
    // Records the errors, error details and dialog titles that the code under test reports through
    // the prompts, and answers a shown dialog through answerDialog.
    std::unique_ptr<FakePrompts> prompts;
    // Each call to Open replaces it, so a test that reopens looks at a dialog built from what is
    // stored at that moment.
    std::unique_ptr<TServiceSettingsDialog> dialog;

    // The file lies under the temporary folder that init sets as XDG_CONFIG_HOME, so the tests
    // read back what the dialog stored without touching the user's own configuration.
    std::string KeyFile() const {
        return config->filePath("qvr-tester/registry/Software/KTR/Scorer/Nyx").toStdString();
    }
    // Builds a new dialog from the stored settings and the environment as they are when this is
    // called. Tests that set a variable call Open right after setting it and unset it right after
    // Open, so the variable counts only while the dialog is built.
    void Open() {
        dialog = std::make_unique<TServiceSettingsDialog>(*prompts);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void Enter(const QString& address, const QString& user, const QString& password) {
        Type(Field(*dialog, "addressEdit"), address);
        Type(Field(*dialog, "userEdit"), user);
        Type(Field(*dialog, "passwordEdit"), password);
    }
    void ClickOk() { QTest::mouseClick(Button(*dialog, QDialogButtonBox::Ok), Qt::LeftButton); }
    // This is the fake service's own address, which the dialog accepts. Typing it keeps the
    // address rule from refusing an entry that a test means to be stored.
    QString ServiceAddress() const { return QString::fromStdString(service->BaseAddress()); }

private slots:
    void init() {
        config = std::make_unique<QTemporaryDir>();
        // QFile::encodeName turns the path into the local 8-bit encoding that setenv expects.
        setenv("XDG_CONFIG_HOME", QFile::encodeName(config->path()).constData(), 1);
        // Removed so that an address set in the environment running the tests does not override
        // the address the dialog shows.
        unsetenv("QVR_SERVICE_URL");
        service = std::make_unique<FakeService>();
        prompts = std::make_unique<FakePrompts>();
        Open();
    }
    // The configuration folder is not released here; the next init's make_unique replaces it,
    // which deletes the previous temporary folder.
    void cleanup() {
        dialog.reset();
        prompts.reset();
        service.reset();
        unsetenv("XDG_CONFIG_HOME");
    }

    void storesWhereTheToolDoesAndShowsItAgain() {
        // The first half checks a fresh dialog: the default address, no user, a hidden password
        // and no note about the environment.
        QCOMPARE(dialog->windowTitle(), "Service");
        QCOMPARE(Field(*dialog, "addressEdit")->text(),
                 QString::fromStdString(ServiceSettings().BaseAddress));
        QCOMPARE(Field(*dialog, "userEdit")->text(), "");
        QCOMPARE(Field(*dialog, "passwordEdit")->echoMode(), QLineEdit::Password);
        QVERIFY(Label(*dialog, "overriddenLabel")->isHidden());

        Enter(ServiceAddress(), FakeService::User, FakeService::Password);
        ClickOk();
        QCOMPARE(prompts->errors, QStringList());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(!dialog->isVisible());

        // The `& 0777` drops the file-type bits, so 0600 means read and write for the owner alone.
        struct stat st {};
        QCOMPARE(stat(KeyFile().c_str(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
        QCOMPARE(Slurp(KeyFile()).find(FakeService::Password), std::string::npos);
        // Reading the credentials back through TNyxConnection shows they are where the
        // command-line tool looks and that they decode to what was typed.
        const TNyxConnection stored("", ServiceSettings());
        QCOMPARE(stored.Username, FakeService::User);
        QCOMPARE(stored.Password, FakeService::Password);
        QCOMPARE(ServiceSettings::Current().BaseAddress, service->BaseAddress());

        // Reopening proves the dialog shows what it stored, the password included, although the
        // password is not in clear in the file.
        Open();
        QCOMPARE(Field(*dialog, "addressEdit")->text(), ServiceAddress());
        QCOMPARE(Field(*dialog, "userEdit")->text(), FakeService::User);
        QCOMPARE(Field(*dialog, "passwordEdit")->text(), FakeService::Password);
    }

    void readsWhatTheToolStored() {
        // The credentials are stored the way the tool stores them, without any address, so the
        // dialog still shows the default address.
        TNyxConnection tool("", ServiceSettings());
        tool.Username = "officer";
        tool.Password = "from the tool";
        tool.SaveToRegistry();
        Open();
        QCOMPARE(Field(*dialog, "userEdit")->text(), "officer");
        QCOMPARE(Field(*dialog, "passwordEdit")->text(), "from the tool");
        QCOMPARE(Field(*dialog, "addressEdit")->text(),
                 QString::fromStdString(ServiceSettings().BaseAddress));
    }

    // Each row is an address, a password, and the message the user must see when OK is refused.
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
        // The key file's bytes are taken before the attempt and compared afterwards, so the test
        // catches a partial write as well as a full one.
        const std::string keyBefore = Slurp(KeyFile());
        Enter(address, "officer", password);
        ClickOk();
        QCOMPARE(prompts->errors, QStringList{error});
        // The details carry the same message led by the error's kind.
        QCOMPARE(prompts->errorDetails, QStringList{"EConvertError: " + error});
        // The dialog stays open after a refusal, so the user can correct the entry.
        QVERIFY(dialog->isVisible());
        QCOMPARE(Slurp(KeyFile()), keyBefore);
    }

    // isKTR is the text the fake service answers when asked whether the user belongs to the
    // authority, "True" or "False".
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
            << "The password was refused by the rating authority's service.";
    }
    void testLoginTriesWhatIsTyped() {
        QFETCH(QString, password);
        QFETCH(QString, isKTR);
        QFETCH(QString, result);
        QFETCH(QString, error);
        service->isKTR = isKTR.toStdString();
        const std::string keyBefore = Slurp(KeyFile());
        Enter(ServiceAddress(), FakeService::User, password);
        QTest::mouseClick(testing::Child<QPushButton>(*dialog, "testLoginButton"), Qt::LeftButton);
        QCOMPARE(Label(*dialog, "loginResultLabel")->text(), result);
        // An empty error column means that no error may be reported at all.
        QCOMPARE(prompts->errors, error.isEmpty() ? QStringList() : QStringList{error});
        if (!error.isEmpty()) {
            // The service's own words stay in the details.
            QCOMPARE(prompts->errorDetails,
                     QStringList{"Exception: It was not possible to connect to the KTR "
                                 "Database.\nError Message was \"401: Unauthorized\""});
        }
        QCOMPARE(Slurp(KeyFile()), keyBefore);  // a test stores nothing
        // Test Login never closes the dialog, whether the login succeeds or fails.
        QVERIFY(dialog->isVisible());
    }

    // An office's proxy never sees the credentials meant for the service on this computer, and
    // the program, holding the password, writes no core dump.
    void testLoginPassesByAProxyAndWritesNoCoreDump() {
        // Making the process dumpable first means that the final check for 0 proves the login
        // turned core dumps off, not that they were already off.
        QCOMPARE(prctl(PR_SET_DUMPABLE, 1, 0, 0, 0), 0);
        const testing::RecordingProxy proxy;
        Enter(ServiceAddress(), FakeService::User, FakeService::Password);
        QTest::mouseClick(testing::Child<QPushButton>(*dialog, "testLoginButton"), Qt::LeftButton);
        QCOMPARE(prompts->errors, QStringList());
        QCOMPARE(Label(*dialog, "loginResultLabel")->text(),
                 "User race.officer belongs to the rating authority.");
        // The proxy must receive no request at all, not merely none that carries the credentials.
        QCOMPARE(proxy.Requests(), std::vector<std::string>{});
        QVERIFY(!proxy.SawCredentials());
        // PR_GET_DUMPABLE returns the current flag, and 0 means no core dump will be written.
        QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    }

    // Each row says whether QVR_ACCEPT_ANY_CERTIFICATE=1 is set and gives the rule text the dialog
    // must show.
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
        // The variable is set only while Open builds the dialog; the label must already hold the
        // rule in force when Open returns.
        if (acceptAny) setenv("QVR_ACCEPT_ANY_CERTIFICATE", "1", 1);
        Open();
        unsetenv("QVR_ACCEPT_ANY_CERTIFICATE");
        QCOMPARE(Label(*dialog, "addressRuleLabel")->text(), rule);
        QCOMPARE(Label(*dialog, "addressRuleLabel")->isEnabled(),
                 acceptAny);  // a warning is not greyed
    }

    // Cancel gives Rejected and leaves the key file byte for byte as it was.
    void cancelStoresNothing() {
        const std::string keyBefore = Slurp(KeyFile());
        Enter(ServiceAddress(), FakeService::User, FakeService::Password);
        QTest::mouseClick(Button(*dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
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
    // Ask builds and shows its own dialog through prompts->answerDialog, which types the entry and
    // clicks OK or Cancel as the row says.
    void askAnswersWhatWasStored() {
        QFETCH(QString, address);
        QFETCH(bool, ok);
        QFETCH(bool, stored);
        // Closes the dialog that init opened, so the dialog Ask shows is the only settings dialog.
        dialog.reset();
        prompts->answerDialog = [&](QDialog& d) {
            // Passing through qobject_cast proves that Ask shows a TServiceSettingsDialog and not
            // some other QDialog.
            auto* settings = qobject_cast<TServiceSettingsDialog*>(&d);
            QVERIFY(settings);
            Type(Field(*settings, "addressEdit"), address.isEmpty() ? ServiceAddress() : address);
            Type(Field(*settings, "userEdit"), "officer");
            Type(Field(*settings, "passwordEdit"), "secret");
            QTest::mouseClick(
                Button(*settings, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                Qt::LeftButton);
        };
        const std::optional<ServiceSettings> answer =
            TServiceSettingsDialog::Ask(nullptr, *prompts);
        // Exactly one dialog titled "Service" is shown, including in the refused row.
        QCOMPARE(prompts->dialogs, QStringList{"Service"});
        QCOMPARE(answer.has_value(), stored);
        if (stored) QCOMPARE(answer->BaseAddress, service->BaseAddress());
        // The user "officer" is stored only for the OK row; Cancel and a refused address leave no
        // user.
        QCOMPARE(TNyxConnection("", ServiceSettings()).Username, stored ? "officer" : "");
    }

    // An address in QVR_SERVICE_URL makes the label visible and names both the variable and its
    // value.
    void theEnvironmentsAddressIsNamed() {
        setenv("QVR_SERVICE_URL", "https://environment.example/", 1);
        Open();
        unsetenv("QVR_SERVICE_URL");
        QVERIFY(Label(*dialog, "overriddenLabel")->isVisible());
        QCOMPARE(Label(*dialog, "overriddenLabel")->text(),
                 "QVR_SERVICE_URL overrides this address: https://environment.example/");
    }
};

// Runs every slot of the test class with the command-line arguments given and returns qExec's
// result, which is zero when all of them pass.
int RunServiceSettingsTests(int argc, char** argv) {
    ServiceSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace qvr

#include "service_settings_test.moc"
