// The drawing frame's zoom: the paint box either fills its scroll box (the 100 % state) or has a
// size of its own that the scroll box scrolls over. Zooming changes that size and the pictures are
// drawn again at it, so lines and text stay sharp. Sizes in pixels; the enabled rules read the
// paint box's current size and the scroll box's outer size.
#pragma once

#include <cstdint>
#include <optional>

namespace qvr {

struct PixelSize {
    int width = 0, height = 0;

    int64_t Area() const { return int64_t{width} * height; }
    bool operator==(const PixelSize&) const = default;
};

class TZoom {
public:
    // The largest picture Zoom In makes, in pixels.
    static constexpr int64_t MaxArea = 64'000'000;

    bool Filling() const { return !fixed_; }
    // The paint box's own size; nothing while it fills the scroll box.
    const std::optional<PixelSize>& FixedSize() const { return fixed_; }

    bool CanZoomIn(PixelSize paintBox) const { return paintBox.Area() <= MaxArea; }
    bool CanZoomOut(PixelSize paintBox, PixelSize scrollBox) const {
        return paintBox.Area() >= scrollBox.Area();
    }
    bool CanZoom100() const { return fixed_.has_value(); }

    // Each side grows by 1.5 (the area by 2.25, the fraction of 3A/2 dropped), the area capped at
    // MaxArea: near the cap the factor shrinks, at it the size stays.
    void ZoomIn(PixelSize paintBox);
    // Each side shrinks by the factor that takes two thirds of the area; when the scroll box is
    // larger than that, the paint box fills it again.
    void ZoomOut(PixelSize paintBox, PixelSize scrollBox);
    void Zoom100() { fixed_.reset(); }

private:
    std::optional<PixelSize> fixed_;
};

}  // namespace qvr
