// Windows-1252, the 8-bit code page of legacy certificate lines: one byte per character, bytes
// 0x80 to 0x9F for typographic characters (the euro sign, quotes, Œ, Š, ...), 0xA0 and above as in
// Latin-1.
#pragma once

#include <string>
#include <string_view>

namespace qvr {

// The character of a byte. The five bytes the code page leaves unassigned stand for the C1
// controls of the same number, as Windows converts them.
char32_t FromWindows1252(unsigned char byte);

// The byte of a character; nothing (false) for one the code page does not hold.
bool ToWindows1252(char32_t codePoint, unsigned char& byte);

// UTF-8 text in Windows-1252 bytes, characters the code page does not hold as "?".
std::string EncodeWindows1252(std::string_view utf8);

}  // namespace qvr
