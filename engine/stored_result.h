// Whether a result stored in a race file can be one the module wrote: a corrected time within
// ten years and an implied wind that is a wind speed. Anything else (negative, not a
// number, an infinity, zero or beyond that range) came from a damaged or forged file and is treated
// as no valid result: shown as missing and not ranked.
#pragma once

#include <cmath>

namespace qvr {

inline constexpr double MaxStoredResultSeconds = 10 * 366 * 86400.0;
inline constexpr double MaxStoredImpliedWindKnots = 1000;

inline bool IsSaneCorrectedSeconds(double seconds) {
    return std::isfinite(seconds) && seconds > 0 && seconds <= MaxStoredResultSeconds;
}

inline bool IsSaneImpliedWind(double knots) {
    return std::isfinite(knots) && knots > 0 && knots <= MaxStoredImpliedWindKnots;
}

}  // namespace qvr
