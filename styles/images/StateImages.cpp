/*
 * Reads the pictures of a control's visual states from a style definition, picks the one for a
 * draw state and paints it. StateImageSet::Read takes the set's own attributes as defaults and
 * passes them to ReadImageRecord for each state present; that function loads and resamples the
 * layers, scales the shape and ends in FinishImageRecord. Painting goes from Paint through Choose,
 * which yields a record and an alpha, to PaintImageRecord, which narrows the clip and draws one
 * layer and then the shape over it. Sizes are final after reading, so painting does no scaling of
 * settings.
 */
#include "styles/images/StateImages.h"

#include "controls/YControl.h"
#include "controls/YStyles.h"
#include "core/FloatConversion.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/drawing/YShape.h"
#include "styles/StyleResources.h"
#include "styles/images/ElementValues.h"
#include "styles/images/ImageStyleContext.h"
#include "text/Colours.h"
#include "text/YElement.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// Both name tables are indexed by StateIndex, so their order must follow that enum: entry 4,
// "clicked", fills StatePressed.
constexpr const char* StateElementNames[StateCount] = {"normal",  "focused",   "hl",      "focusedhl",
                                                       "clicked", "clickedhl", "disabled"};
constexpr const char* StateAlphaNames[StateCount] = {"normalalpha",  "Focusedalpha",   "HLalpha",      "FocusedHLalpha",
                                                     "Clickedalpha", "ClickedHLalpha", "Disabledalpha"};

using namespace styleimages;

// Multiplies two alphas without a division. Adding 1 makes 255 neutral: 256 * 128 >> 8 = 128. A
// factor of 0 gives 0, and with both inputs up to 255 the result never exceeds 255.
int32_t AlphaTimes(uint8_t alpha, int32_t factor) noexcept
{
    return ((int32_t(alpha) + 1) * factor) >> 8;
}

YColor WithAlpha(YColor color, int32_t alpha) noexcept
{
    return (color & 0x00FFFFFFu) | (uint32_t(alpha & 0xFF) << 24);
}

// A single layer is used whatever the size of the rectangle. Among several, the first in
// definition order whose minimum size fits wins, so larger layers must stand before smaller ones.
// Null means there is no layer to draw, and the caller then paints only the shape. The record
// keeps ownership of the returned layer.
LayerRecord* ChooseLayer(ImageRecord& record, const YRect& rect)
{
    if (record.layers.empty())
        return nullptr;
    if (record.layers.size() == 1)
        return record.layers.front().get();
    // Corners are inclusive, hence the + 1; 64 bits keep the difference of extreme coordinates
    // from overflowing.
    const int64_t width = int64_t(rect.x1) - rect.x0 + 1;
    const int64_t height = int64_t(rect.y1) - rect.y0 + 1;
    for (const auto& layer : record.layers)
        if (layer->layout.minWidth <= width && layer->layout.minHeight <= height)
            return layer.get();
    return nullptr;
}

YSliceLayout SliceLayoutOf(const ImageLayout& layout)
{
    YSliceLayout slices;
    slices.cornerX = layout.hCorner;
    slices.cornerY = layout.vCorner;
    slices.centre = layout.fill;
    slices.topBottom = layout.hFill;
    slices.leftRight = layout.vFill;
    return slices;
}

// Turns a missing or NaN value into 0, so that later arithmetic and comparisons have a number.
// Values outside 0 to 1 pass unchanged.
double ValueOrZero(const double* value) noexcept
{
    return value == nullptr || std::isnan(*value) ? 0.0 : *value;
}

