// The tour's spotlight (PaintOverlay) against pixman doing the same job on the same pixels: a
// 1280 x 800 window darkened but for 8 holes, three of them overlapping, each hole framed by its
// border. pixman clips the dark OVER composite to the window's region minus the holes, then each
// hole's border ring (the hole minus its inner rectangle and the other holes' inner rectangles)
// in the border colour; it draws no rounded corners, so the two are checked once, before
// timing, to change the same pixels outside the corners' squares.

#include <benchmark/benchmark.h>

#include <pixman.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "graphics/bitmaps/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "windows/tour/TourSpotlight.h"

namespace {

constexpr int32_t Width = 1280;
constexpr int32_t Height = 800;
constexpr YColor BorderColor = 0xFF2080FFu;
const SpotlightMetrics Metrics{2, 8};

// Eight holes: the first three overlap in a chain, the others stand apart.
std::vector<YRect> Holes(int32_t count)
{
    const std::vector<YRect> all{{100, 100, 399, 299},   {350, 250, 599, 449},  {550, 400, 799, 599},
                                 {900, 80, 1099, 179},   {900, 300, 1199, 399}, {60, 500, 259, 699},
                                 {1000, 550, 1199, 749}, {640, 80, 759, 159}};
    return std::vector<YRect>(all.begin(), all.begin() + std::min<size_t>(size_t(count), all.size()));
}

YBitmap Opaque()
{
    YBitmap b(Width, Height);
    std::mt19937 random(5);
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x)
            b.At(x, y) = 0xFF000000u | (random() & 0xFFFFFF);
    return b;
}

class BorderDrawer : public YDrawerToYBitmap {
public:
    explicit BorderDrawer(YBitmap* target) : YDrawerToYBitmap(target) {}
    YColor GetColor(StyleColor index) override { return index == StyleColor::Red ? BorderColor : 0xFF000000u; }
};

void PaintOurs(YBitmap& target, const std::vector<YRect>& holes)
{
    BorderDrawer drawer(&target);
    PaintOverlay(holes, Metrics, drawer, YRect{0, 0, Width - 1, Height - 1});
}

pixman_color_t PixmanColor(YColor c)
{
    const uint32_t a = c >> 24;
    auto channel = [a](uint32_t v) { return uint16_t((v * a / 255) * 257); };
    return pixman_color_t{channel((c >> 16) & 0xFF), channel((c >> 8) & 0xFF), channel(c & 0xFF), uint16_t(a * 257)};
}

// The region combined with the rectangle by the pixman operation (union or subtract).
void CombineRect(pixman_region32_t& region, const YRect& r,
                 pixman_bool_t (*combine)(pixman_region32_t*, const pixman_region32_t*, const pixman_region32_t*))
{
    if (r.IsEmpty())
        return;
    pixman_region32_t part;
    pixman_region32_init_rect(&part, r.x0, r.y0, uint32_t(r.x1 - r.x0 + 1), uint32_t(r.y1 - r.y0 + 1));
    combine(&region, &region, &part);
    pixman_region32_fini(&part);
}

void SubtractRect(pixman_region32_t& region, const YRect& r)
{
    CombineRect(region, r, pixman_region32_subtract);
}

YRect Inner(const YRect& r)
{
    const int32_t bw = Metrics.borderWidth;
    return YRect{r.x0 + bw, r.y0 + bw, r.x1 - bw, r.y1 - bw};
}

