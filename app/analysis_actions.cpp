/*
 * Adds analysis actions to a race editor and opens the child windows they lead to.
 * AddAnalysisActions creates the actions once and enables them with the editor's results. On a
 * trigger it finds the editor's MDI area, resolves the current boat against the saved file where
 * needed, and calls one of the Open functions, each of which builds its window through Show. For a
 * comparison it hands the differences window a take callback, TakeInto, with CanTake deciding
 * which differences offer it; a take goes through the editor's models, so the change is an
 * ordinary edit.
 */
#include "app/analysis_actions.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "app/logic/edited_race.h"
#include "app/models/date_time_values.h"
#include "app/models/race_edit_model.h"
#include "app/race_diff_window.h"
#include "app/race_editor.h"
#include "app/score_explanation_window.h"
#include "app/user_prompts.h"
#include "app/widgets/action.h"
#include "app/wind_sweep_window.h"
#include "engine/datetime.h"
#include "engine/errors.h"
#include "engine/number_format.h"
#include "engine/race_document.h"
#include "results/race_diff.h"
#include "results/results_file.h"

namespace qvr {
namespace {

// The nearest QMdiArea among the widget's ancestors, or nullptr when it sits in none; each action
// then does nothing.
QMdiArea* AreaOf(QWidget& widget) {
    for (QWidget* w = widget.parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QMdiArea*>(w)) return area;
    }
    return nullptr;
}

template <class Make>
QMdiSubWindow* Show(QMdiArea& area, UserPrompts& prompts, Make make) {
    QWidget* content = nullptr;
    // make runs inside Attempt, so a constructor that throws is shown to the user and nothing is
    // added to the area.
    if (!prompts.Attempt(&area, [&] { content = make(); })) return nullptr;
    QMdiSubWindow* window = area.addSubWindow(content);
    content->show();
    return window;
}

// The document position of the editor's current boat in its saved file: the boat element with
// the same certificate text.
std::optional<size_t> CurrentBoat(const TGetRace& editor) {
    // The grid row is matched by certificate text against the saved file, read again here, because
    // the editor's race can differ from what is saved; the first boat with equal text wins, and
    // any exception from the reading passes to the caller.
    const std::optional<size_t> row = editor.CurrentBoat();
    if (!row) return std::nullopt;
    const std::string& rms = editor.Race().Boats().at(*row).Result.RMS;
    const pugi::xml_document doc = ReadRaceFile(QFile::encodeName(editor.FileName()).toStdString());
    const auto boats = ChildrenNamed(doc.document_element().child("boats"), "boat");
    for (size_t i = 0; i < boats.size(); ++i) {
        if (rms == boats[i].attribute("rms").value()) return i;
    }
    return std::nullopt;
}

// Maps a difference's leg field name to its column of RaceLegsModel; any other name gives nullopt,
// which makes CanTake refuse the take.
std::optional<int> LegField(const std::string& name) {
    static const std::pair<const char*, int> fields[] = {
        {"distance", RaceLegsModel::Distance},
        {"course", RaceLegsModel::Course},
        {"windDirection", RaceLegsModel::WindDirection},
        {"windSpeed", RaceLegsModel::WindSpeed},
        {"predefinedCourse", RaceLegsModel::PDCourse}};
    for (const auto& [n, field] : fields) {
        if (name == n) return field;
    }
    return std::nullopt;
}

bool CanTake(const FieldDifference& f) {
    int type = 0;
    // Race fields are offered, except a type that is not an integer from 0 to 2 ("1" passes, "3"
    // or "x" do not); leg fields only when the leg exists in this file (LegA) and has a column;
    // boats only their finish.
    return (f.Part == DiffPart::Race &&
            (f.Field != "type" || (TryStrToInt(f.B, type) && type >= 0 && type <= 2))) ||
           (f.Part == DiffPart::Leg && f.LegA && LegField(f.Field)) ||
           (f.Part == DiffPart::Boat && f.Field == "finish");
}

// A race field's value as the race fields model takes it.
std::pair<int, QVariant> RaceFieldValue(const FieldDifference& f) {
    if (f.Field == "name") return {RaceFieldsModel::Name, QString::fromStdString(f.B)};
    if (f.Field == "distance") {
        // An empty value clears the field with a null QVariant.
        return {RaceFieldsModel::Distance, f.B.empty() ? QVariant() : QVariant(StrToFloat(f.B))};
    }
    if (f.Field == "start") {
        if (f.B.empty()) return {RaceFieldsModel::Start, QVariant()};
        const std::optional<TDateTime> start = ParseIso8601(f.B);
        if (!start) throw Exception("\"" + f.B + "\" is not a start time");
        return {RaceFieldsModel::Start, ToQDateTime(*start)};
    }
    // An empty type is taken as scoring 0.
    if (f.Field == "type") return {RaceFieldsModel::Scoring, f.B.empty() ? 0 : StrToInt(f.B)};
    if (f.Field == "useboatiw") return {RaceFieldsModel::UseBoatIW, TextToBoolean(f.B)};
    throw Exception("the race field \"" + f.Field + "\" cannot be taken");
}

// The other file's value put into the editor's race through its models, as if typed: one
// undoable step.
bool TakeInto(TGetRace& editor, const FieldDifference& f, UserPrompts& prompts) {
    RaceEditModel& edit = editor.Editing();
    bool taken = false;
    // Any exception inside, such as an unparsable start or an unknown boat, is shown and leaves
    // taken false.
    prompts.Attempt(&editor, [&] {
        if (f.Part == DiffPart::Race) {
            const auto [column, value] = RaceFieldValue(f);
            taken = edit.Fields().setData(edit.Fields().index(0, column), value);
        } else if (f.Part == DiffPart::Leg) {
            RaceLegsModel& legs = edit.Legs();
            const QVariant value = f.B.empty() ? QVariant() : QVariant(StrToFloat(f.B));
            // CanTake has already ensured that LegA is set and that the field maps to a column, so
            // both dereferences hold.
            taken = legs.setData(legs.index(static_cast<int>(*f.LegA), *LegField(f.Field)), value);
        } else {
            const auto& boats = edit.Race().Boats();
            // The boat is found by sail number and yacht name together; the first row matching
            // both is used.
            size_t row = 0;
            while (row < boats.size() &&
                   !(boats[row].SailNo == f.SailNo && boats[row].YachtName == f.YachtName)) {
                ++row;
            }
            if (row == boats.size()) throw Exception("the race has no boat " + f.Where);
            // A finish that does not parse, the empty text included, becomes a null value and
            // clears the boat's finish.
            const std::optional<TDateTime> finish = ParseIso8601(f.B);
            RaceBoatsModel& model = edit.Boats();
            taken = model.setData(model.index(static_cast<int>(row), RaceBoatsModel::Finish),
                                  finish ? QVariant(ToQDateTime(*finish)) : QVariant());
        }
    });
    return taken;
}

}  // namespace

