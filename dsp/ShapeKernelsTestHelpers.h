#pragma once
// A model of the shape kernels of shape types 1 to 8, written from their contracts: for each
// sample it decides whether the sample lies in a group or goes one by one, computes the warp and
// the factor with that path's formula in that form (fused where the AVX2 form fuses, the vector
// approximations of dsp/VectorMath.h in the AVX2 groups), and looks up with the model of
// dsp/OscillatorKernelsTestHelpers.h. It gives each form's values bit for bit.

#include <cmath>
#include <cstdint>

#include "dsp/OscillatorKernelsTestHelpers.h"
#include "dsp/VectorMath.h"

namespace shapemodel {

using oscmodel::Form;

enum class Shape { Skew = 1, Power, Squeeze, Sync, SyncTukey, SyncHann, RingSine, Bend };

inline constexpr Shape AllShapes[] = {Shape::Skew,      Shape::Power,    Shape::Squeeze,  Shape::Sync,
                                      Shape::SyncTukey, Shape::SyncHann, Shape::RingSine, Shape::Bend};

inline const char* ShapeName(Shape shape)
{
    switch (shape) {
    case Shape::Skew: return "Skew";
    case Shape::Power: return "Power";
    case Shape::Squeeze: return "Squeeze";
    case Shape::Sync: return "Sync";
    case Shape::SyncTukey: return "SyncTukey";
    case Shape::SyncHann: return "SyncHann";
    case Shape::RingSine: return "RingSine";
    case Shape::Bend: return "Bend";
    }
    return "?";
}

inline float Fma(bool fused, float a, float b, float c)
{
    return fused ? std::fma(a, b, c) : a * b + c;
}

inline float Warp(Shape shape, Form form, bool group, float x, float p)
{
    const bool avx2 = form == Form::Avx2;
    switch (shape) {
    case Shape::Skew: {
        const float d = Fma(avx2, p, 0.98f, 0.01f);
        return x <= d ? x * 0.5f / d : (x - d) * 0.5f / (1.0f - d) + 0.5f;
    }
    case Shape::Power:
        if (avx2 && group) {
            const float e = VectorExpFloat(std::fabs(p + p - 1.0f) * 2.0794415f);
            if (p >= 0.5f)
                return VectorPowFloat(x, e);
            const float w = 1.0f - VectorPowFloat(1.0f - x, e);
            return w < 0.0f ? 0.0f : w;
        } else {
            if (p >= 0.5f)
                return std::pow(x, std::exp2((p + p - 1.0f) * 3.0f));
            const float w = 1.0f - std::pow(1.0f - x, std::exp2((1.0f - (p + p)) * 3.0f));
            return w < 0.0f ? 0.0f : w;
        }
    case Shape::Squeeze: {
        const float d = Fma(avx2, p, 0.99f, 0.01f);
        return x > d ? 0.0f : x / d;
    }
    case Shape::Sync:
    case Shape::SyncTukey:
    case Shape::SyncHann: return Fma(avx2 && !group, p, 15.0f, 1.0f) * x;
    case Shape::RingSine: return x;
    case Shape::Bend:
        if (group)
            return Fma(avx2, (x * 15.0f) * p, x, x);
        return Fma(avx2, (x * x) * 15.0f, p, x);
    }
    return x;
}

// The factor of a sample, or 1 for the kernels without one.
inline float Factor(Shape shape, Form form, bool group, float x, float p)
{
    const bool avx2 = form == Form::Avx2;
    auto cosine = [&](float a) { return avx2 ? VectorSinCosFloat(a).cosine : std::cos(a); };
    switch (shape) {
    case Shape::SyncTukey:
        if (group) {
            const float shifted = x < 0.5f ? x : x - 0.5f;
            return std::fabs(x - 0.5f) > 0.25f ? (1.0f - cosine(shifted * 12.566371f)) * 0.5f : 1.0f;
        }
        if (x < 0.25f)
            return static_cast<float>((1.0 - std::cos(static_cast<double>(x) * 12.566370614359172)) * 0.5);
        if (x > 0.75f)
            return static_cast<float>((1.0 - std::cos((static_cast<double>(x) - 0.5) * 12.566370614359172)) * 0.5);
        return 1.0f;
    case Shape::SyncHann:
        if (group)
            return (1.0f - cosine(x * 6.2831855f)) * 0.5f;
        return static_cast<float>((1.0 - std::cos(static_cast<double>(x) * 6.283185307179586)) * 0.5);
    case Shape::RingSine:
        if (group) {
            const float a = ((p * 15.0f + 1.0f) * x) * 6.2831855f;
            return avx2 ? VectorSinCosFloat(a).sine : std::sin(a);
        }
        return std::sin(Fma(avx2, p, 15.0f, 1.0f) * (x * 6.2831855f));
    default: return 1.0f;
    }
}

// The kernel of shape in form: warp, lookup in place, factor.
inline void Render(Shape shape, Form form, const Wavetable* table, float* out, const float* phase, const float* param,
                   int shift, int count, bool cubic)
{
    // The AVX2 power warp with a shifted parameter takes groups of 8 only.
    const int group = form == Form::Avx2 && shape == Shape::Power && (shift & 31) != 0 ? 8 : 4;
    const int groupEnd = count - count % group;
    const int factorEnd = count - count % 4;
    auto paramOf = [&](int i) { return param[static_cast<int32_t>(i) >> (shift & 31)]; };
    for (int i = 0; i < count; ++i)
        out[i] = Warp(shape, form, i < groupEnd, phase[i], paramOf(i));
    oscmodel::Lookup(form, cubic, table, out, out, count);
    for (int i = 0; i < count; ++i)
        out[i] = out[i] * Factor(shape, form, i < factorEnd, phase[i], paramOf(i));
}

}  // namespace shapemodel
