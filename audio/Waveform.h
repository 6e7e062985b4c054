#pragma once
// Waveform rendering: the channels of a sample buffer drawn into a bitmap, time across the bitmap
// (left to right, or in the vertical layout from the bottom row up) and the value across the other
// direction. With fewer frames than pixels on the time axis every sample is a point and the points
// are joined by antialiased lines (point mode); otherwise each pixel of the time axis shows the
// span of the samples that fall on it (span mode). Channels 0, 2, 4 .. take the first colour,
// 1, 3, 5 .. the second.
//
//     WaveformOptions options;
//     options.startFrame = 0;
//     options.endFrame = buffer.frames - 1;   // both drawn
//     RenderWaveform(buffer, bitmap, options);
//
// Rules: a bitmap without pixels (a side below 1, or paletted) throws "Bitmap is not
// initialized."; a buffer without frames draws nothing. Start and end are limited to the buffer's
// frames; a value axis whose ends are equal or not finite draws nothing; a level that is not a
// number counts as 0, and axis positions are limited to +-2^30 before they become integers, so no
// sample value reaches an undefined conversion and nothing is drawn outside the bitmap's clip.
// The colour never replaces a visible pixel: it is blended towards the average of both.
//
// Threads: the caller keeps the buffer and the bitmap unchanged during the call; nothing is locked.

#include <cstdint>

#include "graphics/base/DrawingTypes.h"

class YBitmap;
class YSampleBuffer;

// How a sample value v becomes a level; any other number is Signed.
enum class WaveformLevel : int32_t {
    Signed = 0,       // v
    Magnitude = 1,    // |v|
    Squared = 2,      // v * v
    Decibels80 = 3,   // 0 below 0.0001, else 1 + 20 log10 |v| / 80
    Decibels120 = 4,  // 0 below 0.000001, else 1 + 20 log10 |v| / 120
};

struct WaveformOptions {
    bool vertical = false;
    int32_t startFrame = 0;
    int32_t endFrame = 0;
    double bottom = -1;  // the values at the two ends of the value axis
    double top = 1;
    YColor colors[2] = {0xFF000000u, 0xFF000000u};
    int32_t levelMode = 0;  // a WaveformLevel number
    bool normalise = false;
};

// The level of a value in a mode (a mode number outside 1 to 4 is Signed).
double WaveformLevelOf(int32_t levelMode, float value);

void RenderWaveform(const YSampleBuffer& buffer, YBitmap& bitmap, const WaveformOptions& options);

// One antialiased segment for point mode, clipped to the bitmap's clip: the colour's alpha weighs
// the blend, and each painted pixel's alpha is raised to at least the opacity share of its
// coverage.
void DrawWaveformLine(YBitmap& bitmap, const YPoint& from, const YPoint& to, YColor color, uint8_t opacity);
