// The software drawer's operations from arbitrary bytes: each input decodes into at most 64
// calls on a 37 x 23 bitmap with an inset, empty, one-row or one-column clip, with blend modes
// -1 to 30, integers at the ends of the ranges, doubles that are not numbers or huge, any radii
// and angles, and up to 64 points. Sources and masks are 0 x 0, 1 x 1, 1 x 7 and 9 x 7, masks
// with or without a span list (spans anywhere, in any order); text goes through a DejaVu Sans
// face of a few sizes, when the system has the font.
//
// Checks (abort on a mismatch): after every call the pixels outside the clip equal their
// snapshot; the sanitizers report nothing.

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "core/PathCodec.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/GraphColorSource.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/fonts/YFont.h"
#include "graphics/software/YDrawerToYBitmap.h"

namespace {

// A forward-only cursor over the input. Reading past the end gives zero bytes instead of failing,
// so a call cut short by the end of the input is still decoded and made.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool Empty() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    // Takes the first byte as the highest: 01 02 03 04 gives 0x01020304, and an input ending after
    // 01 02 gives 0x01020000.
    uint32_t Word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v = (v << 8) | Byte();
        }
        return v;
    }
    // One byte chooses the kind of value. Below 176 it picks from the table, 16 byte values for
    // each entry; 176 to 239 give -24 to 39, in and around the bitmap; 240 and above take a full
    // Word. An exhausted input gives INT_MIN.
    int32_t Int()
    {
        static const int32_t picks[] = {INT_MIN, -(1 << 30), -32769, -1, 0, 22, 36, 37, 32768, 1 << 30, INT_MAX};
        const uint8_t b = Byte();
        if (b < 11 * 16) {
            return picks[b % 11];
        }
        return b < 240 ? int32_t(b) - 200 : int32_t(Word());
    }
    // Bytes below 56 pick a special value, so an exhausted input gives NaN. The others build a
    // number in steps of 1/256 from -128 to just under 146, where an odd first byte adds 18.
    double Double()
    {
        static const double picks[] = {std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       1e300,
                                       -1e300,
                                       -0.0,
                                       3e9};
        const uint8_t b = Byte();
        if (b < 7 * 8) {
            return picks[b % 7];
        }
        return double(int8_t(Byte())) + double(Byte()) / 256.0 + (b & 1 ? 18.0 : 0.0);
    }
    // The braces matter: a braced list is evaluated from left to right, so the four numbers are
    // taken from the input in field order.
    YRect Rect() { return YRect{Int(), Int(), Int(), Int()}; }
    YPoint Point() { return YPoint{Int(), Int()}; }
    YPointD PointD() { return YPointD{Double(), Double()}; }
    BlendMode Mode() { return BlendModeFromNumber(int32_t(Byte() % 32) - 1); }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_software_drawer: %s\n", what);
        std::abort();
    }
}

// Bound as the log sink in Fonts, so that messages are dropped instead of being printed for every
// input.
void QuietLog(const YString&) {}

// DejaVu Sans at the heights 1, 9, 14 and 40 (faces without glyphs where the font is missing).
constexpr int FontCount = 4;

