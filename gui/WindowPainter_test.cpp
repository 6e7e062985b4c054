#include "gui/WindowPainter.h"

#include <gtest/gtest.h>

#include "gui/GuiTestSupport.h"

namespace {

class WindowPainterTest : public HeadlessGuiTest {
protected:
    YBitmap& BackBuffer(TestGuiControl& window) { return YNativeWindowSystem::FindRecord(&window)->backBuffer; }
    static YBitmap* Layer(TestGuiControl& control)
    {
        HashSetSlot* slot = control.GetAttachments().Find(LayerBitmapTag);
        return slot == nullptr ? nullptr : static_cast<YBitmap*>(static_cast<YOwnedObject*>(slot->pointer));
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
    panel.controlType = 3;
    TestGuiControl empty;
    empty.controlType = ControlTypeEmpty;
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
        int32_t type;
        bool black;  // after a repaint that paints nothing
    };
    for (Case c : {Case{ControlTypeWindow, false}, Case{ControlTypeNoBackground, true}, Case{ControlTypeMenu, true}}) {
        SCOPED_TRACE(c.type);
        auto window = MakeWindow({0, 0}, {20, 10});
        window->controlType = c.type;
        Repaint(*window);
        window->paintsPattern = false;
        Repaint(*window);
        uint32_t pixel = BackBuffer(*window).At(5, 5);
        EXPECT_EQ(pixel == 0xFF000000u, c.black);
    }
    auto empty = MakeWindow({0, 0}, {20, 10}, false);
    empty->controlType = ControlTypeEmpty;
    empty->painter->PaintControl(empty.get(), YRect{0, 0, 19, 9});
    EXPECT_EQ(Layer(*empty), nullptr);
}

TEST_F(WindowPainterTest, AChildThatPaintsNothingShowsItsParentsPixels)
{
    auto window = MakeWindow({0, 0}, {40, 30});
    TestGuiControl child;
    child.parent = window.get();
    child.position = YPoint{10, 5};
    child.width = 8;
    child.height = 6;
    child.controlType = 3;
    child.paintsPattern = false;
    window->children.push_back(&child);
    Repaint(*window);
    YBitmap* layer = Layer(child);
    ASSERT_NE(layer, nullptr);
    int32_t n = int32_t(window->messages.size());
    EXPECT_EQ(layer->At(0, 0), TestPatternPixel(10, 5, n));
    EXPECT_EQ(BackBuffer(*window).At(12, 7), TestPatternPixel(12, 7, n));

    window->painter->DropLayer(&child);
    EXPECT_EQ(Layer(child), nullptr);
    window->painter->DropLayer(&child);  // no layer: nothing
    window->children.clear();
    YBitmap& fresh = EnsureLayerBitmap(&child);
    EXPECT_EQ(fresh.At(3, 3), 0xFF000000u);  // a new layer starts opaque black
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
