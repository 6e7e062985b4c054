/*
 * Drives the headless display through its public calls and checks what comes back from its input
 * queue, window records, clipboard and clock. The fixture gives each test a fresh display on a
 * manual clock with one window class registered, so times are exact numbers. A typical test
 * creates windows, changes or injects something, then drains the queue and compares the messages
 * in order. The last test leaves the display aside and exercises the wake event with a real second
 * thread.
 */
#include "platform/HeadlessDisplay.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "platform/WakeEvent.h"

namespace platform {
namespace {

// Sets just the fields an injected message needs here; the others keep the defaults of
// NativeMessage.
NativeMessage Message(NativeWindow window, NativeMessageCode code, uint8_t keyState = 0)
{
    NativeMessage message;
    message.window = window;
    message.code = code;
    message.keyState = keyState;
    return message;
}

class HeadlessDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display.SetClock(&clock);
        // MakeWindow relies on this class: CreateWindow returns 0 for a class that was not
        // registered.
        ASSERT_TRUE(display.RegisterWindowClass("YWindow", false));
    }
    // The rectangle is left, top, right, bottom, so the default {100, 50, 400, 250} makes a window
    // 300 wide and 200 high.
    NativeWindow MakeWindow(NativeRect rect = {100, 50, 400, 250})
    {
        NativeWindowParams params;
        params.className = "YWindow";
        params.title = "t";
        params.rect = rect;
        return display.CreateWindow(params);
    }
    // Drains the queue until NextInput returns false. Taking a message also makes its key state
    // the display's current one, so a test may call this just for that effect.
    std::vector<NativeMessage> TakeAll()
    {
        std::vector<NativeMessage> taken;
        NativeMessage message;
        while (display.NextInput(message))
            taken.push_back(message);
        return taken;
    }

    // Declared before the display, which is given its address, so that it is destroyed after it.
    ManualMillisecondClock clock{5000};
    HeadlessDisplay display;
};

TEST_F(HeadlessDisplayTest, OneFullHdMonitorAt96DpiAndNoGlClasses)
{
    auto monitors = display.GetMonitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0].bounds, (NativeRect{0, 0, 1920, 1080}));
    EXPECT_EQ(monitors[0].workArea, monitors[0].bounds);
    EXPECT_TRUE(monitors[0].primary);
    EXPECT_EQ(display.GetDpi(), 96.0);
    EXPECT_FALSE(display.RegisterWindowClass("YWindowGL", true));
    NativeWindowParams params;
    params.className = "unregistered";
    EXPECT_EQ(display.CreateWindow(params), 0u);
}

TEST_F(HeadlessDisplayTest, ShowingInvalidatesWholeAndChangesComeBackAsMessages)
{
    NativeWindow window = MakeWindow();
    ASSERT_NE(window, 0u);
    EXPECT_FALSE(display.IsWindowVisible(window));
    display.ShowWindow(window, NativeShow::Normal);
    display.ShowWindow(window, NativeShow::Normal);  // already shown: nothing new
    // Moves the window from (100, 50) to (10, 20) and shrinks it from 300x200 to 100x50, so this
    // one call yields a Move and then a Size.
    display.SetWindowRect(window, NativeRect{10, 20, 110, 70});
    display.SetFocus(window);
    auto messages = TakeAll();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].code, NativeMessageCode::Paint);
    // Paint rectangles count from the window's own corner, not the screen's: 400 - 100 by 250 -
    // 50.
    EXPECT_EQ(messages[0].rect, (NativeRect{0, 0, 300, 200}));
    EXPECT_EQ(messages[0].time, 5000u);
    EXPECT_EQ(messages[1].code, NativeMessageCode::Move);
    EXPECT_EQ(messages[1].x, 10);
    EXPECT_EQ(messages[1].y, 20);
    EXPECT_EQ(messages[2].code, NativeMessageCode::Size);
    EXPECT_EQ(messages[2].width, 100);
    EXPECT_EQ(messages[2].height, 50);
    EXPECT_EQ(messages[3].code, NativeMessageCode::SetFocus);
    EXPECT_TRUE(display.IsWindowVisible(window));

    NativeWindow other = MakeWindow();
    display.SetFocus(other);
    messages = TakeAll();
    ASSERT_EQ(messages.size(), 2u);
    // The window that loses the focus hears of it first, and its message names the window that
    // gains it.
    EXPECT_EQ(messages[0].code, NativeMessageCode::KillFocus);
    EXPECT_EQ(messages[0].window, window);
    EXPECT_EQ(messages[0].otherWindow, other);

    // Two size changes before the messages are taken come back as one, with the latest size: the
    // first one's size is gone and would resize the window back.
    display.SetWindowSize(other, 40, 30);
    display.SetWindowSize(other, 60, 45);
    // Size changes merge per window: this one stays a message of its own behind the other
    // window's.
    display.SetWindowSize(window, 120, 60);
    messages = TakeAll();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].code, NativeMessageCode::Size);
    EXPECT_EQ(messages[0].window, other);
    EXPECT_EQ(messages[0].width, 60);
    EXPECT_EQ(messages[0].height, 45);
    EXPECT_EQ(messages[1].window, window);
    EXPECT_EQ(messages[1].width, 120);

    display.Inject(Message(other, NativeMessageCode::Close));
    // This window holds both a queued Close and the focus, so destroying it has to clear both.
    display.DestroyWindow(other);
    EXPECT_EQ(display.GetPendingInputCount(), 0u);  // a destroyed window's messages are dropped
    EXPECT_EQ(display.GetFocus(), 0u);
}

