#include "graphics/fonts/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/testsupport/TextConversions.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/fonts/FontTestHelpers.h"

namespace {

// A fixed-advance font: DejaVu Sans Mono at 12 with the letter spacing that makes every
// character, blanks included, advance exactly 10 pixels.
class TextLayoutTest : public fonttest::FontTest {
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        mono.SetDescription(Describe("DejaVu Sans Mono", 12));
        mono.letterSpacing = 640 - mono.face->GetGlyph(u'x')->advanceX;
        for (char16_t c = 32; c < 127; ++c)
            ASSERT_EQ(mono.CharacterAdvance(c), 10) << char(c);
        line = mono.face->lineHeight;
    }
    void TearDown() override
    {
        mono.Clear();
        FontTest::TearDown();
    }

    struct Placed {
        std::vector<YRect> cells;  // of the items handed out, in order
    };
    // Every item of a layout of the text in the box.
    Placed Lay(const char16_t* text, const YRect& box, TextLayout flags)
    {
        YString s(text);
        source = std::make_unique<PlainTextSource>(s, &mono);
        layout = std::make_unique<YTextLayout>(*source, box, flags);
        Placed placed;
        LayoutItem item;
        while (layout->NextGlyph(item))
            placed.cells.push_back(item.cell);
        return placed;
    }

    YFont mono;
    int32_t line = 0;
    std::unique_ptr<PlainTextSource> source;
    std::unique_ptr<YTextLayout> layout;
};

TEST_F(TextLayoutTest, EmptyTexts)
{
    Placed p = Lay(u"", YRect{0, 0, 99, 99}, TextLayout::Left);
    EXPECT_TRUE(p.cells.empty());
    EXPECT_EQ(layout->GetLineCount(), 0);
    EXPECT_EQ(layout->GetTextHeight(), 0);
    p = Lay(u"", YRect{0, 0, 99, 99}, TextLayout::SingleLine);
    EXPECT_TRUE(p.cells.empty());
    EXPECT_EQ(layout->GetLineCount(), 1);
    EXPECT_EQ(layout->GetTextHeight(), 0);
}

TEST_F(TextLayoutTest, WrappingBreaksAfterBlanksAndCutsLongWords)
{
    // "ab cd" in 30 px: two lines; the blank ends the first line and is not handed out.
    Placed p = Lay(u"ab cd", YRect{0, 0, 29, 99}, TextLayout::Left);
    ASSERT_EQ(p.cells.size(), 4u);
    EXPECT_EQ(layout->GetLineCount(), 2);
    EXPECT_EQ(p.cells[1].x0, 10);
    EXPECT_EQ(p.cells[2].x0, 0);
    EXPECT_EQ(p.cells[2].y0, line);
    EXPECT_EQ(p.cells[3].y1, 2 * line - 1);
    EXPECT_EQ(layout->GetTextHeight(), 2 * line);

    // A word wider than the box is cut after the last character that fits.
    p = Lay(u"abcdefg", YRect{0, 0, 29, 99}, TextLayout::Left);
    ASSERT_EQ(p.cells.size(), 7u);
    EXPECT_EQ(layout->GetLineCount(), 3);
    EXPECT_EQ(p.cells[3].x0, 0);
    EXPECT_EQ(p.cells[3].y0, line);
    EXPECT_EQ(layout->GetMaxWidth(), 30);

    // A box narrower than the first character ends the layout at once.
    p = Lay(u"abc", YRect{0, 0, 8, 99}, TextLayout::Left);
    EXPECT_TRUE(p.cells.empty());
    EXPECT_EQ(layout->GetLineCount(), 0);
}

// A word wider than its line that holds separators (a path) breaks after the last separator that
// fits, never inside a name while a separator would do; blanks still come first.
TEST_F(TextLayoutTest, ALongPathBreaksAtItsSeparators)
{
    struct Case {
        const char16_t* text;
        int32_t width;
        std::vector<std::u16string> lines;
    } cases[] = {
        {u"/home/user/.vst3", 110, {u"/home/user/", u".vst3"}},
        {u"/home/user/.vst3", 60, {u"/home/", u"user/", u".vst3"}},
        {u"C:\\Music\\Live", 90, {u"C:\\Music\\", u"Live"}},
        {u"at /home/user/.vst3", 110, {u"at", u"/home/user/", u".vst3"}},
        {u"/abcdefgh/x", 50, {u"/abcd", u"efgh/", u"x"}},  // no separator fits: cut as any word
        {u"and/or", 100, {u"and/or"}},                     // fits: not broken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testsupport::Utf8(YString(c.text)));
        const Placed p = Lay(c.text, YRect{0, 0, c.width - 1, 999}, TextLayout::Left);
        std::vector<std::u16string> lines;
        const std::u16string text(c.text);
        size_t next = 0;
        int32_t top = -1;
        for (const YRect& cell : p.cells) {
            if (cell.y0 != top && !lines.empty() && text[next] == u' ')
                ++next;  // the blank that ended a line is not handed out
            if (cell.y0 != top)
                lines.emplace_back();
            top = cell.y0;
            lines.back() += text[next++];
        }
        EXPECT_EQ(lines, c.lines);
    }
    // The narrowest width is the widest piece a line may hold: "/home/" of the path.
    PlainTextSource path(YString(u"at /home/user/.vst3"), &mono);
    EXPECT_EQ(GetWidestWordWidth(path), 60);
}

