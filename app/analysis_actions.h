// The race editor's analysis actions, put on its toolbar through its public AddToolbarAction:
// "Wind sweep" opens the sweep of the saved race with the current boat drawn thick, "Explain…"
// (also in the results grid's context menu) the page that explains the current boat's score, and
// "Compare with race file…" the differences from another file of the same race, whose "Take"
// buttons put the other file's race fields, leg values and finish times into the editor's fields
// and grids as a user's edits. Like the results actions they read the saved file, so they
// follow Score's enabled rule.
#pragma once

#include <QString>
#include <cstddef>
#include <optional>

class QMdiArea;
class QMdiSubWindow;

namespace qvr {

class TGetRace;
class UserPrompts;

// Adds the three actions to the editor once (a second call finds them there).
void AddAnalysisActions(TGetRace& editor, UserPrompts& prompts);

// The child windows, each shown in the area; a failure is shown and gives nullptr.
QMdiSubWindow* OpenWindSweep(QMdiArea& area, const QString& raceFile,
                             std::optional<size_t> currentBoat, UserPrompts& prompts);
QMdiSubWindow* OpenScoreExplanation(QMdiArea& area, const QString& raceFile, size_t boat,
                                    UserPrompts& prompts);
QMdiSubWindow* OpenRaceDifferences(QMdiArea& area, const QString& raceFile,
                                   const QString& otherFile, UserPrompts& prompts);

}  // namespace qvr
