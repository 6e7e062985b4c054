/*
 * Draws the samples of a buffer as a waveform into a 32-bit bitmap, and hands spectrograms to the
 * renderer that works on raw pixels. RenderWaveform checks its input, derives the scale, frame
 * range and value axis, then picks one of two ways: with fewer frame steps than pixels along the
 * time axis it joins single samples by anti-aliased lines, otherwise it fills one bar per pixel
 * from the lowest to the highest sample. Both ways map samples through WaveformLevelOf and
 * ValueAxis, blend through BlendPixel and RaiseAlpha, and stay inside the bitmap's clip rectangle.
 */
#include "audio/Waveform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio/Spectrogram.h"
#include "audio/YSampleBuffer.h"
#include "core/FloatConversion.h"
#include "core/YException.h"
#include "dsp/FloatKernels.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/software/SoftwareLines.h"

namespace {

// The alpha that drawn pixels are raised to; how strongly the colour is mixed in comes from the
// colour's own alpha.
constexpr uint8_t LineOpacity = 240;
constexpr double PositionLimit = 1073741824.0;  // 2^30

bool HasPixels(const YBitmap& bitmap)
{
    return bitmap.width >= 1 && bitmap.height >= 1 && bitmap.pixels != nullptr && bitmap.paletted == 0;
}

bool InClip(const YBitmap& bitmap, int64_t x, int64_t y)
{
    // Both ends of the clip rectangle are inclusive. The 64-bit coordinates let callers pass a
    // neighbour of an edge pixel without overflow.
    const YRect& c = bitmap.clip;
    return x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
}

// The colour blended towards the average of pixel and colour by the weight; a transparent pixel
// takes the colour with the weight as alpha.
void BlendPixel(YColor& pixel, YColor color, uint32_t weight)
{
    if ((pixel >> 24) == 0) {
        pixel = (color & 0x00FFFFFFu) | (weight << 24);
        return;
    }
    // Weight 0 must leave early, since the formula below would still darken the pixel: 200 * 255
    // >> 8 is 199.
    if (weight == 0)
        return;
    YColor out = pixel & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t p = (pixel >> shift) & 0xFF, c = (color >> shift) & 0xFF;
        const uint32_t mean = (p + c) >> 1;
        // The weights add up to 255 but the shift divides by 256, so results round down: p 200, c
        // 100 and weight 128 give (200 * 127 + 150 * 128) >> 8 = 174. Full weight is taken apart
        // to give the mean exactly, 150 and not 149.
        const uint32_t v = weight == 255 ? mean : (p * (255 - weight) + mean * weight) >> 8;
        out |= v << shift;
    }
    pixel = out;
}

void RaiseAlpha(YColor& pixel, uint32_t alpha)
{
    // Alpha only rises, so a faint edge drawn over a solid pixel does not make it more
    // transparent.
    if ((pixel >> 24) < alpha)
        pixel = (pixel & 0x00FFFFFFu) | (alpha << 24);
}

void Plot(YBitmap& bitmap, int64_t x, int64_t y, YColor color, uint32_t weight, uint32_t alpha)
{
    if (!InClip(bitmap, x, y))
        return;
    YColor& pixel = bitmap.Row(int32_t(y))[x];
    BlendPixel(pixel, color, weight);
    RaiseAlpha(pixel, alpha);
}

// The value axis: a level's position, top value at 0 and bottom value at the axis length.
struct ValueAxis {
    double top;
    double perUnit;

    int32_t Position(double level) const
    {
        // NaN is the one value unequal to itself; it is drawn at level 0.
        if (level != level)
            level = 0;
        // With top 1, bottom -1 and 100 rows, perUnit is 50: level 1 lands on 0, level 0 on 50 and
        // level -1 on 100, one past the last row. The clamp keeps huge or infinite levels within
        // what the integer conversion can hold.
        const double p = std::clamp((top - level) * perUnit, -PositionLimit, PositionLimit);
        return TruncateToInt32(p);
    }
};

void RenderPoints(const YSampleBuffer& buffer, YBitmap& bitmap, const WaveformOptions& o, const ValueAxis& axis,
                  int32_t start, int64_t n, float scale)
{
    const int64_t w = bitmap.width, h = bitmap.height;
    // Each channel's line starts from the middle of the value axis at the start of time, which is
    // the bottom edge when vertical.
    const YPoint origin = o.vertical ? YPoint{int32_t(w / 2), int32_t(h - 1)} : YPoint{0, int32_t(h / 2)};
    for (int32_t c = 0; c < buffer.channels; ++c) {
        const float* samples = buffer.GetChannel(c);
        const YColor color = o.colors[c & 1];
        auto positionOf = [&](int64_t k) {
            return axis.Position(WaveformLevelOf(o.levelMode, samples[start + k] * scale));
        };
        // The end frame lies before the start frame: no line is drawn, only the current point is
        // set.
        if (n < 0) {
            bitmap.currentPoint = origin;
            continue;
        }
        if (n == 0) {
            // One line across the whole time axis at the start frame's level.
            const int32_t p = positionOf(0);
            if (o.vertical)
                DrawWaveformLine(bitmap, YPoint{p, 0}, YPoint{p, int32_t(h)}, color, LineOpacity);
            else
                DrawWaveformLine(bitmap, YPoint{0, p}, YPoint{int32_t(w), p}, color, LineOpacity);
            continue;
        }
        // Set again for each channel, otherwise the second channel would be joined to the end of
        // the first.
        bitmap.currentPoint = origin;
        for (int64_t k = 0; k <= n; ++k) {
            const int32_t p = positionOf(k);
            // The n + 1 samples spread over the full length: n = 4 on a width of 100 gives x = 0,
            // 25, 50, 75, 100. When vertical, time runs upwards.
            const YPoint point = o.vertical ? YPoint{p, int32_t((n - k) * h / n)} : YPoint{int32_t(k * w / n), p};
            // A line of no length would still blend its end pixel a second time.
            if (point == bitmap.currentPoint)
                continue;
            DrawWaveformLine(bitmap, bitmap.currentPoint, point, color, LineOpacity);
            bitmap.currentPoint = point;
        }
    }
}

