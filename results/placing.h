// Where a boat stands in a results table. The module scores every boat, including those without a
// finish or finishing before the start; tables rank only the boats that finished after the start
// and list the others after them, marked. Ranks follow the corrected time as it is shown, to the
// whole second, so equal times share a place.
#pragma once

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/datetime.h"

namespace qvr {

enum class FinishState { Finished, NoFinish, BeforeStart };

// NoFinish when the finish time is not given (0), BeforeStart when it is at or before the start.
FinishState ClassifyFinish(TDateTime start, TDateTime finish);
// Empty for a finished boat, else "no finish" or "finish before start".
const char* FinishStateText(FinishState state);

// Seconds from start to finish, as the module counts them.
double ElapsedSeconds(TDateTime start, TDateTime finish);

// Seconds as exports give them: to the millisecond, the resolution of the race file's times, so
// that a whole elapsed time does not show the day fraction's rounding error.
double ExportedSeconds(double seconds);

// The warning line for a race element whose "start" is missing (or the zero date-time, which the
// editor writes for a start not given) or cannot be read; empty when the start time is usable.
std::string StartTimeWarning(pugi::xml_node race);

// Competition ranks (1, 2, 2, 4) by corrected seconds rounded half away from zero, for the boats
// whose `ranked` entry is true; the others get none.
std::vector<std::optional<int>> RankByCorrectedTime(const std::vector<double>& correctedSeconds,
                                                    const std::vector<bool>& ranked);

// A date-time as a results sheet shows it: "2024-06-15 13:05:00".
std::string FormatStartTime(TDateTime value);

}  // namespace qvr
