/*
 * Checks the tree that YStmlDocument builds from small pieces of mark-up: paragraphs with styled
 * segments, rows with cells, and box elements. Many cases go through the fixture's Parse and
 * compare one string that Segments makes from a paragraph, so a wrong font, colour kind or inverse
 * state shows as a text difference. Later cases call the value readers directly, then check the
 * exception for malformed mark-up and the image table together with Copy. The expectations read
 * the built objects; none of them lays out or paints.
 */
#include "graphics/text/StmlDocument.h"

#include <gtest/gtest.h>

#include "core/CoreTestHelpers.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/text/StmlTestHelpers.h"

namespace {

using coretest::ExpectThrows;

class StmlDocumentTest : public stmltest::StmlTest {
protected:
    // Both steps throw when the tree has another shape: at() for a missing child, the reference
    // cast for a child of another type. A wrong tree so ends the one test instead of reading past
    // the vector.
    static StmlParagraph& ParagraphAt(StmlBlock& block, size_t i)
    {
        return dynamic_cast<StmlParagraph&>(*block.children.at(i));
    }
    // "text:style" of every segment that holds text.
    static std::string Segments(const StmlParagraph& p)
    {
        std::string out;
        for (const StmlSegment& s : p.segments) {
            // Left out of the string, so a test that cares about empty segments has to look at
            // segments.size() itself.
            if (s.text.IsEmpty())
                continue;
            if (!out.empty())
                out += "|";
            // "r:5/2" is the text r in font style 5 and colour kind 2. A -1 in either place means
            // that no open tag sets it.
            out += s.text.ToUTF8StdString() + ":" + std::to_string(s.fontStyle) + "/" + std::to_string(s.colorKind);
            if (s.inverse)
                out += "/inv";
        }
        return out;
    }
};

TEST_F(StmlDocumentTest, PlainTextIsOneParagraphOfOneSegment)
{
    // The two leading blanks do not reach the segment.
    auto d = Parse(u"  Hello world");
    ASSERT_EQ(d->children.size(), 1u);
    StmlParagraph& p = ParagraphAt(*d, 0);
    ASSERT_EQ(p.segments.size(), 1u);
    EXPECT_EQ(Segments(p), "Hello world:-1/-1");
    EXPECT_EQ(p.flags, TextLayout::Left);
    EXPECT_EQ(Parse(u"x", true)->children.size(), 1u);
    EXPECT_EQ(ParagraphAt(*Parse(u"x", true), 0).flags, TextLayout::SingleLine);
}

TEST_F(StmlDocumentTest, StylesPushAndPopAndSurplusClosingTagsDoNothing)
{
    struct Case {
        const char16_t* markup;
        const char* segments;
    } cases[] = {
        {u"<p><b>x</b>", "x:1/-1"},  // no empty segment before the bold one
        {u"a<b>bold</b></b>after", "a:-1/-1|bold:1/-1|after:-1/-1"},
        {u"<l2><cred>r</cred>l</l2>", "r:5/2|l:5/-1"},
        {u"<ci>i</ci>n", "i:-1/-1/inv|n:-1/-1"},
        {u"<c color=00ff00 color=0000ff>c</c>d", "c:-1/0|d:-1/-1"},
        {u"<c color=00ff00/>d", "d:-1/-1"},
        {u"<alpha>x</alpha>", "x:-1/-1"},
        {u"<normal><s>s</s>n</normal>", "s:3/-1|n:0/-1"},
        {u"<cd><cgreen><cblue>b</cblue>g</cgreen>d</cd>", "b:-1/4|g:-1/3|d:-1/0"},
    };
    // The expected strings also pin the order of the stacks. In the "normal" case the inner "s"
    // gives 3, and its end tag returns to the 0 of "normal", not to -1.
    for (const Case& c : cases) {
        auto d = Parse(c.markup);
        ASSERT_FALSE(d->children.empty()) << YString(c.markup).ToUTF8StdString();
        EXPECT_EQ(Segments(ParagraphAt(*d, 0)), c.segments) << YString(c.markup).ToUTF8StdString();
    }
    // The value of "alpha" is read as decimal, so 80 is 80. The "fillalpha" attribute in the next
    // test is hexadecimal, where 80 is 128.
    auto alpha = Parse(u"<alpha value=80>x</alpha>y");
    EXPECT_EQ(ParagraphAt(*alpha, 0).segments[0].alpha, 80);
    EXPECT_EQ(ParagraphAt(*alpha, 0).segments[1].alpha, 255);
    // The mark-up writes the alpha last and the colour value holds it first: 11223380 becomes
    // 0x80112233.
    auto colour = Parse(u"<c color=11223380>x");
    EXPECT_EQ(ParagraphAt(*colour, 0).segments[0].colorValue, 0x80112233u);
}

TEST_F(StmlDocumentTest, ParagraphsAlignmentAndSpacers)
{
    auto d = Parse(u"one</p>two<center>c</center>still<p><p singleline=1 invert=1 fillalpha=80 fill=ff0000>x");
    // The six are "one", "two", the centred "c", "still", the empty paragraph of the first "p",
    // and the paragraph of the second.
    ASSERT_EQ(d->children.size(), 6u);
    EXPECT_EQ(Segments(ParagraphAt(*d, 1)), "two:-1/-1");
    EXPECT_EQ(ParagraphAt(*d, 2).flags, TextLayout::Center);
    EXPECT_EQ(ParagraphAt(*d, 3).flags, TextLayout::Center) << "the closing tag keeps the alignment";
    EXPECT_EQ(Segments(ParagraphAt(*d, 4)), "");
    StmlParagraph& last = ParagraphAt(*d, 5);
    // The paragraph adds its own flag to the alignment still in force from "center".
    EXPECT_EQ(last.flags, TextLayout::Center | TextLayout::SingleLine);
    EXPECT_EQ(last.invert, 1);
    EXPECT_EQ(last.fillAlpha, 0x80);
    // Six digits without an alpha part give an opaque colour.
    EXPECT_EQ(last.fillColor, 0xFFFF0000u);

    // The self-closing form puts two blanks between texts and the plain start tag one; before the
    // first text no blank remains.
    EXPECT_EQ(Segments(ParagraphAt(*Parse(u"<spacer/>a"), 0)), "a:-1/-1");
    EXPECT_EQ(Segments(ParagraphAt(*Parse(u"a<spacer/>b"), 0)), "a  b:-1/-1");
    EXPECT_EQ(Segments(ParagraphAt(*Parse(u"a<spacer>b"), 0)), "a b:-1/-1");
    // The program's own form: the tree builder's checks do not apply.
    auto own = Parse(u"<center><l1>x</l1><spacer><i>y</i>");
    EXPECT_EQ(Segments(ParagraphAt(*own, 0)), "x:4/-1| :-1/-1|y:2/-1");
}

TEST_F(StmlDocumentTest, EachAlignmentTagGivesItsHorizontalLayout)
{
    const struct {
        const char16_t* markup;
        TextLayout layout;
    } cases[] = {
        {u"<left>x", TextLayout::Left},       {u"<center>x", TextLayout::Center}, {u"<right>x", TextLayout::Right},
        {u"<justify>x", TextLayout::Justify}, {u"<RIGHT>x", TextLayout::Right},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParagraphAt(*Parse(c.markup), 0).flags, c.layout) << YString(c.markup).ToUTF8StdString();
        // The single-line default is combined with the tag's alignment and does not replace it.
        EXPECT_EQ(ParagraphAt(*Parse(c.markup, true), 0).flags, c.layout | TextLayout::SingleLine)
            << YString(c.markup).ToUTF8StdString();
    }
}

