#pragma once
// The main window's tour elements on the tour engine's YTourTarget, and the chained adders that
// fill a step with them.
//
//     TourStepBuilder(*tour.AddStep(title, text))
//         .ShowTab(&tabSet, &settingsTab)
//         .ScrollTo(&settingsPage, &vstCheck)
//         .AddTarget(&vstFolderSelector)
//         .AddCaptionTarget(YString("Tour"));
//
// Every element holds the address of a window field (a cell) and reads it at each call, so a step
// may name controls that are made after the tour was built, and an empty field is simply no
// control. The kinds:
// - YTourCaptionTarget: the control of that name in the window's caption panel.
// - YTourControlTarget: the control in the cell.
// - YTourTabPage: the page of a tab item; selects its tab for the step (the first change is
//   remembered and undone when the tour ends) and lights the tab's header.
// - YTourScroll: scrolls a scroller so that a control is in view; the positions before come back
//   when the tour ends.
// - YTourExpand: expands a collapsed control for the steps that name it and collapses it again
//   once a step no longer does (the control is its activation key).
// Targets go to the step's targets, the tab, scroll and expand preparations to its activators.
// GUI thread only.

#include <cstdint>
#include <memory>
#include <type_traits>

#include "controls/YControl.h"
#include "core/YString.h"
#include "windows/tour/TourActivations.h"
#include "windows/tour/YTour.h"

class ScrollerContainer;
class YTabItem;
class YTabSet;

// The address of a field that holds a pointer to a T (or to a class derived from T), read at
// each Get; a null address reads as null.
template <class T>
class TourCell {
public:
    TourCell() = default;
    template <class U>
    requires std::is_convertible_v<U*, T*> TourCell(U* const* field)
        : field(field), read([](const void* f) -> T* { return *static_cast<U* const*>(f); })
    {
    }
    T* Get() const { return field != nullptr ? read(field) : nullptr; }

private:
    const void* field = nullptr;
    T* (*read)(const void*) = nullptr;
};

class YTourCaptionTarget : public YTourTarget {
public:
    explicit YTourCaptionTarget(const YString& name) : name(name) {}
    YControl* GetControl(YControl& window) override;
    YControl* GetControlToReveal(YControl& window) override;

private:
    YString name;
};

class YTourControlTarget : public YTourTarget {
public:
    explicit YTourControlTarget(TourCell<YControl> cell) : cell(cell) {}
    YControl* GetControl(YControl& window) override;
    YControl* GetControlToReveal(YControl& window) override;

private:
    TourCell<YControl> cell;
};

class YTourTabPage : public YTourTarget {
public:
    YTourTabPage(TourCell<YTabSet> tabSet, TourCell<YTabItem> tabItem) : tabSet(tabSet), tabItem(tabItem) {}
    YControl* GetControl(YControl& window) override;
    YControl* GetControlToReveal(YControl& window) override;
    YControl* GetRevealedControl(YControl& window) override;
    // The tab set and the item exist and the tab set lies in the window.
    bool CanActivate(YControl& window) override;
    bool Activate(YControl& window) override;
    void Deactivate(YControl& window) override;
    YRect GetHighlightRect(YControl& window) override;

private:
    YControl* Page();

    TourCell<YTabSet> tabSet;
    TourCell<YTabItem> tabItem;
    TabActivation activation;
};

class YTourScroll : public YTourTarget {
public:
    YTourScroll(TourCell<ScrollerContainer> scroller, TourCell<YControl> control) : scroller(scroller), control(control)
    {
    }
    // With the scroller and the control shown: scrolls the control into view; true only the
    // first time that this moved a bar (the positions before are kept for Deactivate).
    bool Activate(YControl& window) override;
    void Deactivate(YControl& window) override;

private:
    TourCell<ScrollerContainer> scroller;
    TourCell<YControl> control;
    bool applied = false;
    int32_t horizontal = 0;
    int32_t vertical = 0;
};

class YTourExpand : public YTourTarget {
public:
    explicit YTourExpand(TourCell<YControl> cell) : cell(cell) {}
    // The control while it is shown.
    YControl* GetControl(YControl& window) override;
    YControl* GetControlToReveal(YControl& window) override;
    YControl* GetRevealedControl(YControl& window) override;
    // The control exists, is collapsed and lies in the window.
    bool CanActivate(YControl& window) override;
    bool Activate(YControl& window) override;
    void Deactivate(YControl& window) override;
    const void* GetActivationKey(YControl& window) override;

private:
    TourCell<YControl> cell;
    ExpandActivation activation;
};

// The chained adders over one step of the engine.
class TourStepBuilder {
public:
    explicit TourStepBuilder(YTourStep& step) : step(step) {}

    TourStepBuilder& AddCaptionTarget(const YString& name);
    TourStepBuilder& AddTarget(TourCell<YControl> cell);
    TourStepBuilder& ShowTab(TourCell<YTabSet> tabSet, TourCell<YTabItem> tabItem);
    TourStepBuilder& ScrollTo(TourCell<ScrollerContainer> scroller, TourCell<YControl> control);
    TourStepBuilder& Expand(TourCell<YControl> cell);

    YTourStep& Step() { return step; }

private:
    YTourStep& step;
};
