// Input through a real X display: a window of controls on the X11 window system (software
// painting) fed by xdotool (XTest). The suite's name ends in "InputDisplay": it runs apart from
// the other tests that send input or grab the pointer.

#include <gtest/gtest.h>

#include <chrono>
#include <poll.h>

#include "controls/RoutingTestHelpers.h"
#include "controls/TestStyle.h"
#include "controls/YControl.h"
#include "gui/GuiHooks.h"
#include "gui/X11WindowSystem.h"
#include "platform/X11Display.h"
#include "testsupport/TestProcess.h"

// Xlib after GoogleTest, whose headers its macros would break.
#include <X11/Xlib.h>

namespace {

class ControlInputDisplay : public GuiSettingsTest {
protected:
    void SetUp() override
    {
        GuiSettingsTest::SetUp();
        GpuEnabled = 0;  // a software window
        BindRootControlFactory(
            [](YWindowsModule& module) -> GuiControl* { return YControl::CreateRootControl(module); });
        module = std::make_unique<YWindowsModule>();
        auto made = std::make_unique<YX11WindowSystem>();
        system = made.get();
        module->InitGUI(nullptr, nullptr, std::move(made));
        window = NewWindow("main", YPoint{200, 100}, nullptr, YPoint{100, 100});
        first = AddButton(*window, "first", 10);
        second = AddButton(*window, "second", 100);
        clicks.Connect(first->LeftClickEvent);
        window->ShowWindow();
        Pump(std::chrono::milliseconds(200));
    }
    void TearDown() override
    {
        window.reset();
        module.reset();
        BindRootControlFactory(nullptr);
        GuiSettingsTest::TearDown();
    }

    std::unique_ptr<YControl> NewWindow(const char* id, YPoint size, YControl* owner, YPoint at)
    {
        auto made = std::make_unique<YControl>(module->rootControl->GetControl(), YString::FromLatin1(id));
        made->SetWindowStyle(&style);
        made->SetFlag(ControlFlag::ResizableFromContent, false);
        made->SetFlag(ControlFlag::KeepNonResizableSize, true);
        made->SetFlag(ControlFlag::FixedMinimalSize, true);
        made->SetFlag(ControlFlag::movetoscreencenter, false);
        made->SetFlag(ControlFlag::autosavestate, false);
        made->SetMinimalSize(YPoint{50, 40});
        made->SetPosition(at);
        made->SetSize(size);
        made->InitWindow(owner, YString::FromLatin1(id));
        return made;
    }
    // A child of 50 x 20 at (x, 10) in the window, placed by no layout.
    static RecordingControl* AddButton(YControl& parent, const char* id, int32_t x)
    {
        auto* button = new RecordingControl(&parent, YString::FromLatin1(id));
        button->SetFlag(ControlFlag::SizeFromLayout, false);
        button->SetPosition(YPoint{x, 10});
        button->SetSize(YPoint{50, 20});
        return button;
    }
    void Pump(std::chrono::milliseconds time)
    {
        Display* x = system->GetDisplay().GetXDisplay();
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            XSync(x, False);
            if (system->ProcessPendingMessages() == 0) {
                pollfd fd{ConnectionNumber(x), POLLIN, 0};
                poll(&fd, 1, 10);
            }
        }
        GetGlobalEventDispatcher().Drain();
    }
    // xdotool runs to its end; its input waits in the connection for the next pump.
    void Xdotool(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "xdotool");
        ASSERT_EQ(testsupport::RunProgram(arguments, {}), 0);
    }
    // Runs the function once from the next message loop.
    void RunSoon(std::function<void()> function)
    {
        auto handle = std::make_shared<uint64_t>(0);
        *handle = system->StartTimer(0, 0, 1, [this, handle, function] {
            system->StopTimer(*handle);
            function();
        });
    }

    std::unique_ptr<YWindowsModule> module;
    YX11WindowSystem* system = nullptr;
    TestStyle style;
    std::unique_ptr<YControl> window;
    RecordingControl* first = nullptr;
    RecordingControl* second = nullptr;
    EventCounter clicks;
};

TEST_F(ControlInputDisplay, AClickPostsOneClickEventAndTabMovesTheFocus)
{
    Xdotool({"mousemove", "120", "115", "click", "1"});
    Pump(std::chrono::milliseconds(200));
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(window->GetFocusedControl(), first);
    Xdotool({"key", "Tab"});
    Pump(std::chrono::milliseconds(200));
    EXPECT_EQ(window->GetFocusedControl(), second);
    Xdotool({"key", "shift+Tab"});
    Pump(std::chrono::milliseconds(200));
    EXPECT_EQ(window->GetFocusedControl(), first);
}

TEST_F(ControlInputDisplay, AModalDialogKeepsClicksFromItsOwnerAndEndsWithTwoOnEscape)
{
    std::unique_ptr<YControl> dialog = NewWindow("dialog", YPoint{120, 80}, window.get(), YPoint{500, 100});
    RunSoon([&] {
        Xdotool({"mousemove", "120", "115", "click", "1"});
        Pump(std::chrono::milliseconds(200));
        Xdotool({"mousemove", "540", "140", "key", "Escape"});
        Pump(std::chrono::milliseconds(300));
        if (dialog->TestFlag(ControlFlag::WindowOpen))
            dialog->EndModal(7);  // the Escape was lost: fail instead of waiting for ever
    });
    EXPECT_EQ(dialog->ShowModal(), ModalCancel);
    Pump(std::chrono::milliseconds(100));
    EXPECT_EQ(clicks.count, 0);
    EXPECT_EQ(first->Count(MessageLeftDown), 0);
}

}  // namespace
