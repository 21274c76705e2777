/*
 * Tests SweepWind, which scores a race document over a range of winds without changing it. It
 * reports the winds, each boat's corrected times and ranks, the crossovers and the boats it left
 * out. Races are built with the analysis fixture or fleetgen. At the race wind the results are
 * compared with the scoring module. Tests also check the default and explicit ranges, derive the
 * expected crossovers by brute force over neighbouring winds, and check the messages for bad
 * ranges and for a race with no finisher.
 */
#include "results/wind_sweep.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "engine/errors.h"
#include "engine/race_document.h"
#include "tests/results/analysis_fixture.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

using testing::AnalysisCases;
using testing::Boat;
using testing::BuildRace;
using testing::ModuleScore;

// Serialises the whole document, so comparing the text before and after shows whether the sweep
// wrote anything into it.
std::string Xml(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out);
    return out.str();
}

TEST(WindSweep, AtTheRaceWindEveryCommonWindCorrectedTimeIsTheModules) {
    for (const auto& c : AnalysisCases()) {
        SCOPED_TRACE(c.why);
        pugi::xml_document doc;
        BuildRace(doc, c.boats, c.setup);
        const std::string before = Xml(doc);
        const ModuleScore module(doc);
        const double raceWind = module.race->RaceWind();
        // A range from the race wind to itself gives exactly one wind, so index 0 of each boat's
        // corrected times is comparable with the module's score.
        const WindSweep sweep = SweepWind(doc.document_element(), {raceWind, raceWind, 1});
        EXPECT_EQ(Xml(doc), before) << "the document is not scored";
        EXPECT_EQ(sweep.RaceWindKnots, raceWind);
        ASSERT_EQ(sweep.Winds, std::vector<double>{raceWind});
        ASSERT_TRUE(sweep.RaceWindBoat);
        for (const SweptBoat& b : sweep.Boats) {
            const TQVRBoat& m = module.race->Boats(static_cast<int>(b.Index));
            if (!c.setup.useBoatIW) {
                EXPECT_EQ(b.CorrectedSeconds[0], m.CorrectedSeconds);
            }
            EXPECT_EQ(b.SailNo, m.SailNo);
        }
        // Boats without a valid finish are left out and named with the reason.
        size_t without = 0;
        // A boat counts as unfinished when its elapsed time is empty or zero; each such boat must
        // be in Excluded and none of them in Boats.
        for (const auto& e : c.boats) without += e.elapsedSeconds ? 0 : 1;
        ASSERT_EQ(sweep.Excluded.size(), without);
        EXPECT_EQ(sweep.Boats.size() + without, c.boats.size());
        for (const ExcludedBoat& e : sweep.Excluded) EXPECT_EQ(e.Reason, "no finish");
    }
}

TEST(WindSweep, DefaultRangeIsTheWindsEveryBoatCovers) {
    pugi::xml_document doc;
    // Fleet 2 has 6..24 kn, fleet 1 (VPP 2023) 6..20 kn.
    std::vector<testing::Entry> boats = {Boat(0, 3500), {fleetgen::MakeBoat(1, 1), 3900}};
    BuildRace(doc, boats);
    const WindSweep sweep = SweepWind(doc.document_element());
    // The default step is 1 kn, so the shared range 6 to 20 inclusive gives 15 winds, and each
    // boat gets one time and one rank per wind.
    ASSERT_EQ(sweep.Winds.size(), 15u);
    EXPECT_EQ(sweep.Winds.front(), 6);
    EXPECT_EQ(sweep.Winds.back(), 20);
    for (const SweptBoat& b : sweep.Boats) {
        EXPECT_EQ(b.CorrectedSeconds.size(), 15u);
        EXPECT_EQ(b.Rank.size(), 15u);
    }
    // From 8.0 to 9.0 at 0.1 gives 11 winds, and the exact equalities demand the doubles nearest
    // 8.3 and 9.0, with no drift from adding 0.1 repeatedly.
    const WindSweep fine = SweepWind(doc.document_element(), {8.0, 9.0, 0.1});
    ASSERT_EQ(fine.Winds.size(), 11u);
    EXPECT_EQ(fine.Winds[3], 8.3);
    EXPECT_EQ(fine.Winds.back(), 9.0);
}

