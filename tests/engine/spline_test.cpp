// Our evaluation of the unpacked coefficient table must give ALGLIB's own values to the last bit.
#include "engine/spline.h"

#include <gtest/gtest.h>
#include <interpolation.h>

#include <cmath>

#include "engine/errors.h"

namespace qvr {
namespace {

TEST(CubicSpline, SameValuesAsTheLibrary) {
    // The node sets have uneven spacing, a far last node at 10000 and a short set, and the last
    // one is the two-node minimum.
    const std::vector<std::vector<double>> xs = {
        {0, 6, 8, 10, 12, 14, 16, 20, 10000},
        {0, 6, 8, 10, 12, 14, 16, 20, 24, 10000},
        {0, 4.1, 5.3, 6.2, 6.9, 7.3},
        {0, 1},
    };
    for (const auto& x : xs) {
        std::vector<double> y(x.size());
        // The first value is 0 and the others are 3 + sqrt(x + i); for example x = 6 at i = 1
        // gives 3 + sqrt(7).
        for (size_t i = 0; i < x.size(); ++i) y[i] = i == 0 ? 0 : 3 + std::sqrt(x[i] + i);
        // The last value copies the one before it, so the final interval (20 to 10000 in the first
        // set) joins two equal values.
        y.back() = y[y.size() - 2];
        const CubicSpline s = CubicSpline::Build(x, y);

        alglib::real_1d_array ax, ay;
        ax.setcontent(static_cast<alglib::ae_int_t>(x.size()), x.data());
        ay.setcontent(static_cast<alglib::ae_int_t>(y.size()), y.data());
        alglib::spline1dinterpolant reference;
        // The reference gets the same nodes and values in the same order, so both splines have the
        // same intervals; both end conditions are passed as type 0.
        alglib::spline1dbuildcubic(ax, ay, static_cast<alglib::ae_int_t>(x.size()), 0, 0.0, 0, 0.0,
                                   reference);
        // The probes cover points outside the range on both sides, both ends, and a point just
        // inside the first node.
        std::vector<double> probes = {-5, 0, 1e-9, 25, 9999.5, 10000, 20000};
        // Each node and the nearest double on each side of it, where the choice of interval
        // changes.
        for (double xi : x)
            probes.insert(probes.end(),
                          {xi, std::nextafter(xi, -1e300), std::nextafter(xi, 1e300)});
        // 2401 points, 0.01 apart, from 0 to 24.
        for (int k = 0; k <= 2400; ++k) probes.push_back(k / 100.0);
        for (double p : probes) {
            // Exact equality, not a tolerance, because the values must match bit for bit.
            ASSERT_EQ(s.Evaluate(p), alglib::spline1dcalc(reference, p)) << "at " << p;
        }
    }
}

TEST(CubicSpline, NodesInAnyOrder) {
    // Build sorts the nodes and keeps each value with its node, so 5 still maps to 2.
    const CubicSpline s = CubicSpline::Build({10, 0, 5}, {3, 0, 2});
    EXPECT_EQ(s.Nodes(), (std::vector<double>{0, 5, 10}));
    EXPECT_NEAR(s.Evaluate(5), 2, 1e-12);
}

TEST(CubicSpline, BadNodes) {
    // The repeated node 1 makes an interval of zero width.
    EXPECT_THROW(CubicSpline::Build({0, 1, 1}, {0, 1, 2}), EZeroDivide);
    EXPECT_THROW(CubicSpline::Build({0, 1}, {0, INFINITY}), EInvalidOp);
    EXPECT_THROW(CubicSpline::Build({0, NAN}, {0, 1}), EInvalidOp);
    EXPECT_THROW(CubicSpline::Build({0}, {0}), EInvalidOp) << "one node makes no spline";
    const CubicSpline s = CubicSpline::Build({0, 1}, {0, 1});
    // Evaluate rejects a non-finite argument.
    EXPECT_THROW(s.Evaluate(INFINITY), EInvalidOp);
}

}  // namespace
}  // namespace qvr

namespace qvr {
namespace {

TEST(CubicSpline, FollowingAnAscendingRunGivesTheSameValues) {
    const CubicSpline s = CubicSpline::Build({0, 6, 8, 10, 12, 14, 16, 20, 24, 10000},
                                             {0, 4, 5.5, 6.4, 7, 7.4, 7.7, 8, 8.2, 8.2});
    // The interval index is carried from call to call while x rises from -1 to 30; the final jump
    // to 20000 checks a move across many intervals at once.
    size_t interval = 0;
    for (int k = -100; k <= 3000; ++k) {
        const double x = k / 100.0;
        ASSERT_EQ(s.EvaluateFrom(interval, x), s.Evaluate(x)) << x;
    }
    ASSERT_EQ(s.EvaluateFrom(interval, 20000), s.Evaluate(20000));
}

}  // namespace
}  // namespace qvr
