// Number text of the boat's text exports, shared by the curve table, the Expedition polar and the
// polar files of routing programs.
#pragma once

#include <string>

namespace qvr {

// The patterns "#0.#" / "#0.##": fixed with at most `decimals` decimals, trailing zeros and a bare
// separator dropped, never "-0". Round first (RoundToStep) where halves go away from zero.
std::string PatternText(double value, int decimals, char separator = '.');

}  // namespace qvr
