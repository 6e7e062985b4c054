#pragma once
// YControl: the base of every control and of every top-level window. A window is a control
// whose Window link points at itself; every other control sits in its parent's Children, which
// own it. A control is a preset target (YPresetable), the window system's view of a control
// (GuiControl) and the per-control data the layouts read (LayoutItem).
//
//     YControl* window = new YControl(root, "settings");   // under the GUI root: a window
//     auto* child = new YControl(window, "button");        // appended to window->Children
//     child->FindById("BUTTON");                           // ids compare ignoring case
//
// The 54 virtual operations keep one fixed order (the first six are YPresetable's); control
// classes append their own after NotifyStateLoaded. Rectangles are inclusive; "empty" is
// (0, 0, -1, -1). Sizes are pixels unless said to be design units (scaled by the style).
//
// Threads: only the GUI thread constructs, changes and destroys controls.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "controls/CaptionKind.h"
#include "controls/ControlFlags.h"
#include "controls/ControlWindow.h"
#include "gui/ControlKind.h"
#include "controls/YPresetable.h"
#include "controls/YStyles.h"
#include "controls/layouts/LinePlacement.h"
#include "core/YArray.h"
#include "core/YEvent.h"
#include "core/YLock.h"
#include "core/YString.h"
#include "graphics/base/DrawingTypes.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "graphics/text/TextPainterPtr.h"
#include "gui/ControlMessage.h"
#include "gui/GuiControl.h"
#include "platform/StdCursor.h"
#include "gui/YWindowSystem.h"

struct DocumentationContext;
class YControl;
class YControlAttachment;
class YElement;
class YFont;
class YLayout;
class YWindowSystem;
class YWindows;
class YWindowsModule;
class ScrollerContainer;
struct StyleCursor;

// The control core's own message types, beside the window system's (gui/ControlMessage.h).
enum ControlCoreMessageType : int32_t {
    MessageMouseEntered = 11,
    MessageMouseLeft = 12,  // the hover is evaluated again
    MessageFocusGained = 16,
    MessagePopupClosed = 21,  // between popup lists
};

// The argument record of the click and control events: the sender is the control; the mouse
// position is relative to the window.
struct ControlEventArgs : YEventArgs {
    intptr_t extra = 0;
    YPoint mouse;
};

// The record MessageHookEvent runs with: a copy of the routed message. A handler consumes the
// message by setting the copy's type to -1.
struct MessageHookArgs : YEventArgs {
    ControlMessage message;
};

// The collapsed state: the control's own value, the value in use (its own, or another
// control's so that several collapse together) and whether it was set. As a request
// (SetCollapsedSource): a pointer elsewhere binds, a pointer to its own value with set writes the
// value, a pointer to its own value without set unbinds.
struct CollapsedBinding {
    bool own = false;
    bool* value = nullptr;
    bool set = false;
};

// One key binding of a control: the key code, the modifiers (bits 16 Ctrl, 32 Alt, 64 Shift),
// whether the modifiers need only be held, whether it is matched before the children see the
// key, and what runs.
struct ControlShortcut {
    int32_t key = 0;
    uint8_t modifiers = 0;
    bool subsetMatch = false;
    bool preFilter = false;
    std::function<void(YControl& control)> handler;
};

// The tags of TaggedData cells in use.
constexpr uint32_t NativeWindowDataTag = FourCharacterTag("W3WD");
constexpr uint32_t CaptionCheckBindingTag = FourCharacterTag("CCBI");

struct ControlElement;
struct ElementTexts;
struct TextsRequest;

class YControl : public YPresetable, public GuiControl, public LayoutItem {
public:
    // A control under the parent (a control, or the GUI root object: then it is a window of
    // its own) with the id. A null parent makes a window without GUI module.
    YControl(YControl* parent, const YString& id);
    // The GUI root object of a module: a control with IsRoot, its own window, never shown.
    static YControl* CreateRootControl(YWindowsModule& module);
    YControl(const YControl&) = delete;
    YControl& operator=(const YControl&) = delete;

