/*
 * Lays text out in two passes over one source. The constructor first measures line after line to
 * learn the line count, the widest line and the total height, which vertical alignment needs
 * before anything can be placed. Then each line is measured again when it starts, the source is
 * moved back to the line's first item, and NextGlyph hands out the items while the pen moves on.
 * Measuring reads past the point where a line breaks, so each step sets the source position
 * explicitly. The free functions at the end use the same measuring to find heights and widths
 * without placing glyphs.
 */
#include "graphics/fonts/TextLayout.h"

#include <algorithm>

#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/fonts/YFont.h"

namespace {

bool IsBlank(char16_t c)
{
    return c == 9 || c == 32;
}

// A path's separators: a word too long for its line (a long path) breaks after one of them
// rather than inside a name.
bool IsPathSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

// The rectangle of the measuring helpers: as wide and tall as any text.
constexpr int32_t Unbounded = 0x7FFFFFFD;

// Punctuation that closes what stands before it: it never starts a line after an inline object.
bool IsClosingPunctuation(char16_t c)
{
    return c == u'.' || c == u',' || c == u';' || c == u':' || c == u'!' || c == u'?' || c == u')' || c == u']' ||
           c == u'}' || c == u'\'' || c == u'"';
}

}  // namespace

YTextLayout::YTextLayout(YTextSource& textSource, const YRect& box, TextLayout layoutFlags)
    : YTextLayout(textSource, box, layoutFlags, MeasureOnly{})
{
    // Text taller than the box starts at its top instead of above it: a box of 50 and a text of 30
    // give an offset of 10 when centred, while a text of 70 would give -10 and is held at 0.
    int32_t offset = 0;
    if (Has(flags, TextLayout::VCenter))
        offset = std::max(0, static_cast<int32_t>((int64_t(boxHeight) - textHeight) / 2));
    else if (Has(flags, TextLayout::Bottom))
        offset = std::max(0, SaturatingAdd(boxHeight, -int64_t(textHeight)));
    nextLineTop = SaturatingAdd(rect.y0, offset);
    lineStart = 0;
    lineIndex = 0;
    // The first line is started here while lineIndex stays 0, so lineIndex counts the lines
    // finished. NextGlyph depends on this when it compares it with lineCount.
    StartLine();
}

void YTextLayout::Measure(YTextSource& source, const YRect& rect, TextLayout flags, int32_t& maxWidth,
                          int32_t& textHeight)
{
    const YTextLayout layout(source, rect, flags, MeasureOnly{});
    maxWidth = layout.maxWidth;
    textHeight = layout.textHeight;
}

YTextLayout::YTextLayout(YTextSource& textSource, const YRect& box, TextLayout layoutFlags, MeasureOnly)
    : source(&textSource), rect(box), flags(layoutFlags)
{
    // Both edges belong to the rectangle, so 0 to 99 is 100 pixels wide.
    boxWidth = SaturatingAdd(int64_t(rect.x1) - rect.x0, 1);
    boxHeight = SaturatingAdd(int64_t(rect.y1) - rect.y0, 1);
    if (!Has(flags, TextLayout::SingleLine)) {
        source->SetPosition(0);
        int64_t position = 0;
        int64_t height = 0;
        int32_t lastAdvance = 0;
        int32_t lastHeight = 0;
        for (;;) {
            MeasureLine(boxWidth);
            // No item taken means that the text is over or that its first character alone is wider
            // than the box. In the second case the position would not move, and without this exit
            // the loop would never end.
            if (consumed == 0)
                break;
            ++lineCount;
            height += lineAdvance;
            lastAdvance = lineAdvance;
            lastHeight = lineHeight;
            maxWidth = std::max(maxWidth, lineWidth);
            position += consumed;
            // MeasureLine has usually read beyond its break, so the next line's start is set from
            // the running sum.
            source->SetPosition(static_cast<int32_t>(std::min<int64_t>(position, INT32_MAX)));
        }
        // The last line counts with its height, not its advance, as no line follows it. Two lines
        // of height 16 and advance 18 give 36 - 18 + 16 = 34.
        textHeight = lineCount == 0 ? 0 : SaturatingAdd(height - lastAdvance, lastHeight);
    } else {
        // A single line counts as one even when the text is empty, and the box width plays no part
        // in measuring it.
        lineCount = 1;
        source->SetPosition(0);
        MeasureSingleLine();
        textHeight = lineHeight;
        maxWidth = lineWidth;
    }
}

