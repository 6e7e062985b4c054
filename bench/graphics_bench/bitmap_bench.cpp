// Bilinear enlargement of an opaque 1024 x 768 image to 1600 x 1200: our resampling against
// pixman's bilinear scaling composite (source operator, pad repeat) into the same target size.

#include <benchmark/benchmark.h>

#include <pixman.h>

#include <cstdint>
#include <random>
#include <vector>

#include "graphics/bitmaps/YBitmap.h"

namespace {

constexpr int SourceWidth = 1024, SourceHeight = 768;
constexpr int TargetWidth = 1600, TargetHeight = 1200;

// A photograph-like opaque pattern: smooth gradients with some noise.
const YBitmap& Source()
{
    // Built on the first call and shared by both benchmarks. Each calls Source before its loop, so
    // making the image is not timed, and the fixed seed keeps the noise the same from run to run.
    static const YBitmap source = [] {
        YBitmap b(SourceWidth, SourceHeight);
        std::mt19937 random(1);
        for (int y = 0; y < SourceHeight; ++y)
            for (int x = 0; x < SourceWidth; ++x) {
                const uint32_t noise = random() & 15;
                // The masks keep each channel in its 8 bits, so a sum above 255 wraps instead of
                // spilling into the neighbouring channel: at x = 1023 red is 254, and noise of 15
                // makes 269, stored as 13. Red and blue share the noise; green has none.
                const uint32_t r = (x * 255 / SourceWidth + noise) & 255, g = (y * 255 / SourceHeight) & 255,
                               bl = ((x + y) / 7 + noise) & 255;
                // Alpha is in the top byte, then red, green and blue, which is the layout of
                // PIXMAN_a8r8g8b8.
                b.At(x, y) = 0xFF000000u | r << 16 | g << 8 | bl;
            }
        return b;
    }();
    return source;
}

void BM_BitmapResize(benchmark::State& state)
{
    const YBitmap& source = Source();
    YBitmap target;
    for (auto _ : state) {
        target.ResampleFrom(source, TargetWidth, TargetHeight, 1);
        benchmark::DoNotOptimize(target.pixels);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * TargetWidth * TargetHeight);
}
BENCHMARK(BM_BitmapResize)->Unit(benchmark::kMillisecond);

void BM_PixmanResize(benchmark::State& state)
{
    const YBitmap& source = Source();
    std::vector<uint32_t> target(size_t(TargetWidth) * TargetHeight);
    // The image uses the given pixels in place, so the bitmap and the vector must outlive the two
    // pixman images. The last argument is the row stride in bytes, 4096 here.
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, SourceWidth, SourceHeight, source.pixels, SourceWidth * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, TargetWidth, TargetHeight, target.data(), TargetWidth * 4);
    pixman_transform_t transform;
    // The transform maps target positions back to the source, so the factor is source over target:
    // 1024 / 1600 = 0.64, and 768 / 1200 is the same.
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(double(SourceWidth) / TargetWidth),
                                pixman_double_to_fixed(double(SourceHeight) / TargetHeight));
    pixman_image_set_transform(src, &transform);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Bilinear samples at the border reach past the image. Repeating the edge pixels keeps the
    // border opaque, where the default would blend in transparent black.
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, TargetWidth, TargetHeight);
        benchmark::DoNotOptimize(target.data());
    }
    pixman_image_unref(dst);
    pixman_image_unref(src);
    // Items are target pixels, 1,920,000 per pass, in both benchmarks.
    state.SetItemsProcessed(int64_t(state.iterations()) * TargetWidth * TargetHeight);
}
BENCHMARK(BM_PixmanResize)->Unit(benchmark::kMillisecond);

}  // namespace
