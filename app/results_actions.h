// The race editor's results actions, as plain functions its toolbar calls with the saved race
// file: "Compare" opens the comparison of scoring methods, "Export results…" writes the published
// results as CSV, an HTML page or a PDF, "Print…" prints them after a preview. The PDF and the
// print show the HTML page's table; the series window's export and print work the same way.
// Every failure (a race not scored, a file that cannot be read or written) goes to the prompts'
// error report and writes nothing.
#pragma once

#include <QString>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace qvr {

class UserPrompts;

// Opens (or brings forward) the child window comparing scoring methods for the saved race file.
QMdiSubWindow* OpenComparisonWindow(QMdiArea& area, const QString& raceFile, UserPrompts& prompts);
// Asks for a file name (CSV, HTML or PDF by filter/suffix) and writes the published results
// atomically.
void ExportResults(QWidget* parent, const QString& raceFile, UserPrompts& prompts);
// Print with a print preview (QPrintPreviewDialog); same table as the HTML page.
void PrintResults(QWidget* parent, const QString& raceFile, UserPrompts& prompts);

// The same two for a series file, its races scored as they now stand on disk. The export never
// replaces the series file or one of its races.
void ExportSeriesResults(QWidget* parent, const QString& seriesFile, UserPrompts& prompts);
void PrintSeriesResults(QWidget* parent, const QString& seriesFile, UserPrompts& prompts);

}  // namespace qvr
