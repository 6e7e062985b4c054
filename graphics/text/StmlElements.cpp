/*
 * Measures, lays out and paints the element tree of a styled text. Layout stores a height in each
 * element, and Paint reads these heights to stack and align the children, so Layout has to run
 * first. A paragraph feeds its segments to the text layout through a ParagraphSource that lives
 * for one call; a row works out its cell widths again when it is laid out or painted. The inverted
 * flag passes down the tree: PaintBackground fills the area and returns the flag for the content
 * on top. Sums run in 64 bits and return to 32 through Clamp32.
 */
#include "graphics/text/StmlElements.h"

#include <algorithm>
#include <cmath>

#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/fonts/TextLayout.h"
#include "graphics/fonts/YFont.h"
#include "graphics/text/StmlDocument.h"

namespace {

constexpr int32_t GradientVertical = 2;
// Serves as the width at which nothing has to wrap, and as the cap of a paragraph's item count.
constexpr int32_t Unlimited = 2147483647;

int32_t Clamp32(int64_t v)
{
    // Adding zero with saturation holds a sum that is too large at the 32-bit limit instead of
    // letting it wrap.
    return SaturatingAdd(v, 0);
}

uint8_t MaxComponent(YColor c)
{
    return std::max({ColorRed(c), ColorGreen(c), ColorBlue(c)});
}

// A font the surface gives, or one without a face (no width, no glyphs) when it gives none.
YFont& FontOf(YDrawer& drawer, int32_t style)
{
    // Static, because the reference returned has to stay valid after the call.
    static YFont none;
    YFont* font = drawer.GetFont(FromStyleNumber<StyleFont>(style));
    return font ? *font : none;
}

int32_t LineHeightOf(YDrawer& drawer, int32_t style)
{
    return std::max(0, drawer.GetFontLineHeight(FontOf(drawer, style)));
}

// A pixel or metric size in pixels (not for percentages).
int32_t SizeInPixels(const StmlContext& context, const StmlSize& size, bool horizontal)
{
    if (size.kind == StmlSize::Metric)
        return context.drawer->GetMetric(size.metric);
    // Zero skips the scaling, so an unset size takes no room at any scale.
    if (size.value == 0)
        return 0;
    return horizontal ? context.drawer->ScaleX(size.value) : context.drawer->ScaleY(size.value);
}

// A set size against the room r: a metric or pixels at most r, a percentage of r.
int32_t SizeAgainst(const StmlContext& context, const StmlSize& size, int32_t room, bool horizontal)
{
    // The product needs 64 bits. A percentage is not capped: 30% of 200 is 60, and 150% is 300,
    // more than the room.
    if (size.kind == StmlSize::Percentage)
        return Clamp32(int64_t(size.value) * room / 100);
    return std::min(room, SizeInPixels(context, size, horizontal));
}

}  // namespace

// --- colours ------------------------------------------------------------------------------------

namespace stmlcolor {

// Scales the alpha and leaves the colour parts alone. The +1 makes 255 a neutral factor: alpha 255
// with factor 128 gives 256 * 128 / 256 = 128, with factor 255 it stays 255.
YColor ApplyAlpha(YColor color, uint8_t factor)
{
    const uint32_t a = ((uint32_t(ColorAlpha(color)) + 1) * factor) >> 8;
    return (color & 0x00FFFFFFu) | (a << 24);
}

// Flips red, green and blue and keeps the alpha, so applying it twice gives the first colour back.
YColor Invert(YColor color)
{
    return color ^ 0x00FFFFFFu;
}

// Gives a colour readable on the opposite ground. Dark colours are stretched until their largest
// part is 255, which keeps their hue: (64, 32, 0) becomes (255, 127, 0). From 128 up the result is
// black. Pure black has no hue to stretch and becomes white.
YColor FlipBrightness(YColor color)
{
    const uint32_t m = MaxComponent(color);
    const uint8_t a = ColorAlpha(color);
    if (m == 0)
        return MakeColor(a, 255, 255, 255);
    if (m < 128)
        return MakeColor(a, uint8_t(ColorRed(color) * 255 / m), uint8_t(ColorGreen(color) * 255 / m),
                         uint8_t(ColorBlue(color) * 255 / m));
    return MakeColor(a, 0, 0, 0);
}

// Moves the largest part by 16, up for dark colours and down for light ones, and scales the others
// with it: (200, 100, 0) gives (184, 92, 0). Black is handled apart, since it would divide by
// zero.
YColor GlossyPartner(YColor color)
{
    const uint32_t m = MaxComponent(color);
    const uint8_t a = ColorAlpha(color);
    if (m == 0)
        return MakeColor(a, 16, 16, 16);
    const uint32_t t = m < 128 ? m + 16 : m - 16;
    return MakeColor(a, uint8_t(ColorRed(color) * t / m), uint8_t(ColorGreen(color) * t / m),
                     uint8_t(ColorBlue(color) * t / m));
}

}  // namespace stmlcolor

// Two gradients meet at the middle row, from the colour to its partner and back. Rows 0 to 9 split
// into 0 to 4 and 5 to 9. A single row at 5 leaves the lower part as 6 to 5, which is empty.
void FillGlossy(YDrawer& drawer, const YRect& rect, YColor color)
{
    const YColor partner = stmlcolor::GlossyPartner(color);
    const int32_t middle = static_cast<int32_t>((int64_t(rect.y0) + rect.y1) / 2);
    drawer.FillRectangleGradient(YRect{rect.x0, rect.y0, rect.x1, middle}, color, partner, GradientVertical,
                                 BlendMode::AlphaBlend);
    drawer.FillRectangleGradient(YRect{rect.x0, SaturatingAdd(middle, 1), rect.x1, rect.y1}, partner, color,
                                 GradientVertical, BlendMode::AlphaBlend);
}

