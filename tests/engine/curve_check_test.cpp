// The curve check passes a spline that clearly rises without walking it step by step: its verdict,
// and the message of a failure, must stay those of the walk over every 0.01 kn.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "engine/boat.h"
#include "engine/curve.h"
#include "engine/errors.h"
#include "engine/number_format.h"
#include "engine/spline.h"
#include "tests/support/error_of.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

using testing::ErrorOf;

// The velocity spline's nodes, as the curve builds them for a curve that is not flat.
void Nodes(const TQVRCurve& c, std::vector<double>& x, std::vector<double>& y) {
    x = {0};
    y = {0};
    for (int i = 0; i < c.Count(); ++i) {
        x.push_back(c.WindSpeeds()[static_cast<size_t>(i)]);
        y.push_back(c.Velocities(i));
    }
    x.push_back(10000);
    y.push_back(y.back());
}

// The check as a walk of the spline over every hundredth of a knot.
std::string WalkedCheck(const TQVRCurve& c) {
    return ErrorOf([&] {
        if (c.Fixed()) return;
        if (!c.Monotonic()) throw Exception("Curve is not monotonic");
        std::vector<double> x, y;
        Nodes(c, x, y);
        const CubicSpline spline = CubicSpline::Build(x, y);
        double previous = -std::numeric_limits<double>::infinity();
        size_t interval = 0;
        for (int k = 100 * c.WindSpeeds().front(); k <= 100 * c.WindSpeeds().back(); ++k) {
            const double w = k / 100.0;
            const double v = spline.EvaluateFrom(interval, w);
            if (!(v > previous)) {
                throw Exception("Curve spline is not monotonic at W=" + FormatFixed(w, 2, 5) +
                                ", V=" + FormatFixed(v, 2));
            }
            previous = v;
        }
    });
}

TQVRCurve FromVelocities(const std::vector<double>& velocities, const TWSArray& speeds) {
    TQVRCurve c(speeds);
    for (size_t i = 0; i < velocities.size(); ++i) {
        c.SetVelocities(static_cast<int>(i), velocities[i]);
    }
    return c;
}

TEST(CurveCheck, DecidesAsTheWalkDoes) {
    std::vector<TQVRCurve> curves;
    // Every curve of a synthetic fleet, awkward boats among them.
    for (int i = 0; i < 150; ++i) {
        const auto boat = TQVRBoat::Create(
            fleetgen::ToJsonRecord(fleetgen::MakeBoat(static_cast<uint64_t>(i % 2 + 1), i)));
        for (const auto& curve : boat->Curves()) curves.push_back(*curve);
    }
    // Curves that level off by ever smaller steps, where the spline may dip or all but stop.
    const TWSArray speeds = ExtendedWindSpeeds;
    for (double rise : {0.5, 1e-2, 1e-4, 1e-6, 1e-8, 1e-10, 1e-12, 1e-14, 1e-16, 0.0}) {
        for (size_t at = 1; at < speeds.size(); ++at) {
            std::vector<double> v = {4, 5.5, 6.5, 7.2, 7.7, 8.0, 8.2, 8.3};
            for (size_t i = at; i < v.size(); ++i) v[i] = v[at - 1] + rise * (i - at + 1);
            curves.push_back(FromVelocities(v, speeds));
        }
    }
    // Random rising tables, some of them steep, some nearly flat.
    std::mt19937_64 random(14);
    std::uniform_real_distribution<double> step(0, 1), scale(-6, 1);
    for (int n = 0; n < 400; ++n) {
        std::vector<double> v = {3 + 3 * step(random)};
        const double size = std::pow(10, scale(random));
        while (v.size() < speeds.size()) v.push_back(v.back() + size * step(random) * step(random));
        curves.push_back(FromVelocities(v, speeds));
    }

    int failing = 0;
    for (const TQVRCurve& c : curves) {
        const std::string walked = WalkedCheck(c);
        ASSERT_EQ(ErrorOf([&] { c.Check(); }), walked) << c.ToCSV();
        failing += walked != "no error";
    }
    // The cases include failures of both kinds, and many more that pass.
    EXPECT_GT(failing, 20);
    EXPECT_GT(static_cast<int>(curves.size()) - failing, 1000);
}

TEST(CurveCheck, ClearRisesAreFoundFromTheNodes) {
    const std::vector<double> x = {0, 6, 8, 10, 12, 14, 16, 20, 24, 10000};
    // Rising steadily: clear.
    std::vector<double> y = {0, 5, 5.8, 6.4, 6.9, 7.3, 7.6, 8.0, 8.2, 8.2};
    EXPECT_TRUE(CubicSpline::RisesClearly(x, y, 6, 24, 0.01));
    // Level between two nodes: the spline cannot rise clearly there.
    y[3] = y[2];
    EXPECT_FALSE(CubicSpline::RisesClearly(x, y, 6, 24, 0.01));
    EXPECT_TRUE(CubicSpline::RisesClearly(x, y, 10, 24, 0.01)) << "only the part asked for counts";
    // Nodes the spline cannot be built from say nothing.
    y[3] = NAN;
    EXPECT_FALSE(CubicSpline::RisesClearly(x, y, 6, 24, 0.01));
    y[3] = 6.4;
    std::vector<double> unsorted = x;
    std::swap(unsorted[2], unsorted[3]);
    EXPECT_FALSE(CubicSpline::RisesClearly(unsorted, y, 6, 24, 0.01));
}

}  // namespace
}  // namespace qvr
