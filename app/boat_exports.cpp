/*
 * Saves or copies a boat's exported texts. SaveExport and ExportRoutingPolar build the text first,
 * then ask for the file name through the prompts, write the file with WriteFileAtomically and
 * record its folder in QSettings, all inside Attempt so that a failure is shown. ExportFolder and
 * ExportFileName read that setting back to propose the next file name.
 */
#include "app/boat_exports.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <utility>

#include "app/user_prompts.h"
#include "certificates/extended_boat.h"
#include "certificates/polar_files.h"
#include "engine/atomic_file.h"

namespace qvr {
namespace {

// Free functions have no QObject tr, so texts are translated in the "BoatExports" context.
QString Tr(const char* text) { return QCoreApplication::translate("BoatExports", text); }

// Where the program's settings keep the folder of the last export.
constexpr char kExportFolderKey[] = "exportFolder";

// Asks for the file and writes the text; a failure is shown and leaves the file as it was.
template <class MakeText>
void SaveExport(UserPrompts& prompts, QWidget* parent, const FileRequest& request,
                MakeText makeText) {
    prompts.Attempt(parent, [&] {
        // The text is made before the dialog, so a boat whose text fails shows the error without
        // asking for a file.
        const std::string text = makeText();
        const std::optional<QString> file = prompts.AskSaveFileName(parent, request);
        if (!file) return;
        WriteFileAtomically(QFile::encodeName(*file).toStdString(), text);
        // Reached only after the write returns, so a failed write does not move the proposed
        // folder.
        RememberExportFolder(*file);
    });
}

}  // namespace

QString BoatFileName(const TQVRBoat2& boat) {
    // Example: sail number " GBR 12 " gives "GBR 12"; an empty one falls back to the yacht name,
    // then to the translated "boat".
    QString name = QString::fromStdString(boat.SailNo).trimmed();
    if (name.isEmpty()) name = QString::fromStdString(boat.YachtName).trimmed();
    if (name.isEmpty()) name = Tr("boat");
    for (QChar& c : name) {
        // Control characters, those below code 32, are also replaced.
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 32) c = '_';
    }
    return name;
}

QString ExportFolder() {
    const QString last = QSettings().value(kExportFolderKey).toString();
    // A folder since removed or renamed is ignored, as is an empty setting.
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void RememberExportFolder(const QString& savedFile) {
    QSettings().setValue(kExportFolderKey, QFileInfo(savedFile).absolutePath());
}

QString ExportFileName(const TQVRBoat2& boat, const QString& what, const QString& suffix) {
    return QDir(ExportFolder()).filePath(BoatFileName(boat) + " " + what + "." + suffix);
}

void ExportCurveTable(TQVRBoat2& boat, UserPrompts& prompts, QWidget* parent) {
    SaveExport(prompts, parent,
               {Tr("Export Curve Table"), Tr("Curve tables (*.txt)"), "txt",
                ExportFileName(boat, Tr("curves"))},
               [&boat] { return boat.CurvesToString(UserNumberLocale()); });
}

void ExportExpeditionPolar(TQVRBoat2& boat, const ExpeditionOptions& options, UserPrompts& prompts,
                           QWidget* parent) {
    SaveExport(prompts, parent,
               {Tr("Export Expedition Polar"), Tr("Expedition polars (*.txt)"), "txt",
                ExportFileName(boat, Tr("expedition"))},
               [&boat, &options] {
                   return boat.ToExpedition(options.IdentificationLine, options.LowWS,
                                            options.LowWSOrigin);
               });
}

void ExportRoutingPolar(TQVRBoat2& boat, UserPrompts& prompts, QWidget* parent) {
    // qtVlm and spreadsheets both read ".csv": the file type picked tells them apart.
    const std::pair<PolarFileFormat, QString> types[] = {
        {PolarFileFormat::QtVlm, Tr("qtVlm polars (*.csv)")},
        {PolarFileFormat::OpenCPN, Tr("OpenCPN weather routing polars (*.pol)")},
        {PolarFileFormat::PredictWind, Tr("PredictWind polars (*.txt)")},
        {PolarFileFormat::Csv, Tr("Spreadsheet tables (*.csv)")},
    };
    QStringList filters;
    for (const auto& type : types) filters << type.second;
    prompts.Attempt(parent, [&] {
        // The polar table is built before the dialog, so a failure stops before a file is asked
        // for.
        const BoatPolarTable table = MakeBoatPolarTable(boat);
        const std::optional<SavedFile> file =
            prompts.AskSaveFileAndType(parent, {Tr("Export Polar"), filters.join(";;"), "csv",
                                                ExportFileName(boat, Tr("polar"), "csv")});
        if (!file) return;
        // The picked filter's text chooses the format; a text matching none keeps qtVlm.
        PolarFileFormat format = PolarFileFormat::QtVlm;
        for (const auto& type : types) {
            if (type.second == file->fileType) format = type.first;
        }
        WriteFileAtomically(QFile::encodeName(file->name).toStdString(),
                            WritePolarFile(table, format));
        RememberExportFolder(file->name);
    });
}

void CopyCurveTable(TQVRBoat2& boat, UserPrompts& prompts, QWidget* parent) {
    prompts.Attempt(parent, [&] {
        // The clipboard gets the same curve table as Export Curve Table writes, in the user's
        // number locale.
        QGuiApplication::clipboard()->setText(
            QString::fromStdString(boat.CurvesToString(UserNumberLocale())));
    });
}

}  // namespace qvr
