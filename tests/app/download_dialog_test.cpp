// "Download Certificates" as a user meets it, against a loopback server playing the rating
// authority's web service: the choice, the progress window, the file to save to and the browser
// on it; and every way it can fail, each leaving no file and no window behind.
#include "app/download_dialog.h"

#include <sys/prctl.h>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "app/certificate_browser.h"
#include "app/main_window.h"
#include "app/service_menu.h"
#include "app/service_progress.h"
#include "app/service_settings_dialog.h"
#include "tests/app/children.h"
#include "tests/app/fake_prompts.h"
#include "tests/app/modal.h"
#include "tests/support/fake_service.h"
#include "tests/support/files.h"

namespace qvr {
namespace {

using testing::FakeService;
using testing::SilentServer;
using testing::WhenShown;

// What the user does in the dialog: a country and family by typing their codes, a year.
struct Choice {
    // An empty field types nothing, so the dialog's preselected value stays, as the "as offered"
    // row shows: its query comes out as AUS, 2024 and KTR.
    QString country, year, family;
};

// The dialog's parts, found as it names them.
QComboBox* Box(const QDialog& dialog, const char* name) {
    // Child ends the whole test run, naming the box, if the dialog has none by that name.
    return testing::Child<QComboBox>(dialog, name);
}
QSpinBox* YearBox(const QDialog& dialog) { return testing::Child<QSpinBox>(dialog, "vppYearBox"); }
// The standard buttons are reached through the button box the dialog names "buttons".
QPushButton* Button(const QDialog& dialog, QDialogButtonBox::StandardButton which) {
    return testing::Child<QDialogButtonBox>(dialog, "buttons")->button(which);
}

// Typing a code into a combo box picks the item whose text starts with it, such as "GER" for "GER
// - Germany". The year's text is selected first so the typed digits replace it: "2023" over a
// selected "2024" gives 2023, while without the selection they would be added to the old text.
// Clicking OK last accepts the choice and starts the download.
void Choose(TDownloadDialog& dialog, const Choice& choice) {
    QTest::keyClicks(Box(dialog, "countryBox"), choice.country);
    YearBox(dialog)->selectAll();
    QTest::keyClicks(YearBox(dialog), choice.year);
    QTest::keyClicks(Box(dialog, "familyBox"), choice.family);
    QTest::mouseClick(Button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
}

// Hidden files are listed too, so a dot-named temporary file left behind would fail the checks.
// Folders are not listed.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

// Each test gets fresh temporary folders for settings and saved files, a loopback fake service,
// scripted prompts and a shown MDI area from init(), and cleanup() tears them down.
class DownloadCertificatesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> config, saved;
    // Serves the loopback address that most tests give as the base address and records the query
    // it received.
    std::unique_ptr<FakeService> service;
    std::unique_ptr<FakePrompts> prompts;
    // Where a successful download must open its browser as a sub-window.
    std::unique_ptr<QMdiArea> area;

    // Only the base address is set; the limits and everything else keep their defaults.
    ServiceSettings Settings(const std::string& address) const {
        ServiceSettings settings;
        settings.BaseAddress = address;
        return settings;
    }
    // The connection saves into the configuration folder that init() points XDG_CONFIG_HOME at.
    // The "no credentials" row removes the stored file there to leave none.
    void StoreCredentials(const std::string& password) {
        TNyxConnection connection("", ServiceSettings());
        connection.Username = FakeService::User;
        connection.Password = password;
        connection.SaveToRegistry();
    }
    // Downloads with the choice; when asked to, cancels in the progress window once part of a
    // slow answer has come (or at once while the server is silent).
    void Download(const Choice& choice, const ServiceSettings& settings, bool cancel = false) {
        // Filled by WhenShown; when asked to cancel, the download must leave it set and true, so a
        // progress window that never appeared fails the test.
        std::shared_ptr<bool> cancelled;
        // Capturing by reference holds because RunDialog calls this while DownloadCertificates is
        // still running, before Download returns.
        prompts->answerDialog = [&](QDialog& dialog) {
            auto* d = qobject_cast<TDownloadDialog*>(&dialog);
            // A failed QVERIFY returns only from this lambda; the failure is still recorded
            // against the test.
            QVERIFY(d);
            if (cancel) {
                // Armed before OK is clicked, since the progress window only appears once the
                // choice is accepted and the download has begun.
                cancelled = WhenShown<TServiceProgress>([](TServiceProgress& p) {
                    QVERIFY(testing::Child<QLabel>(p, "progressInfo")
                                ->text()
                                .contains("bytes received"));
                    auto* bar = testing::Child<QProgressBar>(p, "progressBar");
                    // A maximum of 0 is Qt's busy bar, with no length known, so there is nothing
                    // to wait for; with a length, the cancel waits for some bytes so it falls
                    // while the answer is arriving.
                    if (bar->maximum() > 0) QTRY_VERIFY(bar->value() > 0);
                    QTest::mouseClick(testing::Child<QPushButton>(p, "cancelButton"),
                                      Qt::LeftButton);
                    // Right after the click the cancel is acknowledged but not finished: the
                    // button is disabled so it can't be pressed twice, and the label says so.
                    QVERIFY(!testing::Child<QPushButton>(p, "cancelButton")->isEnabled());
                    QVERIFY(
                        testing::Child<QLabel>(p, "progressInfo")->text().endsWith("Cancelling…"));
                });
            }
            // Accepting the choice here, inside RunDialog, lets the download run on once the
            // dialog closes.
            Choose(*d, choice);
        };
        // The whole flow runs inside this call: the choice, the progress window, the file question
        // and the browser.
        DownloadCertificates(*area, *prompts, settings);
        // The choice is the only dialog that goes through RunDialog; the progress window is not
        // one of them.
        QCOMPARE(prompts->dialogs, QStringList{"Download Certificates"});
        if (cancel) QVERIFY(cancelled && *cancelled);
    }
    // An empty file-question list shows that a failure stops before the user is asked where to
    // save. The file is asked for only after a download succeeds.
    void ExpectNothingLeft() {
        QCOMPARE(FilesIn(saved->path()), QStringList());
        QVERIFY(prompts->fileRequests.empty());
        QVERIFY(area->subWindowList().isEmpty());
    }

private slots:
    // The configuration home is set before anything is created and before the credentials are
    // stored, so no test reads what another one stored. QVR_SERVICE_URL is cleared so a value in
    // the runner's environment plays no part.
    void init() {
        config = std::make_unique<QTemporaryDir>();
        saved = std::make_unique<QTemporaryDir>();
        setenv("XDG_CONFIG_HOME", QFile::encodeName(config->path()).constData(), 1);
        unsetenv("QVR_SERVICE_URL");
        service = std::make_unique<FakeService>();
        prompts = std::make_unique<FakePrompts>();
        area = std::make_unique<QMdiArea>();
        area->resize(1400, 860);
        area->show();
        StoreCredentials(FakeService::Password);
    }
    // The temporary folders are not released here; the next init() replaces them.
    void cleanup() {
        area.reset();
        prompts.reset();
        service.reset();
        unsetenv("XDG_CONFIG_HOME");
    }

    // The query keeps the order country, year, family, while the proposed file name puts the
    // family before the year: GER, 2023 and NS give "DownRMS|json|GER|2023|NS" and
    // "GER-NS-2023.json".
    void downloadSavesAndOpensABrowser_data() {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("as offered") << ""
                                    << ""
                                    << ""
                                    << "DownRMS|json|AUS|2024|KTR"
                                    << "AUS-KTR-2024.json";
        QTest::newRow("chosen") << "GER"
                                << "2023"
                                << "NS"
                                << "DownRMS|json|GER|2023|NS"
                                << "GER-NS-2023.json";
    }
    void downloadSavesAndOpensABrowser() {
        QFETCH(QString, country);
        QFETCH(QString, year);
        QFETCH(QString, family);
        QFETCH(QString, query);
        QFETCH(QString, proposed);
        const QString file = saved->filePath("fleet.json");
        // The name is given in advance and answers the single save question.
        prompts->fileNames << file;
        Download({country, year, family}, Settings(service->BaseAddress()));

        QCOMPARE(prompts->errors, QStringList());
        // The service's record of the request shows what the dialog's choice was turned into.
        QCOMPARE(QString::fromStdString(service->lastQuery), query);
        QCOMPARE(prompts->fileRequests.size(), 1u);
        const FileRequest& asked = prompts->fileRequests[0];
        QCOMPARE(asked.title, "Save Certificates");
        QCOMPARE(asked.defaultSuffix, "json");
        // The name proposed sits in the user's documents folder, not in the folder the file is
        // really saved to.
        QCOMPARE(asked.defaultName,
                 QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                     .filePath(proposed));
        QCOMPARE(Slurp(file.toStdString()), fleetgen::JsonCollection(9, 12));
        QCOMPARE(FilesIn(saved->path()), QStringList{"fleet.json"});  // no temporary file left

        const QList<QMdiSubWindow*> windows = area->subWindowList();
        QCOMPARE(windows.size(), 1);
        // The one sub-window must hold a certificate browser, opened on the saved file and made
        // active.
        auto* browser = qobject_cast<TListRMS*>(windows[0]->widget());
        QVERIFY(browser);
        QCOMPARE(browser->RMS(), file);
        QCOMPARE(browser->findChild<QTableView*>("boatsView")->model()->rowCount(), 12);
        QCOMPARE(area->activeSubWindow(), windows[0]);
    }

    // An office's proxy never sees the request to the service on this computer, and the
    // program, holding the password now, writes no core dump.
    void downloadPassesByAProxyAndWritesNoCoreDump() {
        // Set to dumpable first, so the check at the end proves that the download itself cleared
        // the flag.
        QCOMPARE(prctl(PR_SET_DUMPABLE, 1, 0, 0, 0), 0);
        // Kept for the whole test; it must record no request, so the loopback request went past it
        // directly.
        const testing::RecordingProxy proxy;
        const QString file = saved->filePath("fleet.json");
        prompts->fileNames << file;
        Download({"GER", "2024", "KTR"}, Settings(service->BaseAddress()));
        QCOMPARE(prompts->errors, QStringList());
        QCOMPARE(Slurp(file.toStdString()), fleetgen::JsonCollection(9, 12));
        QCOMPARE(proxy.Requests(), std::vector<std::string>{});
        // A result of 0 from PR_GET_DUMPABLE means the process writes no core dump.
        QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    }

    // Each row gives the expected error as the start of the message; an empty one means no error
    // may be shown, as with a cancel.
    void failuresSaveNothing_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("password");  // empty: no credentials stored
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("error");  // %1: the address of the server
        QTest::newRow("no credentials")
            << "KTR"
            << "" << false << false
            << "The service asks for a user name and password, and none are stored";
        QTest::newRow("wrong password")
            << "KTR"
            << "wrong" << false << false
            << "The password was refused by the rating authority's service.";
        // The fake service answers family SY with a page that is not a collection, under a 200
        // status.
        QTest::newRow("an error page")
            << "SY" << FakeService::Password << false << false
            << "The service's answer (200 OK) is not a certificate collection";
        // The silent server never answers, and the one-second low-speed limit set below turns that
        // into a timeout. The address shows how the choice becomes the request's query string.
        QTest::newRow("no answer")
            << "KTR" << FakeService::Password << true << false
            << "HTTP request to "
               "%1public/WPub.dll?action=DownRMS&ext=json&CountryId=GER&VPPYear=2024&Family=KTR "
               "timed out: ";
        QTest::newRow("cancelled while waiting")
            << "KTR" << FakeService::Password << true << true << "";
        // The row name and the progress handler show that the fake service sends family Mu slowly
        // enough to be cancelled midway.
        QTest::newRow("cancelled while receiving")
            << "Mu" << FakeService::Password << false << true << "";
    }
    void failuresSaveNothing() {
        QFETCH(QString, family);
        QFETCH(QString, password);
        QFETCH(bool, silent);
        QFETCH(bool, cancel);
        QFETCH(QString, error);
        // init() stored the right password; a row either removes the stored file or overwrites it
        // with its own.
        if (password.isEmpty()) {
            QFile::remove(config->filePath("qvr-tester/registry/Software/KTR/Scorer/Nyx"));
        } else {
            StoreCredentials(password.toStdString());
        }
        // Made in every row, but only the silent rows point the settings at it.
        SilentServer silentServer;
        ServiceSettings settings =
            Settings(silent ? silentServer.BaseAddress() : service->BaseAddress());
        // A cancel must not wait for the timeout.
        settings.Limits.LowSpeedSeconds = cancel ? 60 : 1;
        // A name is ready in case the code asks, so that asking at all shows up in fileRequests
        // and fails ExpectNothingLeft.
        prompts->fileNames << saved->filePath("fleet.json");
        QElapsedTimer clock;
        clock.start();
        Download({"GER", "2024", family}, settings, cancel);

        if (error.contains("%1")) error = error.arg(QString::fromStdString(settings.BaseAddress));
        // A timeout's message ends with libcurl's own words.
        QCOMPARE(prompts->errors.size(), error.isEmpty() ? 0 : 1);
        if (!error.isEmpty()) {
            QVERIFY2(prompts->errors[0].startsWith(error), qPrintable(prompts->errors[0]));
            // The kind stays in the message's details.
            QVERIFY2(prompts->errorDetails.value(0).startsWith("Exception: "),
                     qPrintable(prompts->errorDetails.value(0)));
        }
        ExpectNothingLeft();
        QVERIFY2(clock.elapsed() < 15000, "Cancel works before the timeout");
    }

