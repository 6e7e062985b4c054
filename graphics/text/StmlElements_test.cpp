/*
 * Checks how styled text is measured, laid out and painted by running short pieces of mark-up
 * through a document and comparing the sizes and the recorded drawing calls with numbers worked
 * out by hand. The fixture's Parse builds the document, Paint lays it out and draws it, and the
 * drawer keeps every call under its operation's name. The record grows until calls.clear(), so a
 * test that paints several documents clears it before it counts the same operation again. One test
 * needs no document and checks the colour functions alone.
 */
#include "graphics/text/StmlElements.h"

#include <gtest/gtest.h>

#include <limits>

#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/text/StmlTestHelpers.h"

namespace {

// The drawer's standard text colour is 0xFF101010, while the contexts made by the base fixture
// carry 0xFF202020 as their default colour. An expected colour therefore tells which of the two
// sources was used.
class StmlElementsTest : public stmltest::StmlTest {
protected:
    // Lays the document out in the rectangle and paints it, as the text painter does.
    void Paint(YStmlDocument& d, const YRect& r, bool inverted = false)
    {
        const StmlContext c = Context(d);
        // Rectangles include their last pixel, so {0, 0, 199, 39} is 200 by 40 and both sides need
        // the + 1. Layout runs before Paint and with the same context, since it settles the sizes
        // that painting works with.
        d.Layout(c, r.x1 - r.x0 + 1, r.y1 - r.y0 + 1);
        d.Paint(c, r, inverted);
    }
};

TEST_F(StmlElementsTest, ColourRules)
{
    EXPECT_EQ(stmlcolor::ApplyAlpha(0xFF123456, 128), 0x80123456u);
    // An alpha of 0 has to stay 0 even when it is combined with the full 255.
    EXPECT_EQ(stmlcolor::ApplyAlpha(0x00123456, 255), 0x00123456u);
    EXPECT_EQ(stmlcolor::Invert(0x80102030), 0x80EFDFCFu);
    // Black turns white and the alpha of 0x40 is kept. For 0x402010 the channels stay in the ratio
    // 4:2:1 while the largest rises to 0xFF, so the hue survives; middle grey drops to black.
    EXPECT_EQ(stmlcolor::FlipBrightness(0x40000000), 0x40FFFFFFu);
    EXPECT_EQ(stmlcolor::FlipBrightness(0xFF402010), 0xFFFF7F3Fu);
    EXPECT_EQ(stmlcolor::FlipBrightness(0xFF808080), 0xFF000000u);
    // The partner is 0x10 brighter for a dark colour and 0x10 darker for a full one, with the
    // other channels in proportion: 0xFF8000 goes to 0xEF, and 0x80 * 0xEF / 0xFF gives 0x77.
    EXPECT_EQ(stmlcolor::GlossyPartner(0xFF000000), 0xFF101010u);
    EXPECT_EQ(stmlcolor::GlossyPartner(0xFF400000), 0xFF500000u);
    EXPECT_EQ(stmlcolor::GlossyPartner(0xFFFF8000), 0xFFEF7700u);
}

TEST_F(StmlElementsTest, ShareCellsSplitWhatIsLeft)
{
    auto d = Parse(u"<tr><td>a<td>b<td>c</tr>");
    auto& row = dynamic_cast<StmlTableRow&>(*d->children[0]);
    row.FixWidths(Context(*d));
    // These are percentages. 100 over three cells gives 33, the remaining 67 over two gives 33,
    // and the last cell takes the 34 that are left, so rounding loses nothing.
    EXPECT_EQ(row.cells[0]->width.value, 33);
    EXPECT_EQ(row.cells[1]->width.value, 33);
    EXPECT_EQ(row.cells[2]->width.value, 34);

    // With all paddings and cell spaces at 0 the autosized cell is exactly as wide as its text.
    // The other cell is then the only one to share, so it gets 100 percent of what remains of the
    // 300 pixels.
    auto auto2 = Parse(u"<tr padding=0 cellspaces=0><td autosize=1 padding=0>abc<td padding=0>x</tr>");
    auto& row2 = dynamic_cast<StmlTableRow&>(*auto2->children[0]);
    Paint(*auto2, YRect{0, 0, 299, 99});
    const int32_t first = row2.cells[0]->laidOutWidth;
    EXPECT_EQ(first, drawer.fonts[StyleFont::Normal]->GetTextWidth(YString("abc")));
    EXPECT_EQ(row2.cells[1]->width.value, 100);
    EXPECT_EQ(row2.cells[1]->laidOutWidth, 300 - first);
}

TEST_F(StmlElementsTest, RowHeightsAndCellAlignment)
{
    auto full = Parse(u"<tr padding=0 cellspaces=0 height=100%><td>x</tr>");
    Paint(*full, YRect{0, 0, 199, 39});
    // 100% refers to the height given to Layout, here rows 0 to 39, which makes 40.
    EXPECT_EQ(full->children[0]->height, 40);

    // A 60-pixel row: the bottom-aligned cell's 20-pixel content sits at the bottom.
    auto aligned = Parse(u"<tr padding=0 height=60><td padding=0 valign=bottom><rectangle height=20 width=5>"
                         u"<td padding=0><rectangle height=60 width=5></tr>");
    Paint(*aligned, YRect{0, 0, 199, 99});
    EXPECT_EQ(aligned->children[0]->height, 60);
    const auto fills = drawer.Of("FillRectangle");
    // The record was not cleared after the first document, which holds only text and fills no
    // rectangle, so both fills come from this row, in cell order.
    ASSERT_EQ(fills.size(), 2u);
    // 60 - 20 puts the first content row at 40, and the last one is the row's own last pixel, 59.
    EXPECT_EQ(fills[0].rect.y0, 40);
    EXPECT_EQ(fills[0].rect.y1, 59);
}

TEST_F(StmlElementsTest, EmptyParagraphsAreOneLineHigh)
{
    auto d = Parse(u"<p><p>");
    const StmlContext c = Context(*d);
    EXPECT_EQ(d->Layout(c, 200, 100), Line(StyleFont::Own) + Line(StyleFont::Own))
        << "an unset style asks the surface's own font";
    int32_t w = 0;
    EXPECT_EQ(d->children[0]->Measure(c, 200, w), Line(StyleFont::Own));
    auto text = Parse(u"<l1>x</l1>");
    const StmlContext t = Context(*text);
    // Text on a single line is as high as its font's line, whether the height comes from a layout
    // at a given width or from the natural height.
    EXPECT_EQ(text->Layout(t, 200, 100), Line(StyleFont::Large1));
    EXPECT_EQ(text->GetNaturalHeight(t), Line(StyleFont::Large1));
}

TEST_F(StmlElementsTest, HorizontalLinesAndIndicators)
{
    auto line = Parse(u"<hline>");
    Paint(*line, YRect{10, 0, 209, 99});
    auto fills = drawer.Of("FillRectangle");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect, (YRect{16, 6, 203, 6})) << "from x0 + 6 to x1 - 6, centred in 13 pixels";
    EXPECT_EQ(line->children[0]->height, 13);
    // The colour is the standard shape colour, with its own alpha reduced further by 200.
    EXPECT_EQ(fills[0].color, stmlcolor::ApplyAlpha(0xC0808080, 200));

