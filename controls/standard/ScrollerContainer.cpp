/*
 * Shows a panel that may be larger than the container and moves it with two scroll bars. While
 * scrolling is on, UpdateVisualState sizes the inner panel without a layout, sets the bars' ranges
 * and turns their positions into a negative scroll offset; otherwise the panel is the client
 * control. Later movements of a bar arrive in OnScroll, which changes only that offset. The wheel
 * and EnsureVisible go through the bars as well, so the bar positions are what the offset is
 * derived from.
 */
#include "controls/standard/ScrollerContainer.h"

#include <algorithm>

#include "controls/layouts/YFrameLayouts.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPanel.h"
#include "controls/standard/YScrollBar.h"
#include "gui/GuiSettings.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

int32_t Clamp32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t Extent(int32_t first, int32_t last)
{
    // Both ends are inclusive: 0 to 29 is 30 pixels. The difference is taken in 64 bits so that
    // extreme coordinates cannot overflow, and an inverted range counts as 0.
    return std::max(Clamp32(int64_t(last) - first + 1), 0);
}

void ShowOnlyOnChange(YControl& bar, bool show)
{
    if (bar.IsVisible() != show)
        bar.SetVisible(show);
}

}  // namespace

ScrollerContainer::ScrollerContainer(YControl* parent, const YString& id, uint8_t allowed, ControlKind controlType)
    : YControl(parent, id), Allowed(allowed)
{
    SetFlag(ControlFlag::tabstop, false);
    MakeMouseTransparent(*this);
    // The scrolled panel is placed by no layout: its size must not become the container's.
    SetFlag(ControlFlag::SizeIncludesChildren, false);
    SetControlType(controlType);
    frame = new YCornerLayout(this);
    HorizontalBar = new YScrollBar(this, YString("hscrollbar"), ScrollOrientation::Horizontal, 0, 100, 0, 10);
    VerticalBar = new YScrollBar(this, YString("vscrollbar"), ScrollOrientation::Vertical, 0, 100, 0, 10);
    frame->rightEdge.AddControl(VerticalBar);
    frame->bottomEdge.AddControl(HorizontalBar);
    if (YStyles* style = GetStyle())
        frame->spacing = style->GetMetric(StyleMetric::ScrollerLayoutSpace);
    HorizontalBar->OnChangeEvent.Connect(this, &ScrollerContainer::OnScroll);
    VerticalBar->OnChangeEvent.Connect(this, &ScrollerContainer::OnScroll);
    Inner = new YPanel(this, YString("ScrollerContainer"), PanelFrame::None);
}

ScrollerContainer::~ScrollerContainer() = default;

void ScrollerContainer::LoadProperties(YElement& node)
{
    YControl::LoadProperties(node);
    if (node.HasAttribute(YKey("hscrollbar")))
        HorizontalBar->SetVisible(node.GetAttribute().ToInt() != 0);
    if (node.HasAttribute(YKey("vscrollbar")))
        VerticalBar->SetVisible(node.GetAttribute().ToInt() != 0);
}

void ScrollerContainer::GetContentSize(int32_t& width, int32_t& height)
{
    // An axis that scrolls leaves the passed value alone, so large content does not force the
    // container to grow along it.
    if (!IsScrolling() || (Allowed & AllowHorizontal) == 0)
        width = Inner->GetMinimalSize().x;
    if (!IsScrolling() || (Allowed & AllowVertical) == 0)
        height = Inner->GetMinimalSize().y;
}

void ScrollerContainer::UpdateVisualState()
{
    const bool scrolling = IsScrolling();
    // The bars are shown or hidden before anything is measured, because FitInner reads their
    // visibility to choose between scrolling and filling the room.
    ShowOnlyOnChange(*HorizontalBar, scrolling && (Allowed & AllowHorizontal) != 0);
    ShowOnlyOnChange(*VerticalBar, scrolling && (Allowed & AllowVertical) != 0);
    SetClientControl(scrolling ? nullptr : Inner);
    if (YStyles* style = GetScaledStyle())
        frame->spacing = style->GetMetric(StyleMetric::ScrollerLayoutSpace);
    // This runs inside a pass over the tree, which goes on into the inner panel and arranges it
    // at its new measure.
    Inner->RecalcLayoutWithinPass();
    YControl::UpdateVisualState();
    if (!scrolling) {
        Inner->SetScrollOffset(YPoint{0, 0});
        return;
    }
    // Placed by no layout, the inner panel sits at the client area's origin, shifted by the
    // scroll offset.
    Inner->SetPosition(YPoint{0, 0});
    FitInner(Axis::X);
    // A new width can change the height that the content needs, as with wrapped text. The panel is
    // therefore arranged again before its minimal height is read for the vertical fit.
    if ((Options & RelayoutAfterWidth) != 0) {
        Inner->InvalidateTree();
        Inner->RecalcLayout();
    }
    FitInner(Axis::Y);
}

