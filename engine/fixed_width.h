// A legacy certificate line read by character positions (counted from 1). The line is UTF-8 text;
// positions count characters, not bytes, so a yacht name with an accented letter does not shift
// the columns after it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qvr {

class FixedWidthLine {
public:
    explicit FixedWidthLine(std::string_view line);

    // The `width` characters starting at `position` (fewer, or none, past the end of the line),
    // trimmed of blanks and control characters.
    std::string_view Field(int position, int width) const;
    // The same characters as they stand, blanks included.
    std::string_view RawField(int position, int width) const;

private:
    std::string_view line_;
    // Byte offset of each character; empty when the line is plain ASCII and offsets are positions.
    std::vector<size_t> offsets_;
};

}  // namespace qvr
