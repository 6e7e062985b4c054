// The textured style's control geometry (borders, captions, frame and content rectangles, outer
// sizes), the bar meter colour and the painting services that several controls share (list and
// menu items, tab and menu bar items, splitters, tree expanders and lines, check marks).
//
// Sizes come from the style file and may be anything a 32-bit integer holds: every sum and
// product of them is formed in 64 bits and clamped to the 32-bit range, so a huge border gives
// a huge (or inside-out) rectangle, never an overflow.

#include "controls/StyleElements.h"
#include "controls/YControl.h"
#include "core/FloatConversion.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/drawing/YDrawer.h"
#include "styles/YTexturedStyles.h"
#include "styles/captions/CaptionControls.h"
#include "styles/captions/CaptionFrame.h"
#include "text/Colours.h"

#include <algorithm>
#include <cstdint>

namespace {

// The metrics a window-frame control takes its borders from.

int32_t Clamp32(int64_t value) noexcept
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool IsStyleKind(ControlKind kind) noexcept
{
    return KindNumber(kind) >= 0 && KindNumber(kind) < StyleControlTypeCount;
}

bool HasWindowFrame(YControl& control) noexcept
{
    return control.TestFlag(ControlFlag::WindowFrame);
}

// (x0 + dx0, y0 + dy0, x1 - dx1, y1 - dy1) of the extent, clamped.
YRect InsetExtent(const YPoint& extent, int32_t bx, int32_t by)
{
    return YRect{bx, by, Clamp32(int64_t(extent.x) - 1 - bx), Clamp32(int64_t(extent.y) - 1 - by)};
}

void MoveRect(YRect& rect, int32_t dx, int32_t dy)
{
    rect.x0 = Clamp32(int64_t(rect.x0) + dx);
    rect.x1 = Clamp32(int64_t(rect.x1) + dx);
    rect.y0 = Clamp32(int64_t(rect.y0) + dy);
    rect.y1 = Clamp32(int64_t(rect.y1) + dy);
}

// The inversion of an item's content painted with the record; empty (the control's own, as its
// paint began) when the record's inversion follows the surroundings: an item painted inside a
// control does not take the control's parent's inversion.
ItemPaint ItemInversion(const ImageRecord& record, YControl& control, DrawerStyle& style)
{
    if (record.shape.inversion == InvertedByParent)
        return ItemPaint{};
    return ItemPaint{ContentInversion(record, control.GetColorize(), false, style)};
}

uint32_t Luma(YColor color) noexcept
{
    return ColorRed(color) * 19595u + ColorGreen(color) * 38469u + ColorBlue(color) * 7471u;
}

// Black for a light colour, white for a dark one; the alpha kept.
YColor BlackOrWhite(YColor color) noexcept
{
    const uint8_t v = Luma(color) >= 128u * 65536u ? 0 : 255;
    return MakeColor(ColorAlpha(color), v, v, v);
}

uint8_t LargestChannel(YColor color) noexcept
{
    return std::max({ColorRed(color), ColorGreen(color), ColorBlue(color)});
}

// t over c: c's alpha kept, each channel t's at t's alpha 255, c's at 0, else mixed by it.
YColor BlendOver(YColor t, YColor c) noexcept
{
    const uint32_t a = ColorAlpha(t);
    if (a == 0)
        return c;
    if (a == 255)
        return (c & 0xFF000000u) | (t & 0x00FFFFFFu);
    const auto mix = [a](uint32_t cc, uint32_t tc) { return uint8_t((cc * (255 - a) + tc * a) >> 8); };
    return MakeColor(ColorAlpha(c), mix(ColorRed(c), ColorRed(t)), mix(ColorGreen(c), ColorGreen(t)),
                     mix(ColorBlue(c), ColorBlue(t)));
}

// The image size of a knob face: the natural width of a value-driven face (a strip of frames
// side by side is as wide as one frame is high), else its natural height, over the first
// layer's oversampling (never below 1), scaled; 0 without a layer.
int32_t KnobImageSize(YTexturedStyles& style, const KnobRecord& record)
{
    const ImageRecord& face = record.image.images[StateNormal];
    if (face.layers.empty())
        return 0;
    const int32_t oversampling = std::max(1, face.layers[0]->layout.oversampling);
    const int32_t natural = face.value != nullptr ? face.naturalWidth : face.naturalHeight;
    return style.ScaleY(natural / oversampling);
}

const KnobRecord& KnobOf(const YTexturedStyles& style, ControlKind kind)
{
    return kind == ControlKind::Rotator ? style.rotator : style.knob;
}

bool IsKnobKind(ControlKind kind) noexcept
{
    return kind == ControlKind::Rotator || kind == ControlKind::Knob;
}

// The border pair of a control for a border variant: the window border metrics for a
// window-frame control, else its type's borders.
YPoint BorderPair(YTexturedStylesBase& style, YControl& control, bool variant)
{
    if (HasWindowFrame(control))
        return YPoint{style.GetMetric(StyleMetric::WindowBorderSizeX), style.GetMetric(StyleMetric::WindowBorderSizeY)};
    return style.GetTypeBorders(control.Kind(), variant);
}

}  // namespace

