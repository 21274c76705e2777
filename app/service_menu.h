// The web service's items of the main window's "&File" menu, above "E&xit": "Download
// Certificates…" (a collection from the service into a new certificate browser) and "Service…"
// (the address and credentials the tool and the windows share). The program adds them when it
// builds its main window; the actions belong to the window.
#pragma once

class QAction;

namespace qvr {

class Tfmain;
class UserPrompts;

struct ServiceMenu {
    QAction* downloadCertificates;
    QAction* service;
};

ServiceMenu AddServiceMenu(Tfmain& window, UserPrompts& prompts);

}  // namespace qvr
