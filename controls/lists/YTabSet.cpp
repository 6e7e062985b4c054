/*
 * Draws a strip of tabs, lets the user select, scroll, reorder and enable them, and shows the page
 * that belongs to the selected tab. Methods work with display positions, which TabIndexAt
 * translates to indices in the tab list when a display order is attached. GetContentSize measures
 * the texts and stores the widths from which GetTabRect derives the rectangles; hit testing,
 * painting, scrolling and the placement of the tabs' own buttons rest on those rectangles. A new
 * selection passes through SetSelection to Actualise, which switches the pages, brings the tab
 * into view and updates the buttons. A page can also be detached into a window of its own, and
 * page switching then leaves it alone until it is put back.
 */
#include "controls/lists/YTabSet.h"

#include <algorithm>
#include <cassert>

#include "controls/BoolBinding.h"
#include "controls/ControlInternals.h"
#include "gui/ControlKind.h"
#include "controls/YStyles.h"
#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/lists/PopupList.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YRepeaterButton.h"
#include "core/YException.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/software/BlendRules.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

// The hover bit of the draw state. Paint removes it from the control's state and gives it back to
// the tab under the pointer alone.
constexpr uint8_t HoverBit = 4;
constexpr uint8_t DimmedOpacity = 80;
constexpr uint8_t SwitchOffOpacity = 60;
constexpr int32_t SpacerSize = 6;

// Tab geometry is computed in 64 bits, because sums over many tabs and the scroll offset may leave
// the 32-bit range. The result is held at the nearest limit instead of wrapping round.
int32_t ClampToInt32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

void AddHelpItem(YElement& element, const char16_t* text)
{
    element.AddChild(YString("controlitem"))->value = YString(text);
}

// The value cell with key 0 of a control: a display position.
void StorePosition(YControl& control, int32_t position)
{
    // The pointer field carries the number itself and no address, so it must not be dereferenced
    // or freed.
    control.GetTaggedData().Insert(0, HashSetValue{1, reinterpret_cast<void*>(intptr_t(position)), 0});
}

int32_t StoredPosition(void* sender)
{
    // Requires the sender to be a YControl. Without a sender or a stored value the result is -1,
    // which GetTabAt answers with null, so callers need no check of their own.
    auto* control = static_cast<YControl*>(sender);
    const HashSetSlot* slot = control != nullptr ? control->GetTaggedData().Find(0) : nullptr;
    return slot != nullptr ? int32_t(reinterpret_cast<intptr_t>(slot->pointer)) : -1;
}

}  // namespace

// ----- YTabItem --------------------------------------------------------------------------------

YTabItem::YTabItem(const YTextPainterPtr& given, YControl* page) : page(page), content(given), dimmedContent(given)
{
    // Both painters start out as the one that was given. The dimmed one needs its own copy before
    // it is edited, otherwise the lower opacity would show in the normal content too.
    dimmedContent.MakeUnique();
    YTextPainter& dimmed = dimmedContent.Edit();
    dimmed.painterAlpha = DimmedOpacity;
    dimmed.iconAlpha = DimmedOpacity;
}

YTabItem::~YTabItem()
{
    // The list is emptied before a page that still sits in its own window is put back.
    controls.Free();
    detached.Undo();
}

void YTabItem::AddControl(YButton* control, bool withSpacer)
{
    assert(container != nullptr && containerLayout != nullptr && "EnsureTabContainer comes first");
    // The spacer goes in front of a control only if another one is already there: the first button
    // gets none, the second is set off by 6 pixels. Its ratio of 0 keeps it from taking up spare
    // room.
    if (withSpacer && controls.GetCount() > 0) {
        auto* spacer = new YControl(container, YString());
        spacer->SetControlType(ControlKind::Empty);
        spacer->SetMinClientSize(YPoint{SpacerSize, SpacerSize});
        spacer->SetLayoutRatio(YPoint{0, 0});
        containerLayout->AddControl(spacer);
    }
    control->SetControlType(ControlKind::NoBackground);
    control->PressedStrength = 0;
    // A ratio of 0 keeps the button at its own width, which ExtraWidth and PlaceContainers count
    // on through the container's minimal size.
    control->SetLayoutRatio(LayoutAxis::X, 0);
    containerLayout->AddControl(control);
    controls.Add(control);
}

// ----- construction ----------------------------------------------------------------------------

YTabSet::YTabSet(YControl* parent, const YString& id, bool fitAllButtons) : YControl(parent, id)
{
    SetControlType(ControlKind::TabSet);
    SetLayoutRatio(LayoutAxis::Y, 0);
    SetFlag(ControlFlag::ShowsHoverState, true);
    if (fitAllButtons)
        tabFlags |= FitAllButtons;
    // Describes one scroll button, so that both are built by the same loop; button points to the
    // member that receives the new control.
    struct Side {
        const char* id;
        StdIcon icon;
        int32_t side;
        void (YTabSet::*handler)(ControlEventArgs&);
        YRepeaterButton** button;
    };
    const Side sides[] = {{"Left", StdIcon::LeftTriangle, SideLeft, &YTabSet::OnScrollLeft, &leftButton},
                          {"Right", StdIcon::RightTriangle, SideRight, &YTabSet::OnScrollRight, &rightButton}};
    for (const Side& side : sides) {
        auto* button =
            new YRepeaterButton(this, YString::FromLatin1(side.id), MakeTextPainter(side.icon, FitPlacement::Centered));
        button->SetFlag(ControlFlag::tabstop, false);
        button->SetFlag(ControlFlag::UseParentHelp, true);
        auto* layout = new YSideLayout(this, side.side);
        layout->AddControl(button);
        button->ClickEvent.Connect(this, side.handler);
        *side.button = button;
    }
    // Runs after both buttons exist. UpdateScrollButtons uses them without a null check, so they
    // must be created before any tab work.
    RecalcLayout();
}

YTabSet::~YTabSet()
{
    // The items are deleted while the base class is still intact, because an item's destructor
    // puts its detached page back. The pages themselves are not deleted here.
    for (int32_t i = 0; i < tabs.GetCount(); ++i)
        delete tabs[i];
    tabs.Free();
}

