/*
 * Folds a course angle onto 0..180, adding at most one turn.
 */
#include "app/logic/course_angles.h"

namespace qvr {

double FoldCourseAngle(double degrees) {
    if (!(degrees >= 0)) degrees += 360;
    if (!(degrees <= 180)) degrees = 360 - degrees;
    return degrees;
}

}  // namespace qvr