    // Without this the line's FillRectangle would be counted together with the indicator's marker
    // below.
    drawer.calls.clear();
    auto indicator = Parse(u"<indicator width=100% height=8 value=0.75 min=0 max=1 middle=0>");
    Paint(*indicator, YRect{0, 0, 100, 49});
    const auto gradients = drawer.Of("FillRectangleGradient");
    ASSERT_EQ(gradients.size(), 2u);
    EXPECT_EQ(gradients[0].rect.x0, 0);
    // The rectangle spans x 0 to 100, so a value of 0.75 between 0 and 1 falls on x = 75.
    EXPECT_EQ(gradients[0].rect.x1, 75);
    EXPECT_EQ(gradients[0].color, 0xFFFF0000u);
    EXPECT_EQ(gradients[0].color2, stmlcolor::GlossyPartner(0xFFFF0000));
    EXPECT_EQ(drawer.Count("Rectangle"), 1);
    const auto marker = drawer.Of("FillRectangle");
    ASSERT_EQ(marker.size(), 1u);
    // The marker is three pixels wide around the middle value. Middle 0 lies at x = 0, so the
    // marker starts one pixel left of the rectangle.
    EXPECT_EQ(marker[0].rect.x0, -1);
    EXPECT_EQ(marker[0].rect.x1, 1);