// --- the base -----------------------------------------------------------------------------------

StmlElement::~StmlElement() = default;

// A class whose objects can be children has to override this: copying a block stores the result
// without a check, and the block's methods then call through it.
std::unique_ptr<StmlElement> StmlElement::Clone() const
{
    return nullptr;
}
int32_t StmlElement::Layout(const StmlContext&, int32_t, int32_t)
{
    return 0;
}
int32_t StmlElement::Measure(const StmlContext&, int32_t, int32_t& naturalWidth)
{
    naturalWidth = 0;
    return 0;
}
int32_t StmlElement::GetMinWidth(const StmlContext&)
{
    return 0;
}
int32_t StmlElement::GetNaturalHeight(const StmlContext&)
{
    return 0;
}
void StmlElement::Paint(const StmlContext&, const YRect&, bool) {}
bool StmlElement::IsWidthDependent() const
{
    return false;
}

// Fills the area behind an element and returns whether the content on it is to be painted
// inverted. The order of precedence is the invert flag, then fillAlpha (a tint of the text
// colour), then fillColor. With none of them the area stays as it is and the caller's flag goes on
// unchanged.
bool StmlElement::PaintBackground(const StmlContext& context, const YRect& rect, bool inverted, int32_t borderWidth,
                                  uint8_t borderAlpha) const
{
    YDrawer& drawer = *context.drawer;
    auto textColor = [&] {
        const YColor c = drawer.GetColor(StyleColor::Text);
        return inverted ? stmlcolor::Invert(c) : c;
    };
    YColor fill;
    bool content = inverted;
    YRect inner = rect;
    if (invert) {
        const YColor c = textColor();
        // This equals ApplyAlpha with 255, so the text colour's alpha is kept.
        const uint32_t a = (uint32_t(ColorAlpha(c)) * 255 + 255) >> 8;
        fill = (c & 0x00FFFFFFu) | (a << 24);
        // The ground is now the text colour, so the content has to take the other state. No border
        // is drawn in this branch.
        content = !inverted;
    } else {
        if (borderWidth > 0) {
            const YColor border = stmlcolor::ApplyAlpha(textColor(), borderAlpha);
            // The border is a set of nested one-pixel outlines. The loop stops once the area is
            // used up, so a border thicker than the element ends early.
            for (int32_t n = 0; n < borderWidth && inner.x0 <= inner.x1 && inner.y0 <= inner.y1; ++n) {
                YRect outline = inner;
                drawer.Rectangle(outline, border, BlendMode::AlphaBlend);
                inner = InsetRect(inner, 1, 1);
            }
        }
        if (fillAlpha != 0) {
            fill = stmlcolor::ApplyAlpha(textColor(), fillAlpha);
        } else if (ColorAlpha(fillColor) != 0) {
            fill = inverted ? stmlcolor::FlipBrightness(fillColor) : fillColor;
            // The fill itself was already flipped for the inverted state, so the content is
            // painted as on a normal ground.
            content = false;
        } else {
            return inverted;
        }
    }
    FillGlossy(drawer, inner, fill);
    return content;
}

// --- blocks -------------------------------------------------------------------------------------

StmlBlock::StmlBlock(const StmlBlock& other) : StmlElement(other)
{
    // Children are cloned, not shared, since each block owns its own.
    children.reserve(other.children.size());
    for (const auto& child : other.children)
        children.push_back(child->Clone());
}

std::unique_ptr<StmlElement> StmlBlock::Clone() const
{
    return std::make_unique<StmlBlock>(*this);
}

// Stacks the children from the top. Each is offered the height still left: with h = 100 and a
// first child of 60, the second gets 40. If that one takes 70 anyway, the block still reports 100,
// while the child keeps its own height.
int32_t StmlBlock::Layout(const StmlContext& context, int32_t w, int32_t h)
{
    int64_t used = 0;
    for (const auto& child : children)
        used += child->Layout(context, w, Clamp32(int64_t(h) - used));
    height = Clamp32(std::min<int64_t>(used, h));
    return height;
}

// Heights add up and widths do not: the natural width is that of the widest child. The heights
// stored by Layout for painting are not set here.
int32_t StmlBlock::Measure(const StmlContext& context, int32_t w, int32_t& naturalWidth)
{
    int64_t sum = 0;
    naturalWidth = 0;
    for (const auto& child : children) {
        int32_t childWidth = 0;
        sum += child->Measure(context, w, childWidth);
        naturalWidth = std::max(naturalWidth, childWidth);
    }
    return Clamp32(sum);
}

int32_t StmlBlock::GetMinWidth(const StmlContext& context)
{
    int32_t widest = 0;
    for (const auto& child : children)
        widest = std::max(widest, child->GetMinWidth(context));
    return widest;
}

int32_t StmlBlock::GetNaturalHeight(const StmlContext& context)
{
    int64_t sum = 0;
    for (const auto& child : children)
        sum += child->GetNaturalHeight(context);
    return Clamp32(sum);
}

// Works from the heights that Layout stored. Rectangles include their last row, so a child of
// height 20 at y = 10 gets rows 10 to 29, and one of height 0 gets an empty rectangle.
void StmlBlock::PaintChildren(const StmlContext& context, int32_t x0, int32_t y, int32_t x1, bool inverted)
{
    for (const auto& child : children) {
        child->Paint(context, YRect{x0, y, x1, SaturatingAdd(int64_t(y) + child->height, -1)}, inverted);
        y = SaturatingAdd(y, child->height);
    }
}

