/*
 * Keeps the control tree together: controls are made, moved and emptied here, take their style,
 * focus and collapsed state, and ask for layout and paint passes. A control without a parent, or
 * made under the root, is a window and has a ControlWindow; one inside a window points at it
 * through Window, and style, painter and overlay are found that way. Setters change the state
 * first and then request a pass. While a DeferredLayout scope is open, tree passes are only noted,
 * and the end of the outermost scope runs them through RunDeferredLayouts. The noted list is
 * shared by all windows.
 */
#include "controls/YControl.h"

#include <algorithm>
#include <cassert>
#include <climits>

#include "controls/YControlAttachment.h"
#include "controls/YLayout.h"
#include "core/YException.h"
#include "graphics/opengl/YDrawerOpenGL.h"
#include "gui/GuiHooks.h"
#include "gui/GuiSettings.h"
#include "gui/WindowSystem.h"
#include "text/YElement.h"

namespace {

std::atomic<bool> closeOnDeactivateDefault{false};

// The window system of the GUI object, null while none runs.
YWindowSystem* ActiveWindowSystem()
{
    YWindows* windows = GetGuiObject();
    return windows != nullptr ? windows->GetWindowSystem() : nullptr;
}

[[maybe_unused]] bool IsAncestorOf(const YControl& ancestor, const YControl& control)
{
    for (const YControl* c = &control; c != nullptr; c = c->GetParent())
        if (c == &ancestor)
            return true;
    return false;
}

// The window extent less what the control gave up by collapsing (never a negative amount).
int32_t ShrunkBy(int32_t extent, int32_t expanded, int32_t collapsed)
{
    // An extent of 520 with a control going from 140 to 20 gives 400; going from 20 to 140 the
    // difference is negative and 520 stays.
    int64_t shrunk = int64_t(extent) - std::max<int64_t>(0, int64_t(expanded) - collapsed);
    return int32_t(std::max<int64_t>(shrunk, INT32_MIN));
}

bool AnyDescendantAcceptsFiles(YControl& control)
{
    for (int32_t i = 0; i < control.GetChildren().GetCount(); ++i) {
        YControl& child = *control.GetChildren()[i];
        if (child.TestFlag(ControlFlag::AcceptsFiles) || AnyDescendantAcceptsFiles(child))
            return true;
    }
    return false;
}

}  // namespace

bool YControl::MoveChildBefore(YControl* child, YControl* before)
{
    const int32_t at = Children.IndexOf(child);
    if (at < 0)
        return false;
    if (before == child)
        return true;
    Children.RemoveAt(at, false);
    // Looked up after the removal, which shifts the later children: in A, B, C, moving A before C
    // finds C at 1 and gives B, A, C. A null or unknown before puts the child last.
    const int32_t to = before != nullptr ? Children.IndexOf(before) : -1;
    if (to < 0)
        Children.Add(child);
    else
        Children.InsertAt(to, child);
    return true;
}

void YControl::SetWindowOfTree(YControl* window)
{
    Window = window;
    for (int32_t i = 0; i < Children.GetCount(); ++i)
        Children[i]->SetWindowOfTree(window);
}

void SetCloseOnDeactivateDefault(bool on)
{
    closeOnDeactivateDefault = on;
}

bool GetCloseOnDeactivateDefault()
{
    return closeOnDeactivateDefault.load();
}

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

YControl::YControl(YControl* parent, const YString& id)
{
    Construct(parent, id);
}

YControl::YControl(YWindowsModule& module)
{
    Construct(nullptr, "Root");
    // After Construct, which has no parent to take the module from and whose reset overwrites all
    // the flags.
    Gui = &module;
    Flags.Set(ControlFlag::IsRoot, true);
    Flags.Set(ControlFlag::Visible, false);
}

YControl* YControl::CreateRootControl(YWindowsModule& module)
{
    return new YControl(module);
}

void BindRootControl()
{
    BindRootControlFactory([](YWindowsModule& module) -> GuiControl* { return YControl::CreateRootControl(module); });
}

YControl* GuiRootOf(const YControl* control)
{
    GuiControl* root =
        control != nullptr && control->GetGuiModule() != nullptr ? control->GetGuiModule()->rootControl : nullptr;
    return root != nullptr ? root->GetControl() : nullptr;
}

