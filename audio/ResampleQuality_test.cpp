// The high-quality resampler on a 10 s logarithmic sweep (20 Hz to 0.95 × the source's Nyquist,
// amplitude 0.5) against the exact sweep at the new positions, beside libsoxr (SOXR_HQ, one
// thread): per third octave of the sweep's frequency, the error while the sweep lies below the
// lower Nyquist frequency and the level of what comes out while it lies above the new one
// (alias), both in dB against the sweep's level. Ours must reach −60 dB where the sweep is
// below 0.6 × the lower Nyquist; the table is printed for both.

#include <gtest/gtest.h>
#include <soxr.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "audio/YSampleBuffer.h"

namespace {

struct Sweep {
    double rate, f0, f1, seconds;
    double Frequency(double t) const { return f0 * std::exp(t / seconds * std::log(f1 / f0)); }
    double Value(double t) const
    {
        const double k = std::log(f1 / f0) / seconds;
        return 0.5 * std::sin(2 * M_PI * f0 * (std::exp(k * t) - 1) / k);
    }
};

struct Band {
    double error = 0, alias = 0;
    int errorCount = 0, aliasCount = 0;
};

// Third-octave band index of a frequency.
int BandOf(double f)
{
    return int(std::floor(3 * std::log2(f / 20.0)));
}

std::map<int, Band> Measure(const Sweep& sweep, const std::vector<float>& out, double newRate, double limit)
{
    std::map<int, Band> bands;
    const double newNyquist = newRate / 2;
    for (size_t j = 0; j < out.size(); ++j) {
        const double t = double(j) / newRate;
        const double f = sweep.Frequency(t);
        Band& b = bands[BandOf(f)];
        if (f < limit) {
            const double d = out[j] - sweep.Value(t);
            b.error += d * d;
            ++b.errorCount;
        } else if (f > newNyquist) {
            b.alias += double(out[j]) * out[j];
            ++b.aliasCount;
        }
    }
    return bands;
}

double Db(double sumSquares, int count)
{
    const double signal = 0.125;  // mean square of a 0.5 sine
    return count == 0 ? NAN : 10 * std::log10(std::fmax(sumSquares / count, 1e-30) / signal);
}

TEST(ResampleQuality, SweepAgainstSoxr)
{
    const struct {
        double from, to;
    } ratios[] = {{48000, 44100}, {44100, 48000}, {48000, 96000}, {48000, 24000}};
    for (const auto& r : ratios) {
        const Sweep sweep{r.from, 20.0, 0.95 * r.from / 2, 10.0};
        const int frames = int(r.from * sweep.seconds);
        const int newFrames = int(std::lround(frames * r.to / r.from));
        YSampleBuffer buffer;
        buffer.Configure(1, r.from, frames, false);
        for (int i = 0; i < frames; ++i)
            buffer.GetChannel(0)[i] = float(sweep.Value(i / r.from));
        std::vector<float> input(buffer.GetChannel(0), buffer.GetChannel(0) + frames);
        buffer.Resample(newFrames, {.highQuality = true, .level = false});
        std::vector<float> ours(buffer.GetChannel(0), buffer.GetChannel(0) + newFrames);

        std::vector<float> theirs(static_cast<size_t>(newFrames));
        size_t done = 0;
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        ASSERT_EQ(soxr_oneshot(r.from, r.to, 1, input.data(), input.size(), nullptr, theirs.data(), theirs.size(),
                               &done, &io, &quality, &runtime),
                  nullptr);
        theirs.resize(done);

        const double lowerNyquist = std::fmin(r.from, r.to) / 2;
        const std::map<int, Band> a = Measure(sweep, ours, r.to, lowerNyquist);
        const std::map<int, Band> b = Measure(sweep, theirs, r.to, lowerNyquist);
        std::printf("%g -> %g Hz: third octave from, error ours / soxr dB, alias ours / soxr dB\n", r.from, r.to);
        for (const auto& [band, ba] : a) {
            const Band bb = b.count(band) ? b.at(band) : Band{};
            std::printf("  %8.0f Hz  %7.1f %7.1f   %7.1f %7.1f\n", 20.0 * std::exp2(band / 3.0),
                        Db(ba.error, ba.errorCount), Db(bb.error, bb.errorCount), Db(ba.alias, ba.aliasCount),
                        Db(bb.alias, bb.aliasCount));
        }
        // The check: every band that lies wholly below 0.6 × the lower Nyquist.
        for (const auto& [band, ba] : a) {
            if (20.0 * std::exp2((band + 1) / 3.0) > 0.6 * lowerNyquist || ba.errorCount == 0)
                continue;
            EXPECT_LT(Db(ba.error, ba.errorCount), -60.0) << r.from << " -> " << r.to << " band " << band;
        }
    }
}

}  // namespace