void YTabSet::LoadProperties(YElement& node)
{
    YControl::LoadProperties(node);
    // Without the attribute, the choice made in the constructor stands. HasAttribute also selects
    // the attribute that the GetAttribute call without a key then reads.
    if (node.HasAttribute(YKey("fitallbuttons"))) {
        if (node.GetAttribute().ToBool())
            tabFlags |= FitAllButtons;
        else
            tabFlags &= uint8_t(~FitAllButtons);
    }
    YElement* items = node.FindSubItem(YString("items"));
    if (items == nullptr)
        return;
    for (YElement* child = items->firstChild; child != nullptr; child = child->nextSibling) {
        if (child->name.CompareNoCase(YString("item")) != 0)
            continue;
        YTextPainterPtr painter;
        painter.LoadProperties(*child);
        // Tabs from properties have no page. They are added after those already present, so
        // loading does not replace existing tabs.
        AddTab(painter, nullptr);
    }
}

YTabItem* YTabSet::AddTab(const YTextPainterPtr& content, YControl* page)
{
    auto* tab = new YTabItem(content, page);
    tabs.Add(tab);
    // Only the page of the very first tab is made visible; later pages start hidden until they are
    // selected. With an attached display order the new tab has no position until that order names
    // its index.
    if (page != nullptr)
        page->SetVisible(tabs.GetCount() == 1);
    return tab;
}

// ----- positions and the selection -------------------------------------------------------------

int32_t YTabSet::TabIndexAt(int32_t position) const
{
    if (position < 0 || position >= tabs.GetCount())
        return -1;
    if (displayOrder == nullptr)
        return position;
    // The display order may be shorter than the tab list or hold indices that do not exist; both
    // give -1. With the order {2, 0, 1}, position 0 is the tab with index 2.
    if (position >= int32_t(displayOrder->size()))
        return -1;
    const int32_t index = (*displayOrder)[size_t(position)];
    return index >= 0 && index < tabs.GetCount() ? index : -1;
}

YTabItem* YTabSet::GetTabAt(int32_t position) const
{
    const int32_t index = TabIndexAt(position);
    return index >= 0 ? tabs[index] : nullptr;
}

int32_t YTabSet::Clamp(int32_t position) const
{
    // The inner max keeps the upper bound from falling below the lower one when there are no tabs,
    // which std::clamp does not allow. The result is then 0, so callers still have to check that a
    // tab exists.
    return std::clamp(position, 0, std::max(0, tabs.GetCount() - 1));
}

int32_t YTabSet::GetSelection() const
{
    // Clamped at every read, since the selection may be bound to a variable that other code
    // changes. The variable itself is not corrected here.
    return Clamp(selection.Get());
}

void YTabSet::SetSelection(const YValueBinding<int32_t>& binding, bool notify)
{
    const int32_t count = tabs.GetCount();
    if (count == 0)
        return;
    const int32_t wanted = Clamp(binding.Get());
    YTabItem* tab = GetTabAt(wanted);
    // A tab whose page is in its own window is not selected: that window is brought up, and the
    // selection and its binding stay as they were.
    if (tab != nullptr && tab->detached.control != nullptr) {
        ShowTabInWindow(wanted);
        if ((tabFlags & RelayoutOnSelect) != 0 && tab->detached.control->GetWindow() != nullptr)
            tab->detached.control->GetWindow()->RecalcLayout();
        return;
    }
    // Three kinds of binding are told apart. One to an outside variable attaches the selection to
    // it, an assigned value is written into whichever variable is attached now, and an unassigned
    // own binding returns the selection to its own storage. Each case returns early, without an
    // event, if it would change nothing.
    if (!binding.IsOwn()) {
        if (selection.variable == binding.variable)
            return;
        selection.variable = binding.variable;
    } else if (binding.assigned != 0) {
        if (*selection.variable == binding.Get())
            return;
        *selection.variable = binding.Get();
    } else {
        if (selection.IsOwn())
            return;
        selection.variable = &selection.own;
    }
    *selection.variable = Clamp(*selection.variable);
    YControl* window = GetWindow();
    if (window != nullptr) {
        // The pages shown and hidden refresh nothing on their own: the window is refreshed once below.
        controlinternals::FlagRestorer live(*window, ControlFlag::WindowLive);
        // Switched off only inside this block; the restorer puts the flag back at its end. The
        // Refresh further down has to stay outside the block to work on a live window.
        window->SetFlag(ControlFlag::WindowLive, false);
        Actualise();
    } else {
        Actualise();
    }
    if (window != nullptr) {
        // Only a window whose size follows its content (set to its minimum) takes the new page's
        // measure; any other keeps the size it was given.
        if (window->TestFlag(ControlFlag::WidthIsMinimal) || window->TestFlag(ControlFlag::HeightIsMinimal))
            window->AdaptSizeToContent(false);
        else if ((tabFlags & RelayoutOnSelect) != 0)
            window->RecalcLayout();
        window->Refresh();
    } else {
        Invalidate();
    }
    // Reached only when something was changed, as the early returns above skip it. Loading a state
    // and the tab menu pass false, and the menu posts its own event.
    if (notify) {
        ControlEventArgs args;
        args.sender = this;
        OnChangeEvent.Post(&GetGlobalEventDispatcher(), args);
    }
    // A size adaptation may leave the layout to the next pass: refresh after it once more.
    if (window != nullptr && !window->TestFlag(ControlFlag::LayoutValid))
        window->Refresh();
}

void YTabSet::SelectByUser(int32_t position)
{
    // A plain value leaves a variable attached to the selection in place and stores the new
    // position in it.
    SetSelection(YValueBinding<int32_t>(position), true);
}

void YTabSet::Actualise()
{
    // Showing pages or scrolling can lead back here, for example through UpdateVisualState. The
    // nested call does nothing, since the outer one finishes the work.
    if (actualiseDepth > 0)
        return;
    ++actualiseDepth;
    // Exceptions are caught so that the depth is counted down again afterwards. A depth left above
    // 0 would turn later calls into no-ops.
    try {
        ActualiseTabs();
    } catch (YException&) {
        // A page that failed to show or hide ends the walk; the tabs stay as they are.
    } catch (...) {
        ReportSystemException(YString("YTabSet::Actualise"));
    }
    --actualiseDepth;
}

