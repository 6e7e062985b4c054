#pragma once
// The 26 blend rules of the software drawer: how one painted value combines with one pixel of a
// 32-bit straight-alpha YBitmap, in exact byte arithmetic. Every software drawing operation is
// one algorithm instantiated once per mode (DispatchBlendMode), with the rule inlined into its
// loop.
//
// Two forms share the arithmetic:
// - PaintPixel<M> (colour, target, x, y, coverage): masks, text, lines and shapes.
// - BlendSourcePixel<M> (global-alpha colour, target, x, y, sample): the blits. A blit given an
//   alpha byte g passes (g << 24) | 0xFFFFFF, of which only the alpha byte is read.
// Both form the effective alpha a = ((A + 1) * w) >> 8 from the alpha A of the colour or sample
// and the weight w (coverage or global alpha), then apply BlendPixel<M>.
//
// Most modes end in "keep, replace or mix": a = 0 leaves the pixel, a = 255 takes the result,
// anything between mixes (r * a + d * (255 - a)) >> 8 per channel (no + 1 in the final mix).
// The destination alpha stays unless the mode says otherwise. Mode 0 and modes above 26 draw
// nothing. The rules do no clipping: the caller passes positions inside the bitmap.

#include "graphics/base/DrawingTypes.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/base/BlendMode.h"
#include "text/Colours.h"

#include <algorithm>
#include <cstdint>

namespace blend_detail {

constexpr uint32_t Channel(YColor c, int shift) noexcept
{
    return (c >> shift) & 0xFFu;
}

constexpr uint32_t EffectiveAlpha(uint32_t alpha, uint32_t weight) noexcept
{
    return ((alpha + 1) * weight) >> 8;
}

// The per-channel result r of the modes that compute each channel alone.
template <BlendMode M>
constexpr uint32_t ChannelResult(uint32_t s, uint32_t d) noexcept
{
    if constexpr (M == BlendModeAlphaBlend || M == BlendModeOverlay) {
        return s;
    } else if constexpr (M == BlendModeCombine) {
        return d < 128 ? 2 * (((d + 1) * s) >> 8) : 255 - (((255 - s) * (512 - 2 * d)) >> 8);
    } else if constexpr (M == BlendModeModulate) {
        return ((d + 1) * s) >> 8;
    } else if constexpr (M == BlendModeScreen) {
        return 255 - (((255 - s) * (256 - d)) >> 8);
    } else if constexpr (M == BlendModeModulateScreen || M == BlendModeScreenModulate) {
        const uint32_t screen = 255 - (((255 - s) * (256 - d)) >> 8);
        const uint32_t modulate = ((d + 1) * s) >> 8;
        if constexpr (M == BlendModeModulateScreen) {
            if (d == 255)
                return screen;
            if (d == 0)
                return modulate;
            return (screen * d + modulate * (255 - d)) >> 8;
        } else {
            if (d == 0)
                return screen;
            if (d == 255)
                return modulate;
            return (screen * (255 - d) + modulate * d) >> 8;
        }
    } else if constexpr (M == BlendModeInvert) {
        return 255 - d;
    } else if constexpr (M == BlendModeAverage) {
        return (s + d) >> 1;
    } else if constexpr (M == BlendModeMin) {
        return std::min(s, d);
    } else if constexpr (M == BlendModeMax) {
        return std::max(s, d);
    } else if constexpr (M == BlendModeDifference) {
        return s > d ? s - d : 0;
    } else if constexpr (M == BlendModeIncContrast) {
        const int32_t q = std::clamp((4335 - 16 * int32_t(s)) * (int32_t(d) - 127) / 255, -127, 128);
        return uint32_t(q + 127);
    } else if constexpr (M == BlendModeDecContrast) {
        return uint32_t((int32_t(d) - 127) * int32_t(s) / 255 + 127);
    } else {
        static_assert(M == BlendModeAlphaBlend, "not a per-channel mode");
        return 0;
    }
}

// Keep, replace or mix the blue, green and red of result into pixel by a: the weights
// (a, 255 - a), with the ends exact as (0, 256) and (256, 0). Red and blue are mixed together in
// the 16-bit fields of one word (no field exceeds 255 * 256), green alone; no branch on a.
inline void KeepReplaceOrMix(YColor& pixel, YColor result, uint32_t a) noexcept
{
    const uint32_t ws = a == 255 ? 256 : a;
    const uint32_t wd = a == 0 ? 256 : (a == 255 ? 0 : 255 - a);
    const YColor d = pixel;
    const uint32_t rb = (((result & 0x00FF00FFu) * ws + (d & 0x00FF00FFu) * wd) >> 8) & 0x00FF00FFu;
    const uint32_t g = (((result & 0x0000FF00u) * ws + (d & 0x0000FF00u) * wd) >> 8) & 0x0000FF00u;
    pixel = (d & 0xFF000000u) | rb | g;
}

template <BlendMode M>
inline YColor PerChannelResult(YColor source, YColor pixel) noexcept
{
    YColor r = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        r |= ChannelResult<M>(Channel(source, shift), Channel(pixel, shift)) << shift;
    return r;
}

inline uint32_t LargestChannel(YColor c) noexcept
{
    return std::max({Channel(c, 0), Channel(c, 8), Channel(c, 16)});
}

// The HSV result colour of modes 7 to 11 (alpha byte left as in pixel).
template <BlendMode M>
inline YColor HsvResult(YColor source, YColor pixel) noexcept
{
    uint8_t hd = 0, sd = 0, vd = 0, hs = 0, ss = 0, vs = 0;
    RGBToHSV(pixel, hd, sd, vd);
    RGBToHSV(source, hs, ss, vs);
    YColor r = pixel;
    if constexpr (M == BlendModeColor)
        HSVToRGB(r, hs, sd, vd);
    else if constexpr (M == BlendModeColorWithSaturation)
        HSVToRGB(r, hs, ss, uint8_t(LargestChannel(pixel)));
    else if constexpr (M == BlendModeColorMulSaturation)
        HSVToRGB(r, hs, uint8_t(((uint32_t(ss) + 1) * sd) >> 8), uint8_t(LargestChannel(pixel)));
    else if constexpr (M == BlendModeCopyS)
        HSVToRGB(r, hd, ss, vd);
    else
        HSVToRGB(r, hd, sd, vs);
    return r;
}

}  // namespace blend_detail

