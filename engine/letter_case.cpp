#include "engine/letter_case.h"

#include "engine/utf8.h"

namespace qvr {
namespace {

char32_t FoldCodePoint(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130) return 'i';   // capital I with dot
        if (c == 0x178) return 0xFF;  // capital Y with diaeresis
        // Capitals stand on even code points in these runs and on odd ones in the others.
        const bool evenRuns = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
        const bool oddRuns = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (evenRuns && c % 2 == 0) return c + 1;
        if (oddRuns && c % 2 == 1) return c + 1;
        return c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c == 0x3C2) return 0x3C3;  // final sigma
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

// The next folded code point of UTF-8 text; a byte that does not start a well-formed sequence
// stands for itself, above every code point so that it never equals one.
char32_t NextFolded(std::string_view s, size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    }
    const size_t length = (c & 0xE0) == 0xC0   ? 2
                          : (c & 0xF0) == 0xE0 ? 3
                          : (c & 0xF8) == 0xF0 ? 4
                                               : 0;
    const auto invalid = [&] {
        ++i;
        return static_cast<char32_t>(0x110000 + c);
    };
    if (length == 0 || i + length > s.size()) return invalid();
    char32_t cp = c & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) return invalid();
        cp = (cp << 6) | (next & 0x3F);
    }
    i += length;
    return FoldCodePoint(cp);
}

// Negative, zero or positive as a is before, equal to or after b.
int CompareFolded(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = NextFolded(a, i);
        const char32_t y = NextFolded(b, j);
        if (x != y) return x < y ? -1 : 1;
    }
    return (i < a.size()) - (j < b.size());
}

}  // namespace

std::string FoldCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const size_t start = i;
        const char32_t cp = NextFolded(utf8, i);
        if (cp >= 0x110000) {
            out += utf8[start];
        } else {
            AppendUtf8(out, cp);
        }
    }
    return out;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    return a == b || CompareFolded(a, b) == 0;
}

bool LessIgnoringCase(std::string_view a, std::string_view b) { return CompareFolded(a, b) < 0; }

}  // namespace qvr
