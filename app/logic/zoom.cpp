#include "app/logic/zoom.h"

#include <algorithm>
#include <cmath>

namespace qvr {
namespace {

// Both sides by the factor that takes the area from A to T, rounded half to even.
PixelSize Scaled(PixelSize size, int64_t targetArea) {
    const double f = static_cast<double>(targetArea) / static_cast<double>(size.Area());
    return {static_cast<int>(std::nearbyint(f * size.width)),
            static_cast<int>(std::nearbyint(f * size.height))};
}

}  // namespace

void TZoom::ZoomIn(PixelSize paintBox) {
    // A paint box of no area has nothing to grow from; it keeps its size.
    if (paintBox.Area() <= 0) {
        fixed_ = paintBox;
        return;
    }
    fixed_ = Scaled(paintBox, std::min(3 * paintBox.Area() / 2, MaxArea));
}

void TZoom::ZoomOut(PixelSize paintBox, PixelSize scrollBox) {
    const int64_t target = 2 * paintBox.Area() / 3;
    if (scrollBox.Area() > target || paintBox.Area() <= 0) {
        fixed_.reset();
    } else {
        fixed_ = Scaled(paintBox, target);
    }
}

}  // namespace qvr