void RenderSpans(const YSampleBuffer& buffer, YBitmap& bitmap, const WaveformOptions& o, const ValueAxis& axis,
                 int32_t start, int64_t n, int32_t length, float scale)
{
    const int64_t t = o.vertical ? bitmap.height : bitmap.width;
    const YRect& clip = bitmap.clip;
    for (int32_t c = 0; c < buffer.channels; ++c) {
        const float* samples = buffer.GetChannel(c);
        const YColor color = o.colors[c & 1];
        const uint32_t weight = color >> 24;
        double prevLo = 0, prevHi = 0;
        for (int64_t k = 1; k <= t; ++k) {
            // The n + 1 frames are split without gaps or overlap: 1000 frames over 300 pixels
            // start with 0 to 2, 3 to 5 and 6 to 9. As n is at least t here, no span is empty.
            const int64_t first = start + (k - 1) * (n + 1) / t, end = start + k * (n + 1) / t;
            float mn = 0, mx = 0;
            FindMinMax(samples + first, int(end - first), &mn, &mx);
            // fmax and fmin pass over a span that is all NaN; the limits apply to raw samples.
            const double lo = std::fmin(std::fmax(-1.0, double(mn)), prevHi);
            // Together with the line above, this stretches the bar to touch the one before it, so
            // a steep signal has no gaps: after a bar ending at 0.2, samples from 0.5 to 0.6 are
            // drawn from 0.2 to 0.6.
            const double hi = std::fmax(std::fmin(1.0, double(mx)), prevLo);
            prevLo = lo;
            prevHi = hi;
            int32_t a = 0, b = 0;
            // In these modes a span that crosses zero holds every magnitude down to 0, so the bar
            // runs from the larger one to the last pixel of the axis: lo -0.8 and hi 0.3 start it
            // at 0.8.
            if (o.levelMode >= 1 && o.levelMode <= 4 && lo < 0 && 0 < hi) {
                a = axis.Position(WaveformLevelOf(o.levelMode, float(std::max(hi, -lo)) * scale));
                b = length - 1;
            } else {
                a = axis.Position(WaveformLevelOf(o.levelMode, float(hi) * scale));
                b = axis.Position(WaveformLevelOf(o.levelMode, float(lo) * scale));
            }
            const int64_t time = o.vertical ? bitmap.height - k : k - 1;
            const int32_t across0 = o.vertical ? clip.x0 : clip.y0, across1 = o.vertical ? clip.x1 : clip.y1;
            const int32_t time0 = o.vertical ? clip.y0 : clip.x0, time1 = o.vertical ? clip.y1 : clip.x1;
            // Tested only after prevLo and prevHi are carried on, so the first visible bar still
            // joins its clipped neighbour.
            if (time < time0 || time > time1)
                continue;
            // a and b come in either order, depending on the level mode and on whether top is
            // above bottom. Cutting to the clip also bounds the loop when a position is as large
            // as 2^30.
            const int32_t from = std::max(std::min(a, b), across0), to = std::min(std::max(a, b), across1);
            for (int32_t v = from; v <= to; ++v) {
                YColor& pixel = o.vertical ? bitmap.Row(int32_t(time))[v] : bitmap.Row(v)[time];
                BlendPixel(pixel, color, weight);
                RaiseAlpha(pixel, LineOpacity);
            }
        }
    }
}

}  // namespace

double WaveformLevelOf(int32_t levelMode, float value)
{
    const double v = value;
    switch (static_cast<WaveformLevel>(levelMode)) {
    case WaveformLevel::Magnitude: return std::fabs(v);
    case WaveformLevel::Squared: return v * v;
    // 0.01 is -40 dB and gives 0.5; the scale reaches 0 at the threshold, which also keeps log10
    // away from zero.
    case WaveformLevel::Decibels80: return std::fabs(v) < double(0.0001f) ? 0 : 1 + 20 * std::log10(std::fabs(v)) / 80;
    case WaveformLevel::Decibels120:
        return std::fabs(v) < double(0.000001f) ? 0 : 1 + 20 * std::log10(std::fabs(v)) / 120;
    case WaveformLevel::Signed: break;
    }
    return v;
}