TEST_F(HeadlessDisplayTest, PresentCopiesTheRectangleClippedToImageAndWindow)
{
    NativeWindow window = MakeWindow(NativeRect{0, 0, 4, 3});
    // Six pixels by five, each numbered i + 1 under a top byte that the window's image is expected
    // to drop.
    std::vector<uint32_t> image(6 * 5);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = 0xAB000000u | static_cast<uint32_t>(i + 1);
    // The image is wider than the window (stride 6) and the rectangle reaches beyond both.
    display.Present(window, image.data(), 6, 6, 5, NativeRect{1, 1, 9, 9});
    const auto* record = display.FindWindow(window);
    ASSERT_NE(record, nullptr);
    // The window is 4x3, so columns 1 to 3 of rows 1 and 2 are copied. Row 1 starts at index 1 * 6
    // + 1 = 7, value 8; row 2 at 2 * 6 + 1 = 13, value 14. Row 0 and column 0 stay 0.
    std::vector<uint32_t> expected = {0, 0, 0, 0, 0, 8, 9, 10, 0, 14, 15, 16};
    EXPECT_EQ(record->image, expected);
}

TEST_F(HeadlessDisplayTest, CaptureFocusAndKeyState)
{
    NativeWindow a = MakeWindow();
    NativeWindow b = MakeWindow();
    display.SetCapture(a);
    // Taking the capture from a tells a, and the release below tells b; the first SetCapture had
    // no holder to tell, hence two messages.
    display.SetCapture(b);
    display.ReleaseCapture();
    auto messages = TakeAll();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].code, NativeMessageCode::CaptureChanged);
    EXPECT_EQ(messages[0].window, a);
    EXPECT_EQ(messages[1].window, b);
    EXPECT_EQ(display.GetCapture(), 0u);

    display.SetPointerKeyState(KeyStateShift);
    EXPECT_EQ(display.GetKeyState(), KeyStateShift);
    display.Inject(Message(a, NativeMessageCode::LeftButtonDown, 0x11));
    TakeAll();
    EXPECT_EQ(display.GetKeyState(), 0x11);  // the handed-out message's state

    display.TrackMouseLeave(a);
    display.PointerLeaves(a);
    display.PointerLeaves(a);  // one MouseLeave per request
    EXPECT_EQ(TakeAll().size(), 1u);
}

TEST_F(HeadlessDisplayTest, ClipboardStoreOwnAndForeignData)
{
    std::string bytes;
    EXPECT_EQ(display.GetClipboardTarget(ClipboardTarget::Utf8String, bytes), ENODATA);
    EXPECT_EQ(display.SetClipboardText("\xC3\xA9", "\xE9"), 0);
    EXPECT_TRUE(display.OwnsClipboard());
    EXPECT_EQ(display.GetClipboardTarget(ClipboardTarget::Latin1String, bytes), 0);
    EXPECT_EQ(bytes, "\xE9");
    // With just the second string offered, the UTF-8 read below finds no data: nothing is
    // converted from the other form.
    display.SetForeignClipboard(std::nullopt, std::string("x"));
    EXPECT_FALSE(display.OwnsClipboard());
    EXPECT_EQ(display.GetClipboardTarget(ClipboardTarget::Utf8String, bytes), ENODATA);
}

TEST_F(HeadlessDisplayTest, AWaitOnTheManualClockAdvancesItAndAWakeEndsIt)
{
    // Nothing wakes this wait, so its full length is added to the clock: 5000 + 250.
    display.Wait(250);
    EXPECT_EQ(clock.Now(), 5250u);
    display.Wake();
    display.Wait(250);  // the wake is taken, time stands
    EXPECT_EQ(clock.Now(), 5250u);
    // An endless wait has no length to add to a manual clock; it returns and is counted instead of
    // hanging the test.
    display.Wait(-1);
    EXPECT_EQ(display.GetEndlessWaits(), 1);
}

TEST(WakeEventTest, ASignalFromAnotherThreadEndsAnEndlessWait)
{
    WakeEvent wake;
    std::thread other([&wake] { wake.Signal(); });
    // The signal may come before or after this wait begins; it stays set until cleared, so both
    // orders end the wait.
    EXPECT_TRUE(wake.Wait(-1));
    other.join();
    // Wait left the signal set. Clear reports whether it was set and resets it, so the second
    // Clear and the zero wait both give false.
    EXPECT_TRUE(wake.Clear());
    EXPECT_FALSE(wake.Clear());
    EXPECT_FALSE(wake.Wait(0));
}

}  // namespace
}  // namespace platform
