#pragma once
// Private to the AVX-512 forms of the shape kernels and their block routines: the mask of the
// first lanes, the parameters of a block of 16 and the run over whole blocks of 16. Include
// only from AVX-512 sources; every function carries DSP_AVX512.

#include "dsp/IntrinsicsAvx512.h"

#include <cstdint>

#include "dsp/KernelTarget.h"
#include "dsp/ShapeKernelsAvx2.h"

namespace shapeavx512 {

// The mask of the first n lanes (0 ≤ n ≤ 16).
DSP_AVX512 inline __mmask16 FirstLanes(int n)
{
    return static_cast<__mmask16>((1u << n) - 1u);
}

// The parameters of samples base .. base + 15 under mask, inactive lanes 0: a masked load with
// shift 0, one broadcast when the lanes share their parameter, else lane by lane.
DSP_AVX512 inline __m512 LoadParams16(const float* param, int base, int shift, __mmask16 mask, int n)
{
    const int s = shift & 31;
    if (s == 0)
        return _mm512_maskz_loadu_ps(mask, param + base);
    const int32_t first = static_cast<int32_t>(base) >> s;
    if (first == (static_cast<int32_t>(base + n - 1) >> s))
        return _mm512_maskz_mov_ps(mask, _mm512_set1_ps(param[first]));
    alignas(64) float lanes[16] = {};
    for (int j = 0; j < n; ++j)
        lanes[j] = shapeavx2::ParamOf(param, base + j, shift);
    return _mm512_load_ps(lanes);
}

// Runs block(x, p) over blocks of 16 from sample i while 16 samples remain before end, writing
// out[i] = block(...) (or out[i] · block(...) when Multiply), with x from in and p the
// parameter of sample start + i; returns the first sample left.
template <bool Multiply, typename Block>
DSP_AVX512 inline int Blocks16(int i, float* out, const float* in, const float* param, int start, int shift, int end,
                               Block block)
{
    for (; static_cast<int64_t>(end) - i >= 16; i += 16) {
        __m512 v = block(_mm512_loadu_ps(in + i), LoadParams16(param, start + i, shift, 0xFFFF, 16));
        if constexpr (Multiply)
            v = _mm512_mul_ps(_mm512_loadu_ps(out + i), v);
        _mm512_storeu_ps(out + i, v);
    }
    return i;
}

}  // namespace shapeavx512
