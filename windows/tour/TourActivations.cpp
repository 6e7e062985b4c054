/*
 * Switches tabs and expands containers for a tour step and takes the change back afterwards.
 * Select and Expand return true when they start remembering something, which tells the caller to
 * undo it later with Restore or Collapse. Both undo calls forget what was remembered, so a
 * repeated call does nothing.
 */
#include "windows/tour/TourActivations.h"

#include <algorithm>

#include "controls/YControl.h"
#include "controls/lists/YTabSet.h"

namespace {

// The display position of the item among the tab set's tabs, -1 when it is none of them.
int32_t PositionOf(const YTabSet& tabs, const YTabItem* item)
{
    for (int32_t p = 0; p < tabs.GetTabCount(); ++p)
        if (tabs.GetTabAt(p) == item)
            return p;
    return -1;
}

void SetOwnCollapsed(YControl& container, bool collapsed)
{
    CollapsedBinding request;
    request.own = collapsed;
    request.value = &request.own;
    request.set = true;
    container.SetCollapsedSource(request);
}

}  // namespace

bool TabActivation::Select(YTabSet& tabs, const YTabItem* item)
{
    const int32_t position = item != nullptr ? PositionOf(tabs, item) : -1;
    if (position < 0)
        return false;
    const int32_t selected = tabs.GetSelection();
    if (position == selected)
        return false;
    tabs.SetSelection(YValueBinding<int32_t>(position), false);
    // The selection is read back, because only a real change counts. A second change keeps the
    // first memory: going from tab 0 to 2 and then to 1, Restore returns to 0.
    if (tabs.GetSelection() == selected || tabSet != nullptr)
        return false;
    tabSet = &tabs;
    previous = selected;
    return true;
}

void TabActivation::Restore()
{
    if (tabSet != nullptr && previous >= 0 && tabSet->GetSelection() != previous)
        tabSet->SetSelection(YValueBinding<int32_t>(previous), false);
    tabSet = nullptr;
    previous = -1;
}

bool ExpandActivation::Expand(YControl& target)
{
    SetOwnCollapsed(target, false);
    if (container != nullptr)
        return false;
    container = &target;
    return true;
}

void ExpandActivation::Collapse(YControl& window)
{
    YControl* remembered = container;
    // Forgotten before the checks, so the early return leaves nothing remembered either.
    container = nullptr;
    if (remembered == nullptr || !window.Contains(remembered))
        return;
    if (!remembered->IsCollapsed())
        SetOwnCollapsed(*remembered, true);
}

YControl* FindInCaptionPanel(YControl& window, const YString& name)
{
    for (int32_t i = 0; i < window.GetChildren().GetCount(); ++i) {
        YControl* child = window.GetChildren()[i];
        if (child->GetId().EqualsNoCase(YString("CaptionPanel")))
            return child->FindById(name);
    }
    return nullptr;
}