void RenderWaveform(const YSampleBuffer& buffer, YBitmap& bitmap, const WaveformOptions& options)
{
    if (!HasPixels(bitmap))
        ThrowException("Bitmap is not initialized.");
    const int32_t frames = buffer.frames;
    if (frames < 1 || buffer.channels < 1 || buffer.channelPointers.count < buffer.channels)
        return;
    // May be negative, which turns the axis upside down; zero or an overflowing difference draws
    // nothing.
    const double span = options.top - options.bottom;
    if (!std::isfinite(options.top) || !std::isfinite(options.bottom) || !(span != 0) || !std::isfinite(span))
        return;
    float scale = 1.0f;
    if (options.normalise) {
        // Taken over all channels and all frames, not just the displayed range, so the channels
        // keep their relative height and scrolling does not change the scale. A peak of 0.25 gives
        // 4; the lower limit avoids dividing by zero on silence.
        float peak = 0.0f;
        for (int32_t c = 0; c < buffer.channels; ++c) {
            const float p = FindPeak(buffer.GetChannel(c), frames);
            if (p > peak)
                peak = p;
        }
        scale = float(1.0 / std::max(double(peak), 1e-10));
    }
    const int32_t start = std::clamp(options.startFrame, 0, frames - 1);
    const int32_t end = std::clamp(options.endFrame, 0, frames - 1);
    const int64_t n = int64_t(end) - start;
    const int32_t timeLength = options.vertical ? bitmap.height : bitmap.width;
    const int32_t valueLength = options.vertical ? bitmap.width : bitmap.height;
    const ValueAxis axis{options.top, valueLength / span};
    // Also takes a negative n, so RenderSpans can count on at least one frame per pixel.
    if (n < timeLength)
        RenderPoints(buffer, bitmap, options, axis, start, n, scale);
    else
        RenderSpans(buffer, bitmap, options, axis, start, n, valueLength, scale);
    bitmap.SetModified();
}

void DrawWaveformLine(YBitmap& bitmap, const YPoint& from, const YPoint& to, YColor color, uint8_t opacity)
{
    if (!HasPixels(bitmap))
        return;
    LinePoint p{from.x, from.y}, q{to.x, to.y};
    if (!ClipLineToRect(bitmap.clip, p, q))
        return;
    const uint32_t ac = color >> 24, o = opacity;
    const int64_t dx = std::llabs(q.x - p.x), dy = std::llabs(q.y - p.y);
    const int64_t sx = (q.x > p.x) - (q.x < p.x), sy = (q.y > p.y) - (q.y < p.y);
    auto walk = [&](int64_t major, int64_t minor, int64_t majorEnd, int64_t step, int64_t minorStep, int64_t dMajor,
                    int64_t dMinor, bool xMajor) {
        // The error term stays from -2 * dMajor to below 0, and cov is the line's offset from the
        // current pixel in 1/256 steps, from -128 to 127. For dx 4 and dy 1 it runs 0, 64, -128,
        // -64, with minor stepping on before the third pixel.
        int64_t e = -dMajor;
        for (; major != majorEnd; major += step) {
            const int64_t cov = ((dMajor + e) * 256) / (2 * dMajor);
            const uint32_t m = uint32_t(std::llabs(cov));
            const int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
            if (m <= 254)
                Plot(bitmap, x, y, color, ((ac + 1) * (255 - m)) >> 8, ((o + 1) * (255 - m)) >> 8);
            if (cov != 0) {
                // The neighbour on the side where the true line passes takes the rest of the
                // weight: at cov 64 and full colour alpha, the main pixel gets 191 and this one
                // 64.
                const int64_t side = cov > 0 ? minorStep : -minorStep;
                const uint32_t mm = m & 0xFF;
                Plot(bitmap, xMajor ? x : x + side, xMajor ? y + side : y, color, ((ac + 1) * mm) >> 8,
                     ((o + 1) * mm) >> 8);
            }
            e += 2 * dMinor;
            if (e >= 0) {
                e -= 2 * dMajor;
                minor += minorStep;
            }
        }
    };
    if (dx > dy && p.x != q.x)
        walk(p.x, p.y, q.x, sx, sy != 0 ? sy : 1, dx, dy, true);
    else if (dx <= dy && p.y != q.y)
        walk(p.y, p.x, q.y, sy, sx != 0 ? sx : 1, dy, dx, false);
    // The walk stops before its end point, so the last pixel is drawn here at full weight; a line
    // of no length is this one pixel.
    Plot(bitmap, q.x, q.y, color, ac, o);
    bitmap.SetModified();
}

void RenderSpectrogram(SpectrogramSettings& settings, const YSampleBuffer& sample, YBitmap& bitmap, bool normalize)
{
    if (!HasPixels(bitmap))
        ThrowException("Bitmap is not initialized.");
    // The target carries no row stride, so the rows are taken as lying width pixels apart.
    RenderSpectrogram(settings, sample, SpectrogramTarget{bitmap.pixels, bitmap.width, bitmap.height}, normalize);
    bitmap.SetModified();
}
