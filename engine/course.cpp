// The boat's polars and course curves: boat speed over true wind angle per wind speed, the
// allowance at any angle, the curve of a leg (with current) and the constructed-course curve.
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/boat.h"
#include "engine/errors.h"
#include "engine/float_checks.h"
#include "engine/number_format.h"
#include "engine/race_document.h"

namespace qvr {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

double CosDeg(double degrees) { return std::cos(degrees * (std::numbers::pi / 180)); }
double SinDeg(double degrees) { return std::sin(degrees * (std::numbers::pi / 180)); }

// A true wind angle into 0..180: below 0 add 360, then above 180 take 360 minus it, each once.
double Fold(double twa) {
    // Example: -30 becomes 330 then 30; 200 becomes 160. An angle below -360 stays negative, since
    // each step runs once.
    if (twa < 0) twa += 360;
    if (twa > 180) twa = 360 - twa;
    return twa;
}

}  // namespace

// A folded true wind angle and the cosines its beat and run allowances take, each worked out once
// for all the wind speeds of a curve.
struct THeading {
    // Each cosine is computed on its first call only, so an angle that lies between the optimum
    // angles at every wind speed computes neither.
    explicit THeading(double twa) : TWA(twa) {}
    double Beat() {
        if (!haveBeat) beat = CosDeg(TWA), haveBeat = true;
        return beat;
    }
    double Run() {
        if (!haveRun) run = CosDeg(180 - TWA), haveRun = true;
        return run;
    }
    const double TWA;

private:
    double beat = 0, run = 0;
    bool haveBeat = false, haveRun = false;
};

double InterpolatePolar(const std::vector<double>& Angles, const std::vector<double>& Speeds,
                        double TWA) {
    size_t k = 0;
    // k becomes the index of the first angle not below TWA; a NaN angle leaves k at 0. Angles must
    // ascend for this search to find the bracket.
    if (!std::isnan(TWA)) {
        while (k < Angles.size() && !(TWA <= Angles[k])) ++k;
    }
    if (k >= Angles.size()) throw Exception("Incorrect x value \"" + FloatToStr(TWA) + "\"");
    // The window is points k-2 to k+1, clamped to the array: with six angles and TWA between
    // Angles[2] and Angles[3], k is 3 and points 1 to 4 are used; at or below Angles[0], only
    // points 0 and 1 are used.
    const size_t lo = k >= 2 ? k - 2 : 0;
    const size_t hi = std::min(k + 1, Angles.size() - 1);
    double sum = 0;
    for (size_t p = lo; p <= hi; ++p) {
        double term = Speeds[p];
        for (size_t q = lo; q <= hi; ++q) {
            if (q == p) continue;
            const double denominator = Angles[p] - Angles[q];
            // A repeated angle in the window drops the term of each of its points.
            if (denominator == 0) {
                term = 0;
                break;
            }
            term *= (TWA - Angles[q]) / denominator;
        }
        sum += term;
    }
    return sum;
}

void TQVRBoat::RequireAngleTables() const {
    // Both tables stay null until a certificate is read.
    if (!BeatAngles || !RunAngles) {
        throw EQVRException("The boat has no beat and gybe angles: no certificate was read");
    }
}

size_t TQVRBoat::PolarIndex(int TWS) const {
    // Starting at size() marks no match; the loop runs on past a match, so the last equal wind
    // speed wins.
    size_t index = WindSpeeds().size();
    for (size_t i = 0; i < WindSpeeds().size(); ++i) {
        if (WindSpeeds()[i] == TWS) index = i;
    }
    if (index == WindSpeeds().size()) {
        throw EQVRException(std::to_string(TWS) + " is an invalid wind speed");
    }
    return index;
}

TQVRPolar TQVRBoat::Polar(int TWS) {
    TQVRPolars polars(*this);
    return PolarAt(PolarIndex(TWS), polars);
}

const TQVRPolar& TQVRPolars::Of(int TWS) {
    // Polars are kept by wind-speed index, so each is built once per computation.
    const size_t index = boat_.PolarIndex(TWS);
    for (const auto& [i, polar] : built_) {
        if (i == index) return polar;
    }
    TQVRPolar polar = boat_.PolarAt(index, *this);
    built_.emplace_back(index, std::move(polar));
    return built_.back().second;
}

TQVRCurve& TQVRPolars::Beat() {
    // The pointer saves the name search Curve makes on each call; the first call creates the curve
    // if the dictionary lacks it.
    if (!beat_) beat_ = &boat_.Beat();
    return *beat_;
}

TQVRCurve& TQVRPolars::Run() {
    if (!run_) run_ = &boat_.Run();
    return *run_;
}