void YControl::Construct(YControl* parent, const YString& id)
{
    // The id is taken before the reset: it may be a text the reset replaces.
    YString given = id;
    // ResetToDefaults writes Collapsed.own but not this pointer, so it is set here; a later reset
    // leaves a control bound to an outside variable bound.
    Collapsed.value = &Collapsed.own;
    ResetToDefaults();
    Id = given;
    if (parent == nullptr) {
        BecomeWindow();
        return;
    }
    Gui = parent->GetGuiModule();
    // A control made under the root takes the root's module and colour but becomes a window:
    // Parent is not set and the root's Children do not list it.
    if (parent->Flags.Test(ControlFlag::IsRoot)) {
        BecomeWindow();
    } else {
        Parent = parent;
        Window = parent->Window;
        parent->Children.Add(this);
    }
    Colorize = parent->Colorize;
    Position = YPoint{0, 0};
    Size = YPoint{0, 0};
}

void YControl::ResetToDefaults()
{
    Id = "IDNotDefined";
    // Saved because the next line replaces the whole flag set. The tree links (Parent, Children,
    // Window) are not reset.
    bool keptOnReset = Flags.Test(ControlFlag::KeptOnReset);
    Flags = ControlFlags::Defaults(closeOnDeactivateDefault.load());
    Flags.Set(ControlFlag::KeptOnReset, keptOnReset);
    Position = Size = ScrollOffset = MinClientSize = YPoint{0, 0};
    MinimalSize = YPoint{0, 0};
    MaximalSize = YPoint{2147483647, 2147483647};
    LayoutRatio = YPoint{100, 100};
    LayoutBorder = YPoint{0, 0};
    LayoutPlacement = 1;
    PlasticFactor = 1.0f;
    Collapsed.own = false;
    Collapsed.set = true;
    PaintRect = DirtyRect = NoRect;
    PaintPending = Dirty = false;
    CaptionType = CaptionKind::None;
    ControlType = ControlKind::Control;
    Font = StyleFont::Normal;
    CaptionButtons = 0x1F;
    Colorize = 0x808080;
    FocusChild = HoverChild = CaptureChild = nullptr;
    if (controlWindow != nullptr)
        controlWindow->ResetToDefaults();
}

void YControl::BecomeWindow()
{
    Window = this;
    if (controlWindow == nullptr)
        controlWindow = std::make_unique<ControlWindow>();
}

const PtrArray<YControl>& YControl::GetAttachedWindows() const
{
    static const PtrArray<YControl> none;
    return controlWindow != nullptr ? controlWindow->attachedWindows : none;
}

void YControl::StopBeingWindow()
{
    if (controlWindow == nullptr)
        return;
    // Both steps come before the reset: the list of attached windows is part of the ControlWindow
    // that the reset destroys.
    LeaveOwner();
    ReleaseAttachedWindows();
    controlWindow.reset();
}

// ---------------------------------------------------------------------------------------------
// Identity
// ---------------------------------------------------------------------------------------------

bool YControl::IsFocused() const
{
    return Window != nullptr && Window->GetFocusedControl() == this;
}

YString YControl::GetCaption()
{
    return Caption;
}

// ---------------------------------------------------------------------------------------------
// Tree
// ---------------------------------------------------------------------------------------------

void YControl::SetParent(YControl* parent)
{
    // The root does not serve as a Parent: moving a control under it means making it a window, the
    // same as passing null.
    if (parent != nullptr && parent->Flags.Test(ControlFlag::IsRoot))
        parent = nullptr;
    if (parent == Parent)
        return;
    // A cycle would keep the walks along Parent from ending.
    assert(parent == nullptr || !IsAncestorOf(*this, *parent));
    // The old window keeps no pointer into the moved subtree: its focus, hover and capture
    // chain and its ring are reset, as the new window's are.
    YControl* oldWindow = Window;
    for (YControl* p = Parent; p != nullptr; p = p->Parent) {
        if (p->FocusChild == this)
            p->FocusChild = nullptr;
        if (p->HoverChild == this)
            p->HoverChild = nullptr;
        if (p->CaptureChild == this)
            p->CaptureChild = nullptr;
    }
    if (oldWindow != nullptr && oldWindow != this)
        oldWindow->ResetInteraction();
    if (OwnerLayout != nullptr) {
        OwnerLayout->DetachControl(this);
        OwnerLayout = nullptr;
    } else if (Flags.Test(ControlFlag::IsClientControl) && Parent != nullptr && Parent->ClientControl == this) {
        Parent->ClientControl = nullptr;
        Flags.Set(ControlFlag::IsClientControl, false);
    }
    // While Window is still the old one, whose painter and style hold what is dropped.
    DetachStyle();
    if (Parent != nullptr)
        Parent->Children.RemoveAt(Parent->Children.IndexOf(this));
    YControl* window = this;
    if (parent != nullptr) {
        StopBeingWindow();
        Parent = parent;
        window = parent->Window;
        parent->Children.Add(this);
        // The next paint pass of the new window finds what the subtree has marked.
        if (Dirty || DirtyBelow || PaintBelow)
            for (YControl* ancestor = parent; ancestor != nullptr; ancestor = ancestor->Parent)
                ancestor->DirtyBelow = true;
    } else {
        Parent = nullptr;
        BecomeWindow();
    }
    // The subtree is in the new window's Children by now, so the walk from that window reaches it.
    // For a control that became a window it starts at the control itself.
    window->SetWindowOfTree(window);
    window->ResetInteraction();
    window->UpdateAcceptsFiles();
}

