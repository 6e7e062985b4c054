/*
 * Converts packed colours, with alpha in the top byte followed by red, green and blue, to and from
 * hex text and 8-bit HSV. All arithmetic is on integers, and the hue circle has 256 steps, so hues
 * wrap at a byte. AdjustColorHSV ties the conversions together: it takes hue and saturation from a
 * tint, works out a new brightness for the pixel, converts back and blends by the tint's alpha.
 * Nothing here keeps state between calls.
 */
#include "text/Colours.h"

#include "core/YFormatter.h"

namespace {

constexpr int32_t Red(uint32_t c) noexcept
{
    return static_cast<int32_t>((c >> 16) & 0xFF);
}
constexpr int32_t Green(uint32_t c) noexcept
{
    return static_cast<int32_t>((c >> 8) & 0xFF);
}
constexpr int32_t Blue(uint32_t c) noexcept
{
    return static_cast<int32_t>(c & 0xFF);
}
constexpr uint32_t Alpha(uint32_t c) noexcept
{
    return c >> 24;
}

constexpr int32_t Clamp255(int32_t v) noexcept
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

int32_t Largest(int32_t r, int32_t g, int32_t b) noexcept
{
    const int32_t m = r > g ? r : g;
    return m > b ? m : b;
}

int32_t Smallest(int32_t r, int32_t g, int32_t b) noexcept
{
    const int32_t m = r < g ? r : g;
    return m < b ? m : b;
}

// Saturation of the value's largest and smallest channel: 0 for a grey.
int32_t Saturation(int32_t largest, int32_t smallest) noexcept
{
    // When the two differ, largest is above 0, so the division is defined.
    return largest == smallest ? 0 : (largest - smallest) * 255 / largest;
}

}  // namespace

YString ColorToHex(uint32_t color)
{
    // Alpha goes last in the text although it is the top byte: 0x80102030 becomes "10203080".
    return FormatText(YString("{0x;02}{1x;02}{2x;02}{3x;02}"), static_cast<uint32_t>(Red(color)),
                      static_cast<uint32_t>(Green(color)), static_cast<uint32_t>(Blue(color)), Alpha(color));
}

// Reads up to the first character that is not a hex digit, in either letter case. An empty text
// gives opaque black.
uint32_t HexToColor(const YString& text)
{
    uint64_t digits = 0;
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text.CharAt(i);
        uint32_t d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else
            break;
        // In a long text the oldest digits are shifted out at the top.
        digits = (digits << 4) | d;
    }
    // The layout follows the text's length, not the number of digits read.
    if (text.Length() == 8) {
        const uint32_t rgba = static_cast<uint32_t>(digits);
        // Moves alpha from the end to the top byte: 0x10203080 becomes 0x80102030.
        return (rgba >> 8) | (rgba << 24);
    }
    // Any other length keeps the last six digits read and is made opaque: "1020" gives 0xFF001020.
    return 0xFF000000u | static_cast<uint32_t>(digits & 0xFFFFFFu);
}

void RGBToHSV(uint32_t color, uint8_t& hue, uint8_t& saturation, uint8_t& value) noexcept
{
    const int32_t r = Red(color);
    const int32_t g = Green(color);
    const int32_t b = Blue(color);
    const int32_t v = Largest(r, g, b);
    const int32_t d = v - Smallest(r, g, b);
    value = static_cast<uint8_t>(v);
    // Greys leave here, so neither v nor d is 0 in the divisions below.
    if (d == 0) {
        hue = 0;
        saturation = 0;
        return;
    }
    saturation = static_cast<uint8_t>(d * 255 / v);
    // Red wins ties, then green; the divisions truncate toward zero and the hue wraps.
    int32_t h;
    if (r >= g && r >= b)
        h = (g - b) * 255 / (6 * d);
    else if (g >= b)
        h = 85 + (b - r) * 255 / (6 * d);
    else
        h = 170 + (r - g) * 255 / (6 * d);
    // A red maximum with more blue than green gives a negative hue: for 255, 0, 255 it is -42,
    // which wraps to 214.
    hue = static_cast<uint8_t>(h & 0xFF);
}