TEST_F(TextLayoutTest, LineFeedsAndControlCharacters)
{
    Placed p = Lay(u"a\n\nb", YRect{0, 0, 99, 99}, TextLayout::Left);
    ASSERT_EQ(p.cells.size(), 2u);
    EXPECT_EQ(layout->GetLineCount(), 3);
    EXPECT_EQ(p.cells[1].y0, 2 * line) << "the empty line has the line feed's height";

    // A carriage return is skipped when handing out, and is a break when measuring.
    p = Lay(u"ab\rcd", YRect{0, 0, 29, 99}, TextLayout::Left);
    ASSERT_EQ(p.cells.size(), 4u);
    EXPECT_EQ(p.cells[2].x0, 0);
    EXPECT_EQ(p.cells[2].y0, line);
    p = Lay(u"ab\rc", YRect{0, 0, 99, 99}, TextLayout::Left);
    ASSERT_EQ(p.cells.size(), 3u);
    EXPECT_EQ(p.cells[2].x0, 20) << "no width for the carriage return";
}

TEST_F(TextLayoutTest, HorizontalPlacement)
{
    struct Case {
        TextLayout flags;
        int32_t x1;
        int32_t firstX;
    } cases[] = {
        {TextLayout::Center, 30, 1},   // one pixel narrower than the box: x0 + 1
        {TextLayout::Center, 29, 0},   // exact
        {TextLayout::Center, 18, -5},  // wider than the box: a negative offset (rounded down)
        {TextLayout::Right, 49, 20},  {TextLayout::Left, 49, 0}, {TextLayout::Justify | TextLayout::SingleLine, 49, 0},
    };
    for (const Case& c : cases) {
        Placed p = Lay(u"abc", YRect{0, 0, c.x1, 99}, c.flags | TextLayout::SingleLine);
        ASSERT_FALSE(p.cells.empty());
        EXPECT_EQ(p.cells[0].x0, c.firstX) << int(c.flags) << " " << c.x1;
    }
}

TEST_F(TextLayoutTest, JustifiedLinesSpreadTheSlackOverItemsAndBlanks)
{
    // Box 77 px: "ab cd " takes 5 items and a blank; "ef" is the last line.
    Placed p = Lay(u"ab cd ef", YRect{0, 0, 76, 99}, TextLayout::Justify);
    ASSERT_EQ(layout->GetLineCount(), 2);
    ASSERT_EQ(p.cells.size(), 7u);
    // The first line "ab cd" (50 px) has 27 px slack over 6 consumed items: 5 after each item
    // (divisor 5) and the 2 left over on the one blank; the last glyph ends 5 short of x1.
    EXPECT_EQ(p.cells[0].x0, 0);
    EXPECT_EQ(p.cells[1].x0, 15);
    EXPECT_EQ(p.cells[2].x0, 30);
    EXPECT_EQ(p.cells[2].x1, 30 + 12 - 1) << "the blank takes the remainder";
    EXPECT_EQ(p.cells[3].x0, 47);
    EXPECT_EQ(p.cells[4].x0, 62);
    EXPECT_EQ(p.cells[4].x1 + 5, 76);
    // The last line stays left aligned.
    EXPECT_EQ(p.cells[5].x0, 0);
    EXPECT_EQ(p.cells[6].x0, 10);

    // A line that ends at a line feed stays left aligned too.
    p = Lay(u"ab\ncd ef gh", YRect{0, 0, 74, 99}, TextLayout::Justify);
    EXPECT_EQ(p.cells[1].x0, 10);
}

