/*
 * Turns attributes of the definition into numbers and colours, and colours into their drawn form.
 * The readers supply a default for what is absent and bring odd values into a usable range, so
 * later arithmetic can rely on them. Colour work rests on the largest channel, the value in HSV
 * terms: it decides what is light or dark and what gets scaled. For drawing, StateFactor turns a
 * draw state into one factor, which ApplyStateFactor puts on the alpha.
 */
#include "styles/StyleResources.h"

#include "core/KeywordSwitch.h"
#include "graphics/drawing/DrawerStyle.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "styles/StyleNumbers.h"
#include "text/Colours.h"
#include "text/YElement.h"

#include <algorithm>
#include <cmath>

namespace {

uint8_t LargestChannel(YColor c) noexcept
{
    return std::max({ColorRed(c), ColorGreen(c), ColorBlue(c)});
}

// The default 1 is neutral in the product StateFactor forms.
float ReadFloat(YElement& element, const YKey& key)
{
    return element.HasAttribute(key) ? element.GetAttribute().ToFloat() : 1.0f;
}

}  // namespace

double ReadResize(YElement& root)
{
    double resize = root.HasAttribute("Resize") ? root.GetAttribute().ToDouble() : 1.0;
    // A factor that is not finite would poison every metric; it counts as the default, as a
    // factor below 0.1 does.
    if (!std::isfinite(resize) || resize < 0.1)
        resize = 1.0;
    // 0.1 itself passes, and there is no upper limit: 1e300 is returned as given and left to
    // ScaleLength to saturate.
    return resize;
}

void ReadStyleMetrics(YElement& root, double metricScale, int32_t (&metrics)[StyleMetricCount])
{
    for (int32_t id = 0; id < StyleMetricCount; ++id) {
        // Names and defaults are parallel tables indexed by the metric's number, so their orders
        // must agree.
        const YKey key(YString::FromLiteral(StyleMetricNames[id]));
        int32_t value = root.HasAttribute(key) ? root.GetAttribute().ToInt() : StyleMetricDefaults[id].value;
        if (StyleMetricDefaults[id].scaling != StyleMetricScaling::None)
            value = ScaleLength(metricScale, value);
        metrics[id] = value;
    }
    int32_t& space = metrics[StyleNumber(StyleMetric::DefLayoutSpace)];
    // Summed in 64 bits because the scaled 2 can be INT32_MAX, and 1 + INT32_MAX would overflow
    // before the 2 is taken off. At scale 1.5 a space of 1 gives 1 + 3 - 2 = 2.
    space = int32_t(std::clamp<int64_t>(int64_t(space) + ScaleLength(metricScale, 2) - 2, INT32_MIN, INT32_MAX));
    int32_t& invertLimit = metrics[StyleNumber(StyleMetric::AutoColorInvertLimit)];
    if (invertLimit == 0)
        invertLimit = 128;
}

YColor InvertColorValue(YColor color) noexcept
{
    const uint32_t m = LargestChannel(color);
    // Black has no channel to scale and would divide by zero below.
    if (m == 0)
        return (color & 0xFF000000u) | 0x00FFFFFFu;
    // No channel exceeds m, so no result exceeds 255 - m. With m = 64, a channel of 64 becomes 191
    // and one of 32 becomes 95. White ends as black, and a pure red does too, so a second
    // inversion need not restore the colour.
    const auto channel = [m](uint32_t c) { return uint8_t(c * (255 - m) / m); };
    return MakeColor(ColorAlpha(color), channel(ColorRed(color)), channel(ColorGreen(color)),
                     channel(ColorBlue(color)));
}

