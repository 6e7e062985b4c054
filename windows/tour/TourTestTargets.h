#pragma once
// Tour targets for the tour's tests (header only, tests only): the kinds the application builds
// for its own tour, reduced to what the tests need: a control by reference with an optional extra
// rectangle, a tab to select, a container to expand, and a recorder of TourEnded.

#include <memory>

#include "controls/lists/YTabSet.h"
#include "windows/tour/TourActivations.h"
#include "windows/tour/YTour.h"

namespace tourtest {

// A control given by reference, with an optional highlight rectangle (window coordinates).
class ControlTarget : public YTourTarget {
public:
    explicit ControlTarget(YControl* control, YRect highlight = NoRect) : control(control), highlight(highlight) {}
    YControl* GetControl(YControl&) override { return control; }
    YControl* GetControlToReveal(YControl&) override { return control; }
    YRect GetHighlightRect(YControl&) override { return highlight; }

    YControl* control;
    YRect highlight;
};

// A tab of a tab set: selecting it reveals its page; the tab set is the activation key.
class TabTarget : public YTourTarget {
public:
    TabTarget(YTabSet* tabs, YTabItem* item) : tabs(tabs), item(item) {}
    YControl* GetRevealedControl(YControl&) override { return item->page; }
    bool CanActivate(YControl&) override { return true; }
    bool Activate(YControl&) override { return activation.Select(*tabs, item); }
    void Deactivate(YControl&) override { activation.Restore(); }
    const void* GetActivationKey(YControl&) override { return tabs; }
    YRect GetHighlightRect(YControl&) override { return tabs->GetTabWindowRect(item); }

    YTabSet* tabs;
    YTabItem* item;
    TabActivation activation;
};

// A collapsible container to expand; the container is the activation key.
class ExpandTarget : public YTourTarget {
public:
    explicit ExpandTarget(YControl* container) : container(container) {}
    YControl* GetRevealedControl(YControl&) override { return container; }
    bool CanActivate(YControl&) override { return true; }
    bool Activate(YControl&) override { return activation.Expand(*container); }
    void Deactivate(YControl& window) override { activation.Collapse(window); }
    const void* GetActivationKey(YControl&) override { return container; }

    YControl* container;
    ExpandActivation activation;
};

class EndRecorder : public YEventReceiver {
public:
    explicit EndRecorder(YTour& tour) { tour.TourEnded.Connect(this, &EndRecorder::OnEnded); }
    void OnEnded(TourEndedArgs& args)
    {
        ++count;
        completed = args.completed;
    }
    int32_t count = 0;
    bool completed = false;
};

}  // namespace tourtest
