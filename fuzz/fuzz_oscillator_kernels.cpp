// Fuzzes the wavetable lookups, the phase ramp, the oscillators and the 29 shape kernels: every
// form against its model (dsp/OscillatorKernelsTestHelpers.h, dsp/ShapeKernelsTestHelpers.h) bit
// for bit, on a table of exactly 8195 heap floats and exactly sized heap arrays, so the
// sanitizers see any access outside the table and its guards, outside out[0, count) or outside
// the parameter array.
//
// Input: byte 0 picks the kernel (0 linear lookup, 1 cubic lookup, 2 phase ramp, 3 linear and
// 4 cubic oscillator, 5 to 33 the shape kernel of shape type byte − 4), bytes 1-2 the count (−2
// to 1100), byte 3 the table (bit 0: edge-hold instead of periodic), the shape kernels' cubic flag
// (bit 1) and shift (bits 2-6), bytes 4-11 the start and 12-19 the increment as double bit
// patterns; the rest are the bit patterns of the phases and then of the ((count − 1) >> shift) + 1
// parameters, repeated as needed. Elsewhere than on a processor with AVX2 only the baseline runs;
// at level 9 the lookups, the phase ramp and the oscillators also run their AVX-512 forms.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/ProcessorInfo.h"
#include "dsp/KernelSelect.h"
#include "dsp/OscillatorKernels.h"
#include "dsp/OscillatorKernelsTestHelpers.h"
#include "dsp/ShapeKernels.h"
#include "dsp/ShapeKernelsTestHelpers.h"

namespace {

using oscmodel::Form;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool Same(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

bool Same(double a, double b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

double DoubleAt(const uint8_t* data)
{
    uint64_t bits;
    std::memcpy(&bits, data, sizeof bits);
    return std::bit_cast<double>(bits);
}

// Runs the kernel in one form into an exactly sized array and compares it with the model.
void RunAndCompare(int kernel, Form form, const Wavetable* table, const std::vector<float>& phases, double start,
                   double increment, int count)
{
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    std::unique_ptr<float[]> in(new float[n ? n : 1]), out(new float[n ? n : 1]);
    std::vector<float> model(n + 1);
    for (size_t i = 0; i < n; ++i)
        in[i] = phases[i];
    const bool cubic = kernel == 1 || kernel == 4;
    auto pick = [form](const auto& forms) {
        return form == Form::Avx512 ? forms.avx512 : form == Form::Avx2 ? forms.avx2 : forms.baseline;
    };
    double result = 0.0, expected = 0.0;
    switch (kernel) {
    case 0:
    case 1: {
        const auto& forms = cubic ? InterpolateWavetableCubicForms : InterpolateWavetableLinearForms;
        pick(forms)(table, out.get(), in.get(), count);
        oscmodel::Lookup(form, cubic, table, model.data(), in.get(), count);
        break;
    }
    case 2:
        result = pick(PhaseRampForms)(out.get(), start, increment, count);
        expected = oscmodel::PhaseRamp(model.data(), start, increment, count);
        break;
    default: {
        const auto& forms = cubic ? OscillateCubicForms : OscillateLinearForms;
        result = pick(forms)(table, out.get(), start, increment, count);
        expected = oscmodel::Oscillate(form, cubic, table, model.data(), start, increment, count);
        break;
    }
    }
    Check(Same(result, expected));
    for (size_t i = 0; i < n; ++i)
        Check(Same(out[i], model[i]));
}

// The forms of every shape kernel, in shape-type order from 1.
const RenderSkewCell::Forms* const ShapeForms[] = {
#define DSP_SHAPE_KERNEL(Type, Name) &Render##Name##Forms,
#include "dsp/ShapeKernels.def"
};
static_assert(sizeof ShapeForms / sizeof ShapeForms[0] == shapemodel::ShapeCount);

void RunShapeAndCompare(int shapeType, Form form, const Wavetable* table, const std::vector<float>& phases,
                        const std::vector<float>& params, int shift, int count, bool cubic)
{
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    std::unique_ptr<float[]> in(new float[n ? n : 1]), out(new float[n ? n : 1]);
    std::unique_ptr<float[]> param(new float[params.size()]);
    std::vector<float> model(n + 1);
    for (size_t i = 0; i < n; ++i)
        in[i] = phases[i];
    for (size_t i = 0; i < params.size(); ++i)
        param[i] = params[i];
    const auto& forms = *ShapeForms[shapeType - 1];
    const auto kernel = form == Form::Avx512 ? forms.avx512 : form == Form::Avx2 ? forms.avx2 : forms.baseline;
    if (!kernel)
        return;
    kernel(table, out.get(), in.get(), param.get(), shift, count, cubic);
    // The AVX-512 forms give the AVX2 forms' values.
    shapemodel::Render(static_cast<shapemodel::Shape>(shapeType), form == Form::Avx512 ? Form::Avx2 : form, table,
                       model.data(), in.get(), param.get(), shift, count, cubic);
    for (size_t i = 0; i < n; ++i)
        Check(Same(out[i], model[i]));
}

float FloatAt(const uint8_t* bytes, size_t byteCount, size_t index)
{
    uint32_t bits = 0;
    for (size_t b = 0; byteCount && b < 4; ++b)
        bits |= static_cast<uint32_t>(bytes[(4 * index + b) % byteCount]) << (8 * b);
    return std::bit_cast<float>(bits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 20 || size > 65536)
        return 0;
    static const bool avx2 = GetInstructionSetLevel() >= KernelLevelAvx2;
    const int kernel = data[0] % (5 + shapemodel::ShapeCount);
    const int count = static_cast<int>((data[1] | (data[2] << 8)) % 1103) - 2;
    const bool edgeHold = data[3] & 1;
    const double start = DoubleAt(data + 4), increment = DoubleAt(data + 12);
    const uint8_t* bytes = data + 20;
    const size_t byteCount = size - 20;

    std::unique_ptr<float[]> storage(new float[wavetable::StorageSize]);
    if (edgeHold)
        oscmodel::FillRampTable(storage.get());
    else
        oscmodel::FillSineTable(storage.get());
    const Wavetable table{storage.get() + 1};

    std::vector<float> phases(count > 0 ? count : 0);
    for (size_t i = 0; i < phases.size(); ++i)
        phases[i] = FloatAt(bytes, byteCount, i);
    if (kernel >= 5) {
        const bool cubic = data[3] & 2;
        const int shift = (data[3] >> 2) & 31;
        std::vector<float> params(count > 0 ? ((count - 1) >> shift) + 1 : 1);
        for (size_t i = 0; i < params.size(); ++i)
            params[i] = FloatAt(bytes, byteCount, phases.size() + i);
        RunShapeAndCompare(kernel - 4, Form::Baseline, &table, phases, params, shift, count, cubic);
        if (avx2)
            RunShapeAndCompare(kernel - 4, Form::Avx2, &table, phases, params, shift, count, cubic);
        if (GetInstructionSetLevel() > KernelLevelAvx2)
            RunShapeAndCompare(kernel - 4, Form::Avx512, &table, phases, params, shift, count, cubic);
        return 0;
    }
    RunAndCompare(kernel, Form::Baseline, &table, phases, start, increment, count);
    if (avx2)
        RunAndCompare(kernel, Form::Avx2, &table, phases, start, increment, count);
    static const bool avx512 = GetInstructionSetLevel() > KernelLevelAvx2;
    if (avx512)
        RunAndCompare(kernel, Form::Avx512, &table, phases, start, increment, count);
    return 0;
}
