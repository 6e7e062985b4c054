#pragma once
// YLayout: the base of the layouts that place some of a control's children inside it (side,
// stack, grid, corner, overlay and absolute layouts). The owner control owns its ordered list of
// layouts and deletes them through the virtual destructor; a layout lists the controls it places
// (in placing order) and never owns them. The owner is passed to Measure and Arrange.
//
// The owner's relayout calls MeasureMinimum of every layout in list order with the same
// accumulators; its arrange pass hands its client rectangle to the first layout's Arrange, what
// that one leaves to the second, and so on; what the last leaves is the client control's area.

#include <cstdint>

#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/LinePlacement.h"
#include "core/YArray.h"
#include "graphics/drawing/DrawingTypes.h"

class YControl;
class YElement;

class YLayout {
public:
    YLayout() = default;
    YLayout(const YLayout&) = delete;
    YLayout& operator=(const YLayout&) = delete;
    virtual ~YLayout() = default;

    // The virtual operations, in their fixed order.
    virtual void LoadSettings(YElement& node) = 0;
    virtual void LoadChildSettings(YControl* control, YElement& node) = 0;
    virtual void InsertControl(YControl* control) = 0;
    // Takes the control out of the list; its owner layout is cleared.
    virtual void RemoveControl(YControl* control) = 0;
    virtual void AddControl(YControl* control) = 0;
    virtual void DetachControl(YControl* control) = 0;
    virtual void SetCellSpan(YControl* control, int32_t span, bool advance) = 0;
    // Places the controls in the area; the rectangle left for the next layout.
    virtual YRect Arrange(YControl* owner, const YRect& area) = 0;
    virtual void Measure(YControl* owner, LayoutAccumulators& accumulators, const LayoutExtentQuery& query) = 0;
    virtual void MeasureMinimum(YControl* owner, LayoutAccumulators& accumulators) = 0;
    virtual void MeasurePreferred(YControl* owner, LayoutAccumulators& accumulators) = 0;
    // Bit 0 horizontally, bit 1 vertically resizable.
    virtual int32_t GetResizableFlags() = 0;

    // AddControl, then the control moves from the end of the list to max(index, 0) when that
    // lies before the end.
    void InsertControlAt(int32_t index, YControl* control);

    PtrArray<YControl> controls;  // not owned, in placing order
    int32_t spacing = 0;          // "layoutspace", added to the style's layout space
    int32_t defaultBorderX = -1;  // "deflayoutborderx"; -1: none
    int32_t defaultBorderY = -1;  // "deflayoutbordery"
};
