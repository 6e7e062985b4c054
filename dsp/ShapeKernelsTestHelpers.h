#pragma once
// A model of the shape kernels of shape types 1 to 29, written from their contracts: for each
// sample it decides whether the sample lies in a group or goes one by one, computes the warp, the
// factor or the shaping with that path's formula in that form (fused where the AVX2 form fuses,
// the vector approximations of dsp/VectorMath.h in the AVX2 groups), and looks up with the model
// of dsp/OscillatorKernelsTestHelpers.h, each pass over the whole block (the kernels' sub-blocks
// of 256 must not show). It gives each form's values bit for bit.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/OscillatorKernelsTestHelpers.h"
#include "dsp/VectorMath.h"

namespace shapemodel {

using oscmodel::Form;

// The shape types with their numbers, from the kernels' table.
enum class Shape {
#define DSP_SHAPE_KERNEL(Type, Name) Name = Type,
#include "dsp/ShapeKernels.def"
};

inline constexpr int ShapeCount = 29;

inline const std::vector<Shape>& AllShapes()
{
    static const std::vector<Shape> shapes = [] {
        std::vector<Shape> all;
        for (int t = 1; t <= ShapeCount; ++t)
            all.push_back(static_cast<Shape>(t));
        return all;
    }();
    return shapes;
}

inline const char* ShapeName(Shape shape)
{
    static const char* const names[] = {
#define DSP_SHAPE_KERNEL(Type, Name) #Name,
#include "dsp/ShapeKernels.def"
    };
    const int type = static_cast<int>(shape);
    return type >= 1 && type <= ShapeCount ? names[type - 1] : "?";
}

inline float Fma(bool fused, float a, float b, float c)
{
    return fused ? std::fma(a, b, c) : a * b + c;
}

// max(1 − x, 0) with a NaN giving 0.
inline float MirroredPhase(float x)
{
    const float v = 1.0f - x;
    return v > 0.0f ? v : 0.0f;
}

// The warped phase of a sample, or x itself for the kernels that shape after the lookup.
inline float Warp(Shape shape, Form form, bool group, float x, float p)
{
    const bool avx2 = form == Form::Avx2;
    switch (shape) {
    case Shape::BendTukey:
    case Shape::BendHann: return Warp(Shape::Bend, form, group, x, p);
    case Shape::SCurve: {
        if (avx2 && group) {
            const float e = VectorExpFloat(std::fma(p, 8.0f, -4.0f));
            if (x <= 0.5f)
                return 0.5f * VectorPowFloat(x + x, e);
            const float w = 1.0f - 0.5f * VectorPowFloat(2.0f - (x + x), e);
            return w > 1.0f ? 1.0f : w;
        }
        if (avx2) {
            const float e = std::exp(std::fma(p, 8.0f, -4.0f));
            if (x <= 0.5f)
                return 0.5f * std::pow(x + x, e);
            const float w = std::fma(std::pow((1.0f - x) * 2.0f, e), -0.5f, 1.0f);
            return w > 1.0f ? 1.0f : w;
        }
        const float e = std::exp(p * 8.0f - 4.0f);
        if (x <= 0.5f)
            return std::pow(x + x, e) * 0.5f;
        const float w = 1.0f - std::pow(group ? 2.0f - (x + x) : (1.0f - x) * 2.0f, e) * 0.5f;
        return w > 1.0f ? 1.0f : w;
    }
    case Shape::Offset: return x + p;
    case Shape::Split: {
        const float d = Fma(avx2, p, 0.98f, 0.01f);
        return x < d ? x / d : 1.0f - (1.0f - x) / (1.0f - d);
    }
    case Shape::SplitTriangle: {
        const float t = std::fabs(Fma(avx2, x, 2.0f, -1.0f));
        const float d = Fma(avx2, p, 0.98f, 0.01f);
        return t <= d ? (t * 0.5f) / d : ((t - d) * 0.5f) / (1.0f - d) + 0.5f;
    }
    case Shape::PowerTriangle: {
        const float t = std::fabs((x + x) - 1.0f);
        const bool upper = p >= 0.5f;
        const float d = upper ? (p + p) - 1.0f : 1.0f - (p + p);
        if (avx2 && group) {
            // The vector minimum and maximum let a NaN through.
            const float power = VectorPowFloat(upper ? t : 1.0f - t, VectorExpFloat(d * 2.0794415f));
            if (upper)
                return power > 1.0f ? 1.0f : power;
            const float w = 1.0f - power;
            return w < 0.0f ? 0.0f : w;
        }
        const float power = std::pow(upper ? t : 1.0f - t, std::exp2(d * 3.0f));
        if (upper)
            return power < 1.0f ? power : 1.0f;
        const float w = 1.0f - power;
        return w > 0.0f ? w : 0.0f;
    }
    case Shape::Mirror: return x >= p ? MirroredPhase(x) : x;
    case Shape::Steps: {
        const float n = avx2 && !group ? std::fma(p * p, 100.0f, 2.0f) : (p * p) * 100.0f + 2.0f;
        return std::floor(x * n) / n;
    }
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
    case Shape::RingSine:
    default: return x;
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
    case Shape::BendTukey: return Factor(Shape::SyncTukey, form, group, x, p);
    case Shape::BendHann: return Factor(Shape::SyncHann, form, group, x, p);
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

// The shaping of a plain sample v after the lookup; other is the second reading where the
// kernel takes one.
inline float Shaping(Shape shape, Form form, bool group, float v, float other, float x, float p)
{
    const bool avx2 = form == Form::Avx2;
    switch (shape) {
    case Shape::MirrorCrossfade: return avx2 && !group ? std::fma(other - v, p, v) : v + (other - v) * p;
    case Shape::SignFlip: return x > p ? -v : v;
    case Shape::FoldTop: {
        const float t = p * 2.0f - 1.0f;
        return v >= t ? (1.0f - v) + t : v;
    }
    case Shape::Floor: {
        const float t = p * 2.0f - 1.0f;
        return v > t ? v : t;
    }
    case Shape::DeadZone: return p > std::fabs(v) ? 0.0f : v;
    case Shape::PowerCurve:
        if (avx2 && group) {
            const float y = VectorPowFloat(std::fabs(v), VectorExpFloat((p * 2.0f - 1.0f) * 2.9957323f));
            return v >= 0.0f ? y : -y;
        } else {
            const float e = std::pow(20.0f, p * 2.0f - 1.0f);
            return v >= 0.0f ? std::pow(v, e) : -std::pow(-v, e);
        }
    case Shape::ShiftedProduct: return v * other;
    case Shape::MirrorProduct: return avx2 && !group ? std::fma(other * v - v, p, v) : v + (other * v - v) * p;
    case Shape::SelfCrossfade:
    case Shape::DoubleSelfCrossfade: return avx2 ? std::fma(other - v, p, v) : v + (other - v) * p;
    default: return v;
    }
}

// A plain sample as a position in the cycle: max(min((v + 1) · 0.5, 1), 0), a NaN giving 1.
inline float SelfPosition(float v)
{
    float s = (v + 1.0f) * 0.5f;
    s = s < 1.0f ? s : 1.0f;
    return s > 0.0f ? s : 0.0f;
}

// (clamp(v) + 1) · ((k · k) · scale + 0.5) with clamp(v) = max(min(v, 1), −1), a NaN giving 1.
inline float SelfPhasePosition(float v, float p, float scale)
{
    float c = v < 1.0f ? v : 1.0f;
    c = c > -1.0f ? c : -1.0f;
    return (c + 1.0f) * ((p * p) * scale + 0.5f);
}

// The kernel of shape in form, pass by pass over the whole block.
inline void Render(Shape shape, Form form, const Wavetable* table, float* out, const float* phase, const float* param,
                   int shift, int count, bool cubic)
{
    if (count <= 0)
        return;
    const int groupEnd = count - count % 4;
    auto paramOf = [&](int i) { return param[static_cast<int32_t>(i) >> (shift & 31)]; };
    auto lookup = [&](float* o, const float* in) { oscmodel::Lookup(form, cubic, table, o, in, count); };
    std::vector<float> positions(count), other(count, 0.0f);
    switch (shape) {
    case Shape::MirrorCrossfade:
    case Shape::MirrorProduct:
    case Shape::ShiftedProduct:
        for (int i = 0; i < count; ++i)
            positions[i] = shape == Shape::ShiftedProduct ? phase[i] + paramOf(i) : MirroredPhase(phase[i]);
        lookup(other.data(), positions.data());
        [[fallthrough]];
    case Shape::SignFlip:
    case Shape::FoldTop:
    case Shape::Floor:
    case Shape::DeadZone:
    case Shape::PowerCurve:
        lookup(out, phase);
        for (int i = 0; i < count; ++i)
            out[i] = Shaping(shape, form, i < groupEnd, out[i], other[i], phase[i], paramOf(i));
        return;
    case Shape::SelfCrossfade:
    case Shape::DoubleSelfCrossfade: {
        lookup(out, phase);
        std::copy(out, out + count, other.begin());
        for (int r = 0; r < (shape == Shape::SelfCrossfade ? 1 : 2); ++r) {
            for (int i = 0; i < count; ++i)
                positions[i] = SelfPosition(other[i]);
            lookup(other.data(), positions.data());
        }
        for (int i = 0; i < count; ++i)
            out[i] = Shaping(shape, form, i < groupEnd, out[i], other[i], phase[i], paramOf(i));
        return;
    }
    case Shape::SelfPhase:
    case Shape::DoubleSelfPhase: {
        const bool once = shape == Shape::SelfPhase;
        lookup(out, phase);
        for (int r = 0; r < (once ? 1 : 2); ++r) {
            for (int i = 0; i < count; ++i)
                positions[i] = SelfPhasePosition(out[i], paramOf(i), once ? 8.0f : 2.0f);
            lookup(out, positions.data());
        }
        return;
    }
    default: break;
    }
    for (int i = 0; i < count; ++i)
        out[i] = Warp(shape, form, i < groupEnd, phase[i], paramOf(i));
    lookup(out, out);
    for (int i = 0; i < count; ++i)
        out[i] = out[i] * Factor(shape, form, i < groupEnd, phase[i], paramOf(i));
}

}  // namespace shapemodel
