// Spline evaluation and implied-wind search on a synthetic eight-speed curve. The floor is a bare
// interval search and Horner evaluation over the same coefficients, with no cache check.
#include <benchmark/benchmark.h>
#include <interpolation.h>

#include <vector>

#include "engine/boat.h"
#include "tools/fleetgen/fleet.h"

namespace {

using qvr::TQVRCurve;

// Each benchmark builds its own boat from the generator's JSON record, so no cached spline or
// search state carries over from one benchmark to the next.
std::unique_ptr<qvr::TQVRBoat> Boat() {
    return qvr::TQVRBoat::Create(qvr::fleetgen::ToJsonRecord(qvr::fleetgen::MakeBoat(2, 0)));
}

// Wind speeds spread over the curve and beyond, so no branch is always taken.
std::vector<double> Winds() {
    std::vector<double> w;
    // 256 winds from 4.0 up to 4.0 + 255 × 0.09 = 26.95 kn; the table must hold exactly 256
    // entries because callers index it with i++ & 255.
    for (int k = 0; k < 256; ++k) w.push_back(4.0 + k * 0.09);
    return w;
}

void BM_InterpolateVelocity(benchmark::State& state) {
    const auto boat = Boat();
    const TQVRCurve& curve = boat->SC_WL();
    const auto winds = Winds();
    size_t i = 0;
    for (auto _ : state) {
        // i++ & 255 cycles through the 256 winds with no division, and i wrapping around stays
        // within range.
        benchmark::DoNotOptimize(curve.InterpolateVelocity(winds[i++ & 255]));
    }
}
BENCHMARK(BM_InterpolateVelocity);

void BM_AlglibSpline1dCalc(benchmark::State& state) {
    const auto boat = Boat();
    const TQVRCurve& curve = boat->SC_WL();
    // The nodes get an extra point at zero wind and one at 10000 holding the last velocity, so
    // every wind in the table falls inside the spline's domain.
    std::vector<double> x = {0}, y = {0};
    for (int i = 0; i < curve.Count(); ++i) {
        x.push_back(curve.WindSpeeds()[static_cast<size_t>(i)]);
        y.push_back(curve.Velocities(i));
    }
    x.push_back(10000);
    y.push_back(y.back());
    alglib::real_1d_array ax, ay;
    ax.setcontent(static_cast<alglib::ae_int_t>(x.size()), x.data());
    ay.setcontent(static_cast<alglib::ae_int_t>(y.size()), y.data());
    alglib::spline1dinterpolant s;
    alglib::spline1dbuildcubic(ax, ay, static_cast<alglib::ae_int_t>(x.size()), 0, 0.0, 0, 0.0, s);
    const auto winds = Winds();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(alglib::spline1dcalc(s, winds[i++ & 255]));
    }
}
BENCHMARK(BM_AlglibSpline1dCalc);

void BM_FloorSearchAndHorner(benchmark::State& state) {
    const auto boat = Boat();
    const TQVRCurve& curve = boat->SC_WL();
    curve.InterpolateVelocity(0);
    const auto spline = qvr::CubicSpline::Build(
        [&] {
            std::vector<double> x = {0};
            for (int ws : curve.WindSpeeds()) x.push_back(ws);
            x.push_back(10000);
            return x;
        }(),
        [&] {
            std::vector<double> y = {0};
            for (int i = 0; i < curve.Count(); ++i) y.push_back(curve.Velocities(i));
            y.push_back(y.back());
            return y;
        }());
    // The floor reads the nodes and the per-interval coefficients straight from the built spline,
    // so both sides evaluate the same polynomial.
    const std::vector<double>& xs = spline.Nodes();
    const std::vector<double>& cs = spline.Coefficients();
    const auto winds = Winds();
    size_t i = 0;
    for (auto _ : state) {
        const double x = winds[i++ & 255];
        // Bisection keeps xs[l] < x <= xs[r] until r = l + 1; e.g. xs = {0, 6, 8, 10, 10000} and x
        // = 7: m = 2 (8 >= 7, r = 2), then m = 1 (6 < 7, l = 1), so interval 1. A wind that equals
        // a node lands in the interval to its left.
        size_t l = 0, r = xs.size() - 1;
        while (l != r - 1) {
            const size_t m = (l + r) / 2;
            if (xs[m] >= x) {
                r = m;
            } else {
                l = m;
            }
        }
        const double t = x - xs[l];
        // Each interval stores four coefficients in a row, and Horner's form evaluates c0 + c1·t +
        // c2·t² + c3·t³ with t measured from the interval's left node.
        const double* c = &cs[4 * l];
        benchmark::DoNotOptimize(c[0] + t * (c[1] + t * (c[2] + t * c[3])));
    }
}
BENCHMARK(BM_FloorSearchAndHorner);

void BM_Check(benchmark::State& state) {
    const auto boat = Boat();
    const TQVRCurve& curve = boat->SC_WL();
    for (auto _ : state) curve.Check();  // 1801 evaluations over 6..24 kn
}
BENCHMARK(BM_Check);

void BM_ApproximateWind(benchmark::State& state) {
    const auto boat = Boat();
    const TQVRCurve& curve = boat->SC_WL();
    std::vector<double> speeds;
    // The targets are velocities the curve itself gives at 64 winds from 6.1 to 23.74 kn, so each
    // search has a speed the curve reaches; & 63 cycles through them.
    for (int k = 0; k < 64; ++k) speeds.push_back(curve.InterpolateVelocity(6.1 + k * 0.28));
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(curve.ApproximateWind(speeds[i++ & 63]));
}
BENCHMARK(BM_ApproximateWind);

// Building the spline after a change: what a freshly read boat pays on its first evaluation.
void BM_BuildVelocitySpline(benchmark::State& state) {
    const auto boat = Boat();
    TQVRCurve& curve = boat->SC_WL();
    for (auto _ : state) {
        // Changed before every evaluation makes each iteration pay for the rebuild plus one
        // evaluation at 11 kn, not a cached lookup.
        curve.Changed();
        benchmark::DoNotOptimize(curve.InterpolateVelocity(11));
    }
}
BENCHMARK(BM_BuildVelocitySpline);

void BM_ReadJsonRecord(benchmark::State& state) {
    const std::string record = qvr::fleetgen::ToJsonRecord(qvr::fleetgen::MakeBoat(2, 0));
    // The same generated boat is read as a JSON record here and as a legacy line below, so the two
    // timings differ only in the input format.
    for (auto _ : state) benchmark::DoNotOptimize(qvr::TQVRBoat::Create(record));
}
BENCHMARK(BM_ReadJsonRecord);

void BM_ReadLegacyLine(benchmark::State& state) {
    const std::string line = qvr::fleetgen::ToLegacyLine(qvr::fleetgen::MakeBoat(2, 0));
    for (auto _ : state) benchmark::DoNotOptimize(qvr::TQVRBoat::Create(line));
}
BENCHMARK(BM_ReadLegacyLine);

}  // namespace
