/*
 * Checks FoldCourseAngle on pairs of course and drawn angle, all drawn within 0 to 180: for
 * example 350 gives 10 and -190 gives 170.
 */
#include "app/logic/course_angles.h"

#include <gtest/gtest.h>

namespace qvr {
namespace {

TEST(FoldCourseAngle, OntoTheOpenSideOfTheHalfDisc) {
    const struct {
        double course, drawn;
    } cases[] = {
        {350, 10},  {180, 180}, {-190, 170}, {-30, 30}, {330, 30},
        {200, 160}, {0, 0},     {90, 90},    {360, 0},  {-180, 180},
    };
    for (const auto& c : cases) EXPECT_EQ(FoldCourseAngle(c.course), c.drawn) << c.course;
}

}  // namespace
}  // namespace qvr
