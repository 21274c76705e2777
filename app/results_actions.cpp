#include "app/results_actions.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPdfWriter>
#include <QTextDocument>

#include "app/comparison_window.h"
#include "app/logic/race_texts.h"
#include "app/logic/recent_files.h"
#include "app/logic/results_file.h"
#include "app/user_prompts.h"
#include "engine/atomic_file.h"
#include "engine/errors.h"
#include "results/published_results.h"

namespace qvr {
namespace {

std::string LocalPath(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }

PublishedResults ReadResults(const QString& raceFile) {
    const pugi::xml_document doc = ReadRaceFile(LocalPath(raceFile));
    return ReadPublishedResults(doc.document_element());
}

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

std::string ResultsPdf(const PublishedResults& results) {
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pages(&buffer);
        pages.setTitle(ResultsTitle(results));
        pages.setCreator(QStringLiteral("QVR Tester"));
        PaintResults(pages, ResultsHtml(results));
    }
    if (!pdf.startsWith("%PDF")) throw Exception("the results could not be laid out as a PDF");
    return pdf.toStdString();
}

// The subwindow of the MDI area that compares the race file, if one does.
QMdiSubWindow* FindComparison(QMdiArea& area, const QString& raceFile) {
    const std::string wanted = QFile::encodeName(raceFile).toStdString();
    for (QMdiSubWindow* window : area.subWindowList()) {
        const auto* compare = qobject_cast<TCompareMethods*>(window->widget());
        if (compare && SameFilePath(QFile::encodeName(compare->FileName()).toStdString(), wanted)) {
            return window;
        }
    }
    return nullptr;
}

}  // namespace

QMdiSubWindow* OpenComparisonWindow(QMdiArea& area, const QString& raceFile, UserPrompts& prompts) {
    try {
        if (QMdiSubWindow* window = FindComparison(area, raceFile)) {
            // The race may have been scored or edited since: the window shows it as it now is.
            static_cast<TCompareMethods*>(window->widget())->Reload();
            if (window->isMinimized()) window->showNormal();
            area.setActiveSubWindow(window);
            return window;
        }
        auto* compare = new TCompareMethods(raceFile);
        QMdiSubWindow* window = area.addSubWindow(compare);
        compare->show();
        return window;
    } catch (const std::exception& e) {
        prompts.ShowFailure(&area, e);
        return nullptr;
    }
}

void ExportResults(QWidget* parent, const QString& raceFile, UserPrompts& prompts) {
    try {
        // An unscored race is told before the user picks a name.
        const PublishedResults results = ReadResults(raceFile);
        // The race's name, in the race file's folder.
        const QString proposed = QFileInfo(raceFile).absoluteDir().filePath(
            QString::fromStdString(ProposedFileName(results.Race.Name, "csv")));
        const std::optional<QString> output = prompts.AskSaveFileName(
            parent, {QObject::tr("Export results as..."),
                     QObject::tr("CSV files (*.csv);;HTML pages (*.html *.htm);;"
                                 "PDF documents (*.pdf)"),
                     QStringLiteral("csv"), proposed});
        if (!output) return;
        const std::string path = LocalPath(*output);
        switch (CheckResultsTarget(path, LocalPath(raceFile))) {
            case ResultsFormat::Csv:
                WriteFileAtomically(path, ResultsCsv(results));
                break;
            case ResultsFormat::Html:
                WriteFileAtomically(path, ResultsHtml(results));
                break;
            case ResultsFormat::Pdf:
                WriteFileAtomically(path, ResultsPdf(results));
                break;
        }
    } catch (const std::exception& e) {
        prompts.ShowFailure(parent, e);
    }
}

void PrintResults(QWidget* parent, const QString& raceFile, UserPrompts& prompts) {
    std::string html;
    PublishedResults results;
    try {
        results = ReadResults(raceFile);
        html = ResultsHtml(results);
    } catch (const std::exception& e) {
        prompts.ShowFailure(parent, e);
        return;
    }
    prompts.PreviewPrint(parent, ResultsTitle(results),
                         [&html](QPagedPaintDevice& pages) { PaintResults(pages, html); });
}

}  // namespace qvr