    // ===== the virtual operations, in their fixed order ===================================
    ~YControl() override;
    // NeedsUnpackedCaption, GetPresetCaption, SavePreset, LoadPreset and AfterRandomize are the
    // first five after the destructor (YPresetable).
    bool SavePreset(YElement& preset, int32_t count, YControl* window, bool quiet, YString& name) override;
    bool LoadPreset(YElement& preset, YControl* window) override;
    // Reads the properties of an element node and creates its child nodes through the type
    // registry.
    virtual void LoadProperties(YElement& node);
    // DestroyWindow when the control has a native window.
    virtual void DestroyNativeWindow();
    // Drops the style's decoration and the cached layer, recursively; Prepared cleared.
    virtual void DetachStyle();
    // The help button follows the help; the effective border is the layout border raised to
    // the style's default layout border.
    virtual void UpdateEffectiveBorder();
    // Lets a class change the computed minimal size (x width, y height).
    virtual void AdjustMinimalSize(YPoint& size);
    // The content size for the given width (in); the base sets both to 0.
    virtual void GetContentSize(int32_t& width, int32_t& height);
    // Bit 0 horizontally, bit 1 vertically resizable.
    int32_t GetResizableFlags() override;
    // True lets the hit test look at the siblings below.
    virtual bool IsTransparentAt(const YPoint& point);
    // The content length along the other axis for a length along axis (0 x, 1 y); the base
    // throws 'Service "compute plastic control size" is not implemented.'.
    virtual int32_t ComputePlasticSize(int32_t axis, int32_t length);
    // Lets a class change the areas the style computed.
    virtual void AdjustAreas(YRect& active, YRect& client);
    // Minimal size, style decoration, areas and visible area of the control.
    virtual void UpdateVisualState();
    virtual void OnSizeChanged(const YPoint& oldSize, const YPoint& newSize);
    // Bits: 1 enabled, 2 focused, 4 highlighted, 8 pressed.
    uint8_t GetDrawState() override;
    // True when the control's picture shows the highlighted bit, so that the pointer coming or
    // going repaints it; the base answers false (a control showing its pressed state repaints
    // then anyway).
    virtual bool ShowsHover();
    // Fills what the style paints the control from (StyleElements.h): the base the fields
    // every control has (DescribeCommon), each class what its kind shows.
    virtual void Describe(ControlElement& element);
    // Fills only the fields every control has: its kind, draw state, caption and enclosing
    // panel, and what its content's inversion is decided from. The paint pass asks the style's
    // GetContentInversion with no more, so a value control's positions are not worked out twice.
    void DescribeCommon(ControlElement& element);
    // A description Describe filled.
    ControlElement Described();
    // Fills the texts the request asks for (StyleElements.h); the base has none.
    virtual void DescribeTexts(const TextsRequest& request, ElementTexts& texts);
    // Answers whether Paint should follow.
    bool PaintBackground(YDrawer& drawer) override;
    // The style's paint of the control from its description, the content inversion it chose
    // kept; what else it answers is the caller's (a scroll bar keeps the thumb).
    ControlPaint PaintWithStyle(YDrawer& drawer);
    void Paint(YDrawer& drawer) override;
    // Paint with the client area taken as the area given for the call: for a style that lays
    // out the content itself, such as the tracker's text clear of its handles.
    void PaintIn(YDrawer& drawer, const YRect& area);
    // Marks the whole control for repaint.
    void Invalidate() override;
    // Invalidate; classes that rebuild their display override it.
    virtual void Actualise();
    // Writes the help text as the element's "info" (nothing for an empty text).
    virtual void BuildHelpText(YElement& element);
    virtual bool HasOwnHelp(bool deep);
    // -1: no tour.
    virtual int32_t GetTourIndex();
    virtual void StartTour(int32_t index);
    virtual int32_t SpareQuery();
    virtual void SpareNotify();
    virtual int32_t HasCaption();
    virtual intptr_t FilterArgument(intptr_t value);
    // Expanded, enabled, sub-controls enabled, CloseOnDeactivate and autosavestate cleared;
    // then every child.
    virtual void Reactivate();
    virtual void Trigger(int32_t value);
    // The documentation generator's only way into the windows a control opens: classes whose
    // actions open windows override it to call DocumentWindow for each. The base does nothing,
    // so documenting never runs a control's action.
    virtual void DocumentSubWindows(DocumentationContext& context);
    // Non-zero: the message is handled before the target sees it.
    virtual int32_t PreFilter(YControl* target, ControlMessage& message);
    // Border drag and window move.
    virtual int32_t HandleWindowMessage(ControlMessage& message);
    virtual int32_t OnMessage(ControlMessage& message);
    // True when the control may close.
    bool QueryClose() override;
    virtual void OnCollapsedChanged(const CollapsedBinding& request);
    // Drag and drop: the point relative to the target's origin; the base forwards to the
    // parent (false without one).
    // The data is the drag's text payload.
    virtual bool DragOver(YControl* source, const YString& data, const YPoint& point);
    virtual bool Drop(YControl* source, const YString& data, const YPoint& point);
    // Told to the source after the drop; the target is null when the drop deleted it.
    virtual void DragFinished(YControl* target, const YString& data, const YPoint& point, bool accepted);
    // The cursor for the point (relative to the control), or a cursor object of the control's
    // own; StdCursor::Unset without one asks the child under the point.
    virtual StdCursor GetCursorAt(const YPoint& point, StyleCursor*& cursor);
    // Hides the window; its native window is kept.
    virtual void HideWindow();
    // Fires ClosedEvent.
    virtual void OnClosed();
    // Closes as cancelled (result 2).
    void Dismiss() override;
    virtual int32_t ShowModal();
    virtual void ShowModeless();
    // Starts a window move (edges 0) or a border drag (1 left, 2 right, 4 top, 8 bottom).
    virtual void BeginWindowDrag(const YPoint& point, uint8_t edges);
    // Copies proposed into out.
    virtual void AdjustDragRect(YRect& out, const YRect& proposed);
    virtual int32_t GetResizeBorderWidth();
    // Files dropped from the shell; the base forwards to the parent (false without one).
    virtual bool AcceptFiles(const YStringArray& files);
    // Writes the control's state into the element; true when something was written.
    virtual bool SaveWindowState(YElement& node);
    virtual void LoadWindowState(YElement& node);
    // NotifyStateLoaded on every child with enablesavestate and a non-empty id.
    virtual void NotifyStateLoaded();
    // ===== end of the fixed table ==========================================================

    // The control as a scroller container: null but for ScrollerContainer.
    virtual ScrollerContainer* AsScrollerContainer() { return nullptr; }

    // ----- identity ------------------------------------------------------------------------
    bool IsWindow() const { return Window == this; }
    // The name the tree is searched by ("IDNotDefined" for a control made without one).
    const YString& GetId() const { return Id; }
    void SetId(const YString& id) { Id = id; }
    // What only a top-level window has: its painter, focus, owner, attached windows, modal
    // result, resize and drag state (ControlWindow.h); null while the control is not a window.
    ControlWindow* GetControlWindow() const { return controlWindow.get(); }
    // Of a window: its focused control and its owner; null for a control that is not a window.
    YControl* GetFocusedControl() const
    {
        return controlWindow != nullptr ? controlWindow->GetFocusedControl() : nullptr;
    }
    YControl* GetOwner() const { return controlWindow != nullptr ? controlWindow->GetOwner() : nullptr; }
    // Of a window: the windows attached to it; none for a control that is not a window.
    const PtrArray<YControl>& GetAttachedWindows() const;
    // Of a window: whether its end was asked for (EndModal, Dismiss, a popup's value) since it
    // was last shown as a dialog: an inner dialog's end then leaves the result alone.
    bool IsModalEndRequested() const { return controlWindow != nullptr && controlWindow->IsModalEndRequested(); }
    bool IsFocused() const;
    YString GetCaption() override;
    // The caption text itself, as SetCaption left it.
    const YString& GetCaptionText() const { return Caption; }
    // The control's own font (StyleFont::Own in its texts stands for it).
    StyleFont GetOwnFont() const { return Font; }
    void SetFont(StyleFont font) { Font = font; }
    // The GUI module the control belongs to: default style, modal window, drag state; null for
    // a window made without one.
    YWindowsModule* GetGuiModule() const { return Gui; }
    bool TestFlag(ControlFlag flag) const { return Flags.Test(flag); }
    void SetFlag(ControlFlag flag, bool on) { Flags.Set(flag, on); }
    const ControlFlags& GetFlags() const { return Flags; }
    // The defaults of a new control (the id "IDNotDefined", flags, sizes, fields); the tree,
    // the events and the tagged cells stay.
    void ResetToDefaults();
    // The tagged objects: Insert throws YException for a 17th tag.
    FixedHashSet16& GetTaggedData() override { return TaggedData; }
    const FixedHashSet16& GetTaggedData() const { return TaggedData; }
    // The attachments the control owns (buttons, bindings the caption or a class added).
    PtrArray<YControlAttachment>& GetControlAttachments() { return Attachments; }
    const PtrArray<YControlAttachment>& GetControlAttachments() const { return Attachments; }