// A frame of a vertical strip of square frames chosen by the value.
void PaintFrame(const ImageRecord& record, const LayerRecord& layer, YBitmap& bitmap, YDrawer& drawer,
                const YRect& rect, uint8_t alpha, BlendMode mode)
{
    // The width is also the height of one frame. It is the divisor below, so an empty bitmap has
    // to leave here.
    const int32_t w = bitmap.width;
    if (w <= 0 || bitmap.height <= 0)
        return;
    // A strip 20 wide and 200 high has 10 frames; rows left over after the last full frame are not
    // used. A bitmap lower than it is wide still counts as one frame.
    const int32_t frames = std::max(1, bitmap.height / w);
    const double value = ValueOrZero(record.value);
    // With 10 frames a value of 1/3 gives frame 3, that is rows 60 to 79. The clamp keeps values
    // outside 0 to 1 on the first or last frame.
    const int32_t frame = std::clamp(RoundToInt32(double(frames - 1) * value), 0, frames - 1);
    const int32_t top = w * frame;
    // The bottom is limited to the bitmap for the single frame that is lower than it is wide.
    const YRect source{0, top, w - 1, std::min(top + w - 1, bitmap.height - 1)};
    if (record.arc == 0) {
        drawer.DrawBitmapSliced(rect, bitmap, source, SliceLayoutOf(layer.layout), alpha, mode, 1.0);
        return;
    }
    const double start = ValueOrZero(record.startValue);
    // A full range draws the whole frame without an arc, so the parts left out by angleMargin are
    // shown too.
    if (start < 0.0001 && value > 0.9999) {
        drawer.StretchBlt(rect, bitmap, source, alpha, mode);
        return;
    }
    // The margin is taken off both ends of the circle. With a margin of 0.5 the span is about
    // 5.28, and a value of 0.5 ends the arc at about 3.14, half way round.
    const double span = 2 * std::numbers::pi - 2 * record.angleMargin;
    drawer.StretchBltArc(rect, bitmap, source, span * start + record.angleMargin, span * value + record.angleMargin,
                         alpha, mode);
}

// Draws the layer in the first way that applies: fitted, rotated, sliced when no value is
// attached, and otherwise as a frame of a strip. Fitted drawing therefore ignores rotation, value
// and slice layout, and arc matters only when rotate is 0 and a value is set.
void PaintLayer(ImageRecord& record, LayerRecord& layer, YColor colorize, YDrawer& drawer, const YRect& rect,
                uint8_t alpha, LayerDrawing drawing)
{
    const ColorizationSettings& settings = record.layout.colorization;
    // The recoloured copy is fetched only for a colour that is not fully transparent and an amount
    // above 0; otherwise the layer's own bitmap is drawn.
    YBitmap& bitmap = ColorAlpha(colorize) != 0 && settings.colorizeAmount > 0 ? layer.GetColorized(colorize, settings)
                                                                               : layer.bitmap;
    if (!bitmap.HasPixels())
        return;
    // The record's own alpha and the alpha of the state are multiplied, so either one at 0 hides
    // the bitmap.
    const uint8_t effective = static_cast<uint8_t>(AlphaTimes(record.shape.alpha, alpha));
    const BlendMode mode = record.shape.blendMode;
    const YRect whole{0, 0, bitmap.width - 1, bitmap.height - 1};
    if (drawing == LayerDrawing::Fitted) {
        drawer.DrawBitmapFitted(rect, bitmap, whole, 0, effective, mode);
        return;
    }
    if (record.rotate != 0) {
        // The full value range turns by a circle less both margins, in the negative direction.
        // Without a margin a value of 0.5 gives -pi; a missing value gives no turn.
        const double angle = -(2 * std::numbers::pi - 2 * record.angleMargin) * ValueOrZero(record.value);
        drawer.RotatedBlt(rect, bitmap, whole, ToFloatClamped(angle), effective, mode);
        return;
    }
    if (record.value == nullptr) {
        drawer.DrawBitmapSliced(rect, bitmap, whole, SliceLayoutOf(layer.layout), effective, mode, 1.0);
        return;
    }
    PaintFrame(record, layer, bitmap, drawer, rect, effective, mode);
}

