/*
 * Turns a boat's handicap curves into a polar table and writes it as text for one of four readers.
 * MakeBoatPolarTable asks the engine for an allowance at every 5 degrees and each certificate wind
 * speed, turns it into knots, ramps speeds below the beat angle down to 0 and drops wind speeds
 * with no speed at all. WritePolarFile then hands the table either to the grid writer, whose
 * formats differ only in corner cell, separator and line end, or to the per-wind pairs writer. The
 * table's vectors are parallel by wind index.
 */
#include "certificates/polar_files.h"

#include <algorithm>
#include <cmath>

#include "certificates/catalogue.h"
#include "certificates/export_text.h"
#include "engine/boat.h"
#include "engine/errors.h"
#include "engine/text.h"

namespace qvr {
namespace {

// Gives 37 angles, 0 to 180 inclusive.
constexpr int kAngleStepDegrees = 5;

// 0 for an allowance that gives no speed (0 where a curve is missing, +inf off the table).
double SpeedOfAllowance(double secondsPerMile) {
    // An allowance in seconds per mile becomes knots: 450 s/NM gives 3600 / 450 = 8 kn; zero,
    // negative, NaN or infinite allowances give 0.
    return secondsPerMile > 0 && std::isfinite(secondsPerMile) ? 3600 / secondsPerMile : 0;
}

// Rounds with halves away from zero before PatternText trims, so 7.50 kn prints as 7.5 and an
// angle of 45.0 as 45.
std::string Knots(double speed) { return PatternText(RoundToStep(speed, 2), 2); }
std::string Degrees(double angle) { return PatternText(RoundToStep(angle, 1), 1); }

// One table: a first cell, the wind speeds across, one row per angle.
std::string WriteTable(const BoatPolarTable& table, const std::string& corner, char separator,
                       const char* lineEnd) {
    std::string text = corner;
    // Header row: the corner text, then each wind speed as a whole number, all joined by the
    // format's separator.
    for (int knots : table.WindKnots) text += separator + std::to_string(knots);
    text += lineEnd;
    for (size_t a = 0; a < table.AnglesDegrees.size(); ++a) {
        text += Degrees(table.AnglesDegrees[a]);
        // Speeds is indexed by wind first, so a row takes index a from every wind's vector.
        for (const auto& speeds : table.Speeds) text += separator + Knots(speeds[a]);
        text += lineEnd;
    }
    return text;
}

// One line per wind speed: the speed, then angle and boat speed pairs with the optimum beat and
// run angles in their places; an optimum angle that rounds onto a tabulated one replaces it.
std::string WritePairs(const BoatPolarTable& table) {
    std::string text;
    for (size_t w = 0; w < table.WindKnots.size(); ++w) {
        std::vector<std::pair<double, double>> points;
        for (size_t a = 0; a < table.AnglesDegrees.size(); ++a) {
            points.emplace_back(table.AnglesDegrees[a], table.Speeds[w][a]);
        }
        for (auto [angle, speed] : {std::pair{table.BeatDegrees[w], table.BeatKnots[w]},
                                    std::pair{table.RunDegrees[w], table.RunKnots[w]}}) {
            // Tabulated angles are whole multiples of 5, so the exact comparison matches only when
            // the optimum rounds onto one: a beat of 45.04 degrees replaces the 45 point, while
            // 42.3 is added beside it. The speed stays the one computed at the unrounded angle.
            const double rounded = RoundToStep(angle, 1);
            std::erase_if(points, [&](const auto& p) { return p.first == rounded; });
            points.emplace_back(rounded, speed);
        }
        std::stable_sort(points.begin(), points.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        // Each line holds the wind speed, then tab-separated angle and speed pairs in ascending
        // angle order, and ends in a line feed.
        text += std::to_string(table.WindKnots[w]);
        for (const auto& [angle, speed] : points)
            text += '\t' + Degrees(angle) + '\t' + Knots(speed);
        text += '\n';
    }
    return text;
}

}  // namespace

// The order matches PolarFileFormat, since PolarFileFormatNamed casts a name's index straight to
// the enum.
const std::vector<std::string_view>& PolarFileFormatNames() {
    static const std::vector<std::string_view> names = {"qtvlm", "opencpn", "predictwind", "csv"};
    return names;
}

std::optional<PolarFileFormat> PolarFileFormatNamed(std::string_view name) {
    const auto& names = PolarFileFormatNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (SameText(names[i], name)) return static_cast<PolarFileFormat>(i);
    }
    return std::nullopt;
}

BoatPolarTable MakeBoatPolarTable(TQVRBoat& boat) {
    BoatPolarTable table;
    for (int a = 0; a <= 180; a += kAngleStepDegrees) table.AnglesDegrees.push_back(a);
    TQVRPolars polars(boat);
    const auto& windSpeeds = boat.WindSpeeds();
    for (size_t i = 0; i < windSpeeds.size(); ++i) {
        const int ws = windSpeeds[i];
        auto speedAt = [&](double twa) {
            return SpeedOfAllowance(boat.CalculateHandicap(twa, ws, polars));
        };
        speedAt(0);  // raises the engine's error when the boat has no angle tables
        const double beat = boat.BeatAngles->Values(static_cast<int>(i));
        const double run = boat.RunAngles->Values(static_cast<int>(i));
        const double beatSpeed = speedAt(beat);
        std::vector<double> speeds;
        for (double twa : table.AnglesDegrees) {
            // Below the beat angle the speed is a straight line to 0: with a 40 degree beat at 6
            // kn, 20 degrees gives 6 * 20 / 40 = 3 kn.
            speeds.push_back(twa < beat ? beatSpeed * twa / beat : speedAt(twa));
        }
        // A dropped wind speed leaves WindKnots shorter than boat.WindSpeeds(), while BeatAngles
        // and RunAngles are still read with the boat's own index i.
        if (std::all_of(speeds.begin(), speeds.end(), [](double s) { return s == 0; })) continue;
        table.WindKnots.push_back(ws);
        table.Speeds.push_back(std::move(speeds));
        table.BeatDegrees.push_back(beat);
        table.BeatKnots.push_back(beatSpeed);
        table.RunDegrees.push_back(run);
        table.RunKnots.push_back(speedAt(run));
    }
    // Raised when every wind speed was dropped, or the boat has none.
    if (table.WindKnots.empty()) {
        throw EQVRException("The certificate gives no boat speeds: there is no polar to write");
    }
    return table;
}

// QtVlm and OpenCPN differ only in the corner text; Csv uses commas and carriage return plus line
// feed; a value outside the enum gives empty text.
std::string WritePolarFile(const BoatPolarTable& table, PolarFileFormat format) {
    switch (format) {
        case PolarFileFormat::QtVlm:
            return WriteTable(table, "TWA\\TWS", ';', "\n");
        case PolarFileFormat::OpenCPN:
            return WriteTable(table, "twa/tws", ';', "\n");
        case PolarFileFormat::PredictWind:
            return WritePairs(table);
        case PolarFileFormat::Csv:
            return WriteTable(table, "TWA/TWS", ',', "\r\n");
    }
    return {};
}

}  // namespace qvr
