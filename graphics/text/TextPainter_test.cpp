/*
 * Checks text painters against a drawer that records its calls: measuring, wrapping, painting,
 * styled text, loading from XML, custom content and the sharing of one painter block between
 * handles. The fixture tests build a painter, adjust it through Edit and compare sizes or recorded
 * calls with numbers worked out from borders, spacing and font widths. Recorded calls pile up, so
 * a test that looks at them after a second Paint clears them first. The handle tests need no
 * drawer; they watch reference counts and a destructor counter.
 */
#include "graphics/text/TextPainter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/YFormatter.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/fonts/TextLayout.h"
#include "graphics/text/StmlTestHelpers.h"
#include "graphics/text/TextPainterPtr.h"
#include "text/YElement.h"

namespace {

class TextPainterTest : public stmltest::StmlTest {
protected:
    void SetUp() override
    {
        StmlTest::SetUp();
        // The tests' expected numbers count on this size: 10 wide beside a text, 8 high above one.
        icon.SetSize(10, 8);
        icon.Fill(255);
        icon.SetScalable(false);
        // The drawer keeps a pointer to the member, so a test can change icon afterwards and
        // measure the same painter again.
        drawer.icons[StdIcon::Add] = &icon;
    }
    // Expectations are measured in the font the painters use, so they follow the test font instead
    // of fixed pixel numbers.
    int32_t Width(const char* text) { return drawer.fonts[StyleFont::Own]->GetTextWidth(YString::FromLatin1(text)); }
    YAlphaMask icon;
};

TEST_F(TextPainterTest, SizesOfTextsIconsAndBoth)
{
    // Borders from metrics 2 and 3 (5 and 6), spacing metric 0 (3) beside, 1 (4) above or below.
    const int32_t line = Line(StyleFont::Own);
    int32_t w = 0, h = 0;
    YTextPainterPtr empty = MakeTextPainter(YString(), TextLayout::Left);
    empty->GetSize(empty, drawer, w, h);
    EXPECT_EQ(w, 0) << "no borders added to a zero width";
    // The height keeps one line and the borders, 2 * 6, even without text, unlike the width.
    EXPECT_EQ(h, line + 12);

    YTextPainterPtr text = MakeTextPainter("Hag", TextLayout::Left);
    text->GetSize(text, drawer, w, h);
    EXPECT_EQ(w, Width("Hag") + 10);
    EXPECT_EQ(h, line + 12);

    YTextPainterPtr hash = MakeTextPainter("a # b", TextLayout::Left);
    hash->GetSize(hash, drawer, w, h);
    // The # and one of the two spaces around it take no room, which leaves the width of "a b".
    EXPECT_EQ(w, Width("a b") + 10);

    YTextPainterPtr beside = MakeTextPainter("Hag", StdIcon::Add, YTextPainter::IconLeft);
    beside->GetSize(beside, drawer, w, h);
    EXPECT_EQ(w, 10 + 3 + Width("Hag") + 10);
    EXPECT_EQ(h, std::max(8, line) + 12);

    YTextPainterPtr above = MakeTextPainter("Hag", StdIcon::Add, YTextPainter::IconAbove);
    above->GetSize(above, drawer, w, h);
    // Stacked, the wider of icon and text sets the width, while the heights add up: 8 of icon, one
    // line, 4 of spacing and 12 of borders.
    EXPECT_EQ(w, std::max(10, Width("Hag")) + 10);
    EXPECT_EQ(h, 8 + line + 4 + 12);
    EXPECT_EQ(above->GetHeightForWidth(above, drawer, 200, nullptr), 8 + line + 4 + 12) << "with the spacing";
    EXPECT_EQ(above->GetHeight(above, drawer), 8 + line + 4 + 12);

    YTextPainterPtr iconOnly = MakeTextPainter(StdIcon::Add, FitPlacement::Centered);
    iconOnly->GetSize(iconOnly, drawer, w, h);
    // The icon and its borders: 10 + 2 * 5 across and 8 + 2 * 6 down, with no spacing since there
    // is no text.
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 20);
    drawer.scale = 2;
    icon.SetScalable(true);
    icon.density = 2;
    iconOnly->GetSize(iconOnly, drawer, w, h);
    // An icon of density 2 drawn at scale 2 gives 10 * 2 / 2 = 10 and the borders give 10 more, so
    // the width is 20 as before.
    EXPECT_EQ(w, 10 * 2 / 2 + 2 * 5 * 2 / 2);
}