// Clears every pointer of the window's interaction state.
void YControl::ResetInteraction()
{
    FocusChild = HoverChild = CaptureChild = nullptr;
    TabNext = TabPrevious = nullptr;
    ScrollOffset = YPoint{0, 0};
    if (controlWindow != nullptr) {
        controlWindow->focusedControl = nullptr;
        controlWindow->messageReceivers.Clear();
    }
}

// Deletes the children from the index on; a negative index counts as 0. From 0 the control also
// loses its prepared state, layer and caption controls, and no child is spared; from a higher
// index the children marked KeptOnClear stay. The result says whether the focused control was
// deleted, which the outer call of the recursion needs to know.
bool YControl::RemoveChildren(int32_t from)
{
    if (from < 0)
        from = 0;
    YControl* window = Window;
    // The capture chain runs through this control to something below it, so the chain is cleared
    // all the way up and the native capture given back before anything is deleted.
    if (CaptureChild != nullptr && !IsWindow()) {
        for (YControl* c = this; c != nullptr; c = c->Parent)
            c->CaptureChild = nullptr;
        if (YWindowSystem* system = ActiveWindowSystem(); system != nullptr && window->HasNativeWindow())
            system->SetCapture(window, false);
    }
    if (ClientControl != nullptr) {
        ClientControl->Flags.Set(ControlFlag::IsClientControl, false);
        ClientControl = nullptr;
    }
    // Before DeleteLayouts, so that a child that stays does not keep a pointer to a layout that is
    // gone.
    for (int32_t i = 0; i < Children.GetCount(); ++i)
        Children[i]->OwnerLayout = nullptr;
    DeleteLayouts();
    if (from == 0) {
        Flags.Set(ControlFlag::Prepared, false);
        if (YWindowPainter* painter = GetPainter())
            painter->DropLayer(this);
        if (YStyles* style = GetStyle())
            style->RemoveCaptionControls(this);
    }
    bool focusDeleted = false;
    int32_t index = from;
    // The index moves on only past a kept child; a deletion brings the next child to the same
    // index.
    while (index < Children.GetCount()) {
        YControl* child = Children[index];
        if (from > 0 && child->Flags.Test(ControlFlag::KeptOnClear)) {
            ++index;
            continue;
        }
        // The child itself is the end of the capture chain; a capture deeper down is handled by
        // the child's own RemoveChildren.
        if (CaptureChild == child && child->CaptureChild == nullptr) {
            for (YControl* c = this; c != nullptr; c = c->Parent)
                c->CaptureChild = nullptr;
            if (YWindowSystem* system = ActiveWindowSystem(); system != nullptr && window->HasNativeWindow())
                system->SetCapture(window, false);
        }
        // The comparison below sees only the child itself; a focus deeper in the subtree is
        // reported by this result.
        if (child->RemoveChildren(0))
            focusDeleted = true;
        if (window->GetFocusedControl() == child)
            focusDeleted = true;
        delete child;  // takes itself out of Children
        if (index < Children.GetCount() && Children[index] == child)
            Children.RemoveAt(index);
    }
    if (focusDeleted && window->controlWindow != nullptr)
        window->controlWindow->focusedControl = nullptr;
    ScrollOffset = YPoint{0, 0};
    TabNext = TabPrevious = nullptr;
    FocusChild = HoverChild = CaptureChild = nullptr;
    if (controlWindow != nullptr) {
        controlWindow->focusedControl = nullptr;
        controlWindow->messageReceivers.Clear();
    }
    return focusDeleted;
}

