/*
 * Checks TQVRCurve, whose allowances in seconds per nautical mile and velocities in knots are two
 * views of one table, with velocity = 3600 / allowance. The tests cover the Fixed and Monotonic
 * tests and the velocity spline over wind speed with its inverse. They also cover the wind implied
 * by a velocity and the curve check with its messages. The last test checks that a change to a
 * curve is seen by later interpolation.
 */
#include "engine/curve.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/errors.h"
#include "engine/number_format.h"
#include "tests/support/error_of.h"

namespace qvr {
namespace {

using testing::ErrorOf;

// SetFromArray fills the allowances; the curve's wind speeds come from the second argument.
TQVRCurve MakeCurve(const TQVRArray& allowances, const TWSArray& speeds = DefaultWindSpeeds) {
    TQVRCurve c(speeds);
    c.SetFromArray(allowances);
    return c;
}

// The velocities are 4, 5, 6, 6.67, 7.2, 7.5 and 7.83 kn, strictly rising.
const TQVRArray kOrdinary = {900, 720, 600, 540, 500, 480, 460};
// Tabulated velocities rise (4, 6, 6.02, 8, ...) but the spline overshoots after 8 kn and dips.
const TQVRArray kSplineDips = {900, 600, 3600 / 6.02, 450, 3600 / 8.1, 3600 / 8.2, 3600 / 8.3};

TEST(TQVRCurve, AllowanceAndVelocity) {
    TQVRCurve c(TWSArray{6, 8, 10});
    c.SetHandicaps(0, 600);
    // 3600 / 600 = 6 kn.
    EXPECT_EQ(c.Velocities(0), 6);
    c.SetVelocities(1, 0);
    // A velocity of 0 means an infinite allowance, and the velocity read back stays 0.
    EXPECT_EQ(c.Handicaps(1), INFINITY);
    EXPECT_EQ(c.Velocities(1), 0);
    c.SetHandicaps(2, 0);
    EXPECT_EQ(c.Velocities(2), INFINITY);
    // Index 3 is past the three wind speeds.
    EXPECT_THROW(c.Velocities(3), EQVRException);
}

TEST(TQVRCurve, FixedAndMonotonic) {
    EXPECT_TRUE(MakeCurve({600, 600, 600}).Fixed());
    EXPECT_TRUE(MakeCurve({600}).Fixed());
    EXPECT_FALSE(MakeCurve({600, 600.0000001}).Fixed());
    // NaN entries never compare equal, so the curve is not fixed.
    EXPECT_FALSE(MakeCurve({NAN, NAN}).Fixed());
    // Fixed throws on an empty curve, while Monotonic below accepts one.
    EXPECT_THROW(MakeCurve({}).Fixed(), EQVRException);

    EXPECT_TRUE(MakeCurve(kOrdinary).Monotonic());
    EXPECT_TRUE(MakeCurve({600, 600, 500}).Monotonic()) << "equal neighbours allowed";
    // Allowances must not rise from one wind speed to the next.
    EXPECT_FALSE(MakeCurve({600, 610}).Monotonic());
    // A NaN fails the comparison with its neighbours.
    EXPECT_FALSE(MakeCurve({600, NAN, 500}).Monotonic());
    EXPECT_TRUE(MakeCurve({600}).Monotonic());
    EXPECT_TRUE(MakeCurve({}).Monotonic());
}

TEST(TQVRCurve, VelocitySplinePassesThroughTheNodes) {
    const TQVRCurve c = MakeCurve(kOrdinary);
    for (int i = 0; i < c.Count(); ++i) {
        // Each node's velocity is 3600 over its allowance.
        EXPECT_NEAR(c.InterpolateVelocity(c.WindSpeeds()[i]), 3600 / kOrdinary[i], 1e-12);
    }
    EXPECT_NEAR(c.InterpolateVelocity(0), 0, 1e-12) << "no wind, no speed";
    EXPECT_NEAR(c.InterpolateVelocity(10000), 3600.0 / 460, 1e-9) << "levels off far out";
    const double v11 = c.InterpolateVelocity(11);
    // 11 kn lies between the 10 and 12 kn nodes, so the velocity falls between 6 and 6.67 kn.
    EXPECT_GT(v11, 3600.0 / 600);
    EXPECT_LT(v11, 3600.0 / 540);
    EXPECT_TRUE(std::isnan(c.InterpolateVelocity(NAN)));
}

TEST(TQVRCurve, WindSplineIsTheInverseAtTheNodes) {
    const TQVRCurve c = MakeCurve(kOrdinary);
    for (int i = 0; i < c.Count(); ++i) {
        // Feeding a node's velocity back gives that node's wind speed.
        EXPECT_NEAR(c.InterpolateWind(c.Velocities(i)), c.WindSpeeds()[i], 1e-9);
    }
    EXPECT_NEAR(c.InterpolateWind(0), 0, 1e-12);
}

TEST(TQVRCurve, FixedCurveIsConstantEverywhere) {
    const TQVRCurve c = MakeCurve({600, 600, 600, 600, 600, 600, 600});
    for (double w : {0.0, 3.0, 11.3, 20.0, 50.0}) EXPECT_NEAR(c.InterpolateVelocity(w), 6, 1e-12);
    EXPECT_NO_THROW(c.Check());
    // A fixed curve is 6 kn at every wind. A slower speed maps to the lowest wind, 6 kn, and a
    // faster one to the highest, 20 kn.
    EXPECT_EQ(c.ApproximateWind(5), 6);
    EXPECT_EQ(c.ApproximateWind(7), 20);
}

TEST(TQVRCurve, ImpliedWindInsideAndAtTheEnds) {
    const TQVRCurve c = MakeCurve(kOrdinary);
    EXPECT_EQ(c.ApproximateWind(3600.0 / 900), 6) << "slowest tabulated speed";
    // A speed at or below the slowest tabulated one gives the lowest wind speed, and so does NaN.
    EXPECT_EQ(c.ApproximateWind(1), 6);
    EXPECT_EQ(c.ApproximateWind(NAN), 6);
    EXPECT_EQ(c.ApproximateWind(3600.0 / 460), 20) << "fastest tabulated speed";
    EXPECT_EQ(c.ApproximateWind(30), 20);
    for (double wind : {6.5, 11.3, 17.77, 19.9}) {
        const double v = c.InterpolateVelocity(wind);
        const double implied = c.ApproximateWind(v);
        // The implied wind reproduces the velocity to within Epsilon and lands within 0.001 kn of
        // the wind it came from.
        EXPECT_LE(std::fabs(c.InterpolateVelocity(implied) - v), Epsilon) << wind;
        EXPECT_NEAR(implied, wind, 1e-3) << wind;
    }
}

TEST(TQVRCurve, ImpliedWindWithoutASolution) {
    // Fastest at the lowest wind: 7 kn lies inside the tabulated speeds (4 to 7.2) but not
    // between the speeds at the range ends (7.2 and 6.92), so the bisection cannot converge; the
    // curve check says why before "No Solution" would.
    const TQVRCurve c = MakeCurve({500, 900, 800, 700, 600, 550, 520});
    EXPECT_EQ(ErrorOf([&] { c.ApproximateWind(7); }), "Exception: Curve is not monotonic");
}

TEST(TQVRCurve, ZeroMaximumIsADivisionByZero) {
    const TQVRCurve c = MakeCurve({0, 0, 0, 0, 0, 0, 0});
    EXPECT_THROW(c.ApproximateWind(5), EZeroDivide);
}

TEST(TQVRCurve, ArithmeticFaultsInTheSpline) {
    // An allowance of 0 is an infinite velocity at a node.
    EXPECT_THROW(MakeCurve({900, 0, 600, 540, 500, 480, 460}).InterpolateVelocity(7), EInvalidOp);
    // Two equal wind speeds, or a wind speed of 0, are two nodes on one abscissa.
    EXPECT_THROW(MakeCurve({900, 800}, {6, 6}).InterpolateVelocity(7), EZeroDivide);
    EXPECT_THROW(MakeCurve({900, 800}, {0, 6}).InterpolateVelocity(7), EZeroDivide);
    // Two equal velocities in the wind spline.
    EXPECT_THROW(MakeCurve({900, 900, 800}, {6, 8, 10}).InterpolateWind(5), EZeroDivide);
    // An empty curve has no nodes at all and throws its own error.
    EXPECT_THROW(MakeCurve({}).InterpolateVelocity(7), EQVRException);
}

TEST(TQVRCurve, CheckMessages) {
    EXPECT_NO_THROW(MakeCurve(kOrdinary).Check());
    EXPECT_EQ(ErrorOf([] {
                  // The third allowance rises from 720 to 750, so the velocity falls between 8 and
                  // 10 kn.
                  MakeCurve({900, 720, 750, 540, 500, 480, 460}).Check();
              }),
              "Exception: Curve is not monotonic");

    const TQVRCurve dips = MakeCurve(kSplineDips);
    // The tabulated allowances do fall, so the failure can only come from the spline.
    ASSERT_TRUE(dips.Monotonic());
    const std::string message = ErrorOf([&] { dips.Check(); });
    const std::string head = "Exception: Curve spline is not monotonic at W=";
    ASSERT_EQ(message.substr(0, head.size()), head) << message;
    // "W=%5.2f, V=%f": W in five characters with two decimals, V with two decimals.
    const std::string wText = message.substr(head.size(), 5);
    ASSERT_EQ(message.substr(head.size() + 5, 4), ", V=") << message;
    const std::string vText = message.substr(head.size() + 9);
    // W lies between 8 and 10, so it is padded to five characters, as in " 9.12", which puts the
    // point at index 2.
    ASSERT_EQ(wText[2], '.') << message;
    // Exactly two characters follow the point.
    ASSERT_EQ(vText.size() - vText.find('.'), 3u) << message;
    // The reported point is where the spline stops rising, between 8 and 10 kn.
    const double w = std::stod(wText);
    EXPECT_GT(w, 8);
    EXPECT_LT(w, 10);
    // The reported W is the first 0.01 kn step where the spline fails to rise: its value does not
    // exceed the step before, while that step still rose.
    EXPECT_LE(dips.InterpolateVelocity(w), dips.InterpolateVelocity(w - 0.01));
    EXPECT_GT(dips.InterpolateVelocity(w - 0.01), dips.InterpolateVelocity(w - 0.02));
    // V is the spline velocity at W, written to two decimals.
    EXPECT_EQ(vText, FormatFixed(dips.InterpolateVelocity(w), 2));
}

TEST(TQVRCurve, ChangeDropsTheCachedSpline) {
    TQVRCurve c = MakeCurve(kOrdinary);
    EXPECT_NEAR(c.InterpolateVelocity(12), 3600.0 / 540, 1e-12);
    EXPECT_NEAR(c.InterpolateWind(3600.0 / 540), 12, 1e-9);
    // Changing one allowance must reach both splines: 12 kn now gives 3600 / 530.
    c.SetHandicaps(3, 530);
    EXPECT_NEAR(c.InterpolateVelocity(12), 3600.0 / 530, 1e-12);
    EXPECT_NEAR(c.InterpolateWind(3600.0 / 530), 12, 1e-9);
    c.SetWindSpeeds(DefaultWindSpeeds);
    // The zero allowances left by SetWindSpeeds are infinite velocities at the nodes, which fail
    // as in the arithmetic test.
    EXPECT_THROW(c.InterpolateVelocity(12), EInvalidOp) << "all allowances 0 now";
}

}  // namespace
}  // namespace qvr