TEST_F(StmlDocumentTest, HeadersStartTheirOwnParagraphs)
{
    auto d = Parse(u"intro<header1 fillalpha=10>Title</header1>body");
    // The header ends the paragraph before it, and its end tag ends its own, so the body text
    // starts a third one in the default font.
    ASSERT_EQ(d->children.size(), 3u);
    EXPECT_EQ(Segments(ParagraphAt(*d, 1)), "Title:4/-1");
    EXPECT_EQ(ParagraphAt(*d, 1).fillAlpha, 0x10);
    EXPECT_EQ(Segments(ParagraphAt(*d, 2)), "body:-1/-1");
}

TEST_F(StmlDocumentTest, TablesRowsCellsAndListItems)
{
    auto d = Parse(u"<tr padding=3 cellspaces=4 height=100% border=1 borderalpha=80>dropped<td width=30% "
                   u"valign=bottom autosize=1>a<td>b</td>dropped too<td valign=fill>c</tr>after");
    ASSERT_EQ(d->children.size(), 2u);
    auto& row = dynamic_cast<StmlTableRow&>(*d->children[0]);
    EXPECT_EQ(row.padding, 3);
    EXPECT_EQ(row.cellSpaces, 4);
    EXPECT_EQ(row.rowHeight.kind, StmlSize::Percentage);
    EXPECT_EQ(row.borderAlpha, 0x80);
    // Text directly in the row, outside a cell, is dropped. The second "td" opens a new cell
    // although the first is still open, and the end tag of the row also closes the third.
    ASSERT_EQ(row.cells.size(), 3u);
    EXPECT_EQ(row.cells[0]->width.value, 30);
    EXPECT_EQ(row.cells[0]->verticalAlignment, 2);
    EXPECT_EQ(row.cells[0]->autosize, 1);
    EXPECT_EQ(Segments(ParagraphAt(*row.cells[1], 0)), "b:-1/-1");
    EXPECT_EQ(row.cells[1]->children.size(), 1u);
    EXPECT_EQ(row.cells[2]->verticalAlignment, 1) << "an unknown keyword is the centre";
    EXPECT_EQ(Segments(ParagraphAt(*d, 1)), "after:-1/-1");

    // A list item is a row of two cells, the bullet image and the content. The bullet is icon 89
    // with size=1 and 90 without a size.
    auto list = Parse(u"<li size=1>first</li><li>second</li>");
    ASSERT_EQ(list->children.size(), 2u);
    auto& item = dynamic_cast<StmlTableRow&>(*list->children[0]);
    ASSERT_EQ(item.cells.size(), 2u);
    EXPECT_EQ(item.cells[0]->autosize, 1);
    auto& bullet = dynamic_cast<StmlImage&>(*item.cells[0]->children.at(0));
    EXPECT_EQ(bullet.sourceKind, StmlImage::StdIconSource);
    EXPECT_EQ(bullet.sourceNumber, 89u);
    EXPECT_EQ(
        dynamic_cast<StmlImage&>(*dynamic_cast<StmlTableRow&>(*list->children[1]).cells[0]->children[0]).sourceNumber,
        90u);
    EXPECT_EQ(Segments(ParagraphAt(*item.cells[1], 0)), "first:-1/-1");

    // A row where no block takes it is ignored with its closing tag; the rest stays balanced.
    auto nested = Parse(u"<tr><tr>x</tr><td>y</td><tr>z</tr></tr>w");
    ASSERT_EQ(nested->children.size(), 2u);
    auto& outer = dynamic_cast<StmlTableRow&>(*nested->children[0]);
    ASSERT_EQ(outer.cells.size(), 1u);
    EXPECT_EQ(Segments(ParagraphAt(*outer.cells[0], 0)), "y:-1/-1");
    EXPECT_EQ(Segments(ParagraphAt(*nested, 1)), "w:-1/-1");
    // End tags without an open cell, row or item do nothing, so only the paragraph of "x" is
    // there.
    EXPECT_EQ(Parse(u"</td></tr></li>x")->children.size(), 1u);
}