void HSVToRGB(uint32_t& color, uint8_t hue, uint8_t saturation, uint8_t value) noexcept
{
    const int32_t h = hue;
    const int32_t s = saturation;
    const int32_t v = value;
    int32_t r;
    int32_t g;
    int32_t b;
    if (s == 0) {
        r = g = b = v;
    } else {
        // The circle splits into six sectors and f is the position within one: h = 255 gives
        // sector 5 and f = 250.
        const int32_t sector = (h * 6) >> 8;
        const int32_t f = (h * 6) & 255;
        // Adding 1 to v makes up for shifting by 8 instead of dividing by 255. With v = 200 and s
        // = 128, p is 99.
        const int32_t p = ((v + 1) * (255 - s)) >> 8;
        // t rises through the even sectors, q falls through the odd ones.
        const int32_t t = ((v + 1) * (255 - (((s + 1) * (255 - f)) >> 8))) >> 8;
        const int32_t q = ((v + 1) * (255 - (((s + 1) * f) >> 8))) >> 8;
        switch (sector) {
        case 0:
            r = v;
            g = t;
            b = p;
            break;
        case 1:
            r = q;
            g = v;
            b = p;
            break;
        case 2:
            r = p;
            g = v;
            b = t;
            break;
        case 3:
            r = p;
            g = q;
            b = v;
            break;
        case 4:
            r = t;
            g = p;
            b = v;
            break;
        default:
            r = v;
            g = p;
            b = q;
            break;
        }
    }
    // The alpha already in color is kept, so the caller must set it before the call.
    color = (color & 0xFF000000u) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
            static_cast<uint32_t>(b);
}

void AdjustColorHSV(uint32_t& pixel, uint32_t colorize, bool keepSaturation, bool adjustValue, int32_t mode) noexcept
{
    // The tint's alpha is the strength of the effect: 0 leaves the pixel alone and 255 replaces
    // its colour.
    const uint32_t a = Alpha(colorize);
    if (a == 0)
        return;
    const int32_t pr = Red(pixel);
    const int32_t pg = Green(pixel);
    const int32_t pb = Blue(pixel);
    const int32_t v1 = Largest(pr, pg, pb);
    const int32_t s1 = Saturation(v1, Smallest(pr, pg, pb));

    uint8_t h2;
    uint8_t s2;
    uint8_t v2;
    RGBToHSV(colorize, h2, s2, v2);

    int32_t v = v1;
    if (adjustValue) {
        switch (mode) {
        case 0:
            // Darkens toward black below 128 and lightens toward white above it.
            if (v2 < 128)
                v = ((v1 + 1) * (2 * v2 + 1)) >> 8;
            else
                v = 255 - (((511 - 2 * v2) * (256 - v1)) >> 8);
            break;
        // v2 = 128 is neutral: v1 = 200 with v2 = 200 gives 272, which is cut to 255.
        case 1: v = Clamp255(v1 + v2 - 128); break;
        case 2:
            // Only saturated pixels change brightness.
            v = Clamp255(v1 + s1 * s1 * (v2 - 128) / 32768);
            break;
        default: break;
        }
    }
    // Unless the tint's saturation is taken as it is, the pixel's own scales it, so a grey pixel
    // stays grey.
    const int32_t s = keepSaturation ? s2 : ((s1 + 1) * s2) >> 8;

    uint32_t recoloured = 0;
    HSVToRGB(recoloured, h2, static_cast<uint8_t>(s), static_cast<uint8_t>(v));
    // Full strength skips the blend, whose shift by 8 would turn 255 into 254.
    if (a == 255) {
        pixel = (pixel & 0xFF000000u) | (recoloured & 0x00FFFFFFu);
        return;
    }
    const int32_t ai = static_cast<int32_t>(a);
    auto mix = [ai](int32_t old, int32_t now) { return static_cast<uint32_t>((old * (255 - ai) + now * ai) >> 8); };
    pixel = (pixel & 0xFF000000u) | (mix(pr, Red(recoloured)) << 16) | (mix(pg, Green(recoloured)) << 8) |
            mix(pb, Blue(recoloured));
}

// The palette must have room for 256 entries. The first 216 are a colour cube in steps of 51, with
// blue changing fastest.
void FillWebPalette(uint32_t* palette) noexcept
{
    for (uint32_t r = 0; r < 6; ++r)
        for (uint32_t g = 0; g < 6; ++g)
            for (uint32_t b = 0; b < 6; ++b)
                palette[r * 36 + g * 6 + b] = 0xFF000000u | ((51 * r) << 16) | ((51 * g) << 8) | (51 * b);
    for (int32_t i = 216; i < 256; ++i)
        palette[i] = 0xFFFFFFFFu;
}
