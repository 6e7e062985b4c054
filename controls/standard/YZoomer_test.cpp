/*
 * Builds zoomers and checks the view arithmetic, its mapping onto the scroll bar, the lock, event
 * mode, linking and saved state. ExpectInvariants is the common yardstick: the tests with extreme
 * numbers call it after setting, zooming and loading. Expected views follow from the default zoom
 * factor 0.8 and, unless a test gives its own, the range 0..1 with the minimum size 0.1.
 */
#include "controls/standard/YZoomer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "text/YElement.h"

namespace {

using standardtest::StandardControlTest;

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

struct Counter : YEventReceiver {
    void On(ControlEventArgs&) { ++count; }
    int32_t count = 0;
};

class ZoomerTest : public StandardControlTest {
protected:
    YZoomer* NewZoomer(double minimum = 0, double maximum = 1, double minimumSize = 0.1)
    {
        return new YZoomer(window.get(), YString("zoom"), ScrollOrientation::Horizontal, minimum, maximum,
                           YZoomer::AllButtons, minimumSize);
    }
    // The invariants that every Update leaves.
    static void ExpectInvariants(const YZoomer& z, const std::string& what)
    {
        const double p = z.GetViewPosition(), s = z.GetViewSize();
        EXPECT_TRUE(std::isfinite(p) && std::isfinite(s)) << what;
        EXPECT_GE(s, z.MinimumSize) << what;
        // A minimum size above the range wins over the range, so the upper bound holds only when
        // the minimum fits; the condition on the position below has the same kind of reason.
        if (z.MinimumSize <= z.Maximum - z.Minimum) {
            EXPECT_LE(s, z.Maximum - z.Minimum) << what;
        }
        EXPECT_GE(p, z.Minimum) << what;
        if (z.Minimum <= z.Maximum - s) {
            EXPECT_LE(p, z.Maximum - s) << what;
        }
        const YScrollBar& bar = *z.ScrollBar;
        EXPECT_GE(bar.GetPageSize(), 1) << what;
        EXPECT_LE(bar.GetPageSize(), YZoomer::PageLimit) << what;
        EXPECT_GE(bar.GetScrollPosition(), 0) << what;
        // Added in 64 bits, so that two wrong large values give a failure and not an overflow.
        EXPECT_LE(int64_t(bar.GetScrollPosition()) + bar.GetPageSize(), int64_t(YZoomer::PageLimit)) << what;
    }
};

TEST_F(ZoomerTest, TheFullViewAndTheScrollScale)
{
    YZoomer* z = NewZoomer();
    // The size 1 on the scale of ScrollUnits; that is one below PageLimit, which keeps the bar
    // enabled at the full view.
    EXPECT_EQ(z->ScrollBar->GetPageSize(), 1073741823);
    EXPECT_EQ(z->ScrollBar->GetScrollPosition(), 0);
    EXPECT_TRUE(z->ScrollBar->TestFlag(ControlFlag::Enabled));
    EXPECT_TRUE(z->ZoomInControl->TestFlag(ControlFlag::Enabled));
    EXPECT_FALSE(z->ZoomOutControl->TestFlag(ControlFlag::Enabled));
    EXPECT_FALSE(z->ZoomDefaultControl->TestFlag(ControlFlag::Enabled));
    EXPECT_EQ(z->GetClientControl(), z->ScrollBar);
    EXPECT_FALSE(z->TestFlag(ControlFlag::tabstop));

    // Range 10..20 with the window 15..17: half the scale, a fifth of it as the page.
    z->SetRange(10, 20, 15, 2, ChangeNotification::Off);
    // 0.5 * 1073741823 is 536870911.5 and is cut, 0.2 * 1073741823 is 214748364.6 and is rounded,
    // so the two numbers tell the roundings apart.
    EXPECT_EQ(z->ScrollBar->GetScrollPosition(), 536870911);
    EXPECT_EQ(z->ScrollBar->GetPageSize(), 214748365);
}

TEST_F(ZoomerTest, ZoomingAroundTheCentreAndAPoint)
{
    // position and size are the view expected after zoom has run on a fresh zoomer showing 0..1;
    // zoom is a plain function pointer, so the lambdas can capture nothing.
    struct Case {
        const char* name;
        void (*zoom)(YZoomer&);
        double position;
        double size;
    };
    const Case cases[] = {
        {"centred in", [](YZoomer& z) { z.ZoomInCentred(ChangeNotification::On, ZoomForce::Off); }, 0.1, 0.8},
        {"in, out again",
         [](YZoomer& z) {
             z.ZoomInCentred(ChangeNotification::On, ZoomForce::Off);
             z.ZoomOutCentred(ChangeNotification::On, ZoomForce::Off);
         },
         0, 1},
        {"in at 0", [](YZoomer& z) { z.ZoomIn(0, ChangeNotification::On, ZoomForce::Off); }, 0, 0.8},
        {"in at 1", [](YZoomer& z) { z.ZoomIn(1, ChangeNotification::On, ZoomForce::Off); }, 0.2, 0.8},
    };
    for (const Case& c : cases) {
        YZoomer* z = NewZoomer();
        c.zoom(*z);
        EXPECT_NEAR(z->GetViewPosition(), c.position, 1e-12) << c.name;
        EXPECT_NEAR(z->GetViewSize(), c.size, 1e-12) << c.name;
        ExpectInvariants(*z, c.name);
        delete z;
    }

    // Repeated zooming stops at the minimum size, and the zoom-in button goes off.
    YZoomer* z = NewZoomer();
    Counter changes;
    z->OnChangeEvent.Connect(&changes, &Counter::On);
    // 0.8 to the 10th power is about 0.107 and to the 11th about 0.086, so the eleventh pass is
    // limited to 0.1. The passes after it leave the size alone but still notify, which makes the
    // count 30.
    for (int i = 0; i < 30; ++i)
        z->ZoomInCentred(ChangeNotification::On, ZoomForce::Off);
    EXPECT_DOUBLE_EQ(z->GetViewSize(), 0.1);
    EXPECT_FALSE(z->ZoomInControl->TestFlag(ControlFlag::Enabled));
    EXPECT_TRUE(z->ZoomOutControl->TestFlag(ControlFlag::Enabled));
    EXPECT_EQ(changes.count, 30);
}

TEST_F(ZoomerTest, TheLockStopsZoomingUnlessForced)
{
    YZoomer* z = NewZoomer();
    bool locked = true;
    z->SetLockBinding(BoolBinding::To(locked), ChangeNotification::Off);
    EXPECT_FALSE(z->ZoomInControl->TestFlag(ControlFlag::Enabled));
    EXPECT_TRUE(z->LockControl->IsOn()) << "the lock button shows the bound lock";
    // Calls the method directly, past the disabled button, so it is the method's own test of the
    // lock that is checked.
    z->ZoomIn(0.5, ChangeNotification::On, ZoomForce::Off);
    EXPECT_DOUBLE_EQ(z->GetViewSize(), 1);
    z->ZoomIn(0.5, ChangeNotification::On, ZoomForce::On);
    EXPECT_DOUBLE_EQ(z->GetViewSize(), 0.8);

    locked = false;
    z->SetLockBinding(BoolBinding::To(locked), ChangeNotification::Off);
    EXPECT_FALSE(z->LockControl->IsOn());
}

TEST_F(ZoomerTest, RequestsReplaceZoomingInEventMode)
{
    YZoomer* z = NewZoomer();
    z->ZoomFlags = YZoomer::ZoomThroughRequests;
    Counter ins, outs;
    z->ZoomInRequest.Connect(&ins, &Counter::On);
    z->ZoomOutRequest.Connect(&outs, &Counter::On);
    z->ZoomIn(0.5, ChangeNotification::On, ZoomForce::Off);
    // Goes through Zoom, which after the request centres the window again on the size it finds.
    // The counter changes nothing, so the position comes out as 0.5 - 0.5 = 0.
    z->ZoomOutCentred(ChangeNotification::On, ZoomForce::Off);
    EXPECT_EQ(ins.count, 1);
    EXPECT_EQ(outs.count, 1);
    EXPECT_DOUBLE_EQ(z->GetViewSize(), 1) << "the owner zooms";
}

TEST_F(ZoomerTest, LinkedZoomersShareTheirView)
{
    YZoomer* a = NewZoomer();
    YZoomer* b = NewZoomer();
    b->LinkTo(*a);
    a->ZoomInCentred(ChangeNotification::On, ZoomForce::Off);
    EXPECT_DOUBLE_EQ(b->GetViewSize(), 0.8);
    EXPECT_DOUBLE_EQ(b->GetViewPosition(), 0.1);
    // The two doubles above are shared storage and would match without any event; the bars agree
    // only if the change event made the other zoomer run Update.
    EXPECT_EQ(b->ScrollBar->GetPageSize(), a->ScrollBar->GetPageSize()) << "the other follows at once";

    // Scrolling one moves both.
    a->ScrollSteps(-3, ChangeNotification::On);
    EXPECT_GT(a->GetViewPosition(), 0.1);
    EXPECT_EQ(b->ScrollBar->GetScrollPosition(), a->ScrollBar->GetScrollPosition());
    const double moved = a->GetViewPosition();
    // ScrollSteps must stop once the bar no longer moves, or this count would mean over two
    // thousand million passes.
    a->ScrollSteps(2147483647, ChangeNotification::On);
    EXPECT_DOUBLE_EQ(a->GetViewPosition(), 0) << "stepped back to the start, and no further";
    EXPECT_LT(a->GetViewPosition(), moved);
}

// Doubles from nodes and state files that are not finite are ignored; extreme ones leave a
// working zoomer.
TEST_F(ZoomerTest, HostileNumbersLeaveAWorkingZoomer)
{
    controltree::TestRegistry registry;
    for (const char* attribute : {"mmin", "mmax", "minpagesize", "pagesize", "position"})
        for (const char* value : {"nan", "inf", "-inf", "1e308", "-1e308"}) {
            const std::string what = std::string(attribute) + "=" + value;
            auto built = controltree::BuildWindow(
                "<w><zoomer id=\"z\" vertical=\"0\" " + std::string(attribute) + "=\"" + value + "\"/></w>", fontStyle);
            auto* z = dynamic_cast<YZoomer*>(built->FindById(YString("z")));
            ASSERT_NE(z, nullptr) << what;
            ASSERT_NE(z->ScrollBar, nullptr) << what;
            EXPECT_TRUE(z->ScrollBar->IsHorizontal()) << what;
            ExpectInvariants(*z, what);
            for (const YPoint size : {YPoint{0, 0}, YPoint{1, 1}, YPoint{1920, 1080}}) {
                built->RecalcLayout();
                built->SetSize(size);
                controltree::UpdateTree(*built);
                EXPECT_GE(z->GetSize().x, 0) << what;
                EXPECT_GE(z->ScrollBar->GetSize().x, 0) << what;
            }
            z->ZoomInCentred(ChangeNotification::On, ZoomForce::Off);
            z->ZoomOut(0.5, ChangeNotification::On, ZoomForce::Off);
            z->ScrollSteps(-5, ChangeNotification::On);
            ExpectInvariants(*z, what + " after zooming");

            YElement state(YString("state"));
            // The state keeps the position under "pos". The comparison goes through std::string
            // because attribute is a char pointer, and == on two pointers would compare addresses.
            // "minpagesize" is not a state key, so that case loads a state with nothing to read.
            const char* key = attribute == std::string("position") ? "pos" : attribute;
            state.SetAttribute(YKey(YString::FromLatin1(key)), YString::FromLatin1(value));
            z->LoadWindowState(state);
            ExpectInvariants(*z, what + " from the state");
        }
}

// Values set by code are made finite by Update.
TEST_F(ZoomerTest, UpdateMakesAWindowOfNumbersFromAnything)
{
    const double values[] = {Nan, Inf, -Inf, 1e308, -1e308, 0.5};
    for (double low : values)
        for (double high : values)
            for (double start : {Nan, Inf, 0.25}) {
                YZoomer* z = NewZoomer();
                // The size is NaN in each case, so Update starts from the range. From -1e308 to
                // 1e308 that range overflows to infinity and the size falls back to the minimum
                // size 0.1; from 0.5 to -1e308 it is negative and is raised to 0.1.
                z->SetRange(low, high, start, Nan, ChangeNotification::On);
                ExpectInvariants(*z, "range " + std::to_string(low) + " .. " + std::to_string(high));
                z->ZoomOutCentred(ChangeNotification::On, ZoomForce::Off);
                z->ScrollSteps(-1, ChangeNotification::On);
                ExpectInvariants(*z, "then zoomed out and scrolled");
                delete z;
            }
}

TEST_F(ZoomerTest, StateRoundTripAndHelp)
{
    YZoomer* z = NewZoomer(0, 100, 1);
    z->SetRange(0, 100, 20, 30, ChangeNotification::Off);
    YElement saved(YString("state"));
    EXPECT_TRUE(z->SaveWindowState(saved));
    // Starts from another range, so the load must read the new maximum before it limits the
    // position, or 20 would be cut to 0. The minimum size is not in the state and is given here.
    YZoomer* other = NewZoomer(0, 1, 1);
    other->LoadWindowState(saved);
    EXPECT_DOUBLE_EQ(other->Maximum, 100);
    EXPECT_DOUBLE_EQ(other->GetViewPosition(), 20);
    EXPECT_DOUBLE_EQ(other->GetViewSize(), 30);

    YElement help(YString("help"));
    z->BuildHelpText(help);
    EXPECT_EQ(help.GetRequiredAttribute(YKey("controlname")).ToText(), YString("Zoomer"));
    // One child for each of the four button lines; the name and the description are attributes.
    EXPECT_EQ(help.childCount, 4);
}

}  // namespace
