#include "gui/WindowPainter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "gui/GuiTestSupport.h"

namespace {

class WindowPainterTest : public HeadlessGuiTest {
protected:
    YBitmap& BackBuffer(TestGuiControl& window) { return YNativeWindowSystem::FindRecord(&window)->backBuffer; }
    static YBitmap* Layer(TestGuiControl& control)
    {
        HashSetSlot* slot = control.GetTaggedData().Find(LayerBitmapTag);
        return slot == nullptr ? nullptr : static_cast<YBitmap*>(static_cast<YOwnedObject*>(slot->pointer));
    }
    // Makes child a child of parent (listed among its children) at the place, of the size, of a
    // type that paints.
    static void Attach(TestGuiControl& child, TestGuiControl& parent, YPoint at, YPoint size)
    {
        child.parent = &parent;
        child.position = at;
        child.width = size.x;
        child.height = size.y;
        child.controlType = ControlKind::Panel;
        parent.children.push_back(&child);
    }
    void Repaint(TestGuiControl& window)
    {
        system->InvalidateWindowRect(&window, std::nullopt);
        system->UpdateWindow(&window);
    }
};

TEST_F(WindowPainterTest, InvalidateRectMergesIntoTheDirtyRectangle)
{
    TestGuiControl control;
    YSoftwareWindowPainter painter;
    EXPECT_TRUE(painter.InvalidateRect(&control, YRect{2, 2, 5, 5}));
    EXPECT_TRUE(control.dirty);
    control.dirty = false;
    EXPECT_FALSE(painter.InvalidateRect(&control, YRect{3, 3, 4, 4}));  // inside: nothing changes
    EXPECT_FALSE(control.dirty);
    EXPECT_TRUE(painter.InvalidateRect(&control, YRect{9, 9, 8, 8}));  // empty: the rectangle stays
    EXPECT_EQ(control.dirtyRect, (YRect{2, 2, 5, 5}));
    EXPECT_TRUE(control.dirty);
    EXPECT_TRUE(painter.InvalidateRect(&control, YRect{0, 4, 7, 6}));
    EXPECT_EQ(control.dirtyRect, (YRect{0, 2, 7, 6}));
}

TEST_F(WindowPainterTest, AnEmptyControlsDirtyRectangleGoesToItsPaintingAncestor)
{
    TestGuiControl panel;
    panel.width = 50;
    panel.height = 40;
    panel.controlType = ControlKind::Panel;
    TestGuiControl empty;
    empty.controlType = ControlKind::Empty;
    empty.parent = &panel;
    empty.position = YPoint{30, 20};
    YSoftwareWindowPainter painter;
    painter.InvalidateRect(&empty, YRect{5, 5, 30, 30});
    EXPECT_EQ(empty.dirtyRect, (YRect{5, 5, 30, 30}));
    EXPECT_EQ(panel.dirtyRect, (YRect{35, 25, 49, 39}));  // moved by the offset, clipped to the panel
    EXPECT_TRUE(panel.dirty);
}

TEST_F(WindowPainterTest, WindowsOtherThanType2AreClearedAndType0PaintsNothing)
{
    struct Case {
        ControlKind type;
        bool black;  // after a repaint that paints nothing
    };
    for (Case c :
         {Case{ControlKind::Window, false}, Case{ControlKind::NoBackground, true}, Case{ControlKind::Menu, true}}) {
        SCOPED_TRACE(KindNumber(c.type));
        auto window = MakeWindow({0, 0}, {20, 10});
        window->controlType = c.type;
        Repaint(*window);
        window->paintsPattern = false;
        Repaint(*window);
        uint32_t pixel = BackBuffer(*window).At(5, 5);
        EXPECT_EQ(pixel == 0xFF000000u, c.black);
    }
    auto empty = MakeWindow({0, 0}, {20, 10}, false);
    empty->controlType = ControlKind::Empty;
    empty->painter->PaintControl(empty.get(), YRect{0, 0, 19, 9});
    EXPECT_EQ(Layer(*empty), nullptr);
}

TEST_F(WindowPainterTest, AChildThatPaintsNothingShowsItsParentsPixels)
{
    // A child is painted straight onto the window and keeps no layer, with children of its own
    // or without; it shows the parent's pixels. A grandchild painted alone reads them from the
    // child's layer, made then.
    for (bool withGrandchild : {true, false}) {
        SCOPED_TRACE(withGrandchild);
        auto window = MakeWindow({0, 0}, {40, 30});
        TestGuiControl child;
        Attach(child, *window, {10, 5}, {8, 6});
        child.paintsPattern = false;
        TestGuiControl grandchild;
        if (withGrandchild) {
            Attach(grandchild, child, {2, 1}, {3, 3});
            grandchild.paintsPattern = false;
        }
        Repaint(*window);
        int32_t n = int32_t(window->messages.size());
        EXPECT_EQ(BackBuffer(*window).At(12, 7), TestPatternPixel(12, 7, n));
        EXPECT_EQ(Layer(child), nullptr);
        if (!withGrandchild) {
            window->children.clear();
            continue;
        }
        BackBuffer(*window).FillRect(YRect{0, 0, 39, 29}, 0xFF0000FFu);
        window->painter->PaintControl(&grandchild, YRect{0, 0, 2, 2});
        YBitmap* layer = Layer(child);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->At(2, 1), TestPatternPixel(12, 6, n));
        EXPECT_EQ(BackBuffer(*window).At(13, 7), TestPatternPixel(13, 7, n));
        EXPECT_EQ(BackBuffer(*window).At(11, 6), 0xFF0000FFu);  // the child was not copied out

        window->painter->DropLayer(&child);
        EXPECT_EQ(Layer(child), nullptr);
        window->painter->DropLayer(&child);  // no layer: nothing
        window->children.clear();
        YBitmap& fresh = EnsureLayerBitmap(&child);
        EXPECT_EQ(fresh.At(3, 3), 0xFF000000u);  // a new layer starts opaque black
    }
}