TEST_F(TextLayoutTest, VerticalPlacement)
{
    Placed p = Lay(u"ab", YRect{0, 10, 99, 10 + 3 * line - 1}, TextLayout::VCenter);
    EXPECT_EQ(p.cells[0].y0, 10 + line);
    p = Lay(u"ab", YRect{0, 10, 99, 10 + 3 * line - 1}, TextLayout::Bottom | TextLayout::VCenter);
    EXPECT_EQ(p.cells[0].y0, 10 + line) << "centring wins";
    p = Lay(u"ab", YRect{0, 10, 99, 10 + 3 * line - 1}, TextLayout::Bottom);
    EXPECT_EQ(p.cells[0].y0, 10 + 2 * line);
    // Taller than the box: starts at the top; lines starting below the box are not handed out.
    p = Lay(u"a b c d", YRect{0, 0, 9, line + 2}, TextLayout::VCenter);
    EXPECT_EQ(p.cells[0].y0, 0);
    EXPECT_EQ(p.cells.size(), 2u);
}

TEST_F(TextLayoutTest, SingleLineStopsAtALineFeedAndDropsATrailingBlank)
{
    Placed p = Lay(u"ab cd\nef", YRect{0, 0, 19, 99}, TextLayout::SingleLine);
    EXPECT_EQ(p.cells.size(), 5u);
    EXPECT_EQ(layout->GetMaxWidth(), 50);
    p = Lay(u"ab ", YRect{0, 0, 99, 99}, TextLayout::SingleLine);
    EXPECT_EQ(p.cells.size(), 2u);
    EXPECT_EQ(layout->GetMaxWidth(), 30) << "its width stays in the line";
}

// A source of characters and inline objects: '#' is an object of the given size.
class MixedSource : public YTextSource {
public:
    MixedSource(const char16_t* items, YFont* font, int32_t objectWidth, int32_t objectHeight)
        : items(items), font(font), ow(objectWidth), oh(objectHeight)
    {
    }
    bool AtEnd() override { return position >= static_cast<int32_t>(items.size()); }
    bool IsCharacter() override { return items[position] != u'#'; }
    YFont* NextCharacter(char16_t& code) override
    {
        code = items[position++];
        return font;
    }
    void GetObjectSize(int32_t& w, int32_t& h) override
    {
        w = ow;
        h = oh;
        ++position;
    }
    void SetPosition(int32_t index) override { position = index; }

private:
    std::u16string items;
    YFont* font;
    int32_t ow, oh;
    int32_t position = 0;
};

TEST_F(TextLayoutTest, InlineObjects)
{
    // Wider than the box on an empty line: taken, the line width clipped to the box.
    MixedSource wide(u"#a", &mono, 500, 40);
    YTextLayout layout(wide, YRect{0, 0, 99, 199}, TextLayout::Left);
    EXPECT_EQ(layout.GetLineCount(), 2);
    EXPECT_EQ(layout.GetMaxWidth(), 100);
    LayoutItem item;
    ASSERT_TRUE(layout.NextGlyph(item));
    EXPECT_TRUE(item.isObject);
    EXPECT_EQ(item.cell.y1, 39);
    EXPECT_EQ(item.mask, nullptr);
    ASSERT_TRUE(layout.NextGlyph(item));
    EXPECT_EQ(item.cell.y0, 40);

    MixedSource words(u"ab#cd", &mono, 7, 3);
    EXPECT_EQ(GetWidestWordWidth(words), 47);
}

// Punctuation right after an inline object (an icon in running text) stays on the object's line
// at every width the two fit in, with no gap between them, also inside a word cut for a narrow
// box; the object then starts the next line.
TEST_F(TextLayoutTest, PunctuationStaysWithTheObjectBeforeIt)
{
    for (const char16_t* text : {u"or click #. Tour", u"or click#. Tour", u"(see#), then"}) {
        const std::u16string items(text);
        for (int32_t width = 22; width <= 180; ++width) {
            SCOPED_TRACE(testing::Message() << std::string(items.begin(), items.end()) << " at " << width);
            MixedSource source(text, &mono, 12, 8);
            YTextLayout layout(source, YRect{0, 0, width - 1, 999}, TextLayout::Left);
            std::vector<YRect> cells;
            LayoutItem item;
            while (layout.NextGlyph(item))
                cells.push_back(item.cell);
            // Blanks at a break are not handed out: find the object by its width.
            auto found = std::find_if(cells.begin(), cells.end(), [](const YRect& c) { return c.x1 - c.x0 == 11; });
            ASSERT_NE(found, cells.end());
            ASSERT_NE(found + 1, cells.end());
            EXPECT_EQ(found[1].y0, found->y0) << "the punctuation starts a line of its own";
            EXPECT_EQ(found[1].x0, found->x1 + 1);
        }
    }
}

