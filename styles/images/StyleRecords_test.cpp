/*
 * Checks the record readers and CopyStateImageSet against small elements built in memory, with a
 * FakeImageStyle for bitmaps and scale. Bare elements show the defaults and the children that
 * reading adds; filled ones show scaled sizes. The copy tests change the source or fill the target
 * beforehand, to prove that nothing is shared and nothing old remains.
 */
#include "styles/images/StyleRecords.h"

#include "styles/images/StyleImageTestHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(StyleRecordsTest, CheckBoxReadsMissingMarksAsEmptySets)
{
    FakeImageStyle style;
    auto element = MakeElement("checkbox", {});
    CheckBoxRecord record;
    ReadCheckBoxRecord(record, *element, style);
    EXPECT_EQ(record.contentSpace, 2);
    EXPECT_NE(element->FindSubItem(YString("on")), nullptr);  // the definition gains the child
    EXPECT_EQ(record.on.images[StateNormal].defined, 1);
    EXPECT_TRUE(record.on.images[StateNormal].layers.empty());
    EXPECT_EQ(record.on.images[StateNormal].shape.lineWidth, 1);
    // Reading an empty child gives the default border of 2, while the reset below goes to 0. A
    // reset set is therefore not the same as one read from an empty element.
    EXPECT_EQ(record.on.borderX, 2);

    ResetFourSets(record);
    EXPECT_EQ(record.on.images[StateNormal].defined, 0);
    EXPECT_EQ(record.on.borderX, 0);
    EXPECT_EQ(record.on.alphas[StateNormal], 255);  // alphas stay
    EXPECT_EQ(record.contentSpace, 2);              // numbers stay
}

TEST(StyleRecordsTest, ButtonAndItemBar)
{
    FakeImageStyle style;
    // A negative move is kept with its sign.
    auto button = MakeElement("button", {{"contentmovex", "1"}, {"contentmovey", "-1"}});
    ButtonRecord record;
    ReadButtonRecord(record, *button, style);
    EXPECT_EQ(record.contentMoveX, 1);
    EXPECT_EQ(record.contentMoveY, -1);
    EXPECT_EQ(record.image.images[StateNormal].defined, 1);

    // The element has no children at all, so the sets are read from children that the reader adds.
    auto bar = MakeElement("tabset", {});
    ItemBarRecord items;
    ReadItemBarRecord(items, *bar, style);
    EXPECT_EQ(items.selectedItem.images[StateNormal].defined, 1);
    EXPECT_NE(bar->FindSubItem(YString("selecteditem")), nullptr);
}

TEST(StyleRecordsTest, ScrollBarSizesAndDarkCopies)
{
    FakeImageStyle style;
    style.metricScale = 1.5;
    style.bitmaps["thumb"] = Solid(10, 40, 0xFF00FF00);
    style.bitmaps["bar"] = Solid(4, 4, 0xFF0000FF);
    auto element = MakeElement("hscrollbar", {});
    // GetOrAddSubItem builds the path down to the normal state, and the reader later finds these
    // same children instead of adding empty ones.
    AddImage(*element->GetOrAddSubItem(YString("locator"))->GetOrAddSubItem(YString("normal")), {{"id", "thumb"}});
    AddImage(*element->GetOrAddSubItem(YString("image"))->GetOrAddSubItem(YString("normal")), {{"id", "bar"}});
    ScrollBarRecord record;
    ReadScrollBarRecord(record, *element, style);
    // The defaults at scale 1.5: arrows 16 * 1.5 = 24, bar 12 * 1.5 = 18.
    EXPECT_EQ(record.arrowSizeX, 24);
    EXPECT_EQ(record.arrowSizeY, 24);
    EXPECT_EQ(record.barSize, 18);
    // The locator is resampled to 15 x 60 by the scale: ScaleX(16), ScaleY(60).
    EXPECT_EQ(record.minLocatorX, 24);
    EXPECT_EQ(record.minLocatorY, 90);

    // Without "imagedark" the dark bar is a deep copy: changing the plain one later leaves it.
    ASSERT_EQ(record.imageDark.images[StateNormal].layers.size(), 1u);
    YBitmap& plain = record.image.images[StateNormal].layers[0]->bitmap;
    YBitmap& dark = record.imageDark.images[StateNormal].layers[0]->bitmap;
    EXPECT_NE(&plain, &dark);
    // Taken before the plain bitmap is filled with white, as the value to compare with afterwards.
    const YColor before = dark.At(0, 0);
    plain.Fill(0xFFFFFFFF);
    EXPECT_EQ(dark.At(0, 0), before);

    auto bare = MakeElement("vscrollbar", {});
    ScrollBarRecord empty;
    // Back to scale 1, so the bare defaults show unscaled. With no locator layer both minimum
    // sizes start from 0 and are raised to 16.
    style.metricScale = 1.0;
    ReadScrollBarRecord(empty, *bare, style);
    EXPECT_EQ(empty.minLocatorX, 16);
    EXPECT_EQ(empty.minLocatorY, 16);
    EXPECT_EQ(empty.arrowSizeY, 16);
    EXPECT_EQ(empty.barSize, 12);
}

TEST(StyleRecordsTest, CopyStateImageSetIsDeepAndReplacesTheTargetsLayers)
{
    FakeImageStyle style;
    style.bitmaps["a"] = Solid(3, 3, 0xFF112233);
    auto element = MakeElement("set", {{"HLalpha", "7"}, {"borderx", "5"}});
    AddImage(*element->GetOrAddSubItem(YString("normal")), {{"id", "a"}});
    AddImage(*element->GetOrAddSubItem(YString("normal")), {{"id", "a"}});
    StateImageSet source;
    source.Read(*element, style, ResampleOversampled);
    double value = 0.25;
    // Points at a local, so the copied pointer can be told from a copied number: the target must
    // hold this very address.
    source.images[StateNormal].value = &value;
    ColorizationSettings settings;
    settings.colorizeAmount = 255;
    // Puts one entry into the layer's cache, so that the copy has a colorized bitmap to carry
    // over.
    source.images[StateNormal].layers[0]->GetColorized(0xFF00FF00, settings);

    StateImageSet target;
    auto other = MakeElement("set", {});
    // Gives the target a layer in a state the source leaves undefined. It must be gone after the
    // copy, which shows that the copy replaces and does not merge.
    AddImage(*other->GetOrAddSubItem(YString("disabled")), {{"id", "a"}});
    target.Read(*other, style, ResampleOversampled);
    CopyStateImageSet(target, source);
    EXPECT_EQ(target.alphas[StateHighlighted], 7);
    EXPECT_EQ(target.borderX, 5);
    EXPECT_EQ(target.images[StateNormal].layers.size(), 2u);
    EXPECT_TRUE(target.images[StateDisabled].layers.empty());
    EXPECT_EQ(target.images[StateDisabled].defined, 0);
    EXPECT_EQ(target.images[StateNormal].value, &value);
    EXPECT_NE(&target.images[StateNormal].layers[0]->bitmap, &source.images[StateNormal].layers[0]->bitmap);
    // The far corner of the 3 x 3 bitmap, so size and pixels both have to be copied.
    EXPECT_EQ(target.images[StateNormal].layers[0]->bitmap.At(2, 2), 0xFF112233u);
    ASSERT_EQ(target.images[StateNormal].layers[0]->cache.size(), 1u);  // the colorized copy too
    EXPECT_EQ(target.images[StateNormal].layers[0]->cache[0]->key, 0xFF00FF00u);
}

}  // namespace