// A child that paints a square, or a rounded rectangle of its size, over its parent's pixels
// (translucent, or opaque as a frame's inside is) and sets a clip larger than itself before
// painting a frame, noting the clip its drawer reports.
class ClippingChild : public TestGuiControl {
public:
    bool PaintBackground(YDrawer& drawer) override
    {
        clipBefore = drawer.GetClip();
        size = YPoint{drawer.GetWidth(), drawer.GetHeight()};
        YRect square{1, 1, 6, 4};
        YRect whole{0, 0, 7, 5};  // its corners show what lies beneath
        if (rounded)
            drawer.FillRoundRectangle(whole, 3, opaque ? 0xFFFF2040u : 0x80FF2040u, BlendMode::AlphaBlend);
        else
            drawer.FillRectangle(square, opaque ? 0xFFFF2040u : 0x80FF2040u, BlendMode::AlphaBlend);
        drawer.SetClip(YRect{-20, -20, 60, 60});
        clipAfter = drawer.GetClip();
        YRect frame{-1, -1, 8, 6};
        drawer.Rectangle(frame, 0xFF10E010u, BlendMode::Copy);
        drawer.SetClip(clipBefore);
        return false;
    }
    bool opaque = false;
    bool rounded = false;
    YRect clipBefore, clipAfter;
    YPoint size;
};

