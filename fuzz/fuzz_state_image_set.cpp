// State image sets from arbitrary element trees. Byte 0 chooses the painting options (bit 5: the
// records draw value-driven frames, bit 0: along an arc, bit 1: rotated; bit 2: a colorize
// colour; bit 3: a style scale of 1.5; bit 4: the style inverts its colours); the rest is loaded as one set
// element in any of its forms, over a fixed package of a plain bitmap, a knob strip with its
// alpha resource and a wide bitmap. The set is read with force -1, 0 and 1 and painted in every
// draw state into 0 x 0, 1 x 1 and 40 x 400 rectangles, value-driven ones with values 0, 0.5, 1
// and NaN. Oracle:
//  - reading fails only with a YException, painting never throws;
//  - no pixel outside the rectangle changes;
//  - turning the set twice gives back its geometry.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "fuzz/FuzzElements.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "io/YZlibStream.h"
#include "styles/images/StateImages.h"
#include "styles/images/StyleImageTestHelpers.h"
#include "text/YElement.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_state_image_set: %s\n", what);
    std::abort();
}

constexpr YColor Background = 0xFF123456;
constexpr int32_t Margin = 3;

void FillPackage(FakeImageStyle& style)
{
    YBitmap plain(16, 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            plain.At(x, y) = MakeColor(uint8_t(x * 16), uint8_t(y * 16), uint8_t(x ^ y), 200);
    style.bitmaps["a"] = plain;
    YBitmap strip(8, 80);
    strip.Fill(0x80808080);
    style.bitmaps["strip"] = strip;
    style.bitmaps["wide"] = YBitmap(30, 2);
    style.resources["stripalpha"] = Deflate(std::string(8 * 80, char(129)));
}

struct Geometry {
    int32_t values[StateCount][6];
    int32_t set[6];
};

Geometry GeometryOf(const StateImageSet& images)
{
    Geometry g{};
    for (int32_t i = 0; i < StateCount; ++i) {
        const ImageRecord& r = images.images[i];
        const int32_t v[6] = {r.layout.minWidth,
                              r.shape.width,
                              r.shape.borderX,
                              r.shape.offsetX,
                              r.layers.empty() ? 0 : r.layers[0]->bitmap.width,
                              r.layers.empty() ? 0 : r.layers[0]->layout.hCorner};
        for (int32_t k = 0; k < 6; ++k)
            g.values[i][k] = v[k];
    }
    const int32_t s[6] = {images.borderX,        images.borderY,          images.contentOffsetX,
                          images.contentOffsetY, images.defLayoutBorderX, images.defLayoutBorderY};
    for (int32_t k = 0; k < 6; ++k)
        g.set[k] = s[k];
    return g;
}

bool SameGeometry(const Geometry& a, const Geometry& b)
{
    for (int32_t i = 0; i < StateCount; ++i)
        for (int32_t k = 0; k < 6; ++k)
            if (a.values[i][k] != b.values[i][k])
                return false;
    for (int32_t k = 0; k < 6; ++k)
        if (a.set[k] != b.set[k])
            return false;
    return true;
}

void PaintEverywhere(StateImageSet& images, uint8_t options)
{
    double value = 0, start = 0;
    const bool valueDriven = (options & 32) != 0;
    for (ImageRecord& record : images.images) {
        record.value = valueDriven ? &value : nullptr;
        record.startValue = &start;
        record.arc = options & 1;
        record.rotate = (options >> 1) & 1;
        record.angleMargin = 0.5;
    }
    const YColor colorize = (options & 4) != 0 ? 0xC0FF8000 : 0;
    const YRect rects[] = {YRect{Margin, Margin, Margin - 1, Margin - 1}, YRect{Margin, Margin, Margin, Margin},
                           YRect{Margin, Margin, Margin + 39, Margin + 399}};
    // Disabled, normal, focused, highlighted, both, pressed, pressed and highlighted; fitted
    // layers for the pressed ones.
    const uint8_t states[] = {0, 1, 3, 5, 7, 9, 13};
    const double values[] = {0.5, 0, 1, std::numeric_limits<double>::quiet_NaN()};
    const int32_t valueCount = valueDriven ? 4 : 1;
    YBitmap target(40 + 2 * Margin, 400 + 2 * Margin);
    for (const YRect& rect : rects) {
        for (const uint8_t state : states) {
            for (int32_t k = 0; k < valueCount; ++k) {
                const double v = values[k];
                value = v;
                target.Fill(Background);
                YDrawerToYBitmap drawer(&target);
                images.Paint(colorize, drawer, rect, state,
                             (state & 8) != 0 ? LayerDrawing::Fitted : LayerDrawing::Layout);
                for (int32_t y = 0; y < target.height; ++y)
                    for (int32_t x = 0; x < target.width; ++x) {
                        const bool inside = x >= rect.x0 && x <= rect.x1 && y >= rect.y0 && y <= rect.y1;
                        if (!inside && target.At(x, y) != Background) {
                            std::fprintf(stderr, "pixel %d,%d in state %d, value %g, rectangle %d..%d x %d..%d\n", x, y,
                                         state, v, rect.x0, rect.x1, rect.y0, rect.y1);
                            Fail("a pixel outside the rectangle changed");
                        }
                    }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 20000)
        return 0;
    const uint8_t options = data[0];
    YElement root;
    if (!fuzzelements::LoadElement(root, data + 1, size - 1))
        return 0;

    FakeImageStyle style;
    FillPackage(style);
    style.metricScale = (options & 8) != 0 ? 1.5 : 1.0;
    style.invertColors = (options & 16) != 0;
    style.mainColors[0] = 0xFFFF0000;
    style.mainColors[3] = 0x800000FF;
    for (const int32_t force : {ResampleNever, ResampleOversampled, ResampleAlways}) {
        StateImageSet images;
        try {
            images.Read(root, style, force);
        } catch (const YException&) {
            continue;  // a layer without id or a broken alpha resource is refused with a message
        }
        try {
            PaintEverywhere(images, options);
            const Geometry before = GeometryOf(images);
            images.Rotate90();
            images.Rotate90();
            if (!SameGeometry(before, GeometryOf(images)))
                Fail("turning twice changed the geometry");
        } catch (...) {
            Fail("painting threw");
        }
    }
    return 0;
}