void PaintRecordShape(const ImageRecord& record, YColor colorize, YDrawer& drawer, const YRect& rect, uint8_t alpha)
{
    const ShapeSettings& s = record.shape;
    YColor fill = 0, border = 0;
    ColorizeImageColors(record, colorize, fill, border);
    // The state's alpha goes into both colours before the blend modes are chosen below, because
    // those depend on the final alpha. The shape's alpha setting is not used here; it applies to
    // the bitmap in PaintLayer.
    border = WithAlpha(border, AlphaTimes(ColorAlpha(border), alpha));
    fill = WithAlpha(fill, AlphaTimes(ColorAlpha(fill), alpha));

    YShape shape;
    // Borders move the edges inwards and offsets shift the whole shape: 0 to 99 with a border of 3
    // and an offset of 1 becomes 4 to 97. The sums are done in double because int32_t could
    // overflow with large settings. Borders wider than the rectangle leave an empty shape, which
    // is skipped.
    shape.rect = YRect{TruncateToInt32(double(rect.x0) + s.borderX + s.offsetX),
                       TruncateToInt32(double(rect.y0) + s.borderY + s.offsetY),
                       TruncateToInt32(double(rect.x1) - s.borderX + s.offsetX),
                       TruncateToInt32(double(rect.y1) - s.borderY + s.offsetY)};
    if (shape.rect.IsEmpty())
        return;
    // Copying a translucent colour would replace the layer pixels just painted instead of covering
    // them, so it is blended. An opaque fill under a state alpha of 128 has become translucent by
    // now and is blended too. Fill and outline are decided separately.
    const bool copyWithLayers = s.blendMode == BlendMode::Copy && !record.layers.empty();
    shape.fillMode = copyWithLayers && ColorAlpha(fill) != 255 ? BlendMode::AlphaBlend : s.blendMode;
    shape.borderMode = copyWithLayers && ColorAlpha(border) != 255 ? BlendMode::AlphaBlend : s.blendMode;
    shape.borderWidth = s.lineWidth;
    shape.cornerSize = s.cornerSize;
    shape.borderColor = border;
    shape.fillColor = fill;
    // Derived from the fill after its alpha was adjusted, so both ends of the gradient have the
    // same transparency.
    shape.fillColor2 = GradientEndColor(fill, s.gradient);
    shape.gradientType = s.gradientType;
    shape.cornerType = s.cornerType;
    drawer.PaintShape(shape);
}

}  // namespace

// Refills the record in place: shape, layout and layers are replaced, while value, startValue,
// arc, rotate and angleMargin stay as they were. The layout is read before the children because
// each layer takes it as its defaults.
int32_t ReadImageRecord(ImageRecord& record, const YElement& element, ImageStyleContext& style,
                        const ImageRecord& defaults, int32_t force)
{
    record.shape = ReadShapeSettings(element, style, defaults.shape);
    record.layout = ReadImageLayout(element, defaults.layout);
    record.layers.clear();
    record.layers.shrink_to_fit();
    int32_t result = 1;
    for (const YElement* child = element.firstChild; child != nullptr; child = child->nextSibling) {
        if (!child->GetName().EqualsNoCase(YString("image")))
            continue;
        record.layers.push_back(std::make_unique<LayerRecord>());
        LayerRecord& layer = *record.layers.back();
        ReadLayer(layer, *child, style, record.layout);
        const int32_t f = layer.layout.oversampling;
        if (force == ResampleAlways || (force == ResampleOversampled && f >= 2)) {
            // The size is divided by the oversampling first and then scaled to the display: a 64
            // pixel bitmap with a factor of 2 counts as 32. The corners below take the same steps
            // to keep matching the picture.
            layer.bitmap.ResizeWithHalving(style.ScaleX(layer.bitmap.width / f), style.ScaleY(layer.bitmap.height / f),
                                           2);
            layer.layout.hCorner = style.ScaleX(layer.layout.hCorner / f);
            layer.layout.vCorner = style.ScaleY(layer.layout.vCorner / f);
            // Runs after both the bitmap and its corners have their new sizes, as rounding treats
            // them separately.
            FitCornersToBitmap(layer);
            result = f;
        }
    }
    // With ResampleOversampled the shape is scaled only if a layer was resampled; otherwise its
    // sizes stay in the same pixels as the untouched bitmaps. The other two modes always scale it.
    if (force != ResampleOversampled || result >= 2) {
        ShapeSettings& s = record.shape;
        s.width = style.ScaleX(s.width);
        s.height = style.ScaleY(s.height);
        s.borderX = style.ScaleX(s.borderX);
        s.borderY = style.ScaleY(s.borderY);
        s.offsetX = style.ScaleX(s.offsetX);
        s.offsetY = style.ScaleY(s.offsetY);
        s.lineWidth = style.ScaleX(s.lineWidth);
        s.cornerSize = style.ScaleX(s.cornerSize);
    }
    // Has to come last, since it raises the size to that of the bitmap as displayed; scaling
    // afterwards would enlarge that size again.
    FinishImageRecord(record, style);
    return result;
}

