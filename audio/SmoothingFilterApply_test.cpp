/*
 * Checks the circular smoothing filter against a plain double-precision sum over the same taps.
 * The cases cover the direct and the FFT path and a block shorter than the filter's reach, each
 * into a separate output and then in place. A filter of width 1 must copy its input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "audio/AnalysisBuffer.h"

namespace {

// The circular convolution in double.
std::vector<double> Reference(const SmoothingFilter& filter, const std::vector<float>& in)
{
    const int32_t n = int32_t(in.size());
    const int32_t c = filter.halfLength;
    std::vector<double> out(in.size());
    for (int32_t j = 0; j < n; ++j) {
        double sum = 0;
        // The remainder of a negative number is negative in C++, so n is added before the second
        // one: j = 0, k = -20, n = 8192 reads sample 8172.
        for (int32_t k = -c; k <= c; ++k)
            sum += double(filter.taps[c + k]) * in[size_t(((j + k) % n + n) % n)];
        out[size_t(j)] = sum;
    }
    return out;
}

}  // namespace

TEST(SmoothingFilterApply, MatchesTheCircularConvolution)
{
    std::mt19937 random(28);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::vector<float> in(8192);
    for (float& v : in)
        v = unit(random);
    struct Case {
        double width;
        bool allowFft;
        int32_t length;
    };
    // 20 runs directly, 256 through the FFT; a block shorter than the half-length wraps more than once.
    const Case cases[] = {{20, true, 8192}, {256, true, 8192}, {256, false, 600}, {40, true, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        SmoothingFilter filter(c.width);
        std::vector<float> block(in.begin(), in.begin() + c.length);
        const std::vector<double> expected = Reference(filter, block);
        std::vector<float> out(block.size());
        filter.Apply(out.data(), block.data(), c.length, c.allowFft);
        double worst = 0;
        for (size_t i = 0; i < block.size(); ++i)
            worst = std::max(worst, std::fabs(out[i] - expected[i]));
        EXPECT_LT(worst, 1e-6);
        // Apply copies the input to its padded buffer before it writes output, so both pointers
        // may be equal and the result must match exactly.
        filter.Apply(block.data(), block.data(), c.length, c.allowFft);  // in place
        EXPECT_EQ(block, out);
    }
    SmoothingFilter one(1);
    std::vector<float> copy(16);
    one.Apply(copy.data(), in.data(), 16, true);
    EXPECT_EQ(copy, std::vector<float>(in.begin(), in.begin() + 16));
}
