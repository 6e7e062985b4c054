#include "gui/WindowPainter.h"

#include <algorithm>

#include "core/ScopeGuard.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/DrawerClipGuard.h"
#include "graphics/drawing/DrawerStyle.h"
#include "graphics/drawing/YDrawerOffset.h"
#include "graphics/software/SoftwareRoundRect.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/WindowSystem.h"

namespace {

constexpr YColor OpaqueBlack = 0xFF000000u;

bool Overlap(const YRect& a, const YRect& b)
{
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// The size a control paints at: collapsed, the larger width by the collapsed height.
YPoint PaintingSize(GuiControl* control)
{
    if (control->IsCollapsed())
        return YPoint{std::max(control->GetWidth(), control->GetCollapsedWidth()), control->GetCollapsedHeight()};
    return YPoint{control->GetWidth(), control->GetHeight()};
}

// A window's style at the window's display scale.
DrawerStyle* ScaledStyleOf(GuiControl* window)
{
    DrawerStyle* style = window != nullptr ? window->GetWindowStyle() : nullptr;
    return style != nullptr ? style->GetScaledStyle(window->GetWindowControl()) : nullptr;
}

// The style context of a control: the control, its draw state and its window's scaled style.
DrawerStyleContext StyleContextWith(GuiControl* control, DrawerStyle* scaledStyle)
{
    DrawerStyleContext context;
    context.control = control->GetControl();
    context.state = control->GetDrawState();
    context.style = scaledStyle;
    return context;
}

}  // namespace

DrawerStyleContext StyleContextOf(GuiControl* control)
{
    return StyleContextWith(control, ScaledStyleOf(control->GetWindow()));
}

void PaintWithBackground(GuiControl* control, YDrawer& drawer)
{
    if (control->PaintBackground(drawer) && !control->IsCollapsed())
        control->Paint(drawer);
}

namespace {

YDrawer* WindowDrawerOf(GuiControl* window)
{
    YWindows* windows = GetGuiObject();
    if (windows == nullptr || windows->GetWindowSystem() == nullptr)
        return nullptr;
    return windows->GetWindowSystem()->GetWindowDrawer(window);
}

// A window without a parent: it paints over its own layer, which nothing clears.
bool IsTopLevelWindow(GuiControl* control)
{
    return control->GetParent() == nullptr && control->GetControlType() == ControlKind::Window;
}

// The nearest ancestor that paints itself, with the control's offset in it.
GuiControl* PaintingAncestor(GuiControl* control, YPoint& offset)
{
    offset = YPoint{0, 0};
    GuiControl* current = control;
    for (GuiControl* parent = control->GetParent(); parent != nullptr; parent = parent->GetParent()) {
        YPoint step = current->GetOffsetInParent();
        offset.x += step.x;
        offset.y += step.y;
        if (parent->GetControlType() != ControlKind::Empty)
            return parent;
        current = parent;
    }
    return nullptr;
}

}  // namespace

// --- both painters -----------------------------------------------------------------------------

void YWindowPainter::ReleaseDrawer(GuiControl*, YDrawer* drawer)
{
    delete drawer;
}

bool YWindowPainter::MergeDirty(GuiControl* control, const YRect& rect)
{
    const YRect dirty = control->GetDirtyRect();
    if (RectContains(dirty, rect))
        return false;
    control->SetDirtyRect(BoundingRect(dirty, rect));
    control->SetDirty(true);
    return true;
}

void YWindowPainter::PaintControlOverlay(GuiControl* window, const YRect& rect)
{
    GuiWindowOverlay* overlay = window->GetOverlay();
    if (overlay == nullptr || rect.IsEmpty())
        return;
    YDrawer* drawer = WindowDrawerOf(window);
    if (drawer == nullptr)
        return;
    YControlDrawer offset(drawer, YPoint{0, 0}, StyleContextOf(window));
    const DrawerClipGuard clip(*drawer, rect, ClipMode::Replace);
    overlay->Paint(window, offset, rect);
}

// --- the software painter ----------------------------------------------------------------------

YSoftwareWindowPainter::YSoftwareWindowPainter()
{
    firstOption = false;
    clearWindows = true;
}

bool YSoftwareWindowPainter::InvalidateRect(GuiControl* control, const YRect& rect)
{
    if (!MergeDirty(control, rect))
        return false;
    if (control->GetControlType() != ControlKind::Empty)
        return true;
    YPoint offset;
    GuiControl* ancestor = PaintingAncestor(control, offset);
    if (ancestor == nullptr)
        return true;
    YRect moved = IntersectRect(MovedRect(rect, offset), ancestor->GetVisibleRect());
    if (!RectContains(ancestor->GetDirtyRect(), moved))
        MergeDirty(ancestor, moved);
    return true;
}

namespace {

// A layer and the part of it that is out of date: a control painted straight onto its window's
// drawer leaves its layer as it was there, and a new or re-sized layer of a control in a window
// holds nothing yet. A child painted straight onto the drawer in the same pass as a top-level
// window first takes the window's pixels beneath it from the drawer into the window's layer;
// any other part a child reads is painted into the layer then. The parts made up to date so are
// kept in fresh.
class PaintLayer final : public YBitmap {
public:
    void MarkStale(const YRect& rect)
    {
        stale = BoundingRect(stale, rect);
        std::erase_if(fresh, [&](const YRect& part) { return Overlap(part, rect); });
    }
    void Forget()
    {
        stale = NoRect;
        fresh.clear();
    }
    bool UpToDate(const YRect& part) const
    {
        return !Overlap(part, stale) ||
               std::any_of(fresh.begin(), fresh.end(), [&](const YRect& kept) { return RectContains(kept, part); });
    }
    void Keep(const YRect& part)
    {
        if (RectContains(part, stale)) {
            Forget();
            return;
        }
        if (fresh.size() >= MaxFresh)
            fresh.clear();  // those parts are painted again when read
        fresh.push_back(part);
    }

