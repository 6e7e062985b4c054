// The textured style's knobs and rotators: the face, centre face, arc, pointer, value button,
// label and value text painted from the control's value, the texts' measure, and the value box
// of vertical sliders.
//
// Numbers of the style file that become pixels ("baseangle", "selectorratio", sizes over the
// oversampling) go through the checked conversion, so a file holding NaN or huge values paints a
// misplaced mark, never an undefined conversion.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "controls/ControlInternals.h"
#include "controls/StyleElements.h"
#include "controls/YControl.h"
#include "core/FloatConversion.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/drawing/YTextCaseDrawer.h"
#include "styles/YTexturedStyles.h"
#include "styles/images/Colorization.h"
#include "text/Colours.h"

namespace {

// The value text's opacity relative to the label's.
constexpr uint32_t ValueTextAlpha = 180;
// "XBorderInYContent": the horizontal border of a content without one of its own.

int32_t Clamp32(int64_t value) noexcept
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A position 0..1 as the painter takes it: not a number counts as 0.
double Position(double position)
{
    return std::isnan(position) ? 0.0 : position;
}

uint32_t ScaleAlpha(uint32_t alpha, uint32_t by)
{
    return ((alpha + 1) * (by & 0xFF)) >> 8;
}

YColor WithAlpha(YColor color, uint32_t alpha)
{
    return (color & 0x00FFFFFFu) | ((alpha & 0xFF) << 24);
}

// The label or value colour: the style's main colours, or the control's colorize colour.
YColor TextColor(YTexturedStyles& style, const ColorizationSettings& settings, YColor base, YColor colorize)
{
    if ((colorize >> 24) == 0 || settings.colorizeAmount < 1)
        return ApplyMainColors(settings, base, style, ColorSet::Color);
    return ColorizeColor(settings, base, colorize, settings.colorizeAmount);
}

}  // namespace

// The label in the upper half of the content rectangle, the value text in the lower half; the
// control brings its value text up to date first.
static void PaintKnobTexts(YTexturedStyles& style, KnobRecord& record, YDrawer& drawer, YControl& control,
                           const ControlElement& element, uint8_t state)
{
    if (element.valueText == ValueTextRoom::None)
        return;
    ElementTexts texts;
    control.DescribeTexts(TextsRequest{.refreshDisplay = true, .content = true, .title = true}, texts);
    YRect frame = NoRect, content = NoRect;
    style.GetContentRects(&control, frame, content);
    const YTextPainterPtr& value = texts.content;
    const YTextPainterPtr& label = texts.title;
    const int64_t border =
        !value.IsEmpty() && value->borderX != 0 ? value->borderX : style.GetMetric(StyleMetric::XBorderInYContent);
    const int64_t middle = (int64_t(content.y0) + content.y1) / 2;
    const int32_t x0 = Clamp32(content.x0 + border), x1 = Clamp32(content.x1 - border);
    const TextLayout flags = record.centerTexts != 0 ? TextLayout::SingleLineCentered : TextLayout::SingleLineVCenter;
    const YColor colorize = control.GetColorize();
    const YColor shape = style.GetColor(StyleColor::Shape, &control, state);

    if (!label.IsEmpty()) {
        if (YFont* font = style.GetFont(record.labelFont, &control, state)) {
            // The label keeps the control's case only where the record upper-cases labels.
            font->upperCase = font->upperCase && record.upperCaseLabel != 0;
            const YColor color = TextColor(style, record.labelColorization, shape, colorize);
            drawer.AlignedTextOut(*font, YRect{x0, content.y0, x1, Clamp32(middle)}, label.GetText(), flags, color,
                                  BlendModeAlphaBlend);
        }
    }
    if (value.IsEmpty())
        return;
    YFont* font = style.GetFont(record.valueFont, &control, state);
    if (font == nullptr)
        return;
    font->upperCase = false;  // the value as written
    YColor color = WithAlpha(shape, ScaleAlpha(shape >> 24, record.valueAlpha));
    if (record.valueLightness != 0) {
        uint8_t hue = 0, saturation = 0, lightness = 0;
        RGBToHSV(color, hue, saturation, lightness);
        const int64_t raised = std::clamp<int64_t>(int64_t(lightness) + record.valueLightness, 0, 255);
        HSVToRGB(color, hue, saturation, uint8_t(raised));
    }
    color = WithAlpha(color, ScaleAlpha(color >> 24, ValueTextAlpha));
    color = TextColor(style, record.valueColorization, color, colorize);
    const YRect rect{x0, Clamp32(middle), x1, content.y1};
    if (element.valueText == ValueTextRoom::Sized) {
        drawer.AlignedTextOut(*font, rect, value.GetText(), flags, color, BlendModeAlphaBlend);
        return;
    }
    const YRect saved = drawer.GetClip();
    const YRect clip = IntersectRect(saved, rect);
    if (clip.x1 < clip.x0 || clip.y1 < clip.y0)
        return;
    drawer.SetClip(clip);
    drawer.AlignedTextOut(*font, rect, value.GetText(), flags, color, BlendModeAlphaBlend);
    drawer.SetClip(saved);
}

