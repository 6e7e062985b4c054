// The AVX2 form of the resampler's inner loop: nine groups of four taps in one accumulator of
// four doubles, in the order that ResampleKernel.h fixes.

#include <immintrin.h>

#include <cmath>

#include "audio/ResampleKernel.h"
#include "dsp/KernelTarget.h"

namespace {

// The loads need 32-byte alignment: indices must be multiples of four within a row. Multiply and
// add stay separate because a fused form would round differently from the SSE2 one.
DSP_AVX2 inline __m256d Taps4(const double* value, const double* slope, __m256d fraction)
{
    return _mm256_add_pd(_mm256_load_pd(value), _mm256_mul_pd(_mm256_load_pd(slope), fraction));
}

// The load is unaligned, as x moves by single samples.
DSP_AVX2 inline __m256d Samples4(const float* x)
{
    return _mm256_cvtps_pd(_mm_loadu_ps(x));
}

DSP_AVX2 double Output(const resample::PhaseRow& left, const resample::PhaseRow& right, const float* x, double a,
                       double b)
{
    const __m256d fa = _mm256_set1_pd(a), fb = _mm256_set1_pd(b);
    __m256d sum = _mm256_mul_pd(Taps4(left.left, left.leftSlope, fa), Samples4(x));
    for (int g = 1; g < 4; ++g)
        sum = _mm256_add_pd(sum,
                            _mm256_mul_pd(Taps4(left.left + 4 * g, left.leftSlope + 4 * g, fa), Samples4(x + 4 * g)));
    // Taps 16 … 18 from the left row, tap 19 from the right one.
    const __m256d mixed =
        _mm256_blend_pd(Taps4(left.left + 16, left.leftSlope + 16, fa), Taps4(right.right, right.rightSlope, fb), 0x8);
    // Group 4 straddles the centre: mask 0x8 takes just lane 3, tap 19, from the right row at
    // right[3].
    sum = _mm256_add_pd(sum, _mm256_mul_pd(mixed, Samples4(x + 16)));
    for (int g = 5; g < 9; ++g)
        sum = _mm256_add_pd(sum, _mm256_mul_pd(Taps4(right.right + (4 * g - 16), right.rightSlope + (4 * g - 16), fb),
                                               Samples4(x + 4 * g)));
    const __m128d pair = _mm_add_pd(_mm256_castpd256_pd128(sum), _mm256_extractf128_pd(sum, 1));
    // Tap 36 is computed alone. A four-sample load at x + 36 could reach window index 1062 in
    // ResampleChannel, whose window ends at 1060.
    const double last = (right.right[20] + right.rightSlope[20] * b) * double(x[36]);
    return (_mm_cvtsd_f64(pair) + _mm_cvtsd_f64(_mm_unpackhi_pd(pair, pair))) + last;
}

}  // namespace

DSP_AVX2 int32_t ResampleWindowAvx2(const resample::PhaseTable* table, const float* window, int64_t base,
                                    double* position, double step, double end, float* output, int32_t maxCount)
{
    double at = *position;
    int32_t count = 0;
    while (at < end && count < maxCount) {
        const double whole = std::floor(at);
        const double p = (at - whole) * 128.0;
        const int32_t j = int32_t(p);
        // Position 3.75 gives p = 96 and q = 32, hence rows 96 and 32.
        const double q = 128.0 - p;
        const int32_t k = int32_t(q);
        const float* x = window + (int64_t(whole) - base - 18);
        output[count++] = float(Output(table->rows[j], table->rows[k], x, p - j, q - k));
        // Repeated addition, as in the baseline, keeps positions and output counts identical in
        // both forms; computing start + count · step would round differently.
        at += step;
    }
    *position = at;
    return count;
}
