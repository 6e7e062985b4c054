/*
 * Holds a reference to a font face and measures and draws text through it. A face comes shared by
 * description or private from font bytes, and both ways drop the previous face with Clear before
 * taking the new one. Measuring along one line sums CharacterAdvance, while GetTextExtent and the
 * drawing run a PlainTextSource through YTextLayout. Sums are kept in 64 bits and saturated on
 * return.
 */
#include "graphics/fonts/YFont.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/fonts/SystemFonts.h"
#include "graphics/fonts/TextLayout.h"

YFont::~YFont()
{
    Clear();
}

void YFont::SetDescription(const FontDescription& d)
{
    // Sizes compare with a tolerance of 1e-10 and the family without regard to case, so 12 + 1e-12
    // counts as 12 and keeps the face.
    if (face && d.bold == description.bold && d.italic == description.italic &&
        std::fabs(description.height - d.height) < 1e-10 && std::fabs(description.width - d.width) < 1e-10 &&
        d.family.EqualsNoCase(description.family) && d.allowStyleFallback == description.allowStyleFallback)
        return;
    description = d;
    YFontDescriptor found;
    GetSystemFontDescriptor(d.family, d.bold, d.italic, d.allowStyleFallback, found);
    found.Italic = d.italic;
    found.Bold = d.bold;
    // Comes after the lookup, so that a lookup that throws leaves the old face in use.
    Clear();
    face = YFontFace::GetShared(found, d.height, d.width);
}

void YFont::SetFaceFromStream(YStream& stream, bool bold, bool italic, double height, double width)
{
    Clear();
    face = YFontFace::CreatePrivate();
    face->LoadStream(stream);
    face->ApplySyntheticStyles(italic, bold);
    face->SetSize(height, width);
}

void YFont::SetFaceFromSharedBytes(std::shared_ptr<const YMemoryStream> bytes, bool bold, bool italic, double height,
                                   double width)
{
    Clear();
    face = YFontFace::CreatePrivate();
    face->LoadSharedBytes(std::move(bytes));
    face->ApplySyntheticStyles(italic, bold);
    face->SetSize(height, width);
}

void YFont::Clear()
{
    if (!face)
        return;
    YFontFace* released = face;
    // Set to null before Release, so that an exception there cannot leave a pointer to a reference
    // already given up.
    face = nullptr;
    try {
        released->Release();
    } catch (const YException&) {
        // The reference is gone either way.
    } catch (...) {
        ReportSystemException(YString("YFont::Clear"));
    }
}

void YFont::ReScanSystemFonts()
{
    RescanSystemFonts();
}

int32_t YFont::CharacterAdvance(char16_t code) const
{
    return face ? PixelAdvance(*face->GetGlyph(MapCode(code))) : 0;
}

int32_t YFont::GetTextWidth(const YString& text) const
{
    int64_t width = 0;
    for (int32_t i = 0; i < text.Length(); ++i)
        width += CharacterAdvance(text.CharAt(i));
    return SaturatingAdd(width, 0);
}

std::pair<int32_t, int32_t> YFont::GetTextExtent(const YString& text) const
{
    PlainTextSource source(text, this);
    int32_t width = 0;
    int32_t height = 0;
    YTextLayout::Measure(source, YRect{0, 0, 0x7FFFFFFD, 0x7FFFFFFD}, TextLayout::Left, width, height);
    return {width, height};
}

int32_t YFont::GetFittingLength(const YString& text, int32_t width, int32_t* used) const
{
    int64_t taken = 0;
    int32_t i = 0;
    for (; i < text.Length(); ++i) {
        const char16_t c = text.CharAt(i);
        if (c == 10)
            break;
        // The index still moves past these characters, so they count in the result without taking
        // width.
        if (c < 32 && c != 9)
            continue;
        const int32_t advance = CharacterAdvance(c);
        if (taken + advance > width)
            break;
        taken += advance;
    }
    if (used)
        *used = SaturatingAdd(taken, 0);
    return i;
}

int32_t YFont::GetLineBreak(const YString& text, int32_t width, int32_t* used) const
{
    return GetLineBreak(text, 0, width, used);
}

int32_t YFont::GetLineBreak(const YString& text, int32_t start, int32_t width, int32_t* used) const
{
    int64_t w = 0;
    int32_t breakAt = 0;
    int64_t widthAtBreak = 0;
    // A start below 0 counts as 0, and one past the end leaves nothing: for 2 characters and start
    // 7, length is 0 and first is 2.
    const int32_t length = std::max(text.Length() - std::max(start, 0), 0);
    const int32_t first = text.Length() - length;
    int32_t i = 0;
    bool reachedEnd = true;
    for (; i < length; ++i) {
        const char16_t c = text.CharAt(first + i);
        if (c <= 32) {
            // Recorded before the width check, so a blank that no longer fits still ends the line:
            // with H 9 pixels wide, "HH " in 18 gives 3 characters and a used width of 18.
            breakAt = i + 1;
            widthAtBreak = w;
            if (c == 10) {
                reachedEnd = false;
                break;
            }
            if (c != 9 && c != 32)
                continue;
        }
        const int32_t advance = CharacterAdvance(c);
        if (w + advance > width) {
            reachedEnd = false;
            break;
        }
        w += advance;
    }
    // Without a break the line is cut before the first character that does not fit. The result is
    // 0 when not even the first one fits, so a caller looping over lines must handle 0.
    if (reachedEnd || breakAt == 0) {
        if (used)
            *used = SaturatingAdd(w, 0);
        return i;
    }
    if (used)
        *used = SaturatingAdd(widthAtBreak, 0);
    return breakAt;
}

void YFont::RenderRotatedText(const YString& text, YAlphaMask& target, bool counterClockwise) const
{
    const auto [w, h] = GetTextExtent(text);
    YAlphaMask horizontal;
    horizontal.SetSize(w, h);
    // RenderTextToMask adds to what the mask holds, so the mask has to start at zero.
    horizontal.Fill(0);
    RenderTextToMask(horizontal, YRect{0, 0, w - 1, h - 1}, text, *this, TextLayout::SingleLineCentered, 255);
    if (counterClockwise)
        horizontal.RotateCounterClockwise(target);
    else
        horizontal.RotateClockwise(target);
}

void RenderTextToMask(YAlphaMask& mask, const YRect& rect, const YString& text, const YFont& font, TextLayout flags,
                      uint8_t intensity)
{
    if (!font.face)
        return;
    PlainTextSource source(text, &font);
    YTextLayout layout(source, rect, flags);
    DrawTextLayout(mask, layout, intensity);
}