struct PixmanPainter {
    pixman_image_t* dark;
    pixman_image_t* border;
    explicit PixmanPainter()
    {
        const pixman_color_t darkColor = PixmanColor(SpotlightDarkColor);
        const pixman_color_t borderColor = PixmanColor(BorderColor);
        dark = pixman_image_create_solid_fill(&darkColor);
        border = pixman_image_create_solid_fill(&borderColor);
    }
    ~PixmanPainter()
    {
        pixman_image_unref(dark);
        pixman_image_unref(border);
    }
    void Paint(YBitmap& target, const std::vector<YRect>& holes) const
    {
        pixman_image_t* dst =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, target.width, target.height, target.pixels, target.width * 4);
        pixman_region32_t region;
        pixman_region32_init_rect(&region, 0, 0, Width, Height);
        for (const YRect& h : holes)
            SubtractRect(region, h);
        pixman_image_set_clip_region32(dst, &region);
        pixman_image_composite32(PIXMAN_OP_OVER, dark, nullptr, dst, 0, 0, 0, 0, 0, 0, Width, Height);
        for (size_t i = 0; i < holes.size(); ++i) {
            pixman_region32_t ring;
            pixman_region32_init(&ring);
            CombineRect(ring, holes[i], pixman_region32_union);
            SubtractRect(ring, Inner(holes[i]));
            for (size_t k = 0; k < holes.size(); ++k)
                if (k != i)
                    SubtractRect(ring, Inner(holes[k]));
            pixman_image_set_clip_region32(dst, &ring);
            const YRect& h = holes[i];
            pixman_image_composite32(PIXMAN_OP_OVER, border, nullptr, dst, 0, 0, 0, 0, h.x0, h.y0, h.x1 - h.x0 + 1,
                                     h.y1 - h.y0 + 1);
            pixman_region32_fini(&ring);
        }
        pixman_region32_fini(&region);
        pixman_image_unref(dst);
    }
};

bool InCornerSquare(const std::vector<YRect>& holes, int32_t x, int32_t y)
{
    for (const YRect& h : holes) {
        const int32_t r = SpotlightCornerRadius(h, Metrics.radiusLimit);
        const bool left = x >= h.x0 && x < h.x0 + r;
        const bool right = x <= h.x1 && x > h.x1 - r;
        const bool top = y >= h.y0 && y < h.y0 + r;
        const bool bottom = y <= h.y1 && y > h.y1 - r;
        if ((left || right) && (top || bottom))
            return true;
    }
    return false;
}

// Both change the same pixels outside the corner squares; reported once, before the first run.
bool SamePixelsChange(int32_t count)
{
    const std::vector<YRect> holes = Holes(count);
    const YBitmap before = Opaque();
    YBitmap ours = before;
    YBitmap theirs = before;
    PaintOurs(ours, holes);
    PixmanPainter().Paint(theirs, holes);
    int64_t differing = 0;
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x) {
            if (InCornerSquare(holes, x, y))
                continue;
            const bool oursChanged = ours.At(x, y) != before.At(x, y);
            const bool theirsChanged = theirs.At(x, y) != before.At(x, y);
            differing += oursChanged != theirsChanged;
        }
    if (differing != 0)
        std::fprintf(stderr, "windows_bench: %lld pixels change on one side only\n", static_cast<long long>(differing));
    return differing == 0;
}

// Either side's run: the pixel check first, then the paint over and over on one bitmap.
template <typename Paint>
void TimeOverlay(benchmark::State& state, const Paint& paint)
{
    const int32_t count = int32_t(state.range(0));
    if (!SamePixelsChange(count)) {
        state.SkipWithError("the two sides change different pixels");
        return;
    }
    const std::vector<YRect> holes = Holes(count);
    YBitmap target = Opaque();
    for (auto _ : state) {
        paint(target, holes);
        benchmark::DoNotOptimize(target.pixels);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Width * Height);
}

void BM_TourOverlayPaint(benchmark::State& state)
{
    TimeOverlay(state, PaintOurs);
}

void BM_PixmanOverlayFill(benchmark::State& state)
{
    const PixmanPainter painter;
    TimeOverlay(state, [&painter](YBitmap& target, const std::vector<YRect>& holes) { painter.Paint(target, holes); });
}

BENCHMARK(BM_TourOverlayPaint)->Arg(8);
BENCHMARK(BM_PixmanOverlayFill)->Arg(8);

}  // namespace
