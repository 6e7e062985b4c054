/*
 * Checks reading and painting of caption frames against small style trees built in memory. The
 * size and paint tests are tables: each case builds a fresh fake style and a frame element, reads
 * it into a CaptionFrame and compares the result with the expected sizes or drawing calls.
 * Painting goes to a recording drawer, whose calls are replayed to learn which bitmap went into
 * which rectangle under which clip. The other tests cover defaults, lookup by kind, resetting and
 * the choice of state images.
 */
#include "styles/captions/CaptionFrame.h"

#include "controls/YControl.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "styles/images/StyleImageTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The sizes of a caption variant, in the order of its record.
struct CaptionSizes {
    // The expected values in the cases are positional, so a change of order here has to be made in
    // each case and where the sizes are gathered from the variant.
    int32_t height, imageHeight, left, right, top, bottom, topBorder;
    bool operator==(const CaptionSizes&) const = default;
};

// Lets a failed comparison print the sizes by name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const CaptionSizes& s)
{
    return out << "height " << s.height << " image " << s.imageHeight << " left " << s.left << " right " << s.right
               << " top " << s.top << " bottom " << s.bottom << " top border " << s.topBorder;
}

// Each case sets attributes on the normal caption alone and compares all seven sizes, so a size
// that changes by mistake is noticed too.
TEST(CaptionVariantTest, ReadsAndScalesItsSizes)
{
    struct Case {
        const char* what;
        double scale;
        AttributeList variant;
        AttributeList normalImage;  // the caption's normal state image
        // Goes to the area's image, not the caption's: the frame takes the oversampling for its
        // variants from there.
        const char* areaOversampling;
        CaptionSizes sizes;
    };
    // Gives insets of 3 + 1 = 4 on the left, 3 - 1 = 2 on the right and 2 at the top.
    const AttributeList inset{{"rectangleborderx", "3"}, {"rectangleofsx", "1"}, {"rectanglebordery", "2"}};
    // The second case scales the strip to 16 * 1.5 = 24 and the 4 rows below it to 6, 30 together.
    // The third keeps the borders 2 + 3 and scales the other 15 rows by 2, giving 35. With
    // oversampling 2 the sizes are halved in integers, so a top border of 7 becomes 3.
    const Case cases[] = {
        {"no image height: the caption height", 1.0, {{"captionheight", "20"}}, {}, "1", {20, 20, 0, 0, 0, 0, 0}},
        {"the strip scaled, the part below on its own",
         1.5,
         {{"captionheight", "20"}, {"captionimageheight", "16"}, {"topborder", "4"}},
         {},
         "1",
         {30, 24, 0, 0, 0, 0, 6}},
        {"the strip's top and bottom borders kept",
         2.0,
         {{"captionheight", "20"}, {"contenttopborder", "2"}, {"contentbottomborder", "3"}},
         {},
         "1",
         {35, 35, 0, 0, 2, 3, 0}},
        // 4 + 2 * 6 and 2 + 2 * 8.
        {"the image's inset kept, the rest scaled",
         2.0,
         {{"contentleftborder", "10"}, {"contentrightborder", "10"}},
         inset,
         "1",
         {0, 0, 16, 18, 0, 0, 0}},
        {"borders inside the inset unscaled",
         2.0,
         {{"contentleftborder", "3"}, {"contenttopborder", "1"}, {"resizetopborder", "1"}},
         inset,
         "1",
         {0, 0, 3, 0, 1, 0, 0}},
        // The strip is its two borders; the top border 2 + 2 * 3.
        {"resizing switched",
         2.0,
         {{"captionheight", "10"},
          {"contentleftborder", "10"},
          {"resizeleftborder", "0"},
          {"contenttopborder", "5"},
          {"resizetopborder", "1"},
          {"contentbottomborder", "5"},
          {"resizebottomborder", "1"}},
         inset,
         "1",
         {10, 10, 10, 0, 8, 10, 0}},
        {"oversampled: everything divided, resizing ignored",
         1.0,
         {{"captionheight", "40"}, {"contentleftborder", "10"}, {"resizeleftborder", "0"}, {"topborder", "7"}},
         inset,
         "2",
         {20, 20, 5, 0, 0, 0, 3}},
        // 1.5 * 5 = 7.5 rounds to 8, over 2.
        {"oversampled at 1.5",
         1.5,
         {{"captionheight", "40"}, {"contentrightborder", "5"}},
         {},
         "2",
         {30, 30, 0, 4, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // A new style for each case, so that scale and bitmaps don't carry over.
        FakeImageStyle style;
        style.metricScale = c.scale;
        style.bitmaps["area"] = Solid(16, 16, 0xFF000000);
        auto frame = MakeElement("window", {});
        // The oversampling has to sit on the first layer of the normal state, the one place where
        // the frame looks for it.
        AddImage(*AddChild(*AddChild(*frame, "image", {}), "normal", {}),
                 {{"id", "area"}, {"Oversampling", c.areaOversampling}});
        // The sizes are attributes of the variant element itself, while the inset belongs to its
        // "normal" child. That child gets no image layer: the shape alone is enough for the inset.
        AddChild(*AddChild(*frame, "normalcaption", c.variant), "normal", c.normalImage);
        CaptionFrame read;
        read.Read(*frame, style);
        const CaptionVariant& v = read.normal;
        const CaptionSizes sizes{v.captionHeight,    v.captionImageHeight,  v.contentLeftBorder, v.contentRightBorder,
                                 v.contentTopBorder, v.contentBottomBorder, v.topBorder};
        EXPECT_EQ(sizes, c.sizes) << c.what;
    }
}

// Covers the attributes that are not sizes, then a frame element with no children at all.
TEST(CaptionVariantTest, FontFlagsAndMissingVariants)
{
    FakeImageStyle style;
    // With a scale of 2 an offset scaled by mistake would read as 6 instead of 3.
    style.metricScale = 2.0;
    auto frame = MakeElement("panel", {});
    // 256 is the smallest positive value whose low 8 bits are all zero, so it shows that the flag
    // is cut to a byte and not tested for non-zero.
    AddChild(*frame, "smallcaption", {{"captionfont", "Bold"}, {"captiontextoffset", "3"}, {"centertext", "256"}});
    // "huge" is no font keyword and falls back to the default 0. Both flags default to 1, so the
    // zeros prove that the attributes are read.
    AddChild(*frame, "normalcaption",
             {{"captionfont", "huge"}, {"captiontextcolorbw", "0"}, {"painthighcaption", "0"}});
    AddChild(*frame, "largecaption", {{"captionfont", ""}, {"backgroundundercaption", "1"}});
    CaptionFrame read;
    read.Read(*frame, style);
    EXPECT_EQ(read.small.captionFont, 1);
    EXPECT_EQ(read.small.captionTextOffset, 3);  // never scaled
    EXPECT_EQ(read.small.centerText, 0);         // the low 8 bits
    // Not set on the small caption, so these two show the defaults.
    EXPECT_EQ(read.small.blackOrWhiteText, 1);
    EXPECT_EQ(read.small.paintHighCaption, 1);
    EXPECT_EQ(read.normal.captionFont, 0);
    EXPECT_EQ(read.normal.blackOrWhiteText, 0);
    EXPECT_EQ(read.normal.paintHighCaption, 0);
    EXPECT_EQ(read.large.captionFont, 0);
    EXPECT_EQ(read.large.backgroundUnderCaption, 1);
    EXPECT_EQ(read.large.centerText, 1);

    // An empty frame element gets its children and every record its defaults.
    auto empty = MakeElement("menu", {});
    // Reading changes the element: the four missing children are added to it, which the next loop
    // checks.
    CaptionFrame bare;
    bare.Read(*empty, style);
    for (const char* child : {"image", "smallcaption", "normalcaption", "largecaption"})
        EXPECT_NE(empty->FindSubItem(YString::FromLatin1(child)), nullptr) << child;
    // A variant without attributes still gets a defined normal state, so a missing element reads
    // like an empty one.
    for (CaptionKind kind : {CaptionKind::Small, CaptionKind::Normal, CaptionKind::Large}) {
        ASSERT_NE(bare.GetVariant(kind), nullptr);
        EXPECT_EQ(bare.GetVariant(kind)->images.images[StateNormal].defined, 1);
        EXPECT_EQ(bare.GetVariant(kind)->captionHeight, 0);
    }
    // The lookup returns the frame's own member, not a copy, so the pointer is valid only as long
    // as the frame is.
    EXPECT_EQ(bare.GetVariant(CaptionKind::Normal), &bare.normal);
    EXPECT_EQ(bare.GetVariant(CaptionKind::None), nullptr);
    // Numbers outside the enumeration, on either side, are treated like a kind without a caption.
    EXPECT_EQ(bare.GetVariant(CaptionKind(4)), nullptr);
    EXPECT_EQ(bare.GetVariant(CaptionKind(-1)), nullptr);
}

// Resetting drops the images but leaves a variant's sizes as last read.
TEST(CaptionFrameTest, ResetReleasesImagesAndKeepsNumbers)
{
    FakeImageStyle style;
    style.bitmaps["b"] = Solid(4, 4, 0xFF000000);
    auto frame = MakeElement("window", {});
    AddImage(*AddChild(*AddChild(*frame, "image", {}), "normal", {}), {{"id", "b"}});
    AddImage(*AddChild(*AddChild(*frame, "largecaption", {{"captionheight", "9"}}), "normal", {}), {{"id", "b"}});
    CaptionFrame read;
    read.Read(*frame, style);
    // Makes sure there was a layer to release; otherwise the checks after Reset would pass without
    // proving anything.
    ASSERT_EQ(read.large.images.images[StateNormal].layers.size(), 1u);
    read.Reset();
    EXPECT_TRUE(read.images.images[StateNormal].layers.empty());
    EXPECT_EQ(read.images.images[StateNormal].defined, 0);
    EXPECT_TRUE(read.large.images.images[StateNormal].layers.empty());
    EXPECT_EQ(read.large.images.borderX, 0);
    // The height stays at 9 because Reset clears only the image sets; the next Read overwrites it.
    EXPECT_EQ(read.large.captionHeight, 9);
}

// What one drawing call drew: which bitmap, into which rectangle, within which clip.
struct Drawn {
    // The name is the test's own label for a layer's bitmap, looked up from the object in the
    // recorded call.
    std::string bitmap;
    YRect rect;
    YRect clip;
    bool operator==(const Drawn&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Drawn& d)
{
    return out << d.bitmap << " (" << d.rect.x0 << "," << d.rect.y0 << "," << d.rect.x1 << "," << d.rect.y1 << ") in ("
               << d.clip.x0 << "," << d.clip.y0 << "," << d.clip.x1 << "," << d.clip.y1 << ")";
}

// Order counts in the expected lists: the area comes first when the strip is painted over it, and
// the strip first when the area starts below it.
TEST(CaptionFrameTest, PaintsAreaAndStripByCaptionKindAndFlags)
{
    // Inclusive corners, so the area is 100 wide and 200 high.
    const YRect area{0, 0, 99, 199};
    struct Case {
        const char* what;
        CaptionKind kind;
        // Applies to the normal caption only; the small and large captions have fixed attributes,
        // set in the loop.
        AttributeList normalCaption;
        bool collapsed;
        std::vector<Drawn> drawn;
    };
    // A height of 24 ends the strip at row 23 and starts the area below at row 24. With -5 the
    // strip would end at row -6 and draws nothing, while the area starts at row 0. With 500 the
    // strip is cut to row 199 and the area below, from 500 to 199, is empty. The lowest 32-bit
    // height minus 1 saturates instead of wrapping to a huge strip.
    const Case cases[] = {
        {"no caption", CaptionKind::None, {}, false, {{"area", area, area}}},
        {"no such kind", CaptionKind(4), {}, false, {{"area", area, area}}},
        {"a high caption shows the top of its image",
         CaptionKind::Normal,
         {{"captionimageheight", "24"}},
         false,
         {{"area", area, area}, {"normal", {0, 0, 99, 256}, {0, 0, 99, 23}}}},
        {"a caption laid out in its strip",
         CaptionKind::Normal,
         {{"captionimageheight", "24"}, {"painthighcaption", "0"}},
         false,
         {{"area", area, area}, {"normal", {0, 0, 99, 23}, {0, 0, 99, 23}}}},
        {"the area under the caption",
         CaptionKind::Normal,
         {{"captionimageheight", "24"}, {"backgroundundercaption", "1"}},
         false,
         {{"normal", {0, 0, 99, 23}, {0, 0, 99, 23}}, {"area", {0, 24, 99, 199}, {0, 24, 99, 199}}}},
        {"collapsed: only the strip",
         CaptionKind::Normal,
         {{"captionimageheight", "24"}, {"backgroundundercaption", "1"}},
         true,
         {{"normal", {0, 0, 99, 23}, {0, 0, 99, 23}}}},
        {"collapsed, the area over the whole",
         CaptionKind::Normal,
         {{"captionimageheight", "24"}},
         true,
         {{"area", area, area}, {"normal", {0, 0, 99, 256}, {0, 0, 99, 23}}}},
        {"small", CaptionKind::Small, {}, false, {{"area", area, area}, {"small", {0, 0, 99, 256}, {0, 0, 99, 9}}}},
        {"large",
         CaptionKind::Large,
         {},
         false,
         {{"large", {0, 0, 99, 29}, {0, 0, 99, 29}}, {"area", {0, 30, 99, 199}, {0, 30, 99, 199}}}},
        // Heights that turn the strip inside out or push it beyond the rectangle.
        {"negative strip", CaptionKind::Normal, {{"captionimageheight", "-5"}}, false, {{"area", area, area}}},
        {"negative strip under",
         CaptionKind::Normal,
         {{"captionimageheight", "-5"}, {"backgroundundercaption", "1"}},
         false,
         {{"area", area, area}}},
        {"strip beyond the area",
         CaptionKind::Normal,
         {{"captionimageheight", "500"}, {"backgroundundercaption", "1"}},
         false,
         {{"normal", area, area}}},
        {"extreme strip",
         CaptionKind::Normal,
         {{"captionimageheight", "-2147483648"}, {"backgroundundercaption", "1"}},
         false,
         {{"area", area, area}}},
    };
    for (const Case& c : cases) {
        FakeImageStyle style;
        for (const char* id : {"area", "small", "normal", "large"})
            style.bitmaps[id] = Solid(8, 8, 0xFF000000);
        auto frame = MakeElement("window", {});
        AddImage(*AddChild(*AddChild(*frame, "image", {}), "normal", {}), {{"id", "area"}});
        AddImage(*AddChild(*AddChild(*frame, "smallcaption", {{"captionimageheight", "10"}}), "normal", {}),
                 {{"id", "small"}});
        AddImage(*AddChild(*AddChild(*frame, "normalcaption", c.normalCaption), "normal", {}), {{"id", "normal"}});
        AddImage(*AddChild(
                     *AddChild(*frame, "largecaption", {{"captionimageheight", "30"}, {"backgroundundercaption", "1"}}),
                     "normal", {}),
                 {{"id", "small"}});
        CaptionFrame read;
        read.Read(*frame, style);
        // Keyed by the address of each layer's bitmap, since that is what the drawer records. The
        // addresses exist only after the read and hold as long as the frame keeps its layers.
        std::map<const void*, std::string> names{{&read.images.images[StateNormal].layers[0]->bitmap, "area"},
                                                 {&read.small.images.images[StateNormal].layers[0]->bitmap, "small"},
                                                 {&read.normal.images.images[StateNormal].layers[0]->bitmap, "normal"},
                                                 {&read.large.images.images[StateNormal].layers[0]->bitmap, "large"}};

        YControl control(nullptr, YString("window"));
        // The binding takes a pointer to a changeable bool, and the case is const, so a local copy
        // is used; it has to outlive the painting.
        bool collapsed = c.collapsed;
        control.SetCollapsedSource(CollapsedBinding{.value = &collapsed});
        RecordingDrawer drawer;
        // Larger than the area on the right and at the bottom, so any narrower clip in the results
        // was set during painting.
        drawer.clip = YRect{0, 0, 499, 499};
        read.Paint(control, c.kind, drawer, area, DrawState(DrawStateFlag::Enabled));

        std::vector<Drawn> drawn;
        // Replays the calls in order: a clip change is only remembered, and each drawing call is
        // stored with the clip in force at that moment.
        YRect clip = YRect{0, 0, 499, 499};
        for (const auto& call : drawer.calls) {
            if (call.op == "SetClip")
                clip = call.rect;
            else
                drawn.push_back({names[call.object], call.rect, clip});
        }
        EXPECT_EQ(drawn, c.drawn) << c.what;
        // The clip guards have to put back the clip they found, also where the strip was empty and
        // painting ended early.
        EXPECT_EQ(drawer.clip, (YRect{0, 0, 499, 499})) << c.what;  // restored
    }
}

// The area has a highlighted image and the caption has none, so one draw state leads to a
// different state image in each set.
TEST(CaptionFrameTest, EachSetChoosesItsOwnStateImage)
{
    FakeImageStyle style;
    for (const char* id : {"area", "areahot", "caption"})
        style.bitmaps[id] = Solid(8, 8, 0xFF000000);
    auto frame = MakeElement("window", {});
    // The alpha for the highlighted state is set on the area's image set only.
    YElement* image = AddChild(*frame, "image", {{"HLalpha", "100"}});
    AddImage(*AddChild(*image, "normal", {}), {{"id", "area"}});
    AddImage(*AddChild(*image, "hl", {}), {{"id", "areahot"}});
    AddImage(*AddChild(*AddChild(*frame, "normalcaption", {{"captionimageheight", "20"}}), "normal", {}),
             {{"id", "caption"}});
    CaptionFrame read;
    read.Read(*frame, style);
    YControl control(nullptr, YString("window"));
    RecordingDrawer drawer;
    // Highlighted together with enabled: the area should pick its "hl" image, the caption should
    // fall back to its normal one.
    read.Paint(control, CaptionKind::Normal, drawer, YRect{0, 0, 49, 49},
               (DrawStateFlag::Enabled | DrawStateFlag::Highlighted));
    std::vector<const void*> objects;
    std::vector<int32_t> alphas;
    for (const auto& call : drawer.calls)
        if (call.op != "SetClip") {
            // Clip changes are skipped, so both lists hold one entry for each bitmap drawn, in
            // drawing order.
            objects.push_back(call.object);
            alphas.push_back(call.value);
        }
    const std::vector<const void*> expected{&read.images.images[StateHighlighted].layers[0]->bitmap,
                                            &read.normal.images.images[StateNormal].layers[0]->bitmap};
    EXPECT_EQ(objects, expected);
    // 100 is the area's own highlight alpha; the caption names none and is drawn with 255, so the
    // alpha of one set does not reach the other.
    EXPECT_EQ(alphas, (std::vector<int32_t>{100, 255}));
}

}  // namespace
