// Fuzzes font files as a style package embeds them: the bytes become a font's private face
// (YFont::SetFaceFromStream) at a size and style taken from the first bytes, then a text is
// measured, wrapped, rendered into a mask and turned.
//
// Checks (abort on a mismatch): only YException leaves the face set-up; measuring is
// consistent (the text's width equals the sum of its characters' widths, a fitting length never
// exceeds the text); the rotated mask has the extent's sides swapped.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/fonts/TextLayout.h"
#include "graphics/fonts/YFont.h"

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_font_face: %s\n", what);
        std::abort();
    }
}

void QuietLog(const YString&) {}

const bool started = [] {
    BindLogSink(&QuietLog);
    fontlibrary::Start();
    return true;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)started;
    if (size < 4)
        return 0;
    const bool bold = data[0] & 1;
    const bool italic = data[0] & 2;
    const double height = (data[0] & 4) ? -double(data[1] % 64) : double(data[1] % 64) + 0.5;
    const double width = double(data[2] % 48);
    const uint8_t flags = data[3];
    YMemoryStream stream(const_cast<uint8_t*>(data + 4), static_cast<int64_t>(size - 4));
    YFont font;
    try {
        font.SetFaceFromStream(stream, bold, italic, height, width);
    } catch (const YException&) {
        // Not a font, or no size it takes: the face renders nothing.
    }
    const YString text(u"Hag \u00e9\u0416\u4e00\tx\ny z");
    int64_t sum = 0;
    for (int32_t i = 0; i < text.Length(); ++i)
        sum += font.CharacterAdvance(text.CharAt(i));
    Check(!font.face || font.GetTextWidth(text) == static_cast<int32_t>(sum), "width is the sum of the advances");
    if (font.face) {
        Check(font.GetFittingLength(text, 40) <= text.Length(), "fitting length within the text");
        Check(font.GetLineBreak(text, 40) <= text.Length(), "line break within the text");
    }
    const auto [w, h] = font.GetTextExtent(text);
    if (w > 0 && h > 0 && int64_t(w) * h <= (int64_t(1) << 22)) {
        YAlphaMask mask;
        mask.SetSize(w, h);
        mask.Fill(0);
        RenderTextToMask(mask, YRect{0, 0, w / 2, h - 1}, text, font, static_cast<TextLayout>(flags), 200);
        YAlphaMask turned;
        font.RenderRotatedText(text, turned, (flags & 0x80) != 0);
        Check(turned.width == h && turned.height == w, "the turned mask has the sides swapped");
    }
    return 0;
}
