#pragma once
// GuiControl: a control as the window system, the painters and the GUI object see it. The
// control core's YControl implements it; gui/GuiTestSupport.h has a test double. Everything
// here runs on the GUI thread.
//
// A window is a control that is its own top-level window (GetWindow() == this) and has a
// native window; the window system keeps that window's record in the control's attachment cells
// under "W3WD".

#include <cstdint>

#include "core/YArray.h"
#include "core/YString.h"
#include "graphics/base/DrawingTypes.h"
#include "graphics/drawing/DrawerWindow.h"
#include "gui/ControlKind.h"
#include "gui/ControlMessage.h"

class GuiStyle;
class YDrawer;
class YDrawerOpenGL;
class YWindowPainter;

// An object of a window that draws over everything painted (the guided tour's spotlight).
class GuiWindowOverlay {
public:
    virtual ~GuiWindowOverlay() = default;
    // The rectangle is in window coordinates; the drawer spans the window.
    virtual void Paint(GuiControl* window, YDrawer& drawer, const YRect& rect) = 0;
    // Offered the window's key and character messages before anything else; true: handled.
    virtual bool HandleKey(GuiControl* window, ControlMessage& message)
    {
        (void)window;
        (void)message;
        return false;
    }
};

// The key of a four-character tag in attachment cells: the characters in memory order.
constexpr uint32_t FourCharacterTag(const char (&tag)[5])
{
    return uint32_t(uint8_t(tag[0])) | uint32_t(uint8_t(tag[1])) << 8 | uint32_t(uint8_t(tag[2])) << 16 |
           uint32_t(uint8_t(tag[3])) << 24;
}

class GuiControl : public DrawerWindow {
public:
    virtual ~GuiControl() = default;

    // ----- fields the window system reads and writes --------------------------------------
    virtual bool HasNativeWindow() = 0;
    virtual void SetHasNativeWindow(bool has) = 0;
    // The control's top-level window (a window is its own).
    virtual GuiControl* GetWindow() = 0;
    // For a window: the screen position of its client origin.
    virtual YPoint GetPosition() = 0;
    virtual void SetPosition(const YPoint& position) = 0;
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    virtual bool IsCollapsed() = 0;
    virtual int32_t GetCollapsedWidth() = 0;
    virtual int32_t GetCollapsedHeight() = 0;
    virtual YPoint GetMinimumSize() = 0;  // x = width, y = height
    virtual YPoint GetMaximumSize() = 0;
    virtual bool IsHorizontallyResizable() = 0;
    virtual bool IsVerticallyResizable() = 0;
    // Above 0 when the control carries its own scale.
    virtual double GetOwnScale() = 0;
    virtual void SetOwnScale(double scale) = 0;
    virtual int32_t GetModalResult() = 0;
    virtual void SetModalResult(int32_t result) = 0;
    virtual bool AcceptsDroppedFiles() = 0;
    virtual bool IsHosted() = 0;
    // Both popup flags: the window closes when it loses the activation.
    virtual bool ClosesOnDeactivation() = 0;
    virtual bool ActivatesOnAnyMouse() = 0;
    virtual bool HasOpenPopup() = 0;
    virtual FixedHashSet16& GetTaggedData() = 0;

    // ----- fields the painters read and write (rectangles inclusive, in the control's own
    // coordinates unless said otherwise) -----------------------------------------------------
    // The control as the drawers' style services take it.
    virtual YControl* GetControl() = 0;
    virtual ControlKind GetControlType() = 0;
    virtual GuiControl* GetParent() = 0;
    // Whether the control has child controls, shown or not (the software painter keeps a layer
    // only for a control whose children may paint over it).
    virtual bool HasChildren() = 0;
    // The control's offset in its parent's coordinates, by the control core's rule (overlay
    // controls, controls placed by a layout, inner parts).
    virtual YPoint GetOffsetInParent() = 0;
    // The control's top-left corner in its window's coordinates.
    virtual YPoint GetWindowOrigin() = 0;
    virtual YRect GetVisibleRect() = 0;
    virtual YRect GetDirtyRect() = 0;
    virtual void SetDirtyRect(const YRect& rect) = 0;
    virtual void SetDirty(bool dirty) = 0;
    // The window's painter and overlay (null when none).
    virtual YWindowPainter* GetPainter() = 0;
    virtual GuiWindowOverlay* GetOverlay() = 0;
    // The area the current paint dispatch repaints and whether a paint is pending.
    virtual YRect GetPaintRect() = 0;
    virtual bool IsPaintPending() = 0;

    // ----- operations of the control core -------------------------------------------------
    virtual int32_t RouteMessage(ControlMessage& message) = 0;
    // Hands the message to this control with its pre- and post-handling.
    virtual int32_t DispatchMessage(ControlMessage& message, bool singlePointer) = 0;
    // Asks for the window's activation (it is brought forward, or the dialog that must keep the
    // activation is).
    virtual void Activate() = 0;
    // The window system gave the window the keyboard focus: the activation is recorded, or
    // handed on to the dialog that must keep it, without asking the window system for the
    // window again (each such request would come back as another focus gain).
    virtual void RecordActivation() = 0;
    // False while another window is modal.
    virtual bool AcceptsInput() = 0;
    virtual GuiControl* FindDeepestControlAt(const YPoint& point, bool visibleOnly) = 0;
    virtual void UpdateHover() = 0;
    virtual YPoint GetMousePosInWindow() = 0;
    // Moves the pointer to a point of the control unless told not to; the position in effect.
    virtual YPoint SetMousePos(const YPoint& point, bool move) = 0;
    virtual void OnNativeResize(int32_t width, int32_t height) = 0;
    virtual bool OnDroppedFiles(const YStringArray& paths) = 0;
    virtual void OnMouseLeave() = 0;
    virtual void OnCaptureLost() = 0;
    virtual bool QueryClose() = 0;
    virtual void Dismiss() = 0;
    virtual void OnScaleChanged(double oldScale, double newScale) = 0;
    virtual YString GetCaption() = 0;
    virtual void InvalidateAll() = 0;
    virtual void PerformPaintDispatch() = 0;
    virtual void RefreshAndUpdateWindow() = 0;
    virtual void Invalidate() = 0;
    // Hands the window's pending invalidation to the window system's InvalidateWindowRect.
    virtual void FlushInvalidation() = 0;
    virtual GuiStyle* GetStyle() = 0;
    virtual void ResetWindowState() = 0;
    virtual void InvalidateLayout() = 0;
    virtual void Refresh() = 0;
    virtual uint8_t GetDrawState() = 0;
    // Answers whether Paint should follow.
    virtual bool PaintBackground(YDrawer& drawer) = 0;
    virtual void Paint(YDrawer& drawer) = 0;
    // Closing: destroys the control's native window.
    virtual void CloseNativeWindow() = 0;
    // Gives the window an OpenGL painter on the drawer (whose context was just made) and selects
    // the drawer's context for the window; throws YException when the context cannot be
    // selected.
    virtual void UseOpenGLPainter(YDrawerOpenGL& drawer) = 0;
};
