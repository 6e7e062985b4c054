/*
 * Works in fractions of the track first, then grows a short thumb, shifts it back onto the track
 * and rounds only at the end.
 */
#include "controls/StyleElements.h"

#include <algorithm>

#include "core/FloatConversion.h"

ThumbSpan PlaceScrollBarThumb(const ScrollBarRange& bar, int32_t arrowLength, int32_t minimumThumbLength)
{
    double startFraction = 0;
    double endFraction = 1;
    if (bar.maximum >= bar.minimum) {
        const double n = double(int64_t(bar.maximum) - bar.minimum + 1);
        const double offset = double(int64_t(bar.position) - bar.minimum);
        startFraction = std::clamp(offset / n, 0.0, 1.0);
        endFraction = std::clamp((offset + bar.pageSize) / n, 0.0, 1.0);
    }
    const double a = arrowLength;
    const double track = double(bar.length) - 2 * a - 1;
    double s = startFraction * track;
    double e = endFraction * track;
    const double natural = e - s + 1;
    // Range 0..99, position 0, page 10, length 121, arrows 10 and minimum 21: the track is 100,
    // s..e goes from 0..10 to -5..15, then 0..20, giving pixels 10..30.
    if (minimumThumbLength > natural) {
        const double d = (minimumThumbLength - natural) / 2;
        s -= d;
        e += d;
    }
    if (s < 0) {
        e -= s;
        s = 0;
    }
    if (e > track) {
        s = std::max(s - (e - track), 0.0);
        e = track;
    }
    return ThumbSpan{RoundToInt32(a + s), RoundToInt32(a + e)};
}