void YTabSet::ActualiseTabs()
{
    if (tabs.GetCount() == 0)
        return;
    // Hides the other pages before the selected one is shown, so that two pages do not compete for
    // the same room in between. Detached pages are skipped in both steps and stay visible in their
    // windows.
    for (int32_t p = 0; p < tabs.GetCount(); ++p) {
        YTabItem* tab = GetTabAt(p);
        if (p != GetSelection() && tab != nullptr && tab->page != nullptr && tab->detached.control == nullptr)
            tab->page->SetVisible(false);
    }
    YTabItem* selected = GetTabAt(GetSelection());
    if (selected != nullptr && selected->page != nullptr && selected->detached.control == nullptr)
        selected->page->SetVisible(true);
    ScrollToTab(GetSelection());
    // ScrollToTab updates the buttons only if the offset moved, so they are updated here for the
    // other case, such as a selection that was already in view.
    UpdateScrollButtons();
}

// ----- geometry --------------------------------------------------------------------------------

int32_t YTabSet::Metric(StyleMetric metric)
{
    YStyles* style = GetScaledStyle();
    // Without a style the metrics count as 0, which leaves tabs with their bare content width.
    return style != nullptr ? style->ScaleX(style->GetMetric(metric)) : 0;
}

int32_t YTabSet::ExtraWidth(const YTabItem& tab, bool withGap)
{
    if (tab.container == nullptr)
        return 0;
    // The gap separates the text from the tab's buttons. A container 20 wide adds 28 with the gap
    // at a scale of 1, and 20 without.
    YStyles* style = GetScaledStyle();
    const int32_t gap = withGap && style != nullptr ? style->ScaleX(8) : 0;
    return ClampToInt32(int64_t(tab.container->GetMinimalSize().x) + gap);
}

YRect YTabSet::GetTabWindowRect(const YTabItem* item)
{
    if (item == nullptr || GetSize().x <= 0 || GetSize().y <= 0 || !IsShownInTree(true))
        return NoRect;
    // The item is searched by display position, because GetTabRect takes a position and the order
    // may differ from the list. A tab the display order leaves out gets NoRect.
    for (int32_t position = 0; position < tabs.GetCount(); ++position) {
        if (GetTabAt(position) != item)
            continue;
        const YRect rect = GetTabRect(position);
        if (rect.IsEmpty())
            return NoRect;
        return YRect{rect.x0 + GetWindowOrigin().x, rect.y0 + GetWindowOrigin().y, rect.x1 + GetWindowOrigin().x,
                     rect.y1 + GetWindowOrigin().y};
    }
    return NoRect;
}

YRect YTabSet::GetTabRect(int32_t p)
{
    // With an empty client area or no tabs the area itself is returned, so a caller has to check
    // for that before it reads the result as a tab. Otherwise both corners belong to the
    // rectangle.
    const YRect area = GetClientArea();
    const int64_t n = tabs.GetCount();
    if (area.y1 < area.y0 || area.x1 < area.x0 || n == 0)
        return area;
    auto width = [this](int32_t q) -> int64_t {
        YTabItem* tab = GetTabAt(q);
        return tab != nullptr ? tab->width : 0;
    };
    auto extra = [this](int32_t q, bool withGap) -> int64_t {
        YTabItem* tab = GetTabAt(q);
        return tab != nullptr ? ExtraWidth(*tab, withGap) : 0;
    };
    const int64_t pad = int64_t(Metric(StyleMetric::TabSetLeftSize)) + Metric(StyleMetric::TabSetRightSize);
    // Neighbouring tabs overlap, so the start moves on by less than the full padding. With
    // paddings of 10 and 10 and an overlap of 5, pad is 20 and step is 15.
    const int64_t step = pad - Metric(StyleMetric::TabSetOverlapSize);
    if ((tabFlags & FitAllButtons) == 0) {
        // Scrolling layout: tabs keep their measured widths and the offset shifts them all. With
        // the numbers above, no offset and widths of 40 and 30, tab 0 covers 0 to 59 and tab 1
        // covers 55 to 104.
        int64_t left = int64_t(area.x0) - scrollOffset;
        for (int32_t q = 0; q < p; ++q)
            left += step + width(q) + extra(q, true);
        const int64_t right = left + width(p) + pad - 1 + extra(p, true);
        return YRect{ClampToInt32(left), area.y0, ClampToInt32(right), area.y1};
    }
    // Vertical counts only together with FitAllButtons, as the branch above has already returned
    // otherwise. The edges come from h * p / n, not from a rounded height times p, so rounding
    // errors do not add up: 100 pixels and three tabs give starts at 0, 33 and 66.
    if ((tabFlags & Vertical) != 0) {
        const int64_t h = int64_t(area.y1) - area.y0 + 1;
        return YRect{area.x0, ClampToInt32(area.y0 + h * p / n), area.x1, ClampToInt32(area.y0 + h * (p + 1) / n)};
    }
    if ((tabFlags & EqualWidths) != 0) {
        // w is what remains for the contents after paddings and steps. For an area from 0 to 199,
        // pad 20, step 15 and three tabs it is 199 - 20 - 30 = 149; the tabs cover 0 to 69, 64 to
        // 134 and 129 to 199, so the last one meets the edge.
        const int64_t w = (int64_t(area.x1) - area.x0) - pad - (n - 1) * step;
        return YRect{ClampToInt32(area.x0 + p * step + w * p / n), area.y0,
                     ClampToInt32(area.x0 + p * step + pad + w * (p + 1) / n), area.y1};
    }
    int64_t total = 0;
    for (int32_t q = 0; q < n; ++q)
        total += step + width(q) + extra(q, false);
    int64_t rest = (int64_t(area.x1) - area.x0) - total;
    int64_t acc = 0;
    for (int32_t q = 0; q < p && q < n; ++q) {
        // The spare room is divided by the tabs still to come, which passes the remainder on: 10
        // pixels among three tabs become 3, 3 and 4. If the contents need more than there is, rest
        // is negative and the tabs shrink the same way.
        const int64_t share = rest / (n - q);
        acc += share + width(q) + extra(q, false);
        rest -= share;
    }
    const int64_t share = p < n ? rest / (n - p) : 0;
    const int64_t left = area.x0 + p * step + acc;
    return YRect{ClampToInt32(left), area.y0, ClampToInt32(left + pad + share + width(p) + extra(p, false)), area.y1};
}