    YRect stale = NoRect;
    std::vector<YRect> fresh;  // parts of stale that are up to date

private:
    static constexpr size_t MaxFresh = 1024;
};

// A control's layer, if it has one (every layer is a PaintLayer: only EnsurePaintLayer makes them).
PaintLayer* LayerOf(GuiControl* control)
{
    HashSetSlot* slot = control->GetTaggedData().Find(LayerBitmapTag);
    return slot != nullptr ? static_cast<PaintLayer*>(static_cast<YBitmap*>(static_cast<YOwnedObject*>(slot->pointer)))
                           : nullptr;
}

PaintLayer& EnsurePaintLayer(GuiControl* control)
{
    const YPoint size = PaintingSize(control);
    const YRect whole{0, 0, size.x - 1, size.y - 1};
    PaintLayer* layer = LayerOf(control);
    bool newPixels = true;
    if (layer == nullptr) {
        layer = new PaintLayer();
        control->GetTaggedData().Insert(LayerBitmapTag,
                                        HashSetValue{AttachmentObjectKind, static_cast<YOwnedObject*>(layer), 1});
        layer->SetSizeAsDIBSection(size.x, size.y);
        layer->FillRect(whole, OpaqueBlack);
    } else {
        newPixels = layer->width != size.x || layer->height != size.y;
        if (newPixels)
            layer->Forget();
        layer->SetSizeAsDIBSection(size.x, size.y);
    }
    if (newPixels && !IsTopLevelWindow(control))
        layer->MarkStale(whole);
    return *layer;
}

}  // namespace

YBitmap& EnsureLayerBitmap(GuiControl* control)
{
    return EnsurePaintLayer(control);
}

namespace {

YRect WholeOf(const YPoint& size)
{
    return YRect{0, 0, size.x - 1, size.y - 1};
}

// The bitmap a drawer draws into, if it is a bitmap drawer.
YBitmap* BitmapOf(YDrawer* drawer)
{
    auto* bitmapDrawer = dynamic_cast<YDrawerToYBitmap*>(drawer);
    return bitmapDrawer != nullptr ? bitmapDrawer->DrawTarget() : nullptr;
}

// The drawer's bitmap when it holds the rectangle whole, else null.
YBitmap* BitmapHolding(YDrawer& drawer, const YRect& rect)
{
    YBitmap* bitmap = BitmapOf(&drawer);
    return bitmap != nullptr && RectContains(WholeOf(YPoint{bitmap->width, bitmap->height}), rect) ? bitmap : nullptr;
}

// The drawer of a control painted straight onto its window's drawer, answering as a drawer on
// the control's own layer would: its size is the control's painting size, and a clip the control
// sets is clamped into that size and reported so. The window's drawer clips further to the
// rectangle being painted, which is all of the layer that would have been copied out.
class LayerlessDrawer final : public YControlDrawer {
public:
    LayerlessDrawer(YDrawer* window, YPoint origin, const DrawerStyleContext& context, YPoint size, const YRect& limit)
        : YControlDrawer(window, origin, context), size(size), limit(limit)
    {
        sizeOverrideWidth = size.x;
        sizeOverrideHeight = size.y;
    }