void YTextLayout::ResetLine()
{
    blanks = consumed = extraPerItem = 0;
    lineEnded = atEndOfText = false;
    lineWidth = lineHeight = lineAdvance = lineFaceHeight = lineAscender = 0;
    itemsLeft = 0;
}

// Called for every character measured: kept in the measuring loop.
[[gnu::always_inline]] inline void YTextLayout::LineExtent::RaiseTo(const YFont& font)
{
    // The caller must have checked that the font has a face. The font's extra vertical space goes
    // into the advance alone, so it separates lines without making them taller.
    const YFontFace& face = *font.face;
    height = std::max(height, face.lineHeight);
    advance = std::max(advance, SaturatingAdd(face.lineHeight, font.verticalSpace));
    faceHeight = std::max(faceHeight, face.lineHeight);
    ascender = std::max(ascender, face.ascender);
}

void YTextLayout::TakeLine(const LineExtent& extent, int32_t items)
{
    lineWidth = extent.width, lineAscender = extent.ascender, lineHeight = extent.height;
    lineAdvance = extent.advance, lineFaceHeight = extent.faceHeight;
    // Both counts start equal; MeasureLine then raises consumed by one when the character at the
    // break is swallowed rather than handed out.
    itemsLeft = consumed = items;
}

// Adds items until one doesn't fit, a line feed comes or the text ends, keeping copies of the
// extent at each place where the line could be cut. With 10 pixels a character and 50 available,
// "ab cdef" overflows at "e" and goes back to the blank: the line is "ab", 20 wide, with 2 items
// to hand out and 3 consumed, so the next line starts at "c". The source must stand at the line's
// first item on entry and is left wherever reading stopped.
void YTextLayout::MeasureLine(int32_t available)
{
    ResetLine();
    if (source->AtEnd()) {
        lineEnded = atEndOfText = true;
        lineAscender = lineHeight - 1;
        return;
    }
    // The line so far (n items), and as it stood before the last blank or line feed (b: the
    // items up to and with it), with the last separator inside its first word (s: the items up
    // to it), and before the last inline object when that is the item just before (o: its index).
    LineExtent e, atBlank, atSeparator, beforeObject;
    int32_t n = 0, b = 0, s = 0, o = -1;
    bool objectBeforeCut = false;
    int32_t wp = 0;
    bool atBreak = false, overflow = false;
    for (;;) {
        // The width before this item, to return to if the item doesn't fit.
        wp = e.width;
        if (source->IsCharacter()) {
            char16_t c = 0;
            YFont* font = source->NextCharacter(c);
            // n is not yet raised for this character, so n - 1 is the item just before it.
            objectBeforeCut = o >= 0 && o == n - 1 && IsClosingPunctuation(c);
            // A character without a face is counted but has no size and gives no place to break,
            // even if it is a line feed.
            if (font->face) {
                e.RaiseTo(*font);
                bool measure = c > 32;
                if (c <= 32) {
                    // Copied before the blank's own width is added, so a line cut here doesn't
                    // include the blank in its width, though its font has already raised the
                    // height.
                    atBlank = e;
                    b = n + 1;
                    // The other control codes allow a break too, but take no width.
                    if (IsBlank(c)) {
                        ++blanks;
                        measure = true;
                    } else if (c == 10) {
                        lineEnded = true;
                        atBreak = true;
                        break;
                    }
                }
                if (measure) {
                    e.width = SaturatingAdd(wp, font->CharacterAdvance(c));
                    if (e.width > available) {
                        overflow = true;
                        break;
                    }
                    // Only the first word needs this: once a blank has been seen, the cut goes
                    // there. With 10 pixels a character and 50 available, "ab/cdef" overflows at
                    // "e" and the line becomes "ab/".
                    if (b == 0 && IsPathSeparator(c))
                        s = n + 1, atSeparator = e;
                }
            }
        } else {
            objectBeforeCut = false;
            o = n, beforeObject = e;
            int32_t ow = 0, oh = 0;
            source->GetObjectSize(ow, oh);
            if (int64_t(wp) + ow <= available) {
                e.width = SaturatingAdd(wp, ow);
            } else if (wp <= 0) {
                // An object wider than the box is accepted at the start of a line, with its width
                // cut to what is available. Refusing it would leave the line without items and end
                // the layout.
                e.width = available;
            } else {
                overflow = true;
                break;
            }
            // The object raises the advance too (as on a single line): the next line must not
            // start inside a picture taller than the text.
            e.height = std::max(e.height, oh);
            e.advance = std::max(e.advance, oh);
        }
        ++n;
        if (source->AtEnd()) {
            lineEnded = atEndOfText = true;
            break;
        }
    }
    if (overflow && b > 0)
        atBreak = true;
    // The cuts are tried in order of preference: blank or line feed, an object followed by closing
    // punctuation, a path separator, then the last item that fits. The object must not be the
    // line's first item, or moving it down would leave the line empty.
    if (atBreak) {
        TakeLine(atBlank, b - 1);
        consumed = b;
        // The blank at the break is not handed out, so it must not be counted among those that
        // share the justification remainder.
        blanks = std::max(0, blanks - 1);
    } else if (overflow && objectBeforeCut && o > 0) {
        // A word wider than the line cut at punctuation right after an inline object ("?."):
        // the object goes to the next line with it.
        TakeLine(beforeObject, o);
    } else if (overflow && s > 1) {
        // A word wider than the line with a separator after its first character: the
        // separator ends the line (a line of the separator alone would help nobody).
        TakeLine(atSeparator, s);
    } else {
        // The items to the end of the text or of the line, or, cut by the width, those before
        // the item that did not fit.
        if (overflow)
            e.width = wp;
        TakeLine(e, n);
    }
    // No character with a face stands on the line, so the ascender comes from the height: an
    // object 20 high gives 19.
    if (lineFaceHeight == 0)
        lineAscender = lineHeight - 1;
}

