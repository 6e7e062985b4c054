/*
 * Checks which cursor shape the display really shows while a shape is forced, lifted by a
 * suspension and put back. The fixture rests the pointer on a control that asks for the link shape
 * everywhere, so Link on the display means that nothing is forced, except where Link itself is the
 * forced shape. One test covers the GUI's millisecond clock, and the last runs without the fixture
 * and so without a GUI object.
 */
#include "controls/ForcedCursorSuspension.h"

#include <gtest/gtest.h>

#include "controls/RoutingTestHelpers.h"
#include "controls/WindowTestSupport.h"
#include "gui/WindowSystem.h"

namespace {

// A control that asks for the "link" cursor everywhere.
class LinkControl : public YControl {
public:
    using YControl::YControl;
    StdCursor GetCursorAt(const YPoint&, StyleCursor*&) override { return StdCursor::Link; }
};

class ForcedCursorTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window = NewWindow("main", YPoint{200, 100});
        auto* link = new LinkControl(window.get(), YString("link"));
        window->SetClientControl(link);
        window->ShowWindow();
        Pump();
        // The same spot twice: in screen coordinates for the display's pointer, in window
        // coordinates for the routed message.
        Display().MovePointer(platform::NativePoint{window->GetPosition().x + 50, window->GetPosition().y + 50});
        RouteControlMessage(window.get(), MessagePointerMove, 50, 50);
    }
    void TearDown() override
    {
        // The member would otherwise live until after TearDown, when the base has already cleaned
        // up.
        window.reset();
        WindowTest::TearDown();
    }
    // Read from the native window, so it shows what arrived there and not just what the GUI object
    // remembers.
    StdCursor ShownCursor() { return Display().FindWindow(Native(*window))->cursorType; }

    std::unique_ptr<YControl> window;
};

TEST_F(ForcedCursorTest, SetCursorForcesTheShapeOverEveryControlAndRefreshes)
{
    YWindows* gui = GetGuiObject();
    ASSERT_EQ(ShownCursor(), StdCursor::Link);
    gui->SetCursor(StdCursor::Move);
    EXPECT_EQ(gui->GetCursorType(), StdCursor::Move);
    EXPECT_EQ(ShownCursor(), StdCursor::Move);
    gui->SetWaitCursor();
    EXPECT_EQ(ShownCursor(), StdCursor::Wait);
    // Also drops the forced shape, so the control's own cursor returns.
    gui->RefreshCursor();
    EXPECT_EQ(gui->GetCursorType(), StdCursor::Unset);
    EXPECT_EQ(ShownCursor(), StdCursor::Link);
}

TEST_F(ForcedCursorTest, TheSuspensionLiftsTheForcedShapeAndPutsItBack)
{
    YWindows* gui = GetGuiObject();
    struct Case {
        StdCursor before;
    };
    for (const Case c :
         {Case{StdCursor::Unset}, Case{StdCursor::Wait}, Case{StdCursor::Link}, Case{StdCursor::Hollow}}) {
        gui->SetCursor(c.before);
        {
            ForcedCursorSuspension suspension;
            EXPECT_EQ(suspension.GetSavedShape(), c.before);
            EXPECT_EQ(gui->GetCursorType(), StdCursor::Unset) << StdCursorNumber(c.before);
            EXPECT_EQ(ShownCursor(), StdCursor::Link) << StdCursorNumber(c.before);
            {
                // A nested scope puts back what it found: none.
                gui->SetCursor(StdCursor::ArrowUpDown);
                ForcedCursorSuspension inner;
                EXPECT_EQ(gui->GetCursorType(), StdCursor::Unset);
            }
            // The inner scope restores the shape set just before it; the outer one then restores
            // the case's shape over it.
            EXPECT_EQ(gui->GetCursorType(), StdCursor::ArrowUpDown);
        }
        EXPECT_EQ(gui->GetCursorType(), c.before);
        EXPECT_EQ(ShownCursor(), c.before == StdCursor::Unset ? StdCursor::Link : c.before);
    }
    // The last case leaves Hollow forced.
    gui->RefreshCursor();
}

TEST_F(ForcedCursorTest, TheMillisecondClockIsTheDisplaysClock)
{
    YWindows* gui = GetGuiObject();
    EXPECT_EQ(gui->GetMillisecondClock(), clock.Now());
    clock.Advance(500);
    // The fixture's clock starts at 10000.
    EXPECT_EQ(gui->GetMillisecondClock(), 10500u);
    // Wrap-around differences stay right.
    clock.Set(0xFFFFFF00u);
    const uint32_t start = gui->GetMillisecondClock();
    // The clock passes zero: 0xFFFFFF00 + 0x200 gives 0x100 in 32 bits, and the unsigned
    // difference is still 0x200.
    clock.Advance(0x200);
    EXPECT_EQ(gui->GetMillisecondClock() - start, 0x200u);
}

TEST(ForcedCursorWithoutGui, NothingHappensWithoutAGuiObject)
{
    // Guards the premise: a GUI object left by another test would make the check below
    // meaningless.
    ASSERT_EQ(GetGuiObject(), nullptr);
    ForcedCursorSuspension suspension;
    EXPECT_EQ(suspension.GetSavedShape(), StdCursor::Unset);
}

}  // namespace
