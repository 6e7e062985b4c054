/*
 * Folds a group of controls away and back by switching the visibility of one panel and two
 * buttons. The requested flag is read through a pointer, while applied records what the controls
 * currently show. Clicks, Actualise, Reactivate and the border computation all end in
 * ApplyCollapsedState, which brings visibility, client control, layout ratios and splitter cell
 * into line with the request. A click does more: it may shrink the window, records in WindowGrowth
 * what an expansion added, and posts ChangedEvent.
 */
#include "controls/standard/YCollapsibleContainer.h"

#include <algorithm>

#include "controls/ControlFlags.h"
#include "controls/YLayout.h"
#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/lists/YSplitter.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPanel.h"
#include "core/YEvent.h"
#include "text/YElement.h"
#include "text/YVariant.h"

namespace {

const char* const ToggleHelp = "<name><img icon=collapse> Collapse</name> button collapses or expands the panel, so "
                               "you can make room for other editors.";

void MakeHelpRoot(YControl& control)
{
    control.SetFlag(ControlFlag::tabstop, false);
    MakeMouseTransparent(control);
    control.SetControlType(ControlKind::Empty);
    control.SetFlag(ControlFlag::HelpRoot, true);
    control.SetFlag(ControlFlag::UseParentHelp, true);
}

YButton* MakeToggleButton(YControl* parent, const char* id, const YTextPainterPtr& face)
{
    auto* button = new YButton(parent, YString::FromLatin1(id), face);
    button->SetFlag(ControlFlag::UpperCaseText, false);
    button->SetFlag(ControlFlag::UseParentHelp, false);
    button->SetHelpText(YString::FromLatin1(ToggleHelp));
    return button;
}

// Skips the call when nothing changes, because the state is applied again at every border
// computation, mostly with the same value.
void SetVisibleWhenChanged(YControl& control, bool show)
{
    if (control.IsVisible() != show)
        control.SetVisible(show);
}

// Holds the window's relayout off while the state is applied, so that each visibility change
// does not start a relayout of its own halfway through; the caller's mark is restored after.
class RelayoutDeferral {
public:
    explicit RelayoutDeferral(YControl* window) : window(window)
    {
        if (window == nullptr)
            return;
        before = window->TestFlag(ControlFlag::RelayoutRunning);
        window->SetFlag(ControlFlag::RelayoutRunning, true);
    }
    ~RelayoutDeferral()
    {
        if (window != nullptr)
            window->SetFlag(ControlFlag::RelayoutRunning, before);
    }
    // A copy would restore the window's mark a second time, at a moment of its own.
    RelayoutDeferral(const RelayoutDeferral&) = delete;
    RelayoutDeferral& operator=(const RelayoutDeferral&) = delete;

private:
    YControl* window;
    bool before = false;
};

}  // namespace

YCollapsibleContainer::YCollapsibleContainer(YControl* parent, const YString& id, const YString& caption,
                                             int32_t buttonSide, int32_t direction, YControl* expandParent,
                                             YLayout* expandLayout, ButtonCaptions captions)
    : YControl(parent, id), Caption(caption), Horizontal(direction < 2)
{
    MakeHelpRoot(*this);
    // Every read of the request goes through this pointer without a null check, so it is aimed at
    // the own value before anything else can ask for the state.
    collapsed.pointer = &collapsed.value;

    const YTextPainterPtr icon =
        MakeTextPainter(Horizontal ? StdIcon::CollapseSideways : StdIcon::Collapse, FitPlacement::Centered);
    const YTextPainterPtr collapseFace =
        captions.onCollapse ? MakeTextPainter(Caption, TextLayout::SingleLineVCenter) : icon;
    // Direction 2 with the caption "Tools" gives a text face here; direction 0 keeps the icon, and
    // its caption is put on the button further down.
    expandFace = (Horizontal || Caption.IsEmpty()) ? icon : MakeTextPainter(Caption, TextLayout::SingleLineVCenter);

    Inner = new YPanel(this, id + YString("Container"), PanelFrame::None);
    MakeHelpRoot(*Inner);
    SetClientControl(Inner);

    CollapseButton = MakeToggleButton(this, "Collapse", collapseFace);
    CollapseButton->ClickEvent.Connect(this, &YCollapsibleContainer::OnToggleClicked);
    CollapseButton->SetLayoutRatio(YPoint{100, 100});
    // A side out of range falls to the nearest end: -1 becomes SideLeft and 7 becomes SideBottom.
    auto* side = new YSideLayout(this, std::clamp(buttonSide, SideLeft, SideBottom));
    side->AddControl(CollapseButton);

    ExpandElsewhere = expandParent != nullptr;
    ExpandButton = MakeToggleButton(ExpandElsewhere ? expandParent : this, "Expand", expandFace);
    // Both buttons share one handler, since it inverts the requested flag and does not look at the
    // sender.
    ExpandButton->ClickEvent.Connect(this, &YCollapsibleContainer::OnToggleClicked);
    if (!Caption.IsEmpty() && (Horizontal || captions.onExpand))
        ExpandButton->SetCaption(Caption, CaptionDirection::BottomToTop);
    ExpandButton->SetVisible(false);
    if (expandLayout != nullptr) {
        this->expandLayout = expandLayout;
        expandLayout->AddControl(ExpandButton);
    }
}