TEST_F(TextPainterTest, WrappingWidthsAndMinimalWidths)
{
    YTextPainterPtr p = MakeTextPainter("aaa bbb ccc", TextLayout::Left);
    YTextPainter& edit = p.Edit();
    // Without borders the measures are bare text widths and whole multiples of the line height.
    edit.SetBorders(YPoint{0, 0});
    const int32_t line = Line(StyleFont::Own);
    int32_t used = 0;
    // The width has room for two words, so the third wraps to a second line; the used width leaves
    // out the space at the break.
    EXPECT_EQ(p->GetHeightForWidth(p, drawer, Width("aaa bbb "), &used), 2 * line);
    EXPECT_EQ(used, Width("aaa bbb"));
    EXPECT_EQ(p->GetMinWidth(p, drawer), Width("aaa"));
    EXPECT_EQ(p->GetWidthForHeight(p, drawer, 3 * line), Width("bbb")) << "three lines of one word";
    EXPECT_TRUE(p->CanWrap(p));
    // edit still refers to the block p holds, as p was not copied in between, so the flag changes
    // p itself. Without breaks the minimal width grows from one word to the whole text.
    edit.layoutFlags |= TextLayout::SingleLine;
    EXPECT_FALSE(p->CanWrap(p));
    EXPECT_EQ(p->GetMinWidth(p, drawer), Width("aaa bbb ccc"));
}

TEST_F(TextPainterTest, PaintingAlphaAlignmentAndIcons)
{
    YTextPainterPtr p = MakeTextPainter("Hag", StdIcon::Add, YTextPainter::IconRight);
    YTextPainter& edit = p.Edit();
    edit.SetBorders(YPoint{1, 2});
    edit.spacing = 7;
    drawer.colors[StyleColor::Text] = 0xFF112233;
    p->Paint(p, drawer, YRect{0, 0, 99, 29}, nullptr, 128);
    // Alignment 5 (left, top) paints into the whole rectangle without measuring.
    const auto texts = drawer.Of("AlignedTextOutDirect");
    ASSERT_EQ(texts.size(), 1u);
    // The right edge is 99 less the border of 1, the spacing of 7 and the icon's 10, which gives
    // 81; the bottom is 29 - 2 = 27.
    EXPECT_EQ(texts[0].rect, (YRect{1, 2, 98 - 7 - 10, 27}));
    // 0x80 is 128: the painter's own alpha of 255 leaves the passed one as it is.
    EXPECT_EQ(texts[0].color, 0x80112233u) << "alpha 128 with painter alpha 255";
    EXPECT_EQ(texts[0].value, 8);
    EXPECT_EQ(texts[0].mode, BlendMode::AlphaBlend);
    const auto masks = drawer.Of("AlphaMask");
    ASSERT_EQ(masks.size(), 1u);
    // 128 * 193 >> 8 is 96, so the icon's own alpha and the passed one are multiplied.
    EXPECT_EQ(masks[0].color >> 24, (128u * (0xC0 + 1)) >> 8) << "icon colour 1 with the icon alpha";

    drawer.calls.clear();
    edit.painterAlpha = 0;
    p->Paint(p, drawer, YRect{0, 0, 99, 29}, nullptr, 255);
    // This holds whether the painter leaves the text call out or makes it with alpha 0.
    for (const auto& c : drawer.Of("AlignedTextOutDirect"))
        EXPECT_EQ(c.color >> 24, 0u) << "painter alpha 0: nothing visible";

    // Right and bottom: the content is narrowed to its measured size at the corner.
    drawer.calls.clear();
    YTextPainterPtr q = MakeTextPainter("Hag", TextLayout::Left);
    q.Edit().SetBorders(YPoint{0, 0});
    // 2 is right and 8 is bottom. The pointer replaces the painter's own alignment for one call;
    // with null, as above, the painter's own counts.
    const uint8_t rightBottom = 2 | 8;
    q->Paint(q, drawer, YRect{0, 0, 199, 99}, &rightBottom, 255);
    const auto placed = drawer.Of("AlignedTextOutDirect");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].rect.x1, 199);
    // Rectangles include their last pixel: 0..199 is 200 wide, so a text of width w that ends at
    // 199 starts at 200 - w.
    EXPECT_EQ(placed[0].rect.x0, 200 - Width("Hag"));
    EXPECT_EQ(placed[0].rect.y0, 100 - Line(StyleFont::Own));

    // A clip outside the rectangle paints nothing.
    drawer.calls.clear();
    drawer.clip = YRect{500, 500, 600, 600};
    q->Paint(q, drawer, YRect{0, 0, 199, 99}, nullptr, 255);
    EXPECT_EQ(drawer.Count("AlignedTextOutDirect"), 0);
}

