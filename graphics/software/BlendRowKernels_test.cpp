// The row kernels against the scalar rule, every form called directly, over the whole cube of
// source channel, destination channel and effective alpha, and rows of every length up to 19
// (the fills up to 150 from every start within a 64-byte line).
#include "graphics/software/BlendRowKernels.h"

#include "core/ProcessorInfo.h"
#include "dsp/KernelSelectTestHelpers.h"
#include "graphics/software/BlendRules.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The forms of a kernel that this processor runs: the baseline, AVX2 and AVX-512 where it has
// them.
template <class Forms>
auto FormsOf(const Forms& all)
{
    std::vector<decltype(all.baseline)> forms{all.baseline};
    if (kernelselecttest::HasAvx2Forms())
        forms.push_back(all.avx2);
    if (kernelselecttest::HasAvx512Forms() && all.avx512 != nullptr)
        forms.push_back(all.avx512);
    return forms;
}

TEST(BlendRowKernels, AlphaBlendMatchesTheRuleOverTheWholeCube)
{
    // Global alpha 255 makes the effective alpha the source's alpha: every (s, d, a).
    std::vector<uint32_t> source(65536), target(65536), expected(65536);
    for (auto form : FormsOf(BlendRowAlphaBlendForms))
        for (uint32_t a = 0; a < 256; ++a) {
            for (uint32_t i = 0; i < 65536; ++i) {
                const uint32_t s = i & 255, d = i >> 8;
                source[i] = (a << 24) | (s << 16) | (((s + d) & 255) << 8) | (255 - s);
                target[i] = (((i * 7) & 255) << 24) | (d << 16) | (((d * 3) & 255) << 8) | (255 - d);
                expected[i] = target[i];
                BlendPixel<BlendModeAlphaBlend>(expected[i], source[i], a);
            }
            form(target.data(), source.data(), 65536, 255);
            ASSERT_EQ(target, expected) << "alpha " << a;
        }
}

TEST(BlendRowKernels, AlphaBlendWithGlobalAlphaAndEveryRowLength)
{
    std::mt19937 random(3);
    for (auto form : FormsOf(BlendRowAlphaBlendForms))
        for (uint32_t g : {0u, 1u, 127u, 128u, 200u, 254u, 255u})
            for (int32_t n = 0; n <= 35; ++n) {
                std::vector<uint32_t> source(n + 1), target(n + 1);
                for (int32_t i = 0; i <= n; ++i) {
                    source[i] = uint32_t(random());
                    target[i] = uint32_t(random());
                }
                std::vector<uint32_t> expected = target;
                for (int32_t i = 0; i < n; ++i) {
                    YColor sample = source[i];
                    YBitmap one(1, 1);
                    one.At(0, 0) = expected[i];
                    BlendSourcePixel<BlendModeAlphaBlend>((g << 24) | 0xFFFFFF, one, 0, 0, &sample);
                    expected[i] = one.At(0, 0);
                }
                form(target.data(), source.data(), n, g);
                ASSERT_EQ(target, expected) << "g " << g << " n " << n;  // the guard pixel stays
            }
}

TEST(BlendRowKernels, FillAlphaBlendMatchesTheRuleOverTheWholeCube)
{
    // Every (colour channel, destination channel, a), the three channels in different orders.
    std::vector<uint32_t> target(256), expected(256);
    for (auto form : FormsOf(FillRowAlphaBlendForms))
        for (uint32_t a = 0; a < 256; ++a)
            for (uint32_t c = 0; c < 256; ++c) {
                const uint32_t color = (((c * 5) & 255) << 24) | (c << 16) | ((255 - c) << 8) | ((c * 3) & 255);
                for (uint32_t d = 0; d < 256; ++d) {
                    target[d] = ((d ^ 0x5A) << 24) | (((d * 7) & 255) << 16) | (d << 8) | (255 - d);
                    expected[d] = target[d];
                    BlendPixel<BlendModeAlphaBlend>(expected[d], color, a);
                }
                form(target.data(), 256, color, a);
                ASSERT_EQ(target, expected) << "alpha " << a << " colour " << c;
            }
}

TEST(BlendRowKernels, FillsTouchOnlyTheirRowWhateverItsStartAndLength)
{
    std::mt19937 random(11);
    std::vector<uint32_t> row(256);
    for (int32_t start = 0; start < 16; ++start)
        for (int32_t n = 0; n <= 150; ++n) {
            for (auto& p : row)
                p = uint32_t(random());
            const std::vector<uint32_t> before = row;
            for (auto form : FormsOf(FillRowCopyForms)) {
                row = before;
                form(row.data() + start, n, 0x80336699u);
                for (int32_t i = 0; i < 256; ++i)
                    ASSERT_EQ(row[i], i >= start && i < start + n ? 0x80336699u : before[i]) << start << " " << n;
            }
            for (auto form : FormsOf(FillRowAlphaBlendForms)) {
                row = before;
                form(row.data() + start, n, 0x80336699u, 128);
                for (int32_t i = 0; i < 256; ++i) {
                    YColor expected = before[i];
                    if (i >= start && i < start + n)
                        BlendPixel<BlendModeAlphaBlend>(expected, 0x80336699u, 128);
                    ASSERT_EQ(row[i], expected) << start << " " << n;
                }
            }
        }
}

}  // namespace
