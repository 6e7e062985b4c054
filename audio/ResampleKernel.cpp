// The phase-major copy of the resampler's kernel table, the baseline form of the inner loop
// (SSE2: the four partial sums as two pairs) and the kernel cell.

#include "audio/ResampleKernel.h"

#include <emmintrin.h>

#include <cmath>

#include "audio/Resample.h"

namespace resample {

namespace {

struct PhaseTableBuilder {
    // The braces zero the whole table. The unused slots of each row depend on it, as the vector
    // loads read them too.
    PhaseTable table{};
    PhaseTableBuilder()
    {
        const double* t = KernelTable();
        auto value = [t](int32_t e) { return e < TableEntries ? t[e] : 0.0; };
        auto slope = [&](int32_t e) { return value(e + 1) - value(e); };
        // Row 128 is needed as well: at a whole position p = 0, so q = 128 and the right taps read
        // row 128.
        for (int32_t r = 0; r <= EntriesPerSample; ++r) {
            PhaseRow& row = table.rows[r];
            for (int32_t i = 0; i <= Taps; ++i) {
                const int32_t e = r + EntriesPerSample * (Taps - i);
                row.left[i] = value(e);
                row.leftSlope[i] = slope(e);
            }
            for (int32_t i = Taps + 1; i <= 2 * Taps; ++i) {
                const int32_t e = r + EntriesPerSample * (i - Taps - 1);
                // The right arrays start at tap 16 rather than 19, so tap 4g sits at index 4g −
                // 16, a multiple of four, and the aligned loads of groups 5 to 8 work.
                row.right[i - 16] = value(e);
                row.rightSlope[i - 16] = slope(e);
            }
        }
    }
};

}  // namespace

const PhaseTable& GetPhaseTable()
{
    static const PhaseTableBuilder builder;
    return builder.table;
}

}  // namespace resample

namespace {

// Both pointers must be 16-byte aligned, which holds at even indices of a row's arrays.
inline __m128d Taps2(const double* value, const double* slope, __m128d fraction)
{
    return _mm_add_pd(_mm_load_pd(value), _mm_mul_pd(_mm_load_pd(slope), fraction));
}

// Loads exactly two floats as one 8-byte value, with no alignment needed and nothing read beyond
// them, then widens them to double.
inline __m128d Samples2(const float* x)
{
    return _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(x))));
}

// Adds group g (taps 4g … 4g + 3) to the partial sums: low holds lanes 0 and 1, high 2 and 3.
inline void AddGroup(__m128d& low, __m128d& high, const double* value, const double* slope, __m128d fraction,
                     const float* x)
{
    low = _mm_add_pd(low, _mm_mul_pd(Taps2(value, slope, fraction), Samples2(x)));
    high = _mm_add_pd(high, _mm_mul_pd(Taps2(value + 2, slope + 2, fraction), Samples2(x + 2)));
}

double Output(const resample::PhaseRow& left, const resample::PhaseRow& right, const float* x, double a, double b)
{
    const __m128d fa = _mm_set1_pd(a), fb = _mm_set1_pd(b);
    __m128d low = _mm_mul_pd(Taps2(left.left, left.leftSlope, fa), Samples2(x));
    __m128d high = _mm_mul_pd(Taps2(left.left + 2, left.leftSlope + 2, fa), Samples2(x + 2));
    for (int g = 1; g < 4; ++g)
        AddGroup(low, high, left.left + 4 * g, left.leftSlope + 4 * g, fa, x + 4 * g);
    // Taps 16 … 18 from the left row, tap 19 from the right one.
    low = _mm_add_pd(low, _mm_mul_pd(Taps2(left.left + 16, left.leftSlope + 16, fa), Samples2(x + 16)));
    // _mm_move_sd takes the low lane from its second argument and the high lane from its first:
    // tap 18 at left[18], tap 19 at right[3].
    const __m128d mixed =
        _mm_move_sd(Taps2(right.right + 2, right.rightSlope + 2, fb), Taps2(left.left + 18, left.leftSlope + 18, fa));
    high = _mm_add_pd(high, _mm_mul_pd(mixed, Samples2(x + 18)));
    for (int g = 5; g < 9; ++g)
        AddGroup(low, high, right.right + (4 * g - 16), right.rightSlope + (4 * g - 16), fb, x + 4 * g);
    // Adding the two pairs gives s0 + s2 and s1 + s3, the same pairing as folding a four-lane sum
    // in half, so both forms round alike.
    const __m128d pair = _mm_add_pd(low, high);
    const double last = (right.right[20] + right.rightSlope[20] * b) * double(x[36]);
    return (_mm_cvtsd_f64(pair) + _mm_cvtsd_f64(_mm_unpackhi_pd(pair, pair))) + last;
}

}  // namespace

int32_t ResampleWindowBaseline(const resample::PhaseTable* table, const float* window, int64_t base, double* position,
                               double step, double end, float* output, int32_t maxCount)
{
    double at = *position;
    int32_t count = 0;
    while (at < end && count < maxCount) {
        const double whole = std::floor(at);
        // At position 10.25, p = 32 and q = 96, so the left taps use row 32 and the right taps row
        // 96, both at fraction 0.
        const double p = (at - whole) * 128.0;
        const int32_t j = int32_t(p);
        const double q = 128.0 - p;
        const int32_t k = int32_t(q);
        // Points at input sample whole − 18, the first tap. With base −18 and position 10 that is
        // window[10].
        const float* x = window + (int64_t(whole) - base - 18);
        output[count++] = float(Output(table->rows[j], table->rows[k], x, p - j, q - k));
        at += step;
    }
    *position = at;
    return count;
}

DSP_KERNEL_CELL(ResampleWindow);
