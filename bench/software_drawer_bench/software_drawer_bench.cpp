// The software drawer's blit and fill loops against pixman on the same pixels: BitBlt in
// "AlphaBlend" against OVER, FillRectangle in "Copy" against pixman_fill, FillRectangle in
// "AlphaBlend" against OVER from a solid colour, and a bilinear StretchBlt in "AlphaBlend"
// against a bilinear scaled OVER. pixman reads the straight-alpha pixels as premultiplied: other
// bytes, the same work. Sources carry alpha in runs of 16 pixels, a third 0, a third 255, a
// third 1 to 254; targets are opaque; global alpha 255.

#include <benchmark/benchmark.h>

#include <pixman.h>

#include <cstdint>
#include <random>

#include "graphics/bitmaps/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"

namespace {

YBitmap RunsOfAlpha(int32_t w, int32_t h)
{
    YBitmap b(w, h);
    std::mt19937 random(17);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x0 = 0; x0 < w; x0 += 16) {
            const uint32_t kind = random() % 3;
            for (int32_t x = x0; x < w && x < x0 + 16; ++x) {
                const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : 1 + random() % 254;
                b.At(x, y) = (alpha << 24) | (random() & 0xFFFFFF);
            }
        }
    return b;
}

YBitmap Opaque(int32_t w, int32_t h)
{
    YBitmap b(w, h);
    std::mt19937 random(5);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.At(x, y) = 0xFF000000u | (random() & 0xFFFFFF);
    return b;
}

pixman_image_t* Wrap(YBitmap& b)
{
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, b.width, b.height, b.pixels, b.width * 4);
}

void Pixels(benchmark::State& state, int64_t perIteration)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * perIteration);
}

void BM_SoftBitBltAlphaBlend(benchmark::State& state)
{
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    YBitmap source = RunsOfAlpha(w, h), target = Opaque(w, h);
    YDrawerToYBitmap drawer(&target);
    for (auto _ : state) {
        YRect dest{0, 0, w - 1, h - 1};
        drawer.BitBlt(dest, source, YPoint{0, 0}, 255, BlendMode::AlphaBlend);
        benchmark::DoNotOptimize(target.pixels);
    }
    Pixels(state, int64_t(w) * h);
}

void BM_PixmanOver(benchmark::State& state)
{
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    YBitmap source = RunsOfAlpha(w, h), target = Opaque(w, h);
    pixman_image_t* src = Wrap(source);
    pixman_image_t* dst = Wrap(target);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, w, h);
        benchmark::DoNotOptimize(target.pixels);
    }
    pixman_image_unref(dst);
    pixman_image_unref(src);
    Pixels(state, int64_t(w) * h);
}

void BM_SoftFillRectangleCopy(benchmark::State& state)
{
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    YBitmap target = Opaque(w, h);
    YDrawerToYBitmap drawer(&target);
    for (auto _ : state) {
        YRect rect{0, 0, w - 1, h - 1};
        drawer.FillRectangle(rect, 0xFF336699, BlendMode::Copy);
        benchmark::DoNotOptimize(target.pixels);
    }
    Pixels(state, int64_t(w) * h);
}

void BM_PixmanFill(benchmark::State& state)
{
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    YBitmap target = Opaque(w, h);
    for (auto _ : state) {
        pixman_fill(target.pixels, w, 32, 0, 0, w, h, 0xFF336699);
        benchmark::DoNotOptimize(target.pixels);
    }
    Pixels(state, int64_t(w) * h);
}

void BM_SoftFillRectangleAlphaBlend(benchmark::State& state)
{
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    YBitmap target = Opaque(w, h);
    YDrawerToYBitmap drawer(&target);
    for (auto _ : state) {
        YRect rect{0, 0, w - 1, h - 1};
        drawer.FillRectangle(rect, 0x80336699, BlendMode::AlphaBlend);
        benchmark::DoNotOptimize(target.pixels);
    }
    Pixels(state, int64_t(w) * h);
}

void BM_PixmanOverSolid(benchmark::State& state)
{
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    YBitmap target = Opaque(w, h);
    // 0x80336699 premultiplied, in pixman's 16-bit channels.
    auto premultiplied = [](uint32_t c) { return uint16_t((c * 0x80 / 255) * 257); };
    const pixman_color_t color{premultiplied(0x33), premultiplied(0x66), premultiplied(0x99), 0x8080};
    pixman_image_t* solid = pixman_image_create_solid_fill(&color);
    pixman_image_t* dst = Wrap(target);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, dst, 0, 0, 0, 0, 0, 0, w, h);
        benchmark::DoNotOptimize(target.pixels);
    }
    pixman_image_unref(dst);
    pixman_image_unref(solid);
    Pixels(state, int64_t(w) * h);
}

constexpr int32_t StretchSource = 256;

void BM_SoftStretchBltBilinear(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    YBitmap source = RunsOfAlpha(StretchSource, StretchSource), target = Opaque(n, n);
    YDrawerToYBitmap drawer(&target);
    for (auto _ : state) {
        drawer.StretchBlt(YRect{0, 0, n - 1, n - 1}, source, YRect{0, 0, StretchSource - 1, StretchSource - 1}, 255,
                          BlendMode::AlphaBlend);
        benchmark::DoNotOptimize(target.pixels);
    }
    Pixels(state, int64_t(n) * n);
}

void BM_PixmanOverBilinear(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    YBitmap source = RunsOfAlpha(StretchSource, StretchSource), target = Opaque(n, n);
    pixman_image_t* src = Wrap(source);
    pixman_image_t* dst = Wrap(target);
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(double(StretchSource) / n),
                                pixman_double_to_fixed(double(StretchSource) / n));
    pixman_image_set_transform(src, &transform);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, n, n);
        benchmark::DoNotOptimize(target.pixels);
    }
    pixman_image_unref(dst);
    pixman_image_unref(src);
    Pixels(state, int64_t(n) * n);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Args({64, 64})->Args({512, 512})->Args({1920, 1080});
}

BENCHMARK(BM_SoftBitBltAlphaBlend)->Apply(Sizes);
BENCHMARK(BM_PixmanOver)->Apply(Sizes);
BENCHMARK(BM_SoftFillRectangleCopy)->Apply(Sizes);
BENCHMARK(BM_PixmanFill)->Apply(Sizes);
BENCHMARK(BM_SoftFillRectangleAlphaBlend)->Apply(Sizes);
BENCHMARK(BM_PixmanOverSolid)->Apply(Sizes);
BENCHMARK(BM_SoftStretchBltBilinear)->Arg(160)->Arg(400);
BENCHMARK(BM_PixmanOverBilinear)->Arg(160)->Arg(400);

}  // namespace
