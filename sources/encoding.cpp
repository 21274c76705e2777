#include "sources/encoding.h"

#include <array>

#include "engine/utf8.h"

namespace qvr {
namespace {

// Windows-1252 bytes 0x80..0x9F; the five unassigned ones map to the C1 controls, as Windows
// converts them.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string FromUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t cp = unit(i);
        if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;  // a lone surrogate
        AppendUtf8(out, cp);
    }
    return out;
}

std::string FromCp1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            AppendUtf8(out, b < 0xA0 ? kCp1252High[b - 0x80] : char32_t{b});
        }
    }
    return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string DecodeText(std::string bytes, TextEncoding encoding) {
    const std::string_view view = bytes;
    if (StartsWith(view, "\xEF\xBB\xBF")) return bytes.erase(0, 3);
    if (encoding == TextEncoding::UTF8) return bytes;
    if (StartsWith(view, "\xFF\xFE")) return FromUtf16(view.substr(2), false);
    if (StartsWith(view, "\xFE\xFF")) return FromUtf16(view.substr(2), true);
    // Plain ASCII reads the same in the code page.
    bool ascii = true;
    for (char c : view) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    return ascii ? bytes : FromCp1252(view);
}

std::string FitToCodePage(const std::string& utf8) {
    bool ascii = true;
    for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return utf8;
    const auto codes = DecodeUtf8(utf8);
    if (!codes) return utf8;
    std::string out;
    out.reserve(utf8.size());
    for (char32_t cp : *codes) {
        bool representable = cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF);
        for (char32_t high : kCp1252High) representable = representable || cp == high;
        AppendUtf8(out, representable ? cp : U'?');
    }
    return out;
}

std::string CutToCharacters(const std::string& utf8, size_t count) {
    if (utf8.size() <= count) return utf8;  // never more characters than bytes
    size_t characters = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            if (characters == count) return utf8.substr(0, i);
            ++characters;
        }
    }
    return utf8;
}

}  // namespace qvr
