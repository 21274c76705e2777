/*
 * Scores one race under every method that applies and ranks the boats under each, leaving the race
 * document unchanged. CompareScoringMethods reads the boats once, then collects one MethodRun per
 * method. The module scores the race as set, the other wind choice and the WL and OC curves, each
 * on its own copy of the race element; the single-number runs compute corrected times here from
 * each boat's coefficient. The runs become one outcome per boat and method, and Rank adds ranks,
 * winners, place changes and spreads. The remaining functions filter, order and export that
 * result.
 */
#include "results/method_comparison.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>

#include "certificates/extended_boat.h"
#include "certificates/scoring_types.h"
#include "engine/errors.h"
#include "engine/number_format.h"
#include "engine/race_document.h"
#include "engine/text.h"
#include "results/csv.h"

namespace qvr {
namespace {

// The rating authority's own options apply to boats of every national authority.
constexpr const char* kRatingAuthority = "KTR";
// Boats named in a reason before the rest are only counted.
constexpr size_t kNamedBoats = 3;
// The reason given by any method that needs a distance when the race's distance is 0.
constexpr const char* kNoDistance = "the race has no distance";

using Fleet = std::vector<std::unique_ptr<TQVRBoat2>>;

// One method while it is being scored. CompareScoringMethods moves its method into Methods and
// copies its outcomes to the boats, but it takes the outcomes only when Scored is set.
struct MethodRun {
    MethodRun(std::string id, std::string name, TScoringKind kind = skQVR) {
        method.Id = std::move(id);
        method.Name = std::move(name);
        method.Kind = kind;
    }
    // The outcome of the next boat.
    MethodOutcome& Add(double correctedSeconds) {
        outcomes.emplace_back().CorrectedSeconds = correctedSeconds;
        return outcomes.back();
    }