    YRect GetClip() override { return clip; }
    void SetClip(const YRect& rect) override
    {
        clip = IntersectRect(rect, WholeOf(size));
        YControlDrawer::SetClip(IntersectRect(clip, limit));
    }

private:
    YPoint size;
    YRect limit;  // the painted rectangle within the window drawer's clip
    YRect clip = NoRect;
};

// Copies the pixels of the part, which lies inside both bitmaps, between them, row by row (the
// parts are mostly thin: a border's columns).
void CopyPart(YBitmap& to, const YRect& part, const YBitmap& from, YPoint at)
{
    const int32_t width = part.x1 - part.x0 + 1;
    if (width == 1) {  // a column: no call a row
        for (int32_t y = part.y0; y <= part.y1; ++y)
            to.Row(y)[part.x0] = from.Row(at.y + y - part.y0)[at.x];
    } else {
        for (int32_t y = part.y0; y <= part.y1; ++y)
            std::copy_n(from.Row(at.y + y - part.y0) + at.x, width, to.Row(y) + part.x0);
    }
    to.SetModified();
}

// The drawer of a top-level window, which paints over its own layer: its pixels depend on that
// layer only where its paint lets them show through. Nothing shows through where its first
// drawing operation is a storing fill (a copy, or an opaque blend, of a rectangle or of the rows
// of a rounded one between its corners). When that fill meets the
// rectangle being painted, the paint goes straight onto the window's drawer, answering as a
// LayerlessDrawer does: the rest of the rectangle (a frame's border, say) first takes the
// layer's pixels there, and gives them back after the paint (KeepRing), and the layer is marked
// out of date where the fill stored. Any other first operation, and a paint without a window
// bitmap, goes into the layer as before (the layer's drawer then answers the clip). Until the
// first operation the paint may only measure and clip.
//
// A control in a window paints through one the same way over its ancestor's layer, always onto
// the window's drawer: the part of the rectangle its first fill leaves (all of it without one,
// or when it draws nothing) takes the ancestor's pixels from that layer first (Finish).
class WindowLayerDrawer final : public YControlDrawer {
public:
    // window and windowBitmap: the window's drawer and its bitmap, whose clip holds the
    // rectangle; both null for a paint into the layer.
    WindowLayerDrawer(YDrawer* window, YBitmap* windowBitmap, YDrawerToYBitmap& layerDrawer, PaintLayer* layer,
                      const DrawerStyleContext& context, YPoint size, const YRect& rect)
        : YControlDrawer(window, YPoint{0, 0}, context), windowBitmap(windowBitmap), layerDrawer(&layerDrawer),
          layer(layer), beneath(layer), size(size), rect(rect), requested(rect),
          clip(IntersectRect(rect, WholeOf(size)))
    {
        sizeOverrideWidth = size.x;
        sizeOverrideHeight = size.y;
        callsBeforeDrawing = true;
        if (window == nullptr || windowBitmap == nullptr || layer == nullptr)
            IntoLayer();
        else
            window->SetClip(IntersectRect(clip, rect));
    }
    // A control at origin in the window, over its ancestor's layer below, the rectangle at
    // belowOffset in it; the window drawer's clip and its bitmap hold the rectangle at origin.
    WindowLayerDrawer(YDrawer* window, YBitmap* windowBitmap, YPoint origin, const YBitmap& below, YPoint belowOffset,
                      const DrawerStyleContext& context, YPoint size, const YRect& rect)
        : YControlDrawer(window, origin, context), windowBitmap(windowBitmap), beneath(&below), at(origin),
          beneathOffset(belowOffset), size(size), rect(rect), requested(rect), clip(IntersectRect(rect, WholeOf(size)))
    {
        sizeOverrideWidth = size.x;
        sizeOverrideHeight = size.y;
        callsBeforeDrawing = true;
        YControlDrawer::SetClip(IntersectRect(clip, rect));
    }

