// TExplainScore: the content of an MDI child window with the printable page that explains one
// boat's score (results/score_explanation.h) for a protest or redress hearing: certificate and
// its fingerprint, scoring curve, legs, implied wind, race wind, scratch boat and the corrected
// time's formula with its numbers. "Print…" goes through the print preview, "Save PDF…" writes
// the same page as a PDF atomically. The window deletes itself when closed. Its widgets and
// actions are its own, found by their object names: `pageView`, `printAction`, `savePdfAction`.
#pragma once

#include <QString>
#include <QWidget>
#include <cstddef>

class QAction;
class QTextBrowser;

namespace qvr {

struct ScoreExplanation;
class UserPrompts;

// The page as one self-contained HTML text.
QString ScoreExplanationHtml(const ScoreExplanation& explanation);

class TExplainScore : public QWidget {
    Q_OBJECT

public:
    // Explains boat `boat` (a document position) of the saved race file; the reading or scoring
    // error is raised and no window exists.
    TExplainScore(const QString& raceFile, size_t boat, UserPrompts& prompts,
                  QWidget* parent = nullptr);

    QString FileName() const { return fileName_; }
    QSize sizeHint() const override;

private:
    void CreateActions();
    void BuildLayout();
    void Print();
    void SavePdf();

    QTextBrowser* const pageView_;
    QAction* const printAction_;
    QAction* const savePdfAction_;
    UserPrompts& prompts_;
    QString fileName_;
    QString html_;
};

}  // namespace qvr