int32_t YControl::CountDescendants() const
{
    int32_t count = Children.GetCount();
    for (int32_t i = 0; i < Children.GetCount(); ++i)
        count += Children[i]->CountDescendants();
    return count;
}

bool YControl::Contains(const YControl* control) const
{
    if (control == this)
        return true;
    for (int32_t i = 0; i < Children.GetCount(); ++i)
        if (Children[i]->Contains(control))
            return true;
    return false;
}

// Starts with the control itself and goes depth first, ignoring case; of several controls with the
// same id the first on that way is found.
YControl* YControl::FindById(const YString& id)
{
    if (Id.EqualsNoCase(id))
        return this;
    for (int32_t i = 0; i < Children.GetCount(); ++i)
        if (YControl* found = Children[i]->FindById(id))
            return found;
    return nullptr;
}

// The limit holds for each id, not for the whole path: main, options and name with maxLength 4
// give main_opti_name. Empty ids leave no gap.
YString YControl::GetIdPath(int32_t maxLength)
{
    std::vector<YString> parts;
    for (YControl* c = this; c != nullptr; c = c->Parent)
        if (!c->Id.IsEmpty())
            parts.push_back(c->Id.Left(std::max(maxLength, 0)));
    YString path;
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (!path.IsEmpty())
            path += YString("_");
        path += *part;
    }
    return path;
}

bool YControl::HasHelp(bool deep)
{
    if (!HelpText.IsEmpty())
        return true;
    // With deep set, own help answers true; without it, a control that is not a HelpRoot answers
    // false. In the other cases the attachments and children decide.
    if (deep ? HasOwnHelp(true) : !Flags.Test(ControlFlag::HelpRoot))
        return deep;
    for (int32_t i = 0; i < Attachments.GetCount(); ++i) {
        const YControlAttachment& item = *Attachments[i];
        if ((item.FlagsA() & YControlAttachment::HelpShown) == YControlAttachment::HelpShown &&
            !item.helpText.IsEmpty())
            return true;
    }
    for (int32_t i = 0; i < Children.GetCount(); ++i) {
        YControl* child = Children[i];
        if (child->IsVisible() && child->HasHelp(false) && child->Flags.Test(ControlFlag::ListedInParentHelp))
            return true;
    }
    return false;
}

// Raises the flag on the window and does not lower it. SetParent calls it after a move, when
// Window already names the new window.
bool YControl::UpdateAcceptsFiles()
{
    if (!AnyDescendantAcceptsFiles(*this))
        return false;
    Window->Flags.Set(ControlFlag::AcceptsFiles, true);
    return true;
}

YControl* YControl::SetClientControl(YControl* child)
{
    YControl* previous = ClientControl;
    if (child == previous)
        return previous;
    if (previous != nullptr)
        previous->Flags.Set(ControlFlag::IsClientControl, false);
    ClientControl = child;
    if (child != nullptr)
        child->Flags.Set(ControlFlag::IsClientControl, true);
    return previous;
}

// ---------------------------------------------------------------------------------------------
// Style
// ---------------------------------------------------------------------------------------------

YStyles* YControl::GetStyle()
{
    // The window's own style goes before the GUI's. The cast below gives null for a GUI style that
    // is not a YStyles, so callers test the result.
    if (YStyles* own = Window != nullptr && Window->controlWindow != nullptr ? Window->controlWindow->style : nullptr)
        return own;
    if (Gui != nullptr)
        return dynamic_cast<YStyles*>(Gui->GetStyle());
    return nullptr;
}

YStyles* YControl::GetScaledStyle()
{
    YStyles* style = GetStyle();
    return style != nullptr ? style->GetScaledStyle(Window) : nullptr;
}

// Has to run before the style or the window changes, since GetPainter and GetStyle find what to
// clean up through the current ones. SetParent, SetWindowStyle and TakeStyleFrom keep this order.
void YControl::DetachStyle()
{
    Flags.Set(ControlFlag::Prepared, false);
    if (YWindowPainter* painter = GetPainter())
        painter->DropLayer(this);
    if (YStyles* style = GetStyle())
        style->RemoveCaptionControls(this);
    for (int32_t i = 0; i < Children.GetCount(); ++i)
        Children[i]->DetachStyle();
}

