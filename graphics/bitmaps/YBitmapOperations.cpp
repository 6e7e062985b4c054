// The pixel operations of bitmaps: fills, alpha and colour changes, flips and quarter turns,
// the colour bleeding of transparent pixels, the colour adjustment, and the rectangle and line
// operations. Operations that exist for paletted bitmaps change the 256 palette entries.

#include "graphics/bitmaps/YBitmap.h"

#include "text/Colours.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Round to nearest, ties to even, saturated far beyond any useful value: the factors come from
// style packages, which are outside data.
int64_t RoundSaturated(double v)
{
    // 2^31 is exact as a double, so both comparisons are exact; beyond it the cast to an integer
    // would be undefined behaviour.
    constexpr double limit = 2147483648.0;
    // Written as a negated comparison so that NaN lands here too and becomes 0, while minus
    // infinity and large negative values stop at -2^31.
    if (!(v > -limit))
        return v != v ? 0 : -int64_t(limit);
    if (!(v < limit))
        return int64_t(limit);
    // nearbyint follows the current rounding mode, which is to nearest even by default: 25.5 gives
    // 26 and 24.5 gives 24.
    return int64_t(std::nearbyint(v));
}

int64_t TruncSaturated(double v)
{
    constexpr double limit = 2147483648.0;
    if (!(v > -limit))
        return v != v ? 0 : -int64_t(limit);
    if (!(v < limit))
        return int64_t(limit);
    return int64_t(v);
}

// Takes 64 bits so that callers can hand over saturated factors times channel values without
// wrapping before the clamp.
uint8_t ClampByte(int64_t v)
{
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// The entries an operation on colours works on: the palette, or every pixel.
template <class F>
void ForEachColor(YBitmap& b, F&& f)
{
    // Callers test this themselves as well, because they must not set the modified flag on an
    // empty image.
    if (!b.HasPixels())
        return;
    YColor* p = b.pixels;
    // In a paletted bitmap `pixels` points at the palette, so the loop must stop after its entries
    // whatever the width and height are. The 64-bit product keeps large images from overflowing.
    const int64_t n = b.paletted != 0 ? PaletteEntryCount : int64_t(b.width) * b.height;
    for (int64_t i = 0; i < n; ++i)
        f(p[i]);
}

inline uint32_t Channel(YColor c, int shift)
{
    return (c >> shift) & 255u;
}

// The largest of the three colour channels, alpha left out. It serves as the value of the HSV form
// in InvertValue and AdjustColors.
inline uint32_t MaxChannel(YColor c)
{
    return std::max({Channel(c, 0), Channel(c, 8), Channel(c, 16)});
}

}  // namespace

void YBitmap::Fill(YColor color)
{
    if (!HasPixels())
        return;
    // Alpha is overwritten too. For a paletted bitmap all entries become equal, so the indices can
    // stay and every pixel still shows the colour.
    ForEachColor(*this, [color](YColor& p) { p = color; });
    SetModified();
}

void YBitmap::SetAlpha(uint8_t alpha)
{
    if (!HasPixels())
        return;
    const YColor a = YColor(alpha) << 24;
    ForEachColor(*this, [a](YColor& p) { p = (p & 0xFFFFFFu) | a; });
    SetModified();
}

void YBitmap::Invert()
{
    if (!HasPixels())
        return;
    ForEachColor(*this, [](YColor& p) { p ^= 0xFFFFFFu; });
    SetModified();
}

void YBitmap::InvertValue()
{
    if (!HasPixels())
        return;
    // Replaces the largest channel m by 255 - m and scales the others in proportion, which keeps
    // hue and saturation up to rounding. With channels 200, 100, 0 the factor is 55 / 200, giving
    // 55, 27, 0.
    ForEachColor(*this, [](YColor& p) {
        const uint32_t m = MaxChannel(p);
        // Black has no ratio to scale by and would divide by zero, so it becomes white directly,
        // with its alpha kept.
        if (m == 0) {
            p |= 0xFFFFFFu;
            return;
        }
        YColor out = p & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            out |= (Channel(p, shift) * (255 - m) / m) << shift;
        p = out;
    });
    SetModified();
}

