/*
 * Renders one boat's score explanation as a single HTML page and shows it in a window that can
 * print it or save it as a PDF. ScoreExplanationHtml builds the page from a ScoreExplanation
 * section by section: certificate, scoring curve with one row per leg, race figures, then the
 * corrected-time formula. The TExplainScore constructor reads the race file, scores the boat, and
 * stores the page in html_. Print and Save PDF both paint html_, so they always output the text
 * that is shown, even if the file has changed on disk since.
 */
#include "app/score_explanation_window.h"

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QLocale>
#include <QPdfWriter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pdf_document.h"
#include "app/user_prompts.h"
#include "app/widgets/named.h"
#include "engine/atomic_file.h"
#include "engine/errors.h"
#include "engine/number_format.h"
#include "results/results_file.h"
#include "results/score_explanation.h"

namespace qvr {
namespace {

// Escapes every data string, so a name such as "A&B" or "<x>" cannot break the markup.
QString Text(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }
// Numbers on the page as the data has them ("." decimals): the hearing compares them with the
// file and the tool's output.
QString Num(double value, int decimals) { return Text(FloatToStr(RoundHalfAway(value, decimals))); }

// Allowances in a table: three decimals, so that the columns line up.
QString Fixed(double value) { return Text(FormatFixed(value, 3)); }

// One label-and-value row of the two-column tables; label and value must already be escaped HTML.
QString Row(const QString& label, const QString& value) {
    return QStringLiteral("<tr><th align=left>%1</th><td>%2</td></tr>").arg(label, value);
}

// Lays the HTML out across the device's pages using QTextDocument's own pagination.
void Paint(QPagedPaintDevice& pages, const QString& html) {
    QTextDocument page;
    page.setHtml(html);
    page.print(&pages);
}

}  // namespace

// Numbers go through Num or Fixed and all text goes through Text, so no raw data reaches the
// markup.
QString ScoreExplanationHtml(const ScoreExplanation& x) {
    // Wraps QObject::tr so the many headings below stay short.
    const auto tr = [](const char* text) { return QObject::tr(text); };
    QString h = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head><body>")
                    .arg(Text(x.Label));
    h += QStringLiteral("<h2>%1</h2>").arg(tr("How the score of %1 was made").arg(Text(x.Label)));
    // The race line appears only when the race has a name; course and distance are left out with
    // it.
    if (!x.Race.Name.empty()) {
        h += QStringLiteral("<p>%1: %2, %3 NM</p>")
                 .arg(Text(x.Race.Name), Text(x.Course), Num(x.DistanceNM, 6));
    }
    h += QStringLiteral("<h3>%1</h3><table cellspacing=2 cellpadding=2>").arg(tr("Certificate"));
    h += Row(tr("Boat"), QStringLiteral("%1 (%2)").arg(Text(x.Label), Text(x.YClass)));
    // The issue date is appended only when it is set, so an undated certificate ends at its type.
    h += Row(tr("Certificate"),
             QStringLiteral("%1 %2, type %3%4")
                 .arg(Text(x.NatAuth), Text(x.CertNo), Text(x.CType),
                      x.IssueDate.empty() ? QString() : tr(", issued ") + Text(x.IssueDate)));
    h += Row(tr("SHA-256 of its text"),
             QStringLiteral("<tt>%1</tt>").arg(Text(x.CertificateSha256)));
    h += QStringLiteral("</table>");

    // The header has one column per wind speed, so every leg row and the total row must fill that
    // same number of cells.
    h += QStringLiteral("<h3>%1</h3><table border=1 cellspacing=0 cellpadding=3><tr><th>%2</th>")
             .arg(tr("Scoring curve (%1)").arg(Text(x.Course)), tr("Wind (kn)"));
    // Wind speeds are integers and are printed as they are, without Num.
    for (int w : x.WindSpeeds) h += QStringLiteral("<th align=right>%1</th>").arg(w);
    h += QStringLiteral("</tr>");
    // Legs are numbered from 1 for the reader, while i counts from 0.
    for (size_t i = 0; i < x.Legs.size(); ++i) {
        const LegExplanation& l = x.Legs[i];
        h += QStringLiteral("<tr><td>%1</td>")
                 .arg(tr("Leg %1: %2 NM, course %3, TWA %4, share %5 %, %6")
                          .arg(i + 1)
                          .arg(Num(l.DistanceNM, 6), Num(l.CourseDegrees, 3),
                               Num(l.TrueWindAngleDegrees, 3), Num(l.Share * 100, 3),
                               Text(l.CurveSource)));
        // A leg scored at a single wind adds the same value to every column, so one cell spans
        // them all and shows Contributions[0]; this needs Contributions to be non-empty when
        // WindUsedKnots is set.
        if (l.WindUsedKnots) {
            h += QStringLiteral("<td colspan=%1>%2</td>")
                     .arg(x.WindSpeeds.size())
                     .arg(tr("at %1 kn adds %2 s/NM to every wind speed")
                              .arg(Num(*l.WindUsedKnots, 5), Num(l.Contributions[0], 3)));
        } else {
            // Otherwise the leg has one contribution per wind speed, each in its own right-aligned
            // cell.
            for (double c : l.Contributions)
                h += QStringLiteral("<td align=right>+%1</td>").arg(Fixed(c));
        }
        h += QStringLiteral("</tr>");
    }
    // The curve the boat is scored on: on a constructed course the sum of the rows above.
    h += QStringLiteral("<tr><th>%1</th>").arg(tr("Scoring curve (s/NM)"));
    // The totals are bold so they stand apart from the leg rows above.
    for (double a : x.ScoringAllowances) {
        h += QStringLiteral("<td align=right><b>%1</b></td>").arg(Fixed(a));
    }
    h += QStringLiteral("</tr></table>");

    h += QStringLiteral("<h3>%1</h3><table cellspacing=2 cellpadding=2>").arg(tr("Race"));
    // The finish state is shown in parentheses only when the boat did not finish normally.
    h += Row(tr("Elapsed time"),
             tr("%1 s%2").arg(Num(x.ElapsedSeconds, 3),
                              x.Finish == FinishState::Finished
                                  ? QString()
                                  : QStringLiteral(" (%1)").arg(FinishStateText(x.Finish))));
    h += Row(tr("Velocity"),
             tr("%1 kn over %2 NM").arg(Num(x.VelocityKnots, 5), Num(x.DistanceNM, 6)));
    // The implied wind is printed unrounded, unlike the race wind and the velocity, and its reason
    // text follows it.
    h += Row(tr("Implied wind"),
             tr("%1 kn: %2").arg(Text(FloatToStr(x.ImpliedWindKnots)), Text(x.ImpliedWindReason)));
    h += Row(tr("Race wind"),
             tr("%1 kn, set by %2").arg(Num(x.RaceWindKnots, 5), Text(x.RaceWindBoat)));
    h += Row(tr("Scratch boat"),
             tr("%1, allowance %2 s/NM at the race wind")
                 .arg(Text(x.ScratchBoat), Text(FloatToStr(x.ScratchAllowance))));
    h +=
        Row(tr("Own allowance"), tr("%1 s/NM at the race wind").arg(Text(FloatToStr(x.Allowance))));
    h += QStringLiteral("</table>");

    h += QStringLiteral("<h3>%1</h3><p>%2</p><p><b><tt>%3 s</tt></b> &nbsp; (%4)</p>")
             .arg(tr("Corrected time"), Text(x.Branch), Text(x.Formula), Text(x.CorrectedTime));
    // Warning and error paragraphs appear only when the explanation has them.
    if (!x.Warning.empty())
        h += QStringLiteral("<p>%1 %2</p>").arg(tr("Warning:"), Text(x.Warning));
    if (!x.Error.empty()) h += QStringLiteral("<p>%1 %2</p>").arg(tr("Error:"), Text(x.Error));
    h += QStringLiteral("<p><small>%1</small></p></body></html>")
             .arg(tr("R( ) rounds to the whole second, halves away from zero."));
    return h;
}

// The base and the widgets are built in the initializer list, before the file is read in the body.
TExplainScore::TExplainScore(const QString& raceFile, size_t boat, UserPrompts& prompts,
                             QWidget* parent)
    : QWidget(parent),
      pageView_(Named(new QTextBrowser(this), "pageView")),
      printAction_(Named(new QAction(tr("Print…"), this), "printAction")),
      savePdfAction_(Named(new QAction(tr("Save PDF…"), this), "savePdfAction")),
      prompts_(prompts),
      fileName_(raceFile) {
    // If reading or scoring throws, the exception leaves the constructor and no window is created.
    const pugi::xml_document doc = ReadRaceFile(QFile::encodeName(raceFile).toStdString());
    const ScoreExplanation x = ExplainScore(doc.document_element(), boat);
    // Stored once so that the view, the print and the PDF all use the same text.
    html_ = ScoreExplanationHtml(x);
    // Lets closing the MDI child free the widget without a separate delete.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Explain - %1").arg(QString::fromStdString(x.Label)));
    pageView_->setHtml(html_);
    CreateActions();
    BuildLayout();
}

void TExplainScore::CreateActions() {
    // Each action runs its slot on this window.
    connect(printAction_, &QAction::triggered, this, &TExplainScore::Print);
    connect(savePdfAction_, &QAction::triggered, this, &TExplainScore::SavePdf);
    for (QAction* action : {printAction_, savePdfAction_}) {
        // With this context, an action's shortcut fires only while focus is inside this window, so
        // several explanation windows do not clash.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
}

void TExplainScore::BuildLayout() {
    auto* bar = new QHBoxLayout;
    for (QAction* action : {printAction_, savePdfAction_}) {
        // Each tool button takes its text and enabled state from its action.
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        bar->addWidget(button);
    }
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    // A stretch factor of 1 gives the page all the spare height, and the button row keeps its own.
    layout->addWidget(pageView_, 1);
}

// A fixed default size, large enough for the curve table without scrolling sideways at common
// widths.
QSize TExplainScore::sizeHint() const { return {900, 800}; }

void TExplainScore::Print() {
    // A local copy that the painting lambda captures by reference while PreviewPrint runs.
    const QString html = html_;
    prompts_.PreviewPrint(this, windowTitle(),
                          [&html](QPagedPaintDevice& pages) { Paint(pages, html); });
}

void TExplainScore::SavePdf() {
    // The name is asked outside Attempt; cancelling returns before anything is written.
    const std::optional<QString> file = prompts_.AskSaveFileName(
        this, {tr("Save explanation as PDF"), tr("PDF documents (*.pdf)"), "pdf"});
    if (!file) return;
    // Any failure while building or writing the PDF goes to the error report, and the atomic write
    // leaves no partial file.
    prompts_.Attempt(this, [&] {
        const QString html = html_;
        WriteFileAtomically(
            QFile::encodeName(*file).toStdString(),
            PdfDocument(windowTitle(), [&html](QPdfWriter& pages) { Paint(pages, html); }));
    });
}

}  // namespace qvr