    // After the paint of a control over its ancestor's layer that drew nothing: the ancestor's
    // pixels onto the window's drawer.
    void Finish()
    {
        if (decided || layer != nullptr)
            return;
        decided = true;
        callsBeforeDrawing = false;
        target = Target::Window;
        TakeBeneath(rect);
    }

    // Whether the paint went onto the window's drawer, and whether its first operation stored
    // the whole rectangle (false while it drew nothing).
    bool OnWindow() const { return target == Target::Window; }
    bool Covered() const { return covered; }

    // After a paint onto the window's drawer: the pixels of the rectangle outside the first fill
    // back into the layer.
    void KeepRing()
    {
        if (target != Target::Window || layer == nullptr)
            return;
        for (const YRect& part : ring)
            if (!part.IsEmpty())
                CopyPart(*layer, part, *windowBitmap, YPoint{part.x0, part.y0});
    }

    YRect GetClip() override { return target == Target::Layer ? YControlDrawer::GetClip() : clip; }
    void SetClip(const YRect& area) override
    {
        if (target == Target::Layer) {
            YControlDrawer::SetClip(area);
            return;
        }
        requested = area;
        clip = IntersectRect(area, WholeOf(size));
        YControlDrawer::SetClip(IntersectRect(clip, rect));
    }

    // A storing fill settles the target with the part it stores; any other drawing operation
    // settles it with none (BeforeDrawing, called until the target is settled).
    void FillRectangle(YRect& r, YColor c, BlendMode m) override
    {
        if (!decided && Stores(c, m))
            First(IntersectRect(IntersectRect(Ordered(r), GetClip()), rect));
        YControlDrawer::FillRectangle(r, c, m);
    }
    void FillRoundRectangle(YRect& r, int32_t radius, YColor c, BlendMode m) override
    {
        if (!decided && Stores(c, m)) {
            // The rows between the corners are filled whole (a radius of 0: every row).
            const YRect ordered = Ordered(r);
            const auto inset = int32_t(RoundRectRadius(ordered, radius));
            const YRect rows{ordered.x0, ordered.y0 + inset, ordered.x1, ordered.y1 - inset - (inset > 0 ? 1 : 0)};
            First(IntersectRect(IntersectRect(rows, GetClip()), rect));
        }
        YControlDrawer::FillRoundRectangle(r, radius, c, m);
    }

protected:
    void BeforeDrawing() override { First(); }

private:
    enum class Target { Undecided, Window, Layer };

    // Whether a fill of the colour stores it (a copy, or an opaque blend).
    static bool Stores(YColor color, BlendMode mode)
    {
        return mode == BlendMode::Copy || (mode == BlendMode::AlphaBlend && ColorAlpha(color) == 255);
    }
    static YRect Ordered(const YRect& r)
    {
        return YRect{std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)};
    }

    // Settles the target at the first drawing operation, given the part of the rectangle that
    // operation stores (none by default).
    void First(const YRect& stored = NoRect)
    {
        if (decided)
            return;
        decided = true;
        callsBeforeDrawing = false;
        covered = !stored.IsEmpty() && RectContains(stored, rect);
        if (target == Target::Layer)
            return;
        if (stored.IsEmpty() && layer != nullptr) {
            IntoLayer();
            return;
        }
        target = Target::Window;
        if (stored.IsEmpty()) {
            TakeBeneath(rect);
            return;
        }
        ring[0] = YRect{rect.x0, rect.y0, rect.x1, stored.y0 - 1};
        ring[1] = YRect{rect.x0, stored.y1 + 1, rect.x1, rect.y1};
        ring[2] = YRect{rect.x0, stored.y0, stored.x0 - 1, stored.y1};
        ring[3] = YRect{stored.x1 + 1, stored.y0, rect.x1, stored.y1};
        for (const YRect& part : ring)
            if (!part.IsEmpty())
                TakeBeneath(part);
        if (layer != nullptr)
            layer->MarkStale(stored);
    }

    // The pixels beneath the part (the control's coordinates) onto the window's bitmap.
    void TakeBeneath(const YRect& part)
    {
        CopyPart(*windowBitmap, MovedRect(part, at), *beneath,
                 YPoint{part.x0 + beneathOffset.x, part.y0 + beneathOffset.y});
    }

