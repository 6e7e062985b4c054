/*
 * Checks a file entry's flags, name order, text sharing, choice of picture and height measuring.
 * Ownership is read from reference counts, taken before, during and after an item's life. For
 * measuring, MeasuredItem replaces the painter with one it keeps, whose MeasuredContent answers
 * known heights and writes the drawer it was given back into the item. LendingPainter counts the
 * drawers that come back, so the last test can tell which drawer measured and whether it was
 * released.
 */
#include "controls/YFileListItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/TestStyle.h"
#include "controls/YControl.h"
#include "core/YException.h"
#include "graphics/text/TextPainter.h"
#include "gui/WindowPainter.h"

namespace {

// A text of 70 characters lives in a shared heap block.
YString HeapText(char16_t fill)
{
    std::u16string text(70, fill);
    return YString(text);
}

// Reduces a comparison to -1, 0 or 1, so the cases check the order and not the size of the result.
int Sign(int32_t value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

}  // namespace

TEST(FileListItem, NewItemReportsEnabledWithCheckBox)
{
    YFileListItem item;
    EXPECT_EQ(item.GetItemFlags(), ItemFlagEnabled | ItemFlagHasCheckBox);
    // Pins the numbers behind the names: the two flags are the bits 4 and 32.
    EXPECT_EQ(item.GetItemFlags(), 36);
    item.SetCheckState(2);
    item.SetSelected(true);
    item.fourthFlag = 1;
    // The check state 2 lands unchanged in the low two bits; the selection and fourthFlag add 8
    // and 16.
    EXPECT_EQ(item.GetItemFlags(), 2 | 4 | 8 | 16 | 32);
    item.SetCheckState(-1);  // only the two low bits of the check state are reported
    item.SetEnabled(false);
    item.SetHasCheckBox(false);
    // -1 has every bit set and is cut to 3. Without the cut, the two flags just switched off would
    // still read as set.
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
    // Plain and u literals are mixed on both sides, so the comparison must not depend on how a
    // text was given.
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
        // Only the name is filled in, since the display text plays no part in the comparison.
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
    // The later counts build on this one, so the test stops here if the block is already shared.
    ASSERT_EQ(name.GetRefCount(), 1);
    YBitmap picture(4, 4);
    {
        YFileListItem item;
        item.name = name;
        item.displayText = display;
        item.iconSource = &picture;
        // One reference is the local's and one the item's; the text returned below adds the third.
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
    // The first row offers all three pictures, and each next row takes away the one that won
    // before, so the results show the order of preference.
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
        // The image is a member and so always present; only a size gives it the pixels that make
        // it count.
        if (c.image)
            item.image.SetSize(2, 2);
        YTextPainterPtr painter = item.GetPainter(nullptr, 0);
        ASSERT_FALSE(painter.IsEmpty());
        // The painter is new and the item keeps no handle to it, so the caller's is the only one.
        EXPECT_EQ(painter.GetReferenceCount(), 1);
        EXPECT_EQ(painter.GetText(), YString("Song"));
        EXPECT_EQ(painter->layoutFlags, TextLayout::SingleLineVCenter);
        if (c.kind == YTextPainter::IconBitmap) {
            EXPECT_EQ(painter->iconKind, YTextPainter::IconBitmap);
            // Addresses are compared because the painter refers to the bitmap and does not copy
            // it.
            EXPECT_EQ(painter->iconPointer, c.source ? &looked : &item.image);
        } else if (c.kind == YTextPainter::IconStdBitmap) {
            EXPECT_EQ(painter->iconKind, YTextPainter::IconStdBitmap);
            EXPECT_EQ(painter->iconNumber, YFileListItem::FolderBitmap);
        } else {
            EXPECT_EQ(painter->flags & YTextPainter::HasIcon, 0);
        }
    }
}

namespace {

// Content that answers fixed heights and records the drawer it was measured with.
class MeasuredContent : public TextPainterContent {
public:
    std::unique_ptr<TextPainterContent> Clone() const override { return std::make_unique<MeasuredContent>(*this); }
    void Paint(const YTextPainterPtr&, YDrawer&, const YRect&, uint8_t) override {}
    void GetSize(const YTextPainterPtr&, YDrawer&, int32_t& width, int32_t& height) override
    {
        width = 100;
        height = 17;
    }
    bool CanWrap(const YTextPainterPtr&) override { return true; }
    int32_t GetWidthForHeight(const YTextPainterPtr&, YDrawer&, int32_t) override { return 100; }
    int32_t GetHeightForWidth(const YTextPainterPtr&, YDrawer& drawer, int32_t width, int32_t*) override
    {
        Measure(drawer);
        // 1000 / 50 gives 20. A width of 0 would divide by zero, so the content relies on the
        // caller to ask GetHeight for widths that are not positive.
        return 1000 / width;
    }
    int32_t GetMinWidth(const YTextPainterPtr&, YDrawer&) override { return 10; }
    int32_t GetHeight(const YTextPainterPtr&, YDrawer& drawer) override
    {
        Measure(drawer);
        return 17;
    }