// Every pair that changes places between neighbouring winds is one crossover, and nothing else is.
TEST(WindSweep, CrossoversAreExactlyThePairsThatChangePlaces) {
    pugi::xml_document doc;
    const std::string xml = fleetgen::RaceDocument(5, 40, fleetgen::RaceKind::Course);
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    const WindSweep sweep = SweepWind(doc.document_element(), {6.0, 20.0, 0.5});
    std::set<std::tuple<double, size_t, size_t>> expected, found;
    // An ordered pair (a, b) crosses at wind w when a's rounded time is below b's at w but above
    // it at w-1. The crossover is keyed on the later wind, and strict comparisons make ties at
    // either wind no crossover.
    for (size_t w = 1; w < sweep.Winds.size(); ++w) {
        for (size_t a = 0; a < sweep.Boats.size(); ++a) {
            for (size_t b = 0; b < sweep.Boats.size(); ++b) {
                const auto& x = sweep.Boats[a];
                const auto& y = sweep.Boats[b];
                if (RoundHalfAway(x.CorrectedSeconds[w]) < RoundHalfAway(y.CorrectedSeconds[w]) &&
                    RoundHalfAway(x.CorrectedSeconds[w - 1]) >
                        RoundHalfAway(y.CorrectedSeconds[w - 1])) {
                    expected.insert({sweep.Winds[w], a, b});
                }
            }
        }
    }
    for (const Crossover& c : sweep.Crossovers) {
        found.insert({c.WindKnots, c.Ahead, c.Behind});
        // Finds the position of the crossover's wind in Winds, so AheadRank can be checked against
        // the ahead boat's rank there.
        const size_t w = static_cast<size_t>(
            std::find(sweep.Winds.begin(), sweep.Winds.end(), c.WindKnots) - sweep.Winds.begin());
        EXPECT_EQ(c.AheadRank, sweep.Boats[c.Ahead].Rank[w]);
        EXPECT_LT(c.AheadRank, c.BehindRank);
    }
    EXPECT_FALSE(expected.empty()) << "a fleet of 40 changes order somewhere from 6 to 20 kn";
    EXPECT_EQ(found, expected);
    // Comparing sizes catches duplicate crossovers, which the set comparison alone would merge
    // away.
    EXPECT_EQ(found.size(), sweep.Crossovers.size());
}

// Each bad range must throw with exactly its message: a step below 0.1, winds outside (0, 100], or
// a start above the end; returning normally is a failure.
TEST(WindSweep, BadRangesAndUnscorableRacesAreTold) {
    pugi::xml_document doc;
    BuildRace(doc, {Boat(0, 3500), Boat(1, 3882)});
    const struct {
        SweepRange range;
        const char* message;
    } cases[] = {
        {{6.0, 10.0, 0.05}, "the wind step must be at least 0.1 kn, not 0.05"},
        {{0.0, 10.0, 1}, "the winds of a sweep must lie above 0 and at most 100 kn, not 0 to 10"},
        {{6.0, 120.0, 1}, "the winds of a sweep must lie above 0 and at most 100 kn, not 6 to 120"},
        {{12.0, 10.0, 1}, "the sweep starts at 12 kn, above its end 10 kn"},
    };
    for (const auto& c : cases) {
        try {
            SweepWind(doc.document_element(), c.range);
            ADD_FAILURE() << c.message;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    pugi::xml_document none;
    // A race whose only boat has no finish cannot be swept at all, rather than giving an empty
    // sweep.
    BuildRace(none, {Boat(0, std::nullopt)});
    try {
        SweepWind(none.document_element());
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "no boat of the race has a valid finish");
    }
}

}  // namespace
}  // namespace qvr
