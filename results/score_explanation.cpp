/*
 * Explains one boat's corrected time by scoring a copy of the race and reading the module's
 * numbers back. FindRaceBoat turns a command-line argument into a boat position. ExplainScore
 * copies the race element, scores it, and fills a ScoreExplanation from the boat, its scoring
 * curve and the scratch boat. It ends with the branch and formula that match how the corrected
 * time was computed. ExplainLegs rebuilds each leg's curve on a constructed course, and
 * ImpliedWindReason says how the implied wind was reached or why it saturated.
 */
#include "results/score_explanation.h"

#include <cmath>

#include "engine/errors.h"
#include "engine/float_checks.h"
#include "engine/number_format.h"
#include "engine/race.h"
#include "engine/race_document.h"
#include "engine/text.h"
#include "engine/types.h"
#include "results/sha256.h"
#include "results/wind_sweep.h"

namespace qvr {
namespace {

constexpr double SecondsPerHour = 3600;
// A cap in s/NM on the scratch allowance.
constexpr double NoAllowance = 9999;

// Folds a wind-minus-course angle into 0..180: -90 becomes 270 and then 90, and 200 becomes 160.
double Fold(double twa) {
    if (twa < 0) twa += 360;
    if (twa > 180) twa = 360 - twa;
    return twa;
}

std::string Knots(double value) { return FloatToStr(RoundHalfAway(value, 5)) + " kn"; }

std::string LabelOf(TQVRRace& race, size_t i) {
    const TQVRBoat& b = race.Boats(static_cast<int>(i));
    return RaceBoatLabel(b.SailNo, b.YachtName, i);
}

// The legs' curves as ScratchCurve mixes them, one by one.
std::vector<LegExplanation> ExplainLegs(TQVRBoat& boat, const TQVRLegData& legs) {
    // The first pass gets the total distance and whether any leg gives a wind speed. Both decide
    // how every leg's contribution is formed.
    double d = 0;
    bool anyWind = false;
    for (const TQVRLeg& leg : legs) {
        d += leg.Distance;
        anyWind = anyWind || leg.WindSpeed != 0;
    }
    std::vector<LegExplanation> result;
    for (const TQVRLeg& leg : legs) {
        LegExplanation& e = result.emplace_back();
        e.DistanceNM = leg.Distance;
        e.CourseDegrees = leg.Course;
        e.WindDirectionDegrees = leg.WindDirection;
        e.TrueWindAngleDegrees = Fold(leg.WindDirection - leg.Course);
        e.WindSpeedKnots = leg.WindSpeed;
        e.Share = Divide(leg.Distance, d);
        TQVRCurve c(boat.WindSpeeds());
        // A leg on a predefined curve takes the boat's stored WL or CR curve. Any other leg gets a
        // curve built from its true wind angle.
        if (leg.PredefinedCurve == pdcWL) {
            c.SetFromArray(boat.SC_WL().GetArray());
            e.CurveSource = std::string("WL (") + PredefinedCurveNames[pdcWL] + ")";
        } else if (leg.PredefinedCurve == pdcCircular) {
            c.SetFromArray(boat.SC_CR().GetArray());
            e.CurveSource = std::string("CR (") + PredefinedCurveNames[pdcCircular] + ")";
        } else {
            boat.LegCurve(leg, c);
            e.CurveSource = "true wind angle";
        }
        e.Allowances = c.GetArray();
        if (anyWind) {
            // The leg's wind is clamped into the boat's range, so a leg wind above MaxWS uses
            // MaxWS.
            const double w = std::max(std::min(leg.WindSpeed, boat.MaxWS()), boat.MinWS());
            e.WindUsedKnots = w;
            // 3600 divided by the curve's speed in knots is seconds per mile. At 6 kn, 600 s/NM on
            // a 2 NM leg of 10 NM gives 120.
            e.Contributions.push_back(
                Divide(Divide(SecondsPerHour, c.InterpolateVelocity(w)) * leg.Distance, d));
        } else {
            // Without leg winds, each allowance is weighted by the leg's share of the distance.
            for (double h : e.Allowances) e.Contributions.push_back(Divide(h * leg.Distance, d));
        }
    }
    return result;
}

std::string ImpliedWindReason(const TQVRBoat& boat, const TQVRCurve& curve, double velocity) {
    // A failed implied-wind search takes precedence over any other explanation.
    if (!boat.attErrorMessage.empty()) return "not found: " + boat.attErrorMessage;
    if (curve.Fixed()) {
        return "the legs give wind speeds, so the course curve is flat and stands for their "
               "distance-weighted wind " +
               Knots(curve.FixedWindSpeed);
    }
    // Allowances are seconds per mile, so the largest one is the slowest speed: 900 s/NM is 4 kn.
    const double slowest = SecondsPerHour / curve.Maximum();
    const double fastest = SecondsPerHour / curve.Minimum();
    // The negated comparisons send a NaN velocity to the lowest-wind branch.
    if (!(velocity > slowest)) {
        return "saturated at the lowest wind speed: " + Knots(velocity) +
               " is not faster than the curve's slowest speed " + Knots(slowest);
    }
    if (!(velocity < fastest)) {
        return "saturated at the highest wind speed: " + Knots(velocity) +
               " is not slower than the curve's fastest speed " + Knots(fastest);
    }
    return "the wind at which the curve's speed is " + Knots(velocity) +
           " (found to 0.00001 kn, rounded to 5 decimals)";
}

std::string Seconds(double value) { return FloatToStr(ExportedSeconds(value)); }

}  // namespace

size_t FindRaceBoat(pugi::xml_node race, const std::string& numberOrSailNo) {
    const std::vector<pugi::xml_node> boats = ChildrenNamed(race.child("boats"), "boat");
    const std::string_view wanted = Trim(numberOrSailNo);
    int number = 0;
    // An argument made only of digits is a position from 1, so "3" gives index 2. A digits-only
    // sail number is therefore taken as a position. If TryStrToInt rejects the digits, the
    // argument is searched as a sail number instead.
    if (!wanted.empty() && wanted.find_first_not_of("0123456789") == std::string_view::npos &&
        TryStrToInt(wanted, number)) {
        if (number < 1 || static_cast<size_t>(number) > boats.size()) {
            throw Exception("--boat " + std::string(wanted) + ": the race has " +
                            std::to_string(boats.size()) + " boats");
        }
        return static_cast<size_t>(number - 1);
    }
    for (size_t i = 0; i < boats.size(); ++i) {
        // Certificates are parsed one at a time, so an unreadable one raises before any later boat
        // is tried.
        const auto boat = TQVRBoat::Create(boats[i].attribute("rms").value());
        // Boats with an empty sail number are skipped, and the first trimmed, case-insensitive
        // match wins.
        if (!boat->SailNo.empty() && SameText(Trim(boat->SailNo), wanted)) return i;
    }
    throw Exception("--boat " + std::string(wanted) + ": no boat of the race has that sail number");
}

ScoreExplanation ExplainScore(pugi::xml_node raceNode, size_t index) {
    pugi::xml_document copy;
    // Scoring runs on a copy, which leaves raceNode unchanged.
    copy.append_copy(raceNode);
    TQVRRace race(copy.document_element());
    if (index >= static_cast<size_t>(race.Count())) {
        throw Exception("the race has no boat " + std::to_string(index + 1));
    }
    ScoreExplanation x;
    x.Race = ReadRaceHeading(raceNode, race);
    race.Score();

    TQVRBoat& boat = race.Boats(static_cast<int>(index));
    const TQVRCurve& curve = *boat.ScoreCurve();
    x.Index = index;
    x.Label = LabelOf(race, index);
    x.SailNo = boat.SailNo;
    x.YachtName = boat.YachtName;
    x.YClass = boat.YClass;
    x.CertNo = boat.CertNo;
    x.BIN = boat.BIN;
    x.NatAuth = boat.NatAuth;
    x.CType = boat.CType;
    // The first ten characters of the formatted time are the date.
    if (boat.IssueDate != 0) x.IssueDate = FormatStartTime(boat.IssueDate).substr(0, 10);
    const pugi::xml_node element = ChildrenNamed(raceNode.child("boats"), "boat")[index];
    // The hash is taken over the original element's stored certificate text, not the parsed
    // certificate.
    x.CertificateSha256 = Sha256Hex(element.attribute("rms").value());

    x.Course = CourseText(race.FileCode);
    x.WindSpeeds = boat.WindSpeeds();
    x.ScoringAllowances = curve.GetArray();
    // A flat curve is reported only on a constructed course whose curve is fixed at a non-zero
    // wind.
    x.FlatCurve = !race.Predefined() && curve.Fixed() && curve.FixedWindSpeed != 0;
    if (!race.Predefined()) x.Legs = ExplainLegs(boat, race.Legs);

    const double d = race.Distance();
    x.Finish = ClassifyFinish(race.StartTime, boat.FinishTime);
    x.ElapsedSeconds = ElapsedSeconds(race.StartTime, boat.FinishTime);
    x.DistanceNM = d;
    x.VelocityKnots = boat.Velocity;
    x.ImpliedWindKnots = boat.ImpliedWind;
    x.ImpliedWindReason = ImpliedWindReason(boat, curve, boat.Velocity);

    const double w = race.RaceWind();
    x.RaceWindKnots = w;
    for (int i = 0; i < race.Count(); ++i) {
        // The first boat whose implied wind is within Epsilon of the race wind is named as the one
        // that set it.
        if (std::fabs(race.Boats(i).ImpliedWind - w) < Epsilon) {
            x.RaceWindBoat = LabelOf(race, static_cast<size_t>(i));
            break;
        }
    }
    const size_t s = static_cast<size_t>(race.Scratch());
    const TQVRCurve& cs = *race.Boats(race.Scratch()).ScoreCurve();
    x.ScratchBoat = LabelOf(race, s);
    // The module keeps the allowances only for common wind; they are recomputed as it made them.
    x.Allowance = Divide(SecondsPerHour, curve.InterpolateVelocity(w));
    // The scratch allowance is capped at NoAllowance.
    x.ScratchAllowance = std::min(NoAllowance, Divide(SecondsPerHour, cs.InterpolateVelocity(w)));

    x.CorrectedSeconds = boat.CorrectedSeconds;
    x.CorrectedTime = FormatCorrectedTime(boat.CorrectedSeconds);
    x.Warning = boat.attWarning;
    x.Error = boat.attErrorMessage;

    const std::string D = FloatToStr(d), E = Seconds(x.ElapsedSeconds);
    const std::string result = " = " + Seconds(x.CorrectedSeconds);
    // The formula is E − R(D × own) + R(D × scratch), where R is RoundHalfAway. With E 3600, D 5,
    // own 600 and scratch 550, it gives 3600 − 3000 + 2750 = 3350.
    const auto timeOnDistance = [&](double own, double scratch) {
        return E + " − R(" + D + " × " + FloatToStr(own) + ") + R(" + D + " × " +
               FloatToStr(scratch) + ") = " + E + " − " + FloatToStr(RoundHalfAway(d * own)) +
               " + " + FloatToStr(RoundHalfAway(d * scratch)) + result;
    };
    // Common wind always uses the time-on-distance formula at the race wind.
    if (!race.UseBoatIW) {
        x.Branch = "common wind: own and scratch allowance at the race wind";
        x.Formula = timeOnDistance(x.Allowance, x.ScratchAllowance);
        return x;
    }
    const double iw = boat.ImpliedWind;
    const int top = static_cast<int>(boat.WindSpeeds().size()) - 1;
    double computed = 0;
    // When the implied wind saturates, the highest or lowest wind-speed column of both curves is
    // used.
    if (std::fabs(iw - boat.MaxWS()) < Epsilon) {
        x.Branch =
            "individual wind, saturated at the highest wind speed: time on distance with "
            "the allowances there";
        x.Formula = timeOnDistance(curve.Values(top), cs.Values(top));
        computed = x.ElapsedSeconds - RoundHalfAway(d * curve.Values(top)) +
                   RoundHalfAway(d * cs.Values(top));
    } else if (std::fabs(iw - boat.MinWS()) < Epsilon) {
        x.Branch =
            "individual wind, saturated at the lowest wind speed: time on distance with "
            "the allowances there";
        x.Formula = timeOnDistance(curve.Values(0), cs.Values(0));
        computed =
            x.ElapsedSeconds - RoundHalfAway(d * curve.Values(0)) + RoundHalfAway(d * cs.Values(0));
    }
    // computed is 0 here when no saturated branch was taken, and the formula is then the scratch
    // boat's time at this boat's implied wind.
    if (computed == 0) {
        const double v = cs.InterpolateVelocity(iw);
        x.Branch =
            "individual wind: the scratch boat's time over the distance at this boat's "
            "implied wind";
        x.Formula = "R(3600 / " + FloatToStr(v) + " × " + D + ")" + result;
    }
    return x;
}

}  // namespace qvr