void YControl::SetWindowStyle(YStyles* style)
{
    YControl* window = Window;
    if (window->controlWindow->style == style)
        return;
    DetachStyle();
    // Only the pointer is kept, so the style must live as long as the window uses it; null goes
    // back to the GUI's style.
    window->controlWindow->style = style;
    // The style of the window's display scale is made now, before anything measures.
    if (YStyles* current = GetStyle())
        current->GetScaledStyle(window);
    InvalidateLayout();
}

void YControl::TakeStyleFrom(YControl* other)
{
    if (other == nullptr || other->GetStyle() == GetStyle())
        return;
    DetachStyle();
    Window->controlWindow->style = other->Window->controlWindow->style;
    InvalidateLayout();
}

// ---------------------------------------------------------------------------------------------
// Enabled and collapsed states
// ---------------------------------------------------------------------------------------------

void YControl::SetEnabled(bool enabled)
{
    if (Flags.Test(ControlFlag::Enabled) == enabled)
        return;
    Flags.Set(ControlFlag::Enabled, enabled);
    Invalidate();
    // The flag is already written, so two controls that are each other's Companion stop at the
    // early return instead of calling each other forever.
    if (Companion != nullptr)
        Companion->SetEnabled(enabled);
    if (Window == nullptr)
        return;
    // Holds for a disabled container as well when the focus is somewhere inside it. Enabling any
    // control tries the parked focus again, because it may have waited for a container rather than
    // for itself.
    if (!enabled && Window->GetFocusedControl() != nullptr && IsOnFocusPath())
        ParkFocus();
    else if (enabled)
        RestoreParkedFocus();
}

// The focus leaves for nowhere, not for the next control: the next Enter must not press a control
// the user never chose (a Close button after the disabled Install).
void YControl::ParkFocus()
{
    // Needs a focused control, which SetEnabled has checked. Focus and chain are cleared before
    // the control is told, so its handler already finds the window without focus.
    YControl* window = Window;
    ControlWindow& part = *window->controlWindow;
    YControl* focused = part.focusedControl;
    part.focusedControl = nullptr;
    part.parkedFocus = focused;
    for (YControl* c = focused; c != nullptr && c != window; c = c->Parent)
        if (c->Parent != nullptr && c->Parent->FocusChild == c)
            c->Parent->FocusChild = nullptr;
    TellFocus(*focused, MessageFocusLost);
}

void YControl::RestoreParkedFocus()
{
    const ControlWindow* part = Window->controlWindow.get();
    YControl* parked = part != nullptr ? part->parkedFocus : nullptr;
    // A focus set since the parking is not taken away, and a parked control that has moved to
    // another window does not get the focus back.
    if (parked == nullptr || part->focusedControl != nullptr || parked->Window != Window || !parked->CanTakeFocus())
        return;
    parked->SetFocus();
}

// Asks whether the FocusChild links lead from the window down to this control. For the window
// itself the loop does not run and the answer is true, focus or not.
bool YControl::IsOnFocusPath() const
{
    for (const YControl* c = this; c != Window; c = c->Parent)
        if (c->Parent == nullptr || c->Parent->FocusChild != c)
            return false;
    return true;
}

bool YControl::IsEffectivelyEnabled()
{
    // Climbs while controls are enabled and succeeds at the top. A parent with EnabledSubControls
    // off blocks its child unless the child has InputOverride or InputOverride2; an ancestor that
    // is itself disabled blocks in either case.
    for (YControl* c = this; c->Flags.Test(ControlFlag::Enabled); c = c->Parent) {
        if (c->Parent == nullptr)
            return true;
        if (!c->Flags.Test(ControlFlag::InputOverride) && !c->Flags.Test(ControlFlag::InputOverride2) &&
            !c->Parent->Flags.Test(ControlFlag::EnabledSubControls))
            return false;
    }
    return false;
}

namespace {

// Applies a request to one control's binding; true when the binding or the value in use changed.
bool ApplyCollapsedRequest(CollapsedBinding& binding, const CollapsedBinding& request, const bool* requestOwn)
{
    // A value pointer other than the request's own means binding to that variable. A new pointer
    // counts as a change even when both variables hold the same value.
    if (request.value != requestOwn) {
        binding.set = true;
        if (binding.value == request.value)
            return false;
        binding.value = request.value;
        return true;
    }
    // The value goes through the pointer in use, so an outside variable takes it; ring members
    // bound to that variable then find it equal and report no change.
    if (request.set) {
        binding.set = true;
        if (*binding.value == request.own)
            return false;
        *binding.value = request.own;
        return true;
    }
    if (binding.value == &binding.own)
        return false;
    // Unbinding brings back the own value as it was last stored, not the outside one.
    binding.value = &binding.own;
    return true;
}

}  // namespace