TEST_F(StmlDocumentTest, ElementsInlineAndInBlocks)
{
    auto d = Parse(u"ab<img icon=help width=20 align=right>cd<hline size=2 color=red alpha=9 hspace=1 vspace=2>"
                   u"ef<rectangle color=00ff0080 bordercolor=000000>gh<indicator value=0,75 min=0 max=1 middle=0.5>");
    // The image joins the paragraph as a segment, while the line, the rectangle and the indicator
    // are children of the document. The rectangle comes after the paragraph "efgh", although it
    // stands between "ef" and "gh" in the mark-up.
    ASSERT_EQ(d->children.size(), 5u);
    StmlParagraph& first = ParagraphAt(*d, 0);
    ASSERT_EQ(first.segments.size(), 3u);
    EXPECT_EQ(first.segments[0].text.ToUTF8StdString(), "ab");
    ASSERT_TRUE(first.segments[1].element);
    EXPECT_EQ(first.segments[1].text.ToUTF8StdString(), " ");
    auto& image = dynamic_cast<StmlImage&>(*first.segments[1].element);
    EXPECT_EQ(image.sourceKind, StmlImage::StdIconSource);
    EXPECT_EQ(image.sourceNumber, 30u);
    EXPECT_EQ(image.width.value, 20);
    EXPECT_EQ(image.horizontalAlignment, 2);
    EXPECT_EQ(first.segments[2].text.ToUTF8StdString(), "cd");
    auto& line = dynamic_cast<StmlLine&>(*d->children[1]);
    EXPECT_EQ(line.size, 2);
    EXPECT_EQ(line.colorKind, 2);
    EXPECT_EQ(line.alpha, 9);
    // A line without a width attribute takes the full width.
    EXPECT_EQ(line.width.kind, StmlSize::Percentage);
    EXPECT_EQ(line.width.value, 100);
    EXPECT_EQ(Segments(ParagraphAt(*d, 2)), "efgh:-1/-1") << "the rectangle leaves the paragraph going on";
    auto& rectangle = dynamic_cast<StmlRectangle&>(*d->children[3]);
    EXPECT_EQ(rectangle.color, 0x8000FF00u);
    EXPECT_EQ(rectangle.borderColor, 0xFF000000u);
    auto& indicator = dynamic_cast<StmlIndicator&>(*d->children[4]);
    // A decimal comma is read like a decimal point.
    EXPECT_DOUBLE_EQ(indicator.value, 0.75);
    EXPECT_DOUBLE_EQ(indicator.middle, 0.5);

    auto sources = Parse(u"<img id=ab><img number=7><img bitmap=question><img bitmap=nothing><img>");
    const auto& segs = ParagraphAt(*sources, 0).segments;
    // The characters of the id are packed with the first in the lowest byte: "a" is 0x61 and "b"
    // is 0x62, together 0x6261.
    EXPECT_EQ(dynamic_cast<StmlImage&>(*segs[0].element).sourceNumber, 0x6261u);
    EXPECT_EQ(dynamic_cast<StmlImage&>(*segs[1].element).sourceNumber, 7u);
    EXPECT_EQ(dynamic_cast<StmlImage&>(*segs[2].element).sourceNumber, 3u);
    // An unknown bitmap name gives number 0, whereas an image without a source attribute has no
    // source at all.
    EXPECT_EQ(dynamic_cast<StmlImage&>(*segs[3].element).sourceNumber, 0u);
    EXPECT_EQ(dynamic_cast<StmlImage&>(*segs[4].element).sourceKind, StmlImage::NoSource);
}