// The lambda runs on the first call only, so the faces are made once per process, and not before
// an input reaches the text operation. The stream is opened anew for each height, and a failure
// leaves just that face unset.
YFont* Fonts()
{
    static YFont* fonts = [] {
        BindLogSink(&QuietLog);
        fontlibrary::Start();
        // Kept for the whole run, never destroyed after the font library.
        YFont* made = new YFont[FontCount];
        const double heights[FontCount] = {1, 9, 14, 40};
        for (int i = 0; i < FontCount; ++i) {
            try {
                YFileStream file(PathFromSystem("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                                 YFileStream::OpenRead);
                made[i].SetFaceFromStream(file, false, false, heights[i], 0);
            } catch (const YException&) {
                // No such font here: the text calls draw nothing.
            }
        }
        return made;
    }();
    return fonts;
}

// Gives the mask a span list of up to 8 spans from the input (rows and columns anywhere).
void AddSpans(Reader& in, YAlphaMask& mask)
{
    const int32_t count = in.Byte() % 9;
    // With a count of 0 the mask still gets a list, one without spans, which is a different case
    // from having no list at all.
    mask.spanList = new YMaskSpanList();
    if (count == 0) {
        return;
    }
    mask.spanList->spans = static_cast<YMaskSpan*>(std::malloc(sizeof(YMaskSpan) * size_t(count)));
    for (int32_t i = 0; i < count; ++i) {
        // Below 200, the first field falls in -1 to 7 and the other two in -1 to 10, just around a
        // 9 x 7 mask. The two columns are drawn independently, so a span may run backwards.
        const uint8_t b = in.Byte();
        // Mostly rows and columns near the mask, sometimes the extremes.
        mask.spanList->spans[i] = b < 200
                                      ? YMaskSpan{b % 9 - 1, int32_t(in.Byte() % 12) - 1, int32_t(in.Byte() % 12) - 1}
                                      : YMaskSpan{in.Int(), in.Int(), in.Int()};
    }
    mask.spanList->count = mask.spanList->capacity = count;
}

}  // namespace

// The first byte picks the clip. Each call then reads its operation, source, colour, pen, any
// points and a rectangle, followed by its own arguments. One drawer and one target serve all the
// calls, so state left by one call reaches the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    YBitmap target(37, 23);
    // The odd multiplier gives every pixel a different value, so a pixel copied from elsewhere in
    // the bitmap shows up in the check.
    for (int32_t i = 0; i < 37 * 23; ++i) {
        target.pixels[i] = uint32_t(i) * 2654435761u;
    }
    // Corners are inclusive: 0, 0, 36, 22 covers the whole bitmap and leaves the pixel check
    // nothing to compare, while 0, 0, -1, -1 is empty and makes it cover every pixel.
    static const YRect clips[] = {{3, 2, 33, 19}, {0, 0, -1, -1}, {0, 11, 36, 11}, {17, 0, 17, 22}, {0, 0, 36, 22}};
    const YRect clip = clips[in.Byte() % 5];
    target.SetClipRect(clip);
    YBitmap sources[4];
    const int32_t sizes[4][2] = {{0, 0}, {1, 1}, {1, 7}, {9, 7}};
    for (int i = 0; i < 4; ++i) {
        if (sizes[i][0] > 0) {
            sources[i].SetSize(sizes[i][0], sizes[i][1]);
            for (int32_t p = 0; p < sizes[i][0] * sizes[i][1]; ++p) {
                sources[i].pixels[p] = uint32_t(p + i) * 0x9E3779B9u;
            }
        }
    }
    YAlphaMask masks[4];
    for (int i = 0; i < 4; ++i) {
        if (sizes[i][0] > 0) {
            masks[i].SetSize(sizes[i][0], sizes[i][1]);
            for (int32_t p = 0; p < sizes[i][0] * sizes[i][1]; ++p) {
                // The product wraps to 8 bits: the first byte of the last mask is 3 * 89 = 267,
                // stored as 11.
                masks[i].coverage[p] = uint8_t((p + i) * 89);
            }
        }
    }
    YDrawerToYBitmap drawer(&target);
    // Taken once and never refreshed, since pixels outside the clip must keep their first values
    // through all the calls.
    std::vector<uint32_t> snapshot(target.pixels, target.pixels + 37 * 23);
    for (int call = 0; call < 64 && !in.Empty(); ++call) {
        const uint8_t op = in.Byte() % 26;
        YBitmap& source = sources[in.Byte() % 4];
        const YColor color = in.Word();
        const YPen pen{color, in.Int(), in.Mode()};
        YPointArray points;
        YPointDArray pointsD, lowerD;
        // Other operations read no count byte, and their input goes straight on to the rectangle.
        const int count = op >= 12 && op <= 23 ? in.Byte() % 65 : 0;
        for (int i = 0; i < count; ++i) {
            points.Add(in.Point());
            pointsD.Add(in.PointD());
            // Every second point only, so the two curves of the interval graph differ in length: 5
            // points come with 3 lower ones.
            if (i % 2 == 0) {
                lowerD.Add(in.PointD());
            }
        }
        YRect rect = in.Rect();
        switch (op) {
        case 0: drawer.PatBlt(rect, source, in.Rect(), in.Byte(), in.Mode()); break;
        case 1: drawer.BitBlt(rect, source, in.Point(), in.Byte(), in.Mode()); break;
        case 2: drawer.StretchBlt(rect, source, in.Rect(), in.Byte(), in.Mode()); break;
        case 3:
            drawer.StretchBlt(YRectD{in.Double(), in.Double(), in.Double(), in.Double()}, source, in.Rect(), in.Byte(),
                              in.Mode());
            break;
        case 4: drawer.StretchBltH(rect, source, in.Rect(), in.Byte(), in.Mode()); break;
        case 5: drawer.StretchBltV(rect, source, in.Rect(), in.Byte(), in.Mode()); break;
        case 6: drawer.RotatedBlt(rect, source, in.Rect(), float(in.Double()), in.Byte(), in.Mode()); break;
        case 7: drawer.StretchBltArc(rect, source, in.Rect(), in.Double(), in.Double(), in.Byte(), in.Mode()); break;
        // Line continuation and EndLineTo are separate operations, so an input can put any other
        // call between them.
        case 8: drawer.LineTo(in.Point(), pen); break;
        case 9: drawer.Line(in.Point(), in.Point(), pen); break;
        case 10: drawer.LineToF(in.PointD(), pen); break;
        case 11: drawer.Line(in.PointD(), in.PointD(), pen); break;
        case 12: drawer.EndLineTo(); break;
        case 13: drawer.Rectangle(rect, color, in.Mode()); break;
        case 14: drawer.FillRectangle(rect, color, in.Mode()); break;
        case 15: drawer.FillRectangleGradient(rect, color, in.Word(), in.Byte() % 3, in.Mode()); break;
        case 16: drawer.RoundRectangle(rect, in.Int(), color, in.Mode()); break;
        case 17: drawer.FillRoundRectangle(rect, in.Int(), color, in.Mode()); break;
        case 18: drawer.Circle(in.Point(), in.Int(), color, in.Mode()); break;
        case 19: drawer.FillCircle(in.Point(), in.Int(), color, in.Mode()); break;
        case 20: drawer.FillTriangle(in.Point(), in.Point(), in.Point(), color, in.Mode()); break;
        case 21:
            drawer.PolyLine(points, pen, in.Point());
            drawer.PolyLineF(pointsD, pen, in.Point());
            break;
        case 22:
            drawer.FillPolygon(points, color, in.Mode(), in.Point());
            drawer.FillPolygon(pointsD, color, in.Mode(), in.Point());
            break;
        case 23: {
            const TwoColorSource colors(color, in.Word());
            drawer.PaintHorizontalGraph(pointsD, in.Int(), colors, in.Mode(), in.Point());
            drawer.PaintHorizontalIntervalGraph(pointsD, lowerD, color, in.Mode(), in.Point());
            drawer.SetPixel(in.Point(), color);
            break;
        }
        // The masks outlive the call but the span list does not: it is deleted and the pointer
        // cleared, so a later call without spans finds none and AddSpans overwrites no live list.
        case 24: {
            YAlphaMask& mask = masks[in.Byte() % 4];
            const bool spans = in.Byte() & 1;
            if (spans) {
                AddSpans(in, mask);
            }
            drawer.AlphaMask(rect, mask, in.Point(), color, in.Mode());
            delete mask.spanList;
            mask.spanList = nullptr;
            break;
        }
        // Reached by operation 25 alone.
        default: {
            YFont& font = Fonts()[in.Byte() % FontCount];
            // At most 8 of the 9 units are filled, so the last one stays zero and ends the text.
            char16_t text[9] = {};
            const int length = in.Byte() % 9;
            for (int i = 0; i < length; ++i) {
                const uint8_t b = in.Byte();
                // Bytes from 128 up become U+0140 to U+01BF, letters beyond Latin-1 and never
                // surrogates.
                text[i] = b < 128 ? char16_t(b) : char16_t(0x00C0 + b);
            }
            drawer.AlignedTextOutDirect(font, rect, YString(text), static_cast<TextLayout>(in.Byte()), color,
                                        in.Mode());
        }
        }
        // Run after each call rather than once at the end, so an abort comes right after the call
        // that wrote outside the clip.
        for (int32_t y = 0; y < 23; ++y) {
            for (int32_t x = 0; x < 37; ++x) {
                if (x < clip.x0 || x > clip.x1 || y < clip.y0 || y > clip.y1) {
                    Check(target.At(x, y) == snapshot[size_t(y * 37 + x)], "a pixel outside the clip changed");
                }
            }
        }
    }
    return 0;
}
