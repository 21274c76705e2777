/*
 * Turns scored races into a low-point series. ScoreRaceOfSeries scores one race element on a copy
 * and keeps each boat's identity, code, finish state and corrected time. ScoreSeries matches boats
 * across races by a case-folded key and takes each race's points from RacePoints. It gives DNC for
 * races a boat missed, marks discards, sums Total and Net, then sorts and ranks with CompareBoats.
 * ScoreSeriesFile opens each race file relative to the series file before calling ScoreSeries, and
 * prefixes any failure with the race number and file.
 */
#include "results/series.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <unordered_map>

#include "engine/errors.h"
#include "engine/input_file.h"
#include "engine/letter_case.h"
#include "engine/number_format.h"
#include "engine/race.h"
#include "engine/race_document.h"
#include "results/placing.h"

namespace qvr {
namespace {

// Points are whole or halves, or redress given to a tenth or so: sums are kept to a millionth,
// so that equal scores compare equal however they were added up.
double Points(double value) { return RoundHalfAway(value, 6); }

// The NUL separators keep the fields apart, so name "AB" with sail "C" and name "A" with sail "BC"
// give different keys; an equal key means the same boat in another race, or a duplicate within one
// race.
std::string BoatKey(const RaceBoat& b) {
    return FoldCase(b.YachtName) + '\0' + FoldCase(b.SailNo) + '\0' + FoldCase(b.BIN);
}

// Sail number and name, joined by a space only when both are present; used in the duplicate-boat
// message.
std::string Label(const RaceBoat& b) {
    std::string label(Trim(b.SailNo));
    const std::string_view name = Trim(b.YachtName);
    if (!label.empty() && !name.empty()) label += ' ';
    return label + std::string(name);
}

// The points of every boat of the race, by the boat's position in the race.
std::vector<RaceScore> RacePoints(const SeriesRace& race, int entries) {
    // Every score that is not a place is entries plus one; with 10 entries a DSQ, a DNF or a
    // missing boat scores 11.
    const double last = entries + 1;
    std::vector<RaceScore> scores(race.Boats.size());
    std::vector<size_t> placed;
    for (size_t i = 0; i < race.Boats.size(); ++i) {
        const RaceBoat& b = race.Boats[i];
        scores[i].Code = b.Code.Code;
        // Only finished boats with no code or with RDG take a place. An unfinished boat with no
        // code is scored as DNF, while any other code is kept as given.
        if (b.Finished && TakesPlace(b.Code.Code)) {
            placed.push_back(i);
        } else if (b.Code.Code == ScoringCode::None) {
            scores[i].Code = ScoringCode::DNF;  // in the race, but no usable finish time
        }
        // RDG scores its given points even without a finish; every other boat starts at entries
        // plus one, and placed boats are overwritten below.
        scores[i].Points = b.Code.Code == ScoringCode::RDG ? b.Code.RedressPoints : last;
    }
    // Order and ties use corrected time rounded to the whole second, so 3599.6 and 3600.4 both
    // show 3600 and share a place.
    auto shown = [&](size_t i) { return RoundHalfAway(race.Boats[i].CorrectedSeconds); };
    std::stable_sort(placed.begin(), placed.end(),
                     [&](size_t a, size_t b) { return shown(a) < shown(b); });
    for (size_t first = 0; first < placed.size();) {
        size_t end = first + 1;
        while (end < placed.size() && shown(placed[end]) == shown(placed[first])) ++end;
        // Places first+1 .. end, shared.
        const double average = (static_cast<double>(first + 1) + static_cast<double>(end)) / 2;
        for (size_t k = first; k < end; ++k) {
            // An RDG boat still occupies its place, so the boats behind do not move up, but it
            // keeps its redress points.
            if (scores[placed[k]].Code != ScoringCode::RDG) scores[placed[k]].Points = average;
        }
        first = end;
    }
    return scores;
}

// Marks the worst `discards` scores that may be discarded; of equal scores the earlier race's.
void Discard(std::vector<RaceScore>& scores, int discards) {
    // DNE and DGM scores are left out of the candidates, so they stay counted even when they are a
    // boat's worst.
    std::vector<size_t> order;
    for (size_t r = 0; r < scores.size(); ++r) {
        if (!NeverDiscarded(scores[r].Code)) order.push_back(r);
    }
    // Stable sort by points, worst first, keeps earlier races first among equal scores: with 5 in
    // races 2 and 4 and one discard, race 2's score is dropped.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return scores[a].Points > scores[b].Points; });
    // When fewer scores can be discarded than the rule allows, only those are marked.
    for (size_t k = 0; k < order.size() && k < static_cast<size_t>(discards); ++k) {
        scores[order[k]].Discarded = true;
    }
}

std::vector<double> CountedBestFirst(const SeriesBoat& b) {
    std::vector<double> counted;
    for (const RaceScore& s : b.Scores) {
        if (!s.Discarded) counted.push_back(s.Points);
    }
    std::sort(counted.begin(), counted.end());
    return counted;
}

// -1 when a ranks ahead of b, 1 when behind, 0 when tied after both tie-breaks.
int CompareBoats(const SeriesBoat& a, const SeriesBoat& b) {
    if (a.Net != b.Net) return a.Net < b.Net ? -1 : 1;
    // Counted scores ascending; they are compared pairwise only up to the shorter list.
    const std::vector<double> ca = CountedBestFirst(a), cb = CountedBestFirst(b);
    for (size_t k = 0; k < ca.size() && k < cb.size(); ++k) {
        if (ca[k] != cb[k]) return ca[k] < cb[k] ? -1 : 1;
    }
    // Every boat carries one score per race, so indexes match; the walk starts at the last race
    // and compares discarded scores too.
    for (size_t r = a.Scores.size(); r-- > 0;) {
        if (a.Scores[r].Points != b.Scores[r].Points) {
            return a.Scores[r].Points < b.Scores[r].Points ? -1 : 1;
        }
    }
    return 0;
}

}  // namespace

SeriesRace ScoreRaceOfSeries(pugi::xml_node race, const std::string& file) {
    pugi::xml_document copy;
    copy.append_copy(race);
    TQVRRace scored(copy.document_element());
    SeriesRace result;
    result.File = file;
    result.Name = race.attribute("name").value();
    const std::string warning = StartTimeWarning(race);
    if (!warning.empty()) result.Warnings.push_back(warning);
    for (int i = 0; i < scored.Count(); ++i) {
        const TQVRBoat& b = scored.Boats(i);
        RaceBoat& boat = result.Boats.emplace_back();
        boat.SailNo = b.SailNo;
        boat.YachtName = b.YachtName;
        boat.YClass = b.YClass;
        boat.BIN = b.BIN;
        // The code is read from the copy's boat node before Score(), and a bad code stops the race
        // with the boat's position.
        boat.Code = ReadBoatCode(b.Node(), i);
        boat.Finished = ClassifyFinish(scored.StartTime, b.FinishTime) == FinishState::Finished;
    }
    // Corrected times exist only after Score(); boats were appended in the same index order, so
    // boat i here is Boats(i) there.
    scored.Score();
    for (int i = 0; i < scored.Count(); ++i) {
        result.Boats[static_cast<size_t>(i)].CorrectedSeconds = scored.Boats(i).CorrectedSeconds;
    }
    return result;
}

SeriesResults ScoreSeries(std::vector<SeriesRace> races, const DiscardRule& discards,
                          std::optional<int> entries) {
    SeriesResults series;
    series.Discards = discards;
    // Every boat of every race, in the order they first appear; per race, where each one is.
    std::unordered_map<std::string, size_t> index;
    std::vector<std::vector<std::optional<size_t>>> positions;  // [boat][race]
    for (size_t r = 0; r < races.size(); ++r) {
        for (size_t i = 0; i < races[r].Boats.size(); ++i) {
            const RaceBoat& b = races[r].Boats[i];
            // emplace keeps the stored index for a known key; a new key takes the next slot of
            // series.Boats and gets a row of empty race positions.
            const auto [found, added] = index.emplace(BoatKey(b), series.Boats.size());
            if (added) {
                SeriesBoat& boat = series.Boats.emplace_back();
                boat.SailNo = b.SailNo;
                boat.YachtName = b.YachtName;
                boat.YClass = b.YClass;
                boat.BIN = b.BIN;
                positions.emplace_back(races.size());
            }
            auto& position = positions[found->second][r];
            // A position already set for this race means two boats of the race share the key.
            if (position) {
                throw Exception("race " + std::to_string(r + 1) + " (" + races[r].File +
                                "): boat " + std::to_string(i + 1) + " (" + Label(b) +
                                ") is in the race twice");
            }
            position = i;
        }
    }
    const int sailed = static_cast<int>(series.Boats.size());
    // Entries may exceed the boats that sailed, raising the points of every non-place score, but
    // may not fall below.
    if (entries && *entries < sailed) {
        throw Exception("the series gives " + std::to_string(*entries) + " entries, but " +
                        std::to_string(sailed) + " boats sailed");
    }
    series.Entries = entries.value_or(sailed);
    // The discards come from the number of races in the series, the same for every boat.
    series.DiscardsApplied = DiscardsFor(discards, static_cast<int>(races.size()));

    std::vector<std::vector<RaceScore>> racePoints;
    for (const SeriesRace& race : races) racePoints.push_back(RacePoints(race, series.Entries));
    for (size_t k = 0; k < series.Boats.size(); ++k) {
        SeriesBoat& boat = series.Boats[k];
        for (size_t r = 0; r < races.size(); ++r) {
            const auto& position = positions[k][r];
            // A race the boat is not in scores entries plus one as DNC, never discarded by
            // default.
            boat.Scores.push_back(position ? racePoints[r][*position]
                                           : RaceScore{static_cast<double>(series.Entries + 1),
                                                       ScoringCode::DNC, false});
        }
        Discard(boat.Scores, series.DiscardsApplied);
        double total = 0, net = 0;
        for (const RaceScore& s : boat.Scores) {
            total += s.Points;
            if (!s.Discarded) net += s.Points;
        }
        // Totals are rounded to a millionth so that net scores summed in different orders compare
        // equal in CompareBoats.
        boat.Total = Points(total);
        boat.Net = Points(net);
    }
    // The stable sort keeps boats that are fully tied in the order they first appeared.
    std::stable_sort(series.Boats.begin(), series.Boats.end(),
                     [](const SeriesBoat& a, const SeriesBoat& b) { return CompareBoats(a, b) < 0; });
    for (size_t k = 0; k < series.Boats.size(); ++k) {
        // Tied boats share the rank of the first of them, and the next boat takes its position:
        // ranks 1, 2, 2, 4.
        const bool tied = k > 0 && CompareBoats(series.Boats[k - 1], series.Boats[k]) == 0;
        series.Boats[k].Rank = tied ? series.Boats[k - 1].Rank : static_cast<int>(k) + 1;
    }
    series.Races = std::move(races);
    return series;
}

SeriesResults ScoreSeriesFile(const std::string& path) {
    const SeriesDefinition definition = ReadSeriesFile(path);
    std::vector<SeriesRace> races;
    for (size_t r = 0; r < definition.Races.size(); ++r) {
        const std::string& file = definition.Races[r];
        try {
            const std::string racePath = RaceFilePath(path, file);
            const pugi::xml_document doc =
                ParseRaceDocument(racePath, ReadInputFile(racePath, InputKind::Document));
            races.push_back(ScoreRaceOfSeries(doc.document_element(), file));
        } catch (const std::exception& e) {
            throw Exception("race " + std::to_string(r + 1) + " (" + file +
                            "): " + DescribeError(e));
        }
    }
    SeriesResults series = ScoreSeries(std::move(races), definition.Discards, definition.Entries);
    // Without a name in the file, the series takes the file's name without its folder or suffix.
    series.Name = definition.Name.empty() ? std::filesystem::path(path).stem().string()
                                          : definition.Name;
    return series;
}

}  // namespace qvr