TEST_F(StmlDocumentTest, TagSetsReplayTheirTags)
{
    auto d = Parse(u"<tagset name=\"name\"><b><cred></tagset><tagset name=\"value\"><cgreen></tagset>"
                   u"<name>Evaluator</name> plain <value>v</value>");
    // The end tag of a set's name undoes the styles its start tag replayed, so " plain " is back
    // at the defaults.
    EXPECT_EQ(Segments(ParagraphAt(*d, 0)), "Evaluator:1/2| plain :-1/-1|v:-1/3");
    EXPECT_EQ(d->tagSets.size(), 2u);
    EXPECT_EQ(d->tagSets[0]->tags.size(), 2u);
    // Text inside a definition still reaches the document; unknown names are ignored.
    EXPECT_EQ(Segments(ParagraphAt(*Parse(u"<tagset name=x>in<b></tagset><unknown>t</unknown>"), 0)), "int:-1/-1");
    // A set that names itself is not replayed inside its own replay.
    auto self = Parse(u"<tagset name=loop><loop><b></tagset><loop>x</loop>y");
    EXPECT_EQ(Segments(ParagraphAt(*self, 0)), "x:1/-1|y:-1/-1");
}

TEST_F(StmlDocumentTest, DoublingTagSetsStopAtTheReplayLimit)
{
    // Set k replays set k-1 twice: 40 sets would ask for 2^40 tags.
    std::u16string markup = u"<tagset name=t0><b></b></tagset>";
    for (int k = 1; k <= 40; ++k) {
        const std::u16string n = u"t" + std::u16string(YString::FromInteger(k).ToU16String());
        const std::u16string m = u"t" + std::u16string(YString::FromInteger(k - 1).ToU16String());
        markup += u"<tagset name=" + n + u"><" + m + u"/><" + m + u"/></tagset>";
    }
    // The text after the limit is still parsed, and its default style shows that no bold is left
    // in force.
    markup += u"<t40/>x";
    auto d = Parse(markup.c_str());
    EXPECT_EQ(Segments(ParagraphAt(*d, 0)), "x:-1/-1");
}

