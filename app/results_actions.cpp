/*
 * Builds the race editor's and the series window's results actions on top of the results library.
 * Each action reads the race or series file from disk inside the prompts' Attempt, so a read or
 * scoring failure reaches the user before any dialog opens. Export then asks for a file name,
 * checks that it replaces no input file, and writes one format through WriteFileAtomically. Print
 * hands the same HTML to the print preview. The comparison window is looked up among the MDI
 * subwindows by file path, so each race file has at most one window from this code.
 */
#include "app/results_actions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPdfWriter>
#include <QTextDocument>
#include <filesystem>
#include <functional>

#include "app/comparison_window.h"
#include "app/logic/race_texts.h"
#include "app/logic/recent_files.h"
#include "app/pdf_document.h"
#include "app/user_prompts.h"
#include "engine/atomic_file.h"
#include "engine/errors.h"
#include "results/published_results.h"
#include "results/published_series.h"
#include "results/results_file.h"
#include "results/series.h"

namespace qvr {
namespace {

// Turns a Qt file name into the local 8-bit encoding that the std::string file functions expect.
std::string LocalPath(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }

PublishedResults ReadResults(const QString& raceFile) {
    const pugi::xml_document doc = ReadRaceFile(LocalPath(raceFile));
    return ReadPublishedResults(doc.document_element());
}

// A race without a name gets the generic title instead of "Results of " with nothing after it.
QString ResultsTitle(const PublishedResults& results) {
    return results.Race.Name.empty()
               ? QObject::tr("Race results")
               : QObject::tr("Results of %1").arg(QString::fromStdString(results.Race.Name));
}

// The HTML page laid out on pages of the device, numbered at the foot.
void PaintResults(QPagedPaintDevice& pages, const std::string& html) {
    QTextDocument page;
    page.setHtml(QString::fromStdString(html));
    page.print(&pages);
}

// Asks for the results file (proposing `proposed`) and writes it in the format its name asks
// for; `check` refuses a name that would replace the race or series files.
void AskAndWriteResults(QWidget* parent, UserPrompts& prompts, const QString& title,
                        const std::string& csv, const std::string& html, const QString& proposed,
                        const std::function<ResultsFormat(const std::string&)>& check) {
    // The CSV filter comes first and "csv" is the default suffix, so a name typed without an
    // extension is proposed as CSV.
    const std::optional<QString> output = prompts.AskSaveFileName(
        parent, {QObject::tr("Export results as..."),
                 QObject::tr("CSV files (*.csv);;HTML pages (*.html *.htm);;"
                             "PDF documents (*.pdf)"),
                 QStringLiteral("csv"), proposed});
    // Cancelling the dialog writes nothing and reports nothing.
    if (!output) return;
    const std::string path = LocalPath(*output);
    // The check both picks the format from the name and throws on a forbidden target; the throw
    // leaves the switch before any write, and the caller's Attempt reports it.
    switch (check(path)) {
        case ResultsFormat::Csv:
            WriteFileAtomically(path, csv);
            break;
        case ResultsFormat::Html:
            WriteFileAtomically(path, html);
            break;
        case ResultsFormat::Pdf:
            // The PDF is laid out from the same HTML as the HTML export, so both show the same
            // table.
            WriteFileAtomically(
                path, PdfDocument(title, [&](QPdfWriter& pages) { PaintResults(pages, html); }));
            break;
    }
}

SeriesResults ReadSeries(const QString& seriesFile) {
    return ScoreSeriesFile(LocalPath(seriesFile));
}

QString SeriesTitle(const SeriesResults& series) {
    return QObject::tr("Results of %1").arg(QString::fromStdString(series.Name));
}

// The subwindow of the MDI area that compares the race file, if one does.
QMdiSubWindow* FindComparison(QMdiArea& area, const QString& raceFile) {
    // Both sides are compared in the encoded form, and SameFilePath decides whether two spellings
    // name one file.
    const std::string wanted = QFile::encodeName(raceFile).toStdString();
    for (QMdiSubWindow* window : area.subWindowList()) {
        // qobject_cast gives null for subwindows that hold some other widget, so those are
        // skipped.
        const auto* compare = qobject_cast<TCompareMethods*>(window->widget());
        if (compare && SameFilePath(QFile::encodeName(compare->FileName()).toStdString(), wanted)) {
            return window;
        }
    }
    return nullptr;
}

}  // namespace

QMdiSubWindow* OpenComparisonWindow(QMdiArea& area, const QString& raceFile, UserPrompts& prompts) {
    // Stays null if the lambda throws before assigning it, for example when the new window's
    // constructor fails, so the caller must allow for a null result.
    QMdiSubWindow* window = nullptr;
    prompts.Attempt(&area, [&] {
        if (QMdiSubWindow* open = FindComparison(area, raceFile)) {
            // The race may have been scored or edited since: the window shows it as it now is.
            static_cast<TCompareMethods*>(open->widget())->Reload();
            // A minimized window would stay hidden even when activated, so it is restored first.
            if (open->isMinimized()) open->showNormal();
            area.setActiveSubWindow(open);
            window = open;
            return;
        }
        // No existing window: a new one is created and added to the area.
        auto* compare = new TCompareMethods(raceFile);
        window = area.addSubWindow(compare);
        compare->show();
    });
    return window;
}

void ExportResults(QWidget* parent, const QString& raceFile, UserPrompts& prompts) {
    // Reading, checking and writing all run inside Attempt, so any throw from them ends up in one
    // error report.
    prompts.Attempt(parent, [&] {
        // An unscored race is told before the user picks a name.
        const PublishedResults results = ReadResults(raceFile);
        // The race's name, in the race file's folder.
        const QString proposed = QFileInfo(raceFile).absoluteDir().filePath(
            QString::fromStdString(ProposedFileName(results.Race.Name, "csv")));
        AskAndWriteResults(parent, prompts, ResultsTitle(results), ResultsCsv(results),
                           ResultsHtml(results), proposed, [&](const std::string& path) {
                               return CheckResultsTarget(path, LocalPath(raceFile));
                           });
    });
}

void PrintResults(QWidget* parent, const QString& raceFile, UserPrompts& prompts) {
    // Declared outside the lambda so that the results outlive Attempt and reach the preview.
    std::string html;
    PublishedResults results;
    // If reading or rendering fails, Attempt returns false and no preview opens.
    if (!prompts.Attempt(parent, [&] {
            results = ReadResults(raceFile);
            html = ResultsHtml(results);
        }))
        return;
    // The painter captures html by reference; this is valid because PreviewPrint runs while html
    // is still in scope.
    prompts.PreviewPrint(parent, ResultsTitle(results),
                         [&html](QPagedPaintDevice& pages) { PaintResults(pages, html); });
}

void ExportSeriesResults(QWidget* parent, const QString& seriesFile, UserPrompts& prompts) {
    prompts.Attempt(parent, [&] {
        const SeriesResults series = ReadSeries(seriesFile);
        // Encoded once and reused by every check below.
        const std::string seriesPath = LocalPath(seriesFile);
        // The series' name, in the series file's folder.
        const QString proposed = QFileInfo(seriesFile).absoluteDir().filePath(
            QString::fromStdString(ProposedFileName(series.Name, "csv")));
        AskAndWriteResults(
            parent, prompts, SeriesTitle(series), SeriesCsv(series), SeriesHtml(series), proposed,
            [&](const std::string& path) {
                // With an error_code, a target that does not exist yet makes equivalent return
                // false instead of throwing, so a new file passes this test.
                std::error_code ignored;
                if (std::filesystem::equivalent(path, seriesPath, ignored)) {
                    throw Exception(path + ": the results would replace the series file itself");
                }
                // Only the throw from each race check matters here; their returned formats are
                // discarded.
                for (const SeriesRace& race : series.Races) {
                    CheckResultsTarget(path, RaceFilePath(seriesPath, race.File));
                }
                // The last check against the series file supplies the format that is actually
                // written.
                return CheckResultsTarget(path, seriesPath);
            });
    });
}

void PrintSeriesResults(QWidget* parent, const QString& seriesFile, UserPrompts& prompts) {
    std::string html;
    QString title;
    // Builds the title inside Attempt together with the HTML, so a failed read leaves both unused
    // and stops before the preview.
    if (!prompts.Attempt(parent, [&] {
            const SeriesResults series = ReadSeries(seriesFile);
            html = SeriesHtml(series);
            title = SeriesTitle(series);
        }))
        return;
    // Same lifetime rule as the race print: html is a local that outlives the PreviewPrint call.
    prompts.PreviewPrint(parent, title,
                         [&html](QPagedPaintDevice& pages) { PaintResults(pages, html); });
}

}  // namespace qvr