// The flag returned for the content, not the one passed in, goes on to the children.
void StmlBlock::Paint(const StmlContext& context, const YRect& rect, bool inverted)
{
    const bool content = PaintBackground(context, rect, inverted, 0, 255);
    PaintChildren(context, rect.x0, rect.y0, rect.x1, content);
}

bool StmlBlock::IsWidthDependent() const
{
    return std::any_of(children.begin(), children.end(), [](const auto& c) { return c->IsWidthDependent(); });
}

// --- paragraphs ---------------------------------------------------------------------------------

namespace {

// The paragraph's items for the text layout: the characters of each text segment in its font,
// an inline element as one object of its natural size. Segments with empty text are skipped.
class ParagraphSource : public YTextSource {
public:
    ParagraphSource(const StmlContext& context, std::vector<StmlSegment>& segments)
        : context(context), segments(segments)
    {
        // starts holds the index of each segment's first item. An element counts as one item,
        // whatever text its segment holds: "ab", an image and "cd" give the starts 0, 2, 3 and a
        // total of 5.
        int64_t count = 0;
        for (const StmlSegment& s : segments) {
            starts.push_back(static_cast<int32_t>(std::min<int64_t>(count, Unlimited)));
            count += s.element ? 1 : s.text.Length();
        }
        total = static_cast<int32_t>(std::min<int64_t>(count, Unlimited));
        SetPosition(0);
    }

    bool AtEnd() override { return position >= total; }
    // Valid only while AtEnd is false; a paragraph without segments has nothing to index.
    bool IsCharacter() override { return !segments[segment].element; }
    YFont* NextCharacter(char16_t& code) override
    {
        // The segment is entered before Advance, which may already move on to the next one.
        EnterSegment();
        code = segments[segment].text.CharAt(position - starts[segment]);
        Advance();
        return font;
    }
    void GetObjectSize(int32_t& w, int32_t& h) override
    {
        EnterSegment();
        segments[segment].element->GetNaturalSize(context, w, h);
        Advance();
    }
    void SetPosition(int32_t index) override
    {
        // The search starts again from the first segment, so the position may go back as well as
        // forward.
        position = std::clamp(index, 0, total);
        segment = 0;
        while (segment + 1 < static_cast<int32_t>(segments.size()) && starts[segment + 1] <= position)
            ++segment;
        SkipEmpty();
    }

    // The segment of the item last handed out.
    int32_t lastSegment = 0;
    YColor SegmentColor(int32_t index) const;

private:
    void EnterSegment()
    {
        // The font is fetched only when the segment changes. A negative style takes the context's
        // default font.
        if (entered != segment) {
            entered = segment;
            font = &FontOf(*context.drawer,
                           segments[segment].fontStyle < 0 ? context.defaultFont : segments[segment].fontStyle);
        }
        // Recorded before the position moves, because Paint looks up the style of the item it has
        // just received.
        lastSegment = segment;
    }
    void Advance()
    {
        ++position;
        SkipEmpty();
    }
    // Moves to the segment that holds the position (past segments without items).
    void SkipEmpty()
    {
        while (segment + 1 < static_cast<int32_t>(segments.size()) && position >= starts[segment + 1])
            ++segment;
        while (segment + 1 < static_cast<int32_t>(segments.size()) &&
               starts[segment] + (segments[segment].element ? 1 : segments[segment].text.Length()) <= position)
            ++segment;
    }

    const StmlContext& context;
    std::vector<StmlSegment>& segments;
    std::vector<int32_t> starts;
    int32_t total = 0;
    int32_t position = 0;
    int32_t segment = 0;
    int32_t entered = -1;
    YFont* font = nullptr;
};

// A colour value gives the hue and the text colour gives the brightness. The value is scaled until
// its largest part equals that of the base: (0, 128, 0) on a base with maximum 200 becomes (0,
// 200, 0).
YColor ParagraphSource::SegmentColor(int32_t index) const
{
    const StmlSegment& s = segments[index];
    YDrawer& drawer = *context.drawer;
    const YColor base = stmlcolor::ApplyAlpha(
        s.colorKind < 0 ? context.defaultColor : drawer.GetColor(FromStyleNumber<StyleColor>(s.colorKind)), s.alpha);
    // An alpha of 0 marks that no colour value is set.
    if (ColorAlpha(s.colorValue) == 0)
        return base;
    const YColor adapted = drawer.AdaptColor(stmlcolor::ApplyAlpha(s.colorValue, s.alpha));
    const uint32_t b = MaxComponent(base);
    const uint32_t m = MaxComponent(adapted);
    // Black has no hue to scale and becomes a grey at the brightness of the base.
    if (m == 0)
        return MakeColor(ColorAlpha(adapted), uint8_t(b), uint8_t(b), uint8_t(b));
    return MakeColor(ColorAlpha(adapted), uint8_t(ColorRed(adapted) * b / m), uint8_t(ColorGreen(adapted) * b / m),
                     uint8_t(ColorBlue(adapted) * b / m));
}

}  // namespace

StmlParagraph::StmlParagraph(const StmlParagraph& other) : StmlElement(other), flags(other.flags)
{
    segments.reserve(other.segments.size());
    // A segment owns its element, so it is copied field by field; a field added to StmlSegment has
    // to be added here too. The cast relies on a box element's Clone giving a box element.
    for (const StmlSegment& s : other.segments) {
        StmlSegment copy;
        if (s.element)
            copy.element.reset(static_cast<StmlBoxElement*>(s.element->Clone().release()));
        copy.text = s.text;
        copy.fontStyle = s.fontStyle;
        copy.colorKind = s.colorKind;
        copy.colorValue = s.colorValue;
        copy.alpha = s.alpha;
        copy.inverse = s.inverse;
        segments.push_back(std::move(copy));
    }
}

