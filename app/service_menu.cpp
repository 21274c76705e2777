#include "app/service_menu.h"

#include <QAction>

#include "app/download_dialog.h"
#include "app/main_window.h"
#include "app/service_settings_dialog.h"

namespace qvr {

ServiceMenu AddServiceMenu(Tfmain& window, UserPrompts& prompts) {
    auto* download = new QAction(Tfmain::tr("Download Certificates…"), &window);
    download->setStatusTip(
        Tfmain::tr("Download a country's certificates from the rating authority's web service"));
    QObject::connect(download, &QAction::triggered, &window,
                     [&window, &prompts] { DownloadCertificates(*window.MdiArea(), prompts); });
    auto* service = new QAction(Tfmain::tr("Service…"), &window);
    service->setStatusTip(
        Tfmain::tr("The web service's address, your user name and password; test the login"));
    QObject::connect(service, &QAction::triggered, &window,
                     [&window, &prompts] { TServiceSettingsDialog::Ask(&window, prompts); });
    window.AddFileAction(download);
    window.AddFileAction(service);
    return {download, service};
}

}  // namespace qvr
