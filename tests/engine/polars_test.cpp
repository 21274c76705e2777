// The polars of one computation are built once and are the boat's own: a course curve, a leg with
// a current, an allowance come out the same to the last bit with polars shared or made afresh.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/boat.h"
#include "engine/errors.h"
#include "engine/race_document.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

std::unique_ptr<TQVRBoat> Boat(uint64_t seed, int index) {
    return TQVRBoat::Create(fleetgen::ToJsonRecord(fleetgen::MakeBoat(seed, index)));
}

TEST(TQVRPolars, EachPolarIsBuiltOnceAndIsTheBoatsOwn) {
    const auto boat = Boat(2, 3);
    TQVRPolars polars(*boat);
    for (int ws : boat->WindSpeeds()) {
        const TQVRPolar& shared = polars.Of(ws);
        EXPECT_EQ(&polars.Of(ws), &shared) << ws;
        const TQVRPolar own = boat->Polar(ws);
        EXPECT_EQ(shared.Angles, own.Angles) << ws;
        EXPECT_EQ(shared.Speeds, own.Speeds) << ws;
    }
    EXPECT_THROW(polars.Of(9), EQVRException);
}

TEST(TQVRPolars, SharedOrAfreshTheCurvesAreTheSame) {
    for (int index = 0; index < 40; ++index) {
        const auto boat = Boat(static_cast<uint64_t>(1 + index % 2), index);
        TQVRPolars shared(*boat);
        for (double course = -30; course < 400; course += 37) {
            TQVRLeg leg;
            leg.Course = course;
            leg.WindDirection = 15;
            leg.CurrentSpeed = index % 3 == 0 ? 0 : 0.4 * (index % 3);
            leg.CurrentDirection = course * 1.7;
            TQVRCurve withShared(boat->WindSpeeds()), afresh(boat->WindSpeeds());
            boat->LegCurve(leg, withShared, shared);
            boat->LegCurve(leg, afresh);
            ASSERT_EQ(withShared.GetArray(), afresh.GetArray()) << index << " " << course;
            for (int ws : boat->WindSpeeds()) {
                const double a = boat->CalculateHandicap(course, ws, shared);
                const double b = boat->CalculateHandicap(course, ws);
                ASSERT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << ws;
            }
        }
    }
}

}  // namespace
}  // namespace qvr