std::unique_ptr<StmlElement> StmlParagraph::Clone() const
{
    return std::make_unique<StmlParagraph>(*this);
}

// A paragraph whose segments hold no items still takes one line, in the height of its first
// segment's font. Only a paragraph without segments has no height.
int32_t StmlParagraph::HeightOrFirstLine(const StmlContext& context, int32_t textHeight) const
{
    if (textHeight != 0 || segments.empty())
        return textHeight;
    return LineHeightOf(*context.drawer, segments.front().fontStyle);
}

int32_t StmlParagraph::Layout(const StmlContext& context, int32_t w, int32_t h)
{
    ParagraphSource source(context, segments);
    // The rectangle includes its last column and row, hence the -1. The layout object is dropped
    // afterwards; only the height stays, and Paint lays the text out again in its own rectangle.
    YTextLayout layout(source, YRect{0, 0, SaturatingAdd(w, -1), SaturatingAdd(h, -1)}, flags);
    height = HeightOrFirstLine(context, layout.GetTextHeight());
    return height;
}

int32_t StmlParagraph::Measure(const StmlContext& context, int32_t w, int32_t& naturalWidth)
{
    ParagraphSource source(context, segments);
    naturalWidth = 0;
    return HeightOrFirstLine(context, GetTextHeightForWidth(source, w, &naturalWidth, flags));
}

int32_t StmlParagraph::GetMinWidth(const StmlContext& context)
{
    ParagraphSource source(context, segments);
    return GetMinimalTextWidth(source, flags);
}

// Takes the tallest font line among the segments as if all text stood on one line, without running
// the text layout.
int32_t StmlParagraph::GetNaturalHeight(const StmlContext& context)
{
    int32_t tallest = 0;
    for (const StmlSegment& s : segments)
        tallest = std::max(tallest, LineHeightOf(*context.drawer, s.fontStyle));
    return HeightOrFirstLine(context, tallest);
}

void StmlParagraph::Paint(const StmlContext& context, const YRect& rect, bool inverted)
{
    YDrawer& drawer = *context.drawer;
    ParagraphSource source(context, segments);
    YTextLayout layout(source, rect, flags);
    // The box behind inverse text has the text colour for the state the paragraph was called with,
    // not for the one its background leads to.
    const YColor box =
        inverted ? stmlcolor::Invert(drawer.GetColor(StyleColor::Text)) : drawer.GetColor(StyleColor::Text);
    const bool content = PaintBackground(context, rect, inverted, 0, 255);
    std::vector<YColor> colors(segments.size());
    std::vector<bool> known(segments.size(), false);
    LayoutItem item;
    while (layout.NextGlyph(item)) {
        // Read right after NextGlyph, since the source keeps only the segment of the last item.
        const int32_t index = source.lastSegment;
        StmlSegment& segment = segments[index];
        if (item.isObject) {
            // An inverse segment turns the state its element would otherwise get.
            if (segment.element)
                segment.element->Paint(context, item.cell, content != segment.inverse);
            continue;
        }
        // Colours are worked out once per segment, at its first character.
        if (!known[index]) {
            colors[index] = source.SegmentColor(index);
            known[index] = true;
        }
        bool flip = content;
        // The cell is filled first and the glyph goes on top, in the opposite state to the
        // surrounding text.
        if (segment.inverse) {
            YRect cell = item.cell;
            drawer.FillRectangle(cell, box, BlendMode::AlphaBlend);
            flip = !content;
        }
        if (item.mask) {
            YAlphaMask& mask = const_cast<YAlphaMask&>(*item.mask);
            YRect at{item.glyphX, item.glyphY, SaturatingAdd(int64_t(item.glyphX) + mask.width, -1),
                     SaturatingAdd(int64_t(item.glyphY) + mask.height, -1)};
            drawer.AlphaMask(at, mask, YPoint{0, 0}, flip ? stmlcolor::FlipBrightness(colors[index]) : colors[index],
                             BlendMode::AlphaBlend);
        }
    }
}

// --- cells --------------------------------------------------------------------------------------

int32_t StmlTableCell::Inset(const StmlContext& context) const
{
    return SaturatingAdd(context.drawer->ScaleX(padding), context.drawer->ScaleX(border));
}

std::unique_ptr<StmlElement> StmlTableCell::Clone() const
{
    return std::make_unique<StmlTableCell>(*this);
}

int32_t StmlTableCell::Layout(const StmlContext& context, int32_t w, int32_t h)
{
    // Padding and border stand on both sides: an inset of 5 leaves 90 of a width of 100 for the
    // children.
    const int64_t i = 2 * int64_t(Inset(context));
    int64_t used = 0;
    const int32_t innerWidth = Clamp32(w - i);
    const int32_t innerHeight = Clamp32(h - i);
    for (const auto& child : children)
        used += child->Layout(context, innerWidth, Clamp32(innerHeight - used));
    StmlElement::height = Clamp32(i + std::min<int64_t>(used, innerHeight));
    return StmlElement::height;
}

int32_t StmlTableCell::Measure(const StmlContext& context, int32_t w, int32_t& naturalWidth)
{
    const int64_t i = 2 * int64_t(Inset(context));
    int32_t inner = 0;
    const int32_t sum = StmlBlock::Measure(context, Clamp32(w - i), inner);
    naturalWidth = Clamp32(i + inner);
    return Clamp32(i + sum);
}

