#pragma once
// YFont: the font that controls, styles and drawers hold: a description (family, style, whether
// another style may stand in, two sizes), rendering settings (extra advance, vertical shift, extra
// line space, upper-case display) and one reference to a shared YFontFace that renders it.
//
//     YFont font;
//     font.SetDescription ({YString ("DejaVu Sans"), false, false, true, 12, 0});   // may throw
//     int32_t w = font.GetTextWidth (YString ("Hag"));
//
// Sizes are doubles: a height >= 0 is points at 72 dots per inch (one point is one pixel), a
// negative one pixels; a width of 0 means the same as the height. A character's pixel advance is
// (glyph advance in 1/64 pixel + letterSpacing) / 64, truncated toward zero; widths are sums of
// these. With upperCase, the codes 0x61 to 0x7A are measured and drawn as 0x41 to 0x5A.
// Errors pass from the font lookup and the face (graphics/fonts/SystemFonts.h, FontFace.h).
// A font has no lock: its owner sets it up; measuring goes through the face's locked cache.

#include <cstdint>
#include <memory>
#include <utility>

#include "core/YString.h"
#include "graphics/base/DrawingTypes.h"
#include "graphics/fonts/FontFace.h"
#include "graphics/fonts/TextLayoutFlags.h"

class YAlphaMask;
class YStream;

struct FontDescription {
    YString family;
    bool bold = false;
    bool italic = false;
    bool allowStyleFallback = true;
    double height = 0;
    double width = 0;
};

class YFont {
public:
    YFont() = default;
    YFont(const YFont&) = delete;
    YFont& operator=(const YFont&) = delete;
    virtual ~YFont();

    // Takes the shared face for the description; an unchanged description with a face does
    // nothing. The lookup's errors leave the old face; a face that cannot be built leaves none.
    void SetDescription(const FontDescription& d);
    // A private face read from the stream, given the styles it lacks and sized. A stream that is
    // no font throws and leaves a face without glyphs until Clear.
    void SetFaceFromStream(YStream& stream, bool bold, bool italic, double height, double width);
    // The same on font bytes that several fonts open at once: the face keeps them alive instead
    // of copying them.
    void SetFaceFromSharedBytes(std::shared_ptr<const YMemoryStream> bytes, bool bold, bool italic, double height,
                                double width);
    // Releases the face; never throws.
    void Clear();

    // Widths need a face (0 without one).
    int32_t GetTextWidth(const YString& text) const;
    // Widest line and height of the text laid out with lines ending only at line feeds.
    std::pair<int32_t, int32_t> GetTextExtent(const YString& text) const;
    // Characters that fit in the width on one line (skipped control characters counted).
    int32_t GetFittingLength(const YString& text, int32_t width, int32_t* used = nullptr) const;
    // Characters of the first word-wrapped line (its ending blank or line feed included).
    int32_t GetLineBreak(const YString& text, int32_t width, int32_t* used = nullptr) const;
    // The same for the text from start on, without copying it: the characters counted from start.
    int32_t GetLineBreak(const YString& text, int32_t start, int32_t width, int32_t* used = nullptr) const;
    // The text on one line turned by 90 degrees into the target (h x w for a w x h extent).
    void RenderRotatedText(const YString& text, YAlphaMask& target, bool counterClockwise) const;

    // The scan of the system's font files (graphics/fonts/SystemFonts.h).
    static void ReScanSystemFonts();

    char16_t MapCode(char16_t code) const { return upperCase && code >= 0x61 && code <= 0x7A ? code - 32 : code; }
    int32_t PixelAdvance(const GlyphRecord& glyph) const
    {
        return static_cast<int32_t>((int64_t(glyph.advanceX) + letterSpacing) / 64);
    }
    // The pixel advance of one character (0 without a face).
    int32_t CharacterAdvance(char16_t code) const;

    YFontFace* face = nullptr;
    int32_t letterSpacing = 0;  // 1/64 pixel after every character
    int32_t verticalShift = 0;  // pixels the glyphs are drawn higher
    int32_t verticalSpace = 0;  // pixels added to the face's line height between lines
    bool upperCase = false;
    FontDescription description;
};

// Adds the text laid out in the rectangle with the layout flags to the mask (nothing for a font
// without a face).
void RenderTextToMask(YAlphaMask& mask, const YRect& rect, const YString& text, const YFont& font, TextLayout flags,
                      uint8_t intensity);