int32_t YTabSet::TabAt(const YPoint& point)
{
    if (GetClientArea().IsEmpty())
        return -1;
    // Where two tabs overlap, the one with the lower position wins. The result is a display
    // position, not an index in the tab list.
    for (int32_t p = 0; p < tabs.GetCount(); ++p) {
        const YRect rect = GetTabRect(p);
        if (point.x >= rect.x0 && point.x <= rect.x1 && point.y >= rect.y0 && point.y <= rect.y1)
            return p;
    }
    return -1;
}

void YTabSet::ScrollToTab(int32_t p)
{
    const int32_t n = tabs.GetCount();
    // One tab or none needs no scrolling, and an offset left over from more tabs would hide the
    // only one.
    if (n <= 1) {
        scrollOffset = 0;
        return;
    }
    if ((tabFlags & FitAllButtons) != 0)
        return;
    const YRect area = GetClientArea();
    const int32_t old = scrollOffset;
    int64_t offset = scrollOffset;
    const YRect last = GetTabRect(n - 1);
    // Removes empty room behind the last tab, for instance after tabs became narrower. If the area
    // ends at 299 and the last tab at 250, an offset of 120 drops to 71.
    if (last.x1 < area.x1)
        offset += int64_t(last.x1) - area.x1;
    // Stored before the next measurement because GetTabRect reads the member; the local value
    // alone would give the tab's old place.
    scrollOffset = ClampToInt32(offset);
    const YRect rect = GetTabRect(Clamp(p));
    if (rect.x0 < area.x0) {
        offset += int64_t(rect.x0) - area.x0;
    } else if (rect.y0 < area.y0 || rect.x1 > area.x1 || rect.y1 > area.y1) {
        // A tab that fits is aligned with the right edge, which moves the strip as little as
        // possible. One wider than the area is aligned at its left edge, so that its beginning can
        // be read.
        if (int64_t(rect.x1) - rect.x0 < int64_t(area.x1) - area.x0)
            offset += int64_t(rect.x1) - area.x1;
        else
            offset += int64_t(rect.x0) - area.x0;
    }
    // Never below 0, so the first tab cannot move away from the left edge.
    scrollOffset = ClampToInt32(std::max<int64_t>(0, offset));
    if (scrollOffset != old) {
        Invalidate();
        UpdateScrollButtons();
    }
}

void YTabSet::OnScrollLeft(ControlEventArgs&)
{
    if (scrollOffset <= 0)
        return;
    if (tabs.GetCount() == 0) {
        ScrollToTab(0);
        return;
    }
    // Finds the first tab in view and brings the one before it into view. A result of -1, 0 or 1
    // leads to the first tab.
    const int32_t q = TabAt(YPoint{GetClientArea().x0, GetClientArea().y0});
    ScrollToTab(q <= 1 ? 0 : q - 1);
}

void YTabSet::OnScrollRight(ControlEventArgs&)
{
    const int32_t q = TabAt(YPoint{GetClientArea().x1, GetClientArea().y1});
    // If no tab reaches the right edge there is nothing further to show, and the strip goes back
    // to its start. At the last tab, Clamp keeps the target in range.
    ScrollToTab(q < 0 ? 0 : Clamp(q + 1));
}

void YTabSet::UpdateScrollButtons()
{
    const int32_t n = tabs.GetCount();
    const bool scrolls = (tabFlags & FitAllButtons) == 0 && n > 0;
    leftButton->SetVisible(scrolls);
    rightButton->SetVisible(scrolls);
    if (scrolls) {
        // The probes lie one tab padding inside the area. A first tab of which only the right
        // padding is still visible thus counts as scrolled away, and the left button stays
        // enabled.
        const int32_t first = TabAt(YPoint{
            ClampToInt32(int64_t(GetClientArea().x0) + Metric(StyleMetric::TabSetRightSize)), GetClientArea().y0});
        const int32_t last = TabAt(YPoint{
            ClampToInt32(int64_t(GetClientArea().x1) - Metric(StyleMetric::TabSetLeftSize)), GetClientArea().y1});
        leftButton->SetEnabled(first > 0);
        rightButton->SetEnabled(last >= 0 && last < n - 1);
    }
    // The order matters: UpdateEnableButtons may create containers, which PlaceContainers then
    // positions. Both run here because a change of the offset moves the tabs' buttons as well.
    UpdateEnableButtons();
    PlaceContainers();
}

// ----- enable switches and containers ----------------------------------------------------------

void YTabSet::EnsureTabContainer(YTabItem& tab)
{
    // Containers are made on first need and then kept, so a tab without buttons costs no extra
    // control and counts no extra width.
    if (tab.container != nullptr)
        return;
    auto* container = new YControl(this, YString("TabContainer"));
    container->SetControlType(ControlKind::Empty);
    container->SetFlag(ControlFlag::tabstop, false);
    container->SetFlag(ControlFlag::overlaycontrol, true);
    container->SetFlag(ControlFlag::ParentCursor, true);
    container->SetFlag(ControlFlag::UseParentHelp, true);
    tab.containerLayout = new YStackLayout(container, 1);
    tab.container = container;
}

