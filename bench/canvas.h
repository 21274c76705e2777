// The picture the chart and the polar diagram are painted on in the benchmarks: 1000 × 600 at
// 96 dpi, as the drawing frame shows them.
#pragma once

#include <QImage>

namespace qvr::bench {

inline QImage Canvas() {
    QImage image(1000, 600, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

}  // namespace qvr::bench
