/*
 * Turns the attributes of one style element into an ImageLayout or a ShapeSettings, taking a field
 * from the caller's defaults when the element does not supply it. The helpers differ in what
 * counts as not supplied: integers and bytes fall back only when the attribute is absent, while
 * fill modes, "op" and colours fall back on an empty text too. No state is kept between calls, so
 * nested levels are read from the outermost inwards, each result serving as the next call's
 * defaults.
 */
#include "styles/images/ImageLayout.h"

#include "styles/images/ImageStyleContext.h"
#include "text/Colours.h"
#include "text/YElement.h"

#include <algorithm>

namespace {

// The colour with its value inverted: the largest channel v becomes 255 - v and the others keep
// their proportion to it (black becomes white); alpha stays.
YColor InvertColorValue(YColor color) noexcept
{
    const uint32_t r = ColorRed(color), g = ColorGreen(color), b = ColorBlue(color);
    const uint32_t v = std::max({r, g, b});
    // Black has no largest channel to scale by, and the division below would be by zero.
    if (v == 0)
        return (color & 0xFF000000u) | 0x00FFFFFFu;
    // Multiplying before dividing keeps the precision, and as c is at most v the result is at most
    // 255 - v, so it fits a byte. For 80 40 20 (hex) v is 128: 128 * 127 / 128 = 127, 64 * 127 /
    // 128 = 63 and 32 * 127 / 128 = 31, fractions dropped.
    const auto invert = [v](uint32_t c) { return c * (255 - v) / v; };
    return MakeColor(ColorAlpha(color), static_cast<uint8_t>(invert(r)), static_cast<uint8_t>(invert(g)),
                     static_cast<uint8_t>(invert(b)));
}

// Null means that the attribute is absent; an empty one still yields a pointer. The pointer leads
// into the element's own node, so it must not outlive that node.
const YVariant* Find(const YElement& element, const YKey& key)
{
    const AttributeNode* node = element.FindAttribute(key);
    return node ? &node->value : nullptr;
}

int32_t ReadInt(const YElement& element, const YKey& key, int32_t defaultValue)
{
    const YVariant* value = Find(element, key);
    return value ? value->ToInt() : defaultValue;
}

// Keeps the low eight bits instead of clamping: 511 gives 255, 256 gives 0 and -1 gives 255.
uint8_t ReadByte(const YElement& element, const YKey& key, uint8_t defaultValue)
{
    const YVariant* value = Find(element, key);
    return value ? static_cast<uint8_t>(value->ToInt() & 0xFF) : defaultValue;
}

// The attribute's text; false when it is absent or empty, which keeps the caller's default.
bool ReadText(const YElement& element, const YKey& key, YString& text)
{
    const YVariant* value = Find(element, key);
    if (!value)
        return false;
    // The caller's text is overwritten even when the result is false, so the default has to be
    // held elsewhere.
    text = value->ToText();
    return !text.IsEmpty();
}

// An empty or absent text keeps the default; an unknown name is "Stretch".
uint8_t ReadFillMode(const YElement& element, const YKey& key, uint8_t defaultValue)
{
    YString text;
    if (!ReadText(element, key, text))
        return defaultValue;
    const int32_t index = ImageFillKeywords.Find(text);
    // The position in the keyword list is used directly as the FillMode number, so the order of
    // the list and the enum must agree.
    return static_cast<uint8_t>(index < 0 ? FillStretch : index);
}

// An empty or absent text keeps the default; an unknown name is "AlphaBlend".
BlendMode ReadBlendMode(const YElement& element, BlendMode defaultValue)
{
    YString text;
    if (!ReadText(element, YKey("op"), text))
        return defaultValue;
    const int32_t index = BlendModeKeywords.Find(text);
    return index < 0 ? BlendMode::AlphaBlend : BlendModeFromNumber(index);
}

// The default is returned untouched because it may already be inverted. A second inversion would
// not even restore the original: pure red becomes black, and black becomes white.
YColor ReadColor(const YElement& element, const YKey& key, bool invert, YColor defaultValue)
{
    YString text;
    if (!ReadText(element, key, text))
        return defaultValue;
    const YColor color = HexToColor(text);
    return invert ? InvertColorValue(color) : color;
}

}  // namespace

ImageLayout ReadImageLayout(const YElement& element, const ImageLayout& defaults)
{
    ImageLayout layout;
    layout.minWidth = ReadInt(element, YKey("minw"), defaults.minWidth);
    layout.minHeight = ReadInt(element, YKey("minh"), defaults.minHeight);
    // The clamp covers the inherited value as well as the element's own, so a negative default
    // cannot pass down either.
    layout.hCorner = std::max(0, ReadInt(element, YKey("hcorner"), defaults.hCorner));
    layout.vCorner = std::max(0, ReadInt(element, YKey("vcorner"), defaults.vCorner));
    // The fallback is the literal 1, not defaults.oversampling: the factor belongs to the element
    // that states it.
    layout.oversampling = std::max(1, ReadInt(element, YKey("Oversampling"), 1));
    layout.vFill = ReadFillMode(element, YKey("vfill"), defaults.vFill);
    layout.hFill = ReadFillMode(element, YKey("hfill"), defaults.hFill);
    layout.fill = ReadFillMode(element, YKey("fill"), defaults.fill);
    layout.colorization = ReadColorizationSettings(element, YString(), defaults.colorization);
    return layout;
}

ShapeSettings ReadShapeSettings(const YElement& element, const ImageStyleContext& style, const ShapeSettings& defaults)
{
    ShapeSettings shape;
    shape.width = ReadInt(element, YKey("width"), defaults.width);
    shape.height = ReadInt(element, YKey("height"), defaults.height);
    shape.minimalSizeByCorners = ReadByte(element, YKey("minimalsizebycorners"), defaults.minimalSizeByCorners);
    shape.cornerSize = std::max(0, ReadInt(element, YKey("cornersize"), defaults.cornerSize));
    shape.lineWidth = std::max(0, ReadInt(element, YKey("linewidth"), defaults.lineWidth));
    shape.blendMode = ReadBlendMode(element, defaults.blendMode);
    shape.alpha = ReadByte(element, YKey("alpha"), defaults.alpha);
    const bool invert = style.GetInvertColors();
    shape.color = ReadColor(element, YKey("color"), invert, defaults.color);
    shape.rectangleColor = ReadColor(element, YKey("rectanglecolor"), invert, defaults.rectangleColor);
    shape.borderX = ReadInt(element, YKey("rectangleborderx"), defaults.borderX);
    shape.borderY = ReadInt(element, YKey("rectanglebordery"), defaults.borderY);
    shape.offsetX = ReadInt(element, YKey("rectangleofsx"), defaults.offsetX);
    shape.offsetY = ReadInt(element, YKey("rectangleofsy"), defaults.offsetY);
    shape.gradient = ReadInt(element, YKey("gradient"), defaults.gradient);
    // The three keyword reads below treat an empty text differently from "op": it gives 0 and not
    // the inherited value. Only an absent attribute inherits.
    shape.gradientType =
        ReadKeywordAttribute(element, YString("gradienttype"), GradientDirectionKeywords, defaults.gradientType);
    shape.cornerType = ReadKeywordAttribute(element, YString("cornertype"), CornerTypeKeywords, defaults.cornerType);
    shape.inversion = ReadKeywordAttribute(element, YString("inversion"), InversionKeywords, defaults.inversion);
    return shape;
}