TQVRCurve* TQVRPolars::Reach(int AWindAngle) {
    for (const auto& [angle, curve] : reaches_) {
        if (angle == AWindAngle) return curve;
    }
    reaches_.emplace_back(AWindAngle, boat_.Reach(AWindAngle));
    return reaches_.back().second;
}

TQVRPolar TQVRBoat::PolarAt(size_t i, TQVRPolars& polars) {
    RequireAngleTables();
    const int ii = static_cast<int>(i);
    const double beta = BeatAngles->Values(ii);
    const double gamma = RunAngles->Values(ii);
    const double vb = polars.Beat().Velocities(ii);
    const double vr = polars.Run().Velocities(ii);
    TQVRPolar polar;
    polar.Angles.reserve(WindAngles().size() + 4);
    polar.Speeds.reserve(WindAngles().size() + 4);
    auto add = [&](double angle, double speed) {
        polar.Angles.push_back(angle);
        polar.Speeds.push_back(speed);
    };
    // Beat and run points turn a velocity made good into a speed along the sailed direction; the
    // points 2° outside the optimum angles keep the same velocity made good.
    add(beta - 2, Divide(vb, CosDeg(beta - 2)));
    // Example: vb of 5 kn at beta 40° gives 5/cos40 ≈ 6.53 kn there and 5/cos38 ≈ 6.35 kn at 38°.
    add(beta, Divide(vb, CosDeg(beta)));
    for (int angle : WindAngles()) {
        // Only angles strictly between the optimum angles are taken, so the polar's angles ascend
        // as InterpolatePolar needs; being from WindAngles, each gets a curve from Reach.
        if (beta < angle && angle < gamma) add(angle, polars.Reach(angle)->Velocities(ii));
    }
    // Example: vr of 6 kn at gamma 150° gives about 6.93 kn at 150° and 6.80 kn at 152°.
    add(gamma, Divide(vr, CosDeg(180 - gamma)));
    add(gamma + 2, Divide(vr, CosDeg(180 - (gamma + 2))));
    return polar;
}

double TQVRBoat::HandicapAt(THeading& heading, size_t i, TQVRPolars& polars) {
    RequireAngleTables();
    const int ii = static_cast<int>(i);
    const double TWA = heading.TWA;
    // Inside the beat angle the boat sails the optimum angle, so the allowance per mile of course
    // is the beat allowance times the wind component: 700 s/NM at 30° gives about 606. A NaN angle
    // lands here too.
    if (TWA <= BeatAngles->Values(ii) || std::isnan(TWA)) {
        return polars.Beat().Handicaps(ii) * heading.Beat();
    }
    if (TWA >= RunAngles->Values(ii)) return polars.Run().Handicaps(ii) * heading.Run();
    // Between the optimum angles the allowance is one hour over the polar's boat speed, so 7.2 kn
    // gives 500 s/NM.
    const TQVRPolar& polar = polars.Of(WindSpeeds()[i]);
    return Divide(3600, InterpolatePolar(polar.Angles, polar.Speeds, TWA));
}

double TQVRBoat::CalculateHandicap(double TWA, int WS) {
    TQVRPolars polars(*this);
    return CalculateHandicap(TWA, WS, polars);
}

double TQVRBoat::CalculateHandicap(double TWA, int WS, TQVRPolars& Polars) {
    THeading heading(Fold(TWA));
    // The first wind speed equal to WS is used; when none matches, the result is +infinity and no
    // angle table is touched.
    for (size_t i = 0; i < WindSpeeds().size(); ++i) {
        if (WindSpeeds()[i] == WS) return HandicapAt(heading, i, Polars);
    }
    return kInfinity;
}

void TQVRBoat::CalculateCurve(double TWA, TQVRCurve& ACurve) {
    TQVRPolars polars(*this);
    CalculateCurve(TWA, ACurve, polars);
}

void TQVRBoat::CalculateCurve(double TWA, TQVRCurve& ACurve, TQVRPolars& Polars) {
    THeading heading(Fold(TWA));
    for (size_t i = 0; i < WindSpeeds().size(); ++i) {
        ACurve.SetHandicaps(static_cast<int>(i), HandicapAt(heading, i, Polars));
    }
}

void TQVRBoat::LegCurve(const TQVRLeg& Leg, TQVRCurve& ACurve) {
    TQVRPolars polars(*this);
    LegCurve(Leg, ACurve, polars);
}

