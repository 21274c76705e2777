// Plain-text tables for the qvr commands: columns padded by characters, not bytes, so that names
// with accented letters line up.
#pragma once

#include <string>

namespace qvr::cli {

// The number of characters (not bytes) of a UTF-8 text.
inline size_t TextWidth(const std::string& text) {
    size_t characters = 0;
    for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters;
}

// The text filled with blanks to `width` characters (left-aligned, or right-aligned); a longer
// text is left as it is.
inline std::string Pad(const std::string& text, size_t width, bool right = false) {
    const size_t characters = TextWidth(text);
    if (characters >= width) return text;
    const std::string fill(width - characters, ' ');
    return right ? fill + text : text + fill;
}

}  // namespace qvr::cli