void YTexturedStyles::PaintKnob(KnobRecord& record, YDrawer& drawer, YControl& control, const ControlElement& element)
{
    const uint8_t state = element.drawState;
    const double v = element.value ? Position(*element.value) : 0.0;
    const YPoint extent = control.GetEffectiveSize();
    const int64_t w = extent.x, h = extent.y;

    const ImageRecord& face = record.image.images[StateNormal];
    const int64_t natural = face.layers.empty() ? 0 : face.naturalWidth;
    const int64_t oversampling = face.layers.empty() ? 1 : std::max(1, face.layers[0]->layout.oversampling);
    const int64_t size = ScaleY(Clamp32(natural / oversampling));
    const int64_t m = (h - size) / 2;
    const int64_t c = (2 * m + size - 1) / 2;

    int64_t boxX0 = (w - size) / 2;
    int64_t px = (size - 1 + 2 * boxX0) / 2;
    if (record.valueButtonOn != 0) {
        const int64_t hb = ScaleY(record.valueButton.images[StateNormal].shape.height);
        const int64_t top = c - hb / 2 + record.valueButtonOffsetY;
        record.valueButton.Paint(
            control, drawer,
            YRect{Clamp32(size - 1 + record.valueButtonOffsetX), Clamp32(top), Clamp32(w - 1), Clamp32(top + hb - 1)},
            state, LayerDrawing::Layout);
        boxX0 = 0;
        px = (size - 1) / 2;
    }
    const int64_t boxX1 = boxX0 + size - 1;
    if (record.hasBackground != 0)
        record.background.Paint(control, drawer,
                                YRect{Clamp32(boxX0), Clamp32(m), Clamp32(boxX1), Clamp32(m + size - 1)}, state,
                                LayerDrawing::Layout);

    // The face keeps its proportions inside the square box.
    const int64_t fw = natural / oversampling, fh = fw;
    int64_t fittedW = fw, fittedH = fh;
    if (fh != 0 && size - 1 >= 0 && boxX1 - boxX0 >= 0 && fw != 0 && size != 0) {
        const double f = std::max(double(fw) / double(size), double(fh) / double(size));
        fittedW = TruncateToInt64((1 / f) * double(fw));
        fittedH = TruncateToInt64((1 / f) * double(fh));
    }
    const int64_t y0 = std::max(c - fittedH / 2, m);
    const YRect faceRect{Clamp32(boxX0), Clamp32(y0), Clamp32(boxX1), Clamp32(y0 + fittedH - 1)};

    const double d = element.value ? Position(element.origin) : 0.0;
    record.valuePosition = v;
    record.defaultPosition = d;
    const bool centred = record.hasCenterImage != 0 && std::fabs(d - 0.5) < 1e-5;
    (centred ? record.centerImage : record.image).Paint(control, drawer, faceRect, state, LayerDrawing::Layout);
    if (record.hasArc != 0)
        record.arc.Paint(control, drawer, faceRect, state, LayerDrawing::Layout);

    if (record.pointerOn != 0) {
        const double sweep = 2 * std::numbers::pi - 2 * record.baseAngle;
        const double theta = v * sweep + record.baseAngle - std::numbers::pi / 2;
        const ImageRecord& mark = record.pointer.images[StateNormal];
        const int64_t pw = mark.layers.empty() ? 0 : mark.naturalWidth;
        const int64_t ph = mark.layers.empty() ? 0 : mark.naturalHeight;
        const int64_t dx =
            RoundToInt32(double(TruncateToInt32(double(fittedW / 2) * -std::cos(theta))) * record.pointerRatio);
        const int64_t dy =
            RoundToInt32(double(TruncateToInt32(double(fittedH / 2) * -std::sin(theta))) * record.pointerRatio);
        const int64_t x0 = px - pw / 2 + dx, top = c - ph / 2 + dy;
        record.pointer.Paint(control, drawer,
                             YRect{Clamp32(x0), Clamp32(top), Clamp32(x0 + pw - 1), Clamp32(top + ph - 1)}, state,
                             LayerDrawing::Layout);
    }

    // The texts are copies taken under the caption lock: a label replaced meanwhile leaves the
    // copy whole.
    PaintKnobTexts(*this, record, drawer, control, element, state);
}

