/*
 * Holds the icon table, the name lookup and the number conversion against one another. One test
 * walks the whole table and goes from number to name and back to icon, which shows that the parts
 * agree among themselves. Another compares chosen names with numbers written out by hand, and the
 * last one tries numbers beyond both ends of the table.
 */
#include "graphics/drawing/StdIcon.h"

#include <gtest/gtest.h>

#include <string>

// Every name is found, in any case, as the icon of its own number, and a longer name is not.
TEST(StdIconTest, EveryNameFindsItsOwnIcon)
{
    for (int32_t number = 0; number < StdIconCount; ++number) {
        const StdIcon icon = FromStyleNumber<StdIcon>(number);
        const char* name = StdIconName(icon);
        // Stops the test here on null, since building a std::string from a null pointer below
        // would be undefined.
        ASSERT_NE(name, nullptr) << number;
        std::string upper = name;
        // Only ASCII letters change: 'a' is 97 and becomes 65, 'A', while the hyphen of
        // "rotate-left" stays as it is.
        for (char& ch : upper)
            if (ch >= 'a' && ch <= 'z')
                ch = char(ch - 32);
        EXPECT_EQ(FindStdIcon(YString::FromLiteral(name)), icon) << name;
        EXPECT_EQ(FindStdIcon(YString::FromLatin1(upper.c_str())), icon) << upper;
        // One extra letter must defeat the match: "leftx" may not be taken for "left".
        const std::string longer = std::string(name) + "x";
        EXPECT_EQ(FindStdIcon(YString::FromLatin1(longer.c_str())), StdIcon::NoIcon) << longer;
    }
    EXPECT_EQ(FindStdIcon(YString("no such keyword")), StdIcon::NoIcon);
    // Follows from the set of names, so adding or renaming an icon can change this number.
    EXPECT_EQ(StdIconKeywords.prefixLength, 8);
}

// The numbers and names that style definitions and stored files fix, names that begin or end with
// another name, punctuation kept, and what names no icon.
TEST(StdIconTest, NumbersAndNamesStayAsStored)
{
    // The number is written out beside the enumerator because the enumerators and the lookup
    // expand from the same table: after a renumbering they would still agree with each other, and
    // only the literal would differ. Some rows have a text unlike the enumerator, such as "www"
    // for Web, and "rotateleft" finds nothing because the stored name has a hyphen.
    const struct {
        const char* key;
        StdIcon want;
        int32_t number;
    } cases[] = {
        {"Left", StdIcon::Left, 0},
        {"LEFT", StdIcon::Left, 0},
        {"right", StdIcon::Right, 1},
        {"leftthin", StdIcon::LeftThin, 4},
        {"downthin", StdIcon::DownThin, 7},
        {"righttriangle", StdIcon::RightTriangle, 8},
        {"lefttriangle", StdIcon::LeftTriangle, 9},
        {"downtriangle", StdIcon::DownTriangle, 11},
        {"add", StdIcon::Add, 12},
        {"rotate-left", StdIcon::RotateLeft, 18},
        {"sortdown", StdIcon::SortDown, 22},
        {"close", StdIcon::Close, 26},
        {"unmaximize", StdIcon::Unmaximize, 28},
        {"minimize", StdIcon::Minimize, 29},
        {"help", StdIcon::Help, 30},
        {"collapse", StdIcon::Collapse, 31},
        {"collapseh", StdIcon::CollapseSideways, 32},
        {"fullscreen", StdIcon::FullScreen, 33},
        {"save", StdIcon::Save, 36},
        {"saveas", StdIcon::SaveAs, 37},
        {"upload", StdIcon::Upload, 39},
        {"directoryup", StdIcon::DirectoryUp, 43},
        {"ok", StdIcon::Ok, 45},
        {"cancel", StdIcon::Cancel, 46},
        {"enable", StdIcon::Enable, 47},
        {"pencil", StdIcon::Pencil, 48},
        {"snaphorizontal", StdIcon::SnapHorizontal, 56},
        {"snapvertical", StdIcon::SnapVertical, 57},
        {"clipboardcopy", StdIcon::ClipboardCopy, 63},
        {"clipboardpaste", StdIcon::ClipboardPaste, 64},
        {"zoomin", StdIcon::ZoomIn, 82},
        {"zoomout", StdIcon::ZoomOut, 83},
        {"www", StdIcon::Web, 95},
        {"heartfull", StdIcon::HeartFull, 109},
        {"presets", StdIcon::Presets, 111},
        {"randomize", StdIcon::Randomize, 112},
        {"reset", StdIcon::Reset, 116},
        {"search", StdIcon::Search, 121},
        {"pin", StdIcon::Pin, 135},
        {"stepsequencer", StdIcon::StepSequencer, 137},
        {"rotateleft", StdIcon::NoIcon, -1},
        {"question", StdIcon::NoIcon, -1},
        {"", StdIcon::NoIcon, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindStdIcon(YString::FromLatin1(c.key)), c.want) << c.key;
        EXPECT_EQ(StyleNumber(c.want), c.number) << c.key;
    }
}

// Numbers outside the table, NoIcon among them, name no icon.
TEST(StdIconTest, StrayNumbersNameNoIcon)
{
    // StdIconCount is 138, the first number past the last icon, 137.
    for (const int32_t number : {-1, -2, StdIconCount, StdIconCount + 1, INT32_MIN, INT32_MAX}) {
        EXPECT_FALSE(IsStdIcon(FromStyleNumber<StdIcon>(number))) << number;
        // StdIconName tests the range before it indexes the name array, so even INT32_MIN gives
        // null.
        EXPECT_EQ(StdIconName(FromStyleNumber<StdIcon>(number)), nullptr) << number;
    }
    // The two ends of the valid range, 0 and 137.
    EXPECT_TRUE(IsStdIcon(StdIcon::Left));
    EXPECT_TRUE(IsStdIcon(StdIcon::StepSequencer));
    EXPECT_STREQ(StdIconName(StdIcon::Cancel), "cancel");
    EXPECT_STREQ(StdIconName(StdIcon::Bullet1), "bullet1");
    // The lookup's index is the icon's number, so 45 gives the name of StdIcon::Ok.
    EXPECT_STREQ(StdIconKeywords.GetName(45), "ok");
}