void YTabSet::UpdateEnableButtons()
{
    for (int32_t p = 0; p < tabs.GetCount(); ++p) {
        YTabItem* tab = GetTabAt(p);
        if (tab == nullptr)
            continue;
        // A tab can lose its flag after a button was made for it. The button is hidden, not
        // destroyed, and is used again if a flag returns.
        if (tab->enableFlag == nullptr) {
            if (tab->enableButton != nullptr)
                tab->enableButton->SetVisible(false);
            continue;
        }
        if ((tabFlags & EnableButtons) == 0)
            continue;
        if (tab->enableButton == nullptr) {
            EnsureTabContainer(*tab);
            // The two states share one icon: faint while the switch is off, at full strength while
            // it is on.
            YTextPainterPtr off = MakeTextPainter(StdIcon::Enable, FitPlacement::Centered);
            off.Edit().painterAlpha = SwitchOffOpacity;
            off.Edit().iconAlpha = SwitchOffOpacity;
            auto* button = new YButton(tab->container, YString("Enable"), off);
            tab->AddControl(button, true);
            button->ButtonFlags |= YButton::Switchable;
            button->SetSwitchedContent(MakeTextPainter(StdIcon::Enable, FitPlacement::Centered));
            button->ClickEvent.Connect(this, &YTabSet::OnEnableButton);
            tab->enableButton = button;
        }
        // Stored anew on every pass, because the tab may have moved to another position since the
        // button was created.
        StorePosition(*tab->enableButton, p);
        tab->enableButton->SetVisible(true);
        // The button works directly on the tab's flag, which must outlive the binding. The click
        // handler therefore only reports the change and must not flip the flag again.
        tab->enableButton->BindSwitched(BoolBinding::To(*tab->enableFlag));
    }
}

void YTabSet::PlaceContainers()
{
    const int32_t after = Metric(StyleMetric::TabSetRightSize);
    for (int32_t p = 0; p < tabs.GetCount(); ++p) {
        YTabItem* tab = GetTabAt(p);
        if (tab == nullptr || tab->container == nullptr)
            continue;
        const YRect r = GetTabRect(p);
        const int32_t cw = tab->container->GetMinimalSize().x;
        // Puts the container just before the right padding. For a tab ending at 99 with a padding
        // of 10 and a container 20 wide, x is 69; the stored width of 21 makes it end at 89, and
        // the padding starts at 90.
        tab->container->SetPosition(YPoint{ClampToInt32(int64_t(r.x1) - after - cw), r.y0});
        tab->container->StoreSize(YPoint{ClampToInt32(int64_t(cw) + 1), ClampToInt32(int64_t(r.y1) - r.y0 + 1)});
    }
}

void YTabSet::OnEnableButton(ControlEventArgs& args)
{
    NotifyTabEnableChanged(StoredPosition(args.sender));
}

void YTabSet::NotifyTabEnableChanged(int32_t position)
{
    // Expects the flag to have its new value already, set by the button or by a double click. An
    // unknown position is ignored.
    YTabItem* tab = GetTabAt(position);
    if (tab == nullptr)
        return;
    TabSetArgs changed;
    changed.sender = this;
    changed.position = position;
    // Listeners of the whole set get the position, those of the single tab only the sender. The
    // window is refreshed afterwards because the flag also decides how the tab's text is painted.
    tabEnableEvent.Post(&GetGlobalEventDispatcher(), changed);
    ControlEventArgs args;
    args.sender = this;
    tab->enableChangedEvent.Post(&GetGlobalEventDispatcher(), args);
    if (GetWindow() != nullptr)
        GetWindow()->Refresh();
}

// ----- pages in windows ------------------------------------------------------------------------

bool YTabSet::ShowTabInWindow(int32_t position)
{
    YTabItem* tab = GetTabAt(position);
    if ((tabFlags & PagesInWindows) == 0 || tab == nullptr || tab->page == nullptr)
        return false;
    // A page that is already detached is not detached twice; its window is refreshed and shown
    // again, and the call still counts as successful.
    if (tab->detached.control != nullptr) {
        tab->detached.control->Refresh();
        tab->detached.control->ShowWindow();
        return true;
    }
    // The close event names only its sender, so the page carries its position for
    // OnTabWindowClosed to read. Position and handler are in place before the page gets its
    // window.
    StorePosition(*tab->page, position);
    tab->page->ClosedEvent.Connect(this, &YTabSet::OnTabWindowClosed);
    tab->detached.Detach(tab->page, this, tab->content.GetText());
    return true;
}

void YTabSet::CloseTabWindow(int32_t position)
{
    YTabItem* tab = GetTabAt(position);
    if (tab == nullptr || tab->detached.control == nullptr)
        return;
    // Undo comes first, since ActualiseTabs passes over pages that are still detached. Only then
    // does the page become visible or hidden according to the selection.
    tab->detached.Undo();
    Actualise();
    // Putting the page back leaves its window's focus nowhere: the tab set takes it, with its ring.
    if (GetWindow() != nullptr && GetWindow()->GetFocusedControl() == nullptr)
        SetFocus();
}

void YTabSet::OnTabWindowClosed(ControlEventArgs& args)
{
    CloseTabWindow(StoredPosition(args.sender));
}

void YTabSet::DestroyNativeWindow()
{
    // Goes through the list itself and not through display positions, so that tabs missing from
    // the display order are covered too. The pages return before the native window goes away.
    for (int32_t i = 0; i < tabs.GetCount(); ++i)
        tabs[i]->detached.Undo();
    YControl::DestroyNativeWindow();
}

// ----- measuring and painting ------------------------------------------------------------------

int32_t YTabSet::GetResizableFlags()
{
    // 3 combines the horizontal bit 1 and the vertical bit 2. A set that fits all its tabs reports
    // neither.
    return (tabFlags & FitAllButtons) != 0 ? 0 : 3;
}

void YTabSet::UpdateVisualState()
{
    for (int32_t i = 0; i < tabs.GetCount(); ++i) {
        // Shown for the layout pass that follows; UpdateEnableButtons hides the button again if
        // the tab has no flag. The containers are laid out before the tabs, whose widths include
        // theirs.
        if (tabs[i]->enableButton != nullptr)
            tabs[i]->enableButton->SetVisible(true);
        if (tabs[i]->container != nullptr)
            tabs[i]->container->RecalcLayout();
    }
    YControl::UpdateVisualState();
    Actualise();
    // Not redundant: Actualise does nothing for the buttons when there are no tabs or when it is
    // nested, and an empty set still has to hide them.
    UpdateScrollButtons();
}