QMdiSubWindow* OpenWindSweep(QMdiArea& area, const QString& raceFile,
                             std::optional<size_t> currentBoat, UserPrompts& prompts) {
    // The lambda's reference captures are used at once, since Show calls make before returning.
    return Show(area, prompts, [&] { return new TWindSweep(raceFile, currentBoat, prompts); });
}

QMdiSubWindow* OpenScoreExplanation(QMdiArea& area, const QString& raceFile, size_t boat,
                                    UserPrompts& prompts) {
    return Show(area, prompts, [&] { return new TExplainScore(raceFile, boat, prompts); });
}

QMdiSubWindow* OpenRaceDifferences(QMdiArea& area, const QString& raceFile,
                                   const QString& otherFile, UserPrompts& prompts) {
    return Show(area, prompts, [&] { return new TRaceDifferences(raceFile, otherFile); });
}

void AddAnalysisActions(TGetRace& editor, UserPrompts& prompts) {
    // The sweep action's object name marks that this editor already has the actions.
    if (editor.findChild<QAction*>(QStringLiteral("windSweepAction"))) return;
    QAction* sweep = MakeAction(
        &editor, QObject::tr("Wind sweep"),
        {.hint = QObject::tr("Who wins at which wind: the race corrected over a range of winds"),
         .icon = ThemeIcon("view-statistics", QStyle::SP_FileDialogInfoView)});
    sweep->setObjectName(QStringLiteral("windSweepAction"));
    QAction* explain =
        MakeAction(&editor, QObject::tr("Explain…"),
                   {.hint = QObject::tr("Everything the current boat's score is made of"),
                    .icon = ThemeIcon("dialog-question", QStyle::SP_MessageBoxQuestion)});
    explain->setObjectName(QStringLiteral("explainAction"));
    QAction* compare =
        MakeAction(&editor, QObject::tr("Compare with race file…"),
                   {.hint = QObject::tr("The differences from another file of this race"),
                    .icon = ThemeIcon("document-open", QStyle::SP_DialogOpenButton)});
    compare->setObjectName(QStringLiteral("compareRaceFileAction"));
    for (QAction* action : {sweep, explain, compare}) editor.AddToolbarAction(action);
    editor.AddResultsAction(explain);

    // The saved file is read, so the actions follow the results actions' rule.
    const auto update = [&editor, sweep, explain, compare] {
        for (QAction* action : {sweep, explain, compare}) {
            action->setEnabled(editor.ResultsAvailable());
        }
    };
    // The sweep action is the connection's context, so the update stops with it; each
    // ActionsUpdated re-runs the rule, and the call below sets the first state.
    QObject::connect(&editor, &TGetRace::ActionsUpdated, sweep, update);
    update();

    QObject::connect(sweep, &QAction::triggered, &editor, [&editor, &prompts] {
        QMdiArea* area = AreaOf(editor);
        if (!area) return;
        std::optional<size_t> boat;
        try {
            // Without a known boat the sweep still opens, with no boat drawn thick.
            boat = CurrentBoat(editor);
        } catch (const std::exception&) {
            // The sweep itself reports a file that cannot be read.
        }
        OpenWindSweep(*area, editor.FileName(), boat, prompts);
    });
    QObject::connect(explain, &QAction::triggered, &editor, [&editor, &prompts] {
        QMdiArea* area = AreaOf(editor);
        if (!area) return;
        std::optional<size_t> boat;
        if (!prompts.Attempt(&editor, [&] {
                boat = CurrentBoat(editor);
                // Explaining needs a boat: the throw is shown by Attempt and nothing opens.
                if (!boat) throw Exception("Choose a boat of the saved race first");
            })) {
            return;
        }
        OpenScoreExplanation(*area, editor.FileName(), *boat, prompts);
    });
    QObject::connect(compare, &QAction::triggered, &editor, [&editor, &prompts] {
        QMdiArea* area = AreaOf(editor);
        if (!area) return;
        const std::optional<QString> other = prompts.AskOpenFileName(
            &editor, {QObject::tr("Compare with race file"), QObject::tr("xml files (*.xml)"),
                      QStringLiteral("xml")});
        if (!other) return;
        QMdiSubWindow* window = OpenRaceDifferences(*area, editor.FileName(), *other, prompts);
        if (!window) return;
        // Each take is one edit of the editor's grid, as if typed.
        QPointer<TGetRace> target(&editor);
        // The cast holds because OpenRaceDifferences makes the window's content a
        // TRaceDifferences.
        static_cast<TRaceDifferences*>(window->widget())
            ->SetTake(
                [target, &prompts](const FieldDifference& f) {
                    return target && TakeInto(*target, f, prompts);
                },
                CanTake);
    });
}

}  // namespace qvr
