#pragma once
// Models of the float kernels whose AVX2 form the contracts fix apart from the baseline: each has
// the kernel's own signature and gives the AVX2 form's values bit for bit (products fused where
// the contract fuses them, the vector approximations in the lanes, the C run-time on the element
// path at the indices the contract names). Tests and fuzz targets compare the AVX2 forms with
// them.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "dsp/VectorMath.h"

namespace floatmodel {

// Index i of an array of count elements, in blocks of 256, is a lane of the vector path when it
// falls before the block's last (length mod group) elements.
inline bool IsLane(int i, int count, int group)
{
    const int blockStart = i / 256 * 256;
    const int n = std::min(256, count - blockStart);
    return i - blockStart < n - n % group;
}

inline void AccumulateScaled(float* acc, const float* src, int count, float gain)
{
    for (int i = 0; i < count; ++i)
        acc[i] = std::fma(gain, src[i], acc[i]);
}

inline void ScaleAndOffsetBuffer(float* dst, const float* src, int count, float gain, float offset)
{
    for (int i = 0; i < count; ++i)
        dst[i] = std::fma(src[i], gain, offset);
}

inline void MixBuffers(float* dst, const float* a, const float* b, int count, float gainA, float gainB)
{
    for (int i = 0; i < count; ++i)
        dst[i] = std::fma(gainA, a[i], gainB * b[i]);
}

inline void AccumulateProduct(float* acc, const float* a, const float* b, int count)
{
    for (int i = 0; i < count; ++i)
        acc[i] = std::fma(a[i], b[i], acc[i]);
}

inline void MultiplyComplex(float* dst, const float* a, const float* b, int count)
{
    for (ptrdiff_t k = 0; k < 2 * static_cast<ptrdiff_t>(count); k += 2) {
        const float ar = a[k], ai = a[k + 1], br = b[k], bi = b[k + 1];
        dst[k] = std::fma(ar, br, -(ai * bi));
        dst[k + 1] = std::fma(ar, bi, ai * br);
    }
}

inline void MultiplyConjugate(float* dst, const float* a, const float* b, int count)
{
    for (ptrdiff_t k = 0; k < 2 * static_cast<ptrdiff_t>(count); k += 2) {
        const float ar = a[k], ai = a[k + 1], br = b[k], bi = b[k + 1];
        dst[k] = std::fma(ar, br, ai * bi);
        dst[k + 1] = std::fma(-ar, bi, ai * br);
    }
}

inline void ComplexMagnitude(float* dst, const float* src, int count)
{
    for (ptrdiff_t k = 0; k < count; ++k)
        dst[k] = std::sqrt(std::fma(src[2 * k], src[2 * k], src[2 * k + 1] * src[2 * k + 1]));
}

inline void PanStereo(float* dstL, float* dstR, const float* srcL, const float* srcR, int count, float gain, float pan,
                      float width, bool add, const float* gainEnvelope)
{
    const float m = std::sqrt(std::fma(0.5f, width * width, 0.5f));
    const float h = 0.5f / m, t = (width + 1.0f) * h, u = (1.0f - width) * h;
    float LL = gain, RL = gain * -pan, LR = 0.0f, RR = gain * (pan + 1.0f);
    if (!(pan < 0.0f)) {
        LL = gain * (1.0f - pan);
        RL = 0.0f;
        LR = gain * pan;
        RR = gain;
    }
    const float kLL = std::fma(t, LL, u * RL), kRL = std::fma(u, LL, t * RL);
    const float kLR = std::fma(t, LR, u * RR), kRR = std::fma(u, LR, t * RR);
    for (int i = 0; i < count; ++i) {
        float a = srcL[i], b = srcR[i];
        if (gainEnvelope) {
            a = a * gainEnvelope[i];
            b = b * gainEnvelope[i];
        }
        const float l = std::fma(a, kLL, b * kRL), r = std::fma(a, kLR, b * kRR);
        dstL[i] = add ? dstL[i] + l : l;
        dstR[i] = add ? dstR[i] + r : r;
    }
}

inline void ExpBuffer(float* dst, const float* src, int count)
{
    for (int i = 0; i < count; ++i) {
        const float x = src[i];
        if (!IsLane(i, count, 4)) {
            dst[i] = expf(x);
        } else if (x > 87.0f) {
            const float w = VectorExpFloat(0.5f * x);
            dst[i] = w * w;
        } else {
            dst[i] = VectorExpFloat(x);
        }
    }
}

inline void LogBuffer(float* dst, const float* src, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = IsLane(i, count, 4) ? VectorLogFloat(src[i]) : logf(src[i]);
}

// group: 8 for the AVX2 form, 16 for the AVX-512 form (the last block length mod group
// elements go to the run-time).
inline void SinCosBufferInGroups(float* sinOut, float* cosOut, const float* src, int count, int group)
{
    for (int start = 0; start < count; start += 256) {
        const int n = std::min(256, count - start);
        bool large = false;
        for (int i = start; i < start + n; ++i)
            large = large || std::fabs(src[i]) > 8192.0f;
        for (int i = start; i < start + n; ++i) {
            const float x = src[i];
            if (!large && i - start < n - n % group) {
                const SinCosFloat r = VectorSinCosFloat(x);
                sinOut[i] = r.sine;
                cosOut[i] = r.cosine;
            } else {
                const float s = sinf(x), c = cosf(x);
                sinOut[i] = s;
                cosOut[i] = c;
            }
        }
    }
}

// The AVX2 form's and the AVX-512 form's values.
inline void SinCosBuffer(float* sinOut, float* cosOut, const float* src, int count)
{
    SinCosBufferInGroups(sinOut, cosOut, src, count, 8);
}

inline void SinCosBufferAvx512(float* sinOut, float* cosOut, const float* src, int count)
{
    SinCosBufferInGroups(sinOut, cosOut, src, count, 16);
}

inline void PowBuffer(float* dst, const float* src, int count, float exponent)
{
    for (int start = 0; start < count; start += 256) {
        const int n = std::min(256, count - start);
        bool inside = true;
        for (int i = start; i < start + n; ++i)
            inside = inside && src[i] > 0.0f && src[i] < 1e30f;
        for (int i = start; i < start + n; ++i)
            dst[i] = inside && i - start < n - n % 4 ? static_cast<float>(VectorPow(src[i], exponent))
                                                     : powf(src[i], exponent);
    }
}

inline void ComplexPhase(float* dst, const float* src, int count)
{
    for (int k = 0; k < count; ++k) {
        const float re = src[2 * static_cast<ptrdiff_t>(k)], im = src[2 * static_cast<ptrdiff_t>(k) + 1];
        dst[k] = IsLane(k, count, 4) ? VectorAtan2Float(im, re) : atan2f(im, re);
    }
}

}  // namespace floatmodel