void YControl::SetCollapsedSource(const CollapsedBinding& request)
{
    // A request names its own value by pointing at its own record's value; the binding it is
    // applied to keeps the meaning (its own value for a value or unbind request).
    if (!ApplyCollapsedRequest(Collapsed, request, &request.own))
        return;
    OnCollapsedChanged(request);
    // The ring gets the request straight into its bindings, without an OnCollapsedChanged of its
    // own. The ring may end in null or come back to this control.
    for (YControl* c = CollapseRingNext; c != nullptr && c != this; c = c->CollapseRingNext)
        ApplyCollapsedRequest(c->Collapsed, request, &request.own);
    if (!IsLive())
        return;
    YControl* window = Window;
    bool collapsed = IsCollapsed();
    if (IsWindow()) {
        Flags.Set(ControlFlag::LayoutValid, false);
        Refresh();
        if (HasNativeWindow())
            SyncNativeWindow();
        return;
    }
    if (collapsed) {
        if (Flags.Test(ControlFlag::CollapseRemeasures))
            if (YStyles* style = GetStyle())
                style->ResetWindowHeight(window);
        // Only an axis on which the last expansion grew the window shrinks. If that took the
        // window from 400 to 520 and the control from 20 to 140, collapsing leaves 520 - 120 =
        // 400. Size still holds the expanded size here, so this comes before the relayout.
        YPoint windowSize = window->Size;
        if (Flags.Test(ControlFlag::GrewWindowWidth))
            windowSize.x = ShrunkBy(windowSize.x, Size.x, CollapsedSize.x);
        if (Flags.Test(ControlFlag::GrewWindowHeight))
            windowSize.y = ShrunkBy(windowSize.y, Size.y, CollapsedSize.y);
        if (windowSize != window->Size)
            window->SetSize(windowSize.x, windowSize.y);
        window->Flags.Set(ControlFlag::LayoutValid, false);
        window->Refresh();
        return;
    }
    // The window is compared before and after the pass; the two flags tell the next collapse which
    // axes to shrink.
    YPoint before = window->Size;
    window->Flags.Set(ControlFlag::LayoutValid, false);
    window->Refresh();
    Flags.Set(ControlFlag::GrewWindowWidth, window->Size.x > before.x);
    Flags.Set(ControlFlag::GrewWindowHeight, window->Size.y > before.y);
}

void YControl::SetCollapsed(bool collapsed)
{
    CollapsedBinding request;
    request.own = collapsed;
    // Pointing at its own value with set on makes this a request to store, not to bind, so a
    // control bound to an outside variable stays bound.
    request.value = &request.own;
    request.set = true;
    SetCollapsedSource(request);
}

void YControl::ToggleCollapsed()
{
    CollapsedBinding request;
    request.own = !IsCollapsed();
    request.value = &request.own;
    request.set = true;
    SetCollapsedSource(request);
}

void YControl::Reactivate()
{
    CollapsedBinding expand;
    expand.value = &expand.own;
    expand.set = true;
    SetCollapsedSource(expand);
    SetEnabled(true);
    Flags.Set(ControlFlag::EnabledSubControls, true);
    Flags.Set(ControlFlag::CloseOnDeactivate, false);
    Flags.Set(ControlFlag::autosavestate, false);
    for (int32_t i = 0; i < Children.GetCount(); ++i)
        Children[i]->Reactivate();
}

// ---------------------------------------------------------------------------------------------
// Refresh requests
// ---------------------------------------------------------------------------------------------

void YControl::Refresh()
{
    if (!IsLive())
        return;
    if (IsWindow()) {
        InvalidateWindow();
        return;
    }
    if (Flags.Test(ControlFlag::Visible)) {
        Invalidate();
        InvalidateTree();
    }
}