// The measurements that skip work (a single line's height without its advances, a measure that
// starts no line) give what a whole layout gives: objects before, after and at a line feed,
// wrapped and single lines, empty texts.
TEST_F(TextLayoutTest, ShortMeasurementsEqualWholeLayouts)
{
    struct Row {
        const char16_t* items;
        int32_t objectHeight;
        int32_t width;
    } rows[] = {
        {u"", 5, 100},
        {u"abc", 5, 100},
        {u"ab\ncd", 5, 100},
        {u"a#\nb", 40, 100},
        {u"a\n#b", 40, 100},
        {u"#", 40, 100},
        {u"\n#", 40, 100},
        {u"ab cd ef gh", 3, 25},
        {u"##a", 2, 1},
        {u"x\n\ny\n", 30, 1000},
        {u"long words here", 50, 40},
    };
    for (const Row& r : rows) {
        for (TextLayout flags : {TextLayout::Left, TextLayout::SingleLine, TextLayout::SingleLineVCenter}) {
            MixedSource source(r.items, &mono, 7, r.objectHeight);
            const YRect box{0, 0, r.width - 1, 0x7FFFFFFE};
            int32_t wholeWidth = 0, wholeHeight = 0;
            {
                const YTextLayout whole(source, box, flags);
                wholeWidth = whole.GetMaxWidth();
                wholeHeight = whole.GetTextHeight();
            }
            int32_t width = -1, height = -1;
            YTextLayout::Measure(source, box, flags, width, height);
            EXPECT_EQ(width, wholeWidth) << int(flags);
            EXPECT_EQ(height, wholeHeight) << int(flags);
            int32_t widest = -1;
            EXPECT_EQ(GetTextHeightForWidth(source, r.width, &widest, flags), wholeHeight) << int(flags);
            EXPECT_EQ(widest, wholeWidth) << int(flags);
            EXPECT_EQ(GetTextHeightForWidth(source, r.width, nullptr, flags), wholeHeight) << int(flags);
        }
    }
}

TEST_F(TextLayoutTest, GlyphsArePlacedOnTheBaseline)
{
    mono.verticalShift = 2;
    YString text(u"H");
    PlainTextSource s(text, &mono);
    YTextLayout layout(s, YRect{5, 7, 99, 99}, TextLayout::Left);
    LayoutItem item;
    ASSERT_TRUE(layout.NextGlyph(item));
    const GlyphRecord* g = mono.face->GetGlyph(u'H');
    EXPECT_EQ(item.mask, g->mask);
    EXPECT_EQ(item.glyphX, 5 + g->left);
    EXPECT_EQ(item.glyphY, 7 + mono.face->ascender - g->top - 2);
    EXPECT_EQ(layout.GetCurrentGlyph(), g);
}

TEST_F(TextLayoutTest, TheWidthForAHeightMatchesASearchOverAllWidths)
{
    const char16_t* texts[] = {u"aa bbb c dddd ee f", u"one two three four five six seven", u"x",
                               u"abc\ndefgh ij k\nlm"};
    for (const char16_t* t : texts) {
        YString text(t);
        PlainTextSource s(text, &mono);
        const int32_t widest = GetWidestWordWidth(s);
        const int32_t unwrapped =
            GetTextHeightForWidth(s, 0x7FFFFFFE, nullptr, TextLayout::Left) > 0
                ? YTextLayout(s, YRect{0, 0, 0x7FFFFFFD, 0x7FFFFFFE}, TextLayout::Left).GetMaxWidth()
                : 0;
        for (int32_t limit = line; limit <= 8 * line; limit += line) {
            int32_t brute = unwrapped;
            for (int32_t w = widest; w <= unwrapped; ++w)
                if (GetTextHeightForWidth(s, w, nullptr, TextLayout::Left) <= limit) {
                    brute = w;
                    break;
                }
            const int32_t found = GetTextWidthForHeight(s, limit, TextLayout::Left);
            // The search never tries the widest word itself, so it may answer one more.
            EXPECT_TRUE(found == brute || (brute == widest && found == widest + 1))
                << text.ToUTF8StdString() << " limit " << limit << ": " << found << " vs " << brute;
            EXPECT_LE(GetTextHeightForWidth(s, found, nullptr, TextLayout::Left),
                      std::max(limit, GetTextHeightForWidth(s, unwrapped, nullptr, TextLayout::Left)));
        }
    }
}

TEST_F(TextLayoutTest, HugeBoxesAndAdvancesStayWithinThirtyTwoBits)
{
    mono.letterSpacing = 0x7FFFFFFF;
    YString text(u"abcdefgh");
    PlainTextSource s(text, &mono);
    YTextLayout layout(s, YRect{-0x7FFFFFFF, -0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
                       TextLayout::Center | TextLayout::VCenter);
    LayoutItem item;
    int32_t count = 0;
    while (layout.NextGlyph(item))
        ++count;
    EXPECT_GT(count, 0);
    EXPECT_GE(GetWidestWordWidth(s), 0);
    EXPECT_GT(GetTextWidthForHeight(s, 100, TextLayout::Left), 0);
}

}  // namespace