    // ----- tree, style and state propagation -----------------------------------------------
    // The help text, own help (deep), or help of a visible child listed in its parent's help;
    // not deep, only a HelpRoot looks at its children.
    bool HasHelp(bool deep);
    // Moves the control under another parent (null: it becomes a window of its own).
    void SetParent(YControl* parent);
    // Deletes the children from the index on (from > 0 keeps KeptOnClear children); true when
    // a deleted control had the focus.
    bool RemoveChildren(int32_t from);
    int32_t CountDescendants() const;
    // Whether the control is this one or one of its descendants. The tree is searched downward
    // and the argument only compared, so a pointer to a control destroyed since is safe to ask.
    bool Contains(const YControl* control) const;
    // This control or the first descendant, depth first, whose id matches ignoring case.
    YControl* FindById(const YString& id);
    // The non-empty ids from the window down to the control, each cut to maxLength characters,
    // joined with "_".
    YString GetIdPath(int32_t maxLength);
    // Whether a descendant accepts dropped files; sets AcceptsFiles on the window then.
    bool UpdateAcceptsFiles();
    // Makes the child the client control; the former one is returned.
    YControl* SetClientControl(YControl* child);
    // The child that takes the client area the layouts leave; null: none.
    YControl* GetClientControl() const { return ClientControl; }
    // The window's style, else the GUI module's default style (null when neither).
    YStyles* GetStyle() override;
    // The style of the window for its display scale (the style's GetScaledStyle).
    YStyles* GetScaledStyle();
    // Gives the control's window a style of its own (null: the module's default).
    void SetWindowStyle(YStyles* style);
    void TakeStyleFrom(YControl* other);
    // Disabling a control on the focus path leaves its window's focus nowhere (ParkedFocus keeps
    // the control that had it); enabling gives the focus back to that control while the window's
    // focus is still nowhere and it can take it. A focus set meanwhile forgets the parked one.
    void SetEnabled(bool enabled);
    // The control is the window, or each control from it up to the window is its parent's
    // FocusChild.
    bool IsOnFocusPath() const;
    bool IsEffectivelyEnabled();
    void SetCollapsedSource(const CollapsedBinding& request);
    // Where the collapsed value is read from: the control's own value unless bound elsewhere.
    const CollapsedBinding& GetCollapsedBinding() const { return Collapsed; }
    // Writes the collapsed value in use (the own one or the one bound), as a stored state does.
    void SetCollapsed(bool collapsed);
    // Inverts the collapsed value in use.
    void ToggleCollapsed();
    void Refresh() override;
    // The visual-state pass over the control and its visible descendants. While a DeferredLayout
    // lives the pass is only noted, and runs once for the control when the outermost one ends.
    void InvalidateTree();
    // Runs the noted tree passes and window relayouts: each once, none that a pass over an
    // ancestor covers. The paint dispatch calls it before it paints.
    static void RunDeferredLayouts();
    void InvalidateLayout() override;
    bool IsLive() const { return Window != nullptr && Window->Flags.Test(ControlFlag::WindowLive); }
    // The next control of the tab ring BuildTabRing linked (null before it ran).
    YControl* GetTabNext() const { return TabNext; }

    // ----- sizes, areas and the layout pass ------------------------------------------------
    // Recomputes the minimal size of the control after those of its children.
    void RecalcLayout();
    // RecalcLayout for a caller inside a pass over the tree that goes on to arrange this control
    // and its parent: the sizes the measure changes start no pass of their own over either
    // tree (a pass per resized child would make the measure of n children cost n passes).
    void RecalcLayoutWithinPass();
    // Active, client, layout areas and window origin; the layouts arrange the children.
    void ComputeAreas();
    // The window origin and the visible rectangle of the control and its visible descendants
    // again from their positions, offsets and sizes, without measuring or arranging anything:
    // what a change of the scroll offset needs.
    void UpdatePlacement();
    // Hands the client area through the layouts inside the frame; the client control's area is
    // what is left.
    YRect ArrangeLayouts(const YRect& client);
    // The control's rectangle without the bands of the layouts outside the frame.
    YRect GetFrameRect();
    // Every client control in the subtree with SizeFromLayout gets size 0.
    void ResetClientSizes();
    // Relayout with the window's painting held off; with grow the control grows to fit.
    void AdaptSizeToContent(bool grow);
    // While collapsed: (max(width, collapsed width), collapsed height); else the size.
    YPoint GetEffectiveSize();
    // How far the content is scrolled (0 or below in each axis); UpdatePlacement makes a change
    // show.
    const YPoint& GetScrollOffset() const { return ScrollOffset; }
    void SetScrollOffset(const YPoint& offset) { ScrollOffset = offset; }
    // The part of the control in sight, in window coordinates (empty: none); ComputeAreas and
    // UpdatePlacement set it.
    const YRect& GetVisibleArea() const { return VisibleArea; }
    void SetVisibleArea(const YRect& area) { VisibleArea = area; }
    // The area that takes the pointer, in window coordinates (ComputeAreas sets it).
    const YRect& GetActiveArea() const { return ActiveArea; }
    void SetActiveArea(const YRect& area) { ActiveArea = area; }
    // The control's origin in its window as last placed (ComputeAreas and UpdatePlacement set
    // it); below a control out of sight it may lag, which GetWindowOrigin settles first.
    const YPoint& GetPlacedWindowOrigin() const { return WindowOrigin; }
    void SetWindowOrigin(const YPoint& origin) { WindowOrigin = origin; }
    // The size the style shows while the control is collapsed (the caption's).
    void SetCollapsedSize(const YPoint& size) { CollapsedSize = size; }
    // The room the layouts keep around the control, in design units.
    const YPoint& GetLayoutBorder() const { return LayoutBorder; }
    void SetLayoutBorder(const YPoint& border) { LayoutBorder = border; }
    void SetLayoutBorder(LayoutAxis axis, int32_t border) { AxisOf(LayoutBorder, axis) = border; }
    // Where the control sits in the room a layout gives it: 1 left, 2 right, 4 top, 8 bottom, 16
    // fill; 0 centred.
    uint8_t GetLayoutPlacement() const { return LayoutPlacement; }
    void SetLayoutPlacement(uint8_t placement) { LayoutPlacement = placement; }
    // The size in pixels; SetSize tells the parent or the native window when the control is
    // live, and the class (OnSizeChanged).
    const YPoint& GetSize() const { return Size; }
    void SetSize(const YPoint& size) { SetSize(size.x, size.y); }
    // The size stored and nothing told: for code that places controls itself and lays out or
    // repaints afterwards (a measure, a scale step that has every control measured afresh).
    void StoreSize(const YPoint& size) { Size = size; }
    // The client area in window coordinates (ComputeAreas sets it).
    const YRect& GetClientArea() const { return ClientArea; }
    void SetClientArea(const YRect& area) { ClientArea = area; }
    // The smallest size in pixels, from the last RecalcLayout.
    const YPoint& GetMinimalSize() const { return MinimalSize; }
    void SetMinimalSize(const YPoint& size) { MinimalSize = size; }
    // The smallest client area in design units (0: none in that axis).
    const YPoint& GetMinClientSize() const { return MinClientSize; }
    void SetMinClientSize(const YPoint& size) { MinClientSize = size; }
    void SetMinClientSize(LayoutAxis axis, int32_t extent) { AxisOf(MinClientSize, axis) = extent; }
    // How the control shares a layout's spare room with its neighbours, per axis (100: evenly).
    const YPoint& GetLayoutRatio() const { return LayoutRatio; }
    void SetLayoutRatio(const YPoint& ratio) { LayoutRatio = ratio; }
    void SetLayoutRatio(LayoutAxis axis, int32_t ratio) { AxisOf(LayoutRatio, axis) = ratio; }
    // The largest size in design units (2147483647: unlimited).
    void SetMaximalSize(const YPoint& size) { MaximalSize = size; }
    // The layout border raised to the style's default (UpdateEffectiveBorder sets it).
    void SetEffectiveBorder(const YPoint& border) { EffectiveBorder = border; }
    // Part of a caption strip (the caption panel and its text area).
    bool IsCaptionStrip() const { return CaptionStrip; }
    void SetCaptionStrip(bool strip) { CaptionStrip = strip; }
    // The caption buttons a window shows: 1 close, 2 maximize, 4 minimize, 8 help, 16 collapse.
    uint8_t GetCaptionButtons() const { return CaptionButtons; }
    void SetCaptionButtons(uint8_t buttons) { CaptionButtons = buttons; }

