#pragma once
// The fixture of the styled standard controls' display checks (suites ending in "Display"): a
// group of controls laid out in a window with a column per draw state, its capture on the X11
// system of a private server compared with testdata/golden/controls/<name>.png (named by the
// group and the scale: "buttons-1.5") and put on test-output/controls/contact-sheet.png, and
// the same window painted headless, which must give the same pixels. Live checks drive the
// windows by xdotool at the points of the scaled layout.
//
//     class ScrollBarsDisplay : public controlsdisplay::StandardControlsDisplayTest {};
//     for (double dpi : controlsdisplay::Dpis)
//         ExpectTheGolden([&] { ShowGroup(group, dpi); }, dpi, controlsdisplay::Name("bars", dpi));
//
// Goldens are rewritten by scripts/regen-goldens, which runs every test of these suites whose
// name ends in "AtEachScale".

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "controls/WindowTestSupport.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/lists/YListBox.h"
#include "core/YException.h"
#include "testsupport/ContactSheet.h"
#include "testsupport/DisplayWait.h"
#include "testsupport/GoldenImages.h"
#include "testsupport/StyledDisplayTest.h"
#include "testsupport/TestProcess.h"

namespace controlsdisplay {

constexpr DrawState Enabled = DrawStateFlag::Enabled;
constexpr DrawState Focused = DrawStateFlag::Focused;
constexpr DrawState Highlighted = DrawStateFlag::Highlighted;
constexpr DrawState Pressed = DrawStateFlag::Pressed;

// The columns of every group: the draw state shown, and whether the control is switched on.
struct Column {
    const char* name;
    uint8_t state;
    bool switched;
};
constexpr Column Columns[] = {
    {"normal", Enabled, false},
    {"hover", Enabled | Highlighted, false},
    {"pressed", Enabled | Highlighted | Pressed, false},
    {"focused", Enabled | Focused, false},
    {"disabled", 0, false},
    {"switched", Enabled, true},
};
constexpr int32_t ColumnCount = int32_t(std::size(Columns));
// The columns of controls that cannot be switched.
constexpr std::span<const Column> UnswitchedColumns{Columns, std::size(Columns) - 1};

// The column of the switched controls shows their own state.
constexpr uint8_t OwnState = 0xFF;

// A control painted in a fixed draw state (its own with OwnState).
template <class T>
class Stated : public T {
public:
    template <class... Args>
    explicit Stated(uint8_t drawState, Args&&... args) : T(std::forward<Args>(args)...), state(drawState)
    {
    }
    uint8_t GetDrawState() override { return state == OwnState ? T::GetDrawState() : state; }
    uint8_t state;
};

// An edit that keeps the cursor phase it was given: the real window system's focus messages
// would start its blink timer, whose ticks follow the wall clock.
template <class T>
class StillEdit : public Stated<T> {
public:
    using Stated<T>::Stated;
    int32_t OnMessage(ControlMessage& message) override
    {
        if (message.type == MessageFocusGained || message.type == MessageFocusLost)
            return 1;
        return Stated<T>::OnMessage(message);
    }
};

// Counts the events it receives.
struct Counter : YEventReceiver {
    void On(ControlEventArgs&) { ++count; }
    int32_t count = 0;
};

inline YString Id(const std::string& text)
{
    return YString::FromLatin1(text.c_str());
}

// A group fills a window whose grid has a column per state.
using GroupBuilder = std::function<void(YControl& window, YGridLayout& grid, const Column& column, int32_t row)>;

struct Group {
    const char* name;
    int32_t rows;
    int32_t width;  // logical size of the window
    int32_t height;
    GroupBuilder cell;
    std::span<const Column> columns = Columns;
};

// The scales of the goldens, as the DPI of the server.
constexpr double Dpis[] = {96, 144, 192};
// The scales of the live checks.
constexpr double LiveDpis[] = {96, 144};

inline double Scale(double dpi)
{
    return dpi / 96.0;
}

// A logical length at the DPI's scale, as the windows' sizes are given.
inline int32_t Scaled(int32_t length, double dpi)
{
    return int32_t(length * Scale(dpi));
}

// The golden's name: the group and the scale ("labels-1", "labels-1.5", "labels-2").
inline std::string Name(const char* group, double dpi)
{
    const double scale = Scale(dpi);
    return std::string(group) + (scale == 1.0 ? "-1" : scale == 1.5 ? "-1.5" : "-2");
}

class StandardControlsDisplayTest : public testsupport::StyledDisplayTest {
protected:
    void ReleaseWindows() override { window.reset(); }

    // A window of the built-in style at (20, 20) whose logical size is scaled by the DPI.
    void MakeWindow(const char* id, YPoint logicalSize, double dpi, const YString& caption = YString())
    {
        const YPoint size{Scaled(logicalSize.x, dpi), Scaled(logicalSize.y, dpi)};
        window = MakeTestWindow(Root(), *style, Id(id), YPoint{20, 20}, size, size, nullptr, caption);
    }

