#include "platform/LazyLibraries.h"

#include <gtest/gtest.h>

#include <fftw3.h>
#include <fontconfig/fontconfig.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifdef QUARRIO_LAZY_LIBRARIES
extern "C" LazyLibraryStub quarrio_lazy_libfontconfig_so_1_stub;
extern "C" LazyLibraryStub quarrio_lazy_libfftw3f_so_3_stub;
#endif

namespace {

bool Mapped(const std::string& soname)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/" + soname) != std::string::npos)
            return true;
    return false;
}

}  // namespace

// The library is not mapped until a first call, which several threads may make at once; the
// calls arrive with every argument as given: variadic ones with a double (the vector count in
// %al), and twelve arguments, six of them on the stack.
TEST(LazyLibraries, TheFirstCallLoadsTheLibraryAndPassesEveryArgument)
{
#ifndef QUARRIO_LAZY_LIBRARIES
    GTEST_SKIP() << "the build links every library at start (QUARRIO_LAZY_LIBRARIES is off)";
#else
    ASSERT_FALSE(Mapped("libfontconfig.so.1"));
    ASSERT_FALSE(IsLazyLibraryLoaded(quarrio_lazy_libfontconfig_so_1_stub));
    std::atomic<int> waiting{8};
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            --waiting;
            while (waiting.load() > 0) {
            }
            const double size = 10.5 + i;
            FcPattern* pattern = FcPatternBuild(nullptr, FC_SIZE, FcTypeDouble, size, FC_FAMILY, FcTypeString,
                                                reinterpret_cast<const FcChar8*>("Probe"), static_cast<char*>(nullptr));
            double read = 0;
            FcChar8* family = nullptr;
            if (pattern != nullptr && FcPatternGetDouble(pattern, FC_SIZE, 0, &read) == FcResultMatch &&
                FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch && read == size &&
                std::string(reinterpret_cast<const char*>(family)) == "Probe")
                ++good;
            FcPatternDestroy(pattern);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(good.load(), 8);
    EXPECT_TRUE(IsLazyLibraryLoaded(quarrio_lazy_libfontconfig_so_1_stub));
    EXPECT_TRUE(Mapped("libfontconfig.so.1"));

    ASSERT_FALSE(IsLazyLibraryLoaded(quarrio_lazy_libfftw3f_so_3_stub));
    // Two real transforms of 8 samples each, laid out with strides: an impulse and a constant.
    const int n = 8;
    float* in = fftwf_alloc_real(2 * n);
    fftwf_complex* out = fftwf_alloc_complex(2 * (n / 2 + 1));
    fftwf_plan plan = fftwf_plan_many_dft_r2c(1, &n, 2, in, nullptr, 1, n, out, nullptr, 1, n / 2 + 1, FFTW_ESTIMATE);
    ASSERT_NE(plan, nullptr);
    for (int i = 0; i < n; ++i) {
        in[i] = i == 0 ? 1.0f : 0.0f;
        in[n + i] = 2.0f;
    }
    fftwf_execute(plan);
    for (int k = 0; k <= n / 2; ++k) {
        EXPECT_NEAR(out[k][0], 1.0f, 1e-5) << k;
        EXPECT_NEAR(out[n / 2 + 1 + k][0], k == 0 ? 16.0f : 0.0f, 1e-5) << k;
    }
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
    EXPECT_TRUE(IsLazyLibraryLoaded(quarrio_lazy_libfftw3f_so_3_stub));
#endif
}
