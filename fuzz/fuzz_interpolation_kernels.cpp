// Fuzzes the interpolation kernels and the byte scrambler against their models.
//
// Input: the first byte picks the kernel, the following bytes give its arguments, the rest fill
// the source or the buffer.
//
// Checks (abort on a mismatch), with every array an exactly sized heap block so the sanitizers
// catch any access outside it:
// - FillPositionList with any int64 start, step and limit and a capacity of -2 to 1100 writes
//   and returns what its contract says (saturating, never wrapping);
// - CubicInterpolateBuffer with any start and step (any bit patterns), srcCount 0 to 4096 and
//   outCount -1 to 3000, on a source of exactly src[-1] to src[srcCount + 2]: each form equals
//   its scalar model bit for bit (NaNs count as equal), the AVX2 form where the processor has it;
// - ScrambleBytes: the AVX2 form gives the baseline's bytes, state and result.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/ProcessorInfo.h"
#include "dsp/ByteScrambler.h"
#include "dsp/Interpolation.h"
#include "dsp/InterpolationTestHelpers.h"

namespace {

using namespace interpolationmodel;

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_interpolation_kernels: %s\n", what);
        std::abort();
    }
}

// Reads the input front to back; past its end it gives zeros.
struct Reader {
    const uint8_t* data;
    size_t size;

    template <typename T>
    T Take()
    {
        T value{};
        const size_t n = std::min(sizeof(T), size);
        std::memcpy(&value, data, n);
        data += n;
        size -= n;
        return value;
    }
};

bool HasAvx2()
{
    static const bool has = GetInstructionSetLevel() >= KernelLevelAvx2;
    return has;
}

void FuzzPositionList(Reader& in)
{
    const int capacity = static_cast<int>(in.Take<uint16_t>() % 1103) - 2;
    const int64_t start = in.Take<int64_t>(), step = in.Take<int64_t>(), limit = in.Take<int64_t>();
    const PositionList expected = ModelFillPositionList(capacity, start, step, limit);
    const size_t n = static_cast<size_t>(std::max(capacity, 0));
    auto positions = std::make_unique<int64_t[]>(std::max<size_t>(n, 1));
    int count = -12345;
    const int64_t next = FillPositionList(positions.get(), capacity, start, step, limit, &count);
    Check(count == expected.count, "FillPositionList count");
    Check(next == expected.next, "FillPositionList result");
    for (size_t i = 0; i < expected.written.size(); ++i)
        Check(positions[i] == expected.written[i], "FillPositionList entry");
}

void FuzzInterpolation(Reader& in)
{
    const int srcCount = in.Take<uint16_t>() % 4097;
    const int outCount = static_cast<int>(in.Take<uint16_t>() % 3002) - 1;
    const double start = in.Take<double>(), step = in.Take<double>();
    const size_t sourceSize = static_cast<size_t>(srcCount) + 4;
    auto source = std::make_unique<float[]>(sourceSize);
    for (size_t i = 0; i < sourceSize; ++i)
        source[i] = in.size >= 4 ? in.Take<float>() : static_cast<float>(i % 7) - 3.0f;
    const float* src = source.get() + 1;
    const size_t outSize = static_cast<size_t>(std::max(outCount, 0));
    struct FormRun {
        Form form;
        void (*function)(float*, int, const float*, int, double, double);
    };
    const FormRun forms[] = {{Form::Baseline, &CubicInterpolateBufferBaseline},
                             {Form::Avx2, &CubicInterpolateBufferAvx2},
                             {Form::Avx512, &CubicInterpolateBufferAvx512}};
    static const bool avx512 = GetInstructionSetLevel() > KernelLevelAvx2;
    for (const FormRun& run : forms) {
        if ((run.form == Form::Avx2 && !HasAvx2()) || (run.form == Form::Avx512 && !avx512))
            continue;
        auto out = std::make_unique<float[]>(std::max<size_t>(outSize, 1));
        run.function(out.get(), outCount, src, srcCount, start, step);
        const std::vector<float> expected = Model(run.form, outCount, src, srcCount, start, step);
        for (size_t i = 0; i < outSize; ++i)
            Check(SameFloat(out[i], expected[i]), run.form == Form::Baseline ? "CubicInterpolateBuffer baseline"
                                                  : run.form == Form::Avx2   ? "CubicInterpolateBuffer AVX2"
                                                                             : "CubicInterpolateBuffer AVX-512");
    }
}

void FuzzScrambler(Reader& in)
{
    uint8_t key = in.Take<uint8_t>();
    const size_t n = in.size;
    auto plain = std::make_unique<uint8_t[]>(std::max<size_t>(n, 1));
    auto fast = std::make_unique<uint8_t[]>(std::max<size_t>(n, 1));
    std::memcpy(plain.get(), in.data, n);
    std::memcpy(fast.get(), in.data, n);
    uint8_t plainKey = key, fastKey = key;
    const uint8_t plainResult = ScrambleBytesBaseline(plain.get(), static_cast<int>(n), &plainKey);
    if (!HasAvx2())
        return;
    const uint8_t fastResult = ScrambleBytesAvx2(fast.get(), static_cast<int>(n), &fastKey);
    Check(std::memcmp(plain.get(), fast.get(), n) == 0, "ScrambleBytes bytes");
    Check(plainKey == fastKey && plainResult == fastResult, "ScrambleBytes state");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 70000)
        return 0;
    Reader in{data + 1, size - 1};
    switch (data[0] % 3) {
    case 0: FuzzPositionList(in); break;
    case 1: FuzzInterpolation(in); break;
    default: FuzzScrambler(in); break;
    }
    return 0;
}