void ScrollerContainer::FitInner(Axis axis)
{
    const bool x = axis == Axis::X;
    YScrollBar& bar = x ? *HorizontalBar : *VerticalBar;
    const int32_t room =
        x ? Extent(GetClientArea().x0, GetClientArea().x1) : Extent(GetClientArea().y0, GetClientArea().y1);
    const int32_t minimal = x ? Inner->GetMinimalSize().x : Inner->GetMinimalSize().y;
    int32_t extent = room;
    if (bar.IsVisible()) {
        // With room for 100 and a minimum of 250 the panel gets 250, the bar runs from 0 to 250
        // with a page of 100, and a position of 40 gives the offset -40. With a minimum of 80 the
        // panel fills the 100 and the bar is reset.
        extent = std::max(room, minimal);
        if (minimal > room)
            bar.SetRange(0, extent, bar.GetScrollPosition(), room, ChangeNotification::Off);
        else
            bar.Reset(ChangeNotification::Off);
        // The bar was changed without notification, so the offset is brought into line here and
        // not by OnScroll.
        YPoint offset = Inner->GetScrollOffset();
        (x ? offset.x : offset.y) = Clamp32(-int64_t(bar.GetScrollPosition()));
        Inner->SetScrollOffset(offset);
    }
    if (x)
        Inner->SetSize(extent, Inner->GetSize().y);
    else
        Inner->SetSize(Inner->GetSize().x, extent);
}

void ScrollerContainer::Actualise()
{
    Inner->RecalcLayout();
    Refresh();
}

void ScrollerContainer::OnScroll(ControlEventArgs&)
{
    if (!IsLive())
        return;
    // The content moves: nothing is measured or arranged again. The native window learns of it
    // at once and paints once the queued input has run, so the notches of a fast spin add up to
    // one scroll.
    YPoint offset = Inner->GetScrollOffset();
    // An axis whose bar is hidden keeps the offset it has.
    if (IsScrolling() && HorizontalBar->IsVisible())
        offset.x = Clamp32(-int64_t(HorizontalBar->GetScrollPosition()));
    if (IsScrolling() && VerticalBar->IsVisible())
        offset.y = Clamp32(-int64_t(VerticalBar->GetScrollPosition()));
    if (offset == Inner->GetScrollOffset())
        return;
    Inner->SetScrollOffset(offset);
    Inner->UpdatePlacement();
    Invalidate();
    GetWindow()->FlushInvalidation();
}

void ScrollerContainer::EnsureVisible(YControl* control)
{
    int64_t x = 0;
    int64_t y = 0;
    YControl* step = control;
    // Adds up the positions on the way to the inner panel, which gives the control's place in the
    // content. A null control, or one that is not inside the panel, ends the walk at null and
    // nothing scrolls.
    for (; step != nullptr && step != Inner; step = step->GetParent()) {
        x += step->GetPosition().x;
        y += step->GetPosition().y;
    }
    if (step == nullptr || !IsScrolling())
        return;
    const YPoint size = control->GetEffectiveSize();
    if ((Allowed & AllowHorizontal) != 0)
        HorizontalBar->ScrollIntoView(Clamp32(x), Clamp32(x + size.x), ChangeNotification::On);
    // The state is asked again because the horizontal bar has just notified its listeners, which
    // may have changed it.
    if (IsScrolling() && (Allowed & AllowVertical) != 0)
        VerticalBar->ScrollIntoView(Clamp32(y), Clamp32(y + size.y), ChangeNotification::On);
}

int32_t ScrollerContainer::OnMessage(ControlMessage& message)
{
    if (message.type != MessageWheel || !IsScrolling())
        return YControl::OnMessage(message);
    const bool plainWheelScrolls = (Options & WheelWithoutModifier) != 0 || EnableScrollingWithoutCtrl;
    if (!plainWheelScrolls && (message.keyState & keystate::Modifiers) == 0)
        return YControl::OnMessage(message);
    // The vertical bar is asked first; the horizontal one gets the wheel only when the vertical
    // one is not allowed or did not use it. If neither does, the base class handles the message.
    if ((Allowed & AllowVertical) != 0 && VerticalBar->OnMessage(message) != 0)
        return 1;
    if ((Allowed & AllowHorizontal) != 0 && HorizontalBar->OnMessage(message) != 0)
        return 1;
    return YControl::OnMessage(message);
}