// Expects the final layers and sizes. The tinted colours overwrite the ones read, so a second call
// on the same record would start from colours already tinted.
void FinishImageRecord(ImageRecord& record, const ImageStyleContext& style)
{
    ShapeSettings& s = record.shape;
    if (!record.layers.empty()) {
        const YBitmap& first = record.layers.front()->bitmap;
        const YBitmap& last = record.layers.back()->bitmap;
        // The natural size comes from the first layer, while the size below grows to at least the
        // last layer. A record without layers keeps the natural size it had.
        record.naturalWidth = first.width;
        record.naturalHeight = first.height;
        s.width = std::max(s.width, last.width);
        s.height = std::max(s.height, last.height);
    }
    record.defined = 1;
    s.color = ApplyMainColors(record.layout.colorization, s.color, style, ColorSet::Color);
    s.rectangleColor = ApplyMainColors(record.layout.colorization, s.rectangleColor, style, ColorSet::Rectangle);
    // This setting replaces the size found above by the largest minimum width and height among the
    // layers, each axis on its own.
    if (!record.layers.empty() && s.minimalSizeByCorners != 0) {
        s.width = record.layers.front()->layout.minWidth;
        s.height = record.layers.front()->layout.minHeight;
        for (const auto& layer : record.layers) {
            s.width = std::max(s.width, layer->layout.minWidth);
            s.height = std::max(s.height, layer->layout.minHeight);
        }
        if (record.layers.size() >= 2)
            return;
    }
    if (record.layers.size() != 1)
        return;
    LayerRecord& layer = *record.layers.front();
    const double scale = style.GetMetricScale();
    // Applies to a single stretched layer without corners, and only when the scale is clearly away
    // from 1: 1.5 marks the bitmap, 1.1 does not.
    if ((scale >= 1.2 || scale <= 0.8) && layer.layout.fill == FillStretch && layer.layout.hCorner == 0 &&
        layer.layout.vCorner == 0)
        layer.bitmap.flags |= BitmapFlagNearest;
}

// Choose tests defined, so clearing it makes the state fall back to another record. Shape, layout
// and value settings keep their contents.
void ClearImageRecord(ImageRecord& record)
{
    record.layers.clear();
    record.layers.shrink_to_fit();
    record.defined = 0;
}

// Fill and outline share the colorize colour but have separate amounts, so one can be recoloured
// while the other is not.
void ColorizeImageColors(const ImageRecord& record, YColor colorize, YColor& color, YColor& rectangleColor)
{
    const ColorizationSettings& settings = record.layout.colorization;
    color = ColorizeColor(settings, record.shape.color, colorize, settings.colorizeAmount);
    rectangleColor = ColorizeColor(settings, record.shape.rectangleColor, colorize, settings.rectColorizeAmount);
}

std::optional<bool> ContentInversion(const ImageRecord& record, YColor colorize, bool around, DrawerStyle& style)
{
    switch (record.shape.inversion) {
    case NotInverted: return false;
    case Inverted: return true;
    case InvertedByParent: return around;
    case InvertedAutomatic: break;
    default: return std::nullopt;
    }
    // The colour is judged after recolouring, so the answer can change with the control's colorize
    // colour. Its alpha plays no part.
    YColor color = 0, rectangleColor = 0;
    ColorizeImageColors(record, colorize, color, rectangleColor);
    const int32_t limit = style.GetMetric(StyleMetric::AutoColorInvertLimit);
    const bool physical = style.GetMetric(StyleMetric::AutoColorInvertPhysical) != 0;
    const uint32_t r = ColorRed(color), g = ColorGreen(color), b = ColorBlue(color);
    // The physical lightness weighs the channels, with weights that sum to 65535: pure green gives
    // 149 and white 254. The other way takes the strongest channel, which is 255 for both.
    const int32_t lightness =
        physical ? int32_t((r * 19595 + g * 38469 + b * 7471) >> 16) : int32_t(std::max({r, g, b}));
    return lightness >= limit;
}

