/*
 * Checks a text row on its own: its defaults, its loaded properties, its comparisons, who deletes
 * its attached values, and its height in a test window. Flags are compared as whole bytes, so a
 * bit set by mistake fails a test too.
 */
#include "controls/lists/YTextListItem.h"

#include <gtest/gtest.h>

#include "controls/lists/ListTestHelpers.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "text/YElement.h"

namespace {

TEST(TextListItem, StartsAsAnEmptyLeftAlignedLine)
{
    YTextListItem item;
    EXPECT_EQ(item.GetItemFlags(), 0x24);
    EXPECT_TRUE(item.HasText());
    EXPECT_TRUE(item.GetText().IsEmpty());
    EXPECT_EQ(item.painter->alignment, 1);
    EXPECT_EQ(item.painter->layoutFlags, TextLayout::SingleLineVCenter);
    EXPECT_EQ(item.firstValue.kind, ListItemValue::Empty);
    EXPECT_EQ(item.secondValue.kind, ListItemValue::Empty);
}

TEST(TextListItem, ReadsThePaintersPropertiesAndTheState)
{
    // The expected flags build on the default 0x24. The second case loses 0x04 through "enabled"
    // and gains 2 through "check"; the third loses 0x20 through "hascheckbox" and gains 0x08
    // through "selected" and 1 through "check".
    struct Case {
        const char* xml;
        const char* text;
        uint8_t flags;
    } cases[] = {
        {"<item text=\"Preset 04711\"/>", "Preset 04711", 0x24},
        {"<item text=\"B\" check=\"2\" enabled=\"0\"/>", "B", 0x22},
        {"<item text=\"C\" check=\"1\" hascheckbox=\"false\" selected=\"1\"/>", "C", 0x0D},
        {"<item text=\"D\" check=\"7\"/>", "D", 0x27},  // only the two low bits are reported
    };
    for (const Case& c : cases) {
        YElement node;
        controltree::LoadXml(node, c.xml);
        YTextListItem item;
        item.LoadProperties(node);
        EXPECT_EQ(item.GetText(), YString::FromLatin1(c.text)) << c.xml;
        EXPECT_EQ(item.GetItemFlags(), c.flags) << c.xml;
    }
}

TEST(TextListItem, ComparesTextsIgnoringCase)
{
    YTextListItem a;
    YTextListItem b;
    a.painter.SetText(YString("preset"));
    b.painter.SetText(YString("PRESET"));
    EXPECT_EQ(a.CompareItem(b), 0);
    EXPECT_EQ(a.CompareText(YString("Preset")), 0);
    EXPECT_LT(a.CompareText(YString("Q")), 0);
    EXPECT_GT(a.CompareText(YString("A")), 0);
}

using listtest::CountedObject;

TEST(TextListItem, OwnedValuesGoWithTheItem)
{
    int32_t deleted = 0;
    // This object lives on the stack and must outlast the item, which holds it unowned. The count
    // is read while it is still alive, so the expected 1 comes from the owned object.
    CountedObject kept(deleted);
    {
        YTextListItem item;
        item.firstValue = ListItemValue::Owning(new CountedObject(deleted));
        item.secondValue = ListItemValue{ListItemValue::Object, 0, &kept, false};
    }
    EXPECT_EQ(deleted, 1);
}

class TextListItemHeight : public standardtest::StandardControlTest {};

TEST_F(TextListItemHeight, WrapsOnlyForAWidth)
{
    YTextListItem item;
    item.painter.Edit().layoutFlags = TextLayout::Left;  // several lines
    item.painter.SetText(YString("A text long enough to wrap in a narrow row"));
    // Width 0 asks for the natural height, the base that the wrapped height at width 40 must
    // exceed.
    const int32_t natural = item.GetHeightForWidth(window.get(), 0, 0);
    EXPECT_GT(natural, 0);
    EXPECT_GT(item.GetHeightForWidth(window.get(), 40, 0), natural);
}

}  // namespace
