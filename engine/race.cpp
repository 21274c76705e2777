#include "engine/race.h"

#include <cmath>

#include "engine/errors.h"
#include "engine/float_checks.h"
#include "engine/number_format.h"
#include "engine/types.h"

namespace qvr {
namespace {

constexpr double HoursPerDay = 24;
constexpr double MinutesPerHour = 60;
constexpr double SecondsPerMinute = 60;
constexpr double SecondsPerHour = 3600;
// Starting value of the search for the lowest allowance at the race's wind.
constexpr double NoAllowance = 9999;
constexpr int ImpliedWindDecimals = 5;

struct PendingAttr {
    pugi::xml_node node;
    const char* name;
    std::string value;
};

// Adds where a reading error stands ("leg 2", "boat 2") to its message, keeping its kind: a
// conversion error, or the certificate reader's general error.
template <class F>
auto InContext(const std::string& where, F&& read) {
    try {
        return read();
    } catch (const EConvertError& e) {
        throw EConvertError(e.Message() + " in " + where);
    } catch (const Exception& e) {
        if (e.KindName() != "Exception") throw;
        throw Exception(e.Message() + " in " + where);
    }
}

}  // namespace

std::string BoatLabel(const TQVRBoat& boat, size_t index) {
    std::string label = boat.SailNo;
    if (!boat.YachtName.empty()) label += (label.empty() ? "" : " ") + boat.YachtName;
    return label.empty() ? "boat " + std::to_string(index + 1) : label;
}

TQVRRace::TQVRRace(pugi::xml_node ANode) : FNode(ANode) {
    int index = 0;
    for (pugi::xml_node node : ChildrenNamed(ANode.child("boats"), "boat")) {
        ++index;
        FBoats.push_back(
            InContext("boat " + std::to_string(index), [&] { return CreateBoatFromNode(node); }));
    }
    index = 0;
    for (pugi::xml_node node : ChildrenNamed(ANode.child("legs"), "leg")) {
        ++index;
        Legs.push_back(InContext("leg " + std::to_string(index), [&] { return ReadLeg(node); }));
    }
    FDistance = InContext("race", [&] { return ReadDistance(ANode.attribute("distance")); });
    StartTime = AttrToDateTime(ANode.attribute("start"), 0);
    const pugi::xml_attribute type = ANode.attribute("type");
    FileCode = RaceTypeToFileCode(type ? type.value() : "0");
    UseBoatIW = TextToBoolean(ANode.attribute("useboatiw").value());
}

double TQVRRace::Distance() const {
    if (Predefined()) return FDistance;
    double sum = 0;
    for (const TQVRLeg& leg : Legs) sum += leg.Distance;
    return sum;
}

void TQVRRace::Score() {
    size_t current = FBoats.size();
    try {
        ScoreBoats(current);
    } catch (Exception& e) {
        if (current >= FBoats.size()) throw;
        // The failure belongs to one boat: say which, keeping its kind and message.
        const TQVRBoat& boat = *FBoats[current];
        e.Amend(" (" + BoatLabel(boat, current) + ")");
        throw;
    }
}

void TQVRRace::ScoreBoats(size_t& current) {
    BoatIWUsed = UseBoatIW;
    if (FBoats.empty()) throw EQVRException("The race has no boats");
    const double d = Distance();
    const TDateTime s = StartTime;

    // Scoring curves, velocities and implied winds.
    for (auto& boat : FBoats) {
        current = static_cast<size_t>(&boat - FBoats.data());
        boat->SetScoreCurve(nullptr);
        if (Predefined()) {
            boat->SetScoreCurve(&boat->Curve(FileCode));
        } else {
            boat->SetScoreCurve(boat->ScratchCurve(Legs));
        }
        const TQVRCurve& c = *boat->ScoreCurve();
        boat->Velocity = Divide(d, (boat->FinishTime - s) * HoursPerDay);
        try {
            const bool fixed = c.Fixed();
            if (fixed) BoatIWUsed = false;
            boat->ImpliedWind =
                fixed ? c.FixedWindSpeed
                      : RoundHalfAway(c.ApproximateWind(boat->Velocity), ImpliedWindDecimals);
            try {
                c.Check();
            } catch (const Exception& e) {
                // A curve that cannot be trusted is a warning, not a failure; anything else
                // raised while checking (an arithmetic fault) is the boat's error.
                if (e.KindName() != "Exception") throw;
                boat->attWarning = e.Message();
            }
        } catch (const std::exception& e) {
            boat->attError = "true";
            boat->attErrorMessage = DescribeError(e);
        }
    }

    // The race's wind: the highest implied wind, set onto a boat's range end within Epsilon.
    double w = 0;
    for (auto& boat : FBoats) {
        current = static_cast<size_t>(&boat - FBoats.data());
        double x = boat->ImpliedWind >= w ? boat->ImpliedWind : w;
        if (std::fabs(x - boat->MinWS()) < Epsilon) x = boat->MinWS();
        if (std::fabs(x - boat->MaxWS()) < Epsilon) x = boat->MaxWS();
        w = x;
    }

    // Allowances at the race's wind; the lowest makes the scratch boat (the earlier on a tie).
    double m = NoAllowance;
    size_t scratch = 0;
    for (size_t i = 0; i < FBoats.size(); ++i) {
        current = i;
        TQVRBoat& boat = *FBoats[i];
        boat.QVR_TOD = Divide(SecondsPerHour, boat.ScoreCurve()->InterpolateVelocity(w));
        if (boat.QVR_TOD < m) {
            m = boat.QVR_TOD;
            scratch = i;
        }
    }
    const TQVRCurve& cs = *FBoats[scratch]->ScoreCurve();
    FRaceWind = w;
    FScratch = static_cast<int>(scratch);

    // Corrected times, in the scratch boat's time.
    for (auto& boat : FBoats) {
        current = static_cast<size_t>(&boat - FBoats.data());
        const TQVRCurve& ci = *boat->ScoreCurve();
        const double elapsed =
            (boat->FinishTime - s) * HoursPerDay * MinutesPerHour * SecondsPerMinute;
        if (UseBoatIW) {
            boat->QVR_TOD = 0;
            boat->CorrectedSeconds = 0;
            if (std::fabs(boat->ImpliedWind - boat->MinWS()) < Epsilon) {
                boat->ImpliedWind = boat->MinWS();
                boat->CorrectedSeconds =
                    elapsed - RoundHalfAway(d * ci.Values(0)) + RoundHalfAway(d * cs.Values(0));
            }
            if (std::fabs(boat->ImpliedWind - boat->MaxWS()) < Epsilon) {
                boat->ImpliedWind = boat->MaxWS();
                // The top index comes from this boat's wind speeds, for the scratch curve too.
                const int n = static_cast<int>(boat->WindSpeeds().size());
                boat->CorrectedSeconds = elapsed - RoundHalfAway(d * ci.Values(n - 1)) +
                                         RoundHalfAway(d * cs.Values(n - 1));
            }
            if (boat->CorrectedSeconds == 0) {
                boat->CorrectedSeconds = RoundHalfAway(
                    Divide(SecondsPerHour, cs.InterpolateVelocity(boat->ImpliedWind)) * d);
            }
        } else {
            boat->CorrectedSeconds =
                elapsed - RoundHalfAway(d * boat->QVR_TOD) + RoundHalfAway(m * d);
        }
        const double limit = CorrectedSecondsLimit(s, boat->FinishTime);
        if (!(std::fabs(boat->CorrectedSeconds) <= limit)) {
            throw Exception("the corrected time " + FloatToStr(boat->CorrectedSeconds) +
                            " s is beyond " +
                            (limit == SaneCorrectedSeconds ? "ten years" : "any date") +
                            ": the race's distance or the boat's times cannot be right");
        }
    }

    current = FBoats.size();
    WriteResults();
}

void TQVRRace::WriteResults() {
    // Every value is formatted before the first attribute is set, so a failure leaves the
    // document as it was.
    std::vector<PendingAttr> pending;
    if (FNode) {
        pending.push_back({FNode, "QVRModuleVersion", QVRModuleVersion});
        pending.push_back({FNode, "boatiwused", BoatIWUsed ? "true" : "false"});
    }
    for (const auto& boat : FBoats) {
        if (!boat->Node()) continue;
        for (auto& [name, value] : boat->ResultAttributes()) {
            pending.push_back({boat->Node(), name, std::move(value)});
        }
    }
    for (const PendingAttr& a : pending) SetAttr(a.node, a.name, a.value);
}

std::vector<std::pair<const char*, std::string>> TQVRBoat::ResultAttributes() const {
    return {{"warning", attWarning},
            {"error", attError},
            {"errorMessage", attErrorMessage},
            {"impliedWind", FloatToStr(ImpliedWind)},
            {"velocity", FloatToStr(Velocity)},
            {"correctedTime", FormatCorrectedTime(CorrectedSeconds)},
            {"correctedSeconds", FloatToStr(CorrectedSeconds)},
            {"constructedCourseVector", FScoreCurve ? FScoreCurve->ToCSV() : ""}};
}

void TQVRBoat::WriteResult() const {
    if (!FNode) return;
    for (const auto& [name, value] : ResultAttributes()) SetAttr(FNode, name, value);
}

}  // namespace qvr
