#pragma once
// Helpers that YNativeWindowSystem's source files share: rectangles between the control's inclusive
// and the display's exclusive form, the size limits a native window keeps to, and UTF-8 text from the
// display. Not part of the library's interface.

#include <string>
#include <string_view>

#include "core/Utf8.h"
#include "gui/GuiControl.h"
#include "platform/NativeDisplay.h"

namespace nativewindow {

inline platform::NativeRect ToNative(const YRect& rect)
{
    return platform::NativeRect{rect.x0, rect.y0, rect.x1 + 1, rect.y1 + 1};
}

// The limits a resize of the native window keeps to: the control's own minimum and maximum
// sizes (its minimum along a direction it does not resize in), so that the window the control
// lays out at its minimum is the window the window manager allows.
inline void SetSizeLimitsOf(platform::NativeDisplay& display, platform::NativeWindow window, GuiControl& control)
{
    const YPoint minimum = control.GetMinimumSize();
    const YPoint maximum = control.GetMaximumSize();
    display.SetSizeLimits(window, minimum.x, minimum.y, control.IsHorizontallyResizable() ? maximum.x : minimum.x,
                          control.IsVerticallyResizable() ? maximum.y : minimum.y);
}

inline YString Utf8Text(const std::string& text)
{
    return DecodeUTF8(std::string_view(text));
}

}  // namespace nativewindow
