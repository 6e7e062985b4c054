/*
 * Fills the style's members in one pass over the definition root, with earlier steps feeding later
 * ones: the resize gives the metric scale, which sizes metrics, icons, bitmaps and fonts, and the
 * main colours and one metric then decide the colour table. The reading also changes the root,
 * storing the resize in use and adding child elements it lacks. Afterwards the colour getters
 * answer from the members, while icons are decoded on request and kept until the next reading.
 */
#include "styles/StyleResourceSet.h"

#include "core/KeywordSwitch.h"
#include "text/Colours.h"
#include "text/YElement.h"

#include <algorithm>
#include <cassert>

namespace {

// HasAttribute remembers what it found for the GetAttribute without a key, so no other lookup on
// the element may come between the two.
int32_t IntegerOr(YElement& element, const YKey& key, int32_t absent)
{
    return element.HasAttribute(key) ? element.GetAttribute().ToInt() : absent;
}

}  // namespace

void StyleResourceSet::Read(YElement& root, YMemoryResourceLibrary& package, double displayScale, double sizeFactor)
{
    // The low byte decides: 256 reads as 0 and leaves the colours as they are.
    invertColors = uint8_t(IntegerOr(root, "InvertColors", 0)) != 0;
    enableUpperCase = uint8_t(IntegerOr(root, "EnableUpperCase", 1)) != 0;

    ReadMainColors(root, effectiveMainColors);
    // Copied before the inversion, so the configured set keeps the definition's values: 808080
    // stays here while its effective entry becomes 7F7F7F.
    std::copy(std::begin(effectiveMainColors), std::end(effectiveMainColors), configuredMainColors);
    if (invertColors) {
        for (YColor& c : effectiveMainColors)
            c = InvertColorValue(c);
    }

    resize = ReadResize(root);
    root.SetAttribute("Resize", resize);
    metricScale = resize * displayScale * sizeFactor;

    // The package fonts inflate on worker threads while the metrics and bitmaps are read.
    StyleFontReader fontReader(package, metricScale);
    if (YElement* fontsElement = root.FindSubItem(YString("fonts")))
        fontReader.StartInflating(*fontsElement);

    ReadStyleMetrics(root, metricScale, metrics);

    iconSize = ScaleY(13);
    largeIcons = iconSize >= LargeIconSetSize;
    // GetStdIcon takes an icon with a size as decoded, so those of the former scale have to be
    // emptied here.
    for (YAlphaMask& icon : icons)
        icon.Clear();

    const bool invertBitmaps = IntegerOr(root, "invertbitmaps", 0) != 0;
    for (int32_t i = 0; i < StdBitmapCount; ++i) {
        ReadStyleBitmap(package, bitmaps[i], YString("bitmap") + YString::FromLiteral(StdBitmapNames[i]), true,
                        metricScale);
        if (invertBitmaps)
            bitmaps[i].Invert();
    }

    // The earlier lookup skips a missing element; this one throws, so a definition without fonts
    // fails here, after the bitmaps.
    YElement* fontsElement = root.GetRequiredSubItem(YString("fonts"));
    for (int32_t i = 0; i < StyleFontCount; ++i)
        fontReader.ReadFont(*fontsElement, i, fonts[i]);

    YElement* colorsElement = root.GetOrAddSubItem(YString("colors"));
    // Needs the inverted main colours and the finished metrics, so it cannot move above either.
    ReadStyleColors(*colorsElement, effectiveMainColors[2], metrics[StyleNumber(StyleMetric::NoColor2ForTextAndShapes)],
                    colors);
    stateAlphas = ReadStateAlphas(*colorsElement);

    YElement* rendering = root.GetOrAddSubItem(YString("contentrendering"));
    for (int32_t type = 0; type < StyleControlTypeCount; ++type) {
        YElement* typeElement = rendering->GetOrAddSubItem(YString::FromLiteral(ControlKindNames[type]));
        textShadowAlphas[type] = uint8_t(IntegerOr(*typeElement, "textshadowalpha", 0));
    }
}

YColor StyleResourceSet::GetColor(StyleColor color, bool forControl, bool inverted, uint8_t drawState) const noexcept
{
    const int32_t index = StyleNumber(color);
    if (index < 0 || index >= StyleColorCount)
        return 0;
    if (!forControl)
        return colors[index];
    const YColor c = colors[StyleNumber(inverted ? InvertedStyleColor(color) : color)];
    return ApplyStateFactor(c, StateFactor(stateAlphas, drawState));
}

YColor StyleResourceSet::AdaptColor(YColor color, bool inverted, uint8_t drawState) const noexcept
{
    return AdaptColorToBackground(ApplyStateFactor(color, StateFactor(stateAlphas, drawState)), colors[1], inverted);
}

YColor StyleResourceSet::GetInactiveOverlayColor() const noexcept
{
    const YColor c = effectiveMainColors[4];
    const uint32_t alpha = (uint32_t(ColorAlpha(c)) * 128 + 128) >> 8;
    return (c & 0x00FFFFFFu) | (alpha << 24);
}

YAlphaMask* StyleResourceSet::GetStdIcon(StdIcon shown, const StdIconTables& tables) noexcept
{
    assert(IsStdIcon(shown));
    const int32_t index = StyleNumber(shown);
    YAlphaMask& icon = icons[index];
    // An entry that decoded to nothing keeps size 0 and is tried again at the next request.
    if (icon.width != 0 && icon.height != 0)
        return &icon;
    const EmbeddedImage* table = largeIcons ? tables.large : tables.small;
    if (table != nullptr)
        DecodeStdIcon(table[index], iconSize, icon);
    return &icon;
}