const CaptionVariant* YTexturedStyles::GetCaptionVariant(ControlKind kind, CaptionKind caption) const noexcept
{
    const CaptionFrame* frame = nullptr;
    switch (kind) {
    case ControlKind::Window: frame = &windowFrame; break;
    case ControlKind::Panel: frame = &panelFrame; break;
    case ControlKind::Control: frame = &controlFrame; break;
    case ControlKind::Display: frame = displayChoice; break;
    case ControlKind::Editor: frame = editorChoice; break;
    case ControlKind::Edit: frame = &editFrame; break;
    case ControlKind::Menu: frame = &menuFrame; break;
    default: return nullptr;
    }
    return frame != nullptr ? frame->GetVariant(caption) : nullptr;
}

// ----- borders and captions ------------------------------------------------------------------

YPoint YTexturedStylesBase::GetTypeBorders(ControlKind kind, bool)
{
    if (!IsStyleKind(kind))
        return YPoint{0, 0};
    const ControlTypeStyle& entry = controlTypeStyles[KindNumber(kind)];
    return YPoint{entry.borderX, entry.borderY};
}

int32_t YTexturedStyles::GetCaptionHeight(ControlKind kind, CaptionKind caption, bool plain)
{
    const CaptionVariant* variant = GetCaptionVariant(kind, caption);
    if (variant == nullptr)
        return 0;
    return plain ? variant->captionHeight : Clamp32(int64_t(variant->captionHeight) + variant->topBorder);
}

void YTexturedStylesBase::AdjustRectForCaption(YControl* control, YRect& rect)
{
    if (control->GetCaptionType() != CaptionKind::None)
        rect.y0 = GetCaptionHeight(control->Kind(), control->GetCaptionType(), HasWindowFrame(*control));
}

int32_t YTexturedStylesBase::AddBorders(YControl* control, bool vertical, int32_t length)
{
    const YPoint borders = BorderPair(*this, *control, false);
    return Clamp32(int64_t(length) + 2 * int64_t(vertical ? borders.y : borders.x));
}

int32_t YTexturedStylesBase::RemoveBorders(YControl* control, bool vertical, int32_t length)
{
    const YPoint borders = BorderPair(*this, *control, false);
    return Clamp32(int64_t(length) - 2 * int64_t(vertical ? borders.y : borders.x));
}

bool YTexturedStylesBase::IsInCaption(YControl* control, const YPoint& point)
{
    const int32_t height = control->GetCaptionType() != CaptionKind::None
                               ? GetCaptionHeight(control->Kind(), control->GetCaptionType(), false)
                               : GetTypeBorders(control->Kind(), true).y;
    return point.y < height;
}

YPoint YTexturedStylesBase::GetBorderOverhang(YControl* control)
{
    if (!IsStyleKind(control->Kind()))
        return YPoint{0, 0};
    const YPoint borders = BorderPair(*this, *control, false);
    return YPoint{Clamp32(std::max<int64_t>(0, -2 * int64_t(borders.x))),
                  Clamp32(std::max<int64_t>(0, -2 * int64_t(borders.y)))};
}

