#include "sources/encoding.h"

#include <gtest/gtest.h>

#include "engine/windows1252.h"

namespace qvr {
namespace {

TEST(DecodeText, ByteOrderMarksAndCodePage) {
    struct Case {
        std::string bytes;
        TextEncoding encoding;
        std::string text;
        const char* why;
    };
    const Case cases[] = {
        {"plain", TextEncoding::Auto, "plain", "ASCII is the same everywhere"},
        {"\xEF\xBB\xBFMa\xC3\xB1"
         "ana",
         TextEncoding::Auto, "Mañana", "UTF-8 mark dropped"},
        {"\xEF\xBB\xBF{}", TextEncoding::UTF8, "{}", "UTF-8 mark dropped in a .json file"},
        {"Ma\xF1"
         "ana \x80",
         TextEncoding::Auto, "Mañana €", "no mark: Windows-1252"},
        {"Ma\xC3\xB1"
         "ana",
         TextEncoding::UTF8, "Mañana", "UTF-8 as it is"},
        {std::string("\xFF\xFEM\0\xF1\0", 6), TextEncoding::Auto, "Mñ", "UTF-16 little-endian"},
        {std::string("\xFE\xFF\0M\0\xF1", 6), TextEncoding::Auto, "Mñ", "UTF-16 big-endian"},
        {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), TextEncoding::Auto, "\xF0\x9F\x98\x80",
         "a surrogate pair"},
        {"\x81\x9D", TextEncoding::Auto, "\xC2\x81\xC2\x9D", "unassigned bytes: C1 controls"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeText(c.bytes, c.encoding), c.text) << c.why;
}

TEST(DecodeText, CharacterHelpers) {
    EXPECT_EQ(FitToCodePage("Œuvre Ω ß €"), "Œuvre ? ß €");
    EXPECT_EQ(CutToCharacters("Ærøskøbing", 3), "Ærø");
    EXPECT_EQ(CutToCharacters("abc", 5), "abc");
    EXPECT_EQ(CutToCharacters("Ærø", 3), "Ærø");
}

// Text without a byte-order mark is UTF-8 when its bytes are valid UTF-8 (a Windows-1252 text
// with accented letters practically never is), else Windows-1252; a mark decides in every file,
// a ".json" file's UTF-16 mark included.
TEST(DecodeText, TextWithoutAMarkAndMarksInJsonFiles) {
    const struct {
        std::string bytes;
        TextEncoding encoding;
        std::string text;
        const char* why;
    } cases[] = {
        {"Ma\xC3\xB1"
         "ana",
         TextEncoding::Auto, "Mañana", "valid UTF-8: read as UTF-8"},
        {"Gr\xC3\xBCnspecht Fj\xC3\xA6r \xE2\x82\xAC", TextEncoding::Auto, "Grünspecht Fjær €",
         "two- and three-byte characters"},
        {"Ma\xF1"
         "ana",
         TextEncoding::Auto, "Mañana", "Windows-1252: not UTF-8"},
        {"\xC3\xB1 and \xF1", TextEncoding::Auto, "Ã± and ñ",
         "one byte that is not UTF-8 makes the whole text Windows-1252"},
        {"\xC0\xAF", TextEncoding::Auto, "À¯", "an overlong form is not UTF-8"},
        {"\xED\xA0\x80", TextEncoding::Auto, "í\xC2\xA0€", "an encoded surrogate is not UTF-8"},
        {"\xF4\x90\x80\x80", TextEncoding::Auto, "ô\xC2\x90€€", "beyond U+10FFFF is not UTF-8"},
        {"\xC3", TextEncoding::Auto, "Ã", "a character cut short is not UTF-8"},
        // Long runs of ASCII are checked eight bytes at a time; a character may straddle two
        // such words, and a stray byte may stand anywhere in one.
        {"Yacht Club of \xE2\x82\xAC Port Grünspecht Fjær", TextEncoding::Auto,
         "Yacht Club of € Port Grünspecht Fjær", "a character across the 16th byte"},
        {"Yacht Club Espa\xF1"
         "a, Puerto Banus",
         TextEncoding::Auto, "Yacht Club España, Puerto Banus",
         "a stray byte as the last of a word"},
        {"Yacht Club of \xE2\x82 Port Grunspecht, Skipper", TextEncoding::Auto,
         "Yacht Club of â‚ Port Grunspecht, Skipper", "a character cut short inside a word"},
        {std::string("\xFF\xFE{\0}\0", 6), TextEncoding::UTF8, "{}",
         "UTF-16 little-endian mark in a .json file"},
        {std::string("\xFE\xFF\0{\0\xF1\0}", 8), TextEncoding::UTF8, "{ñ}",
         "UTF-16 big-endian mark in a .json file"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeText(c.bytes, c.encoding), c.text) << c.why;
}

// Line collections are written in Windows-1252: the typographic characters have bytes of their
// own below 0xA0, characters the code page lacks become "?".
TEST(Windows1252, EncodedAndDecoded) {
    const std::pair<std::string, std::string> cases[] = {
        {"Mañana",
         "Ma\xF1"
         "ana"},
        {"€ Œ Š ž ™ „", "\x80 \x8C \x8A \x9E \x99 \x84"},
        {"Ω and ✓", "? and ?"},
        {"plain", "plain"},
    };
    for (const auto& [text, bytes] : cases) {
        EXPECT_EQ(EncodeWindows1252(text), bytes) << text;
        if (bytes.find('?') == std::string::npos) {
            EXPECT_EQ(DecodeText(bytes, TextEncoding::Auto), text) << text;
        }
    }
}

}  // namespace
}  // namespace qvr
