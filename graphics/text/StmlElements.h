#pragma once
// The elements of a styled text (graphics/text/StmlDocument.h builds them from mark-up): blocks
// stacked vertically, paragraphs of styled segments laid out by the text layout, table rows of
// cells, and box elements (images, horizontal lines, rectangles, value indicators). Every
// element measures and paints itself through a drawing surface (YDrawer), which answers fonts,
// colours, metrics and scaling.
//
// Sizes: pixel values of the mark-up are scaled by the surface (ScaleX horizontally, ScaleY
// vertically; paddings and borders of cells and rows with ScaleX); sums and products are worked
// out in 64 bits and kept within 32 bits, so mark-up values like "width=2147483647%" cannot
// overflow. Rectangles are inclusive. GUI thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "graphics/base/DrawingTypes.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "graphics/fonts/TextLayoutFlags.h"

class YDrawer;
class YStmlDocument;

// What every element operation gets: the document (its image table), the surface, the default
// font number and the default colour of the pass.
struct StmlContext {
    YStmlDocument* document = nullptr;
    YDrawer* drawer = nullptr;
    int32_t defaultFont = 0;
    YColor defaultColor = 0;
};

struct StmlSize {
    enum : int32_t { Pixels = 0, Percentage = 1, Metric = 2 };
    int32_t kind = Pixels;
    int32_t value = 0;  // pixels or percent; 0 pixels: not set
    StyleMetric metric = StyleMetric::XSpaceInYContent;
    bool IsSet() const { return kind == Metric || value != 0; }
    bool IsPercentage() const { return kind == Percentage; }
};

class StmlElement {
public:
    StmlElement() = default;
    StmlElement(const StmlElement&) = default;
    StmlElement& operator=(const StmlElement&) = delete;
    virtual ~StmlElement();

    virtual std::unique_ptr<StmlElement> Clone() const;
    // Lays the element out for the width and height; stores and returns its height.
    virtual int32_t Layout(const StmlContext& context, int32_t width, int32_t height);
    // The height needed at the width, and the width really used.
    virtual int32_t Measure(const StmlContext& context, int32_t width, int32_t& naturalWidth);
    virtual int32_t GetMinWidth(const StmlContext& context);
    virtual int32_t GetNaturalHeight(const StmlContext& context);
    virtual void Paint(const StmlContext& context, const YRect& rect, bool inverted);
    virtual bool IsWidthDependent() const;

    int32_t height = 0;
    uint8_t invert = 0;
    uint8_t fillAlpha = 0;
    YColor fillColor = 0x00FFFFFF;

protected:
    // The background of a block, cell, row or paragraph with n border outlines; returns the
    // inverted flag for the content.
    bool PaintBackground(const StmlContext& context, const YRect& rect, bool inverted, int32_t borderWidth,
                         uint8_t borderAlpha) const;
};

class StmlBlock : public StmlElement {
public:
    StmlBlock() = default;
    StmlBlock(const StmlBlock& other);

    std::unique_ptr<StmlElement> Clone() const override;
    int32_t Layout(const StmlContext& context, int32_t width, int32_t height) override;
    int32_t Measure(const StmlContext& context, int32_t width, int32_t& naturalWidth) override;
    int32_t GetMinWidth(const StmlContext& context) override;
    int32_t GetNaturalHeight(const StmlContext& context) override;
    void Paint(const StmlContext& context, const YRect& rect, bool inverted) override;
    bool IsWidthDependent() const override;

    std::vector<std::unique_ptr<StmlElement>> children;

protected:
    void PaintChildren(const StmlContext& context, int32_t x0, int32_t y, int32_t x1, bool inverted);
};

class StmlBoxElement;

struct StmlSegment {
    std::unique_ptr<StmlBoxElement> element;  // an inline image; its text is one space
    YString text;
    int32_t fontStyle = -1;  // stdfont number, -1 the context's default font
    int32_t colorKind = -1;  // stdcolor number, -1 the context's default colour
    YColor colorValue = 0;   // explicit when its alpha is not 0
    uint8_t alpha = 255;
    bool inverse = false;
};

class StmlParagraph : public StmlElement {
public:
    StmlParagraph() = default;
    StmlParagraph(const StmlParagraph& other);

    std::unique_ptr<StmlElement> Clone() const override;
    int32_t Layout(const StmlContext& context, int32_t width, int32_t height) override;
    int32_t Measure(const StmlContext& context, int32_t width, int32_t& naturalWidth) override;
    int32_t GetMinWidth(const StmlContext& context) override;
    int32_t GetNaturalHeight(const StmlContext& context) override;
    void Paint(const StmlContext& context, const YRect& rect, bool inverted) override;
    bool IsWidthDependent() const override { return !Has(flags, TextLayout::SingleLine); }

    std::vector<StmlSegment> segments;
    TextLayout flags = TextLayout::Left;

private:
    // The text height, or the first segment's font line when there are no characters.
    int32_t HeightOrFirstLine(const StmlContext& context, int32_t textHeight) const;
};

class StmlTableCell : public StmlBlock {
public:
    std::unique_ptr<StmlElement> Clone() const override;
    int32_t Layout(const StmlContext& context, int32_t width, int32_t height) override;
    int32_t Measure(const StmlContext& context, int32_t width, int32_t& naturalWidth) override;
    int32_t GetMinWidth(const StmlContext& context) override;
    int32_t GetNaturalHeight(const StmlContext& context) override;
    void Paint(const StmlContext& context, const YRect& rect, bool inverted) override;

