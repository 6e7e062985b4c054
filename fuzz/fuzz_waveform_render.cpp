// Fuzzes the waveform renderer on fuzzed samples (NaN and infinities included), 0 to 3 channels
// of up to 4096 frames, any start and end frame, value axis, level mode, flags and colours, into
// bitmaps of 0 to 64 pixels a side with a fuzzed clip.
//
// Input: bytes 0 and 1 the bitmap's width and height (0 … 64), byte 2 flags (1 vertical,
// 2 normalise), byte 3 the channel count (0 … 3), bytes 4 … 7 the clip (left, top, right,
// bottom, each taken inside the bitmap), then the level mode and the start and end frames
// (int32), bottom and top (double), two colours (uint32), and the samples as raw floats, channel
// after channel.
//
// Checks (abort on a failure): only YException "Bitmap is not initialized." leaves, and only for
// a bitmap without pixels; no pixel outside the clip changes; nothing is read or written outside
// the arrays (the sanitizers).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/Waveform.h"
#include "audio/YSampleBuffer.h"
#include "core/YException.h"
#include "graphics/bitmaps/YBitmap.h"
#include "fuzz/FuzzBytes.h"

namespace {

using fuzzbytes::Take;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_waveform_render: %s\n", what);
    std::abort();
}

constexpr uint32_t Background = 0x5A3C1E0Fu;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    const int32_t width = data[0] % 65, height = data[1] % 65;
    const uint8_t flags = data[2];
    const int32_t channels = data[3] % 4;
    const uint8_t clipBytes[4] = {data[4], data[5], data[6], data[7]};
    data += 8;
    size -= 8;
    WaveformOptions options;
    options.vertical = (flags & 1) != 0;
    options.normalise = (flags & 2) != 0;
    options.levelMode = Take<int32_t>(data, size);
    options.startFrame = Take<int32_t>(data, size);
    options.endFrame = Take<int32_t>(data, size);
    options.bottom = Take<double>(data, size);
    options.top = Take<double>(data, size);
    options.colors[0] = Take<uint32_t>(data, size);
    options.colors[1] = Take<uint32_t>(data, size);

    const size_t perChannel = channels > 0 ? size / sizeof(float) / size_t(channels) : 0;
    const int32_t frames = int32_t(perChannel > 4096 ? 4096 : perChannel);
    YSampleBuffer buffer;
    buffer.SetSize(channels, frames);
    for (int32_t c = 0; c < channels && frames > 0; ++c)
        std::memcpy(buffer.GetChannel(c), data + sizeof(float) * size_t(frames) * size_t(c),
                    sizeof(float) * size_t(frames));

    YBitmap bitmap(width, height);
    YRect clip = bitmap.clip;
    if (bitmap.HasPixels()) {
        std::fill(bitmap.pixels, bitmap.pixels + size_t(width) * size_t(height), Background);
        const int32_t x0 = clipBytes[0] % width, y0 = clipBytes[1] % height;
        clip = YRect{x0, y0, x0 + clipBytes[2] % (width - x0), y0 + clipBytes[3] % (height - y0)};
        bitmap.clip = clip;
    }
    try {
        RenderWaveform(buffer, bitmap, options);
    } catch (const YException& e) {
        if (e.message.ToUTF8StdString() != "Bitmap is not initialized." || bitmap.HasPixels())
            Fail("an unexpected exception left the renderer");
        return 0;
    }
    if (!bitmap.HasPixels())
        Fail("a bitmap without pixels was accepted");
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const bool inside = x >= clip.x0 && x <= clip.x1 && y >= clip.y0 && y <= clip.y1;
            if (!inside && bitmap.Row(y)[x] != Background)
                Fail("a pixel outside the clip changed");
        }
    return 0;
}
