/*
 * Scores one race at a range of wind speeds to show how its places change with the wind. SweepWind
 * scores a copy of the race once to find the race wind and the boat it came from. It then keeps
 * the boats with a valid finish and picks the winds with SweepWinds, by default the span common to
 * the kept boats' MinWS and MaxWS. At each wind it recomputes allowances, corrected times and
 * ranks, and Reorder carries a running order from one wind to the next, recording every strict
 * swap as a Crossover that then gets its ranks at that wind.
 */
#include "results/wind_sweep.h"

#include <algorithm>
#include <cmath>

#include "engine/errors.h"
#include "engine/float_checks.h"
#include "engine/number_format.h"
#include "engine/race.h"
#include "engine/race_document.h"
#include "engine/text.h"
#include "engine/types.h"
#include "results/placing.h"

namespace qvr {
namespace {

constexpr double SecondsPerHour = 3600;
// The module's starting value of the search for the lowest allowance.
constexpr double NoAllowance = 9999;
// Winds of a sweep are kept to this many decimals, so that 0.1 steps read 6.3, not 6.300000001.
constexpr int WindDecimals = 6;

// Where the race wind came from: the first boat whose implied wind reaches it.
std::optional<size_t> RaceWindBoat(TQVRRace& race) {
    for (int i = 0; i < race.Count(); ++i) {
        // The first boat within Epsilon of the race wind wins; none gives no boat and no label.
        if (std::fabs(race.Boats(i).ImpliedWind - race.RaceWind()) < Epsilon) {
            return static_cast<size_t>(i);
        }
    }
    return std::nullopt;
}

// Reorders `order` (boat indexes ahead first) for the new corrected times by insertion, which
// swaps exactly the pairs that change places; each swap that is a strict change on both sides
// becomes a crossover at `wind`.
void Reorder(std::vector<size_t>& order, const std::vector<double>& before,
             const std::vector<double>& now, double wind, std::vector<Crossover>& crossovers) {
    const auto ahead = [&](size_t a, size_t b) {
        // Ties are broken by boat index, so the order is total and the same at every wind.
        return now[a] < now[b] || (now[a] == now[b] && a < b);
    };
    for (size_t k = 1; k < order.size(); ++k) {
        const size_t moving = order[k];
        size_t j = k;
        // Insertion sort: the moving boat passes, one at a time, each boat now behind it, and each
        // pass is one swap.
        while (j > 0 && ahead(moving, order[j - 1])) {
            const size_t passed = order[j - 1];
            // Only strict changes count: the passed boat was strictly ahead before and is strictly
            // behind now; with 100 against 101 before and 102 against 101 now, one crossover is
            // recorded, but a tie at either wind gives none.
            if (before[passed] < before[moving] && now[moving] < now[passed]) {
                // The two ranks stay 0 here; SweepWind fills them with the ranks at this wind.
                crossovers.push_back({wind, moving, passed, 0, 0});
            }
            order[j] = passed;
            --j;
        }
        order[j] = moving;
    }
}

}  // namespace

std::string RaceBoatLabel(const std::string& sailNo, const std::string& yachtName, size_t index) {
    std::string label(Trim(sailNo));
    const std::string_view name = Trim(yachtName);
    if (!label.empty() && !name.empty()) label += ' ';
    label += name;
    // Without sail number and name, the label is the position from 1: index 2 gives "boat 3".
    return label.empty() ? "boat " + std::to_string(index + 1) : label;
}

std::vector<double> SweepWinds(double fromKnots, double toKnots, double stepKnots) {
    // The negated comparisons also reject NaN; the 1e-9 tolerance lets a step stored a hair under
    // the minimum pass.
    if (!(stepKnots >= SweepRange::MinStepKnots - 1e-9) || !std::isfinite(stepKnots)) {
        throw Exception("the wind step must be at least 0.1 kn, not " + FloatToStr(stepKnots));
    }
    if (!(fromKnots > 0) || !(toKnots <= SweepRange::MaxWindKnots)) {
        throw Exception("the winds of a sweep must lie above 0 and at most 100 kn, not " +
                        FloatToStr(fromKnots) + " to " + FloatToStr(toKnots));
    }
    if (fromKnots > toKnots) {
        throw Exception("the sweep starts at " + FloatToStr(fromKnots) + " kn, above its end " +
                        FloatToStr(toKnots) + " kn");
    }
    std::vector<double> winds;
    for (int k = 0;; ++k) {
        // The first wind is taken as given: the race wind itself, to all its decimals.
        const double w =
            k == 0 ? fromKnots : RoundHalfAway(fromKnots + k * stepKnots, WindDecimals);
        // The tolerance keeps an end that rounding put a hair above toKnots, and min clamps it to
        // toKnots.
        if (w > toKnots + 1e-9) break;
        winds.push_back(std::min(w, toKnots));
    }
    return winds;
}

WindSweep SweepWind(pugi::xml_node raceNode, const SweepRange& range) {
    pugi::xml_document copy;
    copy.append_copy(raceNode);
    TQVRRace race(copy.document_element());
    WindSweep sweep;
    sweep.Race = ReadRaceHeading(raceNode, race);
    race.Score();
    sweep.RaceWindKnots = race.RaceWind();
    sweep.RaceWindBoat = RaceWindBoat(race);
    if (sweep.RaceWindBoat) {
        const TQVRBoat& b = race.Boats(static_cast<int>(*sweep.RaceWindBoat));
        sweep.RaceWindBoatLabel = RaceBoatLabel(b.SailNo, b.YachtName, *sweep.RaceWindBoat);
    }

    const double d = race.Distance();
    double lowest = 0, highest = SweepRange::MaxWindKnots;
    for (int i = 0; i < race.Count(); ++i) {
        const TQVRBoat& b = race.Boats(i);
        const size_t index = static_cast<size_t>(i);
        const FinishState state = ClassifyFinish(race.StartTime, b.FinishTime);
        if (state != FinishState::Finished) {
            sweep.Excluded.push_back({index, b.SailNo, b.YachtName, FinishStateText(state)});
            continue;
        }
        SweptBoat& s = sweep.Boats.emplace_back();
        s.Index = index;
        s.SailNo = b.SailNo;
        s.YachtName = b.YachtName;
        s.ElapsedSeconds = ElapsedSeconds(race.StartTime, b.FinishTime);
        lowest = std::max(lowest, b.MinWS());
        highest = std::min(highest, b.MaxWS());
    }
    if (sweep.Boats.empty()) throw Exception("no boat of the race has a valid finish");
    // The common-range check applies only when neither end is given; with a given end, SweepWinds
    // checks the range.
    if (!range.FromKnots && !range.ToKnots && lowest > highest) {
        throw Exception("the boats' wind ranges have no wind speed in common (" +
                        FloatToStr(lowest) + " kn is above " + FloatToStr(highest) + " kn)");
    }
    // Example: kept boats with MinWS 4 and 6 and MaxWS 20 and 18 sweep from 6 to 18 kn.
    sweep.Winds = SweepWinds(range.FromKnots.value_or(lowest), range.ToKnots.value_or(highest),
                             range.StepKnots);

    const size_t n = sweep.Boats.size();
    std::vector<bool> ranked(n, true);
    std::vector<double> before(n), now(n);
    std::vector<size_t> order(n);
    for (size_t k = 0; k < n; ++k) order[k] = k;
    for (SweptBoat& s : sweep.Boats) {
        s.CorrectedSeconds.reserve(sweep.Winds.size());
        s.Rank.reserve(sweep.Winds.size());
    }
    // Allowances are kept for every boat of the race by its race index, finished or not, and the
    // lowest of them sets the scratch time.
    std::vector<double> allowance(static_cast<size_t>(race.Count()));
    for (size_t w = 0; w < sweep.Winds.size(); ++w) {
        const double wind = sweep.Winds[w];
        double m = NoAllowance;
        for (int i = 0; i < race.Count(); ++i) {
            const TQVRCurve& curve = *race.Boats(i).ScoreCurve();
            try {
                // Seconds per unit of distance at this wind: 3600 divided by the curve's velocity.
                allowance[static_cast<size_t>(i)] =
                    Divide(SecondsPerHour, curve.InterpolateVelocity(wind));
            } catch (Exception& e) {
                const TQVRBoat& b = race.Boats(i);
                // The error is amended with the wind and the boat before it is raised again.
                e.Amend(" at " + FloatToStr(wind) + " kn (" +
                        RaceBoatLabel(b.SailNo, b.YachtName, static_cast<size_t>(i)) + ")");
                throw;
            }
            m = std::min(m, allowance[static_cast<size_t>(i)]);
        }
        // Scratch time: the lowest allowance times the distance, to the second.
        const double scratchTime = RoundHalfAway(m * d);
        for (size_t k = 0; k < n; ++k) {
            SweptBoat& s = sweep.Boats[k];
            // Example: distance 5, allowances 600 and 540 s: scratch is 2700, so the slower-rated
            // boat with 4000 s elapsed corrects to 4000 − 3000 + 2700 = 3700.
            const double corrected =
                s.ElapsedSeconds - RoundHalfAway(d * allowance[s.Index]) + scratchTime;
            s.CorrectedSeconds.push_back(corrected);
            // Ranks and ordering use corrected times rounded to the second, while the unrounded
            // value is stored.
            now[k] = RoundHalfAway(corrected);
        }
        // Every swept boat takes part in the ranking.
        const auto ranks = RankByCorrectedTime(now, ranked);
        for (size_t k = 0; k < n; ++k) sweep.Boats[k].Rank.push_back(*ranks[k]);
        if (w == 0) {
            // The first wind only sets the order and records no crossovers.
            std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                return now[a] < now[b] || (now[a] == now[b] && a < b);
            });
        } else {
            // Only this wind's crossovers, from index first on, get ranks and are sorted, by the
            // ahead boat's rank and then the behind boat's.
            const size_t first = sweep.Crossovers.size();
            Reorder(order, before, now, wind, sweep.Crossovers);
            for (size_t c = first; c < sweep.Crossovers.size(); ++c) {
                Crossover& x = sweep.Crossovers[c];
                x.AheadRank = *ranks[x.Ahead];
                x.BehindRank = *ranks[x.Behind];
            }
            std::stable_sort(sweep.Crossovers.begin() + static_cast<std::ptrdiff_t>(first),
                             sweep.Crossovers.end(), [](const Crossover& a, const Crossover& b) {
                                 return a.AheadRank < b.AheadRank ||
                                        (a.AheadRank == b.AheadRank && a.BehindRank < b.BehindRank);
                             });
        }
        // This wind's times become the earlier times for the next wind; now is fully overwritten
        // there.
        std::swap(before, now);
    }
    return sweep;
}

}  // namespace qvr
