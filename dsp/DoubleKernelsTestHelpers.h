#pragma once
// Scalar models of the AVX2 forms of the double kernels whose values their contracts fix apart
// from the baseline's (the fused scale-and-offset and squared length, the vector exponential and
// sine with cosine in their groups), with the kernels' own signatures, for the tests and the
// fuzz targets.

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/VectorMath.h"

namespace doublemodel {

inline void ScaleAndOffsetDouble(double* dst, const double* src, int count, double k, double offset)
{
    for (int i = 0; i < count; ++i)
        dst[i] = std::fma(src[i], k, offset);
}

inline void NormalizeVectors2D(double* dst, const double* src, int count)
{
    for (int v = 0; v < count; ++v) {
        const double x = src[2 * v], y = src[2 * v + 1];
        double length2 = std::fma(x, x, y * y);
        if (!(length2 > 1e-10))
            length2 = 1e-10;
        const double k = 1.0 / std::sqrt(length2);
        dst[2 * v] = x * k;
        dst[2 * v + 1] = y * k;
    }
}

// Element i of a count in blocks of 256 is a lane when it is not the last of an odd count.
inline bool IsExpLane(int i, int count)
{
    const int blockStart = i / 256 * 256;
    const int n = std::min(256, count - blockStart);
    return i - blockStart < n - n % 2;
}

inline void ExpBufferDouble(double* dst, const double* src, int count)
{
    for (int i = 0; i < count; ++i) {
        const double x = src[i];
        if (!IsExpLane(i, count)) {
            dst[i] = std::exp(x);
        } else if (x > 708.0) {
            const double half = VectorExp(x * 0.5);
            dst[i] = half * half;
        } else {
            dst[i] = VectorExp(x);
        }
    }
}

// The block of element i goes to VectorSinCos in groups (4 in the AVX2 form, 8 in the AVX-512
// form) unless it holds fewer than a group or an element of magnitude above 1e6; its last
// (size mod group) go to the run-time.
inline bool IsSinCosLane(int i, int count, const double* x, int group)
{
    const int blockStart = i / 256 * 256;
    const int n = std::min(256, count - blockStart);
    if (n < group)
        return false;
    for (int j = blockStart; j < blockStart + n; ++j)
        if (std::fabs(x[j]) > 1e6)
            return false;
    return i - blockStart < n - n % group;
}

// Reads every x before writing, so either output may be the input.
inline void SinCosBufferDoubleInGroups(double* sinDst, double* cosDst, const double* src, int count, int group)
{
    std::vector<double> x(src, src + std::max(count, 0));
    for (int i = 0; i < count; ++i) {
        if (IsSinCosLane(i, count, x.data(), group)) {
            const SinCosDouble r = VectorSinCos(x[i]);
            sinDst[i] = r.sine;
            cosDst[i] = r.cosine;
        } else {
            sinDst[i] = std::sin(x[i]);
            cosDst[i] = std::cos(x[i]);
        }
    }
}

// The AVX2 form's and the AVX-512 form's values.
inline void SinCosBufferDouble(double* sinDst, double* cosDst, const double* src, int count)
{
    SinCosBufferDoubleInGroups(sinDst, cosDst, src, count, 4);
}

inline void SinCosBufferDoubleAvx512(double* sinDst, double* cosDst, const double* src, int count)
{
    SinCosBufferDoubleInGroups(sinDst, cosDst, src, count, 8);
}

}  // namespace doublemodel