// Measures up to the first line feed or the end of the text, with no width limit and no wrapping.
void YTextLayout::MeasureSingleLine()
{
    ResetLine();
    int32_t n = 0;
    bool lastIsControl = false;
    int64_t width = 0;
    while (!source->AtEnd()) {
        lastIsControl = false;
        if (!source->IsCharacter()) {
            int32_t ow = 0, oh = 0;
            source->GetObjectSize(ow, oh);
            width += ow;
            lineHeight = std::max(lineHeight, oh);
            lineAdvance = std::max(lineAdvance, oh);
            ++n;
            continue;
        }
        char16_t c = 0;
        YFont* font = source->NextCharacter(c);
        if (!font->face) {
            ++n;
            continue;
        }
        const YFontFace& face = *font->face;
        lineHeight = std::max(lineHeight, face.lineHeight);
        lineAdvance = std::max(lineAdvance, SaturatingAdd(face.lineHeight, font->verticalSpace));
        lineFaceHeight = std::max(lineFaceHeight, face.lineHeight);
        lineAscender = std::max(lineAscender, face.ascender);
        // The line feed's font has already raised the height, but the character itself is not
        // counted among the items.
        if (c == 10) {
            lineEnded = true;
            itemsLeft = consumed = n;
            lineWidth = SaturatingAdd(width, 0);
            if (lineFaceHeight == 0)
                lineAscender = lineHeight - 1;
            return;
        }
        ++n;
        if (IsBlank(c))
            ++blanks;
        if (c > 32 || IsBlank(c))
            width += font->CharacterAdvance(c);
        lastIsControl = c >= 1 && c <= 32;
    }
    lineEnded = atEndOfText = true;
    // One control character or blank at the very end is not handed out: "ab " leaves 2 items,
    // though the width summed above still includes the blank.
    itemsLeft = consumed = lastIsControl ? n - 1 : n;
    lineWidth = SaturatingAdd(width, 0);
    if (lineFaceHeight == 0)
        lineAscender = lineHeight - 1;
}

void YTextLayout::StartLine()
{
    const int32_t first = lineStart;
    source->SetPosition(first);
    if (!Has(flags, TextLayout::SingleLine))
        MeasureLine(boxWidth);
    // Nothing is left to place. itemsLeft is 0 as well, so NextItemOnLine returns false at once.
    if (consumed == 0)
        return;
    ++linesStarted;
    lineStart = SaturatingAdd(lineStart, consumed);
    const int64_t slack = int64_t(boxWidth) - lineWidth;
    blankExtra = 0;
    extraPerItem = 0;
    if (Has(flags, TextLayout::Justify)) {
        penX = rect.x0;
        // The last line, and lines ended by a line feed or by the end of the text, keep their
        // natural width and start at the left edge.
        if (!Has(flags, TextLayout::SingleLine) && !lineEnded && linesStarted < lineCount && consumed >= 2) {
            // The slack is shared evenly among the items, and what the division leaves goes to the
            // blanks. A slack of 17 with 6 items consumed gives 17 / 5 = 3 to each item and a
            // remainder of 2 for the blanks.
            extraPerItem = static_cast<int32_t>(slack / (consumed - 1));
            blankExtra = static_cast<int32_t>(slack - int64_t(extraPerItem) * (consumed - 1));
        }
    } else if (Has(flags, TextLayout::Center)) {
        // An odd slack puts the extra pixel on the left: 5 gives 3.
        penX = SaturatingAdd(rect.x0, (slack + 1) >> 1);
    } else if (Has(flags, TextLayout::Right)) {
        penX = SaturatingAdd(rect.x0, slack);
    } else {
        penX = rect.x0;
    }
    lineTop = nextLineTop;
    // Measuring moved the source on; the line's items are now read a second time, to be handed
    // out.
    source->SetPosition(first);
    nextLineTop = SaturatingAdd(nextLineTop, lineAdvance);
}

