/*
 * Maps the character positions of a UTF-8 line to byte ranges. The constructor notes each
 * character's byte offset once, unless every byte is ASCII. RawField cuts the line by those
 * offsets, and Field trims the cut. The object only views the caller's text, which must outlive
 * it.
 */
#include "engine/fixed_width.h"

#include <algorithm>

#include "engine/number_format.h"

namespace qvr {

FixedWidthLine::FixedWidthLine(std::string_view line) : line_(line) {
    const bool ascii = std::all_of(line.begin(), line.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return;
    offsets_.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        // Continuation bytes (10xxxxxx) belong to the character before them.
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) offsets_.push_back(i);
    }
}

std::string_view FixedWidthLine::Field(int position, int width) const {
    return Trim(RawField(position, width));
}

std::string_view FixedWidthLine::RawField(int position, int width) const {
    if (position < 1 || width <= 0) return {};
    const size_t first = static_cast<size_t>(position - 1);
    const size_t count = offsets_.empty() ? line_.size() : offsets_.size();
    if (first >= count) return {};
    const size_t last = std::min(count, first + static_cast<size_t>(width));
    if (offsets_.empty()) return line_.substr(first, last - first);
    const size_t begin = offsets_[first];
    // Past the last character the slice runs to the line's end: in "Café X", RawField(5, 2) spans
    // bytes 5 to 7, " X".
    const size_t end = last < count ? offsets_[last] : line_.size();
    return line_.substr(begin, end - begin);
}

}  // namespace qvr
