// The bilinear row kernels against BitmapSamplers::Lerp, every form called directly, over the
// whole cube of left channel, right channel and weight, and rows of every length up to 19.
#include "graphics/bitmaps/BilinearRowKernels.h"

#include "core/ProcessorInfo.h"
#include "dsp/KernelSelectTestHelpers.h"
#include "graphics/bitmaps/YBitmapSamplers.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

template <class Forms>
auto FormsOf(const Forms& all)
{
    std::vector<decltype(all.baseline)> forms{all.baseline};
    if (kernelselecttest::HasAvx2Forms())
        forms.push_back(all.avx2);
    return forms;
}

// Pixel k's channels: k's low byte in blue, its high byte in red, both mixed into green and
// alpha.
uint32_t Left(uint32_t k)
{
    return (((k * 7) & 255) << 24) | ((k >> 8) << 16) | (((k + (k >> 8)) & 255) << 8) | (k & 255);
}

uint32_t Right(uint32_t k)
{
    return ((k >> 8) << 24) | ((k & 255) << 16) | ((255 - (k >> 8)) << 8) | (255 - (k & 255));
}

TEST(BilinearRowKernels, ColumnsAndRowsMatchTheLerpOverTheWholeCube)
{
    std::vector<uint32_t> row(2 * 65536), top(65536), bottom(65536), out(65536), expected(65536);
    std::vector<int32_t> index(65536);
    std::vector<uint32_t> weight(65536);
    for (uint32_t k = 0; k < 65536; ++k) {
        // Cells out of order, so that a mix-up of the cells' order shows.
        const uint32_t cell = (k * 40503u) & 65535u;
        row[2 * cell] = top[k] = Left(k);
        row[2 * cell + 1] = bottom[k] = Right(k);
        index[k] = int32_t(2 * cell);
    }
    for (uint32_t w = 0; w < 256; ++w) {
        for (uint32_t k = 0; k < 65536; ++k) {
            expected[k] = BitmapSamplers::Lerp(Left(k), Right(k), w);
            weight[k] = w;
        }
        for (auto form : FormsOf(BlendBilinearColumnsForms)) {
            form(row.data(), index.data(), weight.data(), 65536, out.data());
            ASSERT_EQ(out, expected) << "columns, weight " << w;
        }
        for (auto form : FormsOf(BlendBilinearRowsForms)) {
            form(top.data(), bottom.data(), w, 65536, out.data());
            ASSERT_EQ(out, expected) << "rows, weight " << w;
        }
    }
}

TEST(BilinearRowKernels, EveryRowLengthWithMixedWeights)
{
    std::mt19937 random(7);
    for (int32_t n = 0; n <= 19; ++n) {
        std::vector<uint32_t> row(n + 2), top(n), bottom(n), weight(n), expected(n + 1);
        std::vector<int32_t> index(n);
        for (auto& p : row)
            p = uint32_t(random());
        for (int32_t i = 0; i < n; ++i) {
            index[i] = int32_t(random() % uint32_t(n + 1));
            weight[i] = i % 5 == 0 ? 0 : i % 5 == 1 ? 255 : uint32_t(random() % 256);
            top[i] = uint32_t(random());
            bottom[i] = uint32_t(random());
        }
        for (auto form : FormsOf(BlendBilinearColumnsForms)) {
            std::vector<uint32_t> out(n + 1, 0x12345678u);
            for (int32_t i = 0; i < n; ++i)
                expected[i] = BitmapSamplers::Lerp(row[index[i]], row[index[i] + 1], weight[i]);
            expected[n] = 0x12345678u;
            form(row.data(), index.data(), weight.data(), n, out.data());
            ASSERT_EQ(out, expected) << "columns, n " << n;  // the guard pixel stays
        }
        for (auto form : FormsOf(BlendBilinearRowsForms)) {
            std::vector<uint32_t> out(n + 1, 0x12345678u);
            for (int32_t i = 0; i < n; ++i)
                expected[i] = BitmapSamplers::Lerp(top[i], bottom[i], 77);
            form(top.data(), bottom.data(), 77, n, out.data());
            ASSERT_EQ(out, expected) << "rows, n " << n;
        }
    }
}

}  // namespace