    void IntoLayer()
    {
        target = Target::Layer;
        targetDrawer = layerDrawer;
        layerDrawer->SetClip(requested);
    }

    YBitmap* windowBitmap;
    YDrawerToYBitmap* layerDrawer = nullptr;  // a top-level window's
    PaintLayer* layer = nullptr;              // a top-level window's, which it paints over
    const YBitmap* beneath;                   // the pixels the paint goes over
    YPoint at{0, 0};                          // the control's origin in the window
    YPoint beneathOffset{0, 0};               // of the control's coordinates in beneath
    YPoint size;
    YRect rect;       // the rectangle being painted
    YRect requested;  // the last clip asked for
    YRect clip;
    Target target = Target::Undecided;
    bool decided = false;
    bool covered = false;
    YRect ring[4];  // the rectangle outside the first fill, on the window's drawer
};

}  // namespace

// The part of the control in its layer, over the pixels of its painting ancestor's layer. An
// ancestor without a layer (it had no children when it was last painted, so it was painted
// straight onto the window) paints that part into a new layer first.
YBitmap& YSoftwareWindowPainter::PaintIntoLayer(GuiControl* control, const YRect& rect)
{
    if (IsTopLevelWindow(control)) {
        PaintWindow(control, rect, nullptr);
        return *LayerOf(control);
    }
    PaintLayer& layer = EnsurePaintLayer(control);
    layer.SetClipRect(rect);
    if (control->GetParent() != nullptr) {
        YPoint offset;
        if (GuiControl* ancestor = PaintingAncestor(control, offset)) {
            YRect source = IntersectRect(MovedRect(rect, offset), WholeOf(PaintingSize(ancestor)));
            YBitmap* below = LayerOf(ancestor);
            if (below == nullptr && !source.IsEmpty())
                below = &PaintIntoLayer(ancestor, source);
            else if (below != nullptr)
                RefreshLayer(ancestor, source);
            if (below != nullptr)
                layer.CopyRect(rect, *below, YPoint{rect.x0 + offset.x, rect.y0 + offset.y});
            layer.SetClipRect(rect);
        }
    } else if (clearWindows) {
        layer.FillRect(rect, OpaqueBlack);
    }
    YDrawerToYBitmap drawer(&layer, ContextOf(control));
    layer.SetClipRect(rect);
    PaintWithBackground(control, drawer);
    layer.SetWholeClip();
    if (Overlap(rect, layer.stale))
        layer.Keep(IntersectRect(rect, WholeOf(PaintingSize(control))));
    return layer;
}

// A top-level window paints over its own layer, through a WindowLayerDrawer: straight onto the
// window's drawer (true) when its first operation stores part of the rectangle and the drawer
// draws into a bitmap whose clip holds the rectangle, else into its layer. A paint into the
// layer that lets the layer show through where it is out of date makes that part a guess: it
// is left as it is from then on rather than painted over again and again.
bool YSoftwareWindowPainter::PaintWindow(GuiControl* control, const YRect& rect, YDrawer* window)
{
    PaintLayer& layer = EnsurePaintLayer(control);
    YBitmap* windowBitmap = BitmapOf(window);
    const YRect saved = window != nullptr ? window->GetClip() : NoRect;
    if (windowBitmap == nullptr || !RectContains(saved, rect) || !RectContains(WholeOf(PaintingSize(control)), rect))
        window = nullptr;
    const DrawerStyleContext context = ContextOf(control);
    YDrawerToYBitmap layerDrawer(&layer, context);
    layer.SetClipRect(rect);
    WindowLayerDrawer drawer(window, windowBitmap, layerDrawer, &layer, context, PaintingSize(control), rect);
    {
        ScopeGuard restore([&] {
            if (window != nullptr)
                window->SetClip(saved);
            layer.SetWholeClip();
        });
        PaintWithBackground(control, drawer);
    }
    drawer.KeepRing();
    if (!drawer.OnWindow() && !drawer.Covered() && Overlap(rect, layer.stale))
        layer.Forget();
    return drawer.OnWindow();
}

