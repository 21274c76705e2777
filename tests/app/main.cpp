// The windows' Qt Test classes in one program: `app_tests [CLASS] [Qt Test options]` runs one
// class, or all of them without a class name.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstring>

namespace qvr {
// Each one runs one Qt Test class through QTest::qExec and returns that class's count of failures,
// as RunMainWindowTests does.
int RunDrawingFrameTests(int argc, char** argv);
int RunCertificateBrowserTests(int argc, char** argv);
int RunResultsActionsTests(int argc, char** argv);
int RunSelectBoatsTests(int argc, char** argv);
int RunRaceEditModelTests(int argc, char** argv);
int RunRaceEditorTests(int argc, char** argv);
int RunMainWindowTests(int argc, char** argv);
int RunBrowserExportTests(int argc, char** argv);
int RunDownloadCertificatesTests(int argc, char** argv);
int RunServiceSettingsTests(int argc, char** argv);
int RunSeriesWindowTests(int argc, char** argv);
int RunAnalysisWindowsTests(int argc, char** argv);
int RunUserPromptsTests(int argc, char** argv);
}  // namespace qvr

int main(int argc, char** argv) {
    // The application object has to exist before the settings path is set and before any test
    // builds a widget.
    QApplication app(argc, argv);
    // What the windows remember goes to a folder of the run's own, never the user's settings.
    const QTemporaryDir settings;
    // Native-format user settings now go under the temporary folder, which is removed when main
    // returns; this must come before any QSettings object is made.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    // The organization name is part of where QSettings keeps its files, so this also has to be set
    // before any window reads its settings.
    QApplication::setOrganizationName("qvr-tester");
    const struct {
        const char* name;
        int (*run)(int, char**);
    } classes[] = {
        {"DrawingFrameTest", qvr::RunDrawingFrameTests},
        {"CertificateBrowserTest", qvr::RunCertificateBrowserTests},
        {"ResultsActionsTest", qvr::RunResultsActionsTests},
        {"SelectBoatsTest", qvr::RunSelectBoatsTests},
        {"RaceEditModelTest", qvr::RunRaceEditModelTests},
        {"RaceEditorTest", qvr::RunRaceEditorTests},
        {"MainWindowTest", qvr::RunMainWindowTests},
        {"BrowserExportTest", qvr::RunBrowserExportTests},
        {"DownloadCertificatesTest", qvr::RunDownloadCertificatesTests},
        {"ServiceSettingsTest", qvr::RunServiceSettingsTests},
        {"SeriesWindowTest", qvr::RunSeriesWindowTests},
        {"AnalysisWindowsTest", qvr::RunAnalysisWindowsTests},
        {"UserPromptsTest", qvr::RunUserPromptsTests},
    };
    for (const auto& c : classes) {
        if (argc > 1 && std::strcmp(argv[1], c.name) == 0) {
            // Dropping the class name: for `app_tests MainWindowTest -v2`, the class gets argc 2
            // and {app_tests, -v2}, so Qt Test sees the program name followed by its own options.
            argv[1] = argv[0];
            return c.run(argc - 1, argv + 1);
        }
    }
    // With no class name, or with a first argument that names no class, every class runs with the
    // full arguments, and their failures are added together for the exit status.
    int failures = 0;
    for (const auto& c : classes) failures += c.run(argc, argv);
    return failures;
}
