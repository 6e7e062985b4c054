/*
 * Checks resampling at three levels: the filter table, the windowed kernel in its baseline and
 * AVX2 forms, and the buffer operations. Filter results are held against a double-precision sum of
 * 37 kernel taps around each position, within one unit in the last place. Cubic and pan results
 * are held exactly against direct calls of those routines. Destinations are prefilled with 9 where
 * an untouched frame must be told from one written as zero.
 */
#include "audio/Resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "audio/CustomChunks.h"
#include "audio/GainCurve.h"
#include "audio/ResampleKernel.h"
#include "audio/YSampleBuffer.h"
#include "dsp/FloatKernels.h"
#include "dsp/Interpolation.h"
#include "dsp/KernelSelectTestHelpers.h"

namespace {

// Adds the 37 taps that a constant input of 1 would meet, which gives the filter's gain at this
// fraction.
double TapSum(double fraction)
{
    double sum = resample::Kernel(fraction);
    for (int k = 1; k <= 18; ++k)
        sum += resample::Kernel(k + fraction) + resample::Kernel(k - fraction);
    return sum;
}

TEST(ResampleKernel, TableMatchesTheFixedEntriesAndGains)
{
    const double* t = resample::KernelTable();
    // Entries lie 1/128 of a sample apart: index 128 is distance 1 and index 2304 is distance 18,
    // the outermost whole tap.
    EXPECT_EQ(t[0], 0.8314723729548406);
    EXPECT_EQ(t[2463], 0.0);
    EXPECT_NEAR(t[128] / 0.1586992324220288, 1.0, 4e-5);
    EXPECT_NEAR(t[256] / -0.13174368939679199, 1.0, 4e-5);
    EXPECT_NEAR(t[2304] / 4.721331043794107e-06, 1.0, 4e-3);
    const double fc = resample::Cutoff;
    const struct {
        double t, w;
    } windows[] = {{4, 0.8114}, {8, 0.4213}, {12, 0.1257}, {16, 0.0153}};
    for (const auto& w : windows) {
        // Dividing an entry by the bare sinc at the same distance leaves the window factor: t = 4
        // reads entry 512, which should leave 0.8114.
        const double x = M_PI * fc * w.t;
        EXPECT_NEAR(t[int(w.t * 128)] / (fc * std::sin(x) / x), w.w, 3e-4) << w.t;
    }
    EXPECT_NEAR(TapSum(0.0), 1.0000126, 5e-6);
    EXPECT_NEAR(TapSum(0.5), 1.0000194, 5e-6);
}

// The rule's sum, tap by tap in the order the rule writes it, and the sum of the magnitudes of
// its terms. The kernels sum in another fixed order: their floats lie within one unit in the
// last place of the rule's, plus the double rounding of the terms.
struct RuleSum {
    double sum = 0, magnitude = 0;
};

// window[w - base] is input sample w.
RuleSum RuleOutput(const float* window, int64_t base, double position)
{
    // The reads run from x[n - 18] to x[n + 18], so the window must reach 18 samples to both
    // sides. With base 4982, position 5000.25 gives n = 18 and f = 0.25, and the lowest read is
    // x[0].
    const double whole = std::floor(position);
    const double f = position - whole;
    const int64_t n = int64_t(whole) - base;
    const float* x = window;
    RuleSum r;
    auto add = [&](double term) {
        r.sum += term;
        r.magnitude += std::fabs(term);
    };
    add(resample::Kernel(f) * x[n]);
    for (int k = 1; k <= 18; ++k) {
        add(resample::Kernel(k + f) * x[n - k]);
        add(resample::Kernel(k - f) * x[n + k]);
    }
    return r;
}

// The unit is the gap from the expected float to its neighbour away from zero, for either sign. An
// expected 0 has a gap of 0, so only the magnitude term is left, and with the default magnitude
// the value must match exactly.
void ExpectWithinOneUlp(float value, double rule, const char* what, int index, double magnitude = 0)
{
    const float expected = float(rule);
    const double ulp = std::fabs(double(std::nextafter(expected, 2 * expected)) - double(expected));
    // The magnitude term covers cancellation: terms near 1e30 of opposite sign can leave a small
    // sum whose double rounding error exceeds one float unit.
    EXPECT_LE(std::fabs(double(value) - double(expected)), ulp * 1.0001 + magnitude * 1e-14)
        << what << " " << index << ": " << value << " against " << expected;
}

TEST(ResampleWindow, FormsAgreeBitForBitAndFollowTheRule)
{
    EXPECT_KERNEL_FORMS(ResampleWindow, &ResampleWindowBaseline, &ResampleWindowAvx2, &ResampleWindowAvx2);
    // A window of 18 history samples, 1024 block samples and 19 of look-ahead, as the resampler
    // keeps it, with edge values among seeded ones.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> window(18 + 1024 + 19);
    for (float& v : window)
        v = uniform(random);
    window[40] = 1e30f;
    window[41] = -1e30f;
    window[300] = 1e-40f;
    window[500] = 0.0f;
    const int64_t base = 5000 - 18;  // window[0] is input sample 4982
    // The starts include a fraction of exactly 1/128, one table step, and the largest double below
    // 5001, whose fraction is just under 1. The smallest step, 1/3, needs about 3069 outputs, so
    // the capacity of 4096 does not cut a full run short.
    const struct {
        double start, step;
    } runs[] = {
        {5000.0, 48000.0 / 44100},
        {5000.0, 44100.0 / 48000},
        {5000.25, 2.0},
        {5000.0, 0.5},
        {5000.0 + 1.0 / 128, 1.0},
        {std::nextafter(5001.0, 0.0), 1.0 / 3},
        {5000.0078125, 0.999},
    };
    const double end = 5000.0 + 1024;
    for (const auto& run : runs) {
        std::vector<float> baseline(4096), avx2(4096);
        double atBaseline = run.start, atAvx2 = run.start;
        const int32_t count = ResampleWindowBaseline(&resample::GetPhaseTable(), window.data(), base, &atBaseline,
                                                     run.step, end, baseline.data(), 4096);
        // Every position below the end, and only those.
        EXPECT_NEAR(count, (end - run.start) / run.step, 1.0) << run.step;
        // The kernel advances the position it gets by pointer and must stop at the first one at or
        // beyond the end, not a step later.
        EXPECT_GE(atBaseline, end);
        EXPECT_LT(atBaseline - run.step, end);
        // The reference position grows by repeated addition, and seventh is its value after seven
        // steps. The limited run must return exactly that double, so a kernel computing start + i
        // * step could fail through rounding.
        double position = run.start, seventh = 0;
        for (int32_t i = 0; i < count; ++i, position += run.step) {
            const RuleSum rule = RuleOutput(window.data(), base, position);
            ExpectWithinOneUlp(baseline[size_t(i)], rule.sum, "baseline", i, rule.magnitude);
            if (i == 6)
                seventh = position + run.step;
        }
        // The count limit ends the run early.
        double limited = run.start;
        EXPECT_EQ(ResampleWindowBaseline(&resample::GetPhaseTable(), window.data(), base, &limited, run.step, end,
                                         avx2.data(), 7),
                  7);
        EXPECT_EQ(limited, seventh);
        if (!kernelselecttest::HasAvx2Forms())
            continue;
        EXPECT_EQ(ResampleWindowAvx2(&resample::GetPhaseTable(), window.data(), base, &atAvx2, run.step, end,
                                     avx2.data(), 4096),
                  count);
        EXPECT_EQ(atAvx2, atBaseline);
        EXPECT_EQ(std::memcmp(avx2.data(), baseline.data(), sizeof(float) * size_t(count)), 0) << run.step;
    }
}

// The channel number shifts the sine's phase, so swapped channels show. seedScale changes the
// sine's frequency only.
void Fill(YSampleBuffer& b, int channels, int frames, double seedScale)
{
    b.SetSize(channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            b.GetChannel(c)[i] = float(std::sin(i * 0.05 * seedScale + c) * 0.7 + std::cos(i * 0.31) * 0.2);
}

// One zero must stand before the first frame and three after the last. The places follow the
// current frame count, so call this after the operation under test.
void ExpectGuards(const YSampleBuffer& b)
{
    for (int c = 0; c < b.channels; ++c) {
        const float* s = b.GetChannel(c);
        EXPECT_EQ(s[-1], 0.0f);
        EXPECT_EQ(s[b.frames], 0.0f);
        EXPECT_EQ(s[b.frames + 1], 0.0f);
        EXPECT_EQ(s[b.frames + 2], 0.0f);
    }
}

TEST(Resample, HighQualityIsTheFilteredInputAroundEachPosition)
{
    YSampleBuffer b;
    Fill(b, 1, 1000, 1.0);
    std::vector<float> input(b.GetChannel(0), b.GetChannel(0) + 1000);
    b.Resample(500, {.highQuality = true, .level = false});
    ASSERT_EQ(b.frames, 500);
    for (int j = 0; j < 500; ++j) {
        // Halving the count puts output j at input position 2j, where the fraction is 0 and both
        // sides use equal distances. The kernel is not widened for the lower rate, and input
        // outside 0 … 999 counts as silence.
        const int n = 2 * j;
        auto x = [&](int i) { return i >= 0 && i < 1000 ? double(input[size_t(i)]) : 0.0; };
        double sum = resample::Kernel(0) * x(n);
        for (int k = 1; k <= 18; ++k)
            sum += resample::Kernel(k) * x(n - k) + resample::Kernel(k) * x(n + k);
        ExpectWithinOneUlp(b.GetChannel(0)[j], sum, "output", j);
    }
    ExpectGuards(b);

    // A constant: the tap sums away from the ends, lower values near them.
    YSampleBuffer ones;
    ones.Configure(1, 48000.0, 3000, false);
    for (int i = 0; i < 3000; ++i)
        ones.GetChannel(0)[i] = 1.0f;
    ones.Resample(6000, {.highQuality = true, .level = false});  // fractions 0 and 0.5 alternate
    ExpectWithinOneUlp(ones.GetChannel(0)[3000], TapSum(0.0), "fraction 0", 3000);
    ExpectWithinOneUlp(ones.GetChannel(0)[3001], TapSum(0.5), "fraction 0.5", 3001);
    // At output 0 the 18 taps before the start meet silence, which leaves about (1 + 0.83) / 2 =
    // 0.92. Output 5999 stands at 2999.5 and loses about half the sum.
    EXPECT_LT(ones.GetChannel(0)[0], 0.95f);
    EXPECT_LT(ones.GetChannel(0)[5999], 0.95f);
}

TEST(Resample, LevelNameChunksAndUnchangedFields)
{
    for (bool highQuality : {true, false}) {
        YSampleBuffer plain;
        Fill(plain, 2, 4, 3.0);
        YSampleBuffer leveled;
        Fill(leveled, 2, 4, 3.0);
        leveled.name = "kept?";
        leveled.sampleRate = 22050.0;
        leveled.bitsPerSample = 16;
        leveled.SetCustomChunks(new CustomChunks());
        plain.Resample(8, {.highQuality = highQuality, .level = false});
        leveled.Resample(8, {.highQuality = highQuality, .level = true});
        EXPECT_TRUE(leveled.name.IsEmpty());
        EXPECT_EQ(leveled.customChunks, nullptr);
        EXPECT_EQ(leveled.sampleRate, 22050.0);
        EXPECT_EQ(leveled.bitsPerSample, 16);
        // Going from 4 to 8 frames, level halves the samples. Multiplying by 0.5 is exact here, so
        // equality can be demanded.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(leveled.GetChannel(c)[i], plain.GetChannel(c)[i] * 0.5f) << highQuality;
        ExpectGuards(leveled);
    }
    YSampleBuffer same;
    Fill(same, 1, 10, 1.0);
    same.name = "stays";
    same.Resample(10, {.highQuality = true, .level = true});
    EXPECT_EQ(same.name.ToUTF8StdString(), "stays");
}

TEST(Resample, OwnedBuffersAndViewsHandOverTheirBlocks)
{
    YSampleBuffer owner;
    Fill(owner, 2, 300, 1.0);
    owner.Resample(200, {.highQuality = true, .level = false});
    owner.Resample(450, {.highQuality = false, .level = false});
    EXPECT_FALSE(owner.borrowed);
    ExpectGuards(owner);
    YSampleBuffer view;
    // Resampling a view must give it storage of its own, so borrowed turns false, and the owner's
    // guards are checked again afterwards.
    view.SetViewOf(owner, 100, 10);
    view.Resample(64, {.highQuality = true, .level = false});
    EXPECT_FALSE(view.borrowed);
    view.Resample(128, {.highQuality = false, .level = false});
    EXPECT_EQ(view.frames, 128);
    ExpectGuards(view);
    ExpectGuards(owner);
    // Growing an empty buffer gives zeros.
    YSampleBuffer empty;
    empty.SetSize(1, 0);
    empty.Resample(16, {.highQuality = true, .level = false});
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(empty.GetChannel(0)[i], 0.0f);
}

// The values depend on the source position alone, so a wrong start or step shows in the output as
// well as in the recorded calls.
class RecordingRamp : public GainCurve {
public:
    void Render(float* block, double start, double step, int32_t count) const override
    {
        calls.push_back({start, count});
        for (int32_t i = 0; i < count; ++i)
            block[i] = float(0.001 * (start + i * step));
    }
    struct Call {
        double start;
        int32_t count;
    };
    mutable std::vector<Call> calls;
};

TEST(RenderResampled, StartBeforeTheSourceEndAndBlocks)
{
    YSampleBuffer source;
    Fill(source, 1, 100, 1.0);
    YSampleBuffer d;
    d.Configure(1, 48000.0, 10, false);
    for (int i = 0; i < 10; ++i)
        d.GetChannel(0)[i] = 9.0f;
    // Frames 0 to 2 stand at -2.5, -1.5 and -0.5, before the source, and become zeros; frame 3 is
    // the first interpolated one, at 0.5. The return value is where a following call would go on:
    // -2.5 + 10 * 1.0 = 7.5.
    const double next = d.RenderResampled(0, 10, source, -2.5, 1.0, 1.0f, 0.0f, 1.0f, nullptr, false);
    EXPECT_EQ(d.GetChannel(0)[0], 0.0f);
    EXPECT_EQ(d.GetChannel(0)[2], 0.0f);
    float expected[7];
    CubicInterpolateBuffer(expected, 7, source.GetChannel(0), 98, 0.5, 1.0);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(d.GetChannel(0)[3 + i], expected[i]) << i;
    EXPECT_EQ(next, 7.5);

    // Past the end of the source: zeros when writing, unchanged when adding.
    for (bool add : {false, true}) {
        for (int i = 0; i < 10; ++i)
            d.GetChannel(0)[i] = 9.0f;
        d.RenderResampled(0, 10, source, 95.0, 1.0, 1.0f, 0.0f, 1.0f, nullptr, add);
        // Frame 4 stands at 95 + 4 = 99, the last source sample, and already counts as past the
        // end.
        for (int i = 4; i < 10; ++i)
            EXPECT_EQ(d.GetChannel(0)[i], add ? 9.0f : 0.0f) << i;
    }

    // 3000 frames go as 1024, 1024 and 952 with one position; the curve multiplies the frames.
    YSampleBuffer longSource;
    Fill(longSource, 1, 5000, 0.3);
    YSampleBuffer out;
    out.Configure(1, 48000.0, 3000, false);
    RecordingRamp ramp;
    // The curve receives source positions, not destination frames: the second block starts at 10 +
    // 1024 * 1.25 = 1290. These products are exact in double, so the starts can be compared for
    // equality.
    out.RenderResampled(0, 3000, longSource, 10.0, 1.25, 2.0f, 0.0f, 1.0f, &ramp, false);
    ASSERT_EQ(ramp.calls.size(), 3u);
    EXPECT_EQ(ramp.calls[0].count, 1024);
    EXPECT_EQ(ramp.calls[1].count, 1024);
    EXPECT_EQ(ramp.calls[2].count, 952);
    EXPECT_EQ(ramp.calls[1].start, 10.0 + 1024 * 1.25);
    EXPECT_EQ(ramp.calls[2].start, 10.0 + 2048 * 1.25);
    float first[4];
    CubicInterpolateBuffer(first, 4, longSource.GetChannel(0), 4998, 10.0, 1.25);
    // The curve value is multiplied by the gain before it meets the sample; another grouping could
    // round differently and break the equality.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out.GetChannel(0)[i], first[i] * (float(0.001 * (10.0 + i * 1.25)) * 2.0f)) << i;
}

TEST(RenderResampled, DestinationOffsets)
{
    // Whole positions: each frame is a source sample, so where a frame lands shows the position.
    YSampleBuffer source;
    Fill(source, 1, 100, 1.0);
    const float* s = source.GetChannel(0);
    struct Case {
        const char* name;
        // A negative offset drops leading frames but still advances the source: at -3, destination
        // frame 0 gets frame 3, which is s[5 + 2 * 3] = s[11].
        int32_t offset;
        int32_t first, written;  // the destination frames written
        int32_t from;            // the frame of the 8 that the first of them is
    };
    // 8 frames from position 5 in steps of 2 into 10 destination frames.
    const Case cases[] = {
        {"skips the frames before 0", -3, 0, 5, 3},
        {"all before 0", -20, 0, 0, 0},
        {"inside", 1, 1, 8, 0},
        {"cut at the end", 7, 7, 3, 0},
        {"beyond the end", 12, 0, 0, 0},
    };
    for (const Case& c : cases) {
        YSampleBuffer d;
        d.Configure(1, 48000.0, 10, false);
        for (int i = 0; i < 10; ++i)
            d.GetChannel(0)[i] = 9.0f;
        // The position after the 8 frames, however many of them had room.
        EXPECT_EQ(d.RenderResampled(c.offset, 8, source, 5.0, 2.0, 1.0f, 0.0f, 1.0f, nullptr, false), 21.0) << c.name;
        for (int i = 0; i < 10; ++i) {
            const bool written = i >= c.first && i < c.first + c.written;
            EXPECT_EQ(d.GetChannel(0)[i], written ? s[5 + 2 * (c.from + i - c.first)] : 9.0f) << c.name << " " << i;
        }
        ExpectGuards(d);
    }
}

TEST(RenderResampled, PanWidthAndChannelMapping)
{
    YSampleBuffer stereo;
    Fill(stereo, 2, 200, 1.0);
    YSampleBuffer d;
    d.Configure(2, 48000.0, 50, true);
    d.RenderResampled(0, 50, stereo, 3.0, 0.75, 0.8f, 0.5f, 0.3f, nullptr, false);
    float l[50], r[50], wantL[50], wantR[50];
    CubicInterpolateBuffer(l, 50, stereo.GetChannel(0), 198, 3.0, 0.75);
    CubicInterpolateBuffer(r, 50, stereo.GetChannel(1), 198, 3.0, 0.75);
    PanStereo(wantL, wantR, l, r, 50, 0.8f, 0.5f, 0.3f, false, nullptr);
    EXPECT_EQ(std::memcmp(d.GetChannel(0), wantL, sizeof(wantL)), 0);
    EXPECT_EQ(std::memcmp(d.GetChannel(1), wantR, sizeof(wantR)), 0);

    // A mono source feeds both channels; more destination channels cycle the source's.
    YSampleBuffer mono;
    Fill(mono, 1, 200, 2.0);
    YSampleBuffer three;
    three.Configure(3, 48000.0, 20, true);
    three.RenderResampled(0, 20, stereo, 1.0, 1.0, 1.0f, 0.0f, 1.0f, nullptr, false);
    EXPECT_EQ(std::memcmp(three.GetChannel(2), three.GetChannel(0), sizeof(float) * 20), 0);
    YSampleBuffer two;
    two.Configure(2, 48000.0, 20, true);
    // This call adds, yet the expected value is half of source sample 1 alone, so the destination
    // has to start as zeros.
    two.RenderResampled(0, 20, mono, 1.0, 1.0, 0.5f, 0.0f, 1.0f, nullptr, true);
    EXPECT_EQ(std::memcmp(two.GetChannel(1), two.GetChannel(0), sizeof(float) * 20), 0);
    EXPECT_EQ(two.GetChannel(0)[0], mono.GetChannel(0)[1] * 0.5f);
}

}  // namespace