void YBitmap::FlipVertical()
{
    if (!HasPixels())
        return;
    // A paletted row is one index byte per pixel, a true-colour row four bytes. The flip moves
    // indices and never touches the palette.
    const int64_t rowBytes = paletted != 0 ? width : int64_t(width) * 4;
    uint8_t* base = paletted != 0 ? Indices() : reinterpret_cast<uint8_t*>(pixels);
    std::vector<uint8_t> scratch(static_cast<size_t>(rowBytes));
    // Swaps rows pairwise from the outside in. With an odd height the middle row stays: for 3 rows
    // only y = 0 runs and swaps rows 0 and 2.
    for (int32_t y = 0; y < height / 2; ++y) {
        uint8_t* a = base + y * rowBytes;
        uint8_t* b = base + (height - 1 - y) * rowBytes;
        std::memcpy(scratch.data(), a, size_t(rowBytes));
        std::memcpy(a, b, size_t(rowBytes));
        std::memcpy(b, scratch.data(), size_t(rowBytes));
    }
    SetModified();
}

// A clockwise quarter turn: the pixel at new (x, y) comes from old (y, oldH - 1 - x), so the old
// top row becomes the right column. Both branches fill a new block before they let the old one go,
// since the turn reads from it throughout.
void YBitmap::Rotate90()
{
    if (!HasPixels())
        return;
    const int32_t oldW = width, oldH = height;
    const int32_t newW = oldH, newH = oldW;
    if (paletted != 0) {
        uint32_t* block = AllocatePalettedBlock(newW, newH);
        std::memcpy(block, pixels, PaletteEntryCount * 4);
        uint8_t* to;
        // The block holds a pointer to its index bytes right behind the palette entries. It is
        // copied out bytewise because the block is typed as 32-bit words.
        std::memcpy(&to, reinterpret_cast<uint8_t*>(block) + PaletteEntryCount * 4, sizeof to);
        // Must be fetched before ReleasePixels, as it points into the old pixel data.
        const uint8_t* from = Indices();
        for (int32_t y = 0; y < newH; ++y)
            for (int32_t x = 0; x < newW; ++x)
                to[int64_t(y) * newW + x] = from[int64_t(oldH - 1 - x) * oldW + y];
        ReleasePixels();
        pixels = block;
        // Written after the release so that the flag describes the new block.
        paletted = 1;
    } else {
        uint32_t* fresh = static_cast<uint32_t*>(std::malloc(size_t(int64_t(newW) * newH * 4)));
        // The old pixels, size and clip are still in place here, so a failed allocation leaves the
        // bitmap as it was.
        if (fresh == nullptr)
            throw std::bad_alloc();
        for (int32_t y = 0; y < newH; ++y)
            for (int32_t x = 0; x < newW; ++x)
                fresh[int64_t(y) * newW + x] = pixels[int64_t(oldH - 1 - x) * oldW + y];
        ReleasePixels();
        pixels = fresh;
    }
    width = newW;
    height = newH;
    // Reads the new width and height, so it has to follow them; the old clip would not fit the
    // turned image.
    SetWholeClip();
    SetModified();
}

