#pragma once
// YVTracker: the vertical slider, for values with a vertical meaning: a track the style draws
// bottom (the minimum) to top (the maximum) with the value's text in a box below it, operated
// like a knob (vertical drags, wheel, keys, the right-click menu). A click in the value box
// edits the value as text. Only element nodes of type "vtracker" build it.
//
// The style places the value box (GetVTrackerRect) while the value box is shown, which the
// node's control turns on; without it no click edits by place.
//
// GUI thread only.

#include <cstdint>

#include "controls/values/YKnobBase.h"

class YVTracker : public YKnobBase {
public:
    // The least client height, in design units.
    static constexpr int32_t MinimalClientHeight = 80;

    // The knob-family value control without a value, then type "vtracker", a pressed state,
    // layout ratio 0 across, at least 80 units high, and the value box shown.
    YVTracker(YControl* parent, const YString& id);
    ~YVTracker() override;

    // Stretches horizontally only (as the slider family's flags say; the layout ratio keeps it
    // narrow).
    int32_t GetResizableFlags() override { return 1; }
    // The knob family's usage lines, then "controlname" and "control".
    void BuildHelpText(YElement& element) override;
    // Inside the style's value box (GetVTrackerRect), ends included.
    bool IsEditArea(const YPoint& point) override;
};
