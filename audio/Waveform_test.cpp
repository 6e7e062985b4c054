/*
 * Draws small synthetic sample buffers into bitmaps filled with a known value and reads the pixels
 * back to see which rows of a column were painted. Samples builds the buffer, Options the settings
 * and Fill the background; PaintedRows turns a column into a list that can be compared with rows
 * worked out by hand. The point mode tests also read the bitmap's current point, which that mode
 * moves and span mode leaves alone. The last test covers the spectrogram, whose bitmap form must
 * give the same pixels as its raw target form.
 */
#include "audio/Waveform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "audio/Spectrogram.h"
#include "audio/YSampleBuffer.h"
#include "core/YException.h"
#include "graphics/bitmaps/YBitmap.h"

namespace {

// Alpha is the top byte, then red, green and blue, which is why PaintedRows shifts by 24.
constexpr YColor Red = 0xFFFF0000u, Blue = 0xFF0000FFu;

// Writes straight through the pixel pointer, so it relies on the rows lying one after another
// without padding. The width is widened to 64 bits before the product.
void Fill(YBitmap& bitmap, YColor color)
{
    std::fill(bitmap.pixels, bitmap.pixels + int64_t(bitmap.width) * bitmap.height, color);
}

// The frame count comes from the first channel, so no other channel may be longer than it. The
// storage is not zeroed because the copies below fill every frame when the channels are equally
// long.
std::unique_ptr<YSampleBuffer> Samples(const std::vector<std::vector<float>>& channels)
{
    auto b = std::make_unique<YSampleBuffer>();
    b->Configure(int32_t(channels.size()), 48000, int32_t(channels.empty() ? 0 : channels[0].size()), false);
    for (size_t c = 0; c < channels.size(); ++c)
        std::copy(channels[c].begin(), channels[c].end(), b->GetChannel(int32_t(c)));
    return b;
}

// Leaves the axis at -1 to 1, the layout horizontal and normalising off; tests that need something
// else change the returned value.
WaveformOptions Options(int32_t start, int32_t end, int32_t mode = 0)
{
    WaveformOptions o;
    o.startFrame = start;
    o.endFrame = end;
    o.colors[0] = Red;
    o.colors[1] = Blue;
    o.levelMode = mode;
    return o;
}

// The rows of a column painted (alpha not 0) in a bitmap cleared to transparent.
std::vector<int32_t> PaintedRows(const YBitmap& b, int32_t x)
{
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < b.height; ++y)
        if ((b.Row(y)[x] >> 24) != 0)
            rows.push_back(y);
    return rows;
}

