// A performance curve: time allowances (s/NM) by wind speed, read also as velocities (kn), with a
// cubic spline of velocity over wind speed between and beyond the tabulated speeds and its inverse,
// the implied wind. The splines are built on first use and dropped by every change of the data.
#pragma once

#include "engine/spline.h"
#include "engine/wind_values.h"

namespace qvr {

class TQVRCurve : public TQVRBase {
public:
    using TQVRBase::TQVRBase;

    // Bisection steps of ApproximateWind after the first midpoint.
    static constexpr int MaxIterations = 100;

    void Changed() override;

    double Handicaps(int Index) const { return Values(Index); }
    void SetHandicaps(int Index, double Value) { SetValues(Index, Value); }
    // 3600 / allowance; +inf for an allowance of 0.
    double Velocities(int Index) const;
    // Stores 3600 / Value; +inf for a velocity of 0.
    void SetVelocities(int Index, double Value);

    // Every allowance equals the first exactly. An empty curve raises "Invalid index".
    bool Fixed() const;
    // Every velocity at least the one before it.
    bool Monotonic() const;

    // Spline velocity (kn) at a wind speed (kn).
    double InterpolateVelocity(double AWind) const {
        if (FVCoefs.Empty()) BuildVelocitySpline();
        return FVCoefs.Evaluate(AWind);
    }
    // Spline wind speed (kn) at a velocity (kn).
    double InterpolateWind(double AVelocity) const;
    // The implied wind of an achieved velocity, within the tabulated wind range. Raises
    // EQVRException "No Solution" when the bisection does not converge (after Check, which may
    // raise its own message first).
    double ApproximateWind(double AVelocity) const;
    // Raises the general error "Curve is not monotonic", or "Curve spline is not monotonic at ..."
    // for the first 0.01 kn step where the spline does not rise.
    void Check() const;

    // The wind speed a constant constructed-course curve stands for; 0 otherwise.
    double FixedWindSpeed = 0;

private:
    void BuildVelocitySpline() const;
    // The velocity spline rises clearly between the two wind speeds (CubicSpline::RisesClearly).
    bool RisesClearly(double from, double to) const;

    mutable CubicSpline FVCoefs;
    mutable CubicSpline FWCoefs;
};

}  // namespace qvr
