/*
 * Tests ExplainScore, which explains how one boat of a race document was scored. It gives the
 * implied wind and how it was found, the branch that scored the boat, allowances, the elapsed and
 * corrected times, a formula, the certificate hash and per-leg contributions. The first test
 * compares each number with what the module's own scoring stores, through the fixture's
 * ModuleScore and its `copy` and `race`. The second checks the reason and branch texts for chosen
 * finishes. The third checks FindRaceBoat, which resolves a --boat argument to a position.
 */
#include "results/score_explanation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/errors.h"
#include "engine/number_format.h"
#include "engine/race_document.h"
#include "results/sha256.h"
#include "tests/results/analysis_fixture.h"

namespace qvr {
namespace {

using testing::AnalysisCases;
using testing::Boat;
using testing::BuildRace;
using testing::ModuleScore;

// rfind starting at 0 only matches at position 0, so this is a prefix test.
bool StartsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

// Every number of the explanation is the one the scored file carries.
TEST(ScoreExplanation, EqualsTheScoredFile) {
    for (const auto& c : AnalysisCases()) {
        SCOPED_TRACE(c.why);
        pugi::xml_document doc;
        BuildRace(doc, c.boats, c.setup);
        const ModuleScore module(doc);
        const auto scored = ChildrenNamed(module.copy.document_element().child("boats"), "boat");
        const auto original = ChildrenNamed(doc.document_element().child("boats"), "boat");
        for (size_t i = 0; i < c.boats.size(); ++i) {
            SCOPED_TRACE(i);
            const ScoreExplanation x = ExplainScore(doc.document_element(), i);
            const pugi::xml_node file = scored[i];
            // Numbers are compared through FloatToStr with the stored attribute text, so they must
            // agree in the form the file carries.
            EXPECT_EQ(FloatToStr(x.ImpliedWindKnots), file.attribute("impliedWind").value());
            EXPECT_EQ(FloatToStr(x.CorrectedSeconds), file.attribute("correctedSeconds").value());
            EXPECT_EQ(FloatToStr(x.VelocityKnots), file.attribute("velocity").value());
            EXPECT_EQ(x.CorrectedTime, file.attribute("correctedTime").value());
            EXPECT_EQ(x.Warning, file.attribute("warning").value());
            EXPECT_EQ(x.Error, file.attribute("errorMessage").value());
            EXPECT_EQ(x.RaceWindKnots, module.race->RaceWind());
            EXPECT_EQ(x.DistanceNM, module.race->Distance());
            const TQVRBoat& scratch = module.race->Boats(module.race->Scratch());
            const TQVRBoat& own = module.race->Boats(static_cast<int>(i));
            // Allowances and the branch are checked only for the common wind. With individual wind
            // the boat is scored another way.
            if (!c.setup.useBoatIW) {
                EXPECT_EQ(x.Allowance, own.QVR_TOD);
                EXPECT_EQ(x.ScratchAllowance, scratch.QVR_TOD);
                EXPECT_EQ(x.Branch, "common wind: own and scratch allowance at the race wind");
            }
            // TDateTime counts days, so the finish minus the start is multiplied by 86400 to give
            // seconds.
            EXPECT_EQ(x.ElapsedSeconds, (own.FinishTime - module.race->StartTime) * 24 * 60 * 60);
            EXPECT_TRUE(
                x.Formula.ends_with(" = " + FloatToStr(ExportedSeconds(x.CorrectedSeconds))))
                << x.Formula;
            // The hash is taken over the rms attribute text of the input document's boat.
            EXPECT_EQ(x.CertificateSha256, Sha256Hex(original[i].attribute("rms").value()));
            EXPECT_EQ(x.ScoringAllowances, own.ScoreCurve()->GetArray());
            // A constructed course's curve is the sum of what its legs add.
            if (c.setup.type == 0) {
                ASSERT_EQ(x.Legs.size(), c.setup.legs.size());
                for (size_t w = 0; w < x.ScoringAllowances.size(); ++w) {
                    double sum = 0;
                    for (const LegExplanation& leg : x.Legs) {
                        sum += leg.Contributions.size() == 1 ? leg.Contributions[0]
                                                             : leg.Contributions[w];
                    }
                    EXPECT_NEAR(sum, x.ScoringAllowances[w], 1e-9);
                }
            } else {
                // Other course types report no legs.
                EXPECT_TRUE(x.Legs.empty());
            }
        }
    }
}

// Boat 0 finishes in 1200 s, very fast; boat 2 in 20000 s, very slow; boat 1 in between; and boat
// 3 has no finish. legWinds gives its two legs the values 9 and 13, which leads to the "legs give
// wind speeds" reason.
TEST(ScoreExplanation, SaysHowTheImpliedWindWasFoundAndWhichBranchScoredTheBoat) {
    testing::RaceSetup individual;
    individual.useBoatIW = true;
    testing::RaceSetup legWinds;
    legWinds.legs = {{3.0, 0.0, 0.0, 9.0, 0}, {3.0, 180.0, 0.0, 13.0, 0}};
    const struct {
        const char* why;
        testing::RaceSetup setup;
        size_t boat;
        const char* reason;
        const char* branch;
    } cases[] = {
        {"very fast", {}, 0, "saturated at the highest wind speed", "common wind"},
        {"very slow", {}, 2, "saturated at the lowest wind speed", "common wind"},
        {"in between", {}, 1, "the wind at which the curve's speed is", "common wind"},
        {"no finish", {}, 3, "saturated at the lowest wind speed", "common wind"},
        {"very fast, own wind", individual, 0, "saturated at the highest",
         "individual wind, saturated at the highest wind speed"},
        {"very slow, own wind", individual, 2, "saturated at the lowest",
         "individual wind, saturated at the lowest wind speed"},
        {"in between, own wind", individual, 1, "the wind at which",
         "individual wind: the scratch boat's time"},
        {"legs with winds", legWinds, 1, "the legs give wind speeds", "common wind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        pugi::xml_document doc;
        BuildRace(doc, {Boat(0, 1200), Boat(1, 3882), Boat(2, 20000), Boat(3, std::nullopt)},
                  c.setup);
        if (c.setup.useBoatIW) {
            // The boat without a finish would need the scratch boat's speed at 0 kn.
            doc.document_element().child("boats").remove_child(
                doc.document_element().child("boats").last_child());
        }
        const ScoreExplanation x = ExplainScore(doc.document_element(), c.boat);
        // Only prefixes are checked, so the rest of each text, with its numbers, is free to
        // change.
        EXPECT_TRUE(StartsWith(x.ImpliedWindReason, c.reason)) << x.ImpliedWindReason;
        EXPECT_TRUE(StartsWith(x.Branch, c.branch)) << x.Branch;
        EXPECT_FALSE(x.RaceWindBoat.empty());
        EXPECT_FALSE(x.ScratchBoat.empty());
    }
}

// "2" is a position counted from 1, so it gives index 1. Sail numbers match ignoring letter case
// and surrounding blanks, so "ned 1001" gives 1 and " ESP 1002 " gives 2.
TEST(ScoreExplanation, FindsTheBoatByPositionOrSailNumber) {
    pugi::xml_document doc;
    BuildRace(doc, {Boat(0, 3500), Boat(1, 3882), Boat(2, 4300)});
    const pugi::xml_node race = doc.document_element();
    EXPECT_EQ(FindRaceBoat(race, "2"), 1u);
    EXPECT_EQ(FindRaceBoat(race, "ned 1001"), 1u);
    EXPECT_EQ(FindRaceBoat(race, " ESP 1002 "), 2u);
    const struct {
        const char* argument;
        const char* message;
    } failures[] = {
        {"4", "--boat 4: the race has 3 boats"},
        {"0", "--boat 0: the race has 3 boats"},
        {"GBR 9", "--boat GBR 9: no boat of the race has that sail number"},
    };
    // Each argument must throw an Exception with the exact message. ADD_FAILURE marks a call that
    // returns instead. "0" fails because positions start at 1.
    for (const auto& f : failures) {
        try {
            FindRaceBoat(race, f.argument);
            ADD_FAILURE() << f.argument;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), f.message);
        }
    }
}

}  // namespace
}  // namespace qvr
