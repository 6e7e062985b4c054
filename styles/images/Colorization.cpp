/*
 * Reads the recolouring settings of one element and applies them to single colours.
 * ReadColorizationSettings builds each attribute name from a prefix, takes absent values from the
 * defaults record, and derives the colorize amounts and the second saturation flag, which are not
 * inherited. ApplyMainColors and ColorizeColor then turn those amounts into the alpha of a target
 * colour and hand it to AdjustColorHSV, so alpha carries the strength of a tint. The functions
 * share no state beyond their arguments.
 */
#include "styles/images/Colorization.h"

#include "styles/images/ImageStyleContext.h"
#include "text/Colours.h"
#include "text/YElement.h"

#include <algorithm>

namespace {

// The attribute named prefix + base (+ one digit when index >= 0), or null.
const YVariant* FindValue(const YElement& element, const YString& prefix, const char* base, int32_t index = -1)
{
    YString name = prefix;
    name += YString::FromLiteral(base);
    // Adding the index to '0' gives a single character, so the index must stay within 0 to 9; the
    // callers here pass 0 to 4, or -1 for a name without a digit.
    if (index >= 0)
        name.AppendChar(static_cast<char16_t>(u'0' + index));
    const AttributeNode* node = element.FindAttribute(YKey(name));
    return node ? &node->value : nullptr;
}

uint8_t ReadByte(const YElement& element, const YString& prefix, const char* base, int32_t index, uint8_t defaultValue)
{
    const YVariant* value = FindValue(element, prefix, base, index);
    // Keeps the low 8 bits rather than clamping: 256 becomes 0 and -1 becomes 255.
    return value ? static_cast<uint8_t>(value->ToInt() & 0xFF) : defaultValue;
}

uint8_t LargestOfFirstFour(const uint8_t (&amounts)[5]) noexcept
{
    return *std::max_element(amounts, amounts + 4);
}

}  // namespace

namespace colorization_detail {

bool GetAttributeText(const YElement& element, const YString& name, YString& text)
{
    const AttributeNode* node = element.FindAttribute(YKey(name));
    if (!node)
        return false;
    text = node->value.ToText();
    return true;
}

}  // namespace colorization_detail

ColorizationSettings ReadColorizationSettings(const YElement& element, const YString& prefix,
                                              const ColorizationSettings& defaults)
{
    ColorizationSettings settings;
    for (int32_t i = 0; i < 5; ++i) {
        settings.colorToMain[i] = ReadByte(element, prefix, "changecolortomain", i, defaults.colorToMain[i]);
        settings.rectColorToMain[i] =
            ReadByte(element, prefix, "changerectcolortomain", i, defaults.rectColorToMain[i]);
    }
    const YVariant* amount = FindValue(element, prefix, "changecolorbycolorize");
    // -1 marks an absent amount, so an explicit 0 survives the fallback below and keeps colorizing
    // off. The value is stored whole; its low byte is taken later, in ScaleColorizeTarget.
    settings.colorizeAmount = amount ? amount->ToInt() : -1;
    const YVariant* rectAmount = FindValue(element, prefix, "changerectcolorbycolorize");
    settings.rectColorizeAmount = rectAmount ? rectAmount->ToInt() : -1;
    // An element that tints toward the main colours is colorized as strongly unless it says otherwise.
    if (settings.colorizeAmount < 0)
        settings.colorizeAmount = LargestOfFirstFour(settings.colorToMain);
    if (settings.rectColorizeAmount < 0)
        settings.rectColorizeAmount = LargestOfFirstFour(settings.rectColorToMain);

    settings.colorizeWithSaturation =
        ReadByte(element, prefix, "colorizewithsaturation", -1, defaults.colorizeWithSaturation);
    // Starts as a copy of the first flag; a nonzero second attribute means the opposite of it. The
    // second flag of the defaults record is not consulted.
    settings.colorizeWithSaturation2 = settings.colorizeWithSaturation;
    if (const YVariant* invert = FindValue(element, prefix, "colorizewithsaturation2"); invert && invert->ToInt() != 0)
        settings.colorizeWithSaturation2 = settings.colorizeWithSaturation ? 0 : 1;
    settings.colorizeWithBrightness =
        ReadByte(element, prefix, "colorizewithbrightness", -1, defaults.colorizeWithBrightness);

    YString algorithmName = prefix;
    algorithmName += YString("colorizationalgorithm");
    settings.algorithm = ReadKeywordAttribute(element, algorithmName, BrightnessModeKeywords, defaults.algorithm);
    return settings;
}

YColor ApplyMainColors(const ColorizationSettings& settings, YColor color, const ImageStyleContext& style,
                       ColorSet set) noexcept
{
    const uint8_t* amounts = set == ColorSet::Color ? settings.colorToMain : settings.rectColorToMain;
    // Each tint works on the result of the one before, so the order of the main colours matters.
    for (int32_t i = 0; i < ImageStyleContext::MainColorCount; ++i) {
        const uint32_t a = amounts[i];
        if (a == 0)
            continue;
        const YColor main = style.GetMainColor(i);
        // Adding 1 lets a full alpha keep the whole amount: 200 with alpha 255 gives (200 * 256)
        // >> 8 = 200, with alpha 127 it gives 100.
        const uint32_t alpha = (a * (ColorAlpha(main) + 1u)) >> 8;
        const YColor target = (main & 0x00FFFFFFu) | (alpha << 24);
        AdjustColorHSV(color, target, settings.colorizeWithSaturation != 0, settings.colorizeWithBrightness != 0,
                       settings.algorithm);
    }
    return color;
}

YColor ScaleColorizeTarget(YColor colorize, int32_t amount) noexcept
{
    const uint32_t n = static_cast<uint32_t>(amount) & 0xFFu;
    // An amount of 255 keeps the alpha exactly: alpha 128 gives (129 * 255) >> 8 = 128.
    const uint32_t alpha = ((ColorAlpha(colorize) + 1u) * n) >> 8;
    return (colorize & 0x00FFFFFFu) | (alpha << 24);
}

YColor ColorizeColor(const ColorizationSettings& settings, YColor color, YColor colorize, int32_t amount) noexcept
{
    if (ColorAlpha(colorize) == 0 || amount <= 0)
        return color;
    AdjustColorHSV(color, ScaleColorizeTarget(colorize, amount), settings.colorizeWithSaturation2 != 0,
                   settings.colorizeWithBrightness != 0, settings.algorithm);
    return color;
}
