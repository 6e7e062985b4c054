#pragma once
// ControlWindow: what only a top-level window has, beside the control it is. A control owns one
// while it is a window (its Window link points at itself) and none while it sits in a parent:
// YControl::GetControlWindow gives it, or null.
//
//     if (ControlWindow* window = control.GetControlWindow())
//         window->GetAttachedWindows();  // the windows that close and hide with this one
//
// It keeps the window's own style, the painter, the overlay, the focus of the window, the
// activation time, the window-message receivers, the native-invalid rectangle, the owner and
// the attached windows, the modal result and the resize and drag state. The control's own operations (YControl*.cpp)
// read and change it; other code asks through the getters and the few setters below.
//
// Threads: GUI thread only; the native-invalid fields are read and changed under the paint lock.

#include <atomic>
#include <cstdint>
#include <memory>

#include "gui/ModalResult.h"
#include "core/YArray.h"
#include "graphics/base/DrawingTypes.h"
#include "gui/WindowPainter.h"

class YControl;
class YStyles;

class ControlWindow {
public:
    ControlWindow() = default;
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;

    // The window's own style; null: the GUI module's default. SetStyle changes only the link
    // (YControl::SetWindowStyle lays the window out again).
    YStyles* GetStyle() const { return style; }
    void SetStyle(YStyles* newStyle) { style = newStyle; }
    // The painter of the window's controls; null until the native window is made.
    YWindowPainter* GetPainter() const { return painter.get(); }
    void SetPainter(std::unique_ptr<YWindowPainter> newPainter) { painter = std::move(newPainter); }
    // The overlay painted over the window and asked for keys first (a tour); null: none.
    GuiWindowOverlay* GetOverlay() const { return overlay; }
    void SetOverlay(GuiWindowOverlay* newOverlay) { overlay = newOverlay; }
    // The control of the window with the keyboard focus; null: nowhere.
    YControl* GetFocusedControl() const { return focusedControl; }
    void SetFocusedControl(YControl* control) { focusedControl = control; }
    // Milliseconds of the last activation; 0 while inactive.
    uint64_t GetActivationTime() const { return activationTime; }
    // The controls offered every message the window gets before it is routed (a dialog's
    // default and cancel buttons).
    const PtrArray<YControl>& GetMessageReceivers() const { return messageReceivers; }
    void AddMessageReceiver(YControl* control) { messageReceivers.Add(control); }
    void ClearMessageReceivers() { messageReceivers.Clear(); }
    // The window this one is attached to, and the windows attached to this one.
    YControl* GetOwner() const { return owner; }
    // Only the link: the owner's attached windows stay as they are (YControl::SetOwnerWindow
    // attaches the window and gives it the owner's style).
    void SetOwner(YControl* window) { owner = window; }
    const PtrArray<YControl>& GetAttachedWindows() const { return attachedWindows; }
    // The result a dialog ended with (ModalResult.h), and whether its end was asked for since
    // it was last shown as a dialog.
    int32_t GetModalResult() const { return modalResult; }
    void SetModalResult(int32_t result) { modalResult = result; }
    bool IsModalEndRequested() const { return modalEndRequested; }
    // The end of the window asked for with the result (a popup closed with a value).
    void EndWith(int32_t result)
    {
        modalResult = result;
        modalEndRequested = true;
    }
    // A new run of the window as a dialog: no result, no end asked for.
    void StartModalRun()
    {
        modalResult = ModalNone;
        modalEndRequested = false;
    }
    // The resize-border edges a running border drag moves (1 left, 2 right, 4 top, 8 bottom).
    uint8_t GetSizingEdges() const { return sizingEdges; }
    void SetSizingEdges(uint8_t edges) { sizingEdges = edges; }
    // A move: x0, y0 the grab point; a border drag: the proposed x, y, width and height.
    YRect GetDragRect() const { return dragRect; }
    // Above 0: the window's own display scale.
    double GetOwnScale() const { return ownScale; }
    void SetOwnScale(double scale) { ownScale = scale; }
    // The width of the border a drag resizes the window by, in design units.
    static constexpr int8_t DefaultResizeBorderWidth = 24;
    int32_t GetResizeBorderWidth() const { return resizeBorderWidth; }
    // The window's rectangle still to be handed to the native window (window coordinates) and
    // whether any is waiting. Paint lock held.
    YRect GetNativeInvalidRect() const { return nativeInvalidRect; }
    bool IsNativeInvalid() const { return nativeInvalid; }
    void SetNativeInvalid(bool invalid) { nativeInvalid = invalid; }

private:
    friend class YControl;
    // The defaults YControl::ResetToDefaults restores; the painter, the overlay, the owner and
    // the attached windows stay.
    void ResetToDefaults();

    YStyles* style = nullptr;
    std::unique_ptr<YWindowPainter> painter;
    GuiWindowOverlay* overlay = nullptr;
    uint64_t activationTime = 0;
    PtrArray<YControl> messageReceivers;
    YRect nativeInvalidRect = NoRect;
    bool nativeInvalid = false;
    YControl* focusedControl = nullptr;
    // The control that lost the focus by being disabled: it gets the focus back when it is
    // enabled again while the window's focus is still nowhere.
    YControl* parkedFocus = nullptr;
    int32_t modalResult = ModalNone;
    bool modalEndRequested = false;
    YControl* owner = nullptr;
    PtrArray<YControl> attachedWindows;
    int8_t resizeBorderWidth = DefaultResizeBorderWidth;
    uint8_t sizingEdges = 0;
    YRect dragRect{0, 0, 0, 0};
    // The distance from the mouse to the far edges of the window when its border drag began (0
    // in an axis the drag does not resize).
    YPoint dragOffset{0, 0};
    double ownScale = 0;
    // Set while SyncNativeWindow pushes the rectangle: the native resize notice is not taken back.
    std::atomic<int32_t> nativeSyncGuard{0};
};

inline void ControlWindow::ResetToDefaults()
{
    nativeInvalidRect = NoRect;
    nativeInvalid = false;
    focusedControl = nullptr;
    modalResult = ModalNone;
    resizeBorderWidth = DefaultResizeBorderWidth;
    activationTime = 0;
    sizingEdges = 0;
    dragRect = YRect{0, 0, 0, 0};
    dragOffset = YPoint{0, 0};
}
