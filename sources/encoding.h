// Text encodings of certificate files. Inside the program text is UTF-8; files come as UTF-8
// (".json"), or are recognised by their byte-order mark (UTF-8, UTF-16), or else are UTF-8 when
// their bytes are valid UTF-8 and Windows-1252, the 8-bit code page such files are written in,
// when they are not.
#pragma once

#include <string>
#include <string_view>

namespace qvr {

enum class TextEncoding { Auto, UTF8 };

// The bytes as UTF-8 text, without a byte-order mark. A mark decides (a UTF-16 one in a ".json"
// file too); without one, UTF8 takes the bytes as they are and Auto takes valid UTF-8 as UTF-8,
// anything else as Windows-1252. UTF-8 bytes are taken over, not copied: collections can be
// large.
std::string DecodeText(std::string bytes, TextEncoding encoding);

// Characters Windows-1252 cannot hold replaced by "?", as an 8-bit text column stores them.
std::string FitToCodePage(const std::string& utf8);
// At most `count` characters (not bytes) of a UTF-8 text.
std::string CutToCharacters(const std::string& utf8, size_t count);

}  // namespace qvr
