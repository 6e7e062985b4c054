/*
 * Checks how knob and rotator elements become a KnobRecord and what the record then paints. The
 * tests build an element tree in memory, let FakeImageStyle supply the bitmaps by id and the
 * display scale, run ReadKnobRecord and look at the layers, numbers and bindings that come out.
 * Two tests go on to paint: one takes the chosen frame from recorded drawer calls, the other looks
 * for stray pixels in a bitmap. DownsampleLayers is also tried alone, on a record put together by
 * hand. In the table tests each case makes its own style and record, so no state passes from one
 * to the next.
 */
#include "styles/images/KnobRecord.h"

#include "graphics/drawing/RecordingDrawer.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "styles/images/StyleImageTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A knob element with a face of the given bitmap in its normal and highlighted states.
std::unique_ptr<YElement> KnobWithFace(AttributeList knob, AttributeList face)
{
    // Both states name the same bitmap, so a difference between them after reading comes from the
    // reader and not from the input.
    auto element = MakeElement("knob", knob);
    YElement* image = AddChild(*element, "image", {});
    AddImage(*AddChild(*image, "normal", {}), face);
    AddImage(*AddChild(*image, "hl", {}), face);
    return element;
}

TEST(KnobRecordTest, FitsTheFaceToTheStyleScale)
{
    // A multi-image face at scale 1 with oversampling 2 is halved throughout: 8 x 16 becomes 4 x
    // 8, the corner 3 / 2 = 1, the minimum width 10 / 2 = 5. A single image at 1.5 becomes 8 * 1.5
    // / 2 = 6 by 12, yet its layout numbers and natural width stay as read. With the oversampling
    // -3 read as 1, the same scale gives 8 * 1.5 = 12 by 24.
    struct Case {
        const char* what;
        double scale;
        const char* multiImage;
        const char* oversampling;
        int32_t width, height;      // of the normal face's bitmap afterwards
        int32_t naturalWidth;       // the normal record's natural width
        int32_t oversamplingAfter;  // of its layer
        int32_t hCorner, minWidth;  // of its layer
    };
    // The face is 8 x 16 with "hcorner" 3 and "minw" 10.
    const Case cases[] = {
        {"multi-image, not enlarged: to its oversampling 1", 1.0, "1", "2", 4, 8, 4, 1, 1, 5},
        {"multi-image at 0.5", 0.5, "1", "2", 4, 8, 4, 1, 1, 5},
        {"multi-image enlarged: kept for painting", 1.5, "1", "2", 8, 16, 8, 2, 3, 10},
        {"single image at 1.5: resized, its numbers kept", 1.5, "0", "2", 6, 12, 8, 2, 3, 10},
        {"single image at 1: kept", 1.0, "0", "2", 8, 16, 8, 2, 3, 10},
        {"an oversampling of 0 reads as 1", 1.0, "1", "0", 8, 16, 8, 1, 3, 10},
        {"a negative one too", 1.5, "0", "-3", 12, 24, 8, 1, 3, 10},
    };
    for (const Case& c : cases) {
        FakeImageStyle style;
        style.metricScale = c.scale;
        style.bitmaps["face"] = Solid(8, 16, 0xFF808080);
        auto element =
            KnobWithFace({{"enablemultiimage", c.multiImage}},
                         {{"id", "face"}, {"Oversampling", c.oversampling}, {"hcorner", "3"}, {"minw", "10"}});
        KnobRecord record;
        ReadKnobRecord(record, *element, style, KnobKind::Knob);
        const ImageRecord& normal = record.image.images[StateNormal];
        // An ASSERT, because the next line dereferences layers[0] and must not run on an empty
        // list.
        ASSERT_EQ(normal.layers.size(), 1u) << c.what;
        const LayerRecord& layer = *normal.layers[0];
        EXPECT_EQ(layer.bitmap.width, c.width) << c.what;
        EXPECT_EQ(layer.bitmap.height, c.height) << c.what;
        EXPECT_EQ(normal.naturalWidth, c.naturalWidth) << c.what;
        EXPECT_EQ(layer.layout.oversampling, c.oversamplingAfter) << c.what;
        EXPECT_EQ(layer.layout.hCorner, c.hCorner) << c.what;
        EXPECT_EQ(layer.layout.minWidth, c.minWidth) << c.what;
        // Only the normal state is fitted.
        EXPECT_EQ(record.image.images[StateHighlighted].layers[0]->bitmap.width, 8) << c.what;
    }
}

