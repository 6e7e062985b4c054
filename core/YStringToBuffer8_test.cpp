#include "core/CharFold.h"
#include "core/YShortString.h"
#include "core/YString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string BufferBytes(const YBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), static_cast<size_t>(buffer.GetSize()));
}

}  // namespace

TEST(YStringToBuffer8, BytesOfLiteralAndWideTexts)
{
    // U+00C4 stays its own byte; U+0101 (a with macron) folds to 'a'; U+0106 (C acute) to 'C'.
    ASSERT_EQ(FoldCharacter(u'\u0101'), u'a');
    ASSERT_EQ(FoldCharacter(u'\u0106'), u'C');
    struct Case {
        YString text;
        bool terminate;
        std::string bytes;
    } cases[] = {
        {YString("abc"), false, "abc"},          {YString("abc"), true, std::string("abc\0", 4)},
        {YString(u"\u00C4x"), false, "\xC4x"},   {YString(u"\u0101\u0106"), true, std::string("aC\0", 3)},
        {YString(), true, std::string("\0", 1)}, {YString(), false, ""},
    };
    for (const Case& c : cases) {
        YBuffer buffer;
        c.text.ToBuffer8(buffer, c.terminate);
        EXPECT_EQ(BufferBytes(buffer), c.bytes) << c.text.ToUTF8StdString();
        EXPECT_FALSE(buffer.IsBorrowed());
    }
}

TEST(YStringToBuffer8, UnfoldableCharacterGivesItsLowByte)
{
    // U+4E2D has no base letter: its low byte 0x2D is taken.
    ASSERT_EQ(FoldCharacter(u'\u4E2D'), u'\u4E2D');
    YBuffer buffer;
    YString(u"\u4E2D").ToBuffer8(buffer, false);
    EXPECT_EQ(BufferBytes(buffer), "\x2D");
}
