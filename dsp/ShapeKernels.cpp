// The baseline forms of the shape kernels (nothing fused), their cells and RenderShape.
//
// The groups of 4 compute lane by lane with the scalar float operations, which round exactly as
// the SSE2 lanes do; the warps are written to out, the baseline lookup runs in place, and the
// windowed and ring kernels then apply their factor from the unwarped phase. The kernels with a
// second reading work through sub-blocks of 256 samples with two stack buffers.

#include <cmath>
#include <cstdint>

#include "dsp/FloatKernels.h"
#include "dsp/OscillatorKernels.h"
#include "dsp/ShapeKernels.h"

namespace {

// The parameter of sample i (the shift counts with its low 5 bits).
inline float ParamOf(const float* param, int i, int shift)
{
    // Shift 4 gives samples 0 to 15 param[0] and samples 16 to 31 param[1]; with shift 30 a
    // one-element array serves the whole block. The mask keeps the shift amount within 0 to 31,
    // because C++ leaves larger shifts of a 32-bit value undefined.
    return param[static_cast<int32_t>(i) >> (shift & 31)];
}

inline int GroupEnd(int count)
{
    // Index of the first sample that uses the one-by-one formula: a count of 10 gives 8, so
    // samples 8 and 9 form the rest. A negative count never exceeds 0 here, and the loops do not
    // run.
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
    // The factor needs the original phase, which is still intact because the warps write only to
    // out. This is why out must not overlap phase.
    const int groupEnd = GroupEnd(count);
    for (int i = 0; i < count; ++i)
        out[i] = out[i] * factor(phase[i], ParamOf(param, i, shift), i < groupEnd);
}

// Must stay a multiple of 4. With 258 samples the second sub-block holds 2, so samples 256 and 257
// take the one-by-one path, just as they would in one pass over the block.
constexpr int SubBlock = 256;

inline int SubBlockLength(int b, int count)
{
    return count - b < SubBlock ? count - b : SubBlock;
}

void Lookup(const Wavetable* table, float* out, const float* phase, int count, bool cubic)
{
    if (cubic)
        InterpolateWavetableCubicBaseline(table, out, phase, count);
    else
        InterpolateWavetableLinearBaseline(table, out, phase, count);
}

void LookupInPlace(const Wavetable* table, float* out, int count, bool cubic)
{
    // The warped phases in out are replaced by the samples read at them, so a kernel that needs a
    // warped phase afterwards would have to keep a copy.
    Lookup(table, out, out, count, cubic);
}

// out[i] = update(out[i], in[i], p, inGroup) for the samples of a sub-block from b, with the
// parameter of sample b + i.
template <typename Update>
void UpdateFrom(float* out, const float* in, const float* param, int b, int shift, int count, Update update)
{
    // The group test counts from the start of the sub-block while the parameter index counts from
    // the start of the block. Dropping b from the index would restart the parameters at every
    // sub-block.
    const int groupEnd = GroupEnd(count);
    for (int i = 0; i < count; ++i)
        out[i] = update(out[i], in[i], ParamOf(param, b + i, shift), i < groupEnd);
}

// max(1 − x, 0), a NaN giving 0.
float Mirrored(float x)
{
    const float v = 1.0f - x;
    return v > 0.0f ? v : 0.0f;
}

float BendWarp(float x, float p, bool group)
{
    // Both forms are x + 15 · p · x², but they multiply in a different order and can round
    // differently, so merging them would change output bits. With x = 0.5 and p = 0.2 the result
    // is 1.25; p = 0 leaves the phase as it is.
    return group ? ((x * 15.0f) * p) * x + x : ((x * x) * 15.0f) * p + x;
}

// max(min((v + 1) · 0.5, 1), 0), a NaN giving 1.
float SelfPosition(float v)
{
    // Maps a sample to a table position: −1 to 0, 0 to 0.5 and 1 to 1. The upper limit has to come
    // first, since it turns a NaN into 1; with the limits swapped a NaN would end at 0.
    float s = (v + 1.0f) * 0.5f;
    s = s < 1.0f ? s : 1.0f;
    return s > 0.0f ? s : 0.0f;
}

void SelfCrossfade(const Wavetable* table, float* out, const float* phase, const float* param, int shift, int count,
                   bool cubic, int readings)
{
    // The first reading fills the whole of out and stays there as the dry side of the crossfade,
    // while the later readings live in the stack buffers.
    Lookup(table, out, phase, count, cubic);
    alignas(64) float positions[SubBlock];
    alignas(64) float readingsOf[SubBlock];
    for (int b = 0; b < count; b += SubBlock) {
        const int n = SubBlockLength(b, count);
        // The first pass takes its positions from the samples in out, later passes from the
        // previous reading. The positions are complete before the lookup overwrites readingsOf, so
        // source may point at that same buffer.
        const float* source = out + b;
        for (int r = 0; r < readings; ++r) {
            for (int j = 0; j < n; ++j)
                positions[j] = SelfPosition(source[j]);
            Lookup(table, readingsOf, positions, n, cubic);
            source = readingsOf;
        }
        // Blends the first reading with the last one; an intermediate reading is not mixed in.
        // With v = 0.2, o = 0.6 and p = 0.5 the result is 0.4. At least one reading must have run,
        // or readingsOf holds no values.
        UpdateFrom(out + b, readingsOf, param, b, shift, n,
                   [](float v, float o, float p, bool) { return v + (o - v) * p; });
    }
}

// out = lookup((clamp(out) + 1) · g) with g = (k · k) · scale + 0.5, readings times.
void SelfPhase(const Wavetable* table, float* out, const float* phase, const float* param, int shift, int count,
               bool cubic, float scale, int readings)
{
    Lookup(table, out, phase, count, cubic);
    for (int r = 0; r < readings; ++r) {
        for (int i = 0; i < count; ++i) {
            const float k = ParamOf(param, i, shift);
            // A parameter of 0 gives g = 0.5, which maps samples from −1 to 1 onto positions 0 to
            // 1, so the table is still read through itself. With scale 8 and k = 1, g is 8.5 and
            // the positions reach 17.
            const float g = (k * k) * scale + 0.5f;
            // The clamp bounds the position to 0 to 2 · g whatever the table holds. A NaN fails
            // the first comparison and counts as 1.
            float c = out[i] < 1.0f ? out[i] : 1.0f;
            c = c > -1.0f ? c : -1.0f;
            out[i] = (c + 1.0f) * g;
        }
        // The whole block of positions is ready before this lookup, and its samples are the input
        // of the next round.
        LookupInPlace(table, out, count, cubic);
    }
}

float SyncWarp(float x, float p, bool)
{
    // The phase runs 1 to 16 times as fast: p = 0.2 gives 4 · x. The result passes 1 without being
    // wrapped here; the lookup receives it as it is.
    return (p * 15.0f + 1.0f) * x;
}

// A Tukey window over the period: raised-cosine quarters at both ends, 1 in the middle half.
float TukeyFactor(float x, float, bool group)
{
    if (group) {
        // Moving the upper half down by 0.5 lets one cosine serve both ends: x = 0.125 and x =
        // 0.875 both give 0.5, and x = 0 and x = 1 give 0. At 0.25 and 0.75 the factor is 1, and a
        // NaN phase also gives 1.
        const float shifted = x < 0.5f ? x : x - 0.5f;
        return std::fabs(x - 0.5f) > 0.25f ? (1.0f - std::cos(shifted * 12.566371f)) * 0.5f : 1.0f;
    }
    // The rest uses the double cosine and rounds to float only at the end, so its last bits can
    // differ from those of the group formula.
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
    // Rises from 0 at x = 0 to 1 at x = 0.5 and falls back to 0 at x = 1; as in the Tukey window,
    // groups use the float cosine and the rest the double one.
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
        // Both branches have exponent 1 at p = 0.5, where the phase is unchanged. At p = 1 the
        // exponent is 8 and x = 0.5 becomes about 0.004; at p = 0 the mirrored curve takes it to
        // about 0.996.
        if (p >= 0.5f) {
            out[i] = std::pow(x, std::exp2((p + p - 1.0f) * 3.0f));
        } else {
            const float w = 1.0f - std::pow(1.0f - x, std::exp2((1.0f - (p + p)) * 3.0f));
            // A phase below 0 makes the power exceed 1 and is held at 0. A NaN passes through,
            // unlike in RenderPowerTriangleBaseline.
            out[i] = w < 0.0f ? 0.0f : w;
        }
    }
}

void RenderSkewBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                        int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, [](float x, float p, bool) {
        // Keeping d between 0.01 and 0.99 keeps both divisors above zero. The phase reaches 0.5
        // exactly at x = d, so p = 0.5 changes nothing and other values move the middle of the
        // wave.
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
        // One table cycle is squeezed into the first d of the period and the phase then rests at
        // 0. With p = 1, d is 1 and the wave is unchanged; p = 0 gives d = 0.01, a hundredfold
        // speed.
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
    // The window follows the original period, not the sped-up one. With p = 0.1 the warped phase
    // ends at 2.5, in mid-cycle, but the factor is 0 at both ends and hides the jump.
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
        // The sine makes 1 to 16 cycles per period, so p = 0 still multiplies by one full cycle.
        // The two forms differ only in the order of multiplication, hence in rounding.
        return group ? std::sin(((p * 15.0f + 1.0f) * x) * 6.2831855f)
                     : std::sin((p * 15.0f + 1.0f) * (x * 6.2831855f));
    });
}

void RenderBendBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                        int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, BendWarp);
    LookupInPlace(table, out, count, cubic);
}

void RenderBendTukeyBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                             int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, BendWarp);
    LookupInPlace(table, out, count, cubic);
    ApplyFactor(out, phase, param, shift, count, TukeyFactor);
}

void RenderBendHannBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                            int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, BendWarp);
    LookupInPlace(table, out, count, cubic);
    ApplyFactor(out, phase, param, shift, count, HannFactor);
}

void RenderSCurveBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                          int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, [](float x, float p, bool group) {
        // The exponent runs from e^−4 to e^4 and is 1 at p = 0.5, which leaves the phase
        // unchanged. Both halves give 0.5 at x = 0.5, so the curve is continuous there.
        const float e = std::exp(p * 8.0f - 4.0f);
        if (x <= 0.5f)
            return std::pow(x + x, e) * 0.5f;
        const float base = group ? 2.0f - (x + x) : (1.0f - x) * 2.0f;
        const float w = 1.0f - std::pow(base, e) * 0.5f;
        // The cap matters for phases above 1, where base is negative: with e = 1 and x = 1.5, w
        // would be 1.5.
        return w > 1.0f ? 1.0f : w;
    });
    LookupInPlace(table, out, count, cubic);
}

void RenderOffsetBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                          int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, [](float x, float p, bool) { return x + p; });
    LookupInPlace(table, out, count, cubic);
}

void RenderSplitBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                         int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, [](float x, float p, bool) {
        const float d = p * 0.98f + 0.01f;
        // Each side of d runs through a full table cycle, so a period holds two cycles of unequal
        // length. With p = 0.5, x = 0.25 and x = 0.75 both give 0.5; x = d belongs to the second
        // cycle and gives 0.
        return x < d ? x / d : 1.0f - (1.0f - x) / (1.0f - d);
    });
    LookupInPlace(table, out, count, cubic);
}

void RenderSplitTriangleBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                 int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, [](float x, float p, bool) {
        // t falls from 1 to 0 and rises to 1 again, so the table is read backward and then
        // forward, with the skew of RenderSkewBaseline applied to t.
        const float t = std::fabs((x + x) - 1.0f);
        const float d = p * 0.98f + 0.01f;
        return t <= d ? (t * 0.5f) / d : ((t - d) * 0.5f) / (1.0f - d) + 0.5f;
    });
    LookupInPlace(table, out, count, cubic);
}

void RenderPowerTriangleBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                 int count, bool cubic)
{
    // A NaN power gives 1 and a NaN difference 0, as the SSE2 minimum and maximum do.
    WarpPhases(out, phase, param, shift, count, [](float x, float p, bool) {
        const float t = std::fabs((x + x) - 1.0f);
        if (p >= 0.5f) {
            const float power = std::pow(t, std::exp2(((p + p) - 1.0f) * 3.0f));
            return power < 1.0f ? power : 1.0f;
        }
        const float w = 1.0f - std::pow(1.0f - t, std::exp2((1.0f - (p + p)) * 3.0f));
        return w > 0.0f ? w : 0.0f;
    });
    LookupInPlace(table, out, count, cubic);
}

void RenderMirrorBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                          int count, bool cubic)
{
    // From p on, the table is read in reverse: with p = 0.5, x = 0.75 reads at 0.25. Only p = 0.5
    // joins without a jump; p = 0.25 leaps from 0.25 to 0.75.
    WarpPhases(out, phase, param, shift, count, [](float x, float p, bool) { return x >= p ? Mirrored(x) : x; });
    LookupInPlace(table, out, count, cubic);
}

void RenderMirrorCrossfadeBaseline(const Wavetable* table, float* out, const float* phase, const float* param,
                                   int shift, int count, bool cubic)
{
    alignas(64) float mirrored[SubBlock];
    alignas(64) float readings[SubBlock];
    for (int b = 0; b < count; b += SubBlock) {
        const int n = SubBlockLength(b, count);
        for (int j = 0; j < n; ++j)
            mirrored[j] = Mirrored(phase[b + j]);
        Lookup(table, out + b, phase + b, n, cubic);
        Lookup(table, readings, mirrored, n, cubic);
        UpdateFrom(out + b, readings, param, b, shift, n,
                   [](float v, float o, float p, bool) { return (o - v) * p + v; });
    }
}

void RenderSignFlipBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                            int count, bool cubic)
{
    Lookup(table, out, phase, count, cubic);
    // The comparison is strict, so a phase equal to the parameter keeps its sign; a parameter of
    // 0.5 inverts the second half of the period.
    for (int i = 0; i < count; ++i)
        if (phase[i] > param[static_cast<uint32_t>(i) >> (shift & 31)])
            out[i] = -out[i];
}

void RenderFoldTopBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                           int count, bool cubic)
{
    Lookup(table, out, phase, count, cubic);
    UpdateFrom(out, out, param, 0, shift, count, [](float v, float, float p, bool group) {
        const float t = group ? (p + p) - 1.0f : p * 2.0f - 1.0f;
        // Reverses the range from t to 1: with p = 0.75, t is 0.5, so 0.5 becomes 1, 0.8 becomes
        // 0.7 and 1 becomes 0.5. The output jumps where the wave crosses t.
        return v >= t ? (1.0f - v) + t : v;
    });
}

void RenderFloorBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                         int count, bool cubic)
{
    Lookup(table, out, phase, count, cubic);
    for (int i = 0; i < count; ++i) {
        const float t = param[static_cast<uint32_t>(i) >> (shift & 31)] * 2.0f - 1.0f;
        // With p = 0.5 the negative half becomes 0, and p = 0 leaves samples from −1 up alone. A
        // NaN sample fails the comparison and becomes t.
        out[i] = out[i] > t ? out[i] : t;
    }
}

void RenderDeadZoneBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                            int count, bool cubic)
{
    Lookup(table, out, phase, count, cubic);
    for (int i = 0; i < count; ++i)
        if (param[static_cast<uint32_t>(i) >> (shift & 31)] > std::fabs(out[i]))
            out[i] = 0.0f;
}

void RenderPowerCurveBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                              int count, bool cubic)
{
    Lookup(table, out, phase, count, cubic);
    PowerCurve(nullptr, out, nullptr, param, 0, shift, count);
}

void RenderStepsBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                         int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, [](float x, float p, bool) {
        // n runs from 2 to 102, so the division never meets zero. It is not rounded to a whole
        // number: p = 0.05 gives 2.25, with steps starting at 0, 0.444 and 0.889, the last one
        // shorter.
        const float n = (p * p) * 100.0f + 2.0f;
        return std::floor(x * n) / n;
    });
    LookupInPlace(table, out, count, cubic);
}

void RenderShiftedProductBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                  int count, bool cubic)
{
    alignas(64) float shifted[SubBlock];
    alignas(64) float readings[SubBlock];
    for (int b = 0; b < count; b += SubBlock) {
        const int n = SubBlockLength(b, count);
        for (int j = 0; j < n; ++j)
            shifted[j] = phase[b + j] + ParamOf(param, b + j, shift);
        Lookup(table, out + b, phase + b, n, cubic);
        Lookup(table, readings, shifted, n, cubic);
        ModulateBuffer(out + b, readings, n);
    }
}

void RenderMirrorProductBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                 int count, bool cubic)
{
    alignas(64) float mirrored[SubBlock];
    alignas(64) float readings[SubBlock];
    for (int b = 0; b < count; b += SubBlock) {
        const int n = SubBlockLength(b, count);
        for (int j = 0; j < n; ++j)
            mirrored[j] = Mirrored(phase[b + j]);
        Lookup(table, out + b, phase + b, n, cubic);
        Lookup(table, readings, mirrored, n, cubic);
        // At p = 0 the direct reading remains and at p = 1 the product of both readings. With v =
        // 0.5, o = 0.4 and p = 0.5 the result is 0.35.
        UpdateFrom(out + b, readings, param, b, shift, n,
                   [](float v, float o, float p, bool) { return v + (o * v - v) * p; });
    }
}

void RenderSelfCrossfadeBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                 int count, bool cubic)
{
    SelfCrossfade(table, out, phase, param, shift, count, cubic, 1);
}

void RenderDoubleSelfCrossfadeBaseline(const Wavetable* table, float* out, const float* phase, const float* param,
                                       int shift, int count, bool cubic)
{
    SelfCrossfade(table, out, phase, param, shift, count, cubic, 2);
}

void RenderSelfPhaseBaseline(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                             int count, bool cubic)
{
    SelfPhase(table, out, phase, param, shift, count, cubic, 8.0f, 1);
}

void RenderDoubleSelfPhaseBaseline(const Wavetable* table, float* out, const float* phase, const float* param,
                                   int shift, int count, bool cubic)
{
    SelfPhase(table, out, phase, param, shift, count, cubic, 2.0f, 2);
}

void PowerCurve(void*, float* out, const float*, const float* param, int start, int shift, int count)
{
    for (int i = 0; i < count; ++i) {
        const float v = out[i];
        // The exponent is 0.05 at p = 0, 1 at p = 0.5 and 20 at p = 1, so a higher parameter
        // pushes samples inside −1 to 1 toward zero.
        const float e = std::pow(20.0f, ParamOf(param, start + i, shift) * 2.0f - 1.0f);
        // The sign is taken off before the power and put back afterwards, because std::pow gives
        // NaN for a negative base with a fractional exponent.
        out[i] = v >= 0.0f ? std::pow(v, e) : -std::pow(-v, e);
    }
}

#define DSP_SHAPE_KERNEL(Type, Name) DSP_KERNEL_CELL(Render##Name);
#include "dsp/ShapeKernels.def"

void RenderShape(int shapeType, const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                 int count, bool cubic)
{
    // The cells in shape-type order from 1.
    static const RenderSkewCell* const Cells[] = {
#define DSP_SHAPE_KERNEL(Type, Name) &Render##Name,
#include "dsp/ShapeKernels.def"
    };
    // Ties the table to the limit 29 in the range test below; a new entry in the kernel table
    // needs both numbers changed. It checks only the count, so the order of the entries still
    // decides which kernel a shape type gets.
    static_assert(sizeof Cells / sizeof Cells[0] == 29);
    if (shapeType == 0) {
        if (cubic)
            InterpolateWavetableCubic(table, out, phase, count);
        else
            InterpolateWavetableLinear(table, out, phase, count);
    } else if (shapeType >= 1 && shapeType <= 29) {
        (*Cells[shapeType - 1])(table, out, phase, param, shift, count, cubic);
    }
}