TEST_F(WindowPainterTest, AChildWithoutChildrenLeavesThePixelsOfItsLayer)
{
    // The same child painted through a layer (made for it before, while it has no children)
    // and straight onto the window, without children and with one: the same pixels, the same
    // size and clips seen by its paint, whole and in part, nothing outside the painted
    // rectangle.
    struct Case {
        YRect painted;  // in the child's coordinates
        bool opaque;    // its first fill stores: only the rest takes the parent's pixels
        bool rounded;
    };
    std::vector<Case> cases;
    for (YRect painted : {YRect{0, 0, 7, 5}, YRect{2, 1, 5, 3}, YRect{0, 3, 7, 5}})
        for (bool opaque : {false, true})
            for (bool rounded : {false, true})
                cases.push_back(Case{painted, opaque, rounded});
    for (Case c : cases) {
        SCOPED_TRACE(testing::Message() << c.painted.x0 << "," << c.painted.y0 << " " << c.painted.x1 << ","
                                        << c.painted.y1 << (c.opaque ? " opaque" : "")
                                        << (c.rounded ? " rounded" : ""));
        std::vector<uint32_t> pixels[3];
        YRect clips[3][2];
        for (int through = 0; through < 3; ++through) {
            auto window = MakeWindow({0, 0}, {40, 30});
            ClippingChild child;
            child.opaque = c.opaque;
            child.rounded = c.rounded;
            Attach(child, *window, {10, 5}, {8, 6});
            TestGuiControl grandchild;
            if (through == 2)
                Attach(grandchild, child, {0, 0}, {0, 0});
            Repaint(*window);
            if (through == 0)
                EnsureLayerBitmap(&child);
            YBitmap& back = BackBuffer(*window);
            for (int32_t y = 0; y < back.height; ++y)  // marks what the partial paint must leave
                for (int32_t x = 0; x < back.width; ++x)
                    back.At(x, y) = 0xFF000000u | uint32_t(x * 7 + y);
            window->painter->PaintControl(&child, c.painted);
            EXPECT_EQ(Layer(child) != nullptr, through == 0);
            EXPECT_EQ(child.size, (YPoint{8, 6}));
            clips[through][0] = child.clipBefore;
            clips[through][1] = child.clipAfter;
            pixels[through].assign(back.pixels, back.pixels + int64_t(back.width) * back.height);
            for (int32_t y = 0; y < back.height; ++y)
                for (int32_t x = 0; x < back.width; ++x) {
                    bool inside = x >= 10 + c.painted.x0 && x <= 10 + c.painted.x1 && y >= 5 + c.painted.y0 &&
                                  y <= 5 + c.painted.y1;
                    if (!inside) {
                        ASSERT_EQ(back.At(x, y), 0xFF000000u | uint32_t(x * 7 + y)) << x << "," << y;
                    }
                }
            window->children.clear();
        }
        for (int through = 0; through < 3; ++through) {
            SCOPED_TRACE(through);
            EXPECT_EQ(pixels[through], pixels[0]);
            EXPECT_EQ(clips[through][0], c.painted);
            EXPECT_EQ(clips[through][1], (YRect{0, 0, 7, 5}));  // clamped into the child, as a layer clamps it
        }
    }
}

TEST_F(WindowPainterTest, AChildOfAControlPaintedWithoutLayerShowsThatControlsPixels)
{
    // The panel had no children at its paint, so it kept no layer; the child added later and
    // painted alone gets the panel's pixels beneath it all the same.
    auto window = MakeWindow({0, 0}, {40, 30});
    window->paintsPattern = false;
    TestGuiControl panel;
    Attach(panel, *window, {10, 5}, {12, 10});
    Repaint(*window);
    ASSERT_EQ(Layer(panel), nullptr);
    TestGuiControl child;
    Attach(child, panel, {3, 2}, {4, 4});
    child.paintsPattern = false;
    YBitmap& back = BackBuffer(*window);
    back.FillRect(YRect{0, 0, 39, 29}, 0xFF0000FFu);
    window->painter->PaintControl(&child, YRect{0, 0, 3, 3});
    ASSERT_NE(Layer(panel), nullptr);
    int32_t n = int32_t(panel.messages.size());
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(back.At(13 + x, 7 + y), TestPatternPixel(3 + x, 2 + y, n)) << x << "," << y;
    EXPECT_EQ(back.At(12, 7), 0xFF0000FFu);  // the panel itself was not copied out again
    window->children.clear();
}

// A child that covers itself with a translucent colour, so what lay beneath it shows in its pixels.
class TranslucentChild : public TestGuiControl {
public:
    explicit TranslucentChild(YColor color) : color(color) {}
    bool PaintBackground(YDrawer& drawer) override
    {
        YRect whole{0, 0, drawer.GetWidth() - 1, drawer.GetHeight() - 1};
        drawer.FillRectangle(whole, color, BlendMode::AlphaBlend);
        return false;
    }
    YColor color;
};

