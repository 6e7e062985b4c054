#include "dsp/Interpolation.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "dsp/InterpolationForms.h"

namespace {

int64_t SaturatingAdd(int64_t a, int64_t b)
{
    int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// Source samples to 32.32 fixed point, truncating toward zero; the conversion instruction gives
// INT64_MIN for NaN and for values beyond the int64 range, where a C++ cast is undefined.
int64_t ToFixedPoint(double samples)
{
    return _mm_cvttsd_si64(_mm_set_sd(samples * 4294967296.0));
}

float CubicAt(const float* samples, int64_t position)
{
    const int32_t k = static_cast<int32_t>(position >> 32);
    if (k < 0)
        return 0.0f;
    const float t = static_cast<float>(static_cast<uint32_t>(position)) * 0x1p-32f;
    const float* s = samples + k;
    const float ym1 = s[0], y0 = s[1], y1 = s[2], y2 = s[3];
    const float a3 = ((y0 - y1) * 3.0f - ym1 + y2) * 0.5f;
    const float a2 = (y1 + y1 + ym1) - (y0 * 5.0f + y2) * 0.5f;
    const float a1 = (y1 - ym1) * 0.5f;
    const float t2 = t * t;
    return ((a3 * t2) * t + t2 * a2) + a1 * t + y0;
}

}  // namespace

int64_t FillPositionListBaseline(int64_t* positions, int capacity, int64_t start, int64_t step, int64_t limit,
                                 int* count)
{
    int64_t p = start;
    for (int i = 0; i < capacity; ++i) {
        positions[i] = p;
        p = SaturatingAdd(p, step);
        if (p > limit) {
            *count = i;
            return p;
        }
    }
    *count = capacity;
    return p;
}

DSP_KERNEL_CELL(FillPositionList);

// Every position is computed on its own with the same arithmetic, so the baseline needs no
// groups: four at a time with SSE2 would give the same values.
void InterpolateAtPositionsBaseline(const InterpolationSource& source, float* dst, const int64_t* positions, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = CubicAt(source.Samples, positions[i]);
}

void InterpolateInChunks(float* out, int outCount, const float* src, int srcCount, double start, double step,
                         InterpolateAtPositionsFn interpolate)
{
    if (outCount <= 0)
        return;
    const int64_t limit = ToFixedPoint(srcCount);
    const int64_t delta = ToFixedPoint(step);
    int64_t next = ToFixedPoint(start);
    const InterpolationSource source{src - 1, true, srcCount >= 0 ? src + srcCount + 3 : src - 1};
    alignas(32) int64_t positions[InterpolationChunk];

    for (int done = 0; done < outCount;) {
        const int chunk = std::min(InterpolationChunk, outCount - done);
        int n = 0;
        next = FillPositionList(positions, chunk, next, delta, limit, &n);
        const bool stopped = n < chunk;
        // The list leaves out the entry whose successor lies beyond the limit; it counts when
        // it does not lie beyond the limit itself.
        if (stopped && positions[n] <= limit)
            ++n;
        // Only the very first position can lie beyond the limit and still be followed by counted
        // ones (a negative step): it gives 0 like every position beyond the limit.
        int skip = 0;
        if (done == 0 && n > 0 && positions[0] > limit) {
            out[0] = 0.0f;
            skip = 1;
        }
        interpolate(source, out + done + skip, positions + skip, n - skip);
        if (stopped) {
            std::fill(out + done + n, out + outCount, 0.0f);
            return;
        }
        done += chunk;
    }
}

void CubicInterpolateBufferBaseline(float* out, int outCount, const float* src, int srcCount, double start, double step)
{
    InterpolateInChunks(out, outCount, src, srcCount, start, step, &InterpolateAtPositionsBaseline);
}

DSP_KERNEL_CELL(CubicInterpolateBuffer);