TEST_F(TextPainterTest, MaskAndBitmapIconColours)
{
    YTextPainterPtr mask = MakeTextPainter(YString("x"), &icon, YTextPainter::IconLeft, FitPlacement::Left);
    YTextPainter& edit = mask.Edit();
    // Without a colour index the mask takes explicitColor, and alpha 255 leaves that colour
    // unchanged.
    edit.iconColorIndex = std::nullopt;
    edit.explicitColor = 0xFF00FF00;
    mask->Paint(mask, drawer, YRect{0, 0, 99, 19}, nullptr, 255);
    ASSERT_EQ(drawer.Count("AlphaMask"), 1);
    EXPECT_EQ(drawer.Of("AlphaMask")[0].color, 0xFF00FF00u) << "the explicit colour";

    drawer.calls.clear();
    YBitmap bitmap(4, 4);
    bitmap.SetScalable(false);
    YTextPainterPtr b = MakeTextPainter(&bitmap, FitPlacement::Centered);
    drawer.colors[StyleColor::Shape] = 0x40808080;  // a disabled control's shape colour
    b->Paint(b, drawer, YRect{0, 0, 99, 19}, nullptr, 255);
    const auto blits = drawer.calls;
    bool faded = false;
    // Calls are matched by the bitmap they draw, not by name, and faded stays false when none
    // draws it. The expected alpha comes from the top byte of the shape colour: 255 * 65 >> 8 =
    // 64.
    for (const auto& c : blits)
        if (c.object == &bitmap)
            faded = c.value == ((255 * (0x40 + 1)) >> 8);
    EXPECT_TRUE(faded);
}

TEST_F(TextPainterTest, StyledTextContent)
{
    YTextPainterPtr p;
    YTextPainter& edit = p.Edit();
    // Set before the text, because SetStmlText turns the flag into the document's
    // singleLineDefault and leaves VCenter as the painter's own layout.
    edit.layoutFlags = TextLayout::SingleLine;
    edit.SetStmlText(YString(u"<b>bold</b> text"));
    EXPECT_EQ(edit.layoutFlags, TextLayout::VCenter);
    ASSERT_TRUE(edit.document);
    EXPECT_TRUE(edit.document->singleLineDefault);
    int32_t w = 0, h = 0;
    edit.SetBorders(YPoint{0, 0});
    p->GetSize(p, drawer, w, h);
    // One line mixes two fonts, and the bold one sets its height.
    EXPECT_EQ(h, Line(StyleFont::Bold));
    EXPECT_GE(w, drawer.fonts[StyleFont::Bold]->GetTextWidth(YString("bold")));
    p->Paint(p, drawer, YRect{0, 0, 299, 49}, nullptr, 255);
    // One call for each of the eight letters of "bold text"; the space draws nothing.
    EXPECT_EQ(drawer.Count("AlphaMask"), 8);

    // A copy of the painter copies the document deeply.
    YTextPainterPtr copy = p;
    // The assignment alone shares the block. Edit is what separates the two, so the documents can
    // be compared only after it.
    copy.Edit();
    EXPECT_NE(copy->document.get(), p->document.get());
    EXPECT_EQ(copy->document->children.size(), p->document->children.size());
}

