#include "gui/WindowPainter.h"

#include <algorithm>

#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/DrawerStyle.h"
#include "graphics/drawing/YDrawerOffset.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/WindowSystem.h"

namespace {

constexpr YColor OpaqueBlack = 0xFF000000u;

bool Inside(const YRect& inner, const YRect& outer)
{
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

YRect Moved(const YRect& rect, const YPoint& by)
{
    return YRect{rect.x0 + by.x, rect.y0 + by.y, rect.x1 + by.x, rect.y1 + by.y};
}

YRect Intersection(const YRect& a, const YRect& b)
{
    return YRect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The size a control paints at: collapsed, the larger width by the collapsed height.
YPoint PaintingSize(GuiControl* control)
{
    if (control->IsCollapsed())
        return YPoint{std::max(control->GetWidth(), control->GetCollapsedWidth()), control->GetCollapsedHeight()};
    return YPoint{control->GetWidth(), control->GetHeight()};
}

// The style context of a control: the control, its draw state and its window's style at the
// window's scale.
DrawerStyleContext StyleContextOf(GuiControl* control)
{
    DrawerStyleContext context;
    context.control = control->GetControl();
    context.state = control->GetDrawState();
    GuiControl* window = control->GetWindow();
    DrawerStyle* style = window != nullptr ? window->GetWindowStyle() : nullptr;
    context.style = style != nullptr ? style->GetScaledStyle(window->GetWindowControl()) : nullptr;
    return context;
}

YDrawer* WindowDrawerOf(GuiControl* window)
{
    YWindows* windows = GetGuiObject();
    if (windows == nullptr || windows->GetWindowSystem() == nullptr)
        return nullptr;
    return windows->GetWindowSystem()->GetWindowDrawer(window);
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
        if (parent->GetControlType() != ControlTypeEmpty)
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
    YRect dirty = control->GetDirtyRect();
    if (Inside(rect, dirty))
        return false;
    if (dirty.IsEmpty())
        dirty = rect;
    else if (!rect.IsEmpty())
        dirty = YRect{std::min(dirty.x0, rect.x0), std::min(dirty.y0, rect.y0), std::max(dirty.x1, rect.x1),
                      std::max(dirty.y1, rect.y1)};
    control->SetDirtyRect(dirty);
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
    YRect saved = drawer->GetClip();
    YControlDrawer offset(drawer, YPoint{0, 0}, StyleContextOf(window));
    drawer->SetClip(rect);
    try {
        overlay->Paint(window, offset, rect);
    } catch (...) {
        drawer->SetClip(saved);
        throw;
    }
    drawer->SetClip(saved);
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
    if (control->GetControlType() != ControlTypeEmpty)
        return true;
    YPoint offset;
    GuiControl* ancestor = PaintingAncestor(control, offset);
    if (ancestor == nullptr)
        return true;
    YRect moved = Intersection(Moved(rect, offset), ancestor->GetVisibleRect());
    if (!Inside(moved, ancestor->GetDirtyRect()))
        MergeDirty(ancestor, moved);
    return true;
}

YBitmap& EnsureLayerBitmap(GuiControl* control)
{
    YPoint size = PaintingSize(control);
    HashSetSlot* slot = control->GetAttachments().Find(LayerBitmapTag);
    if (slot != nullptr) {
        auto* layer = static_cast<YBitmap*>(static_cast<YOwnedObject*>(slot->pointer));
        layer->SetSizeAsDIBSection(size.x, size.y);
        return *layer;
    }
    auto* layer = new YBitmap();
    control->GetAttachments().Insert(LayerBitmapTag,
                                     HashSetValue{AttachmentObjectKind, static_cast<YOwnedObject*>(layer), 1});
    layer->SetSizeAsDIBSection(size.x, size.y);
    layer->FillRect(YRect{0, 0, size.x - 1, size.y - 1}, OpaqueBlack);
    return *layer;
}

namespace {

YBitmap* LayerOf(GuiControl* control)
{
    HashSetSlot* slot = control->GetAttachments().Find(LayerBitmapTag);
    return slot != nullptr ? static_cast<YBitmap*>(static_cast<YOwnedObject*>(slot->pointer)) : nullptr;
}

YRect WholeOf(const YPoint& size)
{
    return YRect{0, 0, size.x - 1, size.y - 1};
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
        clip = Intersection(rect, WholeOf(size));
        YControlDrawer::SetClip(Intersection(clip, limit));
    }

private:
    YPoint size;
    YRect limit;  // the painted rectangle within the window drawer's clip
    YRect clip = NoRect;
};

}  // namespace

// The part of the control in its layer, over the pixels of its painting ancestor's layer. An
// ancestor without a layer (it had no children when it was last painted, so it was painted
// straight onto the window) paints that part into a new layer first.
YBitmap& YSoftwareWindowPainter::PaintIntoLayer(GuiControl* control, const YRect& rect)
{
    YBitmap& layer = EnsureLayerBitmap(control);
    layer.SetClipRect(rect);
    if (control->GetParent() != nullptr) {
        YPoint offset;
        if (GuiControl* ancestor = PaintingAncestor(control, offset)) {
            YRect source = Intersection(Moved(rect, offset), WholeOf(PaintingSize(ancestor)));
            YBitmap* below = LayerOf(ancestor);
            if (below == nullptr && !source.IsEmpty())
                below = &PaintIntoLayer(ancestor, source);
            if (below != nullptr)
                layer.CopyRect(rect, *below, YPoint{rect.x0 + offset.x, rect.y0 + offset.y});
            layer.SetClipRect(rect);
        }
    } else if (control->GetControlType() != ControlTypeWindow && clearWindows) {
        layer.FillRect(rect, OpaqueBlack);
    }
    YDrawerToYBitmap drawer(&layer, StyleContextOf(control));
    layer.SetClipRect(rect);
    if (control->PaintBackground(drawer) && !control->IsCollapsed())
        control->Paint(drawer);
    layer.SetWholeClip();
    return layer;
}

// A control without children and without a layer needs none: no other control reads it. Its
// ancestor's pixels go straight to the window's drawer and the control paints over them there,
// which leaves the pixels its layer would have left, less one copy. False when the control
// needs the layer path: it has children or a layer, or the rectangle leaves its layer's or its
// ancestor's layer's bounds (where the layer would have kept pixels of its own).
bool YSoftwareWindowPainter::PaintStraightOntoWindow(GuiControl* control, const YRect& rect, YRect& windowRect,
                                                     YDrawer& window)
{
    if (control->GetParent() == nullptr || control->HasChildren() || LayerOf(control) != nullptr)
        return false;
    YPoint size = PaintingSize(control);
    if (size.x <= 0 || size.y <= 0 || !Inside(rect, WholeOf(size)))
        return false;
    YPoint offset;
    GuiControl* ancestor = PaintingAncestor(control, offset);
    YBitmap* below = ancestor != nullptr ? LayerOf(ancestor) : nullptr;
    YRect source = Moved(rect, offset);
    if (below == nullptr || !Inside(source, WholeOf(YPoint{below->width, below->height})))
        return false;
    YPoint origin = control->GetWindowOrigin();
    YPoint ancestorOrigin = ancestor->GetWindowOrigin();
    bool onDrawer = origin == YPoint{ancestorOrigin.x + offset.x, ancestorOrigin.y + offset.y} &&
                    AncestorPixelsOnDrawer(ancestor, windowRect, window);
    if (!onDrawer)
        window.BitBlt(windowRect, *below, YPoint{source.x0, source.y0}, 255, BlendMode::Copy);
    YRect saved = window.GetClip();
    LayerlessDrawer drawer(&window, origin, StyleContextOf(control), size,
                           Intersection(rect, Moved(saved, YPoint{-origin.x, -origin.y})));
    drawer.SetClip(rect);
    try {
        if (control->PaintBackground(drawer) && !control->IsCollapsed())
            control->Paint(drawer);
    } catch (...) {
        window.SetClip(saved);
        throw;
    }
    window.SetClip(saved);
    return true;
}

namespace {

constexpr int32_t CellShift = 6;  // cells of 64 x 64 pixels

bool Overlap(const YRect& a, const YRect& b)
{
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

}  // namespace

bool YSoftwareWindowPainter::CellsOf(const YRect& windowRect, YRect& cellRange) const
{
    YRect onDrawer = Intersection(windowRect, WholeOf(drawerSize));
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
                    if (!Inside(windowRect, paint.rect) || paint.clip != clip)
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
}

void YSoftwareWindowPainter::PaintControl(GuiControl* control, const YRect& rect)
{
    if (control->GetControlType() == ControlTypeEmpty)
        return;
    GuiControl* window = control->GetWindow();
    YDrawer* windowDrawer = WindowDrawerOf(window);
    YRect windowRect = Moved(rect, control->GetWindowOrigin());
    if (windowDrawer == nullptr || !PaintStraightOntoWindow(control, rect, windowRect, *windowDrawer)) {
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
    control->GetAttachments().Remove(LayerBitmapTag);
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
    YRect moved = Intersection(Moved(rect, control->GetWindowOrigin()), window->GetVisibleRect());
    MergeDirty(window, moved);
    return changed;
}

void YOpenGLWindowPainter::PaintControl(GuiControl* control, const YRect& rect)
{
    if (control->GetControlType() == ControlTypeEmpty)
        return;
    YDrawer* windowDrawer = WindowDrawerOf(control->GetWindow());
    if (windowDrawer == nullptr)
        return;
    YPoint origin = control->GetWindowOrigin();
    YControlDrawer drawer(windowDrawer, origin, StyleContextOf(control));
    windowDrawer->SetClip(Moved(rect, origin));
    // The frame buffer keeps the last frame: a top-level window other than type 2 starts from
    // black, as in the software painter's layer, so that a translucent background (a popup's
    // rounded corners) is never blended into its own earlier pixels.
    if (control->GetParent() == nullptr && control->GetControlType() != ControlTypeWindow && clearWindows) {
        YRect black = rect;
        drawer.FillRectangle(black, OpaqueBlack, BlendMode::Copy);
    }
    if (control->PaintBackground(drawer) && !control->IsCollapsed())
        control->Paint(drawer);
}

void YOpenGLWindowPainter::FinishWindowPaint(GuiControl* window)
{
    YRect area;
    if (window->IsPainted()) {
        YPoint size = PaintingSize(window);
        area = YRect{0, 0, size.x - 1, size.y - 1};
    } else if (firstOption && window->IsPaintPending()) {
        area = Intersection(window->GetPaintRect(), window->GetVisibleRect());
    } else {
        return;
    }
    PaintControlOverlay(window, area);
}

YDrawer* YOpenGLWindowPainter::CreateDrawer(GuiControl* control)
{
    return new YControlDrawer(nullptr, YPoint{0, 0}, StyleContextOf(control));
}
