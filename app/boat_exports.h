// A boat's texts out of the certificate browser: its curve table, Expedition polar and routing
// polars saved to a file the user names (atomically; a failure is shown and writes nothing), and
// its curve table copied to the clipboard. Each proposes the folder the last one went to. The texts
// are byte for byte what `qvr export` writes. No window: the file names and failures go through the
// prompts, so tests need no browser.
#pragma once

#include <QString>

class QWidget;

namespace qvr {

class TQVRBoat2;
class UserPrompts;

// The choices of "Export Expedition Polar…", as `qvr export expedition` takes them: the
// identification line ("!" with the boat's BIN, name and sail number) and a low-wind row, a row
// labelled LowWS knots holding the polar interpolated at LowWSOrigin knots.
struct ExpeditionOptions {
    bool IdentificationLine = false;
    double LowWS = 0;        // knots, the row's label
    double LowWSOrigin = 0;  // knots, where the row is interpolated; 0: no row
};

// The boat as part of a file name: its sail number, else its name, else "boat", with the
// characters no file name may hold, or that some file systems refuse, made "_".
QString BoatFileName(const TQVRBoat2& boat);
// The folder every export proposes: the one the last export was saved to (kept with the
// program's settings, so also in the next session) while it exists, else the user's documents
// folder.
QString ExportFolder();
// Remembers the folder of a file an export was just saved to.
void RememberExportFolder(const QString& savedFile);
// The file a boat's export is proposed to be saved as, in ExportFolder():
// "<boat> <what>.<suffix>".
QString ExportFileName(const TQVRBoat2& boat, const QString& what, const QString& suffix = "txt");

// Each asks the file through the prompts (the dialogs' parent: `parent`) and writes it.
void ExportCurveTable(TQVRBoat2& boat, UserPrompts& prompts, QWidget* parent);
void ExportExpeditionPolar(TQVRBoat2& boat, const ExpeditionOptions& options, UserPrompts& prompts,
                           QWidget* parent);
// In the layout of the file type the user picks.
void ExportRoutingPolar(TQVRBoat2& boat, UserPrompts& prompts, QWidget* parent);
void CopyCurveTable(TQVRBoat2& boat, UserPrompts& prompts, QWidget* parent);

}  // namespace qvr
