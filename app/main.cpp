// TestQVR, QVR Tester as a desktop program: the main window with the files of the command line
// open. --help and --version are answered before any window (or display) is needed.
#include <QApplication>
#include <QIcon>
#include <QFile>
#include <QMdiArea>
#include <QScreen>
#include <QSettings>
#include <cstdlib>
#include <iostream>

#include "app/about_window.h"
#include "app/logic/program_options.h"
#include "app/logic/program_version.h"
#include "app/logic/recent_files.h"
#include "app/main_window.h"
#include "app/program_icon.h"
#include "app/service_menu.h"
#include "app/user_prompts.h"
#include "certificates/scoring_types.h"

namespace {

std::vector<std::string> Words(const QStringList& args) {
    std::vector<std::string> words;
    for (const QString& arg : args) words.push_back(QFile::encodeName(arg).toStdString());
    return words;
}

}  // namespace

int main(int argc, char** argv) {
    const qvr::ProgramOptions asked = qvr::ReadProgramOptions({argv + 1, argv + argc});
    if (asked.kind == qvr::ProgramOptions::Kind::Help) {
        qvr::PrintProgramHelp(std::cout);
        return 0;
    }
    if (asked.kind == qvr::ProgramOptions::Kind::Version) {
        qvr::PrintProgramVersion(std::cout);
        return 0;
    }

    // Without a display the toolkit aborts, advising to reinstall the program.
    auto env = [](const char* name) { return std::string(std::getenv(name) ? std::getenv(name) : ""); };
    if (qvr::DisplayMissing({argv + 1, argv + argc}, env("QT_QPA_PLATFORM"), env("DISPLAY"),
                            env("WAYLAND_DISPLAY"))) {
        std::cerr << "TestQVR: " << qvr::NoDisplayMessage << "\n";
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setOrganizationName("qvr-tester");
    QApplication::setApplicationName("TestQVR");
    // No display name: the window system would append it to the main window's caption.
    QApplication::setApplicationVersion(QString::fromUtf8(qvr::ProgramVersion()));
    QApplication::setDesktopFileName("qvr-tester");
    QApplication::setWindowIcon(qvr::ProgramIcon());
    // Toolbar icons come from the desktop's icon theme; where it lacks one (or there is none, as
    // in a bare X session), from Adwaita, which the package depends on, so that every button
    // has an icon of the same family.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));

    // What is left once the toolkit has taken its own options.
    const qvr::ProgramOptions options = qvr::ReadProgramOptions(Words(app.arguments().mid(1)));
    if (options.kind == qvr::ProgramOptions::Kind::Wrong) {
        std::cerr << "TestQVR: unknown option " << options.wrong << "\n";
        qvr::PrintProgramUsage(std::cerr);
        return 2;
    }
    qvr::BuildScoringTypes();

    qvr::DialogPrompts prompts;
    const QString program = QApplication::applicationFilePath();
    qvr::Tfmain window(
        prompts,
        QFile::decodeName(qvr::RecentFileName(QFile::encodeName(program).toStdString()).c_str()),
        qvr::AboutTextFileName(QApplication::applicationDirPath()));
    qvr::AddServiceMenu(window, prompts);
    QSettings settings;
    if (!window.restoreGeometry(settings.value("geometry").toByteArray())) {
        const QRect screen = window.screen()->availableGeometry();
        window.resize(screen.size().boundedTo(QSize(1440, 900)));
    }
    window.show();
    QStringList files;
    for (const std::string& file : options.files) files << QFile::decodeName(file.c_str());
    window.OpenFiles(files);
    // Several windows at the start: each caption in sight, the last file's window in front.
    if (window.MdiArea()->subWindowList().size() > 1) window.Cascade();

    const int status = QApplication::exec();
    settings.setValue("geometry", window.saveGeometry());
    return status;
}