void YControl::InvalidateTree()
{
    if (!IsLive())
        return;
    // Inside a scope the request ends here as a note. RunDeferredLayouts calls again with the
    // depth at 0, where Note answers false and the pass really runs.
    if (DeferredLayout::Note(*this, false))
        return;
    UpdateVisualState();
    // Hidden children and what is below them are left out, the same rule coveredByAncestor goes by
    // in RunDeferredLayouts.
    for (int32_t i = 0; i < Children.GetCount(); ++i)
        if (Children[i]->Flags.Test(ControlFlag::Visible))
            Children[i]->InvalidateTree();
    Flags.Set(ControlFlag::NeedsPaint, true);
}

namespace {

// The noted controls in the order they were noted, and the depth of the live scopes. GUI thread
// only.
std::vector<YControl*> notedControls;
int32_t deferredDepth = 0;
// The passes RunDeferredLayouts is running; a control destroyed meanwhile leaves it.
std::vector<YControl*>* runningPlan = nullptr;

}  // namespace

DeferredLayout::DeferredLayout()
{
    ++deferredDepth;
}

DeferredLayout::~DeferredLayout()
{
    if (--deferredDepth == 0)
        YControl::RunDeferredLayouts();
}

bool DeferredLayout::IsActive()
{
    return deferredDepth > 0;
}

bool DeferredLayout::Note(YControl& control, bool relayout)
{
    if (deferredDepth == 0)
        return false;
    bool& noted = relayout ? control.relayoutNoted : control.treePassNoted;
    // Listed once however often it is noted; the two marks record which kinds of pass were asked
    // for.
    if (!noted && !control.treePassNoted && !control.relayoutNoted)
        notedControls.push_back(&control);
    noted = true;
    return true;
}

void DeferredLayout::Forget(YControl& control)
{
    // Nulled and not erased, because the running loop goes by index and by the number of windows
    // at the front.
    if (runningPlan != nullptr)
        std::replace(runningPlan->begin(), runningPlan->end(), &control, static_cast<YControl*>(nullptr));
    if (!control.treePassNoted && !control.relayoutNoted)
        return;
    notedControls.erase(std::remove(notedControls.begin(), notedControls.end(), &control), notedControls.end());
    control.treePassNoted = false;
    control.relayoutNoted = false;
}

void YControl::RunDeferredLayouts()
{
    // The passes run now even inside a scope (a paint needs them); what they change is done at
    // once.
    const int32_t depth = deferredDepth;
    // With the depth at 0 Note lets the passes through; Restore puts the depth back even if one of
    // them throws.
    deferredDepth = 0;
    struct Restore {
        int32_t depth;
        ~Restore() { deferredDepth = depth; }
    } restore{depth};
    // An ancestor whose pass reaches the control: every control from the control up to it (not
    // included) is visible, and it is noted for a pass, or it is a window that relayouts. The
    // noted controls are the ones whose marks are set, so the walk up asks each ancestor its
    // marks rather than searching the list, which for many tiles would cost each the whole list.
    const auto coveredByAncestor = [](YControl& control) {
        YControl* step = &control;
        while (step->Parent != nullptr) {
            // A pass over the ancestor skips hidden controls, so one at or below a hidden step
            // needs its own entry.
            if (!step->Flags.Test(ControlFlag::Visible))
                return false;
            step = step->Parent;
            if (step->treePassNoted || step->relayoutNoted)
                return true;
        }
        return false;
    };
    while (!notedControls.empty()) {
        std::vector<YControl*> noted;
        noted.swap(notedControls);
        // The windows that relayout come first; then the trees that no pass over an ancestor
        // reaches.
        std::vector<YControl*> planned;
        for (YControl* control : noted)
            if (control->relayoutNoted)
                planned.push_back(control);
        const size_t windows = planned.size();
        // With a window noted for a relayout, and its panel and a button in the panel noted for
        // tree passes, only the window is planned if panel and button are visible.
        for (YControl* control : noted)
            if (!control->relayoutNoted && !coveredByAncestor(*control))
                planned.push_back(control);
        // Only after both loops, since coveredByAncestor reads the marks, and before the passes,
        // so that a control can be noted afresh.
        for (YControl* control : noted) {
            control->relayoutNoted = false;
            control->treePassNoted = false;
        }
        // Lets Forget reach the plan while it runs; Finish withdraws the pointer before planned
        // goes out of scope, on an exception too.
        runningPlan = &planned;
        struct Finish {
            ~Finish() { runningPlan = nullptr; }
        } finish;
        for (size_t i = 0; i < planned.size(); ++i) {
            if (planned[i] == nullptr)
                continue;  // destroyed by an earlier pass
            if (i < windows)
                planned[i]->InvalidateWindow();
            else
                planned[i]->InvalidateTree();
        }
    }
}