    ScoringMethod method;
    std::vector<MethodOutcome> outcomes;  // one per boat when the method scored
};

// Trims both parts and puts a blank between them only when both are there: "FRA 1000" and "North
// Heron" give "FRA 1000 North Heron". With both empty, the zero-based index is shown from 1, so
// index 2 gives "boat 3".
std::string Label(std::string_view sailNo, std::string_view yachtName, size_t index) {
    std::string label(Trim(sailNo));
    const std::string_view name = Trim(yachtName);
    if (!label.empty() && !name.empty()) label += ' ';
    label += name;
    return label.empty() ? "boat " + std::to_string(index + 1) : label;
}

// "no WL curve for FRA 1000 North Heron, GER 1003 Blue Fox and 2 more".
std::string Lacking(const std::string& what, const std::vector<std::string>& boats) {
    std::string text = "no " + what + " for ";
    // The separator before a name is " and " only when that name is the last in the list. Three
    // boats give "A, B and C"; five give "A, B, C and 2 more".
    for (size_t k = 0; k < boats.size() && k < kNamedBoats; ++k) {
        if (k > 0) text += k + 1 == boats.size() ? " and " : ", ";
        text += boats[k];
    }
    if (boats.size() > kNamedBoats) {
        text += " and " + std::to_string(boats.size() - kNamedBoats) + " more";
    }
    return text;
}

// The module scores a copy of the race, changed by `adjust` (course, distance, wind choice).
MethodRun ScoreCopy(pugi::xml_node race, MethodRun run,
                    const std::function<void(TQVRRace&)>& adjust) {
    // Copying the element into a document of its own lets the module and `adjust` change only the
    // copy, never the caller's document.
    pugi::xml_document copy;
    copy.append_copy(race);
    try {
        TQVRRace scored(copy.document_element());
        adjust(scored);
        scored.Score();
        for (int i = 0; i < scored.Count(); ++i) {
            const TQVRBoat& b = scored.Boats(i);
            MethodOutcome& o = run.Add(b.CorrectedSeconds);
            o.ImpliedWind = b.ImpliedWind;
            o.Note = b.attErrorMessage.empty() ? b.attWarning : b.attErrorMessage;
        }
        run.method.Scored = true;
    } catch (const std::exception& e) {
        run.method.Reason = DescribeError(e);
    }
    return run;
}

// One of the predefined curves over the race distance, with the race's wind choice.
MethodRun ScorePredefined(pugi::xml_node race, TQVRRace& read, const std::string& code) {
    MethodRun run(code, MethodText(code, read.UseBoatIW));
    std::vector<std::string> lacking;
    for (int i = 0; i < read.Count(); ++i) {
        const TQVRBoat& b = read.Boats(i);
        // A certificate without the curve reads it as allowances of 0.
        const TQVRCurve* curve = b.FindCurve(code);
        // An absent curve, or one whose every allowance is 0, counts as lacking, and one such boat
        // stops the whole method.
        if (!curve || std::all_of(curve->GetArray().begin(), curve->GetArray().end(),
                                  [](double h) { return h == 0; })) {
            lacking.push_back(Label(b.SailNo, b.YachtName, static_cast<size_t>(i)));
        }
    }
    if (!lacking.empty()) {
        run.method.Reason = Lacking(code + " curve", lacking);
        return run;
    }
    const double distance = read.Distance();
    if (distance == 0) {
        run.method.Reason = kNoDistance;
        return run;
    }
    // `distance` is captured by reference, which holds because ScoreCopy calls `adjust` before it
    // returns. The copy then scores the predefined code over that distance.
    return ScoreCopy(race, std::move(run), [&](TQVRRace& r) {
        r.FileCode = code;
        r.SetDistance(distance);
    });
}

// The scoring types of the boats' countries, of the rating authority and of no country in
// particular (valid for every country) that score by a single number, one per coefficient, in
// catalogue order.
std::vector<TScoringType> SingleNumberTypes(const Fleet& fleet) {
    std::vector<TScoringType> types;
    for (const TScoringType& t : ScoringTypes()) {
        // Skips performance-curve kinds, types of another origin and types without a file code,
        // the key that GetSN reads a coefficient by.
        if (t.Kind == skQVR || t.Origin != coCertificate || t.FileCode.empty()) continue;
        const bool country =
            t.CountryId.empty() || SameText(t.CountryId, kRatingAuthority) ||
            std::any_of(fleet.begin(), fleet.end(), [&](const auto& b) {
                return !t.CountryId.empty() && SameText(Trim(b->NatAuth), t.CountryId);
            });
        // One boat of a fitting family is enough to list the type; ScoreSingleNumber then requires
        // every boat to fit.
        const bool family = std::any_of(fleet.begin(), fleet.end(), [&](const auto& b) {
            return t.Families.Contains(b->Certificate().Family);
        });
        // A kind and file code already kept is skipped, so each coefficient gives one method, the
        // first in catalogue order.
        const bool listed = std::any_of(types.begin(), types.end(), [&](const TScoringType& s) {
            return s.Kind == t.Kind && SameText(s.FileCode, t.FileCode);
        });
        if (country && family && !listed) types.push_back(t);
    }
    return types;
}

// Time on distance (elapsed minus coefficient times distance, the allowance time rounded as the
// module rounds it) or time on time (elapsed times coefficient).
MethodRun ScoreSingleNumber(const TScoringType& type, const Fleet& fleet, TDateTime start,
                            double distance) {
    MethodRun run(type.FileCode, type.DisplayName() + " (" + type.FileCode + ")", type.Kind);
    std::vector<double> coefficients;
    std::vector<std::string> lacking;
    for (size_t i = 0; i < fleet.size(); ++i) {
        const TQVRBoat2& b = *fleet[i];
        const double c = b.GetSN(type.FileCode);
        // A boat lacks the coefficient when its family does not fit or when the value is not
        // positive and finite; !(c > 0) also catches NaN.
        if (!type.Families.Contains(b.Certificate().Family) || !(c > 0) || !std::isfinite(c)) {
            lacking.push_back(Label(b.SailNo, b.YachtName, i));
        }
        coefficients.push_back(c);
    }
    // CoefficientMissing lets WithoutCoefficientMissing drop the method from the shown table.
    if (!lacking.empty()) {
        run.method.Reason = Lacking(type.FileCode + " coefficient", lacking);
        run.method.CoefficientMissing = true;
        return run;
    }
    if (type.Kind == skTOD && distance == 0) {
        run.method.Reason = kNoDistance;
        return run;
    }
    for (size_t i = 0; i < fleet.size(); ++i) {
        const double elapsed = ElapsedSeconds(start, fleet[i]->FinishTime);
        const double c = coefficients[i];
        // With coefficient 61.25 and distance 10, the allowance 612.5 rounds to 613, so an elapsed
        // 7200 gives 6587; time on time with 0.95 turns 7200 into 6840. Every boat gets a value,
        // finished or not; Rank ranks only the boats that take a place.
        run.Add(type.Kind == skTOD ? elapsed - RoundHalfAway(c * distance) : elapsed * c);
    }
    run.method.Scored = true;
    return run;
}

void Rank(MethodComparison& c) {
    const size_t n = c.Boats.size();
    std::vector<bool> finished(n);
    for (size_t i = 0; i < n; ++i) finished[i] = c.Boats[i].TakesPlace();
    for (size_t m = 0; m < c.Methods.size(); ++m) {
        ScoringMethod& method = c.Methods[m];
        if (!method.Scored) continue;
        std::vector<double> corrected(n);
        for (size_t i = 0; i < n; ++i) corrected[i] = c.Boats[i].Outcomes[m].CorrectedSeconds;
        const auto ranks = RankByCorrectedTime(corrected, finished);
        for (size_t i = 0; i < n; ++i) {
            c.Boats[i].Outcomes[m].Rank = ranks[i];
            if (ranks[i] == 1) method.Winners.push_back(i);
        }
    }
    for (size_t m = 0; m < c.Methods.size(); ++m) {
        // PlaceChanges stays empty unless this method and the race as set both scored; for the
        // race as set itself it is 0.
        if (!c.Methods[m].Scored || !c.Methods[MethodComparison::AsSet].Scored) continue;
        c.Methods[m].PlaceChanges = static_cast<int>(std::count_if(
            c.Boats.begin(), c.Boats.end(), [&](const auto& b) { return b.ChangesPlace(m); }));
    }
    // Ranks 2, 5 and 3 under three methods give a spread of 5 - 2 = 3; a boat ranked under no
    // method keeps none.
    for (ComparedBoat& b : c.Boats) {
        std::optional<int> lo, hi;
        for (const MethodOutcome& o : b.Outcomes) {
            if (!o.Rank) continue;
            lo = lo ? std::min(*lo, *o.Rank) : *o.Rank;
            hi = hi ? std::max(*hi, *o.Rank) : *o.Rank;
        }
        if (lo) b.RankSpread = *hi - *lo;
    }
}

}  // namespace

bool ComparedBoat::ChangesPlace(size_t method) const {
    const auto& asSet = Outcomes[MethodComparison::AsSet].Rank;
    const auto& rank = Outcomes[method].Rank;
    return asSet && rank && *asSet != *rank;
}

MethodComparison CompareScoringMethods(pugi::xml_node race) {
    // `read` supplies the start, distance, course, wind choice and curves. It is never scored, so
    // the document stays as it was.
    TQVRRace read(race);
    Fleet fleet;
    for (pugi::xml_node node : ChildrenNamed(race.child("boats"), "boat")) {
        fleet.push_back(CreateBoatFromNode<TQVRBoat2>(node));
    }

    MethodComparison c;
    c.Race = ReadRaceHeading(race, read);
    for (size_t i = 0; i < fleet.size(); ++i) {
        const TQVRBoat2& b = *fleet[i];
        ComparedBoat& boat = c.Boats.emplace_back();
        boat.Code = ReadBoatCode(b.Node(), static_cast<int>(i)).Code;
        boat.SailNo = b.SailNo;
        boat.YachtName = b.YachtName;
        boat.YClass = b.YClass;
        boat.Finish = ClassifyFinish(read.StartTime, b.FinishTime);
        boat.ElapsedSeconds = ElapsedSeconds(read.StartTime, b.FinishTime);
    }

    std::vector<MethodRun> runs;
    // The race as set goes first, so it sits at MethodComparison::AsSet, which Rank and
    // ChangesPlace rely on.
    runs.push_back(ScoreCopy(
        race, {"as-set", "As set: " + CourseText(read.FileCode) + ", " + WindText(read.UseBoatIW)},
        [](TQVRRace&) {}));
    // The second run changes only the wind choice to the other one; its Id names the variant it
    // scores.
    const bool otherWind = !read.UseBoatIW;
    runs.push_back(ScoreCopy(
        race, {otherWind ? "own-wind" : "common-wind", MethodText(read.FileCode, otherWind)},
        [&](TQVRRace& r) { r.UseBoatIW = otherWind; }));
    runs.push_back(ScorePredefined(race, read, "WL"));
    runs.push_back(ScorePredefined(race, read, "OC"));
    for (const TScoringType& type : SingleNumberTypes(fleet)) {
        runs.push_back(ScoreSingleNumber(type, fleet, read.StartTime, read.Distance()));
    }

    // An unscored run gives every boat an empty outcome, so each boat has one outcome per method.
    // A scored run's outcomes are taken by position, in the order of c.Boats.
    for (MethodRun& run : runs) {
        for (size_t i = 0; i < c.Boats.size(); ++i) {
            c.Boats[i].Outcomes.push_back(run.method.Scored ? run.outcomes[i] : MethodOutcome{});
        }
        c.Methods.push_back(std::move(run.method));
    }
    Rank(c);
    return c;
}

// Boats stay whole and only the outcome columns of dropped methods go, so the boat indexes in
// Winners remain valid. The race as set never has CoefficientMissing set, so it stays at AsSet.
MethodComparison WithoutCoefficientMissing(const MethodComparison& c) {
    MethodComparison shown;
    shown.Race = c.Race;
    shown.Boats = c.Boats;
    for (ComparedBoat& b : shown.Boats) b.Outcomes.clear();
    for (size_t m = 0; m < c.Methods.size(); ++m) {
        if (c.Methods[m].CoefficientMissing) continue;
        shown.Methods.push_back(c.Methods[m]);
        for (size_t i = 0; i < c.Boats.size(); ++i) {
            shown.Boats[i].Outcomes.push_back(c.Boats[i].Outcomes[m]);
        }
    }
    // Ranks, winners, changes and spreads come from scored methods alone, which all stay.
    return shown;
}

size_t CoefficientMissingCount(const MethodComparison& c) {
    return static_cast<size_t>(std::count_if(c.Methods.begin(), c.Methods.end(),
                                             [](const auto& m) { return m.CoefficientMissing; }));
}

std::string CoefficientMissingText(size_t count) {
    return std::to_string(count) +
           (count == 1 ? " single-number method cannot" : " single-number methods cannot") +
           " score: a coefficient is missing";
}

// Each boat's key is (group, rank): group 0 for ranked boats, 1 for boats that take a place but
// have no rank because the method did not score, and 2 for boats that take none. Unranked boats
// use rank 0, so the stable sort keeps their document order; A ranked 2, B disqualified and C
// ranked 1 give C, A, B.
std::vector<size_t> OrderByRank(const MethodComparison& c, size_t method) {
    std::vector<size_t> order(c.Boats.size());
    std::iota(order.begin(), order.end(), size_t{0});
    auto key = [&](size_t i) {
        const ComparedBoat& b = c.Boats[i];
        const auto& rank = b.Outcomes[method].Rank;
        const int group = !b.TakesPlace() ? 2 : rank ? 0 : 1;
        return std::pair{group, rank.value_or(0)};
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return key(a) < key(b); });
    return order;
}

