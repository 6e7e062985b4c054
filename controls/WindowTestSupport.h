#pragma once
// Test support for the window operations of the control core (header only, tests only): a GUI
// module on a headless window system with a manual clock, whose root control is a YControl,
// and windows made from plain controls with the TestStyle.
//
//     WindowTest::SetUp() ... auto window = NewWindow("main", {400, 300});
//     window->ShowWindow();
//     RunSoon([&] { dialog->Dismiss(); });   // runs inside the next message loop
//     dialog->ShowModal();

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "controls/FixedSizeWindow.h"
#include "controls/TestStyle.h"
#include "controls/YControl.h"
#include "gui/GuiHooks.h"
#include "gui/GuiTestSupport.h"
#include "io/BindCompressionStreams.h"

// A window of its own size (no layout changes it; resizable both ways, minimal size as given) at
// the position, under the root, owned by the owner's window, not shown, neither centred nor
// remembered.
inline std::unique_ptr<YControl> MakeTestWindow(YControl* root, YStyles& style, const YString& id, YPoint at,
                                                YPoint size, YPoint minimal, YControl* owner = nullptr,
                                                const YString& caption = YString())
{
    auto window = std::make_unique<YControl>(root, id);
    window->SetWindowStyle(&style);
    SetFixedSizeWindowFlags(*window);
    window->SetMinimalSize(minimal);
    window->SetPosition(at);
    window->SetSize(size);
    window->InitWindow(owner, caption.IsEmpty() ? id : caption);
    return window;
}

class WindowTest : public GuiSettingsTest {
protected:
    void SetUp() override
    {
        GuiSettingsTest::SetUp();
        BindCompressionStreams();  // state files are deflated
        BindRootControlFactory(
            [](YWindowsModule& module) -> GuiControl* { return YControl::CreateRootControl(module); });
        StartGui(96.0);
    }
    void TearDown() override
    {
        StopGui();
        BindRootControlFactory(nullptr);
        GuiSettingsTest::TearDown();
    }

    // A new GUI on a display of the DPI (the window scale is DPI / 96).
    void StartGui(double dpi)
    {
        auto made = std::make_unique<YHeadlessWindowSystem>();
        made->GetDisplay().SetClock(&clock);
        made->GetHeadlessDisplay().SetDpi(dpi);
        system = made.get();
        module = std::make_unique<YWindowsModule>();
        module->InitGUI(nullptr, nullptr, std::move(made));
    }
    void StopGui()
    {
        module.reset();
        system = nullptr;
    }
    // The running GUI stopped and a new one started on a display of the DPI.
    void RestartGui(double dpi)
    {
        StopGui();
        StartGui(dpi);
    }

    platform::HeadlessDisplay& Display() { return system->GetHeadlessDisplay(); }
    YControl* Root() { return module->rootControl->GetControl(); }

    // A window of its own size (no layout changes it; minimal size 50 x 40, resizable both
    // ways) at the position, owned by the owner's window, not shown, neither centred nor
    // remembered unless the test asks.
    std::unique_ptr<YControl> NewWindow(const char* id, YPoint size, YControl* owner = nullptr,
                                        YPoint at = YPoint{100, 100})
    {
        return MakeTestWindow(Root(), style, YString::FromLatin1(id), at, size, YPoint{50, 40}, owner);
    }

    // Runs the function once from the next message loop (a timer due in 1 ms).
    void RunSoon(std::function<void()> function)
    {
        auto handle = std::make_shared<uint64_t>(0);
        *handle = system->StartTimer(0, 0, 1, [this, handle, function] {
            system->StopTimer(*handle);
            function();
        });
    }
    // Dispatches what is waiting (posted messages, input, paints, due timers, queued events).
    void Pump()
    {
        for (int32_t i = 0; i < 20 && system->ProcessPendingMessages() > 0; ++i) {
        }
        GetGlobalEventDispatcher().Drain();
    }
    // The native window's screen rectangle (inclusive).
    YRect NativeRect(YControl& window) { return system->GetWindowRect(&window); }
    platform::NativeWindow Native(YControl& window) { return system->GetNativeHandle(&window); }

    platform::ManualMillisecondClock clock{10000};
    YHeadlessWindowSystem* system = nullptr;
    std::unique_ptr<YWindowsModule> module;
    TestStyle style;
};