TEST(KnobRecordTest, DownsamplesOnlyOversampledLayers)
{
    ImageRecord record;
    // With 3 in front, the natural size has to come out as 13 / 3 = 4; taking the last layer's
    // factor instead would give 13 / 2 = 6.
    for (int32_t f : {3, 1, 2}) {
        record.layers.push_back(std::make_unique<LayerRecord>());
        LayerRecord& layer = *record.layers.back();
        layer.bitmap.SetSize(13, 7);
        layer.layout.oversampling = f;
        layer.layout.vCorner = 5;
        layer.layout.minHeight = 7;
    }
    record.naturalWidth = 13;
    record.naturalHeight = 7;
    DownsampleLayers(record);
    EXPECT_EQ(record.naturalWidth, 4);  // 13 / 3, truncated
    EXPECT_EQ(record.naturalHeight, 2);
    // In the order of the factors 3, 1, 2: the widths are 13 / 3 = 4, 13 and 13 / 2 = 6, the
    // corners 5 / 3 = 1, 5 and 5 / 2 = 2, the minimum heights 7 / 3 = 2, 7 and 7 / 2 = 3.
    const int32_t widths[] = {4, 13, 6}, corners[] = {1, 5, 2}, heights[] = {2, 7, 3};
    for (size_t i = 0; i < 3; ++i) {
        const LayerRecord& layer = *record.layers[i];
        EXPECT_EQ(layer.bitmap.width, widths[i]) << i;
        EXPECT_EQ(layer.layout.vCorner, corners[i]) << i;
        EXPECT_EQ(layer.layout.minHeight, heights[i]) << i;
        // The factor has to go back to 1 together with the sizes, or a later step would divide the
        // smaller bitmap again.
        EXPECT_EQ(layer.layout.oversampling, 1) << i;
    }
}

