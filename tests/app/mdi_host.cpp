// A bare MDI host for the windows, to try them on a real display (or offscreen) before the main
// window exists: `app_host [--grab OUT.png] [--tab N] [--zoom N] FILE...` opens a certificate
// browser per file; with --grab it writes a picture of the whole area and quits.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include "app/certificate_browser.h"
#include "app/drawing_frame.h"
#include "app/user_prompts.h"
#include "engine/errors.h"
#include "plotting/png_writer.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName("QVR Tester");
    QStringList args = QApplication::arguments().mid(1);
    QString grab;
    int tab = 0, zooms = 0;
    while (!args.isEmpty() && args.first().startsWith("--")) {
        const QString option = args.takeFirst();
        if (args.isEmpty()) break;
        if (option == "--grab") grab = args.takeFirst();
        if (option == "--tab") tab = args.takeFirst().toInt();
        if (option == "--zoom") zooms = args.takeFirst().toInt();
    }
    qvr::DialogPrompts prompts;
    QMdiArea area;
    area.setWindowTitle("QVR Tester");
    area.resize(1440, 860);
    area.show();
    for (const QString& file : args) {
        if (QMdiSubWindow* window = qvr::OpenCertificateBrowser(area, file, prompts)) {
            window->showMaximized();
            auto* frame = static_cast<qvr::TListRMS*>(window->widget())->DrawFrame1;
            frame->TBCtrl->setCurrentIndex(tab);
            for (int i = 0; i < zooms; ++i) frame->aZoomIn->trigger();
        }
    }
    if (grab.isEmpty()) return QApplication::exec();
    QTimer::singleShot(500, [&] {
        try {
            qvr::WritePng(area.grab().toImage(), grab.toStdString());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", qvr::DescribeError(e).c_str());
            QApplication::exit(1);
            return;
        }
        QApplication::quit();
    });
    return QApplication::exec();
}
