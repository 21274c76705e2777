// UTF-8, the program's text inside: code points to bytes and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvr {

void AppendUtf8(std::string& out, char32_t codePoint);

// The code points of UTF-8 text; nothing when the bytes are not UTF-8.
std::optional<std::u32string> DecodeUtf8(std::string_view text);

std::string EncodeUtf8(std::u32string_view codePoints);

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// The text with every byte sequence that is not well-formed UTF-8 replaced by U+FFFD, one for
// each maximal part of a sequence, as the Unicode standard recommends.
std::string ToValidUtf8(std::string_view text);

// Text to be written on a terminal: names and messages from outside could carry escape
// sequences (colours, titles, cursor moves, a hidden "clear screen"). Every C0 control but the
// line feed, DEL and every C1 control (U+0080 to U+009F) becomes U+FFFD, one for one, so that
// columns padded by characters stay aligned; bytes that are not UTF-8 become U+FFFD too.
std::string TerminalText(std::string_view text);

}  // namespace qvr