// Transparent pixels are first marked with a colour no filled pixel can have (alpha 0, pure
// red; a neighbour of exactly that colour gives red 254), seeded from their best visible
// neighbour, and the seeds then spread their colour to marked diagonal neighbours.
void YBitmap::FillTransparentColors()
{
    if (!HasPixels() || paletted != 0)
        return;
    constexpr YColor marker = 0x00FF0000u;
    const int32_t w = width, h = height;
    const int64_t n = int64_t(w) * h;
    // Seeds and queue store pixel positions as 32-bit indices y * w + x, so a larger image is left
    // unchanged.
    if (n > int64_t(UINT32_MAX))
        return;
    // All marking comes before any seeding. Afterwards an alpha-0 pixel equal to the marker is one
    // that has no colour yet, which is what the spreading step tests for.
    for (int64_t i = 0; i < n; ++i)
        if ((pixels[i] >> 24) == 0)
            pixels[i] = marker;

    static constexpr int dx[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    static constexpr int dy[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    std::vector<uint32_t> seeds;
    // One entry more than there are columns: counts go in at x + 1, so that the running sum below
    // leaves the start of column x at index x.
    std::vector<uint32_t> perColumn(size_t(w) + 1, 0);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            YColor& p = At(x, y);
            if ((p >> 24) != 0)
                continue;
            uint32_t bestAlpha = 0;
            YColor best = 0;
            for (int k = 0; k < 8; ++k) {
                const int32_t nx = x + dx[k], ny = y + dy[k];
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;
                const YColor q = At(nx, ny);
                // Strictly greater, starting from 0: transparent neighbours never count, including
                // seeds already coloured in this pass, and on equal alpha the first neighbour in
                // dx, dy order wins.
                if ((q >> 24) > bestAlpha) {
                    bestAlpha = q >> 24;
                    best = q;
                }
            }
            // No visible neighbour: the pixel keeps the marker and can only be reached by the
            // spreading. An image without visible pixels therefore ends up entirely in the marker
            // colour.
            if (bestAlpha == 0)
                continue;
            YColor colour = best & 0xFFFFFFu;
            if (colour == marker)
                colour = 0x00FE0000u;
            // The colour is stored with alpha 0, so the pixel stays invisible.
            p = colour;
            seeds.push_back(uint32_t(int64_t(y) * w + x));
            ++perColumn[size_t(x) + 1];
        }
    }
    // Counting sort by column; within a column the seeds keep their row order.
    for (int32_t x = 0; x < w; ++x)
        perColumn[size_t(x) + 1] += perColumn[size_t(x)];
    std::vector<uint32_t> queue(seeds.size());
    // Each placement advances its column's start. Two seeds in column 0 and one in column 2 give
    // starts 0, 2, 2, so the column 2 seed goes to queue[2].
    for (uint32_t s : seeds)
        queue[perColumn[s % uint32_t(w)]++] = s;
    // Gives the list's memory back before the queue grows in the loop below.
    seeds.clear();
    seeds.shrink_to_fit();

    static constexpr int ddx[4] = {-1, -1, 1, 1};
    static constexpr int ddy[4] = {-1, 1, -1, 1};
    // A breadth-first spread: the queue grows while it is walked, so it is read by index. A pixel
    // loses the marker before it is queued and never gets it back, so it enters at most once and
    // the queue holds no more than n entries.
    for (size_t head = 0; head < queue.size() && int64_t(head) < n; ++head) {
        const int32_t x = int32_t(queue[head] % uint32_t(w)), y = int32_t(queue[head] / uint32_t(w));
        const YColor c = At(x, y);
        // Diagonal steps keep x + y even or odd, so a seed colours only marked pixels of its own
        // checkerboard half.
        for (int k = 0; k < 4; ++k) {
            const int32_t nx = x + ddx[k], ny = y + ddy[k];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                continue;
            YColor& q = At(nx, ny);
            if (q == marker) {
                q = c;
                queue.push_back(uint32_t(int64_t(ny) * w + nx));
            }
        }
    }
}

void YBitmap::ChangeContrast(double contrast, double brightness)
{
    if (!HasPixels())
        return;
    const int64_t c = RoundSaturated(contrast * 255);
    const int64_t b = RoundSaturated(brightness * 255);
    // Contrast 1 rounds to 255 and brightness 0 to 0, which would change nothing, so the loop is
    // skipped. The flag is set all the same.
    if (c != 255 || b != 0) {
        ForEachColor(*this, [c, b](YColor& p) {
            YColor out = p & 0xFF000000u;
            // Contrast pivots on 127 and brightness is added after it. With c = 510 and b = 0 a
            // channel of 100 gives 510 * -27 / 255 + 127 = 73, and 200 gives 273, clamped to 255.
            // The saturated factors keep the product far inside 64 bits.
            for (int shift = 0; shift < 24; shift += 8)
                out |= YColor(ClampByte(c * (int64_t(Channel(p, shift)) - 127) / 255 + b + 127)) << shift;
            p = out;
        });
    }
    SetModified();
}

