/*
 * Creates the two web service actions on the main window, connects each to its dialog with the
 * window and the prompts captured by reference, and hands both to the window's File menu.
 */
#include "app/service_menu.h"

#include <QAction>

#include "app/download_dialog.h"
#include "app/main_window.h"
#include "app/service_settings_dialog.h"
#include "app/widgets/action.h"

namespace qvr {

ServiceMenu AddServiceMenu(Tfmain& window, UserPrompts& prompts) {
    QAction* download = MakeAction(
        &window, Tfmain::tr("Download Certificates…"),
        {.hint = Tfmain::tr(
             "Download a country's certificates from the rating authority's web service")});
    download->setObjectName(QStringLiteral("downloadCertificatesAction"));
    // The window is the connection's context, so the connection ends with the window and the
    // captured window reference is used only while it lives.
    QObject::connect(download, &QAction::triggered, &window,
                     [&window, &prompts] { DownloadCertificates(*window.MdiArea(), prompts); });
    QAction* service = MakeAction(
        &window, Tfmain::tr("Service…"),
        {.hint =
             Tfmain::tr("The web service's address, your user name and password; test the login")});
    service->setObjectName(QStringLiteral("serviceAction"));
    QObject::connect(service, &QAction::triggered, &window,
                     [&window, &prompts] { TServiceSettingsDialog::Ask(&window, prompts); });
    // Added in this order, Download Certificates comes before Service in the menu.
    window.AddFileAction(download);
    window.AddFileAction(service);
    return {download, service};
}

}  // namespace qvr
