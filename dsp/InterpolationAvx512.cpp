// The AVX-512 form of CubicInterpolateBuffer. Groups of 16 positions whose indices run
// consecutively, or lie close together (steps up to 1.8 samples), take their samples by loads or
// by two-register permutes of a window of 32 samples, with the AVX2 groups' arithmetic in 16
// lanes; every other group, and what remains after the groups of 16, goes to the AVX2 form's
// per-position routine. Every path of both forms reads the same samples for the same positions
// and rounds the same operations, so the outputs are the AVX2 form's bit for bit. It shares the
// driver of every form (chunks of 1024 positions on the stack, FillPositionList through its
// cell, zeros beyond the source).

#include "dsp/IntrinsicsAvx512.h"

#include <cstdint>

#include "dsp/Interpolation.h"
#include "dsp/InterpolationForms.h"
#include "dsp/KernelTarget.h"

namespace {

// The Catmull-Rom spline of 16 lanes, in the order of the AVX2 groups, every operation rounded
// on its own.
DSP_AVX512 inline __m512 CubicGroup16(__m512 a, __m512 b, __m512 c, __m512 e, __m512 f)
{
    const __m512 half = _mm512_set1_ps(0.5f);
    const __m512 C = _mm512_mul_ps(_mm512_sub_ps(c, a), half);
    const __m512 B = _mm512_sub_ps(_mm512_add_ps(_mm512_add_ps(c, c), a),
                                   _mm512_mul_ps(_mm512_add_ps(_mm512_mul_ps(b, _mm512_set1_ps(5.0f)), e), half));
    const __m512 A = _mm512_mul_ps(
        _mm512_add_ps(e, _mm512_sub_ps(_mm512_mul_ps(_mm512_sub_ps(b, c), _mm512_set1_ps(3.0f)), a)), half);
    const __m512 f2 = _mm512_mul_ps(f, f);
    const __m512 inner = _mm512_add_ps(_mm512_mul_ps(f2, B), _mm512_mul_ps(f, _mm512_mul_ps(f2, A)));
    return _mm512_add_ps(b, _mm512_add_ps(inner, _mm512_mul_ps(f, C)));
}

// The AVX2 groups' fraction: the low 31 bits converted, 2^31 added when the top bit is set,
// then scaled by 2^-32.
DSP_AVX512 inline __m512 GroupFraction16(__m512i low)
{
    const __m512 low31 = _mm512_cvtepi32_ps(_mm512_and_si512(low, _mm512_set1_epi32(0x7FFFFFFF)));
    const __m512 top =
        _mm512_castsi512_ps(_mm512_and_si512(_mm512_srai_epi32(low, 31), _mm512_castps_si512(_mm512_set1_ps(0x1p31f))));
    return _mm512_mul_ps(_mm512_add_ps(low31, top), _mm512_set1_ps(0x1p-32f));
}

// Writes dst[0 .. 15] when the 16 positions run consecutively or lie within a window of 32
// samples; false, having written nothing, for any other group.
DSP_AVX512 inline bool Group16(const InterpolationSource& source, float* dst, const int64_t* positions)
{
    const float* samples = source.Samples;
    const int32_t k0 = static_cast<int32_t>(positions[0] >> 32);
    if (k0 < 0)
        return false;
    const __m512i first = _mm512_loadu_si512(positions);
    const __m512i second = _mm512_loadu_si512(positions + 8);
    const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i low = _mm512_permutex2var_epi32(first, even, second);
    const __m512i index = _mm512_permutex2var_epi32(first, _mm512_add_epi32(even, _mm512_set1_epi32(1)), second);
    const int32_t k15 = static_cast<int32_t>(positions[15] >> 32);
    const float* p = samples + k0;
    if (source.ContiguousShortcut && static_cast<int64_t>(k15) == static_cast<int64_t>(k0) + 15) {
        _mm512_storeu_ps(dst, CubicGroup16(_mm512_loadu_ps(p), _mm512_loadu_ps(p + 1), _mm512_loadu_ps(p + 2),
                                           _mm512_loadu_ps(p + 3), GroupFraction16(low)));
        return true;
    }
    // Every index 0 to 28 above the first: the four samples of each lane lie in the 32 from p.
    const __m512i offset = _mm512_sub_epi32(index, _mm512_set1_epi32(k0));
    if (_mm512_cmple_epu32_mask(offset, _mm512_set1_epi32(28)) != 0xFFFF ||
        source.End - samples < static_cast<ptrdiff_t>(k0) + 32)
        return false;
    const __m512 lo = _mm512_loadu_ps(p), hi = _mm512_loadu_ps(p + 16);
    auto pick = [&](int j) DSP_AVX512 {
        return _mm512_permutex2var_ps(lo, _mm512_add_epi32(offset, _mm512_set1_epi32(j)), hi);
    };
    _mm512_storeu_ps(dst, CubicGroup16(pick(0), pick(1), pick(2), pick(3), GroupFraction16(low)));
    return true;
}

DSP_AVX512 void InterpolateAtPositionsAvx512(const InterpolationSource& source, float* dst, const int64_t* positions,
                                             int n)
{
    int i = 0;
    for (; i + 16 <= n; i += 16)
        if (!Group16(source, dst + i, positions + i))
            InterpolateAtPositionsAvx2(source, dst + i, positions + i, 16);
    InterpolateAtPositionsAvx2(source, dst + i, positions + i, n - i);
}

}  // namespace

void CubicInterpolateBufferAvx512(float* out, int outCount, const float* src, int srcCount, double start, double step)
{
    InterpolateInChunks(out, outCount, src, srcCount, start, step, &InterpolateAtPositionsAvx512);
}
