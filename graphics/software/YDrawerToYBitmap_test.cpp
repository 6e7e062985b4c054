// The window painter's software drawer takes its style services from its target drawer and
// still draws into its own bitmap.

#include "graphics/software/YDrawerToYBitmap.h"

#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphics/drawing/StyleForwardingChecks.h"

#include <gtest/gtest.h>

// The style checks sit in a helper that is given both drawers; the lines after it cover what must
// stay with the drawer itself.
TEST(YWindowSoftwareDrawer, StyleServicesGoToTheTarget)
{
    // The sides differ, so a drawer that mixed up width and height would fail the last two checks.
    YBitmap bitmap(8, 6);
    RecordingDrawer target;
    YWindowSoftwareDrawer drawer(&bitmap, &target);
    ExpectStyleServicesReachTheTarget(drawer, target);
    EXPECT_EQ(drawer.bitmap, &bitmap);
    EXPECT_EQ(drawer.GetWidth(), 8);
    EXPECT_EQ(drawer.GetHeight(), 6);
}

TEST(YWindowSoftwareDrawer, WithoutATargetItAnswersNothingButStillDraws)
{
    YBitmap bitmap(4, 4);
    YWindowSoftwareDrawer drawer(&bitmap, nullptr);
    // Set before the helper runs, so that the comparison after it shows the state was left alone.
    drawer.context.state = DrawState(DrawStateFlag::Highlighted);
    drawer.context.ownFont = StyleFont::Italic;
    ExpectNoStyleWithoutATarget(drawer);
    EXPECT_EQ(drawer.context.state, DrawState(DrawStateFlag::Highlighted));
    drawer.SetPixel(YPoint{1, 2}, 0xFF102030);
    EXPECT_EQ(bitmap.At(1, 2), 0xFF102030u);
}
