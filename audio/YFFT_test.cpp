/*
 * Checks the transform against a directly summed double precision DFT, then its inverse, its
 * bins-only inverse and its use from several threads, and finally the signal windows. Inputs come
 * from a seeded generator, so a spectrum can be made again anywhere and compared bit for bit.
 * Where rounding differs between the two calculations a tolerance is used instead.
 */
#include "audio/YFFT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "audio/SignalWindow.h"
#include "core/AlignedArray.h"
#include "core/YException.h"

namespace {

// A fixed integer sequence that wraps modulo 2^32, so equal arguments give equal samples on every
// run. The top 24 bits divided by 2^23, less 1, give values from -1 up to just below 1, which a
// float holds exactly.
std::vector<float> Samples(int n, int seed)
{
    std::vector<float> v(static_cast<size_t>(n));
    uint32_t s = uint32_t(seed) * 2654435761u + 7;
    for (float& x : v) {
        s = s * 1664525u + 1013904223u;
        x = float(double(s >> 8) / 8388608.0 - 1.0);
    }
    return v;
}

struct AlignedFloats {
    // The eight spare floats leave room for tests that start one float into the buffer.
    explicit AlignedFloats(int n) : data(static_cast<float*>(AlignedAllocate(sizeof(float) * size_t(n + 8)))) {}
    ~AlignedFloats() { AlignedFree(data); }
    float* data;
};

// The packed spectrum of Samples(n, seed), transformed in an aligned buffer by a new YFFT.
std::vector<float> SpectrumOfSamples(int n, int seed)
{
    const std::vector<float> x = Samples(n, seed);
    AlignedFloats buffer(n);
    std::memcpy(buffer.data, x.data(), sizeof(float) * size_t(n));
    YFFT fft;
    fft.SetSize(n);
    fft.Forward(buffer.data);
    return std::vector<float>(buffer.data, buffer.data + n);
}

// Compares bytes and not values, so 0.0 and -0.0 count as different and any change in rounding
// shows.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(float) * a.size()) == 0;
}

TEST(YFFT, PackedLayoutMatchesADoubleDft)
{
    // At n = 2 the loop over the inner bins is empty and only DC and Nyquist are compared.
    for (int n = 2; n <= 4096; n *= 2) {
        const std::vector<float> x = Samples(n, n);
        const std::vector<float> spectrum = SpectrumOfSamples(n, n);
        std::vector<double> re(size_t(n / 2 + 1)), im(size_t(n / 2 + 1));
        double peak = 0;
        for (int k = 0; k <= n / 2; ++k) {
            for (int i = 0; i < n; ++i) {
                // The negative angle fixes the sign convention of the forward transform; a
                // positive one would flip the sign of each imaginary part.
                const double a = -2 * M_PI * double(k) * i / n;
                re[size_t(k)] += x[size_t(i)] * std::cos(a);
                im[size_t(k)] += x[size_t(i)] * std::sin(a);
            }
            peak = std::fmax(peak, std::hypot(re[size_t(k)], im[size_t(k)]));
        }
        // Scaled by the largest bin, since the rounding error of a small bin comes from the whole
        // input and not from its own size.
        const double tolerance = 1e-5 * peak;
        EXPECT_NEAR(spectrum[0], re[0], tolerance) << n;
        // The second slot holds the real part of bin n / 2. Both it and DC have no imaginary part
        // for real input, which is how n floats can hold n / 2 + 1 bins.
        EXPECT_NEAR(spectrum[1], re[size_t(n / 2)], tolerance) << n;
        for (int k = 1; k < n / 2; ++k) {
            ASSERT_NEAR(spectrum[size_t(2 * k)], re[size_t(k)], tolerance) << n << " " << k;
            ASSERT_NEAR(spectrum[size_t(2 * k + 1)], im[size_t(k)], tolerance) << n << " " << k;
        }
    }
}