TEST(Waveform, LevelsOfTheFiveModes)
{
    struct Case {
        int32_t mode;
        float value;
        double level;
    };
    // For 0.1 in mode 3 the level is 1 + 20 * (-1) / 80 = 0.75, and for 0.001 in mode 4 it is 1 +
    // 20 * (-3) / 120 = 0.5. The values 0.00005 and 1e-7 lie below the floors of their modes and
    // give 0. Modes 7 and -1 are outside the known numbers and keep the sign.
    const Case cases[] = {
        {0, -0.5f, -0.5}, {1, -0.5f, 0.5},  {2, -0.5f, 0.25}, {3, 0.1f, 0.75},    {3, 0.00005f, 0},
        {3, 1.0f, 1.0},   {4, 0.001f, 0.5}, {4, 1e-7f, 0},    {7, -0.25f, -0.25}, {-1, 0.3f, 0.3f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(WaveformLevelOf(c.mode, c.value), c.level, 1e-6) << c.mode << ", " << c.value;
}

TEST(Waveform, BitmapsWithoutPixelsThrowAndEmptyBuffersDrawNothing)
{
    YBitmap none;
    YSampleBuffer empty;
    // The buffer is empty as well, so this also fixes the order of the checks: the bitmap is
    // refused before the empty buffer can end the call quietly.
    try {
        RenderWaveform(empty, none, Options(0, 0));
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.message.ToUTF8StdString(), "Bitmap is not initialized.");
    }
    YBitmap b(8, 8);
    Fill(b, 0);
    // Cleared after the fill, so a modified flag at the end could only come from the render call.
    b.ClearModified();
    RenderWaveform(empty, b, Options(0, 10));
    EXPECT_TRUE(PaintedRows(b, 3).empty());
    EXPECT_FALSE(b.IsModified());
}

TEST(Waveform, PointModeJoinsThePointsFromTheStartingPoint)
{
    // n = 3 over 10 columns: points at x = 0, 3, 6, 10; the last is cut by the clip.
    auto b = Samples({{0.5f, -0.5f, 0.0f, 1.0f}});
    YBitmap bitmap(10, 11);
    Fill(bitmap, 0);
    RenderWaveform(*b, bitmap, Options(0, 3));
    // The row of a value on the -1 to 1 axis with 11 rows, truncated: 1.0 gives 0, 0.5 gives 2,
    // 0.0 gives 5 and -0.5 gives 8.
    auto pos = [](double v) { return int32_t((1 - v) * 11 / 2); };
    // The x of 10 is one past the last column: the current point keeps the unclipped end of the
    // line.
    EXPECT_EQ(bitmap.currentPoint, (YPoint{10, pos(1.0)})) << "the current point ends at the last point";
    EXPECT_EQ(bitmap.Row(pos(-0.5))[3], Red) << "segment ends take the full colour";
    EXPECT_EQ(bitmap.Row(pos(0.0))[6], Red);
    EXPECT_TRUE(bitmap.IsModified());

    // A silent buffer draws one straight line along the middle row, starting at (0, H / 2).
    auto silent = Samples({std::vector<float>(50, 0.0f)});
    // 50 frames over 100 columns is point mode. The level 0 lies in row 5, the same row as H / 2 =
    // 11 / 2, so the line has no slope and no antialiased neighbour rows.
    YBitmap line(100, 11);
    Fill(line, 0);
    RenderWaveform(*silent, line, Options(0, 49));
    for (int32_t x = 0; x < 100; ++x)
        ASSERT_EQ(PaintedRows(line, x), (std::vector<int32_t>{5})) << x;

    // Start equal to end: one line across the width at that sample's level.
    YBitmap one(40, 11);
    Fill(one, 0);
    RenderWaveform(*b, one, Options(1, 1));
    for (int32_t x = 0; x < 40; ++x)
        ASSERT_EQ(PaintedRows(one, x), (std::vector<int32_t>{pos(-0.5)})) << x;

    // A third channel takes the first colour again.
    auto three = Samples({{0.5f, 0.5f}, {0.0f, 0.0f}, {-0.5f, -0.5f}});
    YBitmap colours(10, 11);
    Fill(colours, 0);
    // Two frames put the points at x = 0 and x = 10, giving three level lines in rows 2, 5 and 8.
    // The checks mask the alpha off, as only the choice of colour matters here.
    RenderWaveform(*three, colours, Options(0, 1));
    EXPECT_EQ(colours.Row(pos(0.5))[9] & 0x00FFFFFF, Red & 0x00FFFFFF);
    EXPECT_EQ(colours.Row(pos(0.0))[9] & 0x00FFFFFF, Blue & 0x00FFFFFF);
    EXPECT_EQ(colours.Row(pos(-0.5))[9] & 0x00FFFFFF, Red & 0x00FFFFFF);
}

// The deciding number is end - start: 399 is still below the 400 columns and gives points, 400
// gives spans.
TEST(Waveform, ModeSwitchesAt401FramesOver400Columns)
{
    auto b = Samples({std::vector<float>(1000, 0.25f)});
    struct Case {
        int32_t end;
        bool points;
    };
    for (const Case& c : {Case{99, true}, Case{399, true}, Case{400, false}, Case{999, false}}) {
        YBitmap bitmap(400, 20);
        Fill(bitmap, 0);
        // A position that no drawing here would produce; if it is still there after the call,
        // point mode did not run.
        bitmap.currentPoint = YPoint{-7, -7};
        RenderWaveform(*b, bitmap, Options(0, c.end));
        EXPECT_EQ(bitmap.currentPoint != (YPoint{-7, -7}), c.points) << c.end;
    }
}

TEST(Waveform, SpansJoinNeighboursAndLevelModesFoldThem)
{
    // Two frames a column: the first column spans -0.5 .. 0.25.
    auto b = Samples({{-0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}});
    // With 100 rows, 0.5 falls in row 25, 0.25 in 37, 0.0 in 50 and -0.5 in 75.
    auto pos = [](double v) { return int32_t((1 - v) * 100 / 2); };
    // An inclusive run of rows that takes its ends in either order, since a larger value has a
    // smaller row number.
    auto rows = [](int32_t a, int32_t z) {
        std::vector<int32_t> r;
        for (int32_t y = std::min(a, z); y <= std::max(a, z); ++y)
            r.push_back(y);
        return r;
    };
    YBitmap signedSpans(4, 100);
    Fill(signedSpans, 0);
    RenderWaveform(*b, signedSpans, Options(0, 7, 0));
    EXPECT_EQ(PaintedRows(signedSpans, 0), rows(pos(0.25), pos(-0.5)));
    YBitmap magnitude(4, 100);
    Fill(magnitude, 0);
    RenderWaveform(*b, magnitude, Options(0, 7, 1));
    EXPECT_EQ(PaintedRows(magnitude, 0), rows(pos(0.5), 99)) << "from the last row to the position of 0.5";
    EXPECT_EQ(PaintedRows(signedSpans, 1), rows(pos(0.0), pos(0.0))) << "zeros lie inside the first span";
    // Each span reaches to the previous one's extremes (from 0 for the first): a jump from 0.5 to
    // -0.5 leaves no gap.
    auto jump = Samples({{0.5f, 0.5f, -0.5f, -0.5f}});
    // The first column runs from the initial 0 up to 0.5, rows 25 to 50. The second holds only
    // -0.5 but is stretched up to the 0 at which the first one ended, rows 50 to 75, so the two
    // meet in row 50.
    YBitmap joined(2, 100);
    Fill(joined, 0);
    RenderWaveform(*jump, joined, Options(0, 3, 0));
    EXPECT_EQ(PaintedRows(joined, 0), rows(pos(0.5), pos(0.0)));
    EXPECT_EQ(PaintedRows(joined, 1), rows(pos(0.0), pos(-0.5)));

    // Normalise: a peak of 2.0 limits raw spans to +-1 first, so they reach +-0.5.
    auto loud = Samples({{2.0f, -2.0f, 2.0f, -2.0f}});
    // The factor for a peak of 2.0 is 0.5. Limiting first turns 2.0 into 1.0 and then 0.5; scaling
    // first would give 1.0 and fill the whole column.
    YBitmap normalised(2, 100);
    Fill(normalised, 0);
    WaveformOptions o = Options(0, 3);
    o.normalise = true;
    RenderWaveform(*loud, normalised, o);
    EXPECT_EQ(PaintedRows(normalised, 0), rows(pos(0.5), pos(-0.5)));
    // A peak of 0.5 doubles the samples (point mode).
    auto quiet = Samples({{0.5f, 0.25f}});
    YBitmap doubled(10, 100);
    Fill(doubled, 0);
    // The options still ask for end frame 3, which is limited to frame 1 of this two-frame buffer.
    // Its 0.25 becomes 0.5 and lands at x = 10, row 25.
    RenderWaveform(*quiet, doubled, o);
    EXPECT_EQ(doubled.currentPoint, (YPoint{10, pos(0.5)}));
}

TEST(Waveform, SpanPixelsBlendTowardsTheAverage)
{
    // Each column holds both 1 and -1, so its span covers the full height and every row can be
    // checked.
    auto b = Samples({{1.0f, -1.0f, 1.0f, -1.0f}});
    YBitmap bitmap(2, 10);
    Fill(bitmap, 0xFF204060u);
    bitmap.Row(3)[0] = 0;  // one transparent pixel
    WaveformOptions o = Options(0, 3);
    o.colors[0] = 0xFFA0C0E0u;
    RenderWaveform(*b, bitmap, o);
    // Byte by byte: (20 + A0) / 2 = 60, (40 + C0) / 2 = 80 and (60 + E0) / 2 = A0, all
    // hexadecimal.
    EXPECT_EQ(bitmap.Row(5)[0], 0xFF6080A0u) << "opaque: the average of pixel and colour";
    EXPECT_EQ(bitmap.Row(3)[0], 0xFFA0C0E0u) << "transparent: the colour outright";
    o.colors[0] = 0x80A0C0E0u;
    Fill(bitmap, 0);
    RenderWaveform(*b, bitmap, o);
    // The colour's own alpha is only 0x80, yet the painted pixel ends at 0xF0 while its red, green
    // and blue are taken unchanged.
    EXPECT_EQ(bitmap.Row(3)[0], 0xF0A0C0E0u) << "the alpha raised to 240";
}

TEST(Waveform, ManyFramesGiveEachColumnItsExactSpan)
{
    // 1,200,000 frames over 1,920 columns: the span bounds pass the 32-bit range in the product.
    const int32_t frames = 1200000, columns = 1920, height = 400;
    YSampleBuffer b;
    b.Configure(1, 48000, frames, false);
    // A steady ramp from -1 to 1 gives each column its own narrow range, so a span shifted by some
    // frames changes the minimum and maximum it should show.
    for (int32_t i = 0; i < frames; ++i)
        b.GetChannel(0)[i] = float(-1.0 + 2.0 * i / (frames - 1));
    YBitmap bitmap(columns, height);
    Fill(bitmap, 0);
    RenderWaveform(b, bitmap, Options(0, frames - 1));
    // The joining starts from 0, so the first column is painted from the bottom of the ramp up to
    // the middle row.
    double prevLo = 0, prevHi = 0;
    auto pos = [&](double v) { return int32_t((1 - v) * height / 2); };
    for (int32_t k = 1; k <= columns; ++k) {
        const int64_t first = (k - 1) * int64_t(frames) / columns, end = k * int64_t(frames) / columns;
        const float* s = b.GetChannel(0);
        const double mn = *std::min_element(s + first, s + end), mx = *std::max_element(s + first, s + end);
        // Limits the span to the axis first and then stretches it to touch the previous one. In
        // column 0 the samples lie near -1, so lo is -1 and hi is raised to 0; in column 1 the
        // neighbour already touches and the samples decide both ends.
        const double lo = std::min(std::max(-1.0, mn), prevHi), hi = std::max(std::min(1.0, mx), prevLo);
        prevLo = lo;
        prevHi = hi;
        const std::vector<int32_t> painted = PaintedRows(bitmap, k - 1);
        ASSERT_FALSE(painted.empty()) << k;
        // The value -1 gives position 400, one row below the bitmap, and the clamp brings it back
        // to 399.
        const int32_t a = std::clamp(pos(float(hi)), 0, height - 1), z = std::clamp(pos(float(lo)), 0, height - 1);
        ASSERT_EQ(painted.front(), std::min(a, z)) << "column " << k - 1;
        ASSERT_EQ(painted.back(), std::max(a, z)) << "column " << k - 1;
    }
}

TEST(Waveform, HostileValuesDrawOnlyInsideTheClip)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // NaN, both infinities and values far outside the axis stand next to ordinary ones, in two
    // channels so that both colours are used.
    auto b = Samples({{nan, inf, -inf, 0.5f, nan, -inf, 1e30f, -1e30f}, {inf, inf, nan, nan, 0, 0, 1, -1}});
    struct Case {
        int32_t start, end, mode;
        double bottom, top;
        bool vertical, normalise;
        int32_t width, height;
    };
    // The cases cover a range reaching past both ends of the buffer, an end before the start, an
    // axis with equal ends, one with an infinite end, one so narrow that positions become
    // enormous, and a single frame in the vertical layout.
    const Case cases[] = {
        {-5, 1000000000, 0, -1, 1, false, false, 20, 20},
        {-5, 1000000000, 3, -1, 1, true, true, 20, 20},
        {0, 7, 4, -1e300, 1e300, false, true, 3, 40},
        {3, 2, 2, 0, 1, false, false, 20, 20},
        {0, 7, 0, 1, 1, false, false, 20, 20},
        {0, 7, 1, -1, inf, true, false, 20, 20},
        {0, 7, 0, -1e-300, 1e-300, false, false, 20, 20},
        {0, 0, 0, -1, 1, true, false, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end << " mode " << c.mode << " " << c.bottom << ".."
                                        << c.top);
        YBitmap bitmap(c.width, c.height);
        // A background with a mixed bit pattern, so that a stray write is unlikely to leave it
        // unchanged.
        Fill(bitmap, 0x12345678u);
        // Right and bottom are inclusive, as the test on inside below shows. A 20 x 20 bitmap
        // leaves columns 1 to 17 and rows 2 to 16. The 3 x 40 and 5 x 5 cases give a clip whose
        // end lies before its start, so there no pixel at all may change.
        bitmap.clip = YRect{1, 2, c.width - 3, c.height - 4};
        WaveformOptions o = Options(c.start, c.end, c.mode);
        o.bottom = c.bottom;
        o.top = c.top;
        o.vertical = c.vertical;
        o.normalise = c.normalise;
        RenderWaveform(*b, bitmap, o);
        int32_t changed = 0;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                const bool inside = x >= 1 && x <= c.width - 3 && y >= 2 && y <= c.height - 4;
                changed += bitmap.Row(y)[x] != 0x12345678u;
                if (!inside) {
                    ASSERT_EQ(bitmap.Row(y)[x], 0x12345678u) << x << ", " << y;
                }
            }
        // Only these axes are required to draw nothing; for the others the number of changed
        // pixels is left open.
        if (c.bottom == c.top || !std::isfinite(c.top)) {
            EXPECT_EQ(changed, 0) << "a value axis without extent draws nothing";
        }
    }
}

