// Shared value types and constant tables of the scoring engine.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace qvr {

using TWSArray = std::vector<int32_t>;     // wind speeds, knots, ascending
using TWAArray = std::vector<int32_t>;     // true wind angles, degrees, ascending
using TQVRArray = std::vector<double>;     // one value per wind speed
using TReal1DArray = std::vector<double>;  // spline tables

// Wind speeds of certificates of velocity-prediction years up to 2023, and the seven columns of
// the legacy fixed-width text.
inline const TWSArray DefaultWindSpeeds = {6, 8, 10, 12, 14, 16, 20};
// Wind speeds of certificates of velocity-prediction year 2024 and later.
inline const TWSArray ExtendedWindSpeeds = {6, 8, 10, 12, 14, 16, 20, 24};
// The highest wind speed a certificate may tabulate, knots: far above any sailing breeze, low
// enough that a curve's spline and picture over it stay small.
inline constexpr int32_t MaxWindSpeed = 100;
// A wind-speed list as the tables of one boat share it: never changed once made.
using TWSList = std::shared_ptr<const TWSArray>;
// The list as a shared one; the two tables above and the empty list are shared constants.
TWSList ShareWindSpeeds(const TWSArray& speeds);

// True wind angles at which certificates tabulate reaching allowances.
inline const TWAArray DefaultWindAngles = {52, 60, 75, 90, 110, 120, 135, 150};

// Wind and speed tolerance of the engine, knots.
inline constexpr double Epsilon = 0.00001;

// The version of the scoring module whose behaviour this engine reproduces; written into every
// scored race document.
inline constexpr const char* QVRModuleVersion = "1.4.0.10";

}  // namespace qvr