    // ----- geometry and placement ----------------------------------------------------------
    void PlaceInRect(const YRect& rect) override;
    void SetSize(int32_t width, int32_t height);
    void SetSizeWithMinimum(int32_t width, int32_t height);
    // (x, y, x + width - 1, y + height - 1) in the parent's coordinates.
    YRect GetRect() const;
    void FitPlasticSize(int32_t& width, int32_t& height);
    void DeleteLayouts();
    // Laid out by one of the parent's layouts, or the parent's client control.
    bool IsLaidOut() const { return OwnerLayout != nullptr || Flags.Test(ControlFlag::IsClientControl); }
    // False while collapsed; with both, the window may be resized in x and y, else in either.
    bool IsResizable(bool both);

    // ----- LayoutItem ----------------------------------------------------------------------
    bool IsVisible() override { return Flags.Test(ControlFlag::Visible); }
    bool IsPlastic() override { return Flags.Test(ControlFlag::plastic); }
    bool IsCollapsed() override { return Collapsed.value != nullptr && *Collapsed.value; }
    bool KeepsAspect() override;
    bool HasCaptionStrip() override { return CaptionStrip; }
    bool IsResizable(LayoutAxis axis) override;
    int32_t GetLayoutRatio(LayoutAxis axis) override;
    int32_t GetEffectiveBorder(LayoutAxis axis) override;
    int32_t GetSize(LayoutAxis axis) override;
    void SetSize(LayoutAxis axis, int32_t extent) override;
    int32_t GetMinimalSize(LayoutAxis axis) override;
    void SetMinimalSize(LayoutAxis axis, int32_t extent) override;
    int32_t GetMaximalSize(LayoutAxis axis) override;
    int32_t GetCollapsedSize(LayoutAxis axis) override;
    int32_t GetSpace() override { return Space; }
    void SetSpace(int32_t space) override { Space = space; }
    int32_t PlasticConversion(LayoutAxis along, int32_t length) override;
    int32_t Scale(LayoutAxis axis, int32_t value) override;

    // ----- GuiControl and DrawerWindow fields ----------------------------------------------
    YControl* GetWindowControl() override { return Window; }
    bool IsActive() override { return Window != nullptr && Window->Flags.Test(ControlFlag::Active); }
    bool IsNoActivate() override { return Window != nullptr && Window->Flags.Test(ControlFlag::NoActivate); }
    bool IsPainted() override { return Window != nullptr && Window->Flags.Test(ControlFlag::Painted); }
    void SetPainted(bool painted) override;
    DrawerStyle* GetWindowStyle() override { return GetStyle(); }
    bool IsPluginKeyboardInputEnabled() override;
    int32_t GetGpuMode() override;
    bool HasNativeWindow() override { return Flags.Test(ControlFlag::HasNativeWindow); }
    void SetHasNativeWindow(bool has) override { Flags.Set(ControlFlag::HasNativeWindow, has); }
    YControl* GetWindow() override { return Window; }
    YControl* GetWindow() const { return Window; }
    YPoint GetPosition() override { return Position; }
    const YPoint& GetPosition() const { return Position; }
    void SetPosition(const YPoint& position) override { Position = position; }
    int32_t GetWidth() override { return Size.x; }
    int32_t GetHeight() override { return Size.y; }
    int32_t GetCollapsedWidth() override { return CollapsedSize.x; }
    int32_t GetCollapsedHeight() override { return CollapsedSize.y; }
    YPoint GetMinimumSize() override { return MinimalSize; }
    // In pixels: MaximalSize scaled by the window's style ("unlimited" stays).
    YPoint GetMaximumSize() override;
    bool IsHorizontallyResizable() override { return Flags.Test(ControlFlag::ResizableX); }
    bool IsVerticallyResizable() override { return Flags.Test(ControlFlag::ResizableY); }
    // The window's own scale and its modal result: 0 for a control that is not a window, which
    // keeps neither.
    double GetOwnScale() override { return controlWindow != nullptr ? controlWindow->GetOwnScale() : 0; }
    void SetOwnScale(double scale) override;
    int32_t GetModalResult() override { return controlWindow != nullptr ? controlWindow->GetModalResult() : ModalNone; }
    void SetModalResult(int32_t result) override;
    bool AcceptsDroppedFiles() override { return Flags.Test(ControlFlag::AcceptsFiles); }
    bool IsHosted() override { return Flags.Test(ControlFlag::Hosted); }
    YControl* GetControl() override { return this; }
    ControlKind GetControlType() override { return ControlType; }
    ControlKind Kind() const noexcept { return ControlType; }
    void SetControlType(ControlKind kind) { ControlType = kind; }
    YControl* GetParent() override { return Parent; }
    YControl* GetParent() const { return Parent; }
    // The children, owned, in creation order (SetParent and deletion change them).
    const PtrArray<YControl>& GetChildren() const { return Children; }
    // A child moved in the children's order, which tab walks: before another child, or to the
    // end (before null or not a child; before itself it stays); false for a control that is not
    // a child.
    bool MoveChildBefore(YControl* child, YControl* before);
    // The layouts the control owns.
    PtrArray<YLayout>& GetLayouts() { return Layouts; }
    const PtrArray<YLayout>& GetLayouts() const { return Layouts; }
    bool HasChildren() override { return Children.GetCount() > 0; }
    YPoint GetOffsetInParent() override;
    // Settles the origins that a scroll left lagging above this control first (UpdatePlacement).
    YPoint GetWindowOrigin() override;
    YRect GetVisibleRect() override { return VisibleArea; }
    YWindowPainter* GetPainter() override;
    GuiWindowOverlay* GetOverlay() override;
    YRect GetDirtyRect() override { return DirtyRect; }
    void SetDirtyRect(const YRect& rect) override { DirtyRect = rect; }
    // Marking a control dirty marks its ancestors as having a dirty descendant.
    void SetDirty(bool dirty) override;
    // Whether the control has a pending dirty rectangle (GetDirtyRect).
    bool IsDirty() const { return Dirty; }
    YRect GetPaintRect() override { return PaintRect; }
    bool IsPaintPending() override { return PaintPending; }