    // Padding plus border, scaled: the space inside the cell on each side.
    int32_t Inset(const StmlContext& context) const;

    int32_t laidOutWidth = 0;
    StmlSize width{StmlSize::Percentage, 0};
    int16_t padding = 2;
    uint8_t borderAlpha = 255;
    int16_t border = 0;
    int32_t verticalAlignment = 0;
    uint8_t autosize = 0;
};

class StmlTableRow : public StmlElement {
public:
    StmlTableRow() = default;
    StmlTableRow(const StmlTableRow& other);

    std::unique_ptr<StmlElement> Clone() const override;
    int32_t Layout(const StmlContext& context, int32_t width, int32_t height) override;
    int32_t Measure(const StmlContext& context, int32_t width, int32_t& naturalWidth) override;
    int32_t GetMinWidth(const StmlContext& context) override;
    int32_t GetNaturalHeight(const StmlContext& context) override;
    void Paint(const StmlContext& context, const YRect& rect, bool inverted) override;
    bool IsWidthDependent() const override;

    // Sets the laid-out widths of the fixed and automatic cells and the share cells' percentages;
    // returns the sum of the fixed widths.
    int32_t FixWidths(const StmlContext& context);

    std::vector<std::unique_ptr<StmlTableCell>> cells;
    StmlSize rowHeight;
    int16_t padding = 0;
    uint8_t borderAlpha = 255;
    int16_t border = 0;
    int16_t cellSpaces = 0;

private:
    bool HasFixedHeight() const;
    int32_t FixedHeight(const StmlContext& context) const;
    // Gives the percentage cells their share of the available width.
    void SharePercentages(int64_t available);
};

class StmlBoxElement : public StmlElement {
public:
    int32_t Layout(const StmlContext& context, int32_t width, int32_t height) override;
    int32_t Measure(const StmlContext& context, int32_t width, int32_t& naturalWidth) override;
    int32_t GetMinWidth(const StmlContext& context) override;
    int32_t GetNaturalHeight(const StmlContext& context) override;
    void Paint(const StmlContext& context, const YRect& rect, bool inverted) override;

    virtual void GetNaturalSize(const StmlContext& context, int32_t& w, int32_t& h) = 0;
    virtual void PaintContent(const StmlContext& context, const YRect& rect, bool inverted) = 0;

    StmlSize width;
    StmlSize boxHeight;
    int32_t horizontalAlignment = 0;
    int32_t verticalAlignment = 1;
};

class StmlImage : public StmlBoxElement {
public:
    enum : int32_t { NoSource = -1, DocumentImage = 0, StdIconSource = 1, StdBitmapSource = 2 };
    std::unique_ptr<StmlElement> Clone() const override { return std::make_unique<StmlImage>(*this); }
    void GetNaturalSize(const StmlContext& context, int32_t& w, int32_t& h) override;
    void PaintContent(const StmlContext& context, const YRect& rect, bool inverted) override;

    int32_t sourceKind = NoSource;
    uint32_t sourceNumber = 0;
};

class StmlLine : public StmlBoxElement {
public:
    StmlLine() { width = StmlSize{StmlSize::Percentage, 100}; }
    std::unique_ptr<StmlElement> Clone() const override { return std::make_unique<StmlLine>(*this); }
    void GetNaturalSize(const StmlContext& context, int32_t& w, int32_t& h) override;
    void PaintContent(const StmlContext& context, const YRect& rect, bool inverted) override;

    int32_t size = 1;
    int32_t colorKind = 1;
    uint8_t alpha = 200;
    int32_t horizontalSpace = 6;
    int32_t verticalSpace = 6;
};

class StmlRectangle : public StmlBoxElement {
public:
    std::unique_ptr<StmlElement> Clone() const override { return std::make_unique<StmlRectangle>(*this); }
    void GetNaturalSize(const StmlContext& context, int32_t& w, int32_t& h) override;
    void PaintContent(const StmlContext& context, const YRect& rect, bool inverted) override;

    YColor color = 0xFFFF0000;
    YColor borderColor = 0x00FFFFFF;
};

class StmlIndicator : public StmlBoxElement {
public:
    std::unique_ptr<StmlElement> Clone() const override { return std::make_unique<StmlIndicator>(*this); }
    void GetNaturalSize(const StmlContext& context, int32_t& w, int32_t& h) override;
    void PaintContent(const StmlContext& context, const YRect& rect, bool inverted) override;
    // The position of a value within x0..x1 (W = x1 - x0); x0 when the range is empty or the
    // result no number.
    double Position(double v, int32_t x0, int32_t x1) const;

    YColor color = 0xFFFF0000;
    YColor borderColor = 0xFF000000;
    double value = 0;
    double minimum = 0;
    double maximum = 1;
    double middle = 0;
};

// Colour rules of styled text.
namespace stmlcolor {
// The alpha factor f applied to the colour's alpha: ((a + 1) * f) >> 8.
YColor ApplyAlpha(YColor color, uint8_t factor);
// Red, green and blue inverted, alpha kept.
YColor Invert(YColor color);
// White for black, a dark colour brightened to full, a light one black; alpha kept.
YColor FlipBrightness(YColor color);
// The colour 16 steps lighter (dark colours) or darker (light ones); alpha kept.
YColor GlossyPartner(YColor color);
}  // namespace stmlcolor

// The glossy fill: the upper half a vertical gradient from the colour to its partner, the lower
// half back.
void FillGlossy(YDrawer& drawer, const YRect& rect, YColor color);
