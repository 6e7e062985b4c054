// The row kernels against the scalar rule, every form called directly, over the whole cube of
// source channel, destination channel and effective alpha, and rows of every length up to 19.
#include "graphics/software/BlendRowKernels.h"

#include "core/ProcessorInfo.h"
#include "graphics/software/BlendRules.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<BlendRowAlphaBlendCell::Function> Forms()
{
    std::vector<BlendRowAlphaBlendCell::Function> forms{BlendRowAlphaBlendForms.baseline};
    if (GetInstructionSetLevel() >= KernelLevelAvx2)
        forms.push_back(BlendRowAlphaBlendForms.avx2);
    return forms;
}

TEST(BlendRowKernels, AlphaBlendMatchesTheRuleOverTheWholeCube)
{
    // Global alpha 255 makes the effective alpha the source's alpha: every (s, d, a).
    std::vector<uint32_t> source(65536), target(65536), expected(65536);
    for (auto form : Forms())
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
    for (auto form : Forms())
        for (uint32_t g : {0u, 1u, 127u, 128u, 200u, 254u, 255u})
            for (int32_t n = 0; n <= 19; ++n) {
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

}  // namespace