bool YTextLayout::NextItemOnLine(LayoutItem& item)
{
    if (source->AtEnd())
        return false;
    int32_t advance = 0;
    int32_t verticalStep = 0;
    for (;;) {
        if (itemsLeft <= 0)
            return false;
        // Control characters skipped below use up their place too, since measuring counted them.
        --itemsLeft;
        if (!source->IsCharacter()) {
            int32_t ow = 0, oh = 0;
            source->GetObjectSize(ow, oh);
            item.isObject = true;
            item.mask = nullptr;
            currentGlyph = nullptr;
            advance = ow;
            break;
        }
        char16_t c = 0;
        YFont* font = source->NextCharacter(c);
        if (c < 32 && c != 9) {
            currentGlyph = nullptr;
            if (source->AtEnd())
                return false;
            continue;
        }
        item.isObject = false;
        item.mask = nullptr;
        // Such a character is still handed out, as an item without a mask and with no advance.
        if (!font->face) {
            currentGlyph = nullptr;
            break;
        }
        const GlyphRecord* glyph = font->face->GetGlyph(font->MapCode(c));
        currentGlyph = glyph;
        if (glyph->mask) {
            item.glyphX = SaturatingAdd(penX, glyph->left);
            // The baseline is lineTop + lineAscender and glyph->top is the mask's distance above
            // it. With a line top of 10, an ascender of 12 and a top of 9, the mask starts at 13;
            // a positive verticalShift raises it further.
            item.glyphY = SaturatingAdd(int64_t(lineTop) + lineAscender - glyph->top, -int64_t(font->verticalShift));
            item.mask = glyph->mask;
        }
        advance = font->PixelAdvance(*glyph);
        verticalStep = glyph->advanceY;
        if (c <= 32 && blanks > 0) {
            // Dividing what is left by the blanks left spends the remainder exactly: 5 pixels over
            // 2 blanks give 2, then 3.
            const int32_t extra = blankExtra / blanks;
            advance = SaturatingAdd(advance, extra);
            blankExtra -= extra;
            --blanks;
        }
        break;
    }
    // The cell leaves out the justification added to the pen below, so gaps can remain between
    // neighbouring cells. An advance of 0 gives a right edge one less than the left one.
    item.cell = YRect{penX, lineTop, SaturatingAdd(int64_t(penX) + advance, -1),
                      SaturatingAdd(int64_t(lineTop) + lineHeight, -1)};
    penX = SaturatingAdd(int64_t(penX) + advance, extraPerItem);
    // A glyph's vertical step moves just the rest of this line; StartLine sets the top afresh from
    // nextLineTop.
    lineTop = SaturatingAdd(lineTop, verticalStep);
    return true;
}

bool YTextLayout::NextGlyph(LayoutItem& item)
{
    while (lineIndex < lineCount) {
        if (NextItemOnLine(item))
            return true;
        // Checked before starting the next line, so lines wholly below the rectangle are not
        // measured again.
        if (nextLineTop > rect.y1)
            return false;
        StartLine();
        ++lineIndex;
    }
    return false;
}

// This uses the layout up: items handed out earlier are not drawn, and a second call finds none
// left.
void DrawTextLayout(YAlphaMask& mask, YTextLayout& layout, uint8_t intensity)
{
    LayoutItem item;
    while (layout.NextGlyph(item)) {
        if (!item.mask)
            continue;
        const YAlphaMask& glyph = *item.mask;
        mask.AddMask(YRect{item.glyphX, item.glyphY, item.glyphX + glyph.width - 1, item.glyphY + glyph.height - 1},
                     glyph, YPoint{0, 0}, intensity, false);
    }
}

