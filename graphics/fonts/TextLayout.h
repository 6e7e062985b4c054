#pragma once
// Text layout: breaks a run of items (characters, each in its own font, and inline objects of a
// given size) into lines inside a rectangle, aligns or justifies each line, places the block
// vertically and hands the items out one by one with their positions and glyph masks. Every text
// the framework draws or measures goes through it.
//
//     PlainTextSource source (text, &font);
//     YTextLayout layout (source, YRect{0, 0, 99, 49}, TextLayout::Center);
//     LayoutItem item;
//     while (layout.NextGlyph (item)) { ... item.mask at item.glyphX, item.glyphY ... }
//
// The layout flags are TextLayout's (graphics/fonts/TextLayoutFlags.h). A blank is a tab or a space;
// a character whose font has no face takes no width. Lines break after blanks; a word wider than
// its line (a long path) breaks after its last '/' or '\' that fits, else after its last
// character that fits. Rectangles are inclusive. Widths and
// positions are whole pixels, summed in 64 bits and kept within 32 bits.
// Nothing is allocated; a layout and its source belong to one thread, and a source serves one
// layout at a time (the layout moves its position).

#include <cstdint>

#include "core/YString.h"
#include "graphics/base/DrawingTypes.h"
#include "graphics/fonts/TextLayoutFlags.h"

class YAlphaMask;
class YFont;
struct GlyphRecord;

// The items a layout reads.
class YTextSource {
public:
    virtual ~YTextSource() = default;
    virtual bool AtEnd() = 0;
    // The next item is a character (else an inline object).
    virtual bool IsCharacter() = 0;
    // The next character and its font (never null); advances by one item.
    virtual YFont* NextCharacter(char16_t& code) = 0;
    // The size of the next inline object; advances by one item.
    virtual void GetObjectSize(int32_t& width, int32_t& height) = 0;
    virtual void SetPosition(int32_t index) = 0;
};

// One text in one font.
class PlainTextSource : public YTextSource {
public:
    PlainTextSource(const YString& text, const YFont* font) : text(text), font(const_cast<YFont*>(font)) {}
    bool AtEnd() override { return position >= text.Length(); }
    bool IsCharacter() override { return true; }
    YFont* NextCharacter(char16_t& code) override
    {
        code = text.CharAt(position++);
        return font;
    }
    void GetObjectSize(int32_t& width, int32_t& height) override
    {
        width = height = 0;
        ++position;
    }
    void SetPosition(int32_t index) override { position = index; }

private:
    YString text;
    YFont* font;
    int32_t position = 0;
};

// One placed item.
struct LayoutItem {
    bool isObject = false;
    int32_t glyphX = 0;  // top-left of the mask; set only with a mask
    int32_t glyphY = 0;
    const YAlphaMask* mask = nullptr;  // the face's glyph coverage; null for objects and spaces
    YRect cell;                        // pen to pen + advance - 1, line top to line top + height - 1
};

class YTextLayout {
public:
    YTextLayout(YTextSource& source, const YRect& rect, TextLayout flags);
    // The next item; false when the text is exhausted or the next line would start below the
    // rectangle (a line whose top is inside is handed out whole).
    bool NextGlyph(LayoutItem& item);

    int32_t GetTextHeight() const { return textHeight; }
    int32_t GetMaxWidth() const { return maxWidth; }
    int32_t GetLineCount() const { return lineCount; }
    // The glyph record of the last character handed out, or null.
    const GlyphRecord* GetCurrentGlyph() const { return currentGlyph; }

    // The text height and the widest line a layout gets, without starting its first line (which
    // measures that line a second time); nothing is placed.
    static void Measure(YTextSource& source, const YRect& rect, TextLayout flags, int32_t& maxWidth,
                        int32_t& textHeight);

private:
    struct MeasureOnly {};
    YTextLayout(YTextSource& source, const YRect& rect, TextLayout flags, MeasureOnly);

    // A line's extent up to some item: its width and the tallest ascender, height, advance and
    // face height of what stands on it.
    struct LineExtent {
        int32_t width = 0;
        int32_t ascender = 0;
        int32_t height = 0;
        int32_t advance = 0;
        int32_t faceHeight = 0;

        // Raised to hold a character of the font.
        void RaiseTo(const YFont& font);
    };

    void ResetLine();
    void MeasureLine(int32_t available);
    // The line's extent made the measured line's; items: those on it.
    void TakeLine(const LineExtent& extent, int32_t items);
    void MeasureSingleLine();
    void StartLine();
    bool NextItemOnLine(LayoutItem& item);

    int32_t penX = 0;
    int32_t lineTop = 0;
    int32_t lineAscender = -1;
    int32_t lineWidth = 0;
    int32_t lineHeight = 0;
    int32_t lineAdvance = 0;
    int32_t lineFaceHeight = 0;
    int32_t itemsLeft = -1;
    int32_t consumed = 0;
    bool lineEnded = false;
    const GlyphRecord* currentGlyph = nullptr;
    bool atEndOfText = false;
    YTextSource* source;
    int32_t blanks = 0;
    int32_t blankExtra = 0;
    int32_t extraPerItem = 0;
    YRect rect;
    int32_t nextLineTop = 0;
    int32_t boxWidth = 0;
    int32_t boxHeight = 0;
    int32_t lineStart = 0;
    int32_t lineIndex = 0;
    int32_t textHeight = 0;
    int32_t maxWidth = 0;
    int32_t lineCount = 0;
    int32_t linesStarted = 0;
    TextLayout flags = TextLayout::Left;
};

// Adds every glyph of the layout into the mask with the intensity (YAlphaMask::AddMask).
void DrawTextLayout(YAlphaMask& mask, YTextLayout& layout, uint8_t intensity);

// The widest run of characters between codes <= 32 (objects count to the run); a '/' or '\'
// after a word's first character ends a run with it.
int32_t GetWidestWordWidth(YTextSource& source);
// The height of the text wrapped at the width (and its widest line when asked). With
// TextLayout::SingleLine and no widest line asked for, no character is measured: a single line is as
// high as its highest item, whatever the width.
int32_t GetTextHeightForWidth(YTextSource& source, int32_t width, int32_t* maxWidth, TextLayout flags);
// The widest word, or with TextLayout::SingleLine the single line's width.
int32_t GetMinimalTextWidth(YTextSource& source, TextLayout flags);
// The smallest width at which the wrapped text is no taller than the height (a bisection between
// the widest word and the unwrapped width).
int32_t GetTextWidthForHeight(YTextSource& source, int32_t height, TextLayout flags);

// a + b kept within 32 bits.
inline int32_t SaturatingAdd(int64_t a, int64_t b)
{
    const int64_t sum = a + b;
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}