// Paints the out-of-date part of a control's layer that lies in the area (the control's
// coordinates) into it before a child reads it.
void YSoftwareWindowPainter::RefreshLayer(GuiControl* control, const YRect& area)
{
    PaintLayer* layer = LayerOf(control);
    if (layer == nullptr)
        return;
    const YRect part = IntersectRect(area, layer->stale);
    if (part.IsEmpty() || layer->UpToDate(part))
        return;
    if (!IsTopLevelWindow(control)) {
        PaintIntoLayer(control, part);  // keeps the part
        return;
    }
    PaintWindow(control, part, nullptr);
    layer->Keep(part);
}

// A control in a window paints straight onto the window's drawer over its ancestor's pixels
// there, which leaves the pixels its layer would have left, less two copies. Its children read
// those pixels from the drawer in the same pass; its layer, where it has one, is out of date
// there from then on and painted again where a child reads it later. The ancestor's pixels are
// on the drawer already when the ancestor was painted there in this pass, else they come from
// the ancestor's layer. False when the control needs the layer path: it keeps a layer but has no
// children (the layer path keeps that layer up to date), or the rectangle leaves its bounds or
// its ancestor's layer's (where the layer would have kept pixels of its own), or the ancestor's
// pixels are neither on the drawer nor in a layer.
bool YSoftwareWindowPainter::PaintStraightOntoWindow(GuiControl* control, const YRect& rect, YRect& windowRect,
                                                     YDrawer& window)
{
    if (control->GetParent() == nullptr)
        return false;
    PaintLayer* own = LayerOf(control);
    if (own != nullptr && !control->HasChildren())
        return false;
    YPoint size = PaintingSize(control);
    if (size.x <= 0 || size.y <= 0 || !RectContains(WholeOf(size), rect))
        return false;
    YPoint offset;
    GuiControl* ancestor = PaintingAncestor(control, offset);
    if (ancestor == nullptr)
        return false;
    YBitmap* below = LayerOf(ancestor);
    YRect source = MovedRect(rect, offset);
    if (!RectContains(below != nullptr ? WholeOf(YPoint{below->width, below->height}) : WholeOf(PaintingSize(ancestor)),
                      source))
        return false;
    YPoint origin = control->GetWindowOrigin();
    YPoint ancestorOrigin = ancestor->GetWindowOrigin();
    bool onDrawer = origin == YPoint{ancestorOrigin.x + offset.x, ancestorOrigin.y + offset.y} &&
                    AncestorPixelsOnDrawer(ancestor, windowRect, window);
    if (!onDrawer && below == nullptr)
        return false;
    if (own != nullptr)
        own->MarkStale(rect);
    if (!onDrawer) {
        RefreshLayer(ancestor, source);
        YBitmap* bitmap = BitmapHolding(window, windowRect);
        if (bitmap != nullptr && RectContains(window.GetClip(), windowRect))
            return PaintOverAncestorLayer(control, rect, window, *bitmap, *below, offset);
        window.BitBlt(windowRect, *below, YPoint{source.x0, source.y0}, 255, BlendMode::Copy);
    }
    YRect saved = window.GetClip();
    LayerlessDrawer drawer(&window, origin, ContextOf(control), size,
                           IntersectRect(rect, MovedRect(saved, YPoint{-origin.x, -origin.y})));
    drawer.SetClip(rect);
    PaintKeepingClip(control, drawer, window, saved);
    return true;
}

// The control's paint through the drawer, which draws onto the window's drawer; that drawer's
// clip is set back to saved afterwards, also when the paint throws.
void YSoftwareWindowPainter::PaintKeepingClip(GuiControl* control, YDrawer& drawer, YDrawer& window, const YRect& saved)
{
    ScopeGuard restore([&] { window.SetClip(saved); });
    PaintWithBackground(control, drawer);
}

// A control painted straight onto the window's drawer, whose bitmap holds the rectangle, over
// its ancestor's layer: the ancestor's pixels go onto the drawer only where the control's first
// fill leaves them showing.
bool YSoftwareWindowPainter::PaintOverAncestorLayer(GuiControl* control, const YRect& rect, YDrawer& window,
                                                    YBitmap& windowBitmap, const YBitmap& below, YPoint offset)
{
    const YRect saved = window.GetClip();
    WindowLayerDrawer drawer(&window, &windowBitmap, control->GetWindowOrigin(), below, offset, ContextOf(control),
                             PaintingSize(control), rect);
    PaintKeepingClip(control, drawer, window, saved);
    drawer.Finish();
    return true;
}

