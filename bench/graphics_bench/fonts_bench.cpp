// Text rendering against FreeType's own loop: a paragraph of 1,500 characters of DejaVu Sans at
// 13 wrapped at 640 pixels into an 8-bit mask, with the face's glyph cache warm
// (BM_RenderParagraphToMask) and with a new face each time (BM_RenderParagraphToMaskColdFace,
// every distinct glyph rendered once), against FT_Load_Char with the same load flags and a
// saturating blit for every character (BM_FreeTypeParagraph).

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>
#include <vector>

#include "core/YFileStream.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/fonts/TextLayout.h"
#include "graphics/fonts/YFont.h"
#include "testsupport/TestData.h"

namespace {

constexpr int32_t MaskWidth = 640;
constexpr int32_t MaskHeight = 400;
const char* const SansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const std::string& FontBytes()
{
    // Read once and kept until exit, which the FreeType benchmark relies on, as its face reads
    // from these bytes.
    static const std::string bytes = testsupport::ReadFileBytes(SansPath);
    return bytes;
}

const YString& Paragraph()
{
    static const YString text = [] {
        const std::u16string words = u"The quick brown fox jumps over the lazy dog, while twelve boxing wizards "
                                     u"quickly judge sphinx quartz. ";
        std::u16string all;
        // Repeats the sentence until there are at least 1500 characters; the resize then cuts to
        // exactly 1500, wherever in a word that falls.
        while (all.size() < 1500)
            all += words;
        all.resize(1500);
        return YString(all);
    }();
    return text;
}

void LoadFont(YFont& font)
{
    YMemoryStream stream(const_cast<char*>(FontBytes().data()), static_cast<int64_t>(FontBytes().size()));
    font.SetFaceFromStream(stream, false, false, 13, 0);
}

void BM_RenderParagraphToMask(benchmark::State& state)
{
    fontlibrary::Start();
    YFont font;
    LoadFont(font);
    YAlphaMask mask;
    mask.SetSize(MaskWidth, MaskHeight);
    mask.Fill(0);
    // Drawn once before timing, so that the loop finds the paragraph's glyphs already rendered.
    RenderTextToMask(mask, YRect{0, 0, MaskWidth - 1, MaskHeight - 1}, Paragraph(), font, TextLayout::Left,
                     255);  // warm
    for (auto _ : state) {
        mask.Fill(0);
        RenderTextToMask(mask, YRect{0, 0, MaskWidth - 1, MaskHeight - 1}, Paragraph(), font, TextLayout::Left, 255);
        benchmark::DoNotOptimize(mask.coverage);
    }
    // The font is still alive when Stop runs, so its contents are released explicitly first. In
    // the cold benchmark each font is destroyed at the end of its pass, before Stop.
    font.Clear();
    fontlibrary::Stop();
}
BENCHMARK(BM_RenderParagraphToMask);

void BM_RenderParagraphToMaskColdFace(benchmark::State& state)
{
    fontlibrary::Start();
    YAlphaMask mask;
    mask.SetSize(MaskWidth, MaskHeight);
    for (auto _ : state) {
        // Declared inside the loop, so loading the face and destroying it count towards the time
        // as well.
        YFont font;
        LoadFont(font);
        mask.Fill(0);
        RenderTextToMask(mask, YRect{0, 0, MaskWidth - 1, MaskHeight - 1}, Paragraph(), font, TextLayout::Left, 255);
        benchmark::DoNotOptimize(mask.coverage);
    }
    fontlibrary::Stop();
}
BENCHMARK(BM_RenderParagraphToMaskColdFace);

void BM_FreeTypeParagraph(benchmark::State& state)
{
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    // FreeType does not copy the font data, so the bytes must stay valid until FT_Done_Face.
    FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(FontBytes().data()),
                       static_cast<FT_Long>(FontBytes().size()), 0, &face);
    // Sizes are in 1/64 point. A width of 0 means the same as the height, and a resolution of 0
    // means 72 dpi, where 13 points are 13 pixels.
    FT_Set_Char_Size(face, 0, 13 * 64, 0, 0);
    // The metrics are also in 1/64 pixel; dividing by 64 leaves whole pixels.
    const int ascender = static_cast<int>(face->size->metrics.ascender / 64);
    const int lineHeight = static_cast<int>(face->size->metrics.height / 64);
    std::vector<uint8_t> mask(static_cast<size_t>(MaskWidth) * MaskHeight);
    const YString& text = Paragraph();
    for (auto _ : state) {
        // The blit below adds to what is there, so without clearing, the coverage would build up
        // from pass to pass.
        std::fill(mask.begin(), mask.end(), 0);
        int pen = 0, top = 0;
        for (int32_t i = 0; i < text.Length(); ++i) {
            // A character that fails to load is skipped and does not move the pen.
            if (FT_Load_Char(face, text.CharAt(i), FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT) != 0)
                continue;
            const FT_GlyphSlot slot = face->glyph;
            const int advance = static_cast<int>(slot->advance.x / 64);
            // Wraps at any character, not at word ends: with the pen at 635 and an advance of 8,
            // 643 exceeds 640 and the character starts the next line.
            if (pen + advance > MaskWidth) {
                pen = 0;
                top += lineHeight;
            }
            const FT_Bitmap& b = slot->bitmap;
            for (unsigned y = 0; y < b.rows; ++y) {
                // The baseline is at top + ascender, and bitmap_top counts upwards from it. With
                // top 0, ascender 12 and bitmap_top 9 the glyph's first row lands on row 3.
                const int oy = top + ascender - slot->bitmap_top + static_cast<int>(y);
                if (oy < 0 || oy >= MaskHeight)
                    continue;
                for (unsigned x = 0; x < b.width; ++x) {
                    // bitmap_left may be negative, which can put a column left of the mask at the
                    // start of a line; the check below drops it.
                    const int ox = pen + slot->bitmap_left + static_cast<int>(x);
                    if (ox < 0 || ox >= MaskWidth)
                        continue;
                    uint8_t& d = mask[static_cast<size_t>(oy) * MaskWidth + ox];
                    // Neighbouring glyphs can overlap, so coverage is added and capped: 200 + 100
                    // is stored as 255 rather than wrapping to 44. Rows are stepped by pitch,
                    // which can be larger than the width.
                    d = static_cast<uint8_t>(std::min(255, d + b.buffer[y * b.pitch + x]));
                }
            }
            pen += advance;
        }
        benchmark::DoNotOptimize(mask.data());
    }
    // The face belongs to the library, so it is released first.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeParagraph);

}  // namespace