int32_t GetWidestWordWidth(YTextSource& source)
{
    source.SetPosition(0);
    int64_t running = 0;
    int64_t widest = 0;
    while (!source.AtEnd()) {
        if (!source.IsCharacter()) {
            int32_t ow = 0, oh = 0;
            source.GetObjectSize(ow, oh);
            running += ow;
            continue;
        }
        char16_t c = 0;
        YFont* font = source.NextCharacter(c);
        if (!font->face)
            continue;
        // The same codes end a word here as allow a break in MeasureLine; the two must agree,
        // because the result serves as the lower bound when a width is searched for.
        if (c <= 32) {
            widest = std::max(widest, running);
            running = 0;
        } else {
            // A separator inside a word ends a piece the layout may put on a line of its own.
            const bool ends = IsPathSeparator(c) && running > 0;
            // Whether the run ends was decided before this addition, so a leading separator stays
            // with its word. At 10 pixels a character, "/usr/lib" gives "/usr/" with 50 and "lib"
            // with 30.
            running += font->CharacterAdvance(c);
            if (ends) {
                widest = std::max(widest, running);
                running = 0;
            }
        }
    }
    // The last word has no blank after it, so it is compared here.
    return SaturatingAdd(std::max(widest, running), 0);
}

namespace {

// The line height of MeasureSingleLine without the advances: the highest face and object up to
// and with the first line feed.
int32_t SingleLineHeight(YTextSource& source)
{
    source.SetPosition(0);
    int32_t height = 0;
    while (!source.AtEnd()) {
        if (!source.IsCharacter()) {
            int32_t ow = 0, oh = 0;
            source.GetObjectSize(ow, oh);
            height = std::max(height, oh);
            continue;
        }
        char16_t c = 0;
        const YFont* font = source.NextCharacter(c);
        if (!font->face)
            continue;
        // Raised before the test for a line feed, so that character's font counts, as it does in
        // MeasureSingleLine.
        height = std::max(height, font->face->lineHeight);
        if (c == 10)
            break;
    }
    return height;
}

}  // namespace

int32_t GetTextHeightForWidth(YTextSource& source, int32_t width, int32_t* maxWidth, TextLayout flags)
{
    if (maxWidth == nullptr && Has(flags, TextLayout::SingleLine))
        return SingleLineHeight(source);
    int32_t widest = 0;
    int32_t height = 0;
    // The right edge is inclusive, hence width - 1. Measuring places nothing, so the bottom edge
    // has no effect on the result.
    YTextLayout::Measure(source, YRect{0, 0, SaturatingAdd(width, -1), 0x7FFFFFFE}, flags, widest, height);
    if (maxWidth)
        *maxWidth = widest;
    return height;
}

int32_t GetMinimalTextWidth(YTextSource& source, TextLayout flags)
{
    if (!Has(flags, TextLayout::SingleLine))
        return GetWidestWordWidth(source);
    YTextLayout layout(source, YRect{0, 0, Unbounded, Unbounded}, flags);
    return layout.GetMaxWidth();
}

int32_t GetTextWidthForHeight(YTextSource& source, int32_t height, TextLayout flags)
{
    if (Has(flags, TextLayout::SingleLine)) {
        YTextLayout layout(source, YRect{0, 0, Unbounded, Unbounded}, TextLayout::Left);
        return layout.GetMaxWidth();
    }
    // No line can be narrower than this without cutting a word or a piece of a path, so the search
    // starts here.
    int32_t low = GetWidestWordWidth(source);
    int32_t high;
    {
        YTextLayout layout(source, YRect{0, 0, Unbounded, 0x7FFFFFFE}, TextLayout::Left);
        high = layout.GetMaxWidth();
    }
    // Each try that fits lowers high to the widest line really used, which can skip many widths:
    // from 40 and 100, a fit at 70 with a widest line of 66 goes on at 53. Each try that is too
    // tall raises low. If no width tried fits, only low moves and the unwrapped width is returned.
    while (int64_t(high) - low >= 2) {
        const int32_t middle = static_cast<int32_t>((int64_t(low) + high) / 2);
        YTextLayout layout(source, YRect{0, 0, middle - 1, 0x7FFFFFFE}, TextLayout::Left);
        if (layout.GetTextHeight() > height)
            low = middle;
        else
            high = layout.GetMaxWidth();
    }
    return high;
}