    // ===== message routing and focus ========================================================
    // Routes a message from this control downward (pointer messages to the control under the
    // position, keys to the focused control, the rest to the control itself); non-zero when
    // handled.
    int32_t RouteMessage(ControlMessage& message) override;
    // PreDispatch, OnMessage, PostDispatch; an unhandled message is routed again from the
    // window when reroute is set.
    int32_t DispatchMessage(ControlMessage& message, bool reroute) override;
    // Routes the message to another control, its position moved into that control's window.
    int32_t ForwardMessageTo(YControl* other, ControlMessage& message);
    bool AcceptsInput() override;
    // One level: the topmost child under the point (window coordinates), or null.
    YControl* FindChildAt(const YPoint& point, bool onlyEnabled);
    // FindChildAt repeated until no child is hit: the last control found (this one when none).
    GuiControl* FindDeepestControlAt(const YPoint& point, bool onlyEnabled) override;
    YControl* FindDeepestAt(const YPoint& point, bool onlyEnabled);
    // The hover of the window for the mouse position, and the cursor the control under it wants.
    void UpdateHover() override;
    // The hover of this level for a point (window coordinates) and the child under it (null:
    // found here).
    void UpdateHover(const YPoint& point, YControl* below);
    // The hover from this control down for a point, starting with the preset child when given.
    void UpdateHoverAt(const YPoint& point, YControl* preset);
    // The mouse entered the control: Hovered, its parent's hover child, message 11.
    void SetHover();
    // The mouse left the control: its hover chain cleared, message 12.
    void MouseLeave();
    void OnMouseLeave() override;
    // The window lost the mouse capture: capture and hover cleared, the hover found afresh.
    void ResetPointerState();
    void OnCaptureLost() override;
    // The control holds the mouse: every ancestor's CaptureChild leads here and the window takes
    // the native capture. ClearCaptureChain clears it from here up and gives the capture back.
    void SetCaptureChain();
    void ClearCaptureChain();
    // The cursor for a point relative to the control (only for a window with a native window),
    // and the cursor of the control under the mouse.
    void UpdateCursor(const YPoint& point);
    void UpdateCursorAtMouse();
    // The mouse on the screen, in the window, relative to the control; (0, 0) without a native
    // window. GetScreenOrigin is the control's origin on the screen.
    YPoint GetScreenMousePos();
    YPoint GetMousePosInWindow() override;
    YPoint GetMousePos();
    YPoint GetScreenOrigin();
    // Moves the mouse to a point of the control and answers it; the fallback when told not to
    // move, in tablet mode, without a native window or when the move fails.
    YPoint SetMousePos(const YPoint& point, const YPoint& fallback, bool doNotMove);
    YPoint SetMousePos(const YPoint& point, bool move) override;
    // tabstop, enabled along the chain, AcceptsInput, and shown with an area (a control without
    // one counts while its window is not on screen).
    bool CanTakeFocus();
    // Whether the point (window coordinates) hits the control: visible, not mouse-transparent,
    // inside its visible area (and circle when Round); with onlyEnabled also enabled along the
    // chain with AcceptsInput.
    static bool HitTest(bool onlyEnabled, const YPoint& point, YControl* control);
    // The first sibling below this one in drawing order that the point hits.
    YControl* FindSiblingBelowAt(const YPoint& point, bool onlyEnabled);
    // The focus: SetFocus makes the control its window's focused control when it can take it;
    // FocusNext and FocusPrevious walk the ring (rebuilt from the window) to the next control
    // that can; BuildTabRing links the window and its descendants in depth-first order.
    void SetFocus();
    void FocusNext();
    void FocusPrevious();
    void BuildTabRing();
    // The first key binding of Shortcuts with the pre-filter mark that matches runs; true when
    // one ran. FindShortcut only looks.
    bool DispatchShortcut(int32_t key, uint8_t modifiers, const YPoint& position, bool preFilter);
    bool FindShortcut(int32_t key, uint8_t modifiers, bool preFilter);
    // Appends a key binding to Shortcuts.
    void AddShortcut(ControlShortcut shortcut);
    // Drag and drop: StartDragDrop makes this control the source of a drag with the payload;
    // FinishDragDrop delivers the drop to this control at a left release; DropFiles gives files
    // dropped on the window to the control under the mouse that accepts files.
    void StartDragDrop(const YString& data);
    bool IsDragging();
    void CancelDragSilently();
    // Clears the drag and tells the source, with this control as the target.
    void CancelDrag();
    // False when the drop deleted this control.
    bool FinishDragDrop(const ControlMessage& message);
    bool DropFiles(const YStringArray& files);
    bool OnDroppedFiles(const YStringArray& paths) override;
    // The help text (help mark-up); a non-empty one turns UseParentHelp off and the Help button
    // of the caption on.
    void SetHelpText(const YString& text);
    const YString& GetHelpText() const { return HelpText; }
    // The help popup of the control (the "Sorry" page when it has none and showWhenNone) and
    // the context help menu.
    void ShowHelp(bool showWhenNone);
    void ShowHelpContextMenu();
    // The press of a Help button owned by this window or panel: the help popup, "Sorry" page
    // included; with Ctrl, Alt and Shift held while "Doc" is set, the documentation as PDF.
    void HandleHelpKey();
    // The right click on a caption button or the caption area: with Ctrl and Shift held, a
    // screenshot of the window, with Alt too, its control-structure export; nothing without a
    // native window.
    void HandleDeveloperKeys();
    // Shows this window, writes its section into the running page and dismisses it.
    void DocumentWindow(DocumentationContext& context, const YString& title, int32_t level);

private:
    int32_t RoutePointerMessage(ControlMessage& message);
    int32_t RouteKeyMessage(ControlMessage& message);
    int32_t HandlePointerMessage(ControlMessage& message);
    int32_t FinishRouting(ControlMessage& message, int32_t result, bool handled);
    int32_t OfferWindowMessage(ControlMessage& message);
    bool RunMessageHook(const ControlMessage& message);
    bool HoldsParentCapture() const;
    bool IsShownWithArea();
    bool IsInsideCircle(const YPoint& local);
    YRect GetPlacementInParent();
    void PreDispatch(ControlMessage& message);
    void PostDispatch(ControlMessage& message);
    void PostControlEvent(YEvent<ControlEventArgs>& event, const ControlMessage& message);
    void RepaintPressedState();
    void RepaintHoverState();
    void TakeCaptureChain(bool clearOwn);
    int32_t OnKeyDown(ControlMessage& message);
    StdCursor ChooseCursor(const YPoint& point, StyleCursor*& cursor);
    void MoveFocus(bool forward);

public:
    // ===== top-level windows and window state ===============================================
    // (YControlWindows.cpp, YControlState.cpp; AcceptsInput of the routing section and
    // RefreshAndUpdateWindow of the painting section are built there too.) Without a native window (or a running window system) showing,
    // ending, activating, moving and maximizing do nothing.

