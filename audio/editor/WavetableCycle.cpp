/*
 * Renders a run of wavetable samples by one of two routes. Shape type 0 goes directly to an
 * oscillator kernel, which also returns the next phase. Other types take two passes: PhaseRamp
 * fills a scratch block with phases and yields the next phase, then RenderShape reads phases and
 * amounts and writes out. ScratchFloats holds both blocks until the function returns.
 */
#include "audio/editor/WavetableCycle.h"

#include <algorithm>
#include <cmath>

#include "core/BlockPool.h"
#include "dsp/OscillatorKernels.h"
#include "dsp/ShapeKernels.h"

namespace {

constexpr int StackFloats = 1024;
// The parameter shift that makes every sample read param[0].
constexpr int OneParameterShift = 30;

// count floats, 32-byte aligned: the stack block while it is large enough, else a pool block
// given back at the end of the scope.
class ScratchFloats {
public:
    ScratchFloats(float* stack, int count)
    {
        if (count <= StackFloats) {
            data = stack;
            return;
        }
        block = BlockPool::Allocate(count * int32_t(sizeof(float)));
        data = static_cast<float*>(block->data);
    }
    // Also runs for the stack case, with block still null.
    ~ScratchFloats() { BlockPool::Free(&block); }
    ScratchFloats(const ScratchFloats&) = delete;
    ScratchFloats& operator=(const ScratchFloats&) = delete;

    float* data = nullptr;

private:
    PoolBlock* block = nullptr;
};

}  // namespace

double RenderWavetableCycle(const Wavetable* table, int shapeType, float* out, double phase, double increment,
                            double amount, double amountIncrement, int count, bool cubic)
{
    if (shapeType == 0)
        return cubic ? OscillateCubic(table, out, phase, increment, count)
                     : OscillateLinear(table, out, phase, increment, count);
    if (count <= 0)
        return PhaseRamp(out, phase, increment, 0);

    alignas(32) float phaseStack[StackFloats];
    ScratchFloats phases(phaseStack, count);
    const double next = PhaseRamp(phases.data, phase, increment, count);

    alignas(32) float amountStack[StackFloats];
    int shift = 0;
    // A steady amount needs one float, so this block then stays on the stack whatever count is.
    ScratchFloats amounts(amountStack, std::abs(amountIncrement) < 1e-10 ? 1 : count);
    if (std::abs(amountIncrement) < 1e-10) {
        amounts.data[0] = static_cast<float>(amount);
        shift = OneParameterShift;
    } else {
        // The running value itself is not clamped: from -0.2 in steps of 0.1 the samples get 0, 0,
        // 0, then 0.1.
        double a = amount;
        for (int i = 0; i < count; ++i, a += amountIncrement) {
            const float f = static_cast<float>(a);
            amounts.data[i] = f >= 0.0f ? std::min(f, 1.0f) : 0.0f;  // not a number: 0
        }
    }
    RenderShape(shapeType, table, out, phases.data, amounts.data, shift, count, cubic);
    return next;
}
