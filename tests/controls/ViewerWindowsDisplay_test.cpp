// The person's check of the viewer windows in the built-in style: a viewer with Ok and Cancel
// and one with Close, at scales 1.0, 1.5 and 2.0 against their goldens. Then, shown modally on
// a live display at scales 1.0 and 1.5, each button ends the window with its result, Enter
// with the default button's (1) and Escape with 2.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/standard/StandardControlsTestHelpers.h"
#include "controls/standard/ViewerWindows.h"
#include "controls/standard/YButton.h"
#include "testsupport/DisplayWait.h"
#include "tests/controls/StandardControlsDisplayTest.h"

namespace {

using namespace controlsdisplay;
using standardtest::ButtonsOf;

// What a viewer shows: a few sentences that wrap.
constexpr const char* ViewerText =
    "The catalogue lists every product you own. Select the ones to install and press Ok; the "
    "downloads run in the background and each product is ready once its row turns green.";

// A viewer's result when the input did not end it: the check fails instead of waiting for ever.
constexpr int32_t NotEnded = 7;

class ViewerWindowsDisplay : public StandardControlsDisplayTest {
protected:
    void SetUp() override
    {
        StandardControlsDisplayTest::SetUp();
        workArea = {0, 0, 1280, 800};  // the fitting follows half of it
    }
    void ReleaseWindows() override
    {
        window.reset();
        owner.reset();
    }

    // The viewer window (made the fixture's window) with its owner, built as the help windows
    // build it: the text fitted while the GUI's style is the built-in one, the minimum client
    // size set by the caller.
    void BuildViewer(double dpi, ViewerButtons buttons)
    {
        MakeWindow("owner", YPoint{200, 100}, dpi);
        owner = std::move(window);
        owner->ShowWindow();
        // The application's GUI holds its style; this module holds none, so it lends the
        // built-in one for the build.
        module->style = style.get();
        window = BuildViewerWindow(
            *owner, YString("viewer"), MakeTextPainter(YString::FromLatin1(ViewerText), TextLayout::SingleLineVCenter),
            Id(buttons == ViewerButtons::Close ? "About" : "Install"), buttons, YTextPainterPtr(), YTextPainterPtr());
        module->style = nullptr;
        window->SetWindowStyle(style.get());
        window->SetFlag(ControlFlag::autosavestate, false);
        window->SetMinClientSize(YPoint{320, 120});
    }
    void ShowViewer(double dpi, ViewerButtons buttons)
    {
        BuildViewer(dpi, buttons);
        Show();
    }

    // Shows the viewer modally and, from inside its loop once it is on the screen, sends the
    // input; its result.
    int32_t RunModal(const std::function<void()>& input)
    {
        auto handle = std::make_shared<uint64_t>(0);
        *handle = x11->StartTimer(0, 0, 1, [this, handle, input] {
            x11->StopTimer(*handle);
            const auto id = static_cast<unsigned long>(x11->GetNativeHandle(window.get()));
            EXPECT_TRUE(
                testsupport::WaitUntil([&] { return testsupport::IsShownOnScreen(x, id); }, [&](int32_t) { Pump(); }));
            FocusWindow();
            input();
            if (window->TestFlag(ControlFlag::WindowOpen))
                window->EndModal(NotEnded);
        });
        return window->ShowModal();
    }

    std::unique_ptr<YControl> owner;
};

}  // namespace

TEST_F(ViewerWindowsDisplay, ViewersWithOkCancelAndWithCloseAtEachScale)
{
    for (double dpi : Dpis) {
        ExpectTheGolden([&] { ShowViewer(dpi, ViewerButtons::OkCancel); }, dpi, Name("viewer-okcancel", dpi));
        ExpectTheGolden([&] { ShowViewer(dpi, ViewerButtons::Close); }, dpi, Name("viewer-close", dpi));
    }
}

// Shown modally, each way out gives its result: a click on a button, Enter (the default button,
// the first) and Escape.
TEST_F(ViewerWindowsDisplay, AModalViewerEndsWithTheResultOfItsButtonsAndKeys)
{
    struct Case {
        const char* name;
        ViewerButtons buttons;
        int32_t button;   // the button clicked, -1 for a key
        const char* key;  // the key pressed otherwise
        int32_t result;
    } cases[] = {
        {"Ok", ViewerButtons::OkCancel, 0, nullptr, 1},
        {"Cancel", ViewerButtons::OkCancel, 1, nullptr, 2},
        {"Close", ViewerButtons::Close, 0, nullptr, 1},
        {"Enter", ViewerButtons::OkCancel, -1, "Return", 1},
        {"Escape", ViewerButtons::OkCancel, -1, "Escape", 2},
        {"Enter, Close", ViewerButtons::Close, -1, "Return", 1},
        {"Escape, Close", ViewerButtons::Close, -1, "Escape", 2},
    };
    for (double dpi : LiveDpis)
        for (const Case& c : cases) {
            SCOPED_TRACE(dpi);
            SCOPED_TRACE(c.name);
            ASSERT_NO_FATAL_FAILURE(StartX11(dpi, workArea));
            MakeBuiltInStyle();
            BuildViewer(dpi, c.buttons);
            const int32_t result = RunModal([&] {
                if (c.key != nullptr) {
                    Key(c.key);
                    return;
                }
                const std::vector<YButton*> buttons = ButtonsOf(*window);
                ASSERT_GT(int32_t(buttons.size()), c.button);
                Xdotool(At(*buttons[size_t(c.button)]));
                Xdotool({"click", "1"});
            });
            EXPECT_EQ(result, c.result);
            StopGui();
        }
}
