/*
 * Checks a boat's polar table, polar interpolation, handicaps at a true wind angle, leg curves
 * with and without current, distance-weighted scratch curves and a boat's speed and wind ranges.
 * Most boats come from the synthetic fleet generator with the beat and gybe angles forced at one
 * wind speed. One boat comes from a JSON record with round numbers, so its expected allowances can
 * be worked out by hand. Results are checked mostly against the same boat's Beat, Run and Reach
 * curves, which ties the methods to each other rather than to fixed tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/boat.h"
#include "engine/errors.h"
#include "engine/race_document.h"
#include "tests/support/error_of.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

using testing::ErrorOf;

// Cosine of an angle given in degrees. The tests divide a beat or run velocity by it to get the
// boat speed at a sailed angle.
double Cos(double degrees) { return std::cos(degrees * std::numbers::pi / 180); }

// A synthetic eight-speed boat whose beat and gybe angles at 10 kn (index 2) are set.
std::unique_ptr<TQVRBoat> BoatWithAngles(double beat, double gybe) {
    fleetgen::SyntheticBoat s = fleetgen::MakeBoat(2, 4, 2024);
    // Only index 2 of the two angle tables changes; every other table and wind speed stays as the
    // generator made it.
    for (auto& [code, values] : s.tables) {
        if (code == "BeatAngle") values[2] = beat;
        if (code == "GybeAngle") values[2] = gybe;
    }
    // The edited tables reach the boat only through the JSON record that Create parses.
    return TQVRBoat::Create(fleetgen::ToJsonRecord(s));
}

TEST(Polar, AnglesAndSpeeds) {
    auto boat = BoatWithAngles(42, 145);
    const TQVRPolar polar = boat->Polar(10);
    // The list runs from two degrees below the beat angle, through the beat angle and the reach
    // angles between the beat and gybe angles, to the gybe angle and two degrees past it. The 150°
    // reach angle lies past the 145° gybe angle and is dropped.
    EXPECT_EQ(polar.Angles, (std::vector<double>{40, 42, 52, 60, 75, 90, 110, 120, 135, 145, 147}));
    const double vb = boat->Beat().Velocities(2);
    const double vr = boat->Run().Velocities(2);
    // Up to the beat angle the speed is the beat velocity over the cosine of the angle: at 40° it
    // is vb / cos 40°.
    EXPECT_DOUBLE_EQ(polar.Speeds[0], vb / Cos(40));
    EXPECT_DOUBLE_EQ(polar.Speeds[1], vb / Cos(42));
    // At a reach angle the polar takes the reach table's velocity as it stands, so exact equality
    // is expected.
    EXPECT_EQ(polar.Speeds[5], boat->Reach(90)->Velocities(2));
    // Past the gybe angle the run velocity is divided by the cosine of the angle from dead
    // downwind: 145° gives 180 − 145 = 35°, and 147° gives 33°.
    EXPECT_DOUBLE_EQ(polar.Speeds[9], vr / Cos(35));
    EXPECT_DOUBLE_EQ(polar.Speeds[10], vr / Cos(33));
}

TEST(Polar, ReachAnglesAtTheOptimumAnglesAreLeftOut) {
    // Here the beat angle sits on the 52° reach angle and the gybe angle on the 150° one. Those
    // two reach entries would repeat the optimum angles, so they are not listed.
    auto boat = BoatWithAngles(52, 150);
    EXPECT_EQ(boat->Polar(10).Angles,
              (std::vector<double>{50, 52, 60, 75, 90, 110, 120, 135, 150, 152}));
}

TEST(Polar, WindSpeedTheBoatDoesNotHave) {
    auto boat = BoatWithAngles(42, 145);
    // Polar accepts only a wind speed in the boat's table; 9 kn lies between tabulated speeds and
    // is refused, not interpolated.
    EXPECT_EQ(ErrorOf([&] { boat->Polar(9); }), "EQVRException: 9 is an invalid wind speed");
}

TEST(InterpolatePolar, LagrangeThroughFourNeighbours) {
    // The window holds three or four points, so a parabola is reproduced exactly everywhere.
    auto parabola = [](double x) { return -0.002 * x * x + 0.3 * x + 1; };
    // The angles are unevenly spaced, so the exact fit does not depend on equal steps.
    const std::vector<double> angles = {40, 50, 70, 90, 120, 150};
    std::vector<double> speeds;
    for (double a : angles) speeds.push_back(parabola(a));
    // The angles tried include both ends and several nodes. Below the table, at 30°, the line
    // through (40, 9.8) and (50, 11) gives 9.8 − 1.2 = 8.6.
    for (double twa : {40.0, 45.0, 64.5, 90.0, 101.0, 133.0, 150.0}) {
        EXPECT_NEAR(InterpolatePolar(angles, speeds, twa), parabola(twa), 1e-9) << twa;
    }
    // Below the first angle the window holds the first two points: a straight line.
    EXPECT_NEAR(InterpolatePolar(angles, speeds, 30), parabola(40) - (parabola(50) - parabola(40)),
                1e-9);
}

TEST(InterpolatePolar, Errors) {
    const std::vector<double> angles = {40, 50, 70};
    const std::vector<double> speeds = {5, 6, 7};
    // An angle past the last one is refused, whereas one below the first is extrapolated, as the
    // previous test shows.
    EXPECT_EQ(ErrorOf([&] { InterpolatePolar(angles, speeds, 70.5); }),
              "Exception: Incorrect x value \"70.5\"");
    // Empty tables throw as well.
    EXPECT_THROW(InterpolatePolar({}, {}, 10), Exception);
    // Two points on one angle: their terms contribute nothing.
    EXPECT_EQ(InterpolatePolar({50, 50}, {6, 7}, 50), 0);
}

TEST(CalculateHandicap, BeatRunReachAndFolding) {
    auto boat = BoatWithAngles(42, 145);
    // Angle 0 is dead upwind and 180 dead downwind. At 10 kn (index 2) the handicap equals the
    // beat or run allowance.
    EXPECT_DOUBLE_EQ(boat->CalculateHandicap(0, 10), boat->Beat().Handicaps(2));
    EXPECT_DOUBLE_EQ(boat->CalculateHandicap(180, 10), boat->Run().Handicaps(2));
    // Negative angles wrap by 360, and the two sides of the wind mirror each other, so −30, 30 and
    // 330 all agree.
    EXPECT_DOUBLE_EQ(boat->CalculateHandicap(-30, 10), boat->CalculateHandicap(330, 10));
    EXPECT_DOUBLE_EQ(boat->CalculateHandicap(30, 10), boat->CalculateHandicap(330, 10));
    // Inside the 42° beat angle the beat allowance is scaled by the cosine of the angle.
    EXPECT_DOUBLE_EQ(boat->CalculateHandicap(30, 10), boat->Beat().Handicaps(2) * Cos(30));
    for (int angle : {60, 90, 120}) {
        // At the reach table's own angles the handicap matches that table to rounding.
        EXPECT_NEAR(boat->CalculateHandicap(angle, 10), boat->Reach(angle)->Handicaps(2), 1e-9)
            << angle;
    }
    // Unlike Polar, this does not throw for an untabulated wind speed; the handicap comes back
    // infinite.
    EXPECT_EQ(boat->CalculateHandicap(90, 9), INFINITY);
}

TEST(CalculateCurve, EveryWindSpeed) {
    auto boat = BoatWithAngles(42, 145);
    TQVRCurve curve(boat->WindSpeeds());
    // −90 folds to 90, and each of the eight entries equals CalculateHandicap at that entry's wind
    // speed.
    boat->CalculateCurve(-90, curve);
    for (int i = 0; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(curve.Handicaps(i), boat->CalculateHandicap(90, boat->WindSpeeds()[i]));
    }
    TQVRCurve tooShort(DefaultWindSpeeds);
    // A curve whose wind speeds do not match the boat's eight is refused.
    EXPECT_THROW(boat->CalculateCurve(90, tooShort), EQVRException);
}

TEST(LegCurve, WithoutAndWithCurrent) {
    auto boat = BoatWithAngles(42, 145);
    TQVRLeg leg;
    leg.Course = 200;
    // The wind angle relative to the course is 290 − 200 = 90°, so without current the leg curve
    // equals the 90° curve exactly.
    leg.WindDirection = 290;
    TQVRCurve plain(boat->WindSpeeds()), expected(boat->WindSpeeds());
    boat->LegCurve(leg, plain);
    boat->CalculateCurve(90, expected);
    EXPECT_EQ(plain.GetArray(), expected.GetArray());

    // A beat with a fair current straight along the course: velocity made good plus the current.
    leg.Course = 0;
    leg.WindDirection = 0;
    // With course, wind and current all at 0, the leg is a beat with the current flowing along the
    // course.
    leg.CurrentSpeed = 1;
    leg.CurrentDirection = 0;
    TQVRCurve beat(boat->WindSpeeds());
    boat->LegCurve(leg, beat);
    for (int i = 0; i < 8; ++i) {
        // The current lies along the course the velocity is made good on, so the two speeds simply
        // add.
        EXPECT_DOUBLE_EQ(beat.Velocities(i), boat->Beat().Velocities(i) + 1);
    }
    // A foul current on a run slows the boat.
    leg.WindDirection = 180;
    // With wind and current both at 180 against a course of 0, the leg is a run and the current
    // counts against the boat.
    leg.CurrentDirection = 180;
    TQVRCurve run(boat->WindSpeeds());
    boat->LegCurve(leg, run);
    EXPECT_DOUBLE_EQ(run.Velocities(3), boat->Run().Velocities(3) - 1);
    // A cross current turns the angle to the wind; the curve changes but stays positive.
    leg.WindDirection = 90;
    // Wind abeam and current across the course.
    leg.CurrentDirection = 90;
    TQVRCurve reach(boat->WindSpeeds());
    boat->LegCurve(leg, reach);
    TQVRCurve still(boat->WindSpeeds());
    boat->CalculateCurve(90, still);
    EXPECT_NE(reach.GetArray(), still.GetArray());
    // The minimum is checked so that the cross current is seen to leave every velocity above zero.
    EXPECT_GT(reach.Minimum(), 0);
}

// A boat over 8, 12 and 16 kn with round speeds: beat 5, 6 and 6.667 kn (720, 600, 540 s/NM),
// run 4.5, 5.625 and 6.25 kn (800, 640, 576 s/NM); beat angle 42°, gybe angle 145°.
const char* kLegBoat =
    R"({"Allowances":{"WindSpeeds":[8,12,16],"BeatAngle":[42,42,42],"GybeAngle":[145,145,145],)"
    R"("Beat":[720,600,540],"Run":[800,640,576],"R52":[540,450,405],"R60":[510,425,382],)"
    R"("R75":[490,410,370],"R90":[480,400,360],"R110":[485,405,365],"R120":[500,415,372],)"
    R"("R135":[530,440,395],"R150":[580,480,430]}})";

TEST(LegCurve, CurrentsWorkedOutByHand) {
    const struct {
        const char* why;
        double course, windDirection, currentDirection;
        TQVRArray allowances;
    } cases[] = {
        {"beat with a 1 kn current along the course: 3600 / (beat speed + 1)",
         0,
         0,
         0,
         {600, 514.2857, 469.5652}},
        {"run against a 1 kn current: 3600 / (run speed - 1)",
         180,
         0,
         0,
         {1028.5714, 778.3784, 685.7143}},
        {"reach at 90° with a current along the course: the reach speed, without the current",
         0,
         90,
         0,
         {480, 400, 360}},
        {"beat at 30° with a 1 kn current across the course: at 8 kn the still-water speed "
         "5 / cos 30° = 5.774 kn turns the angle by 2 atan(1 / 5.774) = 19.65° to 10.35°, and "
         "5 / cos 10.35° = 5.083 kn",
         0,
         30,
         90,
         {708.2911, 583.2416, 521.1163}},
        {"run at 175° with a 1 kn current across the course: at 8 kn 4.5 / cos 5° = 4.517 kn "
         "turns the angle by 24.97° to 150.03°, and 4.5 / cos 29.97° = 5.194 kn",
         0,
         175,
         90,
         {693.0627, 579.6302, 529.7678}},
    };
    // kLegBoat tabulates only 8, 12 and 16 kn, so each case checks three allowances.
    auto boat = TQVRBoat::Create(kLegBoat);
    for (const auto& c : cases) {
        TQVRLeg leg;
        // With a distance of 1 NM the allowance is seconds per mile. In the first case at 8 kn the
        // beat is 3600 / 720 = 5 kn; the 1 kn current makes 6 kn, and 3600 / 6 = 600 s.
        leg.Distance = 1;
        leg.Course = c.course;
        leg.WindDirection = c.windDirection;
        leg.CurrentDirection = c.currentDirection;
        // Every case uses a 1 kn current; only its direction relative to the course and the wind
        // changes.
        leg.CurrentSpeed = 1;
        TQVRCurve curve(boat->WindSpeeds());
        boat->LegCurve(leg, curve);
        for (int i = 0; i < 3; ++i) {
            // The expected allowances are written to four decimals, hence the 1e-4 tolerance.
            EXPECT_NEAR(curve.Handicaps(i), c.allowances[static_cast<size_t>(i)], 1e-4)
                << c.why << ", " << boat->WindSpeeds()[static_cast<size_t>(i)] << " kn";
        }
    }
}

TEST(ScratchCurve, DistanceWeightedMix) {
    auto boat = BoatWithAngles(42, 145);
    TQVRLeg wl;
    wl.Distance = 2;
    wl.PredefinedCurve = pdcWL;
    // A single leg with a predefined curve reproduces that curve whatever its distance. With no
    // leg wind the result has no fixed wind speed.
    auto one = boat->ScratchCurve({wl});
    EXPECT_EQ(one->GetArray(), boat->SC_WL().GetArray());
    EXPECT_EQ(one->FixedWindSpeed, 0);

    TQVRLeg beat;
    // This leg keeps the default course and wind, and its share is compared with the beat
    // allowances.
    beat.Distance = 3;
    TQVRLeg cr;
    cr.Distance = 1;
    cr.PredefinedCurve = pdcCircular;
    auto mixed = boat->ScratchCurve({beat, cr});
    for (int i = 0; i < 8; ++i) {
        // The weights are leg distance over total distance: 3 / 4 = 0.75 for the beat and 1 / 4 =
        // 0.25 for the circular curve.
        EXPECT_NEAR(mixed->Handicaps(i),
                    0.75 * boat->Beat().Handicaps(i) + 0.25 * boat->SC_CR().Handicaps(i), 1e-9);
    }
}

TEST(ScratchCurve, LegWindsMakeAConstantCurve) {
    auto boat = BoatWithAngles(42, 145);
    TQVRLeg strong;  // above the top wind speed: counts at 24 kn
    strong.Distance = 1;
    strong.WindSpeed = 30;
    strong.PredefinedCurve = pdcWL;
    TQVRLeg calm;  // no wind given: counts at the lowest wind speed
    calm.Distance = 3;
    calm.PredefinedCurve = pdcWL;
    // Once legs carry wind speeds, the result is a constant curve at the distance-weighted wind.
    auto curve = boat->ScratchCurve({strong, calm});
    EXPECT_TRUE(curve->Fixed());
    // 1 NM at 24 kn and 3 NM at 6 kn give 0.25 × 24 + 0.75 × 6 = 10.5 kn.
    EXPECT_DOUBLE_EQ(curve->FixedWindSpeed, 0.25 * 24 + 0.75 * 6);
    // Each leg's allowance is read at its own wind speed (index 7 for 24 kn, index 0 for 6 kn) and
    // then weighted. It is not read off at the mixed 10.5 kn.
    EXPECT_NEAR(curve->Values(0),
                0.25 * boat->SC_WL().Handicaps(7) + 0.75 * boat->SC_WL().Handicaps(0), 1e-9);
}

TEST(ScratchCurve, EmptyAndZeroLengthCourses) {
    auto boat = BoatWithAngles(42, 145);
    auto empty = boat->ScratchCurve({});
    // No legs at all give eight zero allowances.
    EXPECT_EQ(empty->GetArray(), TQVRArray(8, 0.0));
    EXPECT_EQ(empty->FixedWindSpeed, 0);
    TQVRLeg nothing;
    // A single leg with every field at its default, a course of no length, throws a math error
    // instead of giving zeros.
    EXPECT_THROW(boat->ScratchCurve({nothing}), EMathError);
}

TEST(BoatRanges, VelocitiesAndWindSpeeds) {
    auto boat = BoatWithAngles(42, 145);
    double fastest = 0, slowest = INFINITY;
    // The expected extremes are gathered over every velocity of every curve the boat holds.
    for (const auto& c : boat->Curves()) {
        for (int i = 0; i < c->Count(); ++i) {
            fastest = std::max(fastest, c->Velocities(i));
            slowest = std::min(slowest, c->Velocities(i));
        }
    }
    EXPECT_EQ(boat->MaxVelocity(), fastest);
    EXPECT_EQ(boat->MinVelocity(), slowest);
    // This generated boat spans 6 to 24 kn.
    EXPECT_EQ(boat->MinWS(), 6);
    EXPECT_EQ(boat->MaxWS(), 24);
}

TEST(BoatRanges, BoatWithoutCertificate) {
    TQVRBoat boat;
    // With no curves, the extremes stay at the starting values of a max and a min search.
    EXPECT_EQ(boat.MaxVelocity(), -INFINITY);
    EXPECT_EQ(boat.MinVelocity(), INFINITY);
    EXPECT_THROW(boat.MaxWS(), EQVRException);
    EXPECT_THROW(boat.MinWS(), EQVRException);
    TQVRCurve curve(DefaultWindSpeeds);
    curve.SetValues(0, 612);
    // Without wind speeds, CalculateCurve and LegCurve return without touching the curve, as the
    // 612 kept in the first entry shows.
    boat.CalculateCurve(90, curve);
    TQVRLeg leg;
    boat.LegCurve(leg, curve);
    EXPECT_EQ(curve.Values(0), 612) << "nothing to compute: unchanged";
    EXPECT_THROW(boat.Polar(10), EQVRException);
    // For the same empty boat, Polar throws but CalculateHandicap returns infinity.
    EXPECT_EQ(boat.CalculateHandicap(90, 10), INFINITY);

    boat.SetWindSpeeds(DefaultWindSpeeds);  // wind speeds but no angle tables
    // Once wind speeds exist but the angle tables do not, CalculateCurve throws instead of leaving
    // the curve alone.
    EXPECT_THROW(boat.CalculateCurve(90, curve), EQVRException);
    EXPECT_THROW(boat.Polar(10), EQVRException);
}

}  // namespace
}  // namespace qvr
