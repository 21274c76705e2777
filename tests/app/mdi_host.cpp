// A bare MDI host for the windows, to try them on a real display (or offscreen) before the main
// window exists: `app_host [--grab OUT.png] [--tab N] [--zoom N] [--score] FILE...` opens a race
// editor per ".xml" file (scored first with --score, which rewrites the file) and a certificate
// browser per other file; with --grab it writes a picture of the whole area and quits.
// `--show download|service|expedition|progress` shows that dialog instead (with --grab, its
// picture); `--show download` on a display runs the whole download.
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include "app/certificate_browser.h"
#include "app/download_dialog.h"
#include "app/drawing_frame.h"
#include "app/expedition_options_dialog.h"
#include "app/race_editor.h"
#include "app/service_progress.h"
#include "app/service_settings_dialog.h"
#include "app/user_prompts.h"
#include "engine/errors.h"
#include "plotting/png_writer.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName("QVR Tester");
    QStringList args = QApplication::arguments().mid(1);
    QString grab, show;
    int tab = 0, zooms = 0;
    bool score = false;
    while (!args.isEmpty() && args.first().startsWith("--")) {
        const QString option = args.takeFirst();
        if (option == "--score") {
            score = true;
            continue;
        }
        if (args.isEmpty()) break;
        if (option == "--grab") grab = args.takeFirst();
        if (option == "--tab") tab = args.takeFirst().toInt();
        if (option == "--zoom") zooms = args.takeFirst().toInt();
        if (option == "--show") show = args.takeFirst();
    }
    qvr::DialogPrompts prompts;
    QMdiArea area;
    area.setWindowTitle("QVR Tester");
    area.resize(1440, 860);
    area.show();
    std::unique_ptr<QWidget> dialog;
    if (show == "download" && grab.isEmpty()) {
        qvr::DownloadCertificates(area, prompts);
    } else if (show == "download") {
        dialog = std::make_unique<qvr::TDownloadDialog>("https://nyx.ktr.example/");
    } else if (show == "service") {
        dialog = std::make_unique<qvr::TServiceSettingsDialog>(prompts);
    } else if (show == "expedition") {
        dialog = std::make_unique<qvr::TExpeditionOptionsDialog>();
    } else if (show == "progress") {
        dialog = std::make_unique<qvr::TServiceProgress>(
            "Download Certificates",
            "Downloading the certificates of GER, VPP year 2024, family KTR", nullptr);
    }
    if (dialog) dialog->show();
    QWidget* pictured = dialog ? dialog.get() : static_cast<QWidget*>(&area);
    for (const QString& file : args) {
        qvr::TDrawFrame* frame = nullptr;
        if (file.endsWith(".xml", Qt::CaseInsensitive)) {
            if (auto* editor = qvr::TGetRace::CreateGet(area, file, prompts)) {
                editor->parentWidget()->showMaximized();
                if (score) editor->findChild<QAction*>("scoreAction")->trigger();
                frame = editor->findChild<qvr::TDrawFrame*>("drawingFrame");
            }
        } else if (QMdiSubWindow* window = qvr::OpenCertificateBrowser(area, file, prompts)) {
            window->showMaximized();
            frame = window->widget()->findChild<qvr::TDrawFrame*>("drawingFrame");
        }
        if (!frame) continue;
        frame->findChild<QTabWidget*>("pictureTabs")->setCurrentIndex(tab);
        QAction* zoomIn = frame->findChild<QAction*>("zoomInAction");
        for (int i = 0; i < zooms; ++i) zoomIn->trigger();
    }
    if (grab.isEmpty()) return QApplication::exec();
    QTimer::singleShot(500, [&] {
        try {
            qvr::WritePng(pictured->grab().toImage(), grab.toStdString());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", qvr::DescribeError(e).c_str());
            QApplication::exit(1);
            return;
        }
        // exit, not quit: quit asks every window, and a progress window refuses to close.
        QApplication::exit(0);
    });
    return QApplication::exec();
}
