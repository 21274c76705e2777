// Course angles (wind direction minus course, degrees, any sign) as the polar diagram draws them:
// folded onto the open side of the half disc, 0..180.
#pragma once

namespace qvr {

// Below 0 add 360; then above 180 take 360 minus it: -30 and 330 both give 30, 200 gives 160.
// Only one turn is added, so -190 gives 170 and -400 stays below 0, as the frame has it.
double FoldCourseAngle(double degrees);

}  // namespace qvr
