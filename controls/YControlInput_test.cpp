// Input from the headless display through the window system's window procedure to the controls
// of shown windows: clicks, keys, dialogs that keep the input, and dropped files.

#include <gtest/gtest.h>

#include "controls/RoutingTestHelpers.h"
#include "controls/WindowTestSupport.h"
#include "controls/YControl.h"
#include "gui/VirtualKeys.h"

namespace {

// Injects native messages into the headless display and pumps them, so a test covers the whole
// path from the window procedure to the control's events and focus.
class InputTest : public WindowTest {
protected:
    // A shown window with a child at (10, 10) of 50 x 20 (window coordinates).
    void SetUp() override
    {
        WindowTest::SetUp();
        window = NewWindow("main", YPoint{200, 100});
        button = new RecordingControl(window.get(), YString("button"));
        // With SizeFromLayout on, a layout pass would raise the size to the minimal size and the
        // hit coordinates of the tests would no longer be certain.
        button->SetFlag(ControlFlag::SizeFromLayout, false);
        button->SetPosition(YPoint{10, 10});
        button->SetSize(YPoint{50, 20});
        clicks.Connect(button->LeftClickEvent);
        window->ShowWindow();
        Pump();
    }
    void TearDown() override
    {
        // The window is destroyed while the base fixture it was made with is still set up.
        window.reset();
        WindowTest::TearDown();
    }
    // Pumps after the injection, so what the message posted has been delivered when the call
    // returns and a test can check it at once.
    void Send(YControl& target, platform::NativeMessageCode code, int32_t x = 0, int32_t y = 0, int32_t key = 0,
              uint8_t keyState = 0)
    {
        platform::NativeMessage message;
        message.window = Native(target);
        message.code = code;
        message.x = x;
        message.y = y;
        message.key = key;
        message.keyState = keyState;
        Display().Inject(message);
        Pump();
    }
    void Click(YControl& target, int32_t x, int32_t y)
    {
        Send(target, platform::NativeMessageCode::LeftButtonDown, x, y, 0, 1);
        Send(target, platform::NativeMessageCode::LeftButtonUp, x, y);
    }

    std::unique_ptr<YControl> window;
    RecordingControl* button = nullptr;
    EventCounter clicks;
};

// The button covers x 10 to 59 and y 10 to 29 of the window, so (20, 15) hits it and (150, 80)
// misses.
TEST_F(InputTest, AClickOfTheDisplayPostsOneClickEvent)
{
    ASSERT_EQ(button->GetWindowOrigin(), (YPoint{10, 10}));
    Click(*window, 20, 15);
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(window->GetFocusedControl(), button);
    Click(*window, 150, 80);  // beside the button
    EXPECT_EQ(clicks.count, 1);
}

// Without a window manager the press on an inactive window asks for the focus itself, and the
// focus arrives before the release: the click that activated the window still clicks.
TEST_F(InputTest, TheFocusThatAPressAskedForArrivesBeforeTheReleaseAndTheClickStands)
{
    // Makes the window inactive again after SetUp has shown it; the SetFocus message between press
    // and release is what activates it.
    window->SetFlag(ControlFlag::Active, false);
    Send(*window, platform::NativeMessageCode::LeftButtonDown, 20, 15, 0, 1);
    Send(*window, platform::NativeMessageCode::SetFocus);
    Send(*window, platform::NativeMessageCode::LeftButtonUp, 20, 15);
    EXPECT_EQ(clicks.count, 1);
    EXPECT_TRUE(window->TestFlag(ControlFlag::Active));
}

TEST_F(InputTest, AnOpenDialogKeepsClicksAndFilesFromItsOwner)
{
    std::unique_ptr<YControl> dialog = NewWindow("dialog", YPoint{80, 60}, window.get(), YPoint{400, 100});
    auto* field = new RecordingControl(dialog.get(), YString("field"));
    field->SetFlag(ControlFlag::SizeFromLayout, false);
    field->SetSize(YPoint{80, 60});
    field->SetFlag(ControlFlag::AcceptsFiles, true);
    button->SetFlag(ControlFlag::AcceptsFiles, true);
    dialog->ShowModeless();
    Pump();
    Click(*window, 20, 15);
    EXPECT_EQ(clicks.count, 0);
    EXPECT_EQ(button->Count(MessageLeftDown), 0);

    YStringArray files;
    files.Add(YString("/tmp/take.wav"));
    Display().MovePointer(platform::NativePoint{120, 115});  // over the owner's button
    // The call passes files but no position: the pointer's place on the display decides which
    // control is asked.
    EXPECT_FALSE(window->OnDroppedFiles(files));
    EXPECT_TRUE(button->calls.empty());
    // Inside the dialog, which covers x 400 to 479 and y 100 to 159 of the display and is filled
    // by the field.
    Display().MovePointer(platform::NativePoint{410, 110});
    EXPECT_TRUE(dialog->OnDroppedFiles(files));
    EXPECT_EQ(field->calls, (std::vector<std::string>{"AcceptFiles 1"}));

    dialog->Dismiss();
    Pump();
    clock.Advance(1000);  // past the click guard of a hidden window
    Click(*window, 20, 15);
    EXPECT_EQ(clicks.count, 1);
}

TEST_F(InputTest, EscapeEndsAModalDialogWithTwo)
{
    std::unique_ptr<YControl> dialog = NewWindow("dialog", YPoint{80, 60}, window.get(), YPoint{400, 100});
    // Queued before ShowModal, which does not return until the dialog ends; the Escape is sent
    // from the message loop that runs meanwhile.
    RunSoon([&] { Send(*dialog, platform::NativeMessageCode::KeyDown, 0, 0, vk::Escape); });
    EXPECT_EQ(dialog->ShowModal(), ModalCancel);
}

TEST_F(InputTest, TabFromTheDisplayMovesTheFocus)
{
    auto* second = new RecordingControl(window.get(), YString("second"));
    second->SetFlag(ControlFlag::SizeFromLayout, false);
    second->SetPosition(YPoint{100, 10});
    second->SetSize(YPoint{50, 20});
    // The second button joins a window already shown, so a new pass is asked for and pumped before
    // the keys arrive.
    window->InvalidateWindow();
    Pump();
    Send(*window, platform::NativeMessageCode::KeyDown, 0, 0, vk::Tab);
    Send(*window, platform::NativeMessageCode::KeyUp, 0, 0, vk::Tab);
    // Which button gets the first focus is left open. The test requires that the next Tab moves
    // the focus and that it lands on one of the two.
    YControl* first = window->GetFocusedControl();
    ASSERT_NE(first, nullptr);
    Send(*window, platform::NativeMessageCode::KeyDown, 0, 0, vk::Tab);
    EXPECT_NE(window->GetFocusedControl(), first);
    EXPECT_TRUE(window->GetFocusedControl() == button || window->GetFocusedControl() == second);
}

}  // namespace
