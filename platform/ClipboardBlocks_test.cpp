#include "platform/ClipboardBlocks.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The Unicode block of UTF-16 units (no terminator added).
std::string Block(std::u16string_view units)
{
    std::string out;
    for (char16_t u : units) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

}  // namespace

TEST(ClipboardBlocksTest, UnicodeBlocksGiveUtf8AndLatin1Targets)
{
    const struct {
        std::u16string units;
        std::string utf8;
        std::string latin1;
    } cases[] = {
        {u"Gr\u00FC\u00DFe \u20AC",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC",
         "Gr\xFC\xDF"
         "e ?"},
        {u"a\U0001F600b",
         "a\xF0\x9F\x98\x80"
         "b",
         "a?b"},
        {std::u16string(u"ab\0cd", 5), "ab", "ab"},                 // the text ends at the first zero unit
        {u"x\xD800y\xDC00", "x\xEF\xBF\xBDy\xEF\xBF\xBD", "x?y?"},  // unpaired surrogates
        {u"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SelectionUtf8FromBlock(ClipboardFormatUnicodeText, Block(c.units)), c.utf8) << c.utf8;
        EXPECT_EQ(SelectionLatin1FromBlock(ClipboardFormatUnicodeText, Block(c.units)), c.latin1) << c.utf8;
    }
    // An odd trailing byte is no unit.
    EXPECT_EQ(SelectionUtf8FromBlock(ClipboardFormatUnicodeText, Block(u"a") + "b"), "a");
}

TEST(ClipboardBlocksTest, TextBlocksGiveLatin1AsItIsAndAsUtf8)
{
    const std::string block("\xE9t\xE9\0junk", 8);
    EXPECT_EQ(SelectionLatin1FromBlock(ClipboardFormatText, block), "\xE9t\xE9");
    EXPECT_EQ(SelectionUtf8FromBlock(ClipboardFormatText, block), "\xC3\xA9t\xC3\xA9");
}

TEST(ClipboardBlocksTest, OtherClientsUtf8IsDecodedWithReplacements)
{
    const struct {
        std::string utf8;
        std::u16string units;
    } cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u00E9\u20AC\U0001F600"},
        {"\xFF", u"\uFFFD"},
        {"a\xE2\x82", u"a\uFFFD"},                          // a cut sequence is one replacement
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xE2\x82x", u"\uFFFDx"},
        {"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnicodeBlockFromUtf8(c.utf8), Block(c.units) + std::string(2, '\0')) << c.utf8;
    EXPECT_EQ(TextBlockFromLatin1("\xE9"), std::string("\xE9\0", 2));
}

TEST(ClipboardBlocksTest, OwnBlocksConvertBetweenTheTextFormats)
{
    const std::string unicode = Block(u"\u00E9\u20AC") + std::string(2, '\0');
    EXPECT_EQ(ConvertClipboardBlock(13, unicode, 13), unicode);
    EXPECT_EQ(ConvertClipboardBlock(13, unicode, 1), std::string("\xE9?\0", 3));
    EXPECT_EQ(ConvertClipboardBlock(1, std::string("\xE9\0x", 3), 13), Block(u"\u00E9") + std::string(2, '\0'));
    EXPECT_TRUE(IsClipboardTextFormat(1));
    EXPECT_TRUE(IsClipboardTextFormat(13));
    EXPECT_FALSE(IsClipboardTextFormat(2));
}
