#pragma once
// YLayout: the base of the layouts that place some of a control's children inside it (side,
// stack, grid, corner, overlay and absolute layouts). The owner control owns its ordered list of
// layouts and deletes them through the virtual destructor; a layout lists the controls it places
// (in placing order) and never owns them. A layout keeps no pointer to its owner: the owner is
// passed to Measure and Arrange.
//
//     auto* row = new YSideLayout(window, SideBottom);     // appended to window->Layouts
//     row->AddControl(ok);
//     row->AddControl(cancel);
//
// The owner's relayout calls MeasureMinimum of every layout in list order with the same
// accumulators; its arrange pass hands its client rectangle to the first layout's Arrange, what
// that one leaves to the second, and so on; what the last leaves is the client control's area.
// Layouts outside the frame come first, in list order, with the whole control.
//
// Rules: a control stands in at most one layout and at most once in it (callers insert only
// controls that no layout lists); its OwnerLayout names the layout that inserted it. Values read
// from element nodes are clamped to +-MaxLayoutNodeValue, so no sum of a layout's extents can
// overflow. Destruction never throws and leaves every listed control without an owning layout.

#include <cstdint>

#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/LinePlacement.h"
#include "core/YArray.h"
#include "graphics/base/DrawingTypes.h"
#include "graphics/drawing/StyleVocabulary.h"

class YControl;
class YElement;
class YKey;

// The largest magnitude of a geometry value read from a node (positions, sizes, ratios, borders,
// spaces): far beyond any screen, small enough that a layout's sums stay inside 32 bits.
constexpr int32_t MaxLayoutNodeValue = 100000;

// When the node has the attribute, its integer value (YVariant::ToInt), clamped to
// +-MaxLayoutNodeValue, is stored in value; otherwise value is left alone. Answers whether the
// attribute was there.
bool ReadLayoutNodeValue(YElement& node, const YKey& name, int32_t& value);

class YLayout {
public:
    // A layout without an owner (the corner layout's edge stacks): listed nowhere.
    YLayout() = default;
    // A layout appended to the owner's list of layouts; the owner deletes it.
    explicit YLayout(YControl* owner);
    YLayout(const YLayout&) = delete;
    YLayout& operator=(const YLayout&) = delete;
    // Every listed control leaves through the base removal (no owning layout afterwards).
    virtual ~YLayout();

    // The virtual operations, in their fixed order.
    // Reads "layoutspace", "deflayoutborderx" and "deflayoutbordery".
    virtual void LoadSettings(YElement& node);
    // The per-control settings of a control from its node; the base reads none.
    virtual void LoadChildSettings(YControl* control, YElement& node);
    // Appends the control, which becomes laid out by this layout; the default borders, when set,
    // become its layout borders.
    virtual void InsertControl(YControl* control);
    // Takes the first entry of the control out of the list; the control has no owning layout
    // afterwards, also when it was not listed.
    virtual void RemoveControl(YControl* control);
    // InsertControl, then the control's space becomes 0.
    virtual void AddControl(YControl* control);
    // The control is destroyed or moves to another parent: RemoveControl.
    virtual void DetachControl(YControl* control);
    virtual void SetCellSpan(YControl* control, int32_t span, bool advance);
    // Places the controls in the area; the rectangle left for the next layout.
    virtual YRect Arrange(YControl* owner, const YRect& area);
    virtual void Measure(YControl* owner, LayoutAccumulators& accumulators, const LayoutExtentQuery& query);
    // Measure with MinimumExtents.
    virtual void MeasureMinimum(YControl* owner, LayoutAccumulators& accumulators);
    // Measure with PreferredExtents.
    virtual void MeasurePreferred(YControl* owner, LayoutAccumulators& accumulators);
    // Bit 0 horizontally, bit 1 vertically resizable; the base answers 0.
    virtual int32_t GetResizableFlags();

    // AddControl, then the control moves from the end of the list to max(index, 0) when that
    // lies before the end.
    void InsertControlAt(int32_t index, YControl* control);
    // The layout gap: the style's "DefLayoutSpace" (of the first listed control's style) plus
    // the spacing, at least 0; 0 for an empty list.
    int32_t GetGap();
    // The listed controls as the line placement sees them.
    std::vector<LayoutItem*> GetItems() const;

    PtrArray<YControl> controls;  // not owned, in placing order
    int32_t spacing = 0;          // "layoutspace", added to the style's layout space
    int32_t defaultBorderX = -1;  // "deflayoutborderx"; -1: none
    int32_t defaultBorderY = -1;  // "deflayoutbordery"
    // Arranged before the others against the whole control, outside its frame: the style frames
    // and the client area take only what such layouts leave (a button row under a list's rows).
    bool outsideFrame = false;

protected:
    // The base removal, which the destructor uses whatever the kind.
    void RemoveListed(YControl* control);
    // The style metric of the first listed control's style (0 without a list or a style).
    int32_t GetFirstStyleMetric(StyleMetric metric);
};