    // Without a size a rectangle or an indicator is one pixel.
    drawer.calls.clear();
    auto small = Parse(u"<rectangle>");
    Paint(*small, YRect{0, 0, 99, 99});
    ASSERT_EQ(drawer.Count("FillRectangle"), 1);
    EXPECT_EQ(drawer.Of("FillRectangle")[0].rect, (YRect{0, 0, 0, 0}));
}

TEST_F(StmlElementsTest, InverseTextAndInvertedParagraphs)
{
    auto d = Parse(u"a<ci>b</ci>");
    Paint(*d, YRect{0, 0, 199, 49});
    // The "ci" character's cell is a box in the text colour; its glyph is flipped.
    const auto boxes = drawer.Of("FillRectangle");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].color, 0xFF101010u);
    const auto glyphs = drawer.Of("AlphaMask");
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].color, 0xFF202020u) << "the context's default colour";
    EXPECT_EQ(glyphs[1].color, stmlcolor::FlipBrightness(0xFF202020));

    // In an inverted paragraph every other glyph is flipped, those inside "ci" keep their colour.
    drawer.calls.clear();
    auto inverted = Parse(u"<p invert=1>a<ci>b</ci>");
    Paint(*inverted, YRect{0, 0, 199, 49});
    const auto g2 = drawer.Of("AlphaMask");
    ASSERT_EQ(g2.size(), 2u);
    EXPECT_EQ(g2[0].color, stmlcolor::FlipBrightness(0xFF202020));
    EXPECT_EQ(g2[1].color, 0xFF202020u);
    // The first gradient is the inverted paragraph's background, drawn in the standard text colour
    // rather than in the context's default.
    EXPECT_EQ(drawer.Of("FillRectangleGradient")[0].color, 0xFF101010u);

    // A filled paragraph on an inverted background: the fill is flipped, the text not inverted.
    drawer.calls.clear();
    auto filled = Parse(u"<p fill=204080>a");
    Paint(*filled, YRect{0, 0, 199, 49}, true);
    EXPECT_EQ(drawer.Of("FillRectangleGradient")[0].color, stmlcolor::FlipBrightness(0xFF204080));
    EXPECT_EQ(drawer.Of("AlphaMask")[0].color, 0xFF202020u);
}

TEST_F(StmlElementsTest, SegmentColoursAndExplicitColours)
{
    auto d = Parse(u"<cred>r</cred><alpha value=128>h</alpha><c color=204000>x</c>");
    Paint(*d, YRect{0, 0, 199, 49});
    const auto glyphs = drawer.Of("AlphaMask");
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].color, 0xFFFF0000u);
    EXPECT_EQ(glyphs[1].color, 0x80202020u);
    // An explicit colour shown at the brightness of its kind's colour (text, largest 0x10).
    EXPECT_EQ(glyphs[2].color, 0xFF081000u);
}

