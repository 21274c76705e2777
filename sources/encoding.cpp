#include "sources/encoding.h"

#include "engine/utf8.h"
#include "engine/windows1252.h"

namespace qvr {
namespace {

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
            AppendUtf8(out, FromWindows1252(b));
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
    // A UTF-16 mark decides in a ".json" file too: those bytes are never UTF-8.
    if (StartsWith(view, "\xFF\xFE")) return FromUtf16(view.substr(2), false);
    if (StartsWith(view, "\xFE\xFF")) return FromUtf16(view.substr(2), true);
    if (encoding == TextEncoding::UTF8) return bytes;
    // Without a mark: UTF-8 when the bytes are valid UTF-8 (plain ASCII is), as files saved by
    // editors and our own generator's single lines come; Windows-1252 text with accented
    // letters practically never is.
    return IsValidUtf8(view) ? bytes : FromCp1252(view);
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
        unsigned char byte = 0;
        AppendUtf8(out, ToWindows1252(cp, byte) ? cp : U'?');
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
