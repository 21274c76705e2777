// A boat's polar as the files of navigation and routing programs read it: qtVlm, OpenCPN's
// weather routing, PredictWind, and a plain table for spreadsheets. The speeds are the module's
// (those the polar diagram draws) at every 5 degrees and each wind speed of the certificate; the
// writers are pure functions of the boat and write invariant numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvr {

class TQVRBoat;

enum class PolarFileFormat { QtVlm, OpenCPN, PredictWind, Csv };

// "qtvlm", "opencpn", "predictwind", "csv" (ignoring letter case); nothing for another name.
std::optional<PolarFileFormat> PolarFileFormatNamed(std::string_view name);
// The names above, in that order.
const std::vector<std::string_view>& PolarFileFormatNames();

// Boat speeds (knots) by true wind angle for each wind speed of a boat. Speeds[w][a] belongs to
// WindKnots[w] and AnglesDegrees[a]; per wind speed also the optimum beat and run angles with
// their speeds. A wind speed for which the certificate gives no speed at all is left out.
struct BoatPolarTable {
    std::vector<int> WindKnots;
    std::vector<double> AnglesDegrees;  // 0, 5, ..., 180
    std::vector<std::vector<double>> Speeds;
    std::vector<double> BeatDegrees, BeatKnots, RunDegrees, RunKnots;  // by wind speed
};

// Between the optimum beat and run angles, and beyond the run angle, the speed is the module's
// 3600 / CalculateHandicap. Closer to the wind than the beat angle the module keeps the velocity
// made good of the beat, which would make a routing program sail head to wind; there the speed
// falls in a straight line to 0 at 0 degrees, as a polar reader joins the beat point to the
// no-go point. Raises EQVRException for a boat without angle tables or without any speed.
BoatPolarTable MakeBoatPolarTable(TQVRBoat& boat);

// The file text in the format's layout (see the README for each reader).
std::string WritePolarFile(const BoatPolarTable& table, PolarFileFormat format);

}  // namespace qvr