std::string BoatLabel(const ComparedBoat& boat, size_t index) {
    return Label(boat.SailNo, boat.YachtName, index);
}

std::string ComparisonCsv(const MethodComparison& c) {
    std::string text = CsvRecord({"method", "method name", "sail number", "yacht", "class",
                                  "elapsed seconds", "corrected", "corrected seconds",
                                  "implied wind", "rank", "rank as set", "note"});
    auto number = [](const std::optional<double>& v) { return v ? FloatToStr(*v) : ""; };
    auto rank = [](const std::optional<int>& r) { return r ? std::to_string(*r) : ""; };
    for (size_t m = 0; m < c.Methods.size(); ++m) {
        const ScoringMethod& method = c.Methods[m];
        for (size_t i : OrderByRank(c, m)) {
            const ComparedBoat& b = c.Boats[i];
            const MethodOutcome& o = b.Outcomes[m];
            // Elapsed is written for every boat that finished after the start, coded or not. The
            // corrected columns need the boat to take a place and the method to have scored.
            const bool finished = b.Finish == FinishState::Finished;
            const bool shown = b.TakesPlace() && method.Scored;
            // The note is the method's reason, else the boat's mark, else the module's note for
            // the boat.
            std::string note = !method.Scored    ? method.Reason
                               : !b.TakesPlace() ? b.Mark()
                                                 : o.Note;
            text += CsvRecord({method.Id, method.Name, b.SailNo, b.YachtName, b.YClass,
                               finished ? FloatToStr(ExportedSeconds(b.ElapsedSeconds)) : "",
                               shown ? FormatCorrectedTime(o.CorrectedSeconds) : "",
                               shown ? FloatToStr(ExportedSeconds(o.CorrectedSeconds)) : "",
                               shown ? number(o.ImpliedWind) : "", rank(o.Rank),
                               rank(b.Outcomes[MethodComparison::AsSet].Rank), note});
        }
    }
    return text;
}

}  // namespace qvr