int32_t StmlTableCell::GetMinWidth(const StmlContext& context)
{
    int32_t widest = StmlBlock::GetMinWidth(context);
    // A width set in pixels or as a metric is a lower bound; a percentage says nothing until the
    // row's width is known.
    if (!width.IsPercentage())
        widest = std::max(widest, SizeInPixels(context, width, true));
    return Clamp32(widest + 2 * int64_t(Inset(context)));
}

int32_t StmlTableCell::GetNaturalHeight(const StmlContext& context)
{
    return Clamp32(int64_t(StmlBlock::GetNaturalHeight(context)) + 2 * int64_t(Inset(context)));
}

// The cell gets the full inner height of its row and places its content within it by the height
// that Layout stored.
void StmlTableCell::Paint(const StmlContext& context, const YRect& rect, bool inverted)
{
    const int32_t b = context.drawer->ScaleX(border);
    const bool content = PaintBackground(context, rect, inverted, b, borderAlpha);
    const int32_t inset = Inset(context);
    int64_t top = int64_t(rect.y0) + inset;
    const int64_t bottom = int64_t(rect.y1) - inset;
    // One less than the content's height. With rows 0 to 99, an inset of 5 and a stored height of
    // 30, t is 19. Bottom alignment then starts at 94 - 19 = 75, and centring at (0 + 99 - 19 + 1)
    // / 2 = 40.
    const int64_t t = int64_t(StmlElement::height) - 2 * int64_t(inset) - 1;
    if (verticalAlignment == 2) {
        top = std::max(top, bottom - t);
    } else if (verticalAlignment == 1) {
        const int64_t g = (int64_t(rect.y0) + rect.y1 - t + 1) / 2;
        // Content taller than the room starts at the top edge instead of above it.
        if (top < g)
            top = g;
    }
    PaintChildren(context, SaturatingAdd(rect.x0, inset), Clamp32(top), SaturatingAdd(rect.x1, -int64_t(inset)),
                  content);
}

// --- rows ---------------------------------------------------------------------------------------

StmlTableRow::StmlTableRow(const StmlTableRow& other)
    : StmlElement(other), rowHeight(other.rowHeight), padding(other.padding), borderAlpha(other.borderAlpha),
      border(other.border), cellSpaces(other.cellSpaces)
{
    cells.reserve(other.cells.size());
    for (const auto& cell : other.cells)
        cells.push_back(std::make_unique<StmlTableCell>(*cell));
}

std::unique_ptr<StmlElement> StmlTableRow::Clone() const
{
    return std::make_unique<StmlTableRow>(*this);
}

bool StmlTableRow::IsWidthDependent() const
{
    return std::any_of(cells.begin(), cells.end(), [](const auto& c) { return c->IsWidthDependent(); });
}

// A percentage does not count as fixed, as it depends on the height offered.
bool StmlTableRow::HasFixedHeight() const
{
    return rowHeight.kind == StmlSize::Metric || (rowHeight.kind == StmlSize::Pixels && rowHeight.value != 0);
}

int32_t StmlTableRow::FixedHeight(const StmlContext& context) const
{
    return SizeInPixels(context, rowHeight, false);
}

// Sets the widths that do not depend on the row's width and returns their sum. It has to run
// before SharePercentages, because it also gives the cells at 0% their part. An autosize cell
// ignores its set width.
int32_t StmlTableRow::FixWidths(const StmlContext& context)
{
    int64_t fixed = 0;
    int64_t percentages = 0;
    int32_t shares = 0;
    for (const auto& cell : cells) {
        if (cell->autosize) {
            int32_t measured = 0;
            // At unlimited width the text has no reason to wrap, so this finds the width of its
            // longest line.
            cell->Measure(context, Unlimited, measured);
            cell->laidOutWidth = Clamp32(int64_t(measured) + 2 * int64_t(cell->Inset(context)));
            fixed += cell->laidOutWidth;
        } else if (cell->width.IsPercentage()) {
            percentages += cell->width.value;
            shares += cell->width.value == 0;
        } else {
            cell->laidOutWidth =
                Clamp32(int64_t(SizeInPixels(context, cell->width, true)) + 2 * int64_t(cell->Inset(context)));
            fixed += cell->laidOutWidth;
        }
    }
    if (shares > 0) {
        // Cells at 0% split what the others leave of 100. Dividing by the cells still to come
        // spreads the remainder: three cells get 33, 33 and 34. The result is written into the
        // cell, so later calls find it as a set percentage.
        int64_t rest = 100 - percentages;
        for (const auto& cell : cells) {
            if (cell->autosize || !cell->width.IsPercentage() || cell->width.value != 0)
                continue;
            const int64_t share = rest / shares;
            cell->width.value = Clamp32(share);
            rest -= share;
            --shares;
        }
    }
    return Clamp32(fixed);
}

void StmlTableRow::SharePercentages(int64_t available)
{
    for (const auto& cell : cells)
        if (!cell->autosize && cell->width.IsPercentage())
            cell->laidOutWidth = Clamp32(available * cell->width.value / 100);
}