void YTabSet::GetContentSize(int32_t& width, int32_t& height)
{
    const int64_t n = tabs.GetCount();
    if (n == 0) {
        width = 0;
        height = 0;
        return;
    }
    // Creates missing containers first, so that the switch buttons are part of the measured
    // widths.
    UpdateScrollButtons();
    controlinternals::MeasuringDrawer measuring(*this);
    YDrawer& drawer = measuring.Get();
    const int64_t pad = int64_t(Metric(StyleMetric::TabSetLeftSize)) + Metric(StyleMetric::TabSetRightSize);
    const int64_t overlap = Metric(StyleMetric::TabSetOverlapSize);
    const bool vertical = (tabFlags & Vertical) != 0;
    // The height passed in is an input: it is the least height reported for a strip with tabs and
    // the height that wrapped text may use.
    const int32_t h0 = height;
    int64_t h = h0;
    int64_t sumWidth = 0;
    int64_t sumHeight = 0;
    int64_t widest = 0;
    for (int32_t p = 0; p < n; ++p) {
        YTabItem* tab = GetTabAt(p);
        if (tab == nullptr)
            continue;
        int32_t tw = 0;
        int32_t th = 0;
        if (!tab->content.IsEmpty())
            tab->content->GetSize(tab->content, drawer, tw, th);
        // Kept for GetTabRect, which does no measuring of its own. The rectangles are therefore
        // out of date after a change of content until this method has run again.
        tab->width = vertical ? th : tw;
        int64_t w = tw;
        int64_t t = th;
        // Text lower than the strip may be broken into several lines to make the tab narrower. The
        // wrapped size is used only if it really saves width.
        if (th < h && !tab->content.IsEmpty() && tab->content->CanWrap(tab->content)) {
            const int32_t tw2 = tab->content->GetWidthForHeight(tab->content, drawer, h0);
            if (tw2 < tw) {
                w = tw2;
                t = h0;
            }
        }
        if (tab->container != nullptr) {
            w += ExtraWidth(*tab, true);
            t = std::max<int64_t>(t, tab->container->GetMinimalSize().y);
        }
        sumWidth += w;
        sumHeight += t;
        widest = std::max(widest, w);
        h = std::max(h, t);
    }
    const bool fitted = (tabFlags & FitAllButtons) != 0;
    const bool equal = fitted && (tabFlags & EqualWidths) != 0;
    // A strip that scrolls needs room for its widest tab only. With pad 20, overlap 5 and widths
    // of 40 and 30 that is 60; fitted tabs need 40 - 5 + 70 = 105, and equal ones 2 * 60 - 5 =
    // 115.
    int64_t outWidth = pad + widest;
    int64_t outHeight = h;
    if (!vertical) {
        if (equal)
            outWidth = n * (pad + widest) - (n - 1) * overlap;
        else if (fitted)
            outWidth = (1 - n) * overlap + n * pad + sumWidth;
    } else if (equal) {
        outHeight = h * n;
    } else if (fitted) {
        outHeight = sumHeight;
    }
    width = ClampToInt32(std::max<int64_t>(0, outWidth));
    height = ClampToInt32(std::max<int64_t>(0, outHeight));
}

void YTabSet::Paint(YDrawer& drawer)
{
    const int32_t n = tabs.GetCount();
    YStyles* style = GetScaledStyle();
    if (n == 0 || style == nullptr)
        return;
    const YRect saved = drawer.GetClip();
    // The hover state belongs to the whole control, but only the tab under the pointer may look
    // hovered.
    const uint8_t state = uint8_t(GetDrawState() & ~HoverBit);
    const bool ownType = Kind() == ControlKind::TabSet;
    if (!ownType) {
        const YColor color = drawer.GetColor(StyleColor::Shape);
        // Lowers the shape colour to roughly an eighth of its opacity for the backdrop: a full
        // alpha of 255 becomes (255 * 30 + 30) >> 8 = 30.
        const uint32_t alpha = ((color >> 24) * 30 + 30) >> 8;
        YRect fill = saved;
        drawer.FillRectangle(fill, (color & 0x00FFFFFFu) | (alpha << 24), BlendModeAlphaBlend);
    }
    const YPoint size =
        IsCollapsed() ? YPoint{GetCollapsedSize(LayoutAxis::X), GetCollapsedSize(LayoutAxis::Y)} : GetSize();
    const bool vertical = (tabFlags & Vertical) != 0 && (tabFlags & FitAllButtons) != 0;
    // Limits painting to the client area along the strip, which keeps scrolled tabs off the scroll
    // buttons, while the full thickness of the control is used across it.
    const YRect band = vertical ? YRect{0, GetClientArea().y0, size.x - 1, GetClientArea().y1}
                                : YRect{GetClientArea().x0, 0, GetClientArea().x1, size.y - 1};
    const int32_t selected = GetSelection();
    auto paintOne = [&](int32_t p) {
        YRect r = GetTabRect(p);
        YRect t = vertical ? YRect{0, r.y0, size.x - 1, r.y1} : YRect{r.x0, 0, r.x1, size.y - 1};
        // Tabs scrolled out of the band give an empty clip and are skipped before any style work.
        const YRect clip = IntersectRect(IntersectRect(t, band), saved);
        if (clip.IsEmpty())
            return;
        drawer.SetClip(clip);
        YTabItem* tab = GetTabAt(p);
        const bool isSelected = p == selected;
        if (ownType) {
            const YColor own = GetColorizeSetting();
            // A tab colour counts as set only with an alpha above 0: 0x00FF0000 is ignored,
            // 0x01FF0000 is used.
            const YColor custom = tab == nullptr ? 0 : isSelected ? tab->selectedColor : tab->unselectedColor;
            if (custom > 0xFFFFFFu)
                SetColorize(custom);
            // The style reports whether the text on this tab must be inverted. That has to be
            // known before PaintTab, which draws the text and adapts the tab's buttons to it.
            SetInvertedContent(style->PaintTabItem(this, drawer, t, ElementState::If(isSelected, ElementFlag::Selected))
                                   .inverted.value_or(GetSavedInvertedContent()));
            // Returns to the control's own colour, so that one tab's colour does not spread to the
            // next.
            SetColorize(own);
        } else if (isSelected) {
            const YColor fill = tab != nullptr && tab->selectedColor > 0xFFFFFFu ? tab->selectedColor
                                                                                 : drawer.GetColor(StyleColor::Shape);
            drawer.FillRectangle(t, fill, BlendModeAlphaBlend);
        }
        YRect content{ClampToInt32(int64_t(r.x0) + Metric(StyleMetric::TabSetLeftSize)), r.y0,
                      ClampToInt32(int64_t(r.x1) - Metric(StyleMetric::TabSetRightSize)), r.y1};
        // The tab's own controls (its enable switch) sit at its right end, beside the content.
        if (tab != nullptr && tab->container != nullptr && tab->container->IsVisible())
            content.x1 = std::max(content.x0, std::min(content.x1, tab->container->GetPosition().x - 1));
        PaintTab(drawer, p, content, uint8_t(p == hotTab ? state | HoverBit : state));
        drawer.SetClip(saved);
    };
    // The selected tab is painted last because neighbours overlap and it has to lie on top of
    // both.
    for (int32_t p = 0; p < n; ++p)
        if (p != selected)
            paintOne(p);
    paintOne(selected);
}