namespace {

constexpr int32_t CellShift = 6;  // cells of 64 x 64 pixels

}  // namespace

bool YSoftwareWindowPainter::CellsOf(const YRect& windowRect, YRect& cellRange) const
{
    YRect onDrawer = IntersectRect(windowRect, WholeOf(drawerSize));
    if (onDrawer.IsEmpty())
        return false;
    cellRange =
        YRect{onDrawer.x0 >> CellShift, onDrawer.y0 >> CellShift, onDrawer.x1 >> CellShift, onDrawer.y1 >> CellShift};
    return true;
}

// Whether the drawer still shows the ancestor's layer over the rectangle: the ancestor was put on
// the drawer in this pass over all of it, under the same clip, and nothing painted since touched
// it. Each cell the rectangle touches is looked through from its newest paint back to the
// ancestor's.
bool YSoftwareWindowPainter::AncestorPixelsOnDrawer(GuiControl* ancestor, const YRect& windowRect,
                                                    YDrawer& window) const
{
    YRect range;
    if (passDepth != 1 || &window != passDrawer || !CellsOf(windowRect, range))
        return false;
    const YRect clip = window.GetClip();
    for (int32_t row = range.y0; row <= range.y1; ++row)
        for (int32_t column = range.x0; column <= range.x1; ++column) {
            const std::vector<uint32_t>& paints = cellPaints[size_t(row) * size_t(cellColumns) + size_t(column)];
            bool found = false;
            for (size_t k = paints.size(); k-- > 0 && !found;) {
                const DrawerPaint& paint = drawerPaints[paints[k]];
                if (paint.control == ancestor) {
                    if (!RectContains(paint.rect, windowRect) || paint.clip != clip)
                        return false;
                    found = true;
                } else if (Overlap(paint.rect, windowRect)) {
                    return false;
                }
            }
            if (!found)
                return false;
        }
    return true;
}

void YSoftwareWindowPainter::NoteDrawerPaint(GuiControl* control, const YRect& windowRect, YDrawer* window)
{
    YRect range;
    if (passDepth != 1 || window == nullptr || window != passDrawer || !CellsOf(windowRect, range))
        return;
    const auto index = uint32_t(drawerPaints.size());
    drawerPaints.push_back(DrawerPaint{control, windowRect, window->GetClip()});
    for (int32_t row = range.y0; row <= range.y1; ++row)
        for (int32_t column = range.x0; column <= range.x1; ++column)
            cellPaints[size_t(row) * size_t(cellColumns) + size_t(column)].push_back(index);
}

void YSoftwareWindowPainter::BeginWindowPaint(GuiControl* window)
{
    ++passDepth;
    drawerPaints.clear();
    for (std::vector<uint32_t>& paints : cellPaints)
        paints.clear();
    passWindow = passDepth == 1 ? window : nullptr;
    passStyle = passDepth == 1 ? ScaledStyleOf(window) : nullptr;
    passDrawer = passDepth == 1 ? WindowDrawerOf(window) : nullptr;
    if (passDrawer == nullptr)
        return;
    drawerSize = YPoint{std::max(passDrawer->GetWidth(), 0), std::max(passDrawer->GetHeight(), 0)};
    cellColumns = (drawerSize.x + (1 << CellShift) - 1) >> CellShift;
    const int32_t rows = (drawerSize.y + (1 << CellShift) - 1) >> CellShift;
    cellPaints.resize(size_t(cellColumns) * size_t(rows));
}

void YSoftwareWindowPainter::EndWindowPaint(GuiControl*)
{
    --passDepth;
    drawerPaints.clear();
    for (std::vector<uint32_t>& paints : cellPaints)
        paints.clear();
    passDrawer = nullptr;
    passWindow = nullptr;
    passStyle = nullptr;
}

// Whether the window is the one whose pass (not a nested one) is under way.
bool YSoftwareWindowPainter::IsPassWindow(GuiControl* window) const
{
    return passDepth == 1 && window != nullptr && window == passWindow;
}

