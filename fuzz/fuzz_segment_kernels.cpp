// Fuzzes the envelope-segment kernels against their models.
//
// Input: byte 0 picks one of the 52 kernels, byte 1 the placement of the arrays and whether
// the output is the input; then the count (16 bits, taken as -2 to 1100), the ramp's start and
// step, the bytes of every shape record (any bit patterns), and the positions (or, for the
// bells, the output's initial values), repeated when the input runs short.
//
// Checks (abort on a mismatch), on arrays of exactly the count against inaccessible pages:
// - the rows whose forms agree (linear points, pulses, bells): the AVX2 form equals the
//   baseline bit for bit (NaNs count as equal);
// - every other row: the baseline equals its plain model and the AVX2 form its model (fused,
//   vector approximations in the blocks, the run-time in the element path), bit for bit;
// - at level 9, the AVX-512 forms (where a kernel has one) equal the AVX2 forms bit for bit.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/ProcessorInfo.h"
#include "dsp/SegmentKernelsTestHelpers.h"

namespace {

using namespace segmenttest;

[[noreturn]] void Fail(const Row& row, size_t i, double got, double want)
{
    std::fprintf(stderr, "fuzz_segment_kernels: %s element %zu: %.17g instead of %.17g\n", row.name.c_str(), i, got,
                 want);
    std::abort();
}

void Compare(const Row& row, const std::vector<double>& got, const std::vector<double>& want)
{
    if (got.size() != want.size())
        Fail(row, got.size(), 0, 0);
    for (size_t i = 0; i < got.size(); ++i)
        if (!Same(got[i], want[i]))
            Fail(row, i, got[i], want[i]);
}

template <typename T>
T Take(const uint8_t*& data, size_t& size)
{
    T value{};
    const size_t n = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<Row> rows = MakeRows();
    static const bool avx2 = GetInstructionSetLevel() >= KernelLevelAvx2;
    if (size < 2 || size > 20000)
        return 0;
    const Row& row = rows[data[0] % rows.size()];
    const uint8_t flags = data[1];
    data += 2;
    size -= 2;
    Case c;
    c.count = static_cast<int>(Take<uint16_t>(data, size) % 1103) - 2;
    c.start = Take<double>(data, size);
    c.step = Take<double>(data, size);
    std::memset(&c.records, 0, sizeof(c.records));
    std::memcpy(&c.records, data, size < sizeof(Records) ? size : sizeof(Records));
    const size_t used = size < sizeof(Records) ? size : sizeof(Records);
    data += used;
    size -= used;
    const Placement placements[] = {Placement::Front, Placement::FrontPlusOne, Placement::Back};
    c.placement = placements[(flags & 3) % 3];
    c.inPlace = (flags & 4) != 0 && !row.ramp;
    c.x.resize(Elements(c.count));
    for (size_t i = 0; i < c.x.size(); ++i) {
        if (size >= 8) {
            std::memcpy(&c.x[i], data + (i * 8) % (size - size % 8), 8);
        } else {
            c.x[i] = static_cast<double>(i % 13) * 0.37 - 2;
        }
    }

    const std::vector<double> base = row.run(false, c);
    if (row.rule == Rule::Model)
        Compare(row, base, row.model(false, c));
    if (!avx2)
        return 0;
    const std::vector<double> fast = row.run(true, c);
    Compare(row, fast, row.rule == Rule::Model ? row.model(true, c) : base);
    static const bool avx512 = GetInstructionSetLevel() > KernelLevelAvx2;
    if (!avx512)
        return 0;
    UseAvx512Forms = true;
    const std::vector<double> wide = row.run(true, c);
    UseAvx512Forms = false;
    Compare(row, wide, fast);
    return 0;
}
