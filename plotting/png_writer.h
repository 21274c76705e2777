// PNG files of pictures: true colour, 96 × 96 dots per inch, highest compression, interlaced
// (Adam7), written atomically (a failure leaves any old file as it was).
#pragma once

#include <QImage>
#include <string>

namespace qvr {

// Raises the general error naming the file on failure.
void WritePng(const QImage& image, const std::string& path);

}  // namespace qvr