YPoint YTexturedStylesBase::GetDefaultLayoutBorders(YControl* control)
{
    if (!IsStyleKind(control->Kind()))
        return YPoint{0, 0};
    return defaultLayoutBorders[KindNumber(control->Kind())];
}

void YTexturedStylesBase::ResetWindowHeight(YControl* window)
{
    window->StoreSize(YPoint{window->GetSize().x, 0});
    window->SetMinimalSize(LayoutAxis::Y, 0);
}

YPoint YTexturedStylesBase::GetCaptionSize(YControl* control)
{
    if (control->GetCaptionType() != CaptionKind::None)
        return YPoint{0, GetCaptionHeight(control->Kind(), control->GetCaptionType(), HasWindowFrame(*control))};
    return YPoint{0, Clamp32(2 * int64_t(GetTypeBorders(control->Kind(), true).y))};
}

// The width of the caption panel (with its caption buttons) joins the caption size once the
// caption panel exists; until then the caption is as wide as nothing.
YPoint YTexturedStyles::GetCaptionSize(YControl* control)
{
    const YPoint borders = GetTypeBorders(control->Kind(), true);
    const CaptionVariant* variant = GetCaptionVariant(control->Kind(), control->GetCaptionType());
    if (variant == nullptr)
        return YPoint{0, Clamp32(2 * int64_t(borders.y))};
    const int64_t below = variant->backgroundUnderCaption == 0 ? borders.y : 0;
    int32_t width = 0;
    if (CaptionDecoration* decoration = FindCaptionDecoration(*control); decoration != nullptr && decoration->panel) {
        decoration->panel->RecalcLayout();
        width = decoration->panel->GetMinimalSize().x;
    }
    return YPoint{width, Clamp32(int64_t(variant->captionHeight) + below)};
}

// ----- frame and content rectangles, outer sizes ---------------------------------------------

void YTexturedStylesBase::GetContentRects(YControl* control, YRect& frame, YRect& content)
{
    const YPoint extent = control->GetEffectiveSize();
    YPoint borders = BorderPair(*this, *control, false);
    frame = InsetExtent(extent, borders.x, borders.y);
    AdjustRectForCaption(control, frame);
    if (!HasWindowFrame(*control))
        borders = GetTypeBorders(control->Kind(), true);
    content = InsetExtent(extent, borders.x, borders.y);
    AdjustRectForCaption(control, content);
}

void YTexturedStyles::GetContentRects(YControl* control, YRect& frame, YRect& content)
{
    const ControlKind kind = control->Kind();
    if (IsKnobKind(kind)) {
        // A band as high as the knob image, centred vertically, right of the knob image when the
        // knob shows a value button. The type borders are scaled here.
        const KnobRecord& record = KnobOf(*this, kind);
        const int64_t s = KnobImageSize(*this, record);
        const YPoint extent = control->GetEffectiveSize();
        const YPoint stored = GetTypeBorders(kind, false);
        const int64_t bx = ScaleX(stored.x), by = ScaleY(stored.y);
        const int64_t top = (int64_t(extent.y) - s) / 2;
        frame = YRect{Clamp32((record.valueButtonOn != 0 ? s - 1 : 0) + bx), Clamp32(top + by),
                      Clamp32(int64_t(extent.x) - 1 - bx), Clamp32(s + top - 1 - by)};
        content = frame;
    } else if (YRect box = kind == ControlKind::VTracker ? GetVTrackerRect(control) : NoRect;
               box.x1 >= box.x0 && box.y1 >= box.y0) {
        // The vertical slider's value text lies in its value box.
        frame = box;
        content = box;
    } else if (kind != ControlKind::Tracker || !TrackerContentRects(*control, frame, content)) {
        // A tracker that shows its value box has the box as both rectangles.
        YTexturedStylesBase::GetContentRects(control, frame, content);
    }
    if (!IsStyleKind(kind))
        return;
    const ControlTypeStyle& entry = controlTypeStyles[KindNumber(kind)];
    int64_t dx = entry.contentOffsetX, dy = entry.contentOffsetY;
    if ((kind == ControlKind::Button || kind == ControlKind::CaptionButton) &&
        DrawState(control->GetDrawState()).Has(DrawStateFlag::Pressed)) {
        const ButtonRecord& record = kind == ControlKind::Button ? button : captionButton;
        dx += record.contentMoveX;
        dy += record.contentMoveY;
    }
    MoveRect(frame, Clamp32(dx), Clamp32(dy));
    MoveRect(content, Clamp32(dx), Clamp32(dy));
}