void YBitmap::ChangeHSV(double hue, double saturation, double value)
{
    if (!HasPixels())
        return;
    const int64_t dh = RoundSaturated(hue * 255);
    const int64_t ds = RoundSaturated(saturation * 255);
    const int64_t dv = RoundSaturated(value * 255);
    // Skipping the loop for three zeros also spares the colours the rounding of a trip through
    // byte HSV.
    if (dh != 0 || ds != 0 || dv != 0) {
        ForEachColor(*this, [dh, ds, dv](YColor& p) {
            uint8_t h, s, v;
            RGBToHSV(p, h, s, v);
            // Hue is a circle of 256 steps and the mask wraps both ways: 250 + 10 gives 4 and 3 -
            // 10 gives 249.
            h = uint8_t((h + dh) & 255);
            // Saturation is scaled, whereas value is shifted: ds = 255 turns 100 into 100 * 511 /
            // 256 = 199, and ds = -255 brings every saturation to 0.
            s = ClampByte(int64_t(s) * (ds + 256) / 256);
            v = ClampByte(int64_t(v) + dv);
            HSVToRGB(p, h, s, v);
        });
    }
    SetModified();
}

void YBitmap::ChangeSaturation(int32_t add, float factor)
{
    if (!HasPixels())
        return;
    ForEachColor(*this, [add, factor](YColor& p) {
        uint8_t h, s, v;
        RGBToHSV(p, h, s, v);
        // The scaled part is cut to an integer before the addition: s = 101, factor 0.5 and add 10
        // give 50 + 10 = 60.
        s = ClampByte(int64_t(add) + TruncSaturated(double(float(s) * factor)));
        HSVToRGB(p, h, s, v);
    });
    SetModified();
}

void YBitmap::AdjustColors(const YColorAdjustment& adjustment)
{
    // A neutral adjustment returns before anything is written, so the modified flag keeps its
    // state.
    if (adjustment.IsNeutral() || !HasPixels())
        return;
    const YColor colour = adjustment.colorizeColor;
    // The colour's alpha is the strength of the colorizing: 0 skips it and goes straight to
    // contrast and hue, 255 replaces the colour fully.
    const uint32_t d = ColorAlpha(colour);
    if (d != 0) {
        if (adjustment.colorizeWithBrightness != 0) {
            ForEachColor(*this, [&](YColor& p) {
                AdjustColorHSV(p, colour, adjustment.colorizeWithSaturation != 0, true,
                               adjustment.colorizationAlgorithm);
            });
        } else {
            uint8_t hc, sc, vc;
            RGBToHSV(colour, hc, sc, vc);
            const bool withSaturation = adjustment.colorizeWithSaturation != 0;
            ForEachColor(*this, [&](YColor& p) {
                YColor target = p;
                if (withSaturation) {
                    // Hue and saturation come from the colorize colour; the pixel contributes only
                    // its value.
                    HSVToRGB(target, hc, sc, uint8_t(MaxChannel(p)));
                } else {
                    uint8_t h, s, v;
                    RGBToHSV(p, h, s, v);
                    HSVToRGB(target, hc, s, v);
                }
                // The blend below weighs with 255 in total but divides by 256, so 255 would come
                // out as 254. Full strength takes the target unblended to stay exact.
                if (d == 255) {
                    p = (p & 0xFF000000u) | (target & 0xFFFFFFu);
                    return;
                }
                YColor out = p & 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8)
                    out |= ((Channel(p, shift) * (255 - d) + Channel(target, shift) * d) >> 8) << shift;
                p = out;
            });
        }
    }
    // Works on the colorized result, and contrast runs before hue and saturation; the clamping in
    // each step makes the order matter.
    ChangeContrast(adjustment.contrast, adjustment.brightness);
    ChangeHSV(adjustment.hue, adjustment.saturation, 0);
    SetModified();
}

void YBitmap::FillRect(const YRect& rect, YColor color)
{
    if (!HasPixels() || paletted != 0)
        return;
    YRect r = rect;
    // The clip edges are inclusive, hence the + 1 in the row length below. With nothing left the
    // flag stays untouched.
    if (ClipRect(r))
        return;
    for (int32_t y = r.y0; y <= r.y1; ++y)
        std::fill_n(Row(y) + r.x0, r.x1 - r.x0 + 1, color);
    SetModified();
}