// The buttons' click handlers go with the container (a receiver disconnects on destruction).
YCollapsibleContainer::~YCollapsibleContainer() = default;

// No value is carried over: after the call the request is whatever the new flag holds. Only the
// address is kept, so the flag has to live as long as the binding.
void YCollapsibleContainer::BindCollapsed(bool* flag)
{
    collapsed.pointer = flag != nullptr ? flag : &collapsed.value;
}

void YCollapsibleContainer::WriteRequested(bool value)
{
    collapsed.copied = true;
    if (*collapsed.pointer != value)
        *collapsed.pointer = value;
}

// Once a splitter is set, ApplyCollapsedState drives the cell and leaves the container's own
// layout ratios alone. Indexes are not checked here; UpdateSplitterCell ignores those outside the
// grid.
void YCollapsibleContainer::SetSplitterCell(YSplitter* cellSplitter, int32_t column, int32_t row)
{
    splitter = cellSplitter;
    splitterColumn = column;
    splitterRow = row;
}

void YCollapsibleContainer::SetRatioTarget(YControl* target, const YPoint& whenCollapsed, const YPoint& whenExpanded)
{
    ratioTarget = target;
    targetRatios[0] = whenCollapsed;
    targetRatios[1] = whenExpanded;
}

bool YCollapsibleContainer::AncestorsVisible()
{
    // The walk starts at the parent because the container itself is hidden while its button is
    // elsewhere. Hidden windows do not count, so only hidden controls in between keep the button
    // away.
    for (YControl* c = GetParent(); c != nullptr && !c->TestFlag(ControlFlag::IsRoot); c = c->GetParent())
        if (!c->IsVisible() && !c->IsWindow())
            return false;
    return true;
}

void YCollapsibleContainer::ApplyVisibility(bool c)
{
    SetVisibleWhenChanged(*CollapseButton, !c);
    SetVisibleWhenChanged(*Inner, !c);
    SetVisibleWhenChanged(*ExpandButton, c && (!ExpandElsewhere || AncestorsVisible()));
    // The container must stay visible when it holds the expand button, or the button would vanish
    // with it.
    SetVisibleWhenChanged(*this, !(c && ExpandElsewhere));
}

void YCollapsibleContainer::MakeExpandBar()
{
    if (Horizontal) {
        ExpandButton->SetLayoutRatio(YPoint{100, 0});
        ExpandButton->SetLayoutPlacement(8);
    } else {
        ExpandButton->SetLayoutRatio(YPoint{0, 100});
        ExpandButton->SetLayoutPlacement(1);
    }
    // The face may be the same icon painter that the collapse button was given, so it is made
    // unique before the borders are edited.
    expandFace.MakeUnique();
    expandFace.Edit().SetBorders(Horizontal ? YPoint{0, ExpandBarBorder} : YPoint{ExpandBarBorder, 0});
    ExpandButton->SetContent(expandFace);
}

void YCollapsibleContainer::UpdateSplitterCell(bool c)
{
    if (splitterColumn < 0 || splitterRow < 0 || splitterColumn >= splitter->cells.GetColumns() ||
        splitterRow >= splitter->cells.GetRows())
        return;
    YSplitterCell& cell = splitter->cells.At(splitterColumn, splitterRow);
    // Track sizes are reassigned only when the cell really opens or closes; a repeated apply
    // leaves them as they are.
    const bool wasOpen = cell.open;
    cell.open = !c;
    splitter->UpdateOpenTracks();
    if (wasOpen == cell.open)
        return;
    // The column gets the minimal width plus the border on both sides: 15 wide with a border of 4
    // gives 23.
    if (size_t(splitterColumn) < splitter->columns.size())
        splitter->columns[size_t(splitterColumn)].size.Assign(double(GetMinimalSize().x) + 2.0 * GetLayoutBorder().x);
    if (size_t(splitterRow) < splitter->rows.size())
        splitter->rows[size_t(splitterRow)].size.Assign(double(GetMinimalSize().y) + 2.0 * GetLayoutBorder().y);
}