TEST(KnobRecordTest, ReadsItsSetsAndNumbers)
{
    FakeImageStyle style;
    // At this scale a resampled 10 pixel bitmap is 15 wide and an untouched one stays 10, so the
    // width tells which way each set was read.
    style.metricScale = 1.5;
    for (const char* id : {"face", "center", "mark", "arc", "back", "button"})
        style.bitmaps[id] = Solid(10, 10, 0xFF808080);
    // The angle, ratio, offsets, fonts and text numbers differ from the defaults in the header, so
    // an attribute that is not read shows up below.
    auto element = KnobWithFace({{"hascenterimage", "1"},
                                 {"hasarc", "1"},
                                 {"hasbackground", "1"},
                                 {"enablevaluebutton", "1"},
                                 {"enablepointer", "1"},
                                 {"enablerotation", "1"},
                                 {"enabled", "1"},
                                 {"baseangle", "0.5"},
                                 {"selectorratio", "0.75"},
                                 {"valuebuttonoffsetx", "3"},
                                 {"valuebuttonoffsety", "-2"},
                                 {"centertext", "0"},
                                 {"uppercasename", "0"},
                                 {"fontlabel", "LARGE2"},
                                 {"fontunits", "small"},
                                 {"valuealpha", "300"},
                                 {"valuelightness", "-20"},
                                 {"labelchangecolorbycolorize", "100"},
                                 {"unitscolorizewithbrightness", "0"}},
                                {{"id", "face"}});
    AddImage(*AddChild(*AddChild(*element, "imagecenter", {}), "normal", {}), {{"id", "center"}});
    // The knob's pointer set comes from the child named "selector", unlike the selector record,
    // which reads its pointer from a child named "pointer".
    AddImage(*AddChild(*AddChild(*element, "selector", {}), "normal", {}), {{"id", "mark"}});
    AddImage(*AddChild(*AddChild(*element, "imagearc", {}), "normal", {}), {{"id", "arc"}});
    AddImage(*AddChild(*AddChild(*element, "imagebackground", {}), "normal", {}), {{"id", "back"}});
    AddImage(*AddChild(*AddChild(*element, "valuebutton", {}), "normal", {}), {{"id", "button"}, {"minw", "40"}});

    KnobRecord record;
    ReadKnobRecord(record, *element, style, KnobKind::Knob);
    EXPECT_EQ(record.enabled, 1);
    EXPECT_EQ(record.hasCenterImage, 1);
    EXPECT_EQ(record.centerImage.images[StateNormal].layers.size(), 1u);
    EXPECT_EQ(record.centerImage.images[StateNormal].layers[0]->bitmap.width, 15);  // fitted like the face
    EXPECT_EQ(record.pointer.images[StateNormal].layers[0]->bitmap.width, 10);      // never resampled
    EXPECT_EQ(record.arc.images[StateNormal].layers[0]->bitmap.width, 15);          // resampled when read
    EXPECT_EQ(record.background.images[StateNormal].layers[0]->bitmap.width, 15);
    EXPECT_EQ(record.valueButton.images[StateNormal].layers[0]->bitmap.width, 10);  // not oversampled
    EXPECT_EQ(record.valueButton.images[StateNormal].shape.width, 90);              // 60 at 1.5
    // The 40 is raised to 60 before scaling, and 60 * 1.5 = 90. Scaling first would leave max(40 *
    // 1.5, 60) = 60.
    EXPECT_EQ(record.valueButton.images[StateNormal].layers[0]->layout.minWidth, 90);
    EXPECT_EQ(record.baseAngle, 0.5);
    EXPECT_EQ(record.pointerRatio, 0.75);
    EXPECT_EQ(record.valueButtonOffsetX, 3);
    EXPECT_EQ(record.valueButtonOffsetY, -2);
    EXPECT_EQ(record.valueButtonOn, 1);
    EXPECT_EQ(record.pointerOn, 1);
    EXPECT_EQ(record.centerTexts, 0);
    EXPECT_EQ(record.upperCaseLabel, 0);
    // The attribute says "LARGE2", so font names match whatever their case.
    EXPECT_EQ(record.labelFont, StyleFont::Large2);
    EXPECT_EQ(record.valueFont, StyleFont::Small);
    // The number is cut to its low byte, 300 - 256 = 44, and not limited to 255.
    EXPECT_EQ(record.valueAlpha, 44);
    EXPECT_EQ(record.valueLightness, -20);
    EXPECT_EQ(record.labelColorization.colorizeAmount, 100);
    EXPECT_EQ(record.valueColorization.colorizeWithBrightness, 0);
    // The label's amount of 100 must not reach the value text; the two settings are read from
    // attributes with different prefixes, "label" and "units".
    EXPECT_EQ(record.valueColorization.colorizeAmount, 0);

    // The face and centre face turn with the value, the arc runs from the default to it.
    for (const StateImageSet* set : {&record.image, &record.centerImage, &record.arc})
        for (const ImageRecord& image : set->images) {
            // Compares addresses, not numbers: the records of all states, also those without a
            // child in the element, point into this very KnobRecord, so a value stored later is
            // seen without reading again.
            EXPECT_EQ(image.value, &record.valuePosition);
            EXPECT_EQ(image.startValue, &record.defaultPosition);
            EXPECT_EQ(image.angleMargin, 0.5);
            // The "enablerotation" switch reaches the face and centre face but not the arc set,
            // which carries the arc flag instead.
            EXPECT_EQ(image.rotate, set == &record.arc ? 0 : 1);
            EXPECT_EQ(image.arc, set == &record.arc ? 1 : 0);
        }
    EXPECT_EQ(record.pointer.images[StateNormal].value, nullptr);

    // A reset clears the face, centre face, pointer and value button; arc, background and the
    // state alphas stay.
    record.image.alphas[StateDisabled] = 77;
    // The sets still hold the layers read above, so an empty list shows that the reset worked and
    // a remaining layer that it passed the set over.
    ResetKnobRecord(record);
    for (const StateImageSet* set : {&record.image, &record.centerImage, &record.pointer, &record.valueButton})
        EXPECT_TRUE(set->images[StateNormal].layers.empty());
    EXPECT_EQ(record.image.alphas[StateDisabled], 77);
    EXPECT_EQ(record.arc.images[StateNormal].layers.size(), 1u);
    EXPECT_EQ(record.background.images[StateNormal].layers.size(), 1u);
}

