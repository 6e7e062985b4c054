#pragma once
// TestStyle: a complete, header-only style for the control core's tests. No borders, no captions
// and no resources: "DefLayoutSpace" 1 and "DefGridLayoutSpace" 8 (adjusted and scaled by the
// styles' rules), every other metric 0, a settable scale applied by the styles' rounding rule
// (ScaleLength), and PaintControl filling the control's rectangle with a colour derived from its
// id inside a one-pixel frame of a darker colour, so that a captured window can be compared with
// an image computed from the controls' rectangles.
//
//     TestStyle style;
//     style.scale = 1.5;
//     window->SetWindowStyle(&style);

#include <cstdint>

#include "controls/YControl.h"
#include "controls/YStyles.h"
#include "core/YException.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/software/BlendRules.h"
#include "io/YMemoryResourceLibrary.h"

class TestStyle : public YStyles {
public:
    double scale = 1.0;
    int32_t paintCalls = 0;

    // The fill colour of a control with the id (opaque).
    static YColor FillColorForId(const YString& id)
    {
        uint32_t h = 2166136261u;
        for (int32_t i = 0; i < id.Length(); ++i)
            h = (h ^ uint32_t(id[i])) * 16777619u;
        return 0xFF000000u | (h & 0x00FFFFFFu);
    }
    // The frame colour: the fill colour at half brightness.
    static YColor FrameColorForId(const YString& id) { return 0xFF000000u | ((FillColorForId(id) >> 1) & 0x007F7F7Fu); }

    StyleDescription GetDescription() override
    {
        StyleDescription description;
        description.available = true;
        description.name = "TestStyle";
        return description;
    }
    void LoadPackage(YStream&) override {}
    void SetPackage(std::unique_ptr<YMemoryResourceLibrary>) override {}
    void SavePackage(YStream&) override {}
    GuiStyle* Clone() override { return new TestStyle(); }

    YAlphaMask* GetStdIcon(StdIcon, YControl*, uint8_t) override { return nullptr; }
    YBitmap* GetStdBitmap(int32_t, YControl*, uint8_t) override { return nullptr; }
    YFont* GetFont(StyleFont, YControl*, uint8_t) override { return nullptr; }
    StyleCursor* GetCursor(StdCursor, GuiControl*) override { return nullptr; }
    YColor GetColor(StyleColor, YControl*, uint8_t) override { return 0xFF000000u; }
    int32_t GetMetric(StyleMetric id) override
    {
        if (id == StyleMetric::DefLayoutSpace)
            return 1 + ScaleX(2) - 2;
        if (id == StyleMetric::DefGridLayoutSpace)
            return ScaleX(8);
        return 0;
    }
    int32_t ScaleX(int32_t length) override { return ScaleLength(scale, length); }
    int32_t ScaleY(int32_t length) override { return ScaleLength(scale, length); }
    double GetScale() override { return scale; }

    void AdjustRectForCaption(YControl*, YRect&) override {}
    int32_t AddBorders(YControl*, bool, int32_t length) override { return length; }
    int32_t RemoveBorders(YControl*, bool, int32_t length) override { return length; }
    void GetContentRects(YControl* control, YRect& frame, YRect& content) override
    {
        YPoint size = control->GetEffectiveSize();
        frame = YRect{0, 0, size.x - 1, size.y - 1};
        content = frame;
    }
    bool IsInCaption(YControl*, const YPoint&) override { return false; }
    YPoint GetBorderOverhang(YControl*) override { return YPoint{0, 0}; }
    YPoint GetCaptionSize(YControl*) override { return YPoint{0, 0}; }
    void ResetWindowHeight(YControl* window) override
    {
        window->StoreSize(YPoint{window->GetSize().x, 0});
        window->SetMinimalSize(LayoutAxis::Y, 0);
    }
    YControl* GetCaptionItemButton(YControlAttachment*) override { return nullptr; }
    YPoint GetOuterSize(YControl*, const YPoint& contentSize, bool) override { return contentSize; }
    bool CreateCaptionControls(YControl*) override { return false; }
    int32_t ReservedQuery() override { return 0; }
    ControlPaint PaintControl(YControl* control, const ControlElement&, YDrawer& drawer) override
    {
        ++paintCalls;
        YPoint size = control->GetEffectiveSize();
        if (size.x <= 0 || size.y <= 0)
            return {};
        YRect fill{0, 0, size.x - 1, size.y - 1};
        drawer.FillRectangle(fill, FillColorForId(control->GetId()), BlendModeCopy);
        YRect frame{0, 0, size.x - 1, size.y - 1};
        drawer.Rectangle(frame, FrameColorForId(control->GetId()), BlendModeCopy);
        return {};
    }
    void RemoveCaptionControls(YControl*) override {}

    TrackSpan GetTrackerSpan(YControl*) override { return {}; }
    YRect GetTrackerRect(YControl*) override { return NoRect; }
    YRect GetVTrackerRect(YControl*) override { return NoRect; }
    ScrollBarHit HitTestScrollBar(const ScrollBarElement&, int64_t) override { return {}; }
    void PaintCheckIcon(YControl*, YDrawer&, int32_t, const YRect&) override {}
    ItemPaint PaintListItem(YControl*, YDrawer&, const YRect&, ElementState) override { return {}; }
    void PaintTreeExpander(YControl*, YDrawer&, const YRect&, int32_t, int32_t, ElementState) override {}
    void PaintTreeLine(YControl*, YDrawer&, int32_t, int32_t, int32_t, int32_t) override {}
    ItemPaint PaintTabItem(YControl*, YDrawer&, const YRect&, ElementState) override { return {}; }
    ItemPaint PaintMenuBarItem(YControl*, YDrawer&, const YRect&, ElementState) override { return {}; }
    void PaintSplitter(YControl*, YDrawer&, const YRect&, int32_t, ElementState) override {}
};