    // Makes the control a top-level window with a native window, owned by the owner's window
    // when that is a window with a native window. Only a position with x or y above 0 is stored,
    // and only then a size (logical units, a width of at least 2), scaled by the window's style.
    void InitWindow(YControl* owner, const YString& caption, const WindowOptions& options = {});
    // The native part of InitWindow: the position and size in pixels (the size at least 16 x 16),
    // the owner a window.
    void CreateNativeWindow(const YString& caption, const WindowOptions& options, YControl* owner);
    // Attaches the window to the control's window (null: to none) and takes over its style.
    void SetOwnerWindow(YControl* control);
    // Shows the window laid out, focused and activated, with its attached windows still open.
    void ShowWindow();
    // Closes the attached windows, then hides this one, activates the owner and posts closed.
    void CloseWindow();
    // Ends a modal dialog's loop with the result; another window takes it and is closed.
    void EndModal(int32_t result);
    // The first dialog among the attached windows (depth first) that is shown with an area.
    YControl* FindOpenDialog();
    // The window that must hold the activation now: the exclusive window, else the innermost
    // open dialog above this control's window; null when none.
    YControl* FindActiveDialog();
    // Dispatches the waiting native messages while only this window may be activated.
    void FlushMessagesOfThisWindow();
    // False when a hosted window is met up the owner chain while the windows are dialogs, and
    // for a window framed as a dialog.
    bool CanMinimize();
    // A modal window of an owner: framed as the owner's dialog, which is neither minimised nor
    // maximised (in its own caption and to the window manager).
    bool IsFramedAsDialog();
    bool HasCollapseButton();
    // The window relayout: the state file once, the layout, the maximize rules, centring once,
    // the repaint and the native rectangle.
    void InvalidateWindow();
    // Centres the window on its owner, or on the primary work area without one.
    void MoveToCenter();
    // Keeps the window inside its monitor's work area (and on the GUI's size step) and pushes
    // its rectangle to the native window.
    void SyncNativeWindow();
    // SyncNativeWindow when the native window's size differs from the window's.
    void SyncNativeWindowSize();
    // The resize-border edges under a point of the window (1 left, 2 right, 4 top, 8 bottom).
    uint8_t HitTestWindowBorder(const YPoint& point);
    // Starts a window move by the mouse from the point (window coordinates).
    void StartWindowMove(const YPoint& point);
    // A running move or border drag follows the mouse (window coordinates).
    void UpdateWindowDrag(const YPoint& point);
    // Ends a move or border drag; a drag whose buttons were released elsewhere keeps the last
    // rectangle.
    void FinishWindowDrag(const YPoint& point, bool releasedElsewhere);
    // The rectangle a border drag proposes for the point into DragRect (x, y, width, height):
    // within the minimal and the scaled maximal size, the far edge of a left or top drag kept.
    void ComputeDragRect(const YPoint& point);
    bool IsMaximized();
    bool IsNativeWindowVisible();
    void RestoreWindow();
    void MaximizeWindow();
    // The caption-bar buttons (the style connects them).
    void OnCaptionClose();
    void OnCaptionMinimize();
    void OnCaptionMaximize();
    void OnCaptionCollapse();
    // A caption-bar check box switched: its caption item (tagged "CCBI" on the box) takes the
    // state and raises its press event at once.
    void OnCaptionCheckBox(YControl& box, bool on);
    // A changed display scale: the window's size follows by new / old.
    void RescaleWindow(double oldScale, double newScale);
    // Moves the window to the point, kept inside the work area there.
    void MoveWindowTo(const YPoint& point);
    // Moves the native window to the point without clamping.
    void MoveNativeWindowTo(const YPoint& point);
    // Position and size (inclusive rectangle), then the native window.
    void SetWindowRect(const YRect& rect);
    // Places a popup over (or below) the anchor, centred on it and inside the work area.
    void PlaceNextTo(YControl* anchor, bool below);
    // Lays the window out and shows it modelessly at the mouse, inside the work area.
    void ShowModelessAtMouse();
    // The work area of the window's monitor in logical units.
    YPoint GetWorkAreaSize();
    // The window's state file, "Window_{id}.winstate" in the per-user data folder ('/' and '\'
    // of the id become '_'); empty for a window without an id, which keeps no state.
    YString GetStateFilePath();
    // Writes the state file; true when it could not be written (or the window keeps no state).
    bool SaveWindowStateFile();
    // Reads the state file into the window; a missing file changes nothing, a damaged one (or
    // another program's in its place: another root name and none of the window's keys) changes
    // nothing and is set aside as "<file>.unreadable-<time>" (core/UnreadableFiles.h).
    void LoadStateFile();
    void Activate() override;
    void RecordActivation() override;
    bool HasOpenDialog() override;
    bool ClosesOnDeactivation() override;
    bool ActivatesOnAnyMouse() override;
    bool HasOpenPopup() override;
    void OnNativeResize(int32_t width, int32_t height) override;
    void OnScaleChanged(double oldScale, double newScale) override;
    void ResetWindowState() override;
    void CloseNativeWindow() override;
    // The flag HideWindow reads: with it, the state file is written only for a window that
    // ended with result 0 or 1.
    static constexpr ControlFlag SaveStateOnlyWhenAccepted = ControlFlag::SaveOnDestroy;

    // ===== painting, utilities and destruction ==============================================
    // The message type NotifyHidden routes to a control that was hidden.
    static constexpr int32_t HiddenMessage = 19;

    // The one lock of every control's dirty fields; the painters' dirty marking runs under it.
    static YCriticalSectionLock& GetPaintLock();
    // Both sides of the effective size positive.
    bool HasPaintableSize();
    // The control and every ancestor visible; without includeWindow the topmost one is not
    // tested.
    bool IsShownInTree(bool includeWindow);
    // Adds the rectangle (control coordinates, clipped to the visible area in place) to the
    // repaint: nothing unless the window has a native window and is live and the control is
    // seen.
    void InvalidateRect(YRect& rect);
    // InvalidateRect without waking the event processing: true when it has to be woken to hand
    // the rectangle over, for a caller that hands it over itself at once.
    bool NoteInvalidRect(YRect& rect);
    // Invalidate for a caller that hands the invalidation to the window system itself at once
    // (UpdateWindow): neither the event processing nor the timers idling until work waits are
    // woken for it.
    void NoteInvalid();
    // Hands the rectangle to the window's painter; false when it was covered already, empty,
    // or the window repaints whole anyway.
    bool MarkDirty(const YRect& rect);
    bool MarkAllDirty();
    // MarkAllDirty.
    void InvalidateAll() override;
    // Of a window: the native-invalid rectangle (the whole window in full-repaint mode) to the
    // window system, once.
    void FlushInvalidation() override;
    // Hands the window's invalidation over and has the window system paint it now.
    void UpdateWindow();
    // Of a window: the paint pass. Never throws.
    void PerformPaintDispatch() override;
    // Moves the pending dirty rectangles of the subtree into the current ones, adding the
    // rectangle given.
    void DistributeDirtyRect(const std::optional<YRect>& rect);
    // Paints the control's part of the current pass, then its children in order.
    void PaintTree();
    // Installs an OpenGL painter on the window and selects the drawer's context for it.
    void UseOpenGLPainter(YDrawerOpenGL& drawer) override;
    // The painter drops the control's layer and the control and its visible descendants get the
    // hidden message.
    void NotifyHidden();

    // Built with the top-level windows (YControlWindows.cpp).
    void RefreshAndUpdateWindow() override;

