/*
 * Converts between code points and UTF-8 bytes, and checks or repairs byte strings. AppendUtf8 and
 * EncodeUtf8 write code points out. DecodeUtf8 reads them back and refuses only bytes that break
 * the lead-and-continuation pattern. IsValidUtf8 and ToValidUtf8 share SequenceAt, which applies
 * the stricter well-formedness ranges. TerminalText repairs its text with ToValidUtf8 before it
 * masks control characters, so it can walk the result byte by byte.
 */
#include "engine/utf8.h"

#include <cstdint>
#include <cstring>

namespace qvr {

// The branch is chosen by the code point's size. For example, U+00E9 takes two bytes: 0xC0 | (0xE9
// >> 6) gives 0xC3, then 0x80 | (0xE9 & 0x3F) gives 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::optional<std::u32string> DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length. A continuation byte (10xxxxxx) or a
        // byte of 0xF8 and above in lead position gives 0, which rejects the whole text.
        const size_t length = c < 0x80             ? 1
                              : (c & 0xE0) == 0xC0 ? 2
                              : (c & 0xF0) == 0xE0 ? 3
                              : (c & 0xF8) == 0xF0 ? 4
                                                   : 0;
        // A sequence cut off by the end of the text fails here, before any continuation byte past
        // the end is read.
        if (length == 0 || i + length > text.size()) return std::nullopt;
        // 0x7F >> length masks the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four. For C3 A9, cp starts as 0x03, then (0x03 << 6) | 0x29 gives 0xE9.
        char32_t cp = length == 1 ? c : c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        out += cp;
        i += length;
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t cp : codePoints) AppendUtf8(out, cp);
    return out;
}

namespace {

// The length of the well-formed sequence at `i`, or 0; `maximal` is how many bytes of it are a
// valid beginning (at least 1), which one replacement character stands for.
size_t SequenceAt(std::string_view text, size_t i, size_t& maximal) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = at(i);
    maximal = 1;
    if (c < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;   // overlong
        if (c == 0xED) high = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;   // overlong
        if (c == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        // C0 and C1, F5 and above, and any continuation byte met in lead position end here with
        // maximal 1.
        return 0;
    }
    // Only the second byte has a narrowed range; later bytes need only be 0x80..0xBF. maximal
    // grows with each byte that passes. For E2 82 41 the check fails at 0x41 with maximal 2, so
    // one replacement covers E2 82 and 0x41 is then read again as ASCII.
    for (size_t k = 1; k < length; ++k) {
        if (i + k >= text.size()) return 0;
        const unsigned char next = at(i + k);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return 0;
        maximal = k + 1;
    }
    return length;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        // Runs of ASCII, the bulk of certificates, eight bytes at a time.
        while (i + 8 <= text.size()) {
            uint64_t word;
            // memcpy reads the eight bytes with no alignment or aliasing concern. The mask tests
            // the top bit of each byte, so any non-ASCII byte in the word sends the scan to the
            // byte-by-byte path below.
            std::memcpy(&word, text.data() + i, 8);
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= text.size()) break;
        // An ASCII byte left after the word loop, or inside a mixed word, is taken singly.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        size_t maximal = 0;
        const size_t length = SequenceAt(text, i, maximal);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string ToValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t maximal = 0;
        const size_t length = SequenceAt(text, i, maximal);
        // maximal starts at 1 and only grows, and length is nonzero otherwise, so each step
        // consumes at least one byte and the loop ends.
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            i += maximal;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string TerminalText(std::string_view text) {
    const std::string valid = ToValidUtf8(text);
    std::string out;
    out.reserve(valid.size());
    for (size_t i = 0; i < valid.size(); ++i) {
        const auto c = static_cast<unsigned char>(valid[i]);
        // A C1 control is U+0080 to U+009F: the lead byte C2 and a second byte 80 to 9F.
        const bool c1 =
            c == 0xC2 && i + 1 < valid.size() && static_cast<unsigned char>(valid[i + 1]) <= 0x9F;
        // The text is valid UTF-8 here, so bytes of multi-byte characters are 0x80 or above. Only
        // single-byte controls meet the c < 0x20 test.
        if ((c < 0x20 && c != '\n') || c == 0x7F || c1) {
            out += "\xEF\xBF\xBD";
            // Skipping the C1 control's second byte gives one replacement for the whole two-byte
            // character, which keeps the column count one for one.
            i += c1 ? 1 : 0;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace qvr