TEST(YFFT, InverseRestoresTheInputAlignedOrNot)
{
    for (int n : {2, 16, 1024}) {
        const std::vector<float> x = Samples(n, 3);
        for (bool divide : {true, false})
            for (int shift : {0, 1}) {
                AlignedFloats buffer(n);
                // A shift of 1 moves the data four bytes off the aligned start.
                float* data = buffer.data + shift;
                std::memcpy(data, x.data(), sizeof(float) * size_t(n));
                YFFT fft;
                fft.divideInverse = divide;
                fft.SetSize(n);
                fft.Forward(data);
                if (shift == 1) {
                    // The unaligned input gives the aligned input's spectrum.
                    AlignedFloats aligned(n);
                    std::memcpy(aligned.data, x.data(), sizeof(float) * size_t(n));
                    fft.Forward(aligned.data);
                    ASSERT_EQ(std::memcmp(aligned.data, data, sizeof(float) * size_t(n)), 0);
                }
                fft.Inverse(data);
                // Without the division the round trip returns n times the input, 1024 times for
                // the largest size; the tolerance grows with n as well.
                for (int i = 0; i < n; ++i)
                    ASSERT_NEAR(data[i], x[size_t(i)] * (divide ? 1.0f : float(n)), 1e-5 * n) << n;
            }
    }
    YFFT same;
    same.SetSize(64);
    void* work = same.work;
    // Asking for the current size must return early and leave the work buffer in place.
    same.SetSize(64);
    EXPECT_EQ(same.work, work);
    YFFT tiny;
    // A size of 1 gets no plan, so Forward leaves the value as it was.
    tiny.SetSize(1);
    float one = 5.0f;
    tiny.Forward(&one);
    EXPECT_EQ(one, 5.0f);
}

TEST(YFFT, InverseOfBinsEqualsTheInverseOfTheirPackedSpectrum)
{
    for (int n : {4, 64, 8192})
        for (int count : {0, 1, 5, n / 2 - 1, n / 2 + 3})
            for (int shift : {0, 1}) {
                YFFT fft;
                fft.SetSize(n);
                // n / 2 + 3 asks for more bins than exist. For n = 64 that is 35, of which 31 are
                // used, and the reference spectrum must stop at the same bin.
                const int used = std::min(count, n / 2 - 1);
                // At least one pair is made even for a count of 0, so the pointer passed on refers
                // to real storage.
                const std::vector<float> bins = Samples(2 * std::max(count, 1), n + count);
                AlignedFloats packed(n);
                std::memset(packed.data, 0, sizeof(float) * size_t(n));
                std::memcpy(packed.data + 2, bins.data(), sizeof(float) * 2 * size_t(used));
                // A work buffer left dirty by an earlier transform must not leak into the result.
                void* work = AlignedAllocate(size_t(fft.workSize));
                std::memset(work, 0x5A, size_t(fft.workSize));
                fft.InverseUndivided(packed.data, work);
                AlignedFloats out(n);
                // Filled again because the first inverse has used the buffer; both calls have to
                // start from the same dirty state.
                std::memset(work, 0x5A, size_t(fft.workSize));
                fft.InverseBinsUndivided(bins.data(), count, out.data + shift, work);
                AlignedFree(work);
                ASSERT_EQ(std::memcmp(packed.data, out.data + shift, sizeof(float) * size_t(n)), 0)
                    << n << " " << count << " " << shift;
            }
    // Without a set-up the packed spectrum stands untransformed.
    YFFT none;
    // Set by hand without SetSize, which gives a size but no plan and so reaches the fallback
    // branch.
    none.size = 8;
    const float bins[4] = {1, 2, 3, 4};
    float out[8];
    // The nines show up in the comparison if a slot is left unwritten.
    std::fill(out, out + 8, 9.0f);
    none.InverseBinsUndivided(bins, 2, out, nullptr);
    // Slots 0 and 1 are zero for DC and Nyquist, then come bins 1 and 2, then the unused bin 3.
    const float expected[8] = {0, 0, 1, 2, 3, 4, 0, 0};
    EXPECT_EQ(std::memcmp(out, expected, sizeof out), 0);
}