TEST_F(TextPainterTest, LoadingProperties)
{
    // The rows show which attribute wins: icon over bitmap, and stml over text and icon. An empty
    // icon or font reads as 0, but a missing font as -1. Alignment adds left 1, right 2 and top 4
    // in either letter case, so "right,top" is 6; an unknown word gives 0 and a missing attribute
    // 5.
    struct Case {
        const char* xml;
        uint16_t flags;
        int32_t kind, number, font, alignment;
    } cases[] = {
        {"<x text=\"t\" icon=\"add\" bitmap=\"no\" font=\"large2\" alignment=\"right,top\"/>",
         YTextPainter::HasText | YTextPainter::HasIcon, YTextPainter::IconStdIcon, 12, 5, 6},
        {"<x bitmap=\"question\" font=\"\" alignment=\"LEFT,TOP\"/>", YTextPainter::HasIcon,
         YTextPainter::IconStdBitmap, 3, 0, 5},
        {"<x icon=\"\" alignment=\"nowhere\"/>", YTextPainter::HasIcon, YTextPainter::IconStdIcon, 0, -1, 0},
        {"<x stml=\"&lt;b&gt;x\" text=\"t\" icon=\"add\"/>", YTextPainter::HasDocument, 0, 0, -1, 5},
    };
    for (const Case& c : cases) {
        YElement node;
        // The length leaves out the closing zero, and the cast is needed because the constructor
        // takes a pointer to plain char.
        YMemoryStream stream(const_cast<char*>(c.xml), static_cast<int64_t>(strlen(c.xml)));
        node.LoadXML(stream);
        YTextPainterPtr p;
        p.LoadProperties(node);
        // The comparison is limited to the low four bits, so higher flags have no say in it.
        EXPECT_EQ(p->flags & 0x0F, c.flags) << c.xml;
        EXPECT_EQ(p->iconKind, c.kind) << c.xml;
        EXPECT_EQ(p->iconNumber, c.number) << c.xml;
        EXPECT_EQ(p->fontIndex, FromStyleNumber<StyleFont>(c.font)) << c.xml;
        EXPECT_EQ(p->alignment, c.alignment) << c.xml;
    }
    YElement borders;
    // The numbers are stored as text, as they would come from a file, so loading has to convert
    // them.
    borders.SetAttribute(YKey("borderx"), YVariant("7"));
    borders.SetAttribute(YKey("bordery"), YVariant("9"));
    borders.SetAttribute(YKey("spacebetweentextandbitmap"), YVariant("11"));
    YTextPainterPtr p;
    p.LoadProperties(borders);
    EXPECT_EQ(p->GetBorderX(drawer), 7) << "loaded borders are explicit";
    EXPECT_EQ(p->GetBorderY(drawer), 9);
    EXPECT_EQ(p->spacing, 11);
}