    // Shows or hides the control (and its companion): false when nothing changes or a control
    // without the showable flag is to be shown. A control that was seen and is hidden tells the
    // painter and its subtree; in a live window the focus leaves a hidden control for the next
    // one in tab order that can take it, and the parent is refreshed.
    bool SetVisible(bool show);

    // The caption: a text equal to the current one but for letter case, with the same caption
    // type, changes nothing (the caption painter goes all the same). A window's native title
    // follows; a shown control is refreshed.
    void SetCaption(const YString& text, CaptionKind captionType);
    CaptionKind GetCaptionType() const { return CaptionType; }
    void SetCaptionType(CaptionKind captionType);
    // The caption painter, else a new painter of the caption text.
    YTextPainterPtr GetCaptionPainter();
    // Whether a caption painter was set (SetCaptionPainter).
    bool HasCaptionPainter() const { return !CaptionPainter.IsEmpty(); }
    // Shares the painter as the caption painter, marked as one.
    YTextPainterPtr SetCaptionPainter(const YTextPainterPtr& painter);
    // Takes the item over; an item without a colour takes the control's colorize colour.
    void AddAttachment(YControlAttachment* item);
    // The font and the colour with the index of the scaled style for the control in its draw
    // state; null and 0 without a style.
    YFont* GetFont();
    YColor GetColor(StyleColor color);
    // The colorize colour, alpha cleared when the settings switch colorizing off for the
    // control's kind (panels and the others apart).
    YColor GetColorize();
    // The colorize colour as set, whatever the settings.
    YColor GetColorizeSetting() const { return Colorize; }
    void SetColorize(YColor color) { Colorize = color; }
    // The type of the nearest panel-like ancestor (window, panel, control, display, editor,
    // edit, menu); "window" when there is none.
    ControlKind GetEnclosingPanelType();
    // Runs the on-change event at once: 1 when a handler ran, 0 when none did or one failed.
    int32_t ExecuteOnChange();

    // The inverted-content flag, set from the style's answers before and while the control
    // paints (GetContentInversion, ControlPaint::inverted), and the copy the paint pass restores
    // it from.
    bool GetInvertedContent() const { return InvertedContent; }
    void SetInvertedContent(bool inverted) { InvertedContent = inverted; }
    bool GetSavedInvertedContent() const { return SavedInvertedContent; }
    void SetSavedInvertedContent(bool inverted) { SavedInvertedContent = inverted; }
    // A window made of a control taken out of another window (ControlReparent).
    bool IsReparented() const { return Reparented; }
    void SetReparented(bool reparented) { Reparented = reparented; }
    // The next control of the ring collapsed and expanded together (ToggleCollapsed); null: none.
    YControl* GetCollapseRingNext() const { return CollapseRingNext; }
    void SetCollapseRingNext(YControl* next) { CollapseRingNext = next; }
    // The margins the parent keeps around the control while it is the parent's client control.
    const YPoint& GetClientMargin() const { return ClientMargin; }
    void SetClientMargin(const YPoint& margin) { ClientMargin = margin; }
    // Stands for UpperCaseText while the caption text is measured and painted.
    bool GetCaptionUpperCase() const { return CaptionUpperCase; }
    // The child on the path to the focused control, under the mouse, and holding the capture;
    // null: none.
    YControl* GetFocusChild() const { return FocusChild; }
    void SetFocusChild(YControl* child) { FocusChild = child; }
    YControl* GetHoverChild() const { return HoverChild; }
    void SetHoverChild(YControl* child) { HoverChild = child; }
    YControl* GetCaptureChild() const { return CaptureChild; }
    void SetCaptureChild(YControl* child) { CaptureChild = child; }
    // The control that follows this control's enabled and visible states; null: none.
    YControl* GetCompanion() const { return Companion; }
    void SetCompanion(YControl* companion) { Companion = companion; }
    // The layout that inserted the control (YLayout::AddControl); null: none.
    YLayout* GetOwnerLayout() const { return OwnerLayout; }
    void SetOwnerLayout(YLayout* layout) { OwnerLayout = layout; }

private:
    // The destructor's steps: the interaction pointers and key buttons, the place in the
    // parent's layout, the place among the parent's children (with the capture through it),
    // and a window's native window, owner and attached windows.
    void ForgetInteraction(YControl* window);
    void LeaveParentLayout();
    void LeaveParent();
    void LeaveWindowSystem(YWindows* windows);
    // SetVisible's steps in a live window.
    void MoveFocusFromHidden();
    void RefreshParent();

private:
    // ===== the data model ===================================================================
    // What the passes over a whole tree read of every control (its place, areas and paint
    // bookkeeping) comes first and together, so that each of a long grid's tiles costs a pass
    // a few cache lines; the texts and the events follow.
    ControlFlags Flags;
    PtrArray<YControl> Children;  // owned, in creation order
    YControl* Window = nullptr;
    YControl* Parent = nullptr;
    YPoint Position;  // in the parent's client area; a window's on the screen
    YPoint Size;
    YPoint CollapsedSize;
    YPoint ScrollOffset;
    YPoint WindowOrigin;
    YRect ActiveArea = NoRect;
    YRect ClientArea = NoRect;
    YRect VisibleArea = NoRect;
    CollapsedBinding Collapsed;

