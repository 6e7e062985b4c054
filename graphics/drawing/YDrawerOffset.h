#pragma once
// The offset drawers: a control paints in its own coordinates on a drawer that covers its whole
// window. Every call goes on to the target drawer (YDrawerForwarder); every position,
// rectangle and offset argument is moved by the origin offset (on the drawer's own copy, never
// the caller's) on the way; source positions and source rectangles are not moved. The size is
// the size override where it is not 0, else the target's size less the offset. The clip is
// moved both ways. AlignedTextOutDirect passes its rectangle unmoved (the shared
// AlignedTextOut has moved it already). The offset drawer catches nothing: the target's
// operations catch their own failures.
//
// YDrawerOffset passes the style services to its target; YControlDrawer answers them from its
// own style context, so the control being painted gets its own fonts, colours and state
// factors while the pixels go to the window's drawer. A YControlDrawer without a target (lent
// for measuring) answers only the style services; its drawing operations do nothing.
//
//     YControlDrawer drawer(&windowDrawer, YPoint{control.x, control.y}, context);
//     drawer.sizeOverrideWidth = control.width;

#include "graphics/drawing/DrawerStyleContext.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/drawing/YDrawerForwarder.h"

class YDrawerOffset : public YDrawerForwarder {
public:
    YDrawerOffset() { movesByOrigin = true; }
    YDrawerOffset(YDrawer* target, YPoint offset) : YDrawerForwarder(target)
    {
        originOffset = offset;
        movesByOrigin = true;
    }
    ~YDrawerOffset() override = default;

    int32_t GetWidth() override;
    int32_t GetHeight() override;
    YRect GetClip() override;
};

class YControlDrawer : public YDrawerOffset {
public:
    DrawerStyleContext context;

    YControlDrawer() = default;
    YControlDrawer(YDrawer* target, YPoint offset, const DrawerStyleContext& styleContext)
        : YDrawerOffset(target, offset), context(styleContext)
    {
    }

    YAlphaMask* GetStdIcon(StdIcon icon) override { return context.GetStdIcon(icon); }
    YBitmap* GetStdBitmap(int32_t index) override { return context.GetStdBitmap(index); }
    YFont* GetFont(StyleFont font) override { return context.GetFont(font); }
    YColor GetColor(StyleColor color) override { return context.GetColor(color); }
    YColor AdaptColor(YColor color) override { return context.AdaptColor(color); }
    int32_t GetMetric(StyleMetric metric) override { return context.GetMetric(metric); }
    int32_t ScaleX(int32_t length) override { return context.ScaleX(length); }
    int32_t ScaleY(int32_t length) override { return context.ScaleY(length); }
    uint8_t GetState() override { return context.GetState(); }
    void SetState(uint8_t state) override { context.SetState(state); }
};