    // The group's window, laid out and shown.
    void ShowGroup(const Group& group, double dpi)
    {
        MakeWindow(group.name, YPoint{group.width, group.height}, dpi);
        auto* grid = new YGridLayout(window.get(), int32_t(group.columns.size()));
        for (int32_t row = 0; row < group.rows; ++row)
            for (const Column& column : group.columns)
                group.cell(*window, *grid, column, row);
        Show();
    }
    void Show()
    {
        window->ShowWindow();
        Pump();
    }

    // Paints on X11 and headless; the capture against its golden and on the contact sheet.
    // show() makes the window to capture.
    void ExpectTheGolden(const std::function<void()>& show, double dpi, const std::string& name)
    {
        try {
            ASSERT_NO_FATAL_FAILURE(StartX11(dpi, workArea));
            MakeBuiltInStyle();
            show();
            const YBitmap shown = Capture(*window);
            testsupport::ContactSheet::For("controls").Add(name, shown);
            testsupport::CompareWithGolden(shown, "controls", name);
            StopGui();

            ASSERT_NO_FATAL_FAILURE(StartHeadless(dpi));
            HeadlessWorkArea();
            MakeBuiltInStyle();
            show();
            YBitmap painted;
            headless->TakeScreenshot(window.get(), painted);
            ExpectTheSamePicture(painted, shown, "controls", name);
            StopGui();
        } catch (const YException& e) {
            FAIL() << name << ": " << e.message.ToUTF8StdString();
        }
    }

    // A live window on the X11 system at the DPI: show() makes and shows it; then it has the
    // keyboard focus.
    void StartLive(double dpi, const std::function<void()>& show)
    {
        ASSERT_NO_FATAL_FAILURE(StartX11(dpi));
        MakeBuiltInStyle();
        show();
        ASSERT_NO_FATAL_FAILURE(FocusWindow());
    }

    // The xdotool arguments that move the pointer to a point of the window's pixels.
    std::vector<std::string> MoveTo(int32_t px, int32_t py)
    {
        return {"mousemove", "--window", WindowId(*window), std::to_string(px), std::to_string(py)};
    }
    // ... to the centre of the control.
    std::vector<std::string> At(YControl& control)
    {
        const YRect r = PixelRect(control);
        return MoveTo((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    }
    // xdotool's arguments that move the pointer to the middle of a row of a list in a popup of
    // its own, in the popup's pixels.
    std::vector<std::string> ToRow(YListBox& popup, int32_t index)
    {
        const YRect row = popup.GetItemRect(index);
        const YPoint origin = popup.GetWindowOrigin();
        return {"mousemove", "--window", WindowId(popup), std::to_string(origin.x + (row.x0 + row.x1) / 2),
                std::to_string(origin.y + (row.y0 + row.y1) / 2)};
    }
    // Where xdotool says the pointer is on the screen.
    YPoint PointerOnScreen()
    {
        std::string output;
        EXPECT_EQ(
            testsupport::RunProgram({"xdotool", "getmouselocation"}, {"DISPLAY=" + server->GetDisplayName()}, &output),
            0);
        int px = -1, py = -1;
        std::sscanf(output.c_str(), "x:%d y:%d", &px, &py);
        return YPoint{px, py};
    }
    // A key in another window (a popup), which takes the keyboard focus first: no window manager
    // runs to give it.
    void KeyIn(YControl& target, const std::string& name)
    {
        ASSERT_NO_FATAL_FAILURE(Xdotool({"windowfocus", "--sync", WindowId(target)}));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "--window", WindowId(target), name}));
    }
    // Focuses the window for the keyboard and the pointer.
    void FocusWindow() { ASSERT_NO_FATAL_FAILURE(Xdotool({"windowfocus", "--sync", WindowId(*window)})); }
    // Presses and releases a key (xdotool's key names) in the window.
    void Key(const std::string& name)
    {
        ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "--window", WindowId(*window), name}));
    }

    // Waits until the native window is on the screen; false when the wait ends first.
    bool AppearsOnScreen(unsigned long id)
    {
        return testsupport::WaitUntil([&] { return testsupport::IsShownOnScreen(x, id); }, [&](int32_t) { Pump(); });
    }
    // Waits until the native window has left the screen (or is gone).
    bool LeavesScreen(unsigned long id)
    {
        return testsupport::WaitUntil([&] { return !testsupport::IsShownOnScreen(x, id); }, [&](int32_t) { Pump(); });
    }
    // The control's native window id (0 for none).
    unsigned long NativeId(YControl& control) { return static_cast<unsigned long>(x11->GetNativeHandle(&control)); }

    std::unique_ptr<YControl> window;
};

}  // namespace controlsdisplay
