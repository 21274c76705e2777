/*
 * Keeps a curve's allowances (seconds per nautical mile) over the wind speeds of its shared list,
 * reading each as a velocity of 3600 over the allowance. Velocity and wind questions are answered
 * through two cubic splines built on demand: velocity over wind speed, and wind speed over
 * velocity. Changed drops both splines, so any edit rebuilds them on next use. Check confirms that
 * velocity rises with wind, first cheaply through RisesClearly and otherwise by walking the
 * velocity spline; ApproximateWind bisects on InterpolateVelocity and calls Check before giving
 * up.
 */
#include "engine/curve.h"

#include <cmath>
#include <limits>

#include "engine/errors.h"
#include "engine/float_checks.h"
#include "engine/number_format.h"

namespace qvr {
namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The far node that makes the velocity spline level off above the top wind speed.
constexpr double kFarWindSpeed = 10000;
}  // namespace

void TQVRCurve::Changed() {
    FWCoefs.Clear();
    FVCoefs.Clear();
    TQVRBase::Changed();
}

double TQVRCurve::Velocities(int Index) const {
    const double h = Handicaps(Index);
    // Example: 450 s/NM reads as 8 kn; a zero allowance reads as an infinite speed.
    return h == 0 ? kInfinity : 3600 / h;
}

void TQVRCurve::SetVelocities(int Index, double Value) {
    SetHandicaps(Index, Value == 0 ? kInfinity : 3600 / Value);
}

bool TQVRCurve::Fixed() const {
    const double first = Values(0);
    for (double v : FValues) {
        // A NaN value compares unequal, so a curve holding one is never fixed.
        if (!(v == first)) return false;
    }
    return true;
}

bool TQVRCurve::Monotonic() const {
    for (int i = 1; i < Count(); ++i) {
        if (!(Velocities(i) >= Velocities(i - 1))) return false;
    }
    return true;
}

void TQVRCurve::BuildVelocitySpline() const {
    const size_t n = FValues.size();
    if (n > WindSpeeds().size()) throw EQVRException("Invalid index");
    std::vector<double> x(n + 2), y(n + 2);
    // An ordinary curve starts at the origin: no wind, no speed.
    x[0] = 0;
    // For wind speeds of 6, 8 and 10 kn the nodes are x = 0, 6, 8, 10, 10000; a flat curve starts
    // at its own velocity, so its spline stays level down to zero wind.
    y[0] = Fixed() ? Velocities(0) : 0.0;
    for (size_t i = 0; i < n; ++i) {
        x[i + 1] = WindSpeeds()[i];
        y[i + 1] = Velocities(static_cast<int>(i));
        // A zero allowance gives an infinite velocity, which the spline cannot take.
        if (!std::isfinite(y[i + 1])) {
            throw EInvalidOp("Invalid floating point operation: curve \"" + FFileCode +
                             "\" has the allowance " + FloatToStr(FValues[i]) + " at " +
                             std::to_string(WindSpeeds()[i]) + " kn");
        }
    }
    x[n + 1] = kFarWindSpeed;
    y[n + 1] = y[n];
    FVCoefs = CubicSpline::Build(std::move(x), std::move(y));
}

bool TQVRCurve::RisesClearly(double from, double to) const {
    const size_t n = FValues.size();
    if (n > WindSpeeds().size()) return false;
    // The nodes of BuildVelocitySpline for a curve that is not flat; a curve has a dozen.
    constexpr size_t kOnStack = 32;
    // Too many nodes, or more values than wind speeds, gives false, which only sends Check on to
    // the full walk.
    if (n + 2 > kOnStack) return false;
    // The zeroed arrays leave the origin node at (0, 0), as for a non-flat curve, which is the
    // only kind Check asks about.
    double x[kOnStack] = {}, y[kOnStack] = {};
    for (size_t i = 0; i < n; ++i) {
        x[i + 1] = WindSpeeds()[i];
        y[i + 1] = Velocities(static_cast<int>(i));
    }
    x[n + 1] = kFarWindSpeed;
    y[n + 1] = y[n];
    return CubicSpline::RisesClearly(x, y, n + 2, from, to, 0.01);
}

double TQVRCurve::InterpolateWind(double AVelocity) const {
    if (FWCoefs.Empty()) {
        const size_t n = FValues.size();
        if (n > WindSpeeds().size()) throw EQVRException("Invalid index");
        std::vector<double> x(n + 1), y(n + 1);
        for (size_t i = 0; i < n; ++i) {
            x[i + 1] = Velocities(static_cast<int>(i));
            y[i + 1] = WindSpeeds()[i];
        }
        FWCoefs = CubicSpline::Build(std::move(x), std::move(y));
    }
    return FWCoefs.Evaluate(AVelocity);
}

double TQVRCurve::ApproximateWind(double AVelocity) const {
    if (WindSpeeds().empty()) throw EQVRException("Invalid index");
    double lo = WindSpeeds().front();
    double hi = WindSpeeds().back();
    // Maximum() is the largest allowance, so a velocity at or below its speed gives the lowest
    // wind, and one at or above the fastest speed gives the highest.
    if (!(AVelocity > Divide(3600, Maximum()))) return lo;
    if (!(AVelocity < Divide(3600, Minimum()))) return hi;

    double mid = (lo + hi) / 2;
    double v = InterpolateVelocity(mid);
    int steps = 0;
    while (!(std::fabs(AVelocity - v) <= Epsilon)) {
        // A NaN velocity counts as too fast.
        if (v > AVelocity || std::isnan(v)) {
            hi = mid;
        } else {
            lo = mid;
        }
        mid = (lo + hi) / 2;
        v = InterpolateVelocity(mid);
        ++steps;
        if (steps > MaxIterations) {
            // A curve that is not monotonic reports its own error instead of the plain No
            // Solution.
            Check();
            throw EQVRException("No Solution");
        }
    }
    return mid;
}

void TQVRCurve::Check() const {
    if (Fixed()) return;
    if (WindSpeeds().empty()) throw EQVRException("Invalid index");
    if (!Monotonic()) throw Exception("Curve is not monotonic");
    // The walk steps in whole hundredths of a knot: wind speeds from 6 to 20 give 1401 points,
    // each of which must be strictly faster than the one before.
    const int first = 100 * WindSpeeds().front();
    const int last = 100 * WindSpeeds().back();
    // A spline that clearly rises all the way passes without being built and walked step by step;
    // any other is walked, and where it fails is found exactly.
    if (RisesClearly(first / 100.0, last / 100.0)) return;
    if (FVCoefs.Empty()) BuildVelocitySpline();
    double previous = -kInfinity;
    size_t interval = 0;
    for (int k = first; k <= last; ++k) {
        const double w = k / 100.0;
        const double v = FVCoefs.EvaluateFrom(interval, w);
        if (!(v > previous)) {
            throw Exception("Curve spline is not monotonic at W=" + FormatFixed(w, 2, 5) +
                            ", V=" + FormatFixed(v, 2));
        }
        previous = v;
    }
}

}  // namespace qvr