TEST_F(StmlDocumentTest, ValueForms)
{
    struct SizeCase {
        const char16_t* text;
        int32_t kind, value, metric;
    } sizes[] = {
        {u"100%", StmlSize::Percentage, 100, 0},
        {u"MaxStdIconSizeX", StmlSize::Metric, 0, 18},
        {u"nothing", StmlSize::Metric, 0, 0},
        {u"", StmlSize::Pixels, 0, 0},
        {u"12px", StmlSize::Pixels, 12, 0},
        {u"-5", StmlSize::Metric, 0, 0},
        {u"2147483647%", StmlSize::Percentage, 2147483647, 0},
        {u"99999999999", StmlSize::Pixels, static_cast<int32_t>(99999999999LL & 0xFFFFFFFF), 0},
    };
    // Leading digits make a number and text after them is dropped, as in "12px". Other text is
    // looked up as a metric name, so "-5" is an unknown name and gives metric 0.
    for (const SizeCase& c : sizes) {
        const StmlSize s = stmlvalue::Size(YString(c.text));
        EXPECT_EQ(s.kind, c.kind) << YString(c.text).ToUTF8StdString();
        EXPECT_EQ(s.value, c.value) << YString(c.text).ToUTF8StdString();
        EXPECT_EQ(s.metric, FromStyleNumber<StyleMetric>(c.metric)) << YString(c.text).ToUTF8StdString();
    }
    EXPECT_EQ(stmlvalue::HexByte(YString("80")), 0x80);
    // Only the low byte counts: 0x1ff gives 0xFF, and so does -1.
    EXPECT_EQ(stmlvalue::HexByte(YString("1ff")), 0xFF);
    EXPECT_EQ(stmlvalue::HexByte(YString("-1")), 0xFF);
    EXPECT_EQ(stmlvalue::Integer(YString("-12x")), -12);
    EXPECT_EQ(stmlvalue::Integer(YString("x")), 0);
    // 4294967297 is 2^32 + 1, whose low 32 bits are 1.
    EXPECT_EQ(stmlvalue::Integer(YString("4294967297")), 1);
    EXPECT_EQ(stmlvalue::Horizontal(YString("RIGHT")), 2);
    EXPECT_EQ(stmlvalue::Horizontal(YString("")), 1);
    EXPECT_EQ(stmlvalue::Vertical(YString("top")), 0);
}

TEST_F(StmlDocumentTest, MalformedMarkUpThrowsAndKeepsWhatWasBuilt)
{
    YStmlDocument d;
    // The second tag has an attribute without a name.
    const YException e = coretest::Thrown([&] { d.SetText(YString(u"ok<p>more<b =x>")); });
    EXPECT_EQ(e.code, 256);
    EXPECT_TRUE(e.message.StartsWith(YString("Invalid file contents. ")));
    EXPECT_FALSE(d.children.empty());
}

TEST_F(StmlDocumentTest, TheImageTableHoldsSixtyFourImagesAndCopiesShareThem)
{
    YStmlDocument d;
    YBitmap bitmap(2, 2);
    d.AddImage(5, &bitmap, nullptr);
    d.AddImage(5, nullptr, nullptr);
    EXPECT_EQ(d.FindImage(5)->bitmap, &bitmap) << "the first entry answers";
    // The two entries with id 5 take a place each, and these 62 fill the remaining places of the
    // 64.
    for (int32_t id = 100; id < 162; ++id)
        d.AddImage(id, nullptr, nullptr);
    ExpectThrows([&] { d.AddImage(999, nullptr, nullptr); }, "The hash set is full.", 0);
    EXPECT_EQ(d.FindImage(999), nullptr);
    EXPECT_NE(d.FindImage(161), nullptr);

    auto source = Parse(u"a<img number=5>b<tr><td>c");
    source->AddImage(5, &bitmap, nullptr);
    auto copy = source->Copy();
    // The source goes away before the checks, so the copy has to stand on its own children. The
    // bitmap belongs to the test and outlives both.
    source.reset();
    ASSERT_EQ(copy->children.size(), 2u);
    EXPECT_EQ(copy->FindImage(5)->bitmap, &bitmap);
    EXPECT_EQ(dynamic_cast<StmlParagraph&>(*copy->children[0]).segments.size(), 3u);
    // The copy takes the content but starts with an empty parse state.
    EXPECT_TRUE(copy->tagSets.empty());
    EXPECT_EQ(copy->currentBlock, nullptr);
}

}  // namespace