YColor GradientEndColor(YColor color, int32_t gradient) noexcept
{
    if (gradient <= 0)
        return color;
    const int32_t r = ColorRed(color), g = ColorGreen(color), b = ColorBlue(color);
    const int32_t high = std::max({r, g, b});
    // With 200, 100, 0 and a gradient of 50 the strongest channel falls to 150 and the others
    // follow to 75 and 0. A strongest channel of 100 rises to 150 instead.
    const int32_t target = high >= 128 ? std::max(0, high - gradient) : std::min(255, high + gradient);
    // Black has no proportions to keep and would divide by zero below, so it becomes a grey of the
    // target value.
    if (high == 0)
        return MakeColor(ColorAlpha(color), uint8_t(target), uint8_t(target), uint8_t(target));
    const auto scale = [&](int32_t c) { return uint8_t(c * target / high); };
    return MakeColor(ColorAlpha(color), scale(r), scale(g), scale(b));
}

void PaintImageRecord(ImageRecord& record, YColor colorize, YDrawer& drawer, const YRect& rect, uint8_t alpha,
                      LayerDrawing drawing)
{
    if (rect.IsEmpty())
        return;
    // Corner sizes, line widths and insets from the style file may reach beyond a small
    // rectangle; whatever the numbers, nothing is painted outside it.
    const YRect saved = drawer.GetClip();
    // The new clip is the overlap with the caller's clip, so painting never reaches beyond what
    // the caller allowed.
    const YRect clip{std::max(saved.x0, rect.x0), std::max(saved.y0, rect.y0), std::min(saved.x1, rect.x1),
                     std::min(saved.y1, rect.y1)};
    if (clip.IsEmpty())
        return;
    const bool narrowed = clip != saved;
    if (narrowed)
        drawer.SetClip(clip);
    // The layer goes first so that the shape lies over it. When no layer fits, the shape is still
    // painted.
    if (LayerRecord* layer = ChooseLayer(record, rect))
        PaintLayer(record, *layer, colorize, drawer, rect, alpha, drawing);
    // A value above 0xFFFFFF means that the alpha byte is not 0, so a shape with two fully
    // transparent colours is skipped.
    if (record.shape.color > 0xFFFFFFu || record.shape.rectangleColor > 0xFFFFFFu)
        PaintRecordShape(record, colorize, drawer, rect, alpha);
    // No return may be added between the narrowing and this line, or the caller would be left with
    // the smaller clip.
    if (narrowed)
        drawer.SetClip(saved);
}

void StateImageSet::Read(YElement& element, ImageStyleContext& style, int32_t force)
{
    // Attributes on the set element become the defaults of every state, so a state element only
    // needs to name what differs.
    ImageRecord defaults;
    defaults.layout = ReadImageLayout(element, defaults.layout);
    defaults.shape = ReadShapeSettings(element, style, defaults.shape);

    // The normal state is always read, from an empty element when the set has none.
    const YElement emptyNormal;
    const YElement* normal = element.FindSubItem(YString::FromLiteral(StateElementNames[0]));
    // Only the factor of the normal state is kept; it decides below how the borders of the whole
    // set are scaled.
    const int32_t b = ReadImageRecord(images[0], normal ? *normal : emptyNormal, style, defaults, force);
    alphas[0] = static_cast<uint8_t>(ReadInt(element, StateAlphaNames[0], 255) & 0xFF);
    for (int32_t i = 1; i < StateCount; ++i) {
        if (const YElement* child = element.FindSubItem(YString::FromLiteral(StateElementNames[i])))
            ReadImageRecord(images[i], *child, style, defaults, force);
        else
            ClearImageRecord(images[i]);
        // The alpha is read from the set even when the state has no element, because Choose uses
        // it with the fallback record as well. Only the low byte is kept, so 300 becomes 44.
        alphas[i] = static_cast<uint8_t>(ReadInt(element, StateAlphaNames[i], 255) & 0xFF);
    }
    borderX = ReadInt(element, "borderx", 2);
    borderY = ReadInt(element, "bordery", 2);
    contentOffsetX = ReadInt(element, "contentoffsetx", 0);
    contentOffsetY = ReadInt(element, "contentoffsety", 0);
    defLayoutBorderX = ReadInt(element, "deflayoutborderx", 0);
    defLayoutBorderY = ReadInt(element, "deflayoutbordery", 0);
    // Sizes drawn for an oversampled bitmap shrink with it.
    if (b >= 2) {
        borderX = style.ScaleX(borderX) / b;
        borderY = style.ScaleY(borderY) / b;
        contentOffsetX = style.ScaleX(contentOffsetX) / b;
        contentOffsetY = style.ScaleY(contentOffsetY) / b;
    }
    // These two are scaled in every case and are not divided by the oversampling.
    defLayoutBorderX = style.ScaleX(defLayoutBorderX);
    defLayoutBorderY = style.ScaleY(defLayoutBorderY);
    invertClicked = static_cast<uint8_t>(ReadInt(element, "invertclicked", 0) & 0xFF);
}

