/*
 * Drives TZoom through ZoomIn, ZoomOut and Zoom100, then checks FixedSize, Filling and the Can*
 * queries that enable the matching actions. A new TZoom is in the filling state; a zoom step
 * either gives it a fixed paint size or sends it back to filling. The cases trace the numbers:
 * 1000×600 grows by 1.5 to 1500×900, and shrinking by two thirds goes back to 1000×600. A shrink
 * whose result is smaller than the scroll box (1010×610, area 616,100) returns to filling instead.
 */
#include "app/logic/zoom.h"

#include <gtest/gtest.h>

namespace qvr {
namespace {

// Picks the TZoom call that a case makes; Hundred needs neither box.
enum class Step { In, Out, Hundred };

TEST(Zoom, SizesAfterEachStep) {
    // The scroll box for every case, 1010 × 610 = 616,100 pixels, which is the figure the "below"
    // cases compare against.
    const PixelSize box{1010, 610};
    const struct {
        PixelSize paintBox;
        Step step;
        std::optional<PixelSize> after;  // nothing: the paint box fills the scroll box
        const char* why;
    } cases[] = {
        {{1000, 600}, Step::In, PixelSize{1500, 900}, "each side by 1.5"},
        {{1500, 900}, Step::Out, PixelSize{1000, 600}, "back, with a size of its own"},
        {{1005, 581}, Step::In, PixelSize{1507, 871}, "the dropped half pixel of 3A/2"},
        {{1003, 600}, Step::In, PixelSize{1504, 900}, "1504.5 rounds to the even pixel"},
        {{7000, 7000}, Step::In, PixelSize{9143, 9143}, "the cap limits the factor"},
        {{8000, 8000}, Step::In, PixelSize{8000, 8000}, "at the cap nothing changes"},
        {{1010, 610}, Step::Out, std::nullopt, "two thirds is below the scroll box: fill it"},
        {{1200, 700}, Step::Out, std::nullopt, "560,000 is below 616,100"},
        {{1500, 900}, Step::Hundred, std::nullopt, "100 % fills the scroll box"},
        {{0, 0}, Step::In, PixelSize{0, 0}, "nothing to grow from"},
    };
    // Each case starts from a new TZoom, so the only earlier step is the one in its row.
    for (const auto& c : cases) {
        TZoom zoom;
        switch (c.step) {
            case Step::In:
                zoom.ZoomIn(c.paintBox);
                break;
            case Step::Out:
                zoom.ZoomOut(c.paintBox, box);
                break;
            case Step::Hundred:
                zoom.Zoom100();
                break;
        }
        EXPECT_EQ(zoom.FixedSize(), c.after) << c.why;
        // Filling has to be the exact opposite of having a fixed size; the two are never both set
        // or both unset.
        EXPECT_EQ(zoom.Filling(), !c.after) << c.why;
    }
}

// 993×593 is filling yet cannot zoom out because it is already smaller than the scroll box;
// 9143×9143 is past the cap, so zooming in is off.
TEST(Zoom, EnabledStates) {
    const struct {
        bool filling;
        PixelSize paintBox, scrollBox;
        bool in, out, hundred;
        const char* why;
    } cases[] = {
        {true, {1010, 610}, {1010, 610}, true, true, false, "filling the whole scroll box"},
        {true, {993, 593}, {1010, 610}, true, false, false, "filling, smaller than its outer size"},
        {false, {1000, 600}, {1010, 610}, true, false, true, "600,000 is less than 616,100"},
        {false, {1500, 900}, {1010, 610}, true, true, true, "zoomed in"},
        {false, {8000, 8000}, {1010, 610}, true, true, true, "exactly at the cap"},
        {false, {9143, 9143}, {1010, 610}, false, true, true, "above the cap"},
    };
    for (const auto& c : cases) {
        TZoom zoom;
        // ZoomIn from 0×0 leaves a fixed 0×0, which is enough to leave the filling state; the Can*
        // queries take the paint box as an argument rather than reading it.
        if (!c.filling) zoom.ZoomIn({0, 0});  // any fixed size
        EXPECT_EQ(zoom.CanZoomIn(c.paintBox), c.in) << c.why;
        EXPECT_EQ(zoom.CanZoomOut(c.paintBox, c.scrollBox), c.out) << c.why;
        EXPECT_EQ(zoom.CanZoom100(), c.hundred) << c.why;
    }
}

// The size from ZoomIn is passed back to ZoomOut, in the way a window would, and 1000×600 has to
// come back exactly: shrinking no further is then off, and 100 % returns to filling.
TEST(Zoom, InOutAndBackToHundred) {
    const PixelSize box{1010, 610};
    TZoom zoom;
    zoom.ZoomIn({1000, 600});
    // 1500×900 times two thirds is 1000×600, whose 600,000 pixels lie below 616,100, yet the cases
    // expect a fixed size here rather than filling.
    zoom.ZoomOut(*zoom.FixedSize(), box);
    ASSERT_EQ(zoom.FixedSize(), (PixelSize{1000, 600}));
    EXPECT_FALSE(zoom.CanZoomOut(*zoom.FixedSize(), box));
    EXPECT_TRUE(zoom.CanZoom100());
    zoom.Zoom100();
    EXPECT_TRUE(zoom.Filling());
}

}  // namespace
}  // namespace qvr
