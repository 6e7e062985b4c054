#pragma once
// Test checks of a drawer whose style services go to its target drawer (YDrawerStyleForwarder):
// each of the ten reaches the target with its argument and brings its answer back, and a drawer
// without a target answers nothing. Header only, for the tests of the drawers that forward.
//
//     RecordingDrawer target;
//     YDrawerOffset drawer(&target, YPoint{1, 1});
//     ExpectStyleServicesReachTheTarget(drawer, target);

#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/fonts/YFont.h"

#include <gtest/gtest.h>

inline void ExpectStyleServicesReachTheTarget(YDrawer& drawer, RecordingDrawer& target)
{
    ASSERT_EQ(drawer.targetDrawer, &target);
    YAlphaMask icon;
    YBitmap bitmap;
    YFont font;
    target.icons[StdIcon::Down] = &icon;
    target.bitmaps[5] = &bitmap;
    target.fonts[StyleFont::Own] = &font;
    target.colors[StyleColor::Green] = 0xFF123456;
    target.metrics[StyleMetric::XBorderInYContent] = 7;
    target.adapt = [](YColor c) { return c ^ 0x00FFFFFF; };
    target.scale = 2.0;
    EXPECT_EQ(drawer.GetStdIcon(StdIcon::Down), &icon);
    EXPECT_EQ(drawer.GetStdIcon(StdIcon::Up), nullptr);
    EXPECT_EQ(drawer.GetStdBitmap(5), &bitmap);
    EXPECT_EQ(drawer.GetFont(StyleFont::Own), &font);
    EXPECT_EQ(drawer.GetColor(StyleColor::Green), 0xFF123456u);
    EXPECT_EQ(drawer.AdaptColor(0x80000001), 0x80FFFFFEu);
    EXPECT_EQ(drawer.GetMetric(StyleMetric::XBorderInYContent), 7);
    EXPECT_EQ(drawer.ScaleX(5), 10);
    EXPECT_EQ(drawer.ScaleY(-3), -6);
    target.state = DrawState(DrawStateFlag::Highlighted);
    EXPECT_EQ(drawer.GetState(), DrawState(DrawStateFlag::Highlighted));
    drawer.SetState(DrawState(DrawStateFlag::Pressed));
    EXPECT_EQ(target.state, DrawState(DrawStateFlag::Pressed));
    EXPECT_TRUE(target.calls.empty());
    target.icons.clear();
    target.bitmaps.clear();
    target.fonts.clear();
}

inline void ExpectNoStyleWithoutATarget(YDrawer& drawer)
{
    ASSERT_EQ(drawer.targetDrawer, nullptr);
    EXPECT_EQ(drawer.GetStdIcon(StdIcon::Left), nullptr);
    EXPECT_EQ(drawer.GetStdBitmap(0), nullptr);
    EXPECT_EQ(drawer.GetFont(StyleFont::Own), nullptr);
    EXPECT_EQ(drawer.GetColor(StyleColor::Shape), 0u);
    EXPECT_EQ(drawer.AdaptColor(0x80123456), 0x80123456u);
    EXPECT_EQ(drawer.GetMetric(StyleMetric::YSpaceInYContent), 0);
    EXPECT_EQ(drawer.ScaleX(5), 5);
    EXPECT_EQ(drawer.ScaleY(-7), -7);
    drawer.SetState(DrawState(DrawStateFlag::Pressed));
    EXPECT_EQ(drawer.GetState(), 0);
}
