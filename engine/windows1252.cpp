/*
 * Maps single Windows-1252 bytes to code points and back through one 32-entry table for
 * 0x80..0x9F; every other byte equals its code point. EncodeWindows1252 repairs and decodes UTF-8
 * first.
 */
#include "engine/windows1252.h"

#include <array>

#include "engine/utf8.h"

namespace qvr {
namespace {

// Bytes 0x80..0x9F.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char32_t FromWindows1252(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : char32_t{byte};
}

bool ToWindows1252(char32_t codePoint, unsigned char& byte) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        byte = static_cast<unsigned char>(codePoint);
        return true;
    }
    // Code points not covered above are looked up in the table; its C1 entries map back to their
    // own bytes.
    for (size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == codePoint) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

std::string EncodeWindows1252(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    // ToValidUtf8 makes the input well-formed before decoding.
    for (char32_t cp : DecodeUtf8(ToValidUtf8(utf8)).value_or(U"")) {
        // ToWindows1252 writes the byte only on success, so '?' stays for a character it cannot
        // hold.
        unsigned char byte = '?';
        ToWindows1252(cp, byte);
        bytes += static_cast<char>(byte);
    }
    return bytes;
}

}  // namespace qvr