YPoint YTexturedStylesBase::GetOuterSize(YControl* control, const YPoint& contentSize, bool borderVariant)
{
    const YPoint borders = BorderPair(*this, *control, borderVariant);
    const int64_t width = int64_t(contentSize.x) + 2 * int64_t(borders.x);
    if (control->GetCaptionType() != CaptionKind::None) {
        const int32_t caption = GetCaptionHeight(control->Kind(), control->GetCaptionType(), HasWindowFrame(*control));
        return YPoint{Clamp32(width), Clamp32(int64_t(contentSize.y) + borders.y + caption)};
    }
    return YPoint{Clamp32(width), Clamp32(int64_t(contentSize.y) + 2 * int64_t(borders.y))};
}

YPoint YTexturedStyles::GetOuterSize(YControl* control, const YPoint& contentSize, bool borderVariant)
{
    const ControlKind kind = control->Kind();
    if (IsKnobKind(kind)) {
        const KnobRecord& record = KnobOf(*this, kind);
        const YPoint stored = GetTypeBorders(kind, false);
        const int64_t bx = ScaleX(stored.x), by = ScaleY(stored.y);
        const int64_t s = KnobImageSize(*this, record);
        const int64_t width = int64_t(contentSize.x) + 2 * bx;
        const int64_t height = int64_t(contentSize.y) + 2 * by;
        return YPoint{Clamp32(record.valueButtonOn != 0 ? s + width : std::max(s, width)),
                      Clamp32(std::max(s, height))};
    }
    if (kind == ControlKind::HScrollBar || kind == ControlKind::VScrollBar) {
        const ScrollBarRecord& record = kind == ControlKind::HScrollBar ? hScrollBar : vScrollBar;
        const ImageRecord& normal = record.image.images[StateNormal];
        const int32_t iw = normal.shape.width;
        const int32_t ih = normal.value != nullptr ? iw : normal.shape.height;
        return YPoint{std::max({iw, record.barSize, contentSize.x}), std::max({ih, record.barSize, contentSize.y})};
    }
    YPoint size = YTexturedStylesBase::GetOuterSize(control, contentSize, borderVariant);
    if (kind == ControlKind::ProgressBar) {
        const ImageRecord& normal = progressBar.image.images[StateNormal];
        size.x = std::max(size.x, normal.shape.width);
        size.y = std::max(size.y, normal.value != nullptr ? normal.shape.width : normal.shape.height);
    }
    return size;
}

// ----- the bar meter colour ------------------------------------------------------------------

YColor YTexturedStylesBase::GetBarMeterColor(YControl* control)
{
    YColor c = control->GetColor(StyleColor::Shape);
    const uint32_t amount = uint32_t(GetMetric(StyleMetric::BarMeterColorize)) & 0xFFu;
    if (amount == 0)
        return c;
    uint8_t h = 0, s = 0, v = 0;
    RGBToHSV(c, h, s, v);
    const int32_t minLightness = std::clamp(GetMetric(StyleMetric::BarMeterMinLightness), 0, 255);
    HSVToRGB(c, h, std::max<uint8_t>(s, 64), uint8_t(std::max<int32_t>(v, minLightness)));

    const YColor main = resources.effectiveMainColors[0];
    YColor t = (main & 0x00FFFFFFu) | (((ColorAlpha(main) + 1u) * amount) >> 8) << 24;
    RGBToHSV(t, h, s, v);
    HSVToRGB(t, h, s, LargestChannel(c));
    return BlendOver(t, c);
}

// ----- the value indicators' colour ---------------------------------------------------------