void YCollapsibleContainer::ApplyCollapsedState()
{
    const bool c = *collapsed.pointer;
    RelayoutDeferral deferral(GetWindow());
    ApplyVisibility(c);
    if (ratioTarget != nullptr)
        ratioTarget->SetLayoutRatio(targetRatios[c ? 0 : 1]);
    if (!c) {
        SetClientControl(Inner);
    } else {
        // Here applied still holds the previous state, so this runs only on the step from expanded
        // to collapsed.
        if (!applied) {
            SetMinimalSize(YPoint{1, 1});
            SetSizeWithMinimum(GetSize().x, GetSize().y);
        }
        if ((Options & ExpandBar) != 0)
            MakeExpandBar();
        // A button that lives in another control is never this control's client.
        SetClientControl(expandLayout == nullptr && !ExpandElsewhere ? ExpandButton : nullptr);
    }
    // Compared before applied is overwritten. Only a real change marks the window's layout
    // invalid, so an apply during a border computation does not ask for another layout each time.
    const bool changed = applied != c;
    applied = c;
    if (splitter != nullptr)
        UpdateSplitterCell(c);
    else if (ownRatiosSaved)
        SetLayoutRatio(ownRatios[c ? 0 : 1]);
    if (changed && GetWindow() != nullptr)
        GetWindow()->SetFlag(ControlFlag::LayoutValid, false);
}

void YCollapsibleContainer::ShrinkWindow(YControl& window, const YPoint& minimalBefore)
{
    YPoint shrink = WindowGrowth;
    // Growth of {-1, -1} means no expansion was recorded. A recorded {0, 0} does not take this
    // path and shrinks nothing.
    if (WindowGrowth.x < 0 && WindowGrowth.y < 0) {
        // The layout is computed first so that the minimal size is the collapsed one. With 200 x
        // 166 before and 15 x 33 after, the shrink is 185 x 133.
        window.RecalcLayout();
        shrink = YPoint{std::max(minimalBefore.x - window.GetMinimalSize().x, 0),
                        std::max(minimalBefore.y - window.GetMinimalSize().y, 0)};
    }
    const YPoint now = window.GetSize();
    window.SetSize(std::max(now.x - std::max(shrink.x, 0), 0), std::max(now.y - std::max(shrink.y, 0), 0));
}

void YCollapsibleContainer::OnToggleClicked(ControlEventArgs&)
{
    WriteRequested(!*collapsed.pointer);
    YControl* window = GetWindow();
    // Both sizes are taken before the state is applied; afterwards the old values could not be
    // had.
    const YPoint sizeBefore = window != nullptr ? window->GetEffectiveSize() : YPoint{};
    const YPoint minimalBefore = window != nullptr ? window->GetMinimalSize() : YPoint{};
    ApplyCollapsedState();
    const bool c = applied;
    if (window != nullptr) {
        if ((Options & ResizeWindow) != 0 && c)
            ShrinkWindow(*window, minimalBefore);
        window->SetFlag(ControlFlag::LayoutValid, false);
        if (window->IsWindow()) {
            window->InvalidateWindow();
        } else if (IsVisible()) {
            NoteInvalid();
            UpdateWindow();
        }
        if (!c)
            WindowGrowth = YPoint{std::max(window->GetSize().x - sizeBefore.x, 0),
                                  std::max(window->GetSize().y - sizeBefore.y, 0)};
    }
    // Posted last, when the applied state and the window's size are already updated.
    ControlEventArgs args;
    args.sender = this;
    ChangedEvent.Post(&GetGlobalEventDispatcher(), args);
}

void YCollapsibleContainer::UpdateEffectiveBorder()
{
    YControl::UpdateEffectiveBorder();
    // Saved before the first apply, which may itself overwrite the layout ratio. From {100, 100} a
    // sideways fold collapses to {0, 100}, a vertical one to {100, 0}. Ratios set after this call
    // are replaced at the next apply unless a splitter is set.
    if (!ownRatiosSaved) {
        ownRatiosSaved = true;
        ownRatios[1] = GetLayoutRatio();
        ownRatios[0] = Horizontal ? YPoint{0, GetLayoutRatio().y} : YPoint{GetLayoutRatio().x, 0};
    }
    ApplyCollapsedState();
}

void YCollapsibleContainer::Actualise()
{
    if (*collapsed.pointer == applied)
        return;
    ApplyCollapsedState();
    if (GetWindow() != nullptr && GetWindow()->IsWindow())
        GetWindow()->InvalidateWindow();
}

void YCollapsibleContainer::Reactivate()
{
    YControl::Reactivate();
    collapsed.copied = true;
    // Tests the request, not the applied state: an expansion requested but not yet applied is left
    // to the next Actualise.
    if (!*collapsed.pointer)
        return;
    *collapsed.pointer = false;
    ApplyCollapsedState();
}

bool YCollapsibleContainer::SaveWindowState(YElement& node)
{
    YControl::SaveWindowState(node);
    YVariant value;
    value.SetBool(*collapsed.pointer);
    node.SetAttribute(YKey("CollapsedState"), value);
    return true;
}

void YCollapsibleContainer::LoadWindowState(YElement& node)
{
    YControl::LoadWindowState(node);
    // GetAttribute names no key, so it relies on the HasAttribute call just before it.
    const bool value = node.HasAttribute(YKey("CollapsedState")) ? node.GetAttribute().ToBool() : true;
    WriteRequested(value);
}