void YTabSet::PaintTab(YDrawer& drawer, int32_t position, const YRect& rect, uint8_t drawState)
{
    YTabItem* tab = GetTabAt(position);
    if (tab == nullptr)
        return;
    // A tab without a flag is never dimmed; one with a flag is dimmed while the flag is false.
    const YTextPainterPtr& painter =
        tab->enableFlag != nullptr && !*tab->enableFlag ? tab->dimmedContent : tab->content;
    if (!painter.IsEmpty() && !rect.IsEmpty()) {
        const uint8_t savedState = drawer.GetState();
        drawer.SetState(drawState);
        painter->Paint(painter, drawer, rect, nullptr, 255);
        drawer.SetState(savedState);
    }
    for (int32_t i = 0; i < tab->controls.GetCount(); ++i) {
        // Follows the inversion that Paint has just set for this tab, so the buttons remain
        // readable on its background.
        if (auto* button = dynamic_cast<YButton*>(tab->controls[i]))
            button->ForcedHighlight = GetInvertedContent() ? 1 : 0;
    }
}

// ----- input -----------------------------------------------------------------------------------

int32_t YTabSet::PreFilter(YControl* target, ControlMessage& message)
{
    // The base class has the first say. What it leaves is offered to the page of the selected tab,
    // so the shortcuts of pages that are not selected do not fire.
    if (int32_t filtered = YControl::PreFilter(target, message))
        return filtered;
    YTabItem* tab = GetTabAt(GetSelection());
    YControl* page = tab != nullptr ? tab->page : nullptr;
    if (page == nullptr)
        return 0;
    if (message.type == MessageKeyDown)
        return page->DispatchShortcut(message.key, message.keyState, YPoint{message.x, message.y}, false) ? 1 : 0;
    // The release only asks whether a shortcut exists and so belongs to the press before it;
    // dispatching here would run the shortcut twice.
    if (message.type == MessageKeyUp)
        return page->FindShortcut(message.key, message.keyState, false) ? 1 : 0;
    return 0;
}

void YTabSet::OnPress(ControlMessage& message, const YPoint& point)
{
    const int32_t p = TabAt(point);
    if (p >= 0) {
        YTabItem* tab = GetTabAt(p);
        // Ctrl toggles the page between the tab set and its own window. It returns before the drag
        // source is set, so such a press neither selects nor starts a drag.
        if ((message.keyState & keystate::Ctrl) != 0 && tab != nullptr && tab->page != nullptr) {
            if (tab->detached.control != nullptr)
                CloseTabWindow(p);
            else
                ShowTabInWindow(p);
            return;
        }
        SelectByUser(p);
        dragSource = p;
    }
    OnPointerMove(message, point);
}

void YTabSet::OnPointerMove(ControlMessage& message, const YPoint& point)
{
    const int32_t hit = TabAt(point);
    if (hit != hotTab) {
        hotTab = hit;
        Invalidate();
    }
    // Ends a drag whose button release never arrived here, for example because it happened
    // elsewhere. Touch moves are exempt, as they may carry no button state.
    if (dragSource >= 0 && message.type == MessagePointerMove &&
        (message.keyState & (keystate::LeftButton | keystate::RightButton)) == 0 && message.touchPoint == 0)
        dragSource = -1;
    if (dragSource < 0 || hotTab < 0 || dragSource == hotTab || displayOrder == nullptr || displayOrder->empty())
        return;
    const int32_t last = int32_t(displayOrder->size()) - 1;
    // Clamped to the order's own size, since the order may have fewer entries than there are tabs.
    const int32_t from = std::clamp(dragSource, 0, last);
    const int32_t to = std::clamp(hotTab, 0, last);
    const int32_t moved = (*displayOrder)[size_t(from)];
    // After the removal, inserting at the target puts the tab exactly at that position. Moving 0
    // to 2 turns {0, 1, 2, 3} into {1, 2, 3} and then into {1, 2, 0, 3}.
    displayOrder->erase(displayOrder->begin() + from);
    displayOrder->insert(displayOrder->begin() + to, moved);
    Invalidate();
    TabSetArgs args;
    args.sender = this;
    args.from = from;
    args.to = to;
    // Executed at once and not posted, so that listeners see the new order before the selection
    // changes.
    tabMovedEvent.ExecuteImmediately(args);
    // The drag goes on from the new place, so a long movement across several tabs becomes a series
    // of moves, and the selection follows the dragged tab.
    dragSource = to;
    SelectByUser(to);
}