namespace {

// What a colour alpha of 0 does: leaves the shape colour's alpha, or makes the colour transparent.
enum class ZeroAlpha : bool { KeepsAlpha = false, Transparent = true };

// The low byte of a control's setting, the style's metric for a negative one.
uint32_t SettingOrMetric(YTexturedStylesBase& style, int32_t setting, StyleMetric metric)
{
    return uint32_t(setting < 0 ? style.GetMetric(metric) : setting) & 0xFFu;
}

// The shape colour of the control in its draw state, tinted by the style's main colour 3 by its
// colorize amount, then by its own colorize colour, its alpha scaled by its colour alpha (the bar
// settings of a value control; the style's metrics for other controls).
YColor ValueIndicatorColor(YTexturedStylesBase& style, YControl& control, ZeroAlpha zeroAlpha)
{
    const ControlElement element = control.Described();
    YColor c = control.GetColor(StyleColor::Shape);
    const uint32_t amount = SettingOrMetric(style, element.barColorization, StyleMetric::ValueButtonColorize);
    uint8_t h = 0, s = 0, v = 0;
    if (amount > 0) {
        RGBToHSV(c, h, s, v);
        HSVToRGB(c, h, std::max<uint8_t>(s, 64), std::max<uint8_t>(v, 64));
        const YColor main = style.resources.effectiveMainColors[3];
        YColor t = (main & 0x00FFFFFFu) | (((ColorAlpha(main) + 1u) * amount) >> 8) << 24;
        RGBToHSV(t, h, s, v);
        HSVToRGB(t, h, s, LargestChannel(c));
        c = BlendOver(t, c);
    }
    const YColor g = control.GetColorize();
    if (ColorAlpha(g) != 0) {
        uint8_t cs = 0;
        RGBToHSV(c, h, cs, v);
        RGBToHSV(g, h, s, v);
        YColor t = g;
        HSVToRGB(t, h, uint8_t(((uint32_t(s) + 1u) * cs) >> 8), LargestChannel(c));
        c = BlendOver(t, c);
    }
    const uint32_t alpha = SettingOrMetric(style, element.barOpacity, StyleMetric::ValueButtonAlpha);
    if (alpha == 0 && zeroAlpha == ZeroAlpha::KeepsAlpha)
        return c;
    return (c & 0x00FFFFFFu) | (((ColorAlpha(c) + 1u) * alpha) >> 8) << 24;
}

}  // namespace

YColor YTexturedStylesBase::GetValueControlColor(YControl* control)
{
    return ValueIndicatorColor(*this, *control, ZeroAlpha::KeepsAlpha);
}

YColor YTexturedStylesBase::GetSelectorColor(YControl* control)
{
    return ValueIndicatorColor(*this, *control, ZeroAlpha::Transparent);
}

// ----- shared painting services --------------------------------------------------------------

void YTexturedStyles::PaintCheckIcon(YControl*, YDrawer& drawer, int32_t checkState, const YRect& rect)
{
    const int32_t state = checkState & 3;
    YAlphaMask& mask = state == 2 ? checkIconGrayed : state == 0 ? checkIconOff : checkIconOn;
    if (mask.width <= 0 || mask.height <= 0)
        return;
    const float factor = StateFactor(resources.stateAlphas, drawer.GetState());
    const uint32_t alpha = uint32_t(std::clamp(TruncateToInt32(double(checkIconAlpha) * factor), 0, 255));
    YColor color = drawer.GetColor(StyleColor::Shape);
    color = (color & 0x00FFFFFFu) | (((ColorAlpha(color) + 1u) * alpha) >> 8) << 24;
    drawer.DrawAlphaMaskFitted(rect, mask, YRect{0, 0, mask.width - 1, mask.height - 1}, FitPlacement::Centered, color,
                               BlendMode::AlphaBlend);
}

ItemPaint YTexturedStyles::PaintListItem(YControl* control, YDrawer& drawer, const YRect& rect, ElementState itemState)
{
    const bool menu = control->Kind() == ControlKind::Menu;
    StateImageSet& selector = menu ? menuSelector : listSelector;
    StateImageSet& selectedItem = menu ? menuSelectedItem : listSelectedItem;
    DrawState state(drawer.GetState());
    if (!itemState.Has(ElementFlag::Enabled))
        state.Clear(DrawStateFlag::Enabled);
    const bool background = itemState.Has(ElementFlag::Current);

    if (itemState.Has(ElementFlag::Selected)) {
        selectedItem.Paint(*control, drawer, rect, state, LayerDrawing::Layout);
        if (background)
            selector.Paint(*control, drawer, rect, state, LayerDrawing::Layout);
    } else if (background) {
        selector.Paint(*control, drawer, rect, state, LayerDrawing::Layout);
    } else {
        return ItemPaint{};
    }
    // The item's text follows the selected item's look in both cases.
    uint8_t alpha = 0;
    return ItemInversion(selectedItem.Choose(control->GetDrawState(), alpha), *control, *this);
}

