// The forwarding style services over a drawer of its own (the recording drawer, whose own
// answers must not show through) and over the offset drawer.

#include "graphics/drawing/YDrawerStyleForwarder.h"

#include "graphics/drawing/RecordingDrawer.h"
#include "graphics/drawing/StyleForwardingChecks.h"
#include "graphics/drawing/YDrawerOffset.h"

#include <gtest/gtest.h>

// Checks that style requests are answered by the target drawer, or by the neutral defaults when
// there is none. The drawer under test extends RecordingDrawer and gets colours, metrics and a
// state of its own, so an answer taken from its base would show.
TEST(YDrawerStyleForwarder, TheTargetAnswersNotTheDrawerItExtends)
{
    RecordingDrawer target;
    YDrawerStyleForwarder<RecordingDrawer> drawer;
    drawer.colors[StyleColor::Green] = 0xFF000001;
    drawer.metrics[StyleMetric::XBorderInYContent] = 1;
    drawer.targetDrawer = &target;
    ExpectStyleServicesReachTheTarget(drawer, target);
    // Setting the state through the forwarder must leave the drawer's own field as it was.
    EXPECT_EQ(drawer.state, DrawState(DrawStateFlag::Enabled));
}

TEST(YDrawerStyleForwarder, WithoutATargetNothingAnswers)
{
    YDrawerStyleForwarder<RecordingDrawer> drawer;
    drawer.colors[StyleColor::Shape] = 0xFF000001;
    drawer.metrics[StyleMetric::YSpaceInYContent] = 1;
    drawer.scale = 3.0;
    drawer.state = DrawState(DrawStateFlag::Highlighted);
    ExpectNoStyleWithoutATarget(drawer);
    EXPECT_EQ(drawer.state, DrawState(DrawStateFlag::Highlighted));
}

TEST(YDrawerStyleForwarder, TheOffsetDrawerForwardsAllTen)
{
    RecordingDrawer target;
    YDrawerOffset drawer(&target, YPoint{3, 4});
    ExpectStyleServicesReachTheTarget(drawer, target);
    // Built without arguments, the offset drawer has no target and must fall back to the defaults.
    YDrawerOffset alone;
    ExpectNoStyleWithoutATarget(alone);
}