void YBitmap::CopyRect(const YRect& dest, const YBitmap& source, const YPoint& sourcePoint)
{
    if (!HasPixels() || paletted != 0 || !source.HasPixels() || source.paletted != 0)
        return;
    // Working copies, because ClipBlit narrows both the rectangle and the source point in place.
    YRect r = dest;
    YPoint s = sourcePoint;
    if (ClipBlit(r, source, s))
        return;
    const size_t rowBytes = size_t(r.x1 - r.x0 + 1) * 4;
    const int32_t rows = r.y1 - r.y0 + 1;
    // A copy within one bitmap runs against the direction of its overlap.
    const bool upward = &source == this && s.y < r.y0;
    for (int32_t k = 0; k < rows; ++k) {
        const int32_t i = upward ? rows - 1 - k : k;
        // memmove, since a copy within one row of the same bitmap can overlap sideways, which the
        // row order cannot solve.
        std::memmove(Row(r.y0 + i) + r.x0, source.Row(s.y + i) + s.x, rowBytes);
    }
    SetModified();
}

void YBitmap::BlendVerticalLine(int32_t x, int32_t y0, int32_t y1, YColor color)
{
    if (!HasPixels() || paletted != 0 || x < clip.x0 || x > clip.x1)
        return;
    // The ends may come in either order and both are drawn; sorting and clipping happen together.
    const int32_t ya = std::max(std::min(y0, y1), clip.y0);
    const int32_t yb = std::min(std::max(y0, y1), clip.y1);
    if (yb < ya)
        return;
    const uint32_t a = ColorAlpha(color);
    // Works out to a itself for each alpha from 0 to 255: 128 gives 129 * 255 >> 8 = 128, and 255
    // stays 255.
    const uint32_t r = ((a + 1) * 255) >> 8;
    for (int32_t y = ya; y <= yb; ++y) {
        YColor& p = At(x, y);
        const uint32_t m = p >> 24;
        // The hidden colour of a transparent pixel must not show through, so the line's colour is
        // taken whole, with r as alpha.
        if (m == 0) {
            p = (color & 0xFFFFFFu) | (r << 24);
            continue;
        }
        // Alphas add up and stop at 255. The two end cases below avoid the >> 8 blend, which would
        // turn an unchanged 255 into 254.
        YColor out = std::min<uint32_t>(m + r, 255) << 24;
        if (a == 255) {
            out |= color & 0xFFFFFFu;
        } else if (a == 0) {
            out |= p & 0xFFFFFFu;
        } else {
            for (int shift = 0; shift < 24; shift += 8)
                out |= ((Channel(p, shift) * (255 - r) + Channel(color, shift) * r) >> 8) << shift;
        }
        p = out;
    }
    SetModified();
}

// Undoes a byte-wise difference between bands of rows: each byte after the first band is the sum
// of itself, the decoded byte one band earlier and 128, modulo 256. A stored 128 means no change;
// 130 over 100 gives 102.
void YBitmap::DecodeBandDeltas(int32_t bandRows)
{
    ConvertToTrueColor();
    const int64_t bandBytes = int64_t(bandRows) * width * 4;
    const int64_t totalBytes = int64_t(width) * height * 4;
    // With a single band there is nothing to add, and an empty bitmap leaves here as well because
    // both sizes are 0. The conversion to true colour has already happened.
    if (bandRows < 1 || bandBytes >= totalBytes)
        return;
    SetModified();
    auto* bytes = reinterpret_cast<uint8_t*>(pixels);
    const int64_t count = totalBytes - bandBytes;
    int64_t i = 0;
    // A block no longer than a band reads only bytes that earlier blocks finished, so blocks of
    // 32 give the byte-by-byte result.
    constexpr int64_t Block = 32;
    if (bandBytes >= Block) {
        for (; i + Block <= count; i += Block) {
            uint8_t sum[Block];
            for (int64_t j = 0; j < Block; ++j)
                sum[j] = static_cast<uint8_t>(bytes[i + bandBytes + j] + bytes[i + j] + 128);
            std::memcpy(bytes + i + bandBytes, sum, Block);
        }
    }
    // Takes the bytes left after the last whole block, or all of them when a band is shorter than
    // a block. It has to run forwards, as later bands build on decoded ones.
    for (; i < count; ++i)
        bytes[i + bandBytes] = static_cast<uint8_t>(bytes[i + bandBytes] + bytes[i] + 128);
}