TEST(YFFT, ThreadsMakingAndRunningTransformsMatchOneThread)
{
    std::vector<std::vector<float>> expected;
    // The results for orders 4 to 16, that is 16 to 65536 points, are made on one thread first and
    // stored at index order - 4.
    for (int order = 4; order <= 16; ++order)
        expected.push_back(SpectrumOfSamples(1 << order, order));
    std::vector<std::thread> threads;
    // One counter per thread, so none is written by two threads and no lock is needed.
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int pass = 0; pass < 2; ++pass)
                for (int order = 16; order >= 4; --order)
                    if (!SameBits(SpectrumOfSamples(1 << order, order), expected[size_t(order - 4)]))
                        ++mismatches[size_t(t)];
        });
    // The counters may be read only after all threads have been joined.
    for (std::thread& t : threads)
        t.join();
    for (int m : mismatches)
        EXPECT_EQ(m, 0);
}

TEST(SignalWindow, TypesSizesAndCaching)
{
    SignalWindow w;
    // Three Hann points are 0, 1 and 0, so the sum is exactly 1.
    w.Build(3, SignalWindow::Hann, false);
    EXPECT_EQ(w.data[0], 0.0f);
    EXPECT_EQ(w.data[1], 1.0f);
    EXPECT_EQ(w.data[2], 0.0f);
    EXPECT_EQ(w.sum, 1.0f);
    // At two points these formulas would put both samples at the zero ends of the curve; the
    // window is all ones instead.
    for (int type : {SignalWindow::Hann, SignalWindow::Blackman, SignalWindow::Bartlett}) {
        w.Build(2, type, false);
        EXPECT_EQ(w.data[0], 1.0f);
        EXPECT_EQ(w.data[1], 1.0f);
    }
    w.Build(5, SignalWindow::Hamming, false);
    EXPECT_EQ(w.data[0], float(0.53836 - 0.46164));
    w.Build(5, SignalWindow::Bartlett, false);
    EXPECT_EQ(w.data[2], 1.0f);
    EXPECT_EQ(w.data[1], 0.5f);
    w.Build(5, SignalWindow::Sinc, false);
    EXPECT_EQ(w.data[2], 1.0f);
    // The argument runs from -1 at the first sample to 0 in the middle, where the value is 1.
    EXPECT_EQ(w.data[0], float(std::sin(-1.0) / -1.0));
    w.Build(9, SignalWindow::Gaussian, false);
    EXPECT_EQ(w.data[4], 1.0f);
    // By Kaiser's rule an attenuation below 21 dB gives a beta of 0, which makes the window flat.
    w.kaiserAttenuation = 20;
    w.Build(16, SignalWindow::Kaiser, false);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(w.data[k], 1.0f);
    w.kaiserAttenuation = 170;
    w.Build(16, SignalWindow::Kaiser, false);
    // The rule for high attenuation is 0.1102 * (A - 8.7), here with A = 170.
    const double beta = 0.1102 * 161.3;
    EXPECT_EQ(w.data[8], 1.0f);
    // Sample 4 lies 4 before the centre at 8, so the root is taken of 1 - 4 * 16 / 256 = 0.75.
    EXPECT_EQ(w.data[4], float(BesselI0(beta * std::sqrt(1.0 - 4.0 * 16 / 256.0)) / BesselI0(beta)));
    // Complement: the window and its copy shifted by N/2 sum to 1.
    w.Build(8, SignalWindow::Hann, true);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(w.data[k] + w.data[k + 4], 1.0f);
    // Set computes once; a new complement flag alone is ignored.
    SignalWindow cached;
    cached.Set(64, SignalWindow::Blackman, false);
    // A marker that survives only as long as the window is not computed again.
    cached.data[0] = 42.0f;
    cached.Set(64, SignalWindow::Blackman, true);
    EXPECT_EQ(cached.data[0], 42.0f);
    cached.Set(32, SignalWindow::Blackman, false);
    EXPECT_NE(cached.data[0], 42.0f);
    try {
        cached.Build(10, 9, false);
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(e.message.ToUTF8StdString(), "Unknown signal window type.");
    }
    // The failed build leaves the sum at 0 and not at that of the earlier window.
    EXPECT_EQ(cached.sum, 0.0f);
    cached.Build(0, 9, false);  // size 0 returns before the type check
    // BesselI0 by its series.
    EXPECT_EQ(BesselI0(0.0), 1.0);
    EXPECT_NEAR(BesselI0(1.0), 1.2660658777520082, 1e-8);
}

}  // namespace