// The style context of a control; in a pass, the pass window's scaled style is asked for once.
DrawerStyleContext YSoftwareWindowPainter::ContextOf(GuiControl* control) const
{
    GuiControl* window = control->GetWindow();
    return StyleContextWith(control, IsPassWindow(window) ? passStyle : ScaledStyleOf(window));
}

void YSoftwareWindowPainter::PaintControl(GuiControl* control, const YRect& rect)
{
    if (control->GetControlType() == ControlKind::Empty)
        return;
    GuiControl* window = control->GetWindow();
    YDrawer* windowDrawer = IsPassWindow(window) ? passDrawer : WindowDrawerOf(window);
    YRect windowRect = MovedRect(rect, control->GetWindowOrigin());
    if (IsTopLevelWindow(control)) {
        YDrawer* straight = windowsOntoDrawer && control->GetWindowOrigin() == YPoint{0, 0} ? windowDrawer : nullptr;
        if (!PaintWindow(control, rect, straight) && windowDrawer != nullptr)
            windowDrawer->BitBlt(windowRect, *LayerOf(control), YPoint{rect.x0, rect.y0}, 255, BlendMode::Copy);
    } else if (windowDrawer == nullptr || !PaintStraightOntoWindow(control, rect, windowRect, *windowDrawer)) {
        YBitmap& layer = PaintIntoLayer(control, rect);
        if (windowDrawer != nullptr)
            windowDrawer->BitBlt(windowRect, layer, YPoint{rect.x0, rect.y0}, 255, BlendMode::Copy);
    }
    NoteDrawerPaint(control, windowRect, windowDrawer);
    if (window != nullptr && window->GetOverlay() != nullptr) {
        PaintControlOverlay(window, windowRect);
        NoteDrawerPaint(nullptr, windowRect, windowDrawer);
    }
}

YDrawer* YSoftwareWindowPainter::CreateDrawer(GuiControl* control)
{
    return new YDrawerToYBitmap(nullptr, StyleContextOf(control));
}

void YSoftwareWindowPainter::DropLayer(GuiControl* control)
{
    control->GetTaggedData().Remove(LayerBitmapTag);
}

// --- the OpenGL painter ------------------------------------------------------------------------

YOpenGLWindowPainter::YOpenGLWindowPainter()
{
    firstOption = true;
    clearWindows = true;
}

bool YOpenGLWindowPainter::InvalidateRect(GuiControl* control, const YRect& rect)
{
    bool changed = MergeDirty(control, rect);
    if (!changed || !firstOption)
        return changed;
    GuiControl* window = control->GetWindow();
    if (window == nullptr || window == control)
        return changed;
    YRect moved = IntersectRect(MovedRect(rect, control->GetWindowOrigin()), window->GetVisibleRect());
    MergeDirty(window, moved);
    return changed;
}

void YOpenGLWindowPainter::PaintControl(GuiControl* control, const YRect& rect)
{
    if (control->GetControlType() == ControlKind::Empty)
        return;
    YDrawer* windowDrawer = WindowDrawerOf(control->GetWindow());
    if (windowDrawer == nullptr)
        return;
    YPoint origin = control->GetWindowOrigin();
    YControlDrawer drawer(windowDrawer, origin, StyleContextOf(control));
    windowDrawer->SetClip(MovedRect(rect, origin));
    // The frame buffer keeps the last frame: every top-level window starts from black, so that a
    // translucent background (a popup's or the main window's rounded corners) is never blended
    // into its own earlier pixels, and a part of a frame gives the pixels of the whole frame.
    if (control->GetParent() == nullptr && clearWindows) {
        YRect black = rect;
        drawer.FillRectangle(black, OpaqueBlack, BlendMode::Copy);
    }
    PaintWithBackground(control, drawer);
}

void YOpenGLWindowPainter::FinishWindowPaint(GuiControl* window)
{
    YRect area;
    if (window->IsPainted()) {
        YPoint size = PaintingSize(window);
        area = YRect{0, 0, size.x - 1, size.y - 1};
    } else if (firstOption && window->IsPaintPending()) {
        area = IntersectRect(window->GetPaintRect(), window->GetVisibleRect());
    } else {
        return;
    }
    PaintControlOverlay(window, area);
}

YDrawer* YOpenGLWindowPainter::CreateDrawer(GuiControl* control)
{
    return new YControlDrawer(nullptr, YPoint{0, 0}, StyleContextOf(control));
}