int32_t StmlTableRow::Layout(const StmlContext& context, int32_t w, int32_t h)
{
    const int64_t inset = int64_t(context.drawer->ScaleX(padding)) + context.drawer->ScaleX(border);
    const int64_t n = static_cast<int64_t>(cells.size());
    const int64_t fixed = FixWidths(context);
    // Percentages refer to what is left after gaps, insets and fixed cells. With w = 200, two
    // cells, a gap of 4, an inset of 3 and 40 fixed, 150 is left, and a cell at 50% gets 75.
    SharePercentages(int64_t(w) - std::max<int64_t>(0, n - 1) * cellSpaces - 2 * inset - fixed);
    int32_t tallest = 0;
    for (const auto& cell : cells)
        tallest = std::max(tallest, cell->Layout(context, cell->laidOutWidth, Clamp32(h - 2 * inset)));
    int32_t result = Clamp32(2 * inset + tallest);
    // A set height can only raise the row, never cut off its tallest cell.
    if (rowHeight.IsSet())
        result = std::max(result, SizeAgainst(context, rowHeight, h, false));
    height = result;
    return height;
}

int32_t StmlTableRow::Measure(const StmlContext& context, int32_t w, int32_t& naturalWidth)
{
    // With a fixed height the cells' heights need not be measured.
    if (HasFixedHeight()) {
        naturalWidth = GetMinWidth(context);
        return FixedHeight(context);
    }
    const int64_t inset = int64_t(context.drawer->ScaleX(padding)) + context.drawer->ScaleX(border);
    const int64_t n = static_cast<int64_t>(cells.size());
    const int64_t start = std::max<int64_t>(0, n - 1) * cellSpaces + 2 * inset;
    const int64_t fixed = FixWidths(context);
    SharePercentages(int64_t(w) - start - fixed);
    int64_t used = start;
    int64_t largestAsk = 0;
    int32_t tallest = 0;
    for (const auto& cell : cells) {
        int32_t cellWidth = 0;
        tallest = std::max(tallest, cell->Measure(context, cell->laidOutWidth, cellWidth));
        if (!cell->width.IsPercentage() || cell->autosize) {
            used += cell->laidOutWidth;
        } else if (cell->width.value > 0) {
            const int64_t q = cell->width.value;
            // The width at which q percent holds the cell, rounded up: 50 pixels at 30% need 167.
            // All percentages refer to the same width, so the largest demand covers the others and
            // they are not added up.
            largestAsk = std::max(largestAsk, (q + int64_t(cellWidth) * 100 - 1) / q);
        }
    }
    naturalWidth = Clamp32(used + largestAsk);
    return Clamp32(int64_t(tallest) + 2 * inset);
}

int32_t StmlTableRow::GetMinWidth(const StmlContext& context)
{
    const int64_t inset = int64_t(context.drawer->ScaleX(padding)) + context.drawer->ScaleX(border);
    const int64_t n = static_cast<int64_t>(cells.size());
    const int64_t fixed = FixWidths(context);
    int64_t largest = 0;
    for (const auto& cell : cells)
        if (!cell->autosize && cell->width.IsPercentage() && cell->width.value > 0) {
            const int64_t q = cell->width.value;
            // The same rounding up as in Measure, but on the cells' minimal widths.
            largest = std::max(largest, (q + int64_t(cell->GetMinWidth(context)) * 100 - 1) / q);
        }
    return Clamp32(largest + fixed + 2 * inset + std::max<int64_t>(0, n - 1) * cellSpaces);
}

int32_t StmlTableRow::GetNaturalHeight(const StmlContext& context)
{
    if (HasFixedHeight())
        return FixedHeight(context);
    const int64_t inset = int64_t(context.drawer->ScaleX(padding)) + context.drawer->ScaleX(border);
    int32_t tallest = 0;
    for (const auto& cell : cells)
        tallest = std::max(tallest, cell->GetNaturalHeight(context));
    return Clamp32(int64_t(tallest) + 2 * inset);
}

void StmlTableRow::Paint(const StmlContext& context, const YRect& rect, bool inverted)
{
    const int32_t b = context.drawer->ScaleX(border);
    const bool content = PaintBackground(context, rect, inverted, b, borderAlpha);
    const int64_t inset = int64_t(context.drawer->ScaleX(padding)) + b;
    const int64_t x0 = rect.x0 + inset, x1 = rect.x1 - inset;
    const int32_t y0 = Clamp32(rect.y0 + inset), y1 = Clamp32(rect.y1 - inset);
    const int64_t n = static_cast<int64_t>(cells.size());
    // The widths are worked out again for the rectangle being painted, since laidOutWidth holds
    // whatever the last pass left, perhaps for another width.
    const int64_t fixed = FixWidths(context);
    SharePercentages((x1 - x0 + 1) - fixed - std::max<int64_t>(0, n - 1) * cellSpaces);
    int64_t x = x0;
    for (const auto& cell : cells) {
        // Every cell gets the row's whole inner height, so the backgrounds of neighbouring cells
        // end level.
        cell->Paint(context, YRect{Clamp32(x), y0, Clamp32(x + cell->laidOutWidth - 1), y1}, content);
        x += int64_t(cell->laidOutWidth) + cellSpaces;
    }
}

// --- box elements -------------------------------------------------------------------------------

int32_t StmlBoxElement::Layout(const StmlContext& context, int32_t, int32_t)
{
    int32_t w = 0, h = 0;
    GetNaturalSize(context, w, h);
    // A percentage has no room to refer to here and is applied only in Paint.
    if (!boxHeight.IsPercentage())
        h = std::max(h, SizeInPixels(context, boxHeight, false));
    height = h;
    return height;
}

int32_t StmlBoxElement::Measure(const StmlContext& context, int32_t, int32_t& naturalWidth)
{
    int32_t h = 0;
    GetNaturalSize(context, naturalWidth, h);
    return h;
}

int32_t StmlBoxElement::GetMinWidth(const StmlContext& context)
{
    int32_t w = 0, h = 0;
    GetNaturalSize(context, w, h);
    return w;
}

