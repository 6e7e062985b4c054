/*
 * Checks the markup built for popup rows, then the rows themselves, the array that holds them and
 * the height they measure. The markup tests convert the result to UTF-8 and compare pieces of it,
 * so they need no window. The item tests build rows on the stack and read their flags, painters
 * and reference counts directly, while counters raised in destructors show when a submenu or
 * attachment is deleted. The height test uses the fixture's window, because a row is measured for
 * a given control.
 */
#include "controls/lists/PopupListItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/lists/ListTestHelpers.h"
#include "controls/standard/StandardControlsTestHelpers.h"

namespace {

std::string Utf8(const YString& text)
{
    return text.ToUTF8StdString();
}

TEST(PopupItemMarkup, RowsEscapeTheTextAndNameTheIcon)
{
    // Style numbers 100000 and -7 match no icon, and such rows must get the same empty icon cell
    // as NoIcon instead of a broken img tag. The quoted case holds all four characters that need
    // escaping at once.
    struct Case {
        const char16_t* text;
        StdIcon icon;
        TextWeight weight;
        const char* iconCell;
        const char* textCell;
    } cases[] = {
        {u"Copy", StdIcon::NoIcon, TextWeight::Normal, "<center></center>", "<left>Copy</td>"},
        {u"Help", StdIcon::Help, TextWeight::Normal, "<center><img icon=help align=center valign=center></center>",
         "<left>Help</td>"},
        {u"Close", StdIcon::Close, TextWeight::Bold, "<center><img icon=close align=center valign=center></center>",
         "<left><b>Close</b></td>"},
        {u"a<b>&\"c\"", StdIcon::NoIcon, TextWeight::Normal, "<center></center>",
         "<left>a&lt;b&gt;&amp;&quot;c&quot;</td>"},
        {u"Odd", FromStyleNumber<StdIcon>(100000), TextWeight::Normal, "<center></center>", "<left>Odd</td>"},
        {u"Negative", FromStyleNumber<StdIcon>(-7), TextWeight::Normal, "<center></center>", "<left>Negative</td>"},
    };
    for (const Case& c : cases) {
        const std::string row = Utf8(FormatIconHintMarkup(YString(c.text), c.icon, c.weight));
        // The icon sits on a fill; a cell without an icon keeps its width and draws nothing.
        const bool icon = std::string(c.iconCell) != "<center></center>";
        // Searching backwards from position 0 can match only at the start, so the result 0 means
        // that the row begins with this text and not merely that it contains it.
        EXPECT_EQ(row.rfind(std::string("<tr padding=0 cellspaces=0 height=100%><td valign=center "
                                        "width=MaxStdIconSizeX ") +
                                (icon ? "fillalpha=50 " : "") + "padding=3>",
                            0),
                  0u)
            << row;
        EXPECT_NE(row.find(c.iconCell), std::string::npos) << row;
        EXPECT_NE(row.find(std::string("<td valign=center>") + c.textCell + "</tr>"), std::string::npos) << row;
    }
}

TEST(PopupItemMarkup, TheHintFormKeepsTheHintsMarkup)
{
    const std::string empty = Utf8(FormatIconTextHintMarkup(YString(), YString(), StdIcon::NoIcon, TextWeight::Normal));
    // That makes 183 characters, the 13 being the length of "fillalpha=50 " with its trailing
    // space. A change to the fixed part of the markup changes this number too.
    EXPECT_EQ(empty.size(), 205u - 9u - 13u);  // the format less its three placeholders and the fill
    // The two texts are treated differently: the title is escaped, while the hint passes through
    // as markup with its tags and entities intact. A hint that holds plain text must therefore be
    // escaped by the caller.
    const std::string row = Utf8(FormatIconTextHintMarkup(YString(u"<Help>"), YString(u"Shows <i>more</i> &amp; less"),
                                                          StdIcon::Help, TextWeight::Normal));
    EXPECT_NE(row.find("<left><b>&lt;Help&gt;</b><p><alpha value=128>Shows <i>more</i> &amp; less</td></tr>"),
              std::string::npos)
        << row;
    EXPECT_NE(row.find("<img icon=help "), std::string::npos);
    // The title is bold in this form already, so the Bold weight nests a second pair of tags
    // inside the first.
    const std::string bold =
        Utf8(FormatIconTextHintMarkup(YString(u"B"), YString(), StdIcon::NoIcon, TextWeight::Bold));
    EXPECT_NE(bold.find("<b><b>B</b></b>"), std::string::npos) << bold;
}

TEST(PopupItems, StartEnabledUncheckedWithACheckBoxAndNoSubmenu)
{
    YTextPainterPtr taken = MakeTextPainter("Own", TextLayout::SingleLineVCenter);
    PopupListItem plain(YString("Copy"), StdIcon::Duplicate, 3, TextWeight::Normal);
    PopupListItem hinted(YString("Help"), YString("Displays information about the control."), StdIcon::Help, 2);
    PopupListItem painted(taken, 9);
    for (PopupListItem* item : {&plain, &hinted, &painted}) {
        EXPECT_EQ(item->GetItemFlags(), 0x24);
        EXPECT_EQ(item->GetSubmenu(), nullptr);
        // A row built from a text reports no text of its own; the words are in the document of its
        // painter, checked below.
        EXPECT_FALSE(item->HasText());
        EXPECT_TRUE(item->GetText().IsEmpty());
        EXPECT_TRUE(item->CanMove());
    }
    EXPECT_EQ(plain.id, 3);
    EXPECT_EQ(hinted.id, 2);
    EXPECT_EQ(plain.painter->borderX, 0);
    // The flag is checked beside the value, since a border of 0 alone does not tell a chosen
    // border from one left unset.
    EXPECT_NE(plain.painter->flags & YTextPainter::ExplicitBorderX, 0);
    EXPECT_NE(plain.painter->document, nullptr);
    EXPECT_NE(hinted.painter->document, nullptr);

    plain.SetEnabled(false);
    // Disabling takes 0x04 out of 0x24 and leaves 0x20 alone.
    EXPECT_EQ(plain.GetItemFlags(), 0x20);
    hinted.SetCheckState(2);
    hinted.SetSelected(true);
    // Check state 2 and the selection together add 0x0A to the starting 0x24.
    EXPECT_EQ(hinted.GetItemFlags(), 0x2E);
}

TEST(PopupItems, ThePainterFormTakesTheCallersPainterOver)
{
    YTextPainterPtr handle = MakeTextPainter("Own", TextLayout::SingleLineVCenter);
    handle.Edit().SetBorders(YPoint{4, 5});
    // The address is noted before the handover, so that the item can be shown to hold the same
    // painter and not a copy.
    const YTextPainter* block = &*handle;
    PopupListItem item(handle, 1);
    EXPECT_TRUE(handle.IsEmpty());
    EXPECT_EQ(&*item.painter, block);
    // The count stays at 1 because the caller's handle gave up its reference. GetPainter below
    // hands out a second one, which lasts until the end of that statement.
    EXPECT_EQ(item.painter.GetReferenceCount(), 1);
    EXPECT_EQ(item.painter->borderX, 4);  // kept unchanged
    EXPECT_EQ(item.GetPainter(nullptr, 0).GetReferenceCount(), 2);
}

// Counts its own deletion in a variable of the test, held by reference, so that variable has to
// outlive the menu.
struct CountedMenu : YControl {
    explicit CountedMenu(int32_t& deleted) : YControl(nullptr, YString("menu")), deleted(deleted) {}
    ~CountedMenu() override { ++deleted; }
    int32_t& deleted;
};

TEST(PopupItems, AnOwnedSubmenuGoesWhenReplacedOrWithTheItem)
{
    int32_t deleted = 0;
    // Declared outside the block so that it outlives the item. Its own destructor runs after the
    // last check and does not disturb the count.
    CountedMenu borrowed(deleted);
    {
        PopupListItem item(YString("More"), StdIcon::NoIcon, 1, TextWeight::Normal);
        item.SetSubmenu(new CountedMenu(deleted), SubmenuOwnership::Owned);
        item.SetSubmenu(new CountedMenu(deleted), SubmenuOwnership::Owned);
        EXPECT_EQ(deleted, 1);
        item.SetSubmenu(&borrowed, SubmenuOwnership::Borrowed);
        EXPECT_EQ(deleted, 2);
        // Replacing the borrowed menu deletes nothing, so the count is still 2 here; the end of
        // the block deletes this last owned menu and makes it 3.
        item.SetSubmenu(new CountedMenu(deleted), SubmenuOwnership::Owned);
    }
    EXPECT_EQ(deleted, 3);
}

using listtest::CountedObject;

TEST(PopupItems, AttachmentsAreReleasedWithTheItem)
{
    int32_t deleted = 0;
    {
        PopupListItem item(YString("More"), StdIcon::NoIcon, 1, TextWeight::Normal);
        item.attachments.Insert(FourCharacterTag("TEST"), HashSetValue{2, new CountedObject(deleted), 1});
    }
    EXPECT_EQ(deleted, 1);
}

TEST(PopupItemArray, GrowsByPowersOfTwoAndFindsOnlyItsOwnItems)
{
    PopupItemArray array;
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 5; ++i) {
        array.Add(new PopupListItem(YString("Row"), StdIcon::NoIcon, i, TextWeight::Normal));
        // The capacity is read after each add: the third row raises it from 2 to 4, the fourth
        // fits, and the fifth raises it to 8.
        capacities.push_back(array.items->capacity);
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 4, 4, 8}));
    EXPECT_EQ(array.GetCount(), 5);
    EXPECT_EQ(array.At(3)->id, 3);
    EXPECT_EQ(array.IndexOf(array.At(3)), 3);
    PopupItemArray other;
    other.Add(new PopupListItem(YString("Elsewhere"), StdIcon::NoIcon, 0, TextWeight::Normal));
    // The foreign row has id 0, like the first row of the array, so -1 shows that the search goes
    // by the row object and not by its id.
    EXPECT_EQ(array.IndexOf(other.At(0)), -1);
}

class PopupItemHeight : public standardtest::StandardControlTest {};

TEST_F(PopupItemHeight, RowsMeasureTheirMarkupInTheListsStyle)
{
    PopupListItem plain(YString("Copy"), StdIcon::NoIcon, 1, TextWeight::Normal);
    PopupListItem hinted(YString("Help"), YString("Displays information about the control."), StdIcon::NoIcon, 2);
    const int32_t one = plain.GetHeightForWidth(window.get(), 0, 0);
    EXPECT_GT(one, 0);
    EXPECT_EQ(plain.GetHeightForWidth(window.get(), 10, 1), one);  // width and state do not matter
    EXPECT_GT(hinted.GetHeightForWidth(window.get(), 0, 0), one);  // a second line
}

}  // namespace