void ReadStyleColors(YElement& colorsElement, YColor mainColor2, int32_t noColor2ForTextAndShapes,
                     YColor (&colors)[StyleColorCount])
{
    if (noColor2ForTextAndShapes != 0) {
        colors[0] = colors[1] = 0xFFFFFFFFu;
        colors[5] = colors[6] = 0xFF000000u;
    } else {
        const uint32_t m = LargestChannel(mainColor2);
        YColor contrast;
        if (m == 0) {
            contrast = (mainColor2 & 0xFF000000u) | 0x00FFFFFFu;
        } else {
            // A dark colour is scaled up until its largest channel is 255, so 404020 gives FFFF7F;
            // a light one is scaled to black.
            const uint32_t target = m < 128 ? 255 : 0;
            const auto channel = [m, target](uint32_t c) { return uint8_t(c * target / m); };
            contrast = MakeColor(ColorAlpha(mainColor2), channel(ColorRed(mainColor2)), channel(ColorGreen(mainColor2)),
                                 channel(ColorBlue(mainColor2)));
        }
        // The lighter of the pair goes to the normal set, whichever of them main colour 2 is.
        const bool light = m >= 128;
        colors[0] = colors[1] = light ? mainColor2 : contrast;
        colors[5] = colors[6] = light ? contrast : mainColor2;
    }
    // Taken from the entry just written, so the text colours have to be settled before the
    // accents.
    const uint8_t value0 = LargestChannel(colors[0]);
    static const YKey Keys[3] = {"red", "green", "blue"};
    for (int32_t i = 0; i < 3; ++i) {
        const YColor c = HexToColor(colorsElement.GetAttributeText(Keys[i]));
        uint8_t h = 0, s = 0, v = 0;
        RGBToHSV(c, h, s, v);
        // HSVToRGB fills in the colour channels and keeps the alpha already in its target, hence
        // the seeding with the alpha of c.
        YColor normal = c & 0xFF000000u;
        HSVToRGB(normal, h, s, value0);
        YColor inverted = c & 0xFF000000u;
        HSVToRGB(inverted, h, s, 128);
        colors[2 + i] = normal;
        colors[2 + i + StyleNamedColorCount] = inverted;
    }
}

StyleStateAlphas ReadStateAlphas(YElement& colorsElement)
{
    StyleStateAlphas alphas;
    alphas.disabled = ReadFloat(colorsElement, "disabledalpha");
    alphas.focused = ReadFloat(colorsElement, "focusedalpha");
    alphas.highlighted = ReadFloat(colorsElement, "highlightedalpha");
    alphas.pressed = ReadFloat(colorsElement, "clickedalpha");
    return alphas;
}

float StateFactor(const StyleStateAlphas& alphas, uint8_t drawState) noexcept
{
    const DrawState state(drawState);
    // The factors accumulate: a disabled control that is also pressed gets disabled * pressed,
    // such as 0.5 * 300 = 150.
    float f = state.Has(DrawStateFlag::Enabled) ? 1.0f : alphas.disabled;
    if (state.Has(DrawStateFlag::Focused))
        f *= alphas.focused;
    if (state.Has(DrawStateFlag::Highlighted))
        f *= alphas.highlighted;
    if (state.Has(DrawStateFlag::Pressed))
        f *= alphas.pressed;
    return f;
}

YColor ApplyStateFactor(YColor color, float factor) noexcept
{
    // The conversion gives 0 for NaN and saturates infinities, so the clamp receives a valid
    // integer. 255 * 0.5 = 127.5 is cut to 127.
    const int32_t alpha = std::clamp(TruncateToInt32(double(ColorAlpha(color)) * double(factor)), 0, 255);
    return (color & 0x00FFFFFFu) | (YColor(alpha) << 24);
}

YColor AdaptColorToBackground(YColor color, YColor shapeColor, bool inverted) noexcept
{
    const bool bright = (LargestChannel(shapeColor) >= 129) != inverted;
    const int32_t target = bright ? 255 : 0;
    // With a bright target, value 116 is 139 away and stays, while 100 is 155 away and moves.
    if (std::abs(int32_t(LargestChannel(color)) - target) < 140)
        return color;
    uint8_t h = 0, s = 0, v = 0;
    RGBToHSV(color, h, s, v);
    YColor adapted = color & 0xFF000000u;
    // The new values 255 and 96 lie within 140 of their targets, so adapting a result again for
    // the same background leaves it unchanged.
    HSVToRGB(adapted, h, std::min<uint8_t>(s, 128), bright ? 255 : 96);
    return adapted;
}