TEST(KnobRecordTest, DefaultsAndWhatAFaceIsNeededFor)
{
    struct Case {
        const char* what;
        KnobKind kind;
        bool face;
        AttributeList knob;
        // Used twice below, as the expected flag and as the expected number of layers in the
        // centre face.
        uint8_t hasCenter;
        // A missing attribute takes the default of the kind, but an empty or unknown name gives
        // Normal. A rotator therefore gets Large1 without "fontlabel" and Normal with an empty
        // one.
        StyleFont labelFont;
    };
    const Case cases[] = {
        {"knob", KnobKind::Knob, true, {}, 0, StyleFont::Bold},
        {"rotator", KnobKind::Rotator, true, {}, 0, StyleFont::Large1},
        {"an empty font name", KnobKind::Rotator, true, {{"fontlabel", ""}}, 0, StyleFont::Normal},
        {"an unknown font name", KnobKind::Knob, true, {{"fontlabel", "huge"}}, 0, StyleFont::Normal},
        {"a centre face", KnobKind::Knob, true, {{"hascenterimage", "1"}}, 1, StyleFont::Bold},
        {"a centre face not asked for", KnobKind::Knob, true, {{"hascenterimage", "0"}}, 0, StyleFont::Bold},
        {"no face: no centre face", KnobKind::Knob, false, {{"hascenterimage", "1"}}, 0, StyleFont::Bold},
    };
    for (const Case& c : cases) {
        FakeImageStyle style;
        style.bitmaps["b"] = Solid(10, 10, 0xFF808080);
        // Rotators use the element name "knob" here too: the default font follows the kind passed
        // to ReadKnobRecord, not the name.
        auto element = MakeElement("knob", c.knob);
        if (c.face)
            AddImage(*AddChild(*AddChild(*element, "image", {}), "normal", {}), {{"id", "b"}});
        // Present in each case, so a centre face missing from the record is due to its switch or
        // to the missing face.
        AddImage(*AddChild(*AddChild(*element, "imagecenter", {}), "normal", {}), {{"id", "b"}});
        KnobRecord record;
        ReadKnobRecord(record, *element, style, c.kind);
        EXPECT_EQ(record.hasCenterImage, c.hasCenter) << c.what;
        EXPECT_EQ(record.centerImage.images[StateNormal].layers.size(), size_t(c.hasCenter)) << c.what;
        EXPECT_EQ(record.image.images[StateNormal].layers.size(), c.face ? 1u : 0u) << c.what;
        EXPECT_EQ(record.labelFont, c.labelFont) << c.what;
        EXPECT_EQ(record.valueFont, StyleFont::Normal) << c.what;
        EXPECT_EQ(record.baseAngle, std::numbers::pi / 4) << c.what;
        EXPECT_EQ(record.pointerRatio, 0.5) << c.what;
        EXPECT_EQ(record.centerTexts, 1) << c.what;
        EXPECT_EQ(record.valueAlpha, 255) << c.what;
        // Sets not switched on stay unread; their children are not added.
        EXPECT_EQ(element->FindSubItem(YString("imagearc")), nullptr) << c.what;
        // FindSubItem only looks. GetOrAddSubItem would create the very child whose absence is
        // checked.
        EXPECT_EQ(element->FindSubItem(YString("valuebutton")), nullptr) << c.what;
    }
}