    // Points at a field of the item and must be set before any measuring, since Measure writes
    // through it unchecked.
    YDrawer** seen = nullptr;
    bool fail = false;

private:
    // Notes the drawer before it may throw, so a failed measurement leaves its trace too.
    void Measure(YDrawer& drawer)
    {
        *seen = &drawer;
        if (fail)
            ThrowException(YString("cannot measure"));
    }
};

// Builds its painter on first use and keeps a handle, so a test can count the handles left after
// measuring.
class MeasuredItem : public YFileListItem {
public:
    YTextPainterPtr GetPainter(YControl*, uint8_t) override
    {
        if (kept.IsEmpty()) {
            auto* content = new MeasuredContent;
            content->seen = &seen;
            // Copied once, when the painter is built; a test must set the item's fail before the
            // first measurement.
            content->fail = fail;
            YTextPainter& painter = kept.Edit();
            painter.SetContent(content, true);
            // Without borders the expected heights are the content's own numbers.
            painter.SetBorders(YPoint{0, 0});
        }
        return kept;
    }
    YTextPainterPtr kept;
    YDrawer* seen = nullptr;
    bool fail = false;
};

// A window painter that lends drawers and counts them back.
class LendingPainter : public YSoftwareWindowPainter {
public:
    YDrawer* CreateDrawer(GuiControl* control) override
    {
        lent = YSoftwareWindowPainter::CreateDrawer(control);
        return lent;
    }
    // Counts the return, then lets the base class release the drawer it created.
    void ReleaseDrawer(GuiControl* control, YDrawer* drawer) override
    {
        ++returned;
        YSoftwareWindowPainter::ReleaseDrawer(control, drawer);
    }
    YDrawer* lent = nullptr;
    int32_t returned = 0;
};

}  // namespace

TEST(FileListItem, HeightForWidthMeasuresThePainterAndReleasesIt)
{
    // Declared before the window, so it outlives the window that holds its address.
    TestStyle style;
    YControl window(nullptr, "window");
    window.GetControlWindow()->SetStyle(&style);
    auto* list = new YControl(&window, "list");
    struct Case {
        int32_t width;
        int32_t height;
    };
    // Widths of 0 and below take the plain height of 17; positive ones go through the division,
    // 1000 / 1 and 1000 / 50.
    const Case cases[] = {{0, 17}, {-5, 17}, {1, 1000}, {50, 20}};
    for (const Case& c : cases) {
        MeasuredItem item;
        EXPECT_EQ(item.GetHeightForWidth(list, c.width, 0), c.height) << c.width;
        EXPECT_EQ(item.kept.GetReferenceCount(), 1) << c.width;  // the measuring handle went
        EXPECT_NE(item.seen, nullptr);
    }

    // With a window painter the item measures through the painter's drawer, which goes back
    // even when the measurement throws.
    auto owned = std::make_unique<LendingPainter>();
    // The window takes over the painter in the next step, so this pointer is the test's way to
    // read the counts and holds only as long as the window keeps it.
    LendingPainter* painter = owned.get();
    window.GetControlWindow()->SetPainter(std::move(owned));
    MeasuredItem item;
    EXPECT_EQ(item.GetHeightForWidth(list, 0, 0), 17);
    EXPECT_EQ(item.seen, painter->lent);
    EXPECT_EQ(painter->returned, 1);
    MeasuredItem failing;
    failing.fail = true;
    // The width of 10 reaches Measure, which throws. The second return and the count of 1 below
    // show that both the drawer and the handle are given back on this path.
    EXPECT_THROW(failing.GetHeightForWidth(list, 10, 0), YException);
    EXPECT_EQ(painter->returned, 2);
    EXPECT_EQ(failing.kept.GetReferenceCount(), 1);
}