    // The area the layouts inside the frame arrange, and what the layouts outside the frame take
    // from each side (x0 left, y0 top, x1 right, y1 bottom); the style frames the rest.
    YRect LayoutArea = NoRect;
    YRect FrameBands{0, 0, 0, 0};
    // Paint bookkeeping: the area the running paint pass paints (current) and the area marked
    // dirty since the last pass (pending). Guarded by the paint lock.
    YRect PaintRect = NoRect;
    YRect DirtyRect = NoRect;
    bool PaintPending = false;
    bool Dirty = false;
    // A descendant was marked dirty since the last pass visited this control; the last pass
    // gave this control or a descendant something to paint. A pass leaves out the subtrees
    // where both are clear and no part of the dirty rectangle falls.
    bool DirtyBelow = false;
    bool PaintBelow = false;
    YLayout* OwnerLayout = nullptr;
    // The origins below a control out of sight lag by this much (PlaceFromParent).
    YPoint OriginLag;
    FixedHashSet16 TaggedData;
    YString Id;
    YPoint MinimalSize;
    YPoint MinClientSize;  // design units; 0: none
    YPoint LayoutRatio{100, 100};
    PtrArray<YLayout> Layouts;  // owned
    YString Caption;
    ControlKind ControlType = ControlKind::Control;  // "controltype"; a number without a kind stays that number
    PtrArray<YControlAttachment> Attachments;
    YString HelpText;

public:
    YEvent<ControlEventArgs> LeftClickEvent;
    YEvent<ControlEventArgs> RightClickEvent;
    YEvent<ControlEventArgs> MiddleClickEvent;
    YEvent<ControlEventArgs> LeftPressEvent;
    YEvent<ControlEventArgs> LeftDoubleClickEvent;
    YEvent<ControlEventArgs> RightDoubleClickEvent;
    YEvent<ControlEventArgs> MiddleDoubleClickEvent;
    YEvent<ControlEventArgs> ChangedEvent;
    YEvent<ControlEventArgs> StateLoadedEvent;
    YEvent<ControlEventArgs> ClosedEvent;
    YEvent<ControlEventArgs> DestroyedEvent;
    YEvent<ControlEventArgs> OnChangeEvent;  // value controls run it after every change
    YEvent<MessageHookArgs> MessageHookEvent;

private:
    YControl* ClientControl = nullptr;
    YWindowsModule* Gui = nullptr;               // the GUI module: default style, modal window, drag state
    YPoint MaximalSize{2147483647, 2147483647};  // design units; 2147483647: unlimited
    YPoint LayoutBorder;
    YPoint EffectiveBorder;       // the layout border raised to the style's default
    int32_t Space = 0;            // room after the control; a grid's spans (low 16 column, high 16 row)
    uint8_t LayoutPlacement = 1;  // 1 left, 2 right, 4 top, 8 bottom, 16 fill
    bool CaptionStrip = false;    // the caption panel and its text area
    YTextPainterPtr CaptionPainter;
    StyleFont Font = StyleFont::Normal;
    uint8_t CaptionButtons = 0x1F;  // 1 close, 2 maximize, 4 minimize, 8 help, 16 collapse
    YColor Colorize = 0x808080;

private:
    CaptionKind CaptionType = CaptionKind::None;
    // The tab ring BuildTabRing links (GetTabNext gives the next one).
    YControl* TabNext = nullptr;
    YControl* TabPrevious = nullptr;
    float PlasticFactor = 1.0f;  // the aspect factor of the plastic size adaptation
    // The key bindings (AddShortcut), read under the lock.
    std::vector<ControlShortcut> Shortcuts;
    YCriticalSectionLock ShortcutsLock;
    bool InvertedContent = false;
    bool SavedInvertedContent = false;
    bool Reparented = false;
    YControl* CollapseRingNext = nullptr;
    YPoint ClientMargin;
    bool CaptionUpperCase = true;
    YControl* FocusChild = nullptr;
    YControl* HoverChild = nullptr;
    YControl* CaptureChild = nullptr;
    YControl* Companion = nullptr;

    explicit YControl(YWindowsModule& module);
    void Construct(YControl* parent, const YString& id);
    // The stages of RecalcLayout after the layouts' measure: the content grown around the
    // client control and its margins; the content grown over the free children (true when
    // there was one); the control's own content added (true when it has an extent of its own,
    // which keeps the layouts' margins); the outer size of the content and the border; the
    // minimal size taken from it; the size made at least the minimal size.
    YPoint ContentAroundClient(YControl& client, YPoint content);
    bool CoverFreeChildren(YPoint& content);
    bool AddOwnContent(YPoint& content);
    YPoint OuterSize(YStyles* style, YPoint total, YControl* floorChild);
    void TakeMinimalSize(const YPoint& outer);
    void SizeFromMinimalSize();
    YPoint FitPlasticClient(YControl& client, const YPoint& content);
    // The size the style shows while the control is collapsed.
    YPoint StyleCollapsedSize();
    // VisibleArea from the control's placement in its parent and the parent's areas.
    void ComputeVisibleArea();
    // The origins below a control out of sight lag by OriginLag (UpdatePlacement): pushing it
    // moves the visible children's origins and hands it on to them, one level at a time.
    void PushOriginLag();
    // The parent's origin made current and its lag handed to its children, before this control
    // is placed from it.
    void SettleParentOrigin();
    void PlaceFromParent();
    // What an activation does before its window is brought forward: the owner and the hover
    // states are told, and the window that must keep the activation (the exclusive window or
    // an open dialog) is brought forward instead of this one. The window system of a window
    // that takes the activation itself; null when the activation ends here.
    YWindowSystem* HandActivationOn();
    // The activation's last step: the window-activated message and the active flag.
    void MarkActivated();
    void ParkFocus();
    void RestoreParkedFocus();
    // Routes a focus message of the type (lost or gained) to the control, at the mouse.
    void TellFocus(YControl& control, int32_t type);
    // Of a window: every pointer of its interaction state cleared (focus, hover, capture, tab
    // ring, scroll offset, window-message receivers).
    void ResetInteraction();
    // The control and its descendants belong to the window.
    void SetWindowOfTree(YControl* window);
    // The control becomes a window (its ControlWindow made) or stops being one (its ControlWindow
    // dropped, after its owner and attached windows let go of it).
    void BecomeWindow();
    void StopBeingWindow();
    // A window leaves its owner's attached windows; its attached windows lose their owner and
    // are handed back.
    void LeaveOwner();
    PtrArray<YControl> ReleaseAttachedWindows();

    // Made while the control is a window.
    std::unique_ptr<ControlWindow> controlWindow;

    // Set while ComputeAreas arranges the children: their size changes then need no new pass
    // over this control's tree.
    bool arranging = false;
    // A tree pass (or, on a window, a relayout) noted while a DeferredLayout lives.
    bool treePassNoted = false;
    bool relayoutNoted = false;
    friend class DeferredLayout;
};

// Holds off the tree passes of every window while it lives (GUI thread): a change of many
// controls (hiding, showing or re-texting them) notes the passes, and the outermost scope runs
// each noted one once when it ends. Scopes nest.
//
//     {
//         DeferredLayout once;
//         for (YControl* tile : tiles)
//             tile->SetVisible(Matches(tile));
//     }  // the grid is laid out here, once
class DeferredLayout {
public:
    DeferredLayout();
    ~DeferredLayout();
    DeferredLayout(const DeferredLayout&) = delete;
    DeferredLayout& operator=(const DeferredLayout&) = delete;

    // Whether a scope lives now.
    static bool IsActive();
    // A control noted for a pass (or a window for a relayout); false when no scope lives.
    static bool Note(YControl& control, bool relayout);
    // A control that goes away leaves the notes.
    static void Forget(YControl& control);
};

// Binds the GUI module's root control (InitGUI) to YControl::CreateRootControl.
void BindRootControl();
// The GUI root control of the control's module, the parent of every window of its own (boxes,
// dialogs, popups); null for a null control or one without a GUI module.
YControl* GuiRootOf(const YControl* control);

// Controls switched together (a page's controls, a row of buttons); the list owns none of them.
class YControlList : public PtrArray<YControl> {
public:
    // SetEnabled for each control, in order.
    void SetEnabled(bool enabled);
};

// The window system's mouse-button and modifier byte for the control's window (bits 16 Ctrl,
// 32 Alt, 64 Shift); 0 without a native window.
uint8_t GetKeyModifiers(const YControl& control);
// The help of the control, of the ancestors it takes help from and of its sub-controls, shown
// in the help window; without any help, the "Sorry" page only when showWhenNone.
void ShowHelpPopup(YControl* control, bool showWhenNone);
// The help mark-up of the control's visible sub-controls (and of the groups among them).
YString CollectSubControlHelp(YControl* control);

// The GUI-wide default of CloseOnDeactivate for new controls (off until set).
void SetCloseOnDeactivateDefault(bool on);
bool GetCloseOnDeactivateDefault();