// A tab set or menu bar item: the selected or plain item set in the state, the inversion by the
// record painted.
static ItemPaint PaintBarItem(YTexturedStyles& style, ItemBarRecord& record, YControl& control, YDrawer& drawer,
                              const YRect& rect, bool selected, uint8_t state)
{
    StateImageSet& set = selected ? record.selectedItem : record.item;
    set.Paint(control, drawer, rect, state, LayerDrawing::Layout);
    uint8_t alpha = 0;
    return ItemInversion(set.Choose(state, alpha), control, style);
}

ItemPaint YTexturedStyles::PaintTabItem(YControl* control, YDrawer& drawer, const YRect& rect, ElementState state)
{
    return PaintBarItem(*this, tabSet, *control, drawer, rect, state.Has(ElementFlag::Selected), drawer.GetState());
}

ItemPaint YTexturedStyles::PaintMenuBarItem(YControl* control, YDrawer& drawer, const YRect& rect,
                                            ElementState itemState)
{
    DrawState state(drawer.GetState());
    if (!itemState.Has(ElementFlag::Enabled))
        state.Clear(DrawStateFlag::Enabled);
    return PaintBarItem(*this, menuBar, *control, drawer, rect, itemState.Has(ElementFlag::Selected), state);
}

void YTexturedStyles::PaintSplitter(YControl* control, YDrawer& drawer, const YRect& rect, int32_t orientation,
                                    ElementState barState)
{
    StateImageSet& set = orientation == 2 ? splitterVertical : splitterHorizontal;
    DrawState state(drawer.GetState());
    state.Set(DrawStateFlag::Pressed, barState.Has(ElementFlag::Pressed));
    set.Paint(*control, drawer, rect, state, LayerDrawing::Layout);
}

void YTexturedStyles::PaintTreeExpander(YControl* control, YDrawer& drawer, const YRect& rect, int32_t crossX,
                                        int32_t crossY, ElementState state)
{
    // A node too small for a ring (radius below 1) draws nothing.
    const int64_t radius = (int64_t(rect.x1) - rect.x0 + 1) / 2 - 2;
    if (radius < 1)
        return;
    YColor color = control->GetColor(StyleColor::Shape);
    if (treeInvertLineColor != 0)
        color = BlackOrWhite(color);
    const YColor contrast = BlackOrWhite(color);
    const YPoint centre{Clamp32((int64_t(rect.x0) + rect.x1) / 2), Clamp32((int64_t(rect.y0) + rect.y1) / 2)};
    const int32_t r = Clamp32(radius);
    // Both nodes are the same disc; its sign tells the state by shape, not by colour alone: a
    // plus for a closed node, a minus for an open one.
    drawer.FillCircle(centre, r, color, BlendMode::AlphaBlend);
    drawer.Circle(centre, r, color, BlendMode::AlphaBlend);
    const int64_t p = treeParentCrossOffset;
    const YPen pen{contrast, 1, BlendMode::AlphaBlend};
    drawer.Line(YPoint{Clamp32(rect.x0 + p), crossY}, YPoint{Clamp32(rect.x1 - p), crossY}, pen);
    if (!state.Has(ElementFlag::Open))
        drawer.Line(YPoint{crossX, Clamp32(rect.y0 + p)}, YPoint{crossX, Clamp32(rect.y1 - p)}, pen);
}

void YTexturedStyles::PaintTreeLine(YControl* control, YDrawer& drawer, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    YColor color = control->GetColor(StyleColor::Shape);
    if (treeInvertLineColor != 0)
        color = BlackOrWhite(color);
    drawer.Line(YPoint{x0, y0}, YPoint{x1, y1}, YPen{color, 1, BlendMode::AlphaBlend});
}