// The painter's text measured in one of the style's fonts.
static void MeasureInFont(const YTextPainterPtr& text, StyleFont font, YDrawer& drawer, int32_t& width, int32_t& height)
{
    YTextPainterPtr copy = text;
    copy.Edit().fontIndex = font;
    copy->GetSize(copy, drawer, width, height);
}

void YTexturedStyles::MeasureKnobText(KnobRecord& record, YControl& control, int32_t& width, int32_t& height)
{
    const ValueTextRoom room = control.Described().valueText;
    if (room == ValueTextRoom::None)
        return;
    controlinternals::MeasuringDrawer measuring(control);
    YDrawer& drawer = measuring.Get();
    // Only a value text that is sized counts, brought up to date before it is measured.
    const bool sized = room == ValueTextRoom::Sized;
    ElementTexts texts;
    control.DescribeTexts(TextsRequest{.refreshDisplay = sized, .content = sized, .title = true}, texts);
    // The value as written, the label in the control's case where the record upper-cases labels.
    YTextCaseDrawer asWritten(drawer, false);
    if (!texts.content.IsEmpty())
        MeasureInFont(texts.content, record.valueFont, asWritten, width, height);
    const YTextPainterPtr& label = texts.title;
    if (label.IsEmpty())
        return;
    int32_t w = 0, h = 0;
    MeasureInFont(label, record.labelFont, record.upperCaseLabel != 0 ? drawer : asWritten, w, h);
    width = std::max(width, w);
    height = std::max(height, h);
}

void YTexturedStyles::GetKnobTextSize(YControl* control, int32_t& width, int32_t& height)
{
    MeasureKnobText(control->Kind() == ControlKind::Rotator ? rotator : knob, *control, width, height);
}

YRect YTexturedStyles::GetVTrackerRect(YControl* control)
{
    const YPoint extent = control->GetEffectiveSize();
    const YRect whole{0, 0, Clamp32(int64_t(extent.x) - 1), Clamp32(int64_t(extent.y) - 1)};
    const bool allowed = control->Described().showsValueBox;
    YStyles* scaled = control->GetScaledStyle();
    const int32_t least = scaled != nullptr ? scaled->ScaleY(16) : ScaleY(16);
    return SelectorGeometry(vTracker, whole, allowed, least).valueButton;
}

bool YTexturedStyles::PaintVTracker(YControl& control, const ControlElement& element, YDrawer& drawer)
{
    const uint8_t state = element.drawState;
    const YPoint extent = control.GetEffectiveSize();
    const YRect rect{0, 0, Clamp32(int64_t(extent.x) - 1), Clamp32(int64_t(extent.y) - 1)};
    SelectorPaint paint;
    if (element.value && element.maximum) {
        paint.first = *element.value;
        paint.second = *element.maximum;
        paint.twoValues = true;
    } else {
        paint.second = element.value ? *element.value : NoSelectorValue;
    }
    paint.drawState = state;
    paint.valueButtonAllowed = element.showsValueBox;
    YStyles* scaled = control.GetScaledStyle();
    paint.minButtonHeight = scaled != nullptr ? scaled->ScaleY(16) : ScaleY(16);
    paint.colorize = control.GetColorize();
    // The value text goes over the track and under the pointer; the paint dispatch then skips
    // the control's own paint.
    paint.beforePointer = [&control, &drawer] { control.Paint(drawer); };
    PaintSelector(vTracker, drawer, rect, paint);
    return false;
}
