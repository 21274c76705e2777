#include "sources/encoding.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qvr
