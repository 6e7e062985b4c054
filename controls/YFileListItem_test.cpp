#include "controls/YFileListItem.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/text/TextPainter.h"

namespace {

// A text of 70 characters lives in a shared heap block.
YString HeapText(char16_t fill)
{
    std::u16string text(70, fill);
    return YString(text);
}

int Sign(int32_t value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

}  // namespace

TEST(FileListItem, NewItemReportsEnabledWithCheckBox)
{
    YFileListItem item;
    EXPECT_EQ(item.GetItemFlags(), ItemFlagEnabled | ItemFlagHasCheckBox);
    EXPECT_EQ(item.GetItemFlags(), 36);
    item.SetCheckState(2);
    item.SetSelected(true);
    item.fourthFlag = 1;
    EXPECT_EQ(item.GetItemFlags(), 2 | 4 | 8 | 16 | 32);
    item.SetCheckState(-1);  // only the two low bits of the check state are reported
    item.SetEnabled(false);
    item.SetHasCheckBox(false);
    EXPECT_EQ(item.GetItemFlags(), 3 | 8 | 16);
    EXPECT_TRUE(item.HasText());
    EXPECT_TRUE(item.CanMove());
    EXPECT_TRUE(item.CanDrag());
}

TEST(FileListItem, CompareTextInNaturalOrder)
{
    struct Case {
        YString name;
        YString text;
        int sign;
    };
    const Case cases[] = {
        {YString(u"track 9"), "TRACK 10", -1},  // numbers compare by value after a blank
        {"track 9", YString(u"TRACK 10"), -1},
        {"track10", "track9", -1},  // digits inside a word compare as characters
        {YString(u"ReadMe"), "rEADmE", 0},
        {YString(u"\u00C9t\u00E9"), "ete", 0},  // accented capitals fold to their base letters
        {"10", "10a", -1},
        {"10a", "10", 1},
        {YString(u"name"), "", 1},
        {"", YString(u""), 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        YFileListItem item;
        item.name = c.name;
        EXPECT_EQ(Sign(item.CompareText(c.text)), c.sign)
            << item.name.ToUTF8StdString() << " against " << c.text.ToUTF8StdString();
    }
}

TEST(FileListItem, TextsShareTheirBlocksAndAreReleasedWithTheItem)
{
    YString name = HeapText(u'n');
    YString display = HeapText(u'd');
    ASSERT_EQ(name.GetRefCount(), 1);
    YBitmap picture(4, 4);
    {
        YFileListItem item;
        item.name = name;
        item.displayText = display;
        item.iconSource = &picture;
        EXPECT_EQ(name.GetRefCount(), 2);
        YString text = item.GetText();
        EXPECT_EQ(name.GetRefCount(), 3);
        EXPECT_EQ(text, name);
    }
    // Neither block went with the item, and nothing was deleted through the icon source.
    EXPECT_EQ(name.GetRefCount(), 1);
    EXPECT_EQ(display.GetRefCount(), 1);
    EXPECT_TRUE(picture.HasPixels());
}

TEST(FileListItem, PainterShowsTheDisplayTextWithTheEntrysPicture)
{
    YBitmap looked(8, 8);
    struct Case {
        const char* what;
        bool folder;
        bool source;
        bool image;
        int32_t kind;  // expected icon kind; -1: no icon
    };
    const Case cases[] = {
        {"icon source first", true, true, true, YTextPainter::IconBitmap},
        {"own image next", true, false, true, YTextPainter::IconBitmap},
        {"folder bitmap for a folder", true, false, false, YTextPainter::IconStdBitmap},
        {"nothing for a file", false, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YFileListItem item;
        item.name = "Song.wav";
        item.displayText = "Song";
        item.entryFlags = c.folder ? YFileListItem::FolderEntry : 0;
        if (c.source)
            item.iconSource = &looked;
        if (c.image)
            item.image.SetSize(2, 2);
        YTextPainterPtr painter = item.GetPainter(nullptr, 0);
        ASSERT_FALSE(painter.IsEmpty());
        EXPECT_EQ(painter.GetReferenceCount(), 1);
        EXPECT_EQ(painter.GetText(), YString("Song"));
        EXPECT_EQ(painter->layoutFlags, 24);
        if (c.kind == YTextPainter::IconBitmap) {
            EXPECT_EQ(painter->iconKind, YTextPainter::IconBitmap);
            EXPECT_EQ(painter->iconPointer, c.source ? &looked : &item.image);
        } else if (c.kind == YTextPainter::IconStdBitmap) {
            EXPECT_EQ(painter->iconKind, YTextPainter::IconStdBitmap);
            EXPECT_EQ(painter->iconNumber, YFileListItem::FolderBitmap);
        } else {
            EXPECT_EQ(painter->flags & YTextPainter::HasIcon, 0);
        }
    }
}
