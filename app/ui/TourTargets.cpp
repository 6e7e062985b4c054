/*
 * Supplies the concrete elements of a guided tour and the builder calls that attach them to a
 * step. Targets answer which control to light, while the tab, scroll and expand elements also
 * change the window in Activate and undo that in Deactivate. Activate returns true only when it
 * made a change of its own to undo. Controls are looked up afresh through cells or the caption
 * panel, but undo data lives in the element itself, so the same element must receive both calls.
 */
#include "app/ui/TourTargets.h"

#include "controls/lists/YTabSet.h"
#include "controls/standard/ScrollerContainer.h"
#include "controls/standard/YScrollBar.h"

namespace {

// Shown with an area in its current collapsed state, itself and every control above it visible.
bool IsShown(YControl& control)
{
    const YPoint size = control.GetEffectiveSize();
    return size.x > 0 && size.y > 0 && control.IsShownInTree(true);
}

int32_t PositionOf(const YScrollBar* bar)
{
    // A scroller may lack a bar; it then counts as standing at 0, so before and after compare
    // equal on that axis.
    return bar != nullptr ? bar->GetScrollPosition() : 0;
}

void ScrollBack(YScrollBar* bar, int32_t position)
{
    if (bar != nullptr)
        bar->SetPosition(position, ChangeNotification::On);
}

}  // namespace

// ----- caption and control targets ----------------------------------------------------------------

YControl* YTourCaptionTarget::GetControl(YControl& window)
{
    return FindInCaptionPanel(window, name);
}

YControl* YTourCaptionTarget::GetControlToReveal(YControl& window)
{
    return FindInCaptionPanel(window, name);
}

YControl* YTourControlTarget::GetControl(YControl&)
{
    return cell.Get();
}

YControl* YTourControlTarget::GetControlToReveal(YControl&)
{
    return cell.Get();
}

// ----- tab page -----------------------------------------------------------------------------------

YControl* YTourTabPage::Page()
{
    YTabItem* item = tabItem.Get();
    return item != nullptr ? item->page : nullptr;
}

YControl* YTourTabPage::GetControl(YControl&)
{
    return Page();
}

YControl* YTourTabPage::GetControlToReveal(YControl&)
{
    return Page();
}

YControl* YTourTabPage::GetRevealedControl(YControl&)
{
    return Page();
}

bool YTourTabPage::CanActivate(YControl& window)
{
    YTabSet* tabs = tabSet.Get();
    // A tab set that sits in another window is refused, as is one whose cell or item cell is still
    // empty.
    return tabs != nullptr && tabItem.Get() != nullptr && tabs->GetWindowControl() == &window;
}

bool YTourTabPage::Activate(YControl& window)
{
    if (!CanActivate(window))
        return false;
    // The dereference relies on the check above having found the tab set non-null.
    return activation.Select(*tabSet.Get(), tabItem.Get());
}

void YTourTabPage::Deactivate(YControl&)
{
    // The remembered tab set is the one selected for the step, even when the field has changed.
    if (activation.GetTabSet() != nullptr)
        activation.Restore();
}

YRect YTourTabPage::GetHighlightRect(YControl&)
{
    YTabSet* tabs = tabSet.Get();
    YTabItem* item = tabItem.Get();
    if (tabs == nullptr || item == nullptr)
        return NoRect;
    return tabs->GetTabWindowRect(item);
}

// ----- scroll -------------------------------------------------------------------------------------

bool YTourScroll::Activate(YControl&)
{
    ScrollerContainer* container = scroller.Get();
    YControl* shown = control.Get();
    if (container == nullptr || shown == nullptr || !IsShown(*container) || !IsShown(*shown))
        return false;
    // Read before EnsureVisible, since afterwards the original positions can no longer be had from
    // the bars.
    const int32_t x = PositionOf(container->HorizontalBar);
    const int32_t y = PositionOf(container->VerticalBar);
    container->EnsureVisible(shown);
    // A repeated call still brings the control into view but keeps the first positions: a bar
    // moved from 0 to 700 and then to 900 goes back to 0, not to 700.
    if (applied)
        return false;
    // Nothing moved, so applied stays false and Deactivate will leave the bars alone.
    if (x == PositionOf(container->HorizontalBar) && y == PositionOf(container->VerticalBar))
        return false;
    applied = true;
    horizontal = x;
    vertical = y;
    return true;
}

void YTourScroll::Deactivate(YControl&)
{
    if (!applied)
        return;
    // Cleared before the scroller is looked up, so a scroller that is gone drops the stored
    // positions and a second Deactivate does nothing.
    applied = false;
    ScrollerContainer* container = scroller.Get();
    if (container == nullptr)
        return;
    ScrollBack(container->HorizontalBar, horizontal);
    ScrollBack(container->VerticalBar, vertical);
}

// ----- expand -------------------------------------------------------------------------------------

YControl* YTourExpand::GetControl(YControl&)
{
    YControl* container = cell.Get();
    // Narrower than GetControlToReveal, which hands out the control even while it is hidden or has
    // no area.
    return container != nullptr && IsShown(*container) ? container : nullptr;
}

YControl* YTourExpand::GetControlToReveal(YControl&)
{
    return cell.Get();
}

YControl* YTourExpand::GetRevealedControl(YControl&)
{
    return cell.Get();
}

bool YTourExpand::CanActivate(YControl& window)
{
    YControl* container = cell.Get();
    // A control that is already open is refused, so Expand is not called for it.
    return container != nullptr && container->IsCollapsed() && window.Contains(container);
}

bool YTourExpand::Activate(YControl& window)
{
    if (!CanActivate(window))
        return false;
    return activation.Expand(*cell.Get());
}

void YTourExpand::Deactivate(YControl& window)
{
    // The cell is not consulted here; what to collapse comes from the activation, even if the
    // field has changed since.
    activation.Collapse(window);
}

const void* YTourExpand::GetActivationKey(YControl&)
{
    // The control's address is the key, so separate elements in two steps that name the same
    // control have equal keys.
    return cell.Get();
}

// ----- the adders ---------------------------------------------------------------------------------

TourStepBuilder& TourStepBuilder::AddCaptionTarget(const YString& name)
{
    step.targets.push_back(std::make_unique<YTourCaptionTarget>(name));
    return *this;
}

TourStepBuilder& TourStepBuilder::AddTarget(TourCell<YControl> cell)
{
    // The cell is copied, but it still points at the caller's field, so that field must outlive
    // the step.
    step.targets.push_back(std::make_unique<YTourControlTarget>(cell));
    return *this;
}

TourStepBuilder& TourStepBuilder::ShowTab(TourCell<YTabSet> tabSet, TourCell<YTabItem> tabItem)
{
    // Activators are stored in call order; a scroll has no effect while its scroller is hidden, so
    // name the tab before the scroll.
    step.activators.push_back(std::make_unique<YTourTabPage>(tabSet, tabItem));
    return *this;
}

TourStepBuilder& TourStepBuilder::ScrollTo(TourCell<ScrollerContainer> scroller, TourCell<YControl> control)
{
    step.activators.push_back(std::make_unique<YTourScroll>(scroller, control));
    return *this;
}

TourStepBuilder& TourStepBuilder::Expand(TourCell<YControl> cell)
{
    step.activators.push_back(std::make_unique<YTourExpand>(cell));
    return *this;
}