// Looks for the most specific defined record and falls back step by step to the normal one. The
// alpha belongs to the state asked for, not to the record found: a disabled control without a
// disabled record gets the normal picture at the disabled alpha. The returned reference points
// into this set.
ImageRecord& StateImageSet::Choose(uint8_t drawState, uint8_t& alpha)
{
    const DrawState state(drawState);
    const bool enabled = state.Has(DrawStateFlag::Enabled);
    const bool focused = state.Has(DrawStateFlag::Focused);
    const bool highlighted = state.Has(DrawStateFlag::Highlighted);
    const bool pressed = state.Has(DrawStateFlag::Pressed);
    const auto defined = [this](int32_t i) { return images[i].defined != 0; };
    if (!enabled) {
        alpha = alphas[StateDisabled];
        return defined(StateDisabled) ? images[StateDisabled] : images[StateNormal];
    }
    // Relies on the enum order: focused adds 1, highlighted adds 2, both give
    // StateFocusedHighlighted, which is 3.
    alpha = alphas[StateNormal + (focused ? 1 : 0) + (highlighted ? 2 : 0)];
    // If neither pressed record is defined, the search goes on with the focused and highlighted
    // ones below, but the pressed alpha stays.
    if (pressed) {
        alpha = highlighted ? alphas[StatePressedHighlighted] : alphas[StatePressed];
        if (highlighted && defined(StatePressedHighlighted))
            return images[StatePressedHighlighted];
        if (defined(StatePressed))
            return images[StatePressed];
    }
    if (focused) {
        if (highlighted && defined(StateFocusedHighlighted))
            return images[StateFocusedHighlighted];
        if (defined(StateFocused))
            return images[StateFocused];
    }
    if (highlighted && defined(StateHighlighted))
        return images[StateHighlighted];
    return images[StateNormal];
}

void StateImageSet::Paint(YColor colorize, YDrawer& drawer, const YRect& rect, uint8_t drawState, LayerDrawing drawing)
{
    uint8_t alpha = 255;
    ImageRecord& record = Choose(drawState, alpha);
    PaintImageRecord(record, colorize, drawer, rect, alpha, drawing);
}

void StateImageSet::Paint(YControl& control, YDrawer& drawer, const YRect& rect, uint8_t drawState,
                          LayerDrawing drawing)
{
    Paint(control.GetColorize(), drawer, rect, drawState, drawing);
}

// Changes the set in place, so it belongs after Read and is done once: a second call would swap
// the sizes back but leave the bitmaps turned by 180 degrees.
void StateImageSet::Rotate90()
{
    for (ImageRecord& record : images) {
        for (const auto& layer : record.layers) {
            layer->bitmap.Rotate90();
            // A cached colorized copy would keep the old orientation.
            layer->cache.clear();
            ImageLayout& l = layer->layout;
            std::swap(l.minWidth, l.minHeight);
            std::swap(l.hCorner, l.vCorner);
            // The fill of the top and bottom bands becomes that of the sides, and the reverse, to
            // match the turned bitmap.
            std::swap(l.hFill, l.vFill);
        }
        ImageLayout& l = record.layout;
        std::swap(l.minWidth, l.minHeight);
        std::swap(l.hFill, l.vFill);
        ShapeSettings& s = record.shape;
        std::swap(s.width, s.height);
        std::swap(s.borderX, s.borderY);
        std::swap(s.offsetX, s.offsetY);
    }
    std::swap(borderX, borderY);
    std::swap(contentOffsetX, contentOffsetY);
    std::swap(defLayoutBorderX, defLayoutBorderY);
}

// The alphas keep their values here; the next Read sets all seven again.
void StateImageSet::Reset()
{
    for (ImageRecord& record : images)
        ClearImageRecord(record);
    borderX = borderY = contentOffsetX = contentOffsetY = defLayoutBorderX = defLayoutBorderY = 0;
    invertClicked = 0;
}