TEST_F(TextPainterTest, CustomContent)
{
    // Fixed measures, so that what the painter adds around them shows. The counter belongs to the
    // test, and a clone gets the same pointer, so paints of original and clone add up in one
    // number.
    struct Box : TextPainterContent {
        int32_t* paints;
        explicit Box(int32_t* counter) : paints(counter) {}
        std::unique_ptr<TextPainterContent> Clone() const override { return std::make_unique<Box>(paints); }
        void Paint(const YTextPainterPtr&, YDrawer&, const YRect&, uint8_t) override { ++*paints; }
        void GetSize(const YTextPainterPtr&, YDrawer&, int32_t& w, int32_t& h) override { w = 30, h = 20; }
        bool CanWrap(const YTextPainterPtr&) override { return true; }
        int32_t GetWidthForHeight(const YTextPainterPtr&, YDrawer&, int32_t) override { return 30; }
        int32_t GetHeightForWidth(const YTextPainterPtr&, YDrawer&, int32_t, int32_t* used) override
        {
            // Callers that do not need the used width may pass null.
            if (used)
                *used = 30;
            return 20;
        }
        int32_t GetMinWidth(const YTextPainterPtr&, YDrawer&) override { return 10; }
        int32_t GetHeight(const YTextPainterPtr&, YDrawer&) override { return 20; }
    };
    int32_t paints = 0;
    YTextPainterPtr p;
    // With true the painter owns the box, so the test does not delete it.
    p.Edit().SetContent(new Box(&paints), true);
    int32_t w = 0, h = 0;
    p->GetSize(p, drawer, w, h);
    // The painter adds its borders to what the content reports: 2 * 5 across and 2 * 6 down, and
    // also 10 to the minimal width of 10.
    EXPECT_EQ(w, 30 + 10);
    EXPECT_EQ(h, 20 + 12);
    EXPECT_EQ(p->GetMinWidth(p, drawer), 20);
    EXPECT_TRUE(p->CanWrap(p));
    YTextPainterPtr copy = p;
    copy.Edit();
    EXPECT_NE(copy->content, p->content) << "an owned content object is cloned";
    copy->Paint(copy, drawer, YRect{0, 0, 99, 99}, nullptr, 255);
    EXPECT_EQ(paints, 1);

    // Drawn by a callback: every measure is 0, only GetSize's height keeps the borders.
    YTextPainterPtr drawn;
    // There is no object to own here, hence false; the callback alone does the painting.
    drawn.Edit().SetContent(nullptr, false);
    drawn.Edit().paintCallback = [&paints](const YTextPainterPtr&, YDrawer&, const YRect&, uint8_t) { ++paints; };
    drawn->GetSize(drawn, drawer, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(drawn->GetHeight(drawn, drawer), 0);
    EXPECT_EQ(drawn->GetWidthForHeight(drawn, drawer, 50), 0);
    drawn->Paint(drawn, drawer, YRect{0, 0, 9, 9}, nullptr, 255);
    EXPECT_EQ(paints, 2);
}

TEST(TextPainterHandleTest, CopiesShareUntilChangedAndReleaseOnce)
{
    // Static because a local struct cannot reach the function's automatic variables; it is set
    // back to 0 below so that a repeated run starts afresh.
    static std::atomic<int32_t> destroyed{0};
    struct Probe : YOwnedObject {
        ~Probe() override { ++destroyed; }
    };
    destroyed = 0;
    {
        YTextPainterPtr first = MakeTextPainter("one", TextLayout::Left);
        first.Edit().attached = new Probe();
        first.Edit().attachedKind = 2;
        first.Edit().attachedOwned = 1;
        YTextPainterPtr second = first;
        EXPECT_EQ(first.GetReferenceCount(), 2);
        // Changing a shared block separates the handles first: the count of 2 becomes 1 for each,
        // and first keeps its text.
        second.SetText(YString("two"));
        EXPECT_EQ(first.GetText().ToUTF8StdString(), "one");
        EXPECT_EQ(second.GetText().ToUTF8StdString(), "two");
        EXPECT_EQ(first.GetReferenceCount(), 1);
        EXPECT_EQ(second.GetReferenceCount(), 1);
        // The attached object moved to the copy and goes with it.
        EXPECT_EQ(first->attachedOwned, 0);
        // Just one of the two blocks holds the ownership, which is why destroying both deletes the
        // probe once.
        EXPECT_EQ(second->attachedOwned, 1);
    }
    EXPECT_EQ(destroyed.load(), 1);

    YTextPainterPtr called = MakeTextPainter("stored", TextLayout::Left);
    called.Edit().textCallback = [](YString& text, const YTextPainterPtr&) { text = YString("called"); };
    called.SetText(YString("new"));
    // SetText still stores its text in the block, but GetText asks the callback first.
    EXPECT_EQ(called.GetText().ToUTF8StdString(), "called") << "a text callback stays in force";
    EXPECT_EQ(called->text.ToUTF8StdString(), "new");
    const YTextPainterPtr formatted = MakeTextPainter(YFormatter("n={0}").Arg(5), TextLayout::Justify);
    EXPECT_EQ(formatted.GetText().ToUTF8StdString(), "n=5");
    EXPECT_EQ(formatted->layoutFlags, TextLayout::Justify);
}

TEST(TextPainterHandleTest, EightThreadsCopyAndReleaseOneBlock)
{
    static std::atomic<int32_t> destroyed{0};
    struct Probe : YOwnedObject {
        ~Probe() override { ++destroyed; }
    };
    destroyed = 0;
    YTextPainterPtr shared = MakeTextPainter("shared", TextLayout::Left);
    shared.Edit().attached = new Probe();
    shared.Edit().attachedKind = 2;
    shared.Edit().attachedOwned = 1;
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&shared, &go] {
            // The threads spin until the last one has been started, so that their loops overlap as
            // much as possible.
            while (!go.load()) {
            }
            for (int i = 0; i < 20000; ++i) {
                // Two copies, a move, and an assignment between handles of the same block. What a
                // turn adds to the count it must also give back, or the count after 160000 turns
                // would not be 1.
                YTextPainterPtr a = shared;
                YTextPainterPtr b = a;
                YTextPainterPtr c = std::move(b);
                c = a;
            }
        });
    go = true;
    for (auto& t : threads)
        t.join();
    // Exact only after the joins, when no thread holds a handle any more.
    EXPECT_EQ(shared.GetReferenceCount(), 1);
    EXPECT_EQ(destroyed.load(), 0);
    // Gives up the last reference, which destroys the block and with it the owned probe.
    shared.Release();
    EXPECT_EQ(destroyed.load(), 1);
}

}  // namespace