    // Pressing Cancel on the choice must start no download and show no error.
    void closingTheChoiceAsksNothing() {
        prompts->answerDialog = [](QDialog& d) {
            auto* dialog = qobject_cast<TDownloadDialog*>(&d);
            QVERIFY(dialog);
            QTest::mouseClick(Button(*dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
        };
        DownloadCertificates(*area, *prompts, Settings(service->BaseAddress()));
        QCOMPARE(prompts->dialogs, QStringList{"Download Certificates"});
        QCOMPARE(service->downloads.load(), 0);
        QCOMPARE(prompts->errors, QStringList());
        ExpectNothingLeft();
    }

    // No name is queued, so the save question is answered with Cancel; the download has already
    // happened by then, but nothing may be written.
    void noFileChosenSavesNothing() {
        Download({"GER", "2024", "KTR"}, Settings(service->BaseAddress()));
        QCOMPARE(prompts->fileRequests.size(), 1u);  // asked, and cancelled
        QCOMPARE(FilesIn(saved->path()), QStringList());
        QVERIFY(area->subWindowList().isEmpty());
    }

    void aFileThatCannotBeWrittenIsReported() {
        // The folder "missing" does not exist, so the file cannot be created there.
        const QString file = saved->filePath("missing/fleet.json");
        prompts->fileNames << file;
        Download({"GER", "2024", "KTR"}, Settings(service->BaseAddress()));
        QCOMPARE(prompts->errors.size(), 1);
        QVERIFY2(prompts->errors[0].contains(file), qPrintable(prompts->errors[0]));
        QCOMPARE(FilesIn(saved->path()), QStringList());
        QVERIFY(area->subWindowList().isEmpty());
    }

    // The address is stored in the configuration and read back by the call without settings, which
    // refuses plain http to another computer before any request is made. The details carry the
    // kind as a prefix.
    void aStoredAddressThatBreaksTheRule() {
        ServiceSettings far;
        far.BaseAddress = "http://far.example/";
        far.StoreAddress();
        DownloadCertificates(*area, *prompts);
        const QString error =
            "The service address \"http://far.example/\" must begin with https:// (http:// only "
            "for a test server on this computer)";
        QCOMPARE(prompts->errors, QStringList{error});
        QCOMPARE(prompts->errorDetails, QStringList{"EConvertError: " + error});
        QCOMPARE(service->downloads.load(), 0);
    }

    void theFileMenuOffersDownloadAndService() {
        // The main window keeps its recent-file and info files in the temporary configuration
        // folder.
        Tfmain window(*prompts, config->filePath("recent.txt"), config->filePath("info.txt"));
        const ServiceMenu menu = AddServiceMenu(window, *prompts);
        QStringList items;
        for (const QAction* action : testing::Child<QMenu>(window, "fileMenu")->actions())
            items << action->text();
        // The two service items come after "Recent Files" and before the separator, whose text is
        // empty.
        QCOMPARE(items,
                 (QStringList{"Browse RMS", "New Race", "Open Race", "New Series", "Open Series",
                              "Recent Files", "Download Certificates…", "Service…", "", "E&xit"}));

        // Each is closed with its Cancel.
        prompts->answerDialog = [](QDialog& d) {
            // Each dialog has one button box, found without a name.
            QTest::mouseClick(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                              Qt::LeftButton);
        };
        // Both actions run synchronously through RunDialog, so the titles are recorded by the time
        // of the check.
        menu.downloadCertificates->trigger();
        menu.service->trigger();
        QCOMPARE(prompts->dialogs, (QStringList{"Download Certificates", "Service"}));
        QCOMPARE(prompts->errors, QStringList());
    }

    // Built directly, without RunDialog, to check what the choice offers before the user touches
    // it: the countries, the default year, the families in order and the service address.
    void theChoiceOffersTheCatalogue() {
        TDownloadDialog dialog("https://service.example/");
        QCOMPARE(dialog.windowTitle(), "Download Certificates");
        QCOMPARE(Box(dialog, "countryBox")->count(), 28);
        QCOMPARE(Box(dialog, "countryBox")->itemText(11), "GER - Germany");
        QCOMPARE(YearBox(dialog)->value(), 2024);
        QStringList families;
        const QComboBox* family = Box(dialog, "familyBox");
        for (int i = 0; i < family->count(); ++i) families << family->itemText(i);
        QCOMPARE(families,
                 (QStringList{"KTR - International, Club",
                              "SY - SY Measured, SY Declared, "
                              "SY Corinthian",
                              "DH - DH International, DH Club", "Mu - Mu International, Mu Club",
                              "NS - NS International, NS Club"}));
        QCOMPARE(testing::Child<QLabel>(dialog, "serviceLabel")->text(),
                 "From https://service.example/");
    }
};

// qExec runs every private slot with its data rows and init()/cleanup() around each, and returns
// the number of failed tests.
int RunDownloadCertificatesTests(int argc, char** argv) {
    DownloadCertificatesTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace qvr

#include "download_dialog_test.moc"