struct TranslucentOverlay : GuiWindowOverlay {
    void Paint(GuiControl*, YDrawer& drawer, const YRect& rect) override
    {
        YRect area = rect;
        drawer.FillRectangle(area, 0x40FFFFFFu, BlendMode::AlphaBlend);
    }
};

TEST_F(WindowPainterTest, AChildPaintedAloneShowsItsParentsLookOfNow)
{
    // The panel, painted straight onto the window, leaves its layer out of date: its child,
    // painted alone after the panel changed its colour, shows the new colour and not the one
    // the layer held.
    auto window = MakeWindow({0, 0}, {40, 30});
    TranslucentChild panel(0x80FF2040u);
    Attach(panel, *window, {10, 5}, {12, 10});
    TestGuiControl child;
    Attach(child, panel, {3, 2}, {4, 4});
    child.paintsPattern = false;
    Repaint(*window);
    window->painter->PaintControl(&child, YRect{0, 0, 3, 3});  // the panel's layer is made
    ASSERT_NE(Layer(panel), nullptr);
    panel.color = 0x8020F040u;
    Repaint(*window);
    YBitmap& back = BackBuffer(*window);
    const uint32_t now = back.At(14, 8);
    ASSERT_NE(now, Layer(panel)->At(4, 3)) << "the new colour shows";
    back.FillRect(YRect{0, 0, 39, 29}, 0xFF0000FFu);
    window->painter->PaintControl(&child, YRect{0, 0, 3, 3});
    EXPECT_EQ(back.At(14, 8), now);
    EXPECT_EQ(back.At(12, 7), 0xFF0000FFu);  // the panel itself was not copied out again
    window->children.clear();
}

// A top-level window whose background is translucent throughout (as a popup's rounded corners
// are), over whatever its drawer holds.
class TranslucentWindow : public TestGuiControl {
public:
    using TestGuiControl::TestGuiControl;
    bool PaintBackground(YDrawer& drawer) override
    {
        YRect whole{0, 0, drawer.GetWidth() - 1, drawer.GetHeight() - 1};
        drawer.FillRectangle(whole, 0x80FFFFFFu, BlendMode::AlphaBlend);
        return false;
    }
};

// Either painter paints a translucent menu window over black every time, and the OpenGL painter
// a translucent main window too (its rounded corners), so that a repaint (whole or in part)
// leaves the pixels of the first paint: the window's drawer keeps the last frame, as the OpenGL
// frame buffer does, and must not be blended into.
TEST_F(WindowPainterTest, ATranslucentWindowLooksTheSameAfterEveryRepaint)
{
    struct Case {
        bool openGL;
        ControlKind type;
    };
    for (Case c : {Case{false, ControlKind::Menu}, Case{true, ControlKind::Menu}, Case{true, ControlKind::Window}}) {
        const bool openGL = c.openGL;
        SCOPED_TRACE(openGL ? "OpenGL painter" : "software painter");
        SCOPED_TRACE(KindNumber(c.type));
        auto window = std::make_unique<TranslucentWindow>(system);
        window->width = 20;
        window->height = 10;
        window->controlType = c.type;
        if (openGL)
            window->painter = std::make_unique<YOpenGLWindowPainter>();
        system->CreateNativeWindow(window.get(), YString("menu"), {.size = {20, 10}});
        GetGuiObject()->RegisterControl(window.get());
        system->ShowWindow(window.get());
        Repaint(*window);
        const uint32_t first = BackBuffer(*window).At(5, 5);
        EXPECT_EQ(first & 0xFFFFFFu, 0x7F7F7Fu) << "half white over black";
        Repaint(*window);
        system->InvalidateWindowRect(window.get(), YRect{4, 4, 6, 6});
        system->UpdateWindow(window.get());
        EXPECT_EQ(BackBuffer(*window).At(5, 5), first);
        EXPECT_EQ(BackBuffer(*window).At(15, 8), first);
        EXPECT_EQ(BackBuffer(*window).At(19, 9), first) << "the corner";
    }
}

