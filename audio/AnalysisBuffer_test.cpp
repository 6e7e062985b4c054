/*
 * Checks the block splitter, the smoothing kernel and the logarithmic frequency map against values
 * worked out by hand. A recording subclass copies the blocks and spectra that Process hands to its
 * callbacks, so that runs can be compared afterwards. The filter tests read the taps and the
 * kernel spectrum directly, and the map tests use flat input, for which the right output is known.
 */
#include "audio/AnalysisBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/LogFrequencyMap.h"

namespace {

class RecordingBuffer : public AnalysisBuffer {
public:
    explicit RecordingBuffer(int32_t n)
    {
        size = n;
        SetSize();
    }
    // The callbacks get pointers into arrays that the next block overwrites, so the contents are
    // copied.
    void OnBlock(int32_t n, float* block) override { blocks.emplace_back(block, block + n); }
    void OnSpectrum(int32_t n, float* spectrum) override { spectra.emplace_back(spectrum, spectrum + n); }
    std::vector<std::vector<float>> blocks;
    std::vector<std::vector<float>> spectra;
};

TEST(AnalysisBuffer, KeepAndHopFromTheOverlap)
{
    const struct {
        double overlap;
        // The last two cases are the limits: 1.0 is held at n - 1 = 4095, and a negative overlap
        // gives 0.
        int32_t n, keep;
    } cases[] = {{0.875, 4096, 3584}, {0.5, 4096, 2048}, {1.0, 4096, 4095}, {0.0, 4096, 0}, {-0.5, 64, 0}};
    for (const auto& c : cases) {
        RecordingBuffer b(c.n);
        b.SetOverlap(c.overlap);
        EXPECT_EQ(b.keep, c.keep) << c.overlap;
    }
}

TEST(AnalysisBuffer, PiecesGiveTheSameBlocksAndAnUnpreparedBufferReturns)
{
    std::vector<float> signal(10000);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = float(std::sin(i * 0.01));
    RecordingBuffer whole(1024);
    whole.SetOverlap(0.5);
    whole.Process(signal.data(), 10000);
    RecordingBuffer pieces(1024);
    pieces.SetOverlap(0.5);
    for (int i = 0; i < 10; ++i)
        pieces.Process(signal.data() + i * 1000, 1000);
    ASSERT_EQ(whole.blocks.size(), 18u);  // (10000 − 1024) / 512 + 1
    // Exact equality is right here: how the input is cut must not change which samples form a
    // block, so the arithmetic is the same.
    EXPECT_EQ(whole.blocks, pieces.blocks);
    EXPECT_EQ(whole.spectra, pieces.spectra);
    // 1024 - 512 = 512 new samples per block, so the second block starts at sample 512.
    EXPECT_EQ(whole.blocks[1][0], signal[512]);

    whole.fill = 900;
    whole.size = 256;
    whole.SetSize();
    EXPECT_EQ(whole.fill, 256);

    // With size 0 Process has to return at once; its loop could not use up any samples.
    RecordingBuffer unprepared(0);
    unprepared.Process(signal.data(), 100);
    EXPECT_TRUE(unprepared.blocks.empty());
}

TEST(SmoothingFilter, TapsAndPreparation)
{
    SmoothingFilter f(1.0);
    ASSERT_EQ(f.halfLength, 1);
    // At width 1 the neighbour of the centre has the exponent -(2 * 1 / 1)^2 = -4.
    const double e4 = std::exp(-4.0);
    EXPECT_NEAR(f.taps[0], e4 / (1 + 2 * e4), 1e-7);
    EXPECT_NEAR(f.taps[1], 1 / (1 + 2 * e4), 1e-7);
    EXPECT_EQ(f.taps[2], f.taps[0]);
    // The half-length is still ceil(0.5) = 1, but the exponent is now -(2 / 0.5)^2 = -16.
    f.SetWidth(0.5, 0);
    EXPECT_EQ(f.halfLength, 1);
    EXPECT_NEAR(f.taps[0], std::exp(-16.0) / (1 + 2 * std::exp(-16.0)), 1e-12);
    const float before = f.taps[0];
    f.SetWidth(0, 0.3);
    EXPECT_EQ(f.taps[0], before);

    SmoothingFilter g(3.0);
    EXPECT_EQ(g.Prepare(100, true), 128);
    float* spectrum = g.kernelSpectrum.data;
    const float dc = spectrum[0];
    EXPECT_NEAR(dc, 1.0f, 1e-6);  // the taps sum to 1
    // A marker value: a second transform at the same length would overwrite it.
    spectrum[0] = 7.0f;
    EXPECT_EQ(g.Prepare(100, true), 128);
    EXPECT_EQ(g.kernelSpectrum.data[0], 7.0f);  // not transformed again
    // 100 + 2 * 3 = 106, without rounding up to a power of two.
    EXPECT_EQ(g.Prepare(100, false), 106);
}

TEST(LogFrequencyMap, InterpolatedPointsAndBinsAtCommonRates)
{
    // Both pairs have the same bin width, 48000 / 4096 = 96000 / 8192 = 11.71875 Hz, so the
    // expected numbers agree.
    for (auto [rate, n] : {std::pair{48000.0, 4096}, std::pair{96000.0, 8192}}) {
        LogFrequencyMap map;
        map.Configure(n, 1024, rate, 20.0, 20000.0);
        EXPECT_EQ(map.interpolationLimit, 662) << rate;
        EXPECT_EQ(map.binsNeeded, 151) << rate;
    }
    // A flat spectrum maps to the same level everywhere.
    LogFrequencyMap map;
    map.Configure(4096, 1024, 48000.0, 20.0, 20000.0);
    std::vector<float> flat(2048, 0.25f), out(1024);
    map.Map(flat.data(), out.data(), {.useMax = false, .linear = false});
    for (float v : out)
        EXPECT_NEAR(v, 0.25f, 1e-6);
    // Low rates keep every position inside the bins.
    for (double rate : {0.5, 1.0, 100.0, 3000.0})
        for (int size : {16, 64}) {
            LogFrequencyMap m;
            m.Configure(size, 1024, rate, 20.0, 20000.0);
            EXPECT_LE(m.binsNeeded, size / 2);
            // The input holds exactly size / 2 bins, matching the limit checked above.
            std::vector<float> s(size_t(size / 2), 1.0f), o(1024);
            m.Map(s.data(), o.data(), {.useMax = true, .linear = false});
        }
}

}  // namespace