int32_t StmlBoxElement::GetNaturalHeight(const StmlContext& context)
{
    int32_t w = 0, h = 0;
    GetNaturalSize(context, w, h);
    return h;
}

void StmlBoxElement::Paint(const StmlContext& context, const YRect& r, bool inverted)
{
    int32_t w = 0, h = 0;
    GetNaturalSize(context, w, h);
    const int32_t roomW = SaturatingAdd(int64_t(r.x1) - r.x0, 1);
    const int32_t roomH = SaturatingAdd(int64_t(r.y1) - r.y0, 1);
    // A set size enlarges the element within the room but never shrinks it below its natural size.
    if (width.IsSet())
        w = std::max(w, SizeAgainst(context, width, roomW, true));
    if (boxHeight.IsSet())
        h = std::max(h, SizeAgainst(context, boxHeight, roomH, false));
    // Finds the start along one axis: 0 is the near edge, 2 the far edge, other values the middle.
    // In 0 to 9 a size of 4 starts at 0, 6 or 3. What does not fit starts at the near edge and is
    // cut to the rectangle below.
    auto place = [](int32_t a0, int32_t a1, int32_t size, int32_t alignment) -> int64_t {
        if (int64_t(a1) - a0 < size)
            return a0;
        if (alignment == 0)
            return a0;
        if (alignment == 2)
            return int64_t(a1) - size + 1;
        return (int64_t(a1) + a0 - size + 1) / 2;
    };
    const int64_t x = place(r.x0, r.x1, w, horizontalAlignment);
    const int64_t y = place(r.y0, r.y1, h, verticalAlignment);
    PaintContent(context,
                 YRect{Clamp32(std::max<int64_t>(r.x0, x)), Clamp32(std::max<int64_t>(r.y0, y)),
                       Clamp32(std::min<int64_t>(x + w - 1, r.x1)), Clamp32(std::min<int64_t>(y + h - 1, r.y1))},
                 inverted);
}

// --- images -------------------------------------------------------------------------------------

namespace {

// The image's bitmap or mask, whichever it shows.
void ImageSource(const StmlContext& context, const StmlImage& image, YBitmap*& bitmap, YAlphaMask*& mask)
{
    bitmap = nullptr;
    mask = nullptr;
    switch (image.sourceKind) {
    case StmlImage::StdBitmapSource:
        bitmap = context.drawer->GetStdBitmap(static_cast<int32_t>(image.sourceNumber));
        break;
    case StmlImage::StdIconSource:
        mask = context.drawer->GetStdIcon(FromStyleNumber<StdIcon>(static_cast<int32_t>(image.sourceNumber)));
        break;
    case StmlImage::DocumentImage:
        if (!context.document)
            break;
        if (const StmlImageEntry* entry = context.document->FindImage(static_cast<int32_t>(image.sourceNumber))) {
            bitmap = entry->bitmap;
            // The bitmap takes precedence, so at most one of the two results is set. An id without
            // an entry leaves both null, and the image then takes no room.
            mask = entry->bitmap ? nullptr : entry->mask;
        }
        break;
    default: break;
    }
}

// The columns of a standard icon that hold ink: a standard icon sits centred in a square of
// the largest icon's size, and in running text that square's empty sides would stand as blanks
// beside it ("click ? ."). The whole mask when it has no ink.
YRect InkColumns(const YAlphaMask& mask)
{
    // Starting values that cross each other: last stays below first exactly when no column has
    // ink.
    int32_t first = mask.width, last = -1;
    for (int32_t y = 0; y < mask.height; ++y) {
        const uint8_t* row = mask.Row(y);
        for (int32_t x = 0; x < mask.width; ++x)
            if (row[x] != 0) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    }
    if (last < first)
        return YRect{0, 0, mask.width - 1, mask.height - 1};
    return YRect{first, 0, last, mask.height - 1};
}

// The part of the image that is laid out and painted.
YRect ShownPart(const StmlImage& image, const YAlphaMask& mask)
{
    if (image.sourceKind == StmlImage::StdIconSource)
        return InkColumns(mask);
    return YRect{0, 0, mask.width - 1, mask.height - 1};
}

}  // namespace

void StmlImage::GetNaturalSize(const StmlContext& context, int32_t& w, int32_t& h)
{
    YBitmap* bitmap;
    YAlphaMask* mask;
    ImageSource(context, *this, bitmap, mask);
    w = h = 0;
    // Both kinds share this base, so the size is read in one way for either.
    const YBitmapBase* image = bitmap ? static_cast<const YBitmapBase*>(bitmap) : mask;
    if (!image)
        return;
    w = image->width;
    h = image->height;
    // Only the shown columns count: ink in columns 5 to 10 gives a width of 6, whatever the mask's
    // own width.
    if (mask != nullptr && mask->HasPixels())
        w = ShownPart(*this, *mask).x1 - ShownPart(*this, *mask).x0 + 1;
    if (sourceKind == DocumentImage && image->IsScalable()) {
        // An image of density 2 holds two pixels for each unit and so takes half the scaled size.
        // The lower bound of 1 prevents a division by zero.
        const int32_t density = std::max<int32_t>(1, image->density);
        w = context.drawer->ScaleX(w) / density;
        h = context.drawer->ScaleY(h) / density;
    }
}

