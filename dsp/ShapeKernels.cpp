// The baseline forms of the shape kernels of shape types 1 to 8 (nothing fused) and their cells.
//
// The groups of 4 compute lane by lane with the scalar float operations, which round exactly as
// the SSE2 lanes do; the warps are written to out, the baseline lookup runs in place, and the
// windowed and ring kernels then apply their factor from the unwarped phase.

#include <cmath>
#include <cstdint>

#include "dsp/OscillatorKernels.h"
#include "dsp/ShapeKernels.h"

namespace {

// The parameter of sample i (the shift counts with its low 5 bits).
inline float ParamOf(const float* param, int i, int shift)
{
    return param[static_cast<int32_t>(i) >> (shift & 31)];
}

inline int GroupEnd(int count)
{
    return count - count % 4;
}

// out[i] = warp(x, p, inGroup) for every sample.
template <typename Warp>
void WarpPhases(float* out, const float* phase, const float* param, int shift, int count, Warp warp)
{
    const int groupEnd = GroupEnd(count);
    for (int i = 0; i < count; ++i)
        out[i] = warp(phase[i], ParamOf(param, i, shift), i < groupEnd);
}

// out[i] = out[i] · factor(x, p, inGroup) for every sample.
template <typename Factor>
void ApplyFactor(float* out, const float* phase, const float* param, int shift, int count, Factor factor)
{
    const int groupEnd = GroupEnd(count);
    for (int i = 0; i < count; ++i)
        out[i] = out[i] * factor(phase[i], ParamOf(param, i, shift), i < groupEnd);
}

void LookupInPlace(const Wavetable* table, float* out, int count, bool cubic)
{
    if (cubic)
        InterpolateWavetableCubicBaseline(table, out, out, count);
    else
        InterpolateWavetableLinearBaseline(table, out, out, count);
}

float SyncWarp(float x, float p, bool)
{
    return (p * 15.0f + 1.0f) * x;
}

// A Tukey window over the period: raised-cosine quarters at both ends, 1 in the middle half.
float TukeyFactor(float x, float, bool group)
{
    if (group) {
        const float shifted = x < 0.5f ? x : x - 0.5f;
        return std::fabs(x - 0.5f) > 0.25f ? (1.0f - std::cos(shifted * 12.566371f)) * 0.5f : 1.0f;
    }
    double c;
    if (x < 0.25f)
        c = std::cos(static_cast<double>(x) * 12.566370614359172);
    else if (x > 0.75f)
        c = std::cos((static_cast<double>(x) - 0.5) * 12.566370614359172);
    else
        return 1.0f;
    return static_cast<float>((1.0 - c) * 0.5);
}

float HannFactor(float x, float, bool group)
{
    if (group)
        return (1.0f - std::cos(x * 6.2831855f)) * 0.5f;
    return static_cast<float>((1.0 - std::cos(static_cast<double>(x) * 6.283185307179586)) * 0.5);
}

}  // namespace

void PowerPhase(void*, float* out, const float* in, const float* param, int start, int shift, int count)
{
    for (int i = 0; i < count; ++i) {
        const float x = in[i];
        const float p = ParamOf(param, start + i, shift);
        if (p >= 0.5f) {
            out[i] = std::pow(x, std::exp2((p + p - 1.0f) * 3.0f));
        } else {
            const float w = 1.0f - std::pow(1.0f - x, std::exp2((1.0f - (p + p)) * 3.0f));
            out[i] = w < 0.0f ? 0.0f : w;
        }
    }
}

void RenderSkewBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                        int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, [](float x, float p, bool) {
        const float d = p * 0.98f + 0.01f;
        return x <= d ? x * 0.5f / d : (x - d) * 0.5f / (1.0f - d) + 0.5f;
    });
    LookupInPlace(table, out, count, cubic);
}

void RenderPowerBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                         int count, bool cubic)
{
    PowerPhase(nullptr, out, phase, param, 0, shift, count);
    LookupInPlace(table, out, count, cubic);
}

void RenderSqueezeBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                           int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, [](float x, float p, bool) {
        const float d = p * 0.99f + 0.01f;
        return x > d ? 0.0f : x / d;
    });
    LookupInPlace(table, out, count, cubic);
}

void RenderSyncBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                        int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, SyncWarp);
    LookupInPlace(table, out, count, cubic);
}

void RenderSyncTukeyBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                             int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, SyncWarp);
    LookupInPlace(table, out, count, cubic);
    ApplyFactor(out, phase, param, shift, count, TukeyFactor);
}

void RenderSyncHannBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                            int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, SyncWarp);
    LookupInPlace(table, out, count, cubic);
    ApplyFactor(out, phase, param, shift, count, HannFactor);
}

void RenderRingSineBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                            int count, bool cubic)
{
    if (cubic)
        InterpolateWavetableCubicBaseline(table, out, phase, count);
    else
        InterpolateWavetableLinearBaseline(table, out, phase, count);
    ApplyFactor(out, phase, param, shift, count, [](float x, float p, bool group) {
        return group ? std::sin(((p * 15.0f + 1.0f) * x) * 6.2831855f)
                     : std::sin((p * 15.0f + 1.0f) * (x * 6.2831855f));
    });
}

void RenderBendBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                        int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, [](float x, float p, bool group) {
        return group ? ((x * 15.0f) * p) * x + x : ((x * x) * 15.0f) * p + x;
    });
    LookupInPlace(table, out, count, cubic);
}

DSP_KERNEL_CELL(RenderSkew);
DSP_KERNEL_CELL(RenderPower);
DSP_KERNEL_CELL(RenderSqueeze);
DSP_KERNEL_CELL(RenderSync);
DSP_KERNEL_CELL(RenderSyncTukey);
DSP_KERNEL_CELL(RenderSyncHann);
DSP_KERNEL_CELL(RenderRingSine);
DSP_KERNEL_CELL(RenderBend);