TEST(Waveform, SpectrogramIntoABitmapEqualsTheTargetForm)
{
    YSampleBuffer b;
    // 9600 frames at 48000 Hz are 0.2 seconds, which hold 200 whole periods of the 1000 Hz sine.
    b.Configure(1, 48000, 9600, false);
    for (int32_t i = 0; i < 9600; ++i)
        b.GetChannel(0)[i] = 0.5f * float(std::sin(2 * M_PI * 1000.0 * i / 48000));
    SpectrogramSettings settings;
    std::vector<uint32_t> target(64 * 32, 0);
    RenderSpectrogram(settings, b, SpectrogramTarget{target.data(), 64, 32}, true);
    YBitmap bitmap(64, 32);
    bitmap.ClearModified();
    // Fresh settings, so the second render cannot depend on anything the first one may have left
    // in its settings.
    SpectrogramSettings again;
    RenderSpectrogram(again, b, bitmap, true);
    EXPECT_TRUE(bitmap.IsModified());
    // Four bytes per pixel over 64 x 32 pixels, compared as one block.
    EXPECT_EQ(std::memcmp(bitmap.pixels, target.data(), target.size() * 4), 0);
    YBitmap none;
    EXPECT_THROW(RenderSpectrogram(again, b, none, false), YException);
}

}  // namespace