void StmlImage::PaintContent(const StmlContext& context, const YRect& rect, bool inverted)
{
    YBitmap* bitmap;
    YAlphaMask* mask;
    ImageSource(context, *this, bitmap, mask);
    YDrawer& drawer = *context.drawer;
    // A bitmap keeps its colours in the inverted state and takes only its opacity from a style
    // colour; a mask is painted in the default text colour, which is flipped.
    if (bitmap && bitmap->width > 0 && bitmap->height > 0) {
        drawer.StretchBlt(rect, *bitmap, YRect{0, 0, bitmap->width - 1, bitmap->height - 1},
                          ColorAlpha(drawer.GetColor(StyleColor::Shape)), BlendMode::AlphaBlend);
    } else if (mask && mask->width > 0 && mask->height > 0) {
        const YColor color = inverted ? stmlcolor::FlipBrightness(context.defaultColor) : context.defaultColor;
        drawer.DrawAlphaMaskFitted(rect, *mask, ShownPart(*this, *mask), FitPlacement::Centered, color,
                                   BlendMode::AlphaBlend);
    }
}

// --- lines, rectangles, indicators --------------------------------------------------------------

void StmlLine::GetNaturalSize(const StmlContext&, int32_t& w, int32_t& h)
{
    // One pixel of line is the least between the two side spaces. With spaces of 1 and 2 and a
    // size of 2 the element is 3 wide and 6 high.
    w = Clamp32(2 * int64_t(horizontalSpace) + 1);
    h = Clamp32(2 * int64_t(verticalSpace) + size);
}

void StmlLine::PaintContent(const StmlContext& context, const YRect& r, bool inverted)
{
    YDrawer& drawer = *context.drawer;
    YColor color = stmlcolor::ApplyAlpha(
        colorKind < 0 ? context.defaultColor : drawer.GetColor(FromStyleNumber<StyleColor>(colorKind)), alpha);
    if (ColorAlpha(color) == 0)
        return;
    if (inverted)
        color = stmlcolor::Invert(color);
    // Centres the line in its height: in rows 0 to 5 a line of size 2 takes rows 2 and 3.
    const int64_t y = (int64_t(r.y0) + r.y1 - size + 1) / 2;
    YRect line{SaturatingAdd(r.x0, horizontalSpace), Clamp32(y), SaturatingAdd(r.x1, -int64_t(horizontalSpace)),
               Clamp32(y + size - 1)};
    drawer.FillRectangle(line, color, BlendMode::AlphaBlend);
}

void StmlRectangle::GetNaturalSize(const StmlContext&, int32_t& w, int32_t& h)
{
    // The least size that still paints; larger ones come from the set width and height in Paint.
    w = h = 1;
}

void StmlRectangle::PaintContent(const StmlContext& context, const YRect& r, bool)
{
    YDrawer& drawer = *context.drawer;
    YRect area = r;
    if (ColorAlpha(borderColor) != 0) {
        YRect outline = area;
        drawer.Rectangle(outline, drawer.AdaptColor(borderColor), BlendMode::AlphaBlend);
        // The fill starts inside the border, so a translucent fill does not cover it. Without a
        // border it takes the whole area.
        area = InsetRect(area, 1, 1);
    }
    if (ColorAlpha(color) != 0)
        drawer.FillRectangle(area, drawer.AdaptColor(color), BlendMode::AlphaBlend);
}

void StmlIndicator::GetNaturalSize(const StmlContext&, int32_t& w, int32_t& h)
{
    w = h = 1;
}

double StmlIndicator::Position(double v, int32_t x0, int32_t x1) const
{
    const double range = maximum - minimum;
    // Written this way round so that a range that is not a number also ends here, along with empty
    // and reversed ranges.
    if (!(range > 0))
        return x0;
    const double p = x0 + (v - minimum) * (double(x1) - x0) / range;
    // Clamping would let such a value through, and the callers convert the result to an integer.
    if (std::isnan(p))
        return x0;
    return std::clamp(p, double(x0), double(x1));
}

void StmlIndicator::PaintContent(const StmlContext& context, const YRect& r, bool)
{
    YDrawer& drawer = *context.drawer;
    // The bar runs from here to the value. With limits 0 and 1 on columns 0 to 100, a middle of
    // 0.5 and a value of 0.75 fill columns 50 to 75.
    const int32_t middlePosition = static_cast<int32_t>(Position(middle, r.x0, r.x1));
    if (ColorAlpha(color) != 0) {
        // std::clamp needs its limits in order, so reversed limits leave the value as it is.
        const double clamped = maximum >= minimum ? std::clamp(value, minimum, maximum) : value;
        const int32_t valuePosition = static_cast<int32_t>(Position(clamped, r.x0, r.x1));
        int32_t top = SaturatingAdd(r.y0, 1), bottom = SaturatingAdd(r.y1, -1);
        if (int64_t(r.y1) - r.y0 + 1 < 3) {
            top = std::min(SaturatingAdd(r.y1, -1), SaturatingAdd(r.y0, 1));
            bottom = std::max(SaturatingAdd(r.y1, -1), SaturatingAdd(r.y0, 1));
        }
        FillGlossy(drawer,
                   YRect{std::min(middlePosition, valuePosition), top, std::max(middlePosition, valuePosition), bottom},
                   color);
    }
    if (ColorAlpha(borderColor) != 0) {
        const YColor b = drawer.AdaptColor(borderColor);
        const YRect shrunk = InsetRect(r, 1, 1);
        YRect outline = shrunk;
        drawer.Rectangle(outline, b, BlendMode::AlphaBlend);
        YRect marker = InsetRect(shrunk, 1, 1);
        // The marker is three columns wide around the middle and is painted last, on top of the
        // bar.
        marker.x0 = SaturatingAdd(middlePosition, -1);
        marker.x1 = SaturatingAdd(middlePosition, 1);
        drawer.FillRectangle(marker, b, BlendMode::AlphaBlend);
    }
}