TEST(KnobRecordTest, TheFaceShowsTheFrameOfTheStoredValue)
{
    FakeImageStyle style;
    // Ten frames of 40 x 40. The expected tops are the value times 9, truncated, times 40: 0.5
    // gives 4.5, so frame 4 at 160, and 1.0 gives frame 9 at 360.
    style.bitmaps["strip"] = Solid(40, 400, 0xFF808080);
    auto element = KnobWithFace({}, {{"id", "strip"}});
    KnobRecord record;
    ReadKnobRecord(record, *element, style, KnobKind::Knob);
    for (const auto& [value, top] : {std::pair{0.0, 0}, {0.5, 160}, {1.0, 360}}) {
        // Nothing but the stored number changes between the paints; the face finds it through its
        // bound pointer.
        record.valuePosition = value;
        RecordingDrawer drawer;
        // Half size, so that the frame is stretched from its source rectangle.
        record.image.Paint(0, drawer, YRect{0, 0, 19, 19}, DrawState(DrawStateFlag::Enabled), LayerDrawing::Layout);
        // Without this flag the test would pass when nothing but SetClip was recorded, since the
        // comparison in the loop would never run.
        bool drawn = false;
        for (const auto& call : drawer.calls)
            if (call.op != "SetClip") {
                EXPECT_EQ(call.source.y0, top) << value;
                drawn = true;
            }
        EXPECT_TRUE(drawn) << value;
    }
}

// Angles and ratios that are not numbers or out of range are kept as read; painting a face and an
// arc bound to them stays inside the rectangle (and clean under the sanitizers).
TEST(KnobRecordTest, BadAnglesPaintNothingOutside)
{
    // Differs from the white face bitmap, so a face pixel left outside the rectangle is told from
    // the background.
    const YColor background = 0xFF102030;
    for (const char* angle : {"nan", "inf", "-inf", "1e300", "-1e300"}) {
        for (const char* rotation : {"0", "1"}) {
            FakeImageStyle style;
            style.bitmaps["face"] = Solid(16, 160, 0xFFFFFFFF);
            auto element = KnobWithFace(
                {{"baseangle", angle}, {"selectorratio", angle}, {"hasarc", "1"}, {"enablerotation", rotation}},
                {{"id", "face"}});
            AddImage(*AddChild(*AddChild(*element, "imagearc", {}), "normal", {}), {{"id", "face"}});
            KnobRecord record;
            ReadKnobRecord(record, *element, style, KnobKind::Knob);
            // With the default at 0.1 set below, 0.0 lies before it and 0.3 and 1.0 after it, so
            // the arc is asked to run both ways; NaN lies on neither side.
            for (double value : {0.0, 0.3, 1.0, std::nan("")}) {
                record.valuePosition = value;
                record.defaultPosition = 0.1;
                // A new target for each value, so a stray pixel is counted for the value that
                // painted it.
                YBitmap target = Solid(60, 60, background);
                YDrawerToYBitmap drawer(&target);
                // Both corners belong to the rectangle: it is 16 x 16, the size of one frame, with
                // 20 pixels of background before it and 24 after it on each axis.
                const YRect rect{20, 20, 35, 35};
                // The test sets no clip of its own, so staying inside the rectangle is left to the
                // painting.
                record.image.Paint(0, drawer, rect, DrawState(DrawStateFlag::Enabled), LayerDrawing::Layout);
                record.arc.Paint(0, drawer, rect, DrawState(DrawStateFlag::Enabled), LayerDrawing::Layout);
                int32_t outside = 0;
                for (int32_t y = 0; y < target.height; ++y)
                    for (int32_t x = 0; x < target.width; ++x) {
                        const bool in = x >= rect.x0 && x <= rect.x1 && y >= rect.y0 && y <= rect.y1;
                        outside += !in && target.At(x, y) != background ? 1 : 0;
                    }
                EXPECT_EQ(outside, 0) << angle << " " << rotation << " " << value;
            }
        }
    }
}

}  // namespace
