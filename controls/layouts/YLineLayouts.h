#pragma once
// The side layout (a strip taken from one side of the remaining area, its controls lined up
// along it) and the stack layout (one line of controls over the whole remaining area, leaving
// nothing to the layouts after it). Both place their list through the line placement.
//
//     auto* buttons = new YSideLayout(window, SideBottom);
//     buttons->reverseOrder = true;                 // the first control at the right end
//     auto* column = new YStackLayout(panel, StackVertical);
//
// Errors: a side layout with a side code outside 0 to 3 and at least one control throws
// YException from Arrange and Measure.

#include <cstdint>

#include "controls/YLayout.h"

class YSideLayout : public YLayout {
public:
    // Side 0 left, 1 right, 2 top, 3 bottom (SideLeft ...).
    YSideLayout(YControl* owner, int32_t side);

    // "space": the control's extra room after it.
    void LoadChildSettings(YControl* control, YElement& node) override;
    YRect Arrange(YControl* owner, const YRect& area) override;
    void Measure(YControl* owner, LayoutAccumulators& accumulators, const LayoutExtentQuery& query) override;
    // A lone visible plastic control first gets its minimal extent across the strip from the
    // owner's scaled minimal client size.
    void MeasureMinimum(YControl* owner, LayoutAccumulators& accumulators) override;
    int32_t GetResizableFlags() override;

    bool reverseOrder = false;  // place from the last entry, from the far end; set by code only
    int32_t side;
};

class YStackLayout : public YLayout {
public:
    // Orientation 0 horizontal (a row), 1 vertical (a column) (StackHorizontal, StackVertical).
    YStackLayout(YControl* owner, int32_t orientation);

    // "space": the control's extra room after it.
    void LoadChildSettings(YControl* control, YElement& node) override;
    YRect Arrange(YControl* owner, const YRect& area) override;
    void Measure(YControl* owner, LayoutAccumulators& accumulators, const LayoutExtentQuery& query) override;
    int32_t GetResizableFlags() override;

    bool reverseOrder = false;  // place from the last entry, from the far end; set by code only
    int32_t orientation;
};

// The control's space from the node's "space" (clamped), when the node has it: the per-control
// setting of side and stack layouts.
void LoadLineChildSettings(YControl* control, YElement& node);