TEST_F(WindowPainterTest, APaintPassLeavesThePixelsOfSeparatePaints)
{
    // Inside a pass a child may take its background from what its ancestor just put on the
    // drawer; whatever was painted over that since (an overlapping sibling, the overlay, a paint
    // under another clip) must not be taken for it. Each sequence of paints inside a pass leaves
    // the pixels the same paints leave one by one outside a pass.
    enum Who { Window, A, B, C, Panel, Inner };
    struct Step {
        Who who;
        YRect rect;  // in the control's coordinates; empty: its whole
        YRect clip;  // the drawer's clip for the step; empty: the whole window
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool overlay;
    };
    const YRect whole = NoRect;
    const std::vector<Case> cases = {
        {"separate siblings", {{Window, whole, whole}, {A, whole, whole}, {C, whole, whole}}, false},
        {"overlapping siblings", {{Window, whole, whole}, {A, whole, whole}, {B, whole, whole}}, false},
        {"a later sibling first", {{Window, whole, whole}, {B, whole, whole}, {A, whole, whole}}, false},
        {"with the overlay", {{Window, whole, whole}, {A, whole, whole}, {C, whole, whole}}, true},
        {"the window in part", {{Window, YRect{0, 0, 64, 65}, whole}, {A, whole, whole}}, false},
        {"a child alone", {{C, whole, whole}}, false},
        {"a child twice", {{Window, whole, whole}, {A, whole, whole}, {A, whole, whole}}, false},
        {"a panel's child", {{Window, whole, whole}, {Panel, whole, whole}, {Inner, whole, whole}}, false},
        {"a panel's child under its sibling",
         {{Window, whole, whole}, {Panel, whole, whole}, {C, YRect{0, 0, 3, 3}, whole}, {Inner, whole, whole}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> pixels[2];
        for (int inPass = 0; inPass < 2; ++inPass) {
            auto window = MakeWindow({0, 0}, {140, 100});
            TranslucentChild a(0x80FF0000u), b(0x8000FF00u), cc(0x800000FFu), panel(0x60FFFF00u), inner(0x9000FFFFu);
            // Placed across the 64-pixel lines where the painter's bookkeeping divides the window.
            Attach(a, *window, {60, 62}, {10, 8});
            Attach(b, *window, {66, 66}, {10, 8});   // overlaps A
            Attach(cc, *window, {74, 60}, {10, 8});  // overlaps B only
            Attach(panel, *window, {78, 72}, {16, 14});
            Attach(inner, panel, {2, 2}, {6, 5});
            TranslucentOverlay overlay;
            if (c.overlay)
                window->overlay = &overlay;
            Repaint(*window);
            YBitmap& back = BackBuffer(*window);
            for (int32_t y = 0; y < back.height; ++y)  // what a skipped copy would leave showing
                for (int32_t x = 0; x < back.width; ++x)
                    back.At(x, y) = 0xFF000000u | uint32_t(x * 5 + y * 3);
            TestGuiControl* controls[] = {window.get(), &a, &b, &cc, &panel, &inner};
            YDrawer* drawer = system->GetWindowDrawer(window.get());
            YRect windowClip = drawer->GetClip();
            std::optional<WindowPaintPass> pass;
            if (inPass == 1)
                pass.emplace(window->painter.get(), window.get());
            for (const Step& step : c.steps) {
                TestGuiControl* control = controls[step.who];
                drawer->SetClip(step.clip.IsEmpty() ? windowClip : step.clip);
                YRect rect = step.rect.IsEmpty() ? YRect{0, 0, control->width - 1, control->height - 1} : step.rect;
                window->painter->PaintControl(control, rect);
            }
            pass.reset();
            drawer->SetClip(windowClip);
            pixels[inPass].assign(back.pixels, back.pixels + int64_t(back.width) * back.height);
            panel.children.clear();
            window->children.clear();
        }
        EXPECT_EQ(pixels[0], pixels[1]);
    }
}

// A top-level window that first fills its inside (one pixel in from its edge) in the mode, then
// blends a border over its edge and a band across it, edge to edge: where it blends, what its
// layer held shows, and every repaint of the edge blends over the last one.
class FramedWindow : public TestGuiControl {
public:
    FramedWindow(YWindowSystem* system, YColor fill, BlendMode mode) : TestGuiControl(system), fill(fill), mode(mode) {}
    bool PaintBackground(YDrawer& drawer) override
    {
        const int32_t w = drawer.GetWidth();
        const int32_t h = drawer.GetHeight();
        YRect inside{1, 1, w - 2, h - 2};
        drawer.FillRectangle(inside, fill, mode);
        YRect edge{0, 0, w - 1, h - 1};
        drawer.Rectangle(edge, 0x60FFFFFFu, BlendMode::AlphaBlend);
        YRect band{0, h / 3, w - 1, h / 3 + 9};
        drawer.FillRectangle(band, 0x5040A0FFu, BlendMode::AlphaBlend);
        return false;
    }
    YColor fill;
    BlendMode mode;
};

TEST_F(WindowPainterTest, AWindowPaintedStraightOntoItsDrawerLeavesThePixelsOfItsLayer)
{
    // A window whose paint stores its inside paints it straight onto the drawer, its edge through
    // its layer's pixels, and leaves its layer to be brought up to date when a child reads it.
    // Each sequence of paints, whole passes and controls painted alone, leaves after every step
    // the pixels of the same paints with the window always painted into its layer.
    enum Who { Window, A, Panel, Inner };
    struct Step {
        Who who;
        YRect rect;  // empty: a whole pass through the window's dispatch
    };
    struct Case {
        const char* name;
        YColor fill;
        BlendMode mode;
        std::vector<Step> steps;
    };
    const YRect whole = NoRect;
    const YColor opaque = 0xFF203040u;
    const YColor translucent = 0x80203040u;
    const std::vector<Case> cases = {
        {"stored, whole twice", opaque, BlendMode::Copy, {{Window, whole}, {Window, whole}}},
        {"blended, whole twice", translucent, BlendMode::AlphaBlend, {{Window, whole}, {Window, whole}}},
        {"opaque blend, then a child alone", opaque, BlendMode::AlphaBlend, {{Window, whole}, {A, YRect{0, 0, 9, 7}}}},
        {"a panel's child alone", opaque, BlendMode::Copy, {{Window, whole}, {Inner, YRect{0, 0, 5, 4}}}},
        {"the window in part across its edge, then a child alone",
         opaque,
         BlendMode::Copy,
         {{Window, whole}, {Window, YRect{0, 20, 30, 60}}, {A, YRect{0, 0, 9, 7}}}},
        {"the window's edge alone, then the window",
         opaque,
         BlendMode::Copy,
         {{Window, whole}, {Window, YRect{0, 0, 139, 0}}, {A, YRect{2, 2, 5, 5}}, {Window, whole}}},
        {"a child alone first",
         opaque,
         BlendMode::Copy,
         {{A, YRect{0, 0, 9, 7}}, {Window, whole}, {A, YRect{0, 0, 9, 7}}}},
        {"the window alone, then the panel alone",
         opaque,
         BlendMode::Copy,
         {{Window, whole}, {Window, YRect{0, 0, 139, 99}}, {Panel, YRect{0, 0, 15, 13}}, {Inner, YRect{1, 1, 3, 3}}}},
        {"blended, a child alone", translucent, BlendMode::AlphaBlend, {{Window, whole}, {A, YRect{0, 0, 9, 7}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<uint32_t>> pixels[2];
        for (int onto = 0; onto < 2; ++onto) {
            auto window = MakeWindowOf(std::make_unique<FramedWindow>(system, c.fill, c.mode), {0, 0}, {140, 100});
            static_cast<YSoftwareWindowPainter&>(*window->painter).windowsOntoDrawer = onto == 1;
            TranslucentChild a(0x80FF0000u), panel(0x60FFFF00u), inner(0x9000FFFFu);
            Attach(a, *window, {0, 30}, {10, 8});  // across the window's edge and its band
            Attach(panel, *window, {60, 70}, {16, 14});
            Attach(inner, panel, {2, 2}, {6, 5});
            YBitmap& back = BackBuffer(*window);
            for (int32_t y = 0; y < back.height; ++y)  // what a copy left out would leave showing
                for (int32_t x = 0; x < back.width; ++x)
                    back.At(x, y) = 0xFF000000u | uint32_t(x * 5 + y * 3);
            TestGuiControl* controls[] = {window.get(), &a, &panel, &inner};
            for (const Step& step : c.steps) {
                if (step.rect.IsEmpty())
                    window->PerformPaintDispatch();
                else
                    window->painter->PaintControl(controls[step.who], step.rect);
                pixels[onto].emplace_back(back.pixels, back.pixels + int64_t(back.width) * back.height);
            }
            panel.children.clear();
            window->children.clear();
        }
        ASSERT_EQ(pixels[0].size(), pixels[1].size());
        for (size_t k = 0; k < pixels[0].size(); ++k)
            EXPECT_EQ(pixels[0][k], pixels[1][k]) << "after step " << k;
    }
}

TEST_F(WindowPainterTest, AChildPaintedAloneShowsItsWindowsLookOfNow)
{
    // The window, painted straight onto its drawer, leaves its layer out of date under its
    // children: a child painted alone after the window changed its fill, unseen, shows the new
    // fill beneath it, as the next whole paint does, and not the fill of the window's last paint.
    auto window =
        MakeWindowOf(std::make_unique<FramedWindow>(system, 0xFF203040u, BlendMode::Copy), {0, 0}, {140, 100});
    TranslucentChild child(0x80FF0000u);
    Attach(child, *window, {20, 60}, {10, 8});
    window->PerformPaintDispatch();
    window->fill ^= 0x00FFFFFFu;
    YBitmap& back = BackBuffer(*window);
    back.FillRect(YRect{0, 0, 139, 99}, 0xFF0000FFu);
    window->painter->PaintControl(&child, YRect{0, 0, 9, 7});
    const uint32_t alone = back.At(24, 63);
    EXPECT_EQ(back.At(40, 63), 0xFF0000FFu);  // nothing outside the child was painted
    window->PerformPaintDispatch();
    EXPECT_EQ(alone, back.At(24, 63));
    window->children.clear();
}

struct CountingOverlay : GuiWindowOverlay {
    void Paint(GuiControl*, YDrawer& drawer, const YRect& rect) override
    {
        ++paints;
        lastRect = rect;
        clipDuring = drawer.GetClip();
    }
    int paints = 0;
    YRect lastRect, clipDuring;
};

TEST_F(WindowPainterTest, TheOverlayPaintsOverThePaintedRectangleAndLeavesTheClip)
{
    auto window = MakeWindow({0, 0}, {40, 30});
    CountingOverlay overlay;
    YDrawer* drawer = system->GetWindowDrawer(window.get());
    YRect clip = drawer->GetClip();
    window->painter->PaintControlOverlay(window.get(), YRect{1, 1, 5, 5});  // no overlay: nothing
    window->overlay = &overlay;
    window->painter->PaintControlOverlay(window.get(), YRect{5, 5, 4, 4});  // empty: nothing
    EXPECT_EQ(overlay.paints, 0);
    Repaint(*window);
    EXPECT_EQ(overlay.paints, 1);
    EXPECT_EQ(overlay.lastRect, (YRect{0, 0, 39, 29}));
    EXPECT_EQ(overlay.clipDuring, (YRect{0, 0, 39, 29}));
    window->painter->PaintControlOverlay(window.get(), YRect{2, 3, 6, 7});
    EXPECT_EQ(overlay.clipDuring, (YRect{2, 3, 6, 7}));
    EXPECT_EQ(drawer->GetClip(), clip);
}

}  // namespace