int32_t YTabSet::OnMessage(ControlMessage& message)
{
    const YPoint origin = GetWindowOrigin();
    // Messages carry window coordinates, while the rectangles of the tabs are relative to this
    // control.
    const YPoint point{ClampToInt32(int64_t(message.x) - origin.x), ClampToInt32(int64_t(message.y) - origin.y)};
    switch (message.type) {
    case MessageLeftDoubleClick: {
        YTabItem* tab = GetTabAt(TabAt(point));
        // On a tab with a flag, a double click flips that flag. On any other tab it acts like a
        // normal press, so quick repeated clicks are not lost.
        if (tab != nullptr && tab->enableFlag != nullptr) {
            *tab->enableFlag = !*tab->enableFlag;
            NotifyTabEnableChanged(TabAt(point));
            return 1;
        }
        OnPress(message, point);
        return 1;
    }
    case MessageLeftDown: OnPress(message, point); return 1;
    case MessageRightDown: return 1;
    case MessageRightUp:
        // A scrolling strip may hide tabs, so the right button lists them all in a menu. A fitted
        // strip shows every tab and opens the page in a window instead, if that is allowed.
        if ((tabFlags & FitAllButtons) == 0) {
            ShowTabMenu();
            return 1;
        }
        if (ShowTabInWindow(TabAt(point)))
            return 1;
        return YControl::OnMessage(message);
    case MessageLeftUp:
    // Shared by the release and the loss of focus: both end a drag, and the base class still gets
    // the message.
    case MessageFocusLost: dragSource = -1; return YControl::OnMessage(message);
    case MessagePointerMove: OnPointerMove(message, point); return 1;
    case MessageKeyDown:
        if (message.key == vk::Right) {
            // The key counts as handled at the ends of the strip too, so it does not move on to
            // other controls there. Without tabs the comparison is 0 < -1 and nothing is selected.
            if (GetSelection() < tabs.GetCount() - 1)
                SelectByUser(GetSelection() + 1);
            return 1;
        }
        if (message.key == vk::Left) {
            if (tabs.GetCount() > 1 && GetSelection() > 0)
                SelectByUser(GetSelection() - 1);
            return 1;
        }
        return YControl::OnMessage(message);
    case MessageKeyUp:
        // Takes the release of the keys whose press was handled above.
        if (message.key == vk::Right || message.key == vk::Left)
            return 1;
        return YControl::OnMessage(message);
    default: return YControl::OnMessage(message);
    }
}

StdCursor YTabSet::GetCursorAt(const YPoint& point, StyleCursor*& cursor)
{
    const int32_t p = TabAt(point);
    if (p >= 0 && p != GetSelection()) {
        cursor = nullptr;
        return StdCursor::Link;
    }
    // Only the selected tab gets this far. It shows the move cursor if a display order exists,
    // because tabs cannot be rearranged without one.
    if (p >= 0 && displayOrder != nullptr) {
        cursor = nullptr;
        return StdCursor::Move;
    }
    return YControl::GetCursorAt(point, cursor);
}

void YTabSet::ShowTabMenu()
{
    if (GetGuiModule() == nullptr)
        return;  // no GUI to show a popup in
    auto* menu = new PopupMenu(this, YString("Menu"));
    MakeCurrentPopup(*menu);
    for (int32_t p = 0; p < tabs.GetCount(); ++p) {
        YTabItem* tab = GetTabAt(p);
        YTextPainterPtr shared = tab != nullptr ? tab->content : YTextPainterPtr();
        // The item's value is the display position, which OnTabMenuSelect hands to the selection.
        // A position without a tab still gets an entry, with an empty painter.
        menu->AddItem(new PopupListItem(shared, p));
    }
    menu->choiceEvent.Connect(this, &YTabSet::OnTabMenuSelect);
    menu->Open();
    menu->ShowModeless();
}

void YTabSet::OnTabMenuSelect(PopupChoiceArgs& args)
{
    // The range is checked before the value is narrowed to 32 bits.
    if (args.value < 0 || args.value >= tabs.GetCount())
        return;
    SetSelection(YValueBinding<int32_t>(int32_t(args.value)), false);
    // Posted even if the chosen tab was already selected. SetSelection would stay silent in that
    // case, which is why it is called without notification.
    ControlEventArgs changed;
    changed.sender = this;
    OnChangeEvent.Post(&GetGlobalEventDispatcher(), changed);
}

// ----- help and state --------------------------------------------------------------------------

void YTabSet::BuildHelpText(YElement& element)
{
    YControl::BuildHelpText(element);
    element.SetAttribute(YKey("controlname"), YVariant(YString(u"Tab-set")));
    element.SetAttribute(YKey("control"),
                         YVariant(YString(u"Tab-set is typically used wherever there is too much to edit, but not "
                                          u"enough space to display it all. It can be also used to switch between "
                                          u"possible alternatives.")));
    AddHelpItem(element, u"<control>Left mouse button</control> selects a tab.");
    AddHelpItem(element, u"<control>Ctrl + Left mouse button or Right mouse button</control> displays the whole tab "
                         u"in a pop-up window. This is not used for all sets of tabs, and helps to see several tabs "
                         u"at once.");
    AddHelpItem(element, u"<control>Left and Right arrows</control> select the neighbouring tab.");
    AddHelpItem(element, u"Click on one of the buttons on the border to scroll the control and show tabs that are "
                         u"currently invisible.");
}

bool YTabSet::SaveWindowState(YElement& node)
{
    YControl::SaveWindowState(node);
    // Stores the clamped display position, not the raw value of the variable.
    node.SetAttribute(YKey("selected"), YVariant(GetSelection()));
    return true;
}

void YTabSet::LoadWindowState(YElement& node)
{
    YControl::LoadWindowState(node);
    int32_t wanted = GetSelection();
    if (node.HasAttribute(YKey("selected")))
        wanted = node.GetAttribute().ToInt();
    // A state without the attribute keeps the current selection. A saved position that no longer
    // exists falls back to the last tab: 7 becomes 2 when there are three tabs. Listeners are not
    // notified.
    SetSelection(YValueBinding<int32_t>(Clamp(wanted)), false);
}
