/*
 * Builds a race document for a synthetic fleet: race header, legs for the constructed kinds, and
 * one result per boat whose finish comes from that boat's own curve. Legs are copied into engine
 * leg data so each boat's scratch curve covers the course; the predefined kind has no legs and
 * uses the windward/leeward curve over a fixed distance. The records are then written out as
 * indented XML.
 */
#include <cmath>
#include <sstream>

#include "engine/boat.h"
#include "engine/datetime.h"
#include "engine/race_document.h"
#include "engine/race_file.h"
#include "tools/fleetgen/fleet.h"

namespace qvr::fleetgen {

std::string RaceDocument(uint64_t seed, int boats, RaceKind kind) {
    RaceRecords records;
    const TDateTime start = *TryEncodeDate(2024, 6, 15) + *TryEncodeTime(13, 5, 0, 0);
    records.Race.Start = start;
    records.Race.Name = "Synthetic race " + std::to_string(seed);
    // Predefined races are type 1; every other kind is type 0.
    records.Race.Type = kind == RaceKind::Predefined ? 1 : 0;
    records.Race.UseBoatIW = kind == RaceKind::BoatIW;
    double distance = 0;
    if (kind == RaceKind::Predefined) {
        distance = 8.4;
        records.Race.Distance = distance;
    } else {
        // Beat, run, two reaches, beat, and a windward/leeward leg: wind from 0 degrees.
        const double legs[][3] = {{2.0, 0, 0},   {2.0, 180, 0}, {1.5, 60, 0},
                                  {1.5, 300, 0}, {2.0, 10, 0},  {1.2, 0, 1}};
        const double winds[] = {9, 11, 12, 12, 14, 13};
        for (size_t i = 0; i < 6; ++i) {
            LegRecord leg;
            leg.Distance = legs[i][0];
            leg.Course = legs[i][1];
            leg.WindDirection = 0;
            if (kind == RaceKind::LegWinds) leg.WindSpeed = winds[i];
            leg.PredefinedCourse = static_cast<int>(legs[i][2]);
            records.Legs.push_back(leg);
            // The six legs sum to 10.2 NM, the distance every allowance is multiplied by.
            distance += legs[i][0];
        }
    }
    // Absent leg fields become zero; for the predefined kind no legs were added, so this stays
    // empty.
    TQVRLegData legs;
    for (const LegRecord& l : records.Legs) {
        TQVRLeg leg;
        leg.Distance = l.Distance.value_or(0);
        leg.Course = l.Course.value_or(0);
        leg.WindDirection = l.WindDirection.value_or(0);
        leg.WindSpeed = l.WindSpeed.value_or(0);
        leg.PredefinedCurve = static_cast<TQVRPredefinedCurve>(l.PredefinedCourse.value_or(0));
        legs.push_back(leg);
    }
    for (int i = 0; i < boats; ++i) {
        const std::string rms = ToJsonRecord(MakeBoat(seed, i));
        const auto boat = TQVRBoat::Create(rms);
        // Each boat sails its course as if in 8 to 14 knots of wind, or, on a course whose legs
        // give the wind, up to 12 % off its allowance.
        const double form = std::fmod(i * 2.618, 6.0);
        std::unique_ptr<TQVRCurve> course =
            kind == RaceKind::Predefined ? nullptr : boat->ScratchCurve(legs);
        const TQVRCurve& curve = course ? *course : boat->SC_WL();
        // A fixed curve's value is scaled by up to 12 % (form/50); otherwise 3600 over speed in
        // knots gives seconds per mile.
        const double allowance = curve.Fixed() ? curve.Values(0) * (1 + form / 50)
                                               : 3600 / curve.InterpolateVelocity(8 + form);
        // For example, 600 s/NM over 10.2 NM gives 6120 s.
        const double elapsedSeconds = std::round(allowance * distance);
        ResultRecord result;
        // The date-time counts in days, hence the division by 86400 seconds.
        result.Finish = start + elapsedSeconds / 86400;
        result.RMS = rms;
        records.Results.push_back(std::move(result));
    }
    pugi::xml_document doc;
    WriteRaceDocument(records, doc);
    std::ostringstream out;
    doc.save(out, "  ");
    return out.str();
}

}  // namespace qvr::fleetgen