void TQVRBoat::LegCurve(const TQVRLeg& Leg, TQVRCurve& ACurve, TQVRPolars& Polars) {
    const double twa0 = Leg.WindDirection - Leg.Course;
    CalculateCurve(twa0, ACurve, Polars);
    // A zero, negative or NaN current speed leaves the plain curve.
    if (!(Leg.CurrentSpeed > 0)) return;

    // The current along the course adds to the boat's speed; across it, it turns the apparent
    // course and so the angle to the wind.
    const double delta = Leg.CurrentDirection - Leg.Course;
    const double cx = Leg.CurrentSpeed * CosDeg(delta);
    const double cy = Leg.CurrentSpeed * SinDeg(delta);
    for (size_t i = 0; i < WindSpeeds().size(); ++i) {
        const int ii = static_cast<int>(i);
        const double v = ACurve.Velocities(ii);
        // a is the angle by which the cross current turns the apparent course at boat speed v; the
        // wind angle moves by twice it. Example: v of 6 kn with a 1 kn current straight across
        // gives cx ≈ 0 and a ≈ 9.46°, so a 60° angle becomes about 41.1°.
        const double a = std::atan2(cy, v) * (180 / std::numbers::pi);
        const double twa = Fold(twa0 - 2 * a);
        if (twa <= BeatAngles->Values(ii) || std::isnan(twa)) {
            // In the beat and run zones the along-course current adds to the velocity made good
            // before it becomes speed at the new angle; in the reach zone the allowance is read
            // from the polar at the new angle.
            ACurve.SetVelocities(ii, Divide(Polars.Beat().Velocities(ii) + cx, CosDeg(twa)));
        } else if (twa >= RunAngles->Values(ii)) {
            ACurve.SetVelocities(ii, Divide(Polars.Run().Velocities(ii) + cx, CosDeg(180 - twa)));
        } else {
            const TQVRPolar& polar = Polars.Of(WindSpeeds()[i]);
            ACurve.SetHandicaps(ii,
                                Divide(3600, InterpolatePolar(polar.Angles, polar.Speeds, twa)));
        }
    }
}

std::unique_ptr<TQVRCurve> TQVRBoat::ScratchCurve(const TQVRLegData& Legs) {
    // The total distance gives the weights; any leg with a wind speed turns the whole result into
    // a constant curve.
    double d = 0;
    bool anyWind = false;
    for (const TQVRLeg& leg : Legs) {
        d += leg.Distance;
        anyWind = anyWind || leg.WindSpeed != 0;
    }
    auto result = std::make_unique<TQVRCurve>(_FWindSpeeds);
    // The legs share the boat's polars: each is built once for the whole course.
    TQVRPolars polars(*this);
    for (const TQVRLeg& leg : Legs) {
        TQVRCurve c(_FWindSpeeds);
        if (leg.PredefinedCurve == pdcWL) {
            c.SetFromArray(SC_WL().GetArray());
        } else if (leg.PredefinedCurve == pdcCircular) {
            c.SetFromArray(SC_CR().GetArray());
        } else {
            LegCurve(leg, c, polars);
        }
        if (anyWind) {
            // A leg's wind counts within the boat's range: 0 (not given) at the lowest speed.
            const double w = std::max(std::min(leg.WindSpeed, MaxWS()), MinWS());
            const double h = Divide(3600, c.InterpolateVelocity(w));
            const double share = Divide(h * leg.Distance, d);
            for (int i = 0; i < result->Count(); ++i) {
                // The same share goes to every wind speed, which keeps the result flat.
                result->SetHandicaps(i, result->Handicaps(i) + share);
            }
            result->FixedWindSpeed += Divide(w * leg.Distance, d);
        } else {
            for (size_t i = 0; i < WindSpeeds().size(); ++i) {
                const int ii = static_cast<int>(i);
                result->SetHandicaps(
                    ii, result->Handicaps(ii) + Divide(c.Handicaps(ii) * leg.Distance, d));
            }
        }
    }
    return result;
}

double TQVRBoat::MaxVelocity() const {
    double result = -kInfinity;
    for (const auto& curve : FCurves) {
        for (double h : curve->GetArray()) {
            // Allowances that are zero, negative or NaN are skipped, so no velocity comes out
            // infinite or negative.
            if (h > 0 && 3600 / h > result) result = 3600 / h;
        }
    }
    return result;
}

double TQVRBoat::MinVelocity() const {
    double result = kInfinity;
    for (const auto& curve : FCurves) {
        for (double h : curve->GetArray()) {
            if (h > 0 && 3600 / h < result) result = 3600 / h;
        }
    }
    return result;
}

double TQVRBoat::MaxWS() const {
    if (WindSpeeds().empty()) throw EQVRException("The boat has no wind speeds");
    return WindSpeeds().back();
}

double TQVRBoat::MinWS() const {
    if (WindSpeeds().empty()) throw EQVRException("The boat has no wind speeds");
    return WindSpeeds().front();
}

}  // namespace qvr