TEST_F(StmlElementsTest, ImagesFromTheTableAndTheStyle)
{
    YBitmap bitmap(8, 6);
    bitmap.SetScalable(false);
    YAlphaMask mask;
    mask.SetSize(5, 5);
    mask.Fill(255);
    drawer.icons[StdIcon::Help] = &mask;
    auto d = Parse(u"<img number=1>a<img icon=help><img number=2><img>");
    // The image joins the table after the mark-up was parsed, so an element has to look its number
    // up when it is measured or painted. The table is given a plain pointer, and the bitmap lives
    // to the end of the test.
    d->AddImage(1, &bitmap, nullptr);
    const StmlContext c = Context(*d);
    int32_t w = 0, h = 0;
    auto& segments = dynamic_cast<StmlParagraph&>(*d->children[0]).segments;
    segments[0].element->GetNaturalSize(c, w, h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 6);
    segments[4].element->GetNaturalSize(c, w, h);
    EXPECT_EQ(w, 0) << "a number the table does not hold";
    Paint(*d, YRect{0, 0, 199, 49});
    ASSERT_EQ(drawer.Count("StretchBlt"), 1);
    // 0xC0 is the alpha of the standard shape colour, which images are drawn with.
    EXPECT_EQ(drawer.Of("StretchBlt")[0].value, 0xC0);
    // The last column is included, so a difference of 7 is the bitmap's full width of 8.
    EXPECT_EQ(drawer.Of("StretchBlt")[0].rect.x1 - drawer.Of("StretchBlt")[0].rect.x0, 7);
    EXPECT_EQ(drawer.Count("AlphaMask"), 2) << "the glyph of a and the icon";

    // A drawer scale of 2 and an image density of 2 cancel out: 8 * 2 / 2 leaves the width at 8.
    drawer.scale = 2;
    YBitmap scaled(8, 6);
    scaled.density = 2;
    YStmlDocument e;
    e.AddImage(3, &scaled, nullptr);
    e.SetText(YString(u"<img number=3>"));
    dynamic_cast<StmlParagraph&>(*e.children[0]).segments[0].element->GetNaturalSize(Context(e), w, h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 6);
}

TEST_F(StmlElementsTest, HugeMarkUpValuesStayWithinThirtyTwoBits)
{
    // The values sit at the edges of the arithmetic: sums and products that pass 2147483647, an
    // indicator whose min equals its max, numbers that are not finite, and percentages below 0 or
    // above 100.
    const char16_t* texts[] = {
        u"<tr><td width=2147483647%>a<td width=2147483647%>b</tr>",
        u"<hline hspace=2147483647 vspace=2147483647 size=2147483647>",
        u"<indicator min=1 max=1 value=5 middle=2 width=100% height=9>",
        u"<indicator min=0 max=nan value=nan middle=inf width=100% height=9>",
        u"<tr padding=32767 border=32767 cellspaces=32767 height=9999999><td padding=32767 autosize=1>x<td>y",
        u"<tr><td width=-5%>y<td width=200%>z</tr>",
        u"<img width=2147483647 height=2147483647>",
        // Placed below a line at the end of the integers, a border shrinks without overflowing.
        u"<hline size=2147483647><rectangle bordercolor=000000 height=5><indicator bordercolor=000000 height=5>",
    };
    for (const char16_t* t : texts) {
        drawer.calls.clear();
        auto d = Parse(t);
        const StmlContext c = Context(*d);
        int32_t w = 0;
        // The results of these three calls are not compared with anything. They are made so that
        // the sums run with the largest width; a signed overflow would be undefined behaviour,
        // which a sanitizer build reports.
        d->Measure(c, 2147483647, w);
        d->GetMinWidth(c);
        d->GetNaturalHeight(c);
        Paint(*d, YRect{0, 0, 100, 49});
        for (const auto& call : drawer.calls)
            if (call.op == "FillRectangleGradient" && YString(t).StartsWith(YString("<indicator"))) {
                EXPECT_GE(call.rect.x0, 0) << YString(t).ToUTF8StdString();
                EXPECT_LE(call.rect.x1, 100) << YString(t).ToUTF8StdString();
            }
    }
}

TEST_F(StmlElementsTest, ClonesAreDeep)
{
    auto d = Parse(u"a<img icon=ok>b<tr><td width=20>c<td>d</tr><hline><indicator value=0.5>");
    auto copy = d->Copy();
    // The original goes away before the copy is painted, so an element still shared between the
    // two trees would be used after its deletion.
    d.reset();
    RecordingDrawer& r = drawer;
    Paint(*copy, YRect{0, 0, 199, 99});
    EXPECT_GT(r.Count("AlphaMask"), 0);
    // The text around the image forms one paragraph; the row, the line and the indicator are the
    // other three.
    EXPECT_EQ(copy->children.size(), 4u);
}

}  // namespace