void YControl::InvalidateLayout()
{
    if (Flags.Test(ControlFlag::SizeFromLayout))
        Size = YPoint{0, 0};
    // Refresh does nothing for a control that is not live, so the layout is computed at once.
    if (!IsLive()) {
        RecalcLayout();
        return;
    }
    Flags.Set(ControlFlag::LayoutValid, false);
    Refresh();
}

// ---------------------------------------------------------------------------------------------
// Base operations of the fixed table owned here
// ---------------------------------------------------------------------------------------------

void YControl::AdjustMinimalSize(YPoint&) {}

void YControl::GetContentSize(int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
}

bool YControl::IsTransparentAt(const YPoint&)
{
    return false;
}

int32_t YControl::ComputePlasticSize(int32_t, int32_t)
{
    // There is no usable default: a control whose plastic size is asked for has to override this.
    ThrowException("Service \"compute plastic control size\" is not implemented.", ErrorCodeNotImplemented);
}

void YControl::AdjustAreas(YRect&, YRect&) {}

void YControl::OnSizeChanged(const YPoint&, const YPoint&) {}

void YControl::Paint(YDrawer&) {}

void YControl::Actualise()
{
    Invalidate();
}

void YControl::BuildHelpText(YElement& element)
{
    if (!HelpText.IsEmpty())
        element.SetAttribute("info", HelpText);
}

bool YControl::HasOwnHelp(bool)
{
    return false;
}

int32_t YControl::GetTourIndex()
{
    return -1;
}

void YControl::StartTour(int32_t) {}

int32_t YControl::SpareQuery()
{
    return 0;
}

void YControl::SpareNotify() {}

int32_t YControl::HasCaption()
{
    return 0;
}

intptr_t YControl::FilterArgument(intptr_t)
{
    return 0;
}

void YControl::Trigger(int32_t) {}

void YControl::OnCollapsedChanged(const CollapsedBinding&) {}

void YControl::AdjustDragRect(YRect& out, const YRect& proposed)
{
    out = proposed;
}

int32_t YControl::GetResizeBorderWidth()
{
    // Without a ControlWindow the default width is returned, so the call also works on a control
    // that is not a window.
    return controlWindow != nullptr ? controlWindow->resizeBorderWidth : ControlWindow::DefaultResizeBorderWidth;
}

void YControl::NotifyStateLoaded()
{
    for (int32_t i = 0; i < Children.GetCount(); ++i) {
        YControl* child = Children[i];
        // A child without an id or without enablesavestate is passed over with its whole subtree,
        // even if something below it takes part.
        if (child->Flags.Test(ControlFlag::enablesavestate) && !child->Id.IsEmpty())
            child->NotifyStateLoaded();
    }
}

// ---------------------------------------------------------------------------------------------
// GuiControl fields
// ---------------------------------------------------------------------------------------------

void YControl::SetPainted(bool painted)
{
    if (Window != nullptr)
        Window->Flags.Set(ControlFlag::Painted, painted);
}

bool YControl::IsPluginKeyboardInputEnabled()
{
    return EnablePluginKeyboardInput.load();
}

int32_t YControl::GetGpuMode()
{
    return EffectiveGpuMode();
}

YWindowPainter* YControl::GetPainter()
{
    // Null while the control has no window or the window has no painter. StopBeingWindow resets
    // the part that holds the painter, so the pointer should not be kept across it.
    const ControlWindow* part = Window != nullptr ? Window->controlWindow.get() : nullptr;
    return part != nullptr ? part->painter.get() : nullptr;
}

GuiWindowOverlay* YControl::GetOverlay()
{
    const ControlWindow* part = Window != nullptr ? Window->controlWindow.get() : nullptr;
    return part != nullptr ? part->overlay : nullptr;
}

void YControl::SetOwnScale(double scale)
{
    // Asks this control's own part, not that of Window as GetPainter does, so a call on a control
    // inside a window has no effect. SetModalResult does the same.
    if (controlWindow != nullptr)
        controlWindow->ownScale = scale;
}

void YControl::SetModalResult(int32_t result)
{
    if (controlWindow != nullptr)
        controlWindow->modalResult = result;
}
