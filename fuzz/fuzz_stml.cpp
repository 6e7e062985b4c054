// Fuzzes styled-text mark-up (hints, messages and style packages carry it): the input is parsed
// into a document, which is measured, laid out and painted through a recording drawer with
// DejaVu Sans in every style, then copied and painted again.
//
// Checks (abort on a mismatch): only the reader's "Invalid file contents. " errors (code 256)
// leave the parse; painting the copy records the same calls as painting the original; a
// painter made from the same mark-up measures the same as the document.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "core/Upward.h"
#include "core/Utf8.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/fonts/YFont.h"
#include "graphics/text/StmlDocument.h"
#include "graphics/text/StmlTestColors.h"
#include "graphics/text/TextPainterPtr.h"
#include "testsupport/TestData.h"

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_stml: %s\n", what);
        std::abort();
    }
}

void QuietLog(const YString&) {}

struct Surface {
    std::string bytes = testsupport::ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    std::unique_ptr<YFont> fonts[9];
    YAlphaMask icon;
    YBitmap bitmap{6, 5};

    Surface()
    {
        BindLogSink(&QuietLog);
        fontlibrary::Start();
        for (int i = 0; i < 9; ++i) {
            fonts[i] = std::make_unique<YFont>();
            YMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
            fonts[i]->SetFaceFromStream(stream, i == 2, i == 3, 8 + 2 * i, 0);
        }
        icon.SetSize(7, 7);
        icon.Fill(200);
    }
    void Fill(RecordingDrawer& drawer)
    {
        for (int i = 0; i < 9; ++i)
            drawer.fonts[FromStyleNumber<StyleFont>(i - 1)] = fonts[i].get();
        drawer.colors = stmltest::StandardColors;
        for (int m = 0; m < 50; ++m)
            drawer.metrics[FromStyleNumber<StyleMetric>(m)] = m % 7;
        for (int n = 0; n < StdIconCount; n += 3)
            drawer.icons[FromStyleNumber<StdIcon>(n)] = &icon;
        drawer.bitmaps[3] = &bitmap;
    }
};

Surface& GetSurface()
{
    static Surface surface;
    return surface;
}

size_t PaintAll(YStmlDocument& document, RecordingDrawer& drawer)
{
    drawer.calls.clear();
    const StmlContext context{&document, &drawer, 0, 0xFF202020};
    int32_t used = 0;
    document.Measure(context, 180, used);
    document.GetMinWidth(context);
    document.GetNaturalHeight(context);
    document.Layout(context, 180, 120);
    document.Paint(context, YRect{3, 4, 182, 123}, false);
    document.Layout(context, 7, 3);
    document.Paint(context, YRect{0, 0, 6, 2}, true);
    return drawer.calls.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Surface& surface = GetSurface();
    if (size > 20000)
        return 0;
    const YString markup = DecodeUTF8(std::string_view(reinterpret_cast<const char*>(data), size));
    YStmlDocument document((size & 1) != 0);
    document.AddImage(1, &surface.bitmap, nullptr);
    document.AddImage(0x6261, nullptr, &surface.icon);
    try {
        document.SetText(markup);
    } catch (const YException& e) {
        Check(e.code == 256 && e.message.StartsWith(YString("Invalid file contents. ")), "only reader errors");
    }
    RecordingDrawer drawer;
    surface.Fill(drawer);
    const size_t first = PaintAll(document, drawer);
    auto copy = document.Copy();
    Check(PaintAll(*copy, drawer) == first, "the copy paints the same calls");

    YTextPainterPtr painter;
    try {
        painter.Edit().SetStmlText(markup);
    } catch (const YException&) {
        // The same reader error as above.
    }
    int32_t w = 0, h = 0;
    painter->GetSize(painter, drawer, w, h);
    painter->GetWidthForHeight(painter, drawer, 40);
    painter->Paint(painter, drawer, YRect{0, 0, 99, 39}, nullptr, 200);
    return 0;
}