// Applies mode M's rule to one pixel: the blue, green and red of source, the effective alpha a
// (0 .. 255) already formed. Modes outside 1 .. 26 leave the pixel.
template <BlendMode M>
inline void BlendPixel(YColor& pixel, YColor source, uint32_t a) noexcept
{
    using namespace blend_detail;
    if constexpr (BlendModeNumber(M) < 1 || BlendModeNumber(M) > BlendModeCount) {
        (void)pixel, (void)source, (void)a;
    } else if constexpr (M == BlendModeCopy) {
        pixel = (source & 0x00FFFFFFu) | (a << 24);
    } else if constexpr (M == BlendModeOverlay) {
        const uint32_t d = pixel >> 24;
        if (d == 0) {
            pixel = (source & 0x00FFFFFFu) | (a << 24);
            return;
        }
        KeepReplaceOrMix(pixel, source, a);
        pixel = (pixel & 0x00FFFFFFu) | (std::min(d + a, 255u) << 24);
    } else if constexpr (M == BlendModeAverage) {
        if ((pixel >> 24) == 0) {
            pixel = (source & 0x00FFFFFFu) | (a << 24);
            return;
        }
        KeepReplaceOrMix(pixel, PerChannelResult<M>(source, pixel), a);
    } else if constexpr (M >= BlendModeColor && M <= BlendModeCopyV) {
        if (a == 0)
            return;
        KeepReplaceOrMix(pixel, HsvResult<M>(source, pixel), a);
    } else if constexpr (M == BlendModeAdd || M == BlendModeSubtract) {
        YColor out = pixel & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t d = Channel(pixel, shift);
            const uint32_t k = ((Channel(source, shift) + 1) * a) >> 8;
            const uint32_t c = M == BlendModeAdd ? std::min(d + k, 255u) : (d > k ? d - k : 0);
            out |= c << shift;
        }
        pixel = out;
    } else if constexpr (M == BlendModeLighten || M == BlendModeDarken) {
        const uint32_t c = LargestChannel(source);
        const uint32_t v = LargestChannel(pixel);
        uint32_t n = 0;
        if constexpr (M == BlendModeLighten) {
            n = std::min(v + (((c + 1) * a) >> 8), 255u);
        } else {
            const uint32_t down = ((256 - c) * a) >> 8;
            n = v > down ? v - down : 0;
        }
        YColor out = pixel & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8)
            out |= (v == 0 ? n : Channel(pixel, shift) * n / v) << shift;
        pixel = out;
    } else if constexpr (M == BlendModeLightenByContrast || M == BlendModeDarkenByContrast) {
        YColor out = pixel & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int32_t d = int32_t(Channel(pixel, shift));
            const int32_t s = int32_t(Channel(source, shift));
            int32_t c = 0;
            if constexpr (M == BlendModeLightenByContrast) {
                const int32_t k = ((s + 1) * int32_t(a)) >> 8;
                c = k == 255 ? 255 : std::min(d * 255 / (255 - k), 255);
            } else {
                const int32_t k = ((256 - s) * int32_t(a)) >> 8;
                c = k == 255 ? 0 : std::clamp((d - k) * 255 / (255 - k), 0, 255);
            }
            out |= uint32_t(c) << shift;
        }
        pixel = out;
    } else {
        if (a == 0)
            return;
        KeepReplaceOrMix(pixel, PerChannelResult<M>(source, pixel), a);
    }
}

