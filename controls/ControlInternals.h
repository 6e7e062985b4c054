#pragma once
// Small helpers that several of YControl's source files share: the window system of a control's
// native window, the mouse capture given back, point-in-rectangle, saturated geometry and flag
// bits, a flag restored at the end of a scope, a message at the mouse, the style context that
// measures and paints a control's content outside its window's painter, the busy cursor of the
// developer tools and the scope of an exclusive window. Not part of the library's interface.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

#include "controls/YControl.h"
#include "graphics/drawing/DrawerStyleContext.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/WindowSystem.h"

namespace controlinternals {

// The GUI's window system, or null before the GUI starts.
inline YWindowSystem* WindowSystem()
{
    YWindows* windows = GetGuiObject();
    return windows != nullptr ? windows->GetWindowSystem() : nullptr;
}

// The window system when the control's window has a native window, else null.
inline YWindowSystem* NativeSystemOf(const YControl& control)
{
    if (control.GetWindow() == nullptr || !control.GetWindow()->TestFlag(ControlFlag::HasNativeWindow))
        return nullptr;
    return WindowSystem();
}

// Clears the capture child of the control and of every ancestor; the topmost ancestor's window
// gives the mouse capture back.
inline void ClearCaptureUpward(YControl& control)
{
    YControl* top = &control;
    for (YControl* c = &control; c != nullptr; c = c->GetParent()) {
        c->SetCaptureChild(nullptr);
        top = c;
    }
    YControl* window = top->GetWindow();
    if (window != nullptr && window->HasNativeWindow())
        if (YWindowSystem* system = WindowSystem())
            system->SetCapture(window, false);
}

// The window gives the mouse capture back.
inline void ReleaseCapture(YControl& window)
{
    if (YWindowSystem* system = WindowSystem())
        system->SetCapture(&window, false);
}

// Rectangles have inclusive ends.
inline bool RectContains(const YRect& rect, const YPoint& point)
{
    return point.x >= rect.x0 && point.x <= rect.x1 && point.y >= rect.y0 && point.y <= rect.y1;
}

// Geometry summed in 64 bits, saturated back to the coordinate range.
inline int32_t ClampToInt32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A flag byte with the bit set or cleared.
inline void SetFlagBit(uint8_t& flags, uint8_t bit, bool on)
{
    flags = on ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
}

// Restores a saved flag of a control when the scope ends, also by an exception. Painting of a
// window is held off by saving its WindowLive flag this way and clearing it.
class FlagRestorer {
public:
    FlagRestorer(YControl& control, ControlFlag flag) : control(control), flag(flag), saved(control.TestFlag(flag)) {}
    ~FlagRestorer() { control.SetFlag(flag, saved); }
    FlagRestorer(const FlagRestorer&) = delete;
    FlagRestorer& operator=(const FlagRestorer&) = delete;

private:
    YControl& control;
    ControlFlag flag;
    bool saved;
};

// A message of the type for the control's window, at the mouse's place in it and with the key
// state as the window system tells them (at 0, 0 without one).
inline ControlMessage MessageAtMouse(const YControl& control, int32_t type, YWindowSystem* system)
{
    ControlMessage message;
    message.target = control.GetWindow();
    message.type = type;
    if (system != nullptr) {
        const YPoint mouse = system->GetCursorPosInWindow(control.GetWindow());
        message.x = mouse.x;
        message.y = mouse.y;
        message.keyState = system->GetKeyState();
    }
    return message;
}

// The style context of the control's own content: its draw state, its window's style for the
// display scale and its font.
inline DrawerStyleContext StyleContextOf(YControl& control)
{
    DrawerStyleContext context;
    context.control = &control;
    context.state = control.GetDrawState();
    context.style = control.GetScaledStyle();
    context.ownFont = control.GetOwnFont();
    return context;
}

// The drawer a control measures its content with: a drawer of its window's painter for the
// control, given back when the scope ends however it ends; without a painter a stand-alone
// drawer with no target that serves the style only (fonts, colours, metrics, text shadow).
// While one lives, another made for the same control on the same thread (an item measuring
// itself inside its list's loop over the items) uses its drawer instead of making one.
class MeasuringDrawer {
public:
    explicit MeasuringDrawer(YControl& control) : control(&control), outer(Innermost())
    {
        // The thread's innermost drawer is this one only while it lives: the destructor puts
        // the outer one back, which GCC's dangling-pointer analysis does not follow.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
        Innermost() = this;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        if (outer != nullptr && outer->control == &control) {
            borrowed = &outer->Get();
            return;
        }
        own.emplace(control);
    }
    ~MeasuringDrawer()
    {
        Innermost() = outer;
    }
    MeasuringDrawer(const MeasuringDrawer&) = delete;
    MeasuringDrawer& operator=(const MeasuringDrawer&) = delete;

    YDrawer& Get()
    {
        return borrowed != nullptr ? *borrowed : own->Get();
    }

private:
    struct Own {
        explicit Own(YControl& control)
            : standAlone(nullptr, StyleContextOf(control)), painter(control.GetPainter()), control(&control),
              lent(painter != nullptr ? painter->CreateDrawer(&control) : nullptr)
        {
            DrawerStyle* style = standAlone.context.style;
            if (lent == nullptr && style != nullptr && control.TestFlag(ControlFlag::TextShadow))
                standAlone.textShadowAlpha = style->GetTextShadowAlpha(&control);
        }
        ~Own()
        {
            if (lent != nullptr)
                painter->ReleaseDrawer(control, lent);
        }
        Own(const Own&) = delete;
        Own& operator=(const Own&) = delete;
        YDrawer& Get() { return lent != nullptr ? *lent : standAlone; }

        YDrawerToYBitmap standAlone;
        YWindowPainter* painter;
        YControl* control;
        YDrawer* lent;
    };
    static MeasuringDrawer*& Innermost()
    {
        static thread_local MeasuringDrawer* innermost = nullptr;
        return innermost;
    }

    YControl* control;
    MeasuringDrawer* outer;
    YDrawer* borrowed = nullptr;
    std::optional<Own> own;
};

// The busy cursor while a tool runs, also after a failure.
class BusyCursor {
public:
    BusyCursor() : windows(GetGuiObject())
    {
        if (windows != nullptr)
            windows->SetWaitCursor();
    }
    ~BusyCursor()
    {
        if (windows != nullptr)
            windows->RefreshCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    YWindows* windows;
};

// Puts the exclusive window back when the scope ends, also when an exception passes.
class ExclusiveWindowRestorer {
public:
    ExclusiveWindowRestorer() : saved(GetExclusiveWindow()) {}
    ~ExclusiveWindowRestorer() { SetExclusiveWindow(saved); }
    ExclusiveWindowRestorer(const ExclusiveWindowRestorer&) = delete;
    ExclusiveWindowRestorer& operator=(const ExclusiveWindowRestorer&) = delete;

private:
    GuiControl* saved;
};

}  // namespace controlinternals