// Paints the colour with the coverage at (x, y) of the target.
template <BlendMode M>
inline void PaintPixel(YColor color, YBitmap& target, int32_t x, int32_t y, uint8_t coverage) noexcept
{
    BlendPixel<M>(target.At(x, y), color, blend_detail::EffectiveAlpha(color >> 24, coverage));
}

// Paints a sampled source pixel with the global alpha (the alpha byte of alphaColor) at (x, y).
// The sample's alpha byte is replaced by the effective alpha before the rule runs.
template <BlendMode M>
inline void BlendSourcePixel(YColor alphaColor, YBitmap& target, int32_t x, int32_t y, YColor* sample) noexcept
{
    const uint32_t a = blend_detail::EffectiveAlpha(*sample >> 24, alphaColor >> 24);
    *sample = (*sample & 0x00FFFFFFu) | (a << 24);
    BlendPixel<M>(target.At(x, y), *sample, a);
}

// The HSV rule of "CopyS" or "CopyV" on one pixel; the colour's alpha byte holds the effective
// alpha.
template <BlendMode M>
inline void BlendPixelHsv(YColor* pixel, const YColor* color) noexcept
{
    static_assert(M == BlendModeCopyS || M == BlendModeCopyV);
    BlendPixel<M>(*pixel, *color, *color >> 24);
}

// The pixel rule of mode M as a value, for the operation workers: Paint for the coverage form,
// Blend for the sample form. A test passes its own rule type (a recording rule) to a worker.
template <BlendMode M>
struct PixelRule {
    static constexpr BlendMode mode = M;
    void Paint(YBitmap& target, int32_t x, int32_t y, YColor color, uint8_t coverage) const noexcept
    {
        PaintPixel<M>(color, target, x, y, coverage);
    }
    void Blend(YBitmap& target, int32_t x, int32_t y, YColor alphaColor, YColor sample) const noexcept
    {
        BlendSourcePixel<M>(alphaColor, target, x, y, &sample);
    }
};

// Calls body (a generic callable) with PixelRule<mode>{} for modes 1 .. 26, so each mode gets
// its own instance of the worker; other modes call nothing. False when nothing was called.
template <class Body>
inline bool DispatchBlendMode(BlendMode mode, Body&& body)
{
    switch (mode) {
#define DRAWING_BLEND_MODE(Number, Name)                                                                               \
    case BlendMode::Name:                                                                                              \
        body(PixelRule<BlendMode::Name>{});                                                                            \
        return true;
#include "core/BlendModes.def"
    default: return false;
    }
}
