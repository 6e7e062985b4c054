#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "controls/TestStyle.h"
#include "controls/WindowTestSupport.h"
#include "controls/YControl.h"
#include "controls/layouts/YFrameLayouts.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/layouts/YLineLayouts.h"
#include "core/YException.h"
#include "graphics/images/ImageFiles.h"
#include "gui/GuiHooks.h"
#include "gui/GuiTestSupport.h"
#include "gui/X11WindowSystem.h"
#include "platform/GlxTestWindow.h"
#include "testsupport/DisplayWait.h"

namespace {

// A painter that records what the paint pass asks of it and marks dirty as every painter does.
class RecordingPainter : public YWindowPainter {
public:
    struct Painted {
        std::string id;
        YRect rect;
    };

    void FinishWindowPaint(GuiControl*) override { ++finishes; }
    bool InvalidateRect(GuiControl* control, const YRect& rect) override { return MergeDirty(control, rect); }
    void PaintControl(GuiControl* control, const YRect& rect) override
    {
        painted.push_back({static_cast<YControl*>(control->GetControl())->GetId().ToUTF8StdString(), rect});
        control->PaintBackground(drawer);
    }
    YDrawer* CreateDrawer(GuiControl*) override { return new YDrawerToYBitmap(); }
    void DropLayer(GuiControl* control) override
    {
        dropped.push_back(static_cast<YControl*>(control->GetControl())->GetId().ToUTF8StdString());
    }

    std::vector<Painted> painted;
    std::vector<std::string> dropped;
    int32_t finishes = 0;
    YDrawerToYBitmap drawer;
};

// The test style's geometry, counting the controls a pass visits: the style's inversion runs
// once for each.
class CountingStyle : public TestStyle {
public:
    std::optional<bool> GetContentInversion(const ControlElement&) override
    {
        ++visits;
        return std::nullopt;
    }
    int32_t visits = 0;
};

// A control whose background painting throws.
class ThrowingControl : public YControl {
public:
    using YControl::YControl;
    bool PaintBackground(YDrawer&) override
    {
        if (foreign)
            throw 42;
        ThrowException(YString("paint failed"));
    }
    bool foreign = false;
};

// Geometry, areas and visible areas of a tree, as the layout pass leaves them.
void Prepare(YControl& control)
{
    control.UpdateVisualState();
    for (int32_t i = 0; i < control.GetChildren().GetCount(); ++i)
        Prepare(*control.GetChildren()[i]);
}

void Place(YControl& control, int32_t x, int32_t y, int32_t width, int32_t height)
{
    control.SetPosition(YPoint{x, y});
    control.SetSize(YPoint{width, height});
}

class PaintingTest : public HeadlessGuiTest {
protected:
    void SetUp() override
    {
        HeadlessGuiTest::SetUp();
        window = new YControl(nullptr, "window");
        window->SetWindowStyle(&style);
        Place(*window, 0, 0, 200, 100);
        system->CreateNativeWindow(window, YString("paint"), {.position = YPoint{50, 60}, .size = YPoint{200, 100}});
        GetGuiObject()->RegisterControl(window);
        window->SetFlag(ControlFlag::WindowLive, true);
        window->SetPainted(false);
        auto owned = std::make_unique<RecordingPainter>();
        painter = owned.get();
        window->GetControlWindow()->SetPainter(std::move(owned));
        child = new YControl(window, "child");
        Place(*child, 10, 20, 50, 40);
        inner = new YControl(child, "inner");
        Place(*inner, 5, 5, 10, 10);
        other = new YControl(window, "other");
        Place(*other, 100, 10, 60, 60);
        Prepare(*window);
        // Shown: a window nobody sees is not painted.
        system->ShowWindow(window);
        system->ProcessPendingMessages();
        // The first paint sizes the back buffer; the tests start from there.
        window->SetPainted(true);
        Record().invalid = platform::NativeRect{0, 0, 200, 100};
        system->UpdateWindow(window);
        window->SetPainted(false);
        Record().invalid = platform::NativeRect{};
        window->GetControlWindow()->SetNativeInvalid(false);
        painter->painted.clear();
    }
    void TearDown() override
    {
        delete window;
        HeadlessGuiTest::TearDown();
    }
    NativeWindowRecord& Record() { return *YNativeWindowSystem::FindRecord(window); }
    std::vector<std::string> PaintedIds() const
    {
        std::vector<std::string> ids;
        for (const RecordingPainter::Painted& p : painter->painted)
            ids.push_back(p.id);
        return ids;
    }

public:
    TestStyle style;
    YControl* window = nullptr;
    YControl* child = nullptr;
    YControl* inner = nullptr;
    YControl* other = nullptr;
    RecordingPainter* painter = nullptr;
};

}  // namespace

TEST_F(PaintingTest, TwoInvalidationsReachTheNativeWindowAsOneRectangle)
{
    YRect first{0, 0, 9, 9};
    YRect second{20, 20, 29, 29};
    child->InvalidateRect(first);
    child->InvalidateRect(second);
    EXPECT_TRUE(child->IsDirty());
    EXPECT_EQ(child->GetDirtyRect(), (YRect{0, 0, 29, 29}));
    EXPECT_EQ(window->GetControlWindow()->GetNativeInvalidRect(), (YRect{10, 20, 39, 49}));
    EXPECT_TRUE(Record().invalid.IsEmpty());  // nothing reaches the native window before the flush

    window->FlushInvalidation();
    EXPECT_EQ(Record().invalid.left, 10);
    EXPECT_EQ(Record().invalid.top, 20);
    EXPECT_EQ(Record().invalid.right, 40);  // exclusive
    EXPECT_EQ(Record().invalid.bottom, 50);
    EXPECT_FALSE(window->GetControlWindow()->IsNativeInvalid());
    EXPECT_TRUE(window->GetControlWindow()->GetNativeInvalidRect().IsEmpty());

    // Inside the pending rectangle: the painter answers false and the window keeps nothing new.
    YRect inside{2, 2, 8, 8};
    child->InvalidateRect(inside);
    EXPECT_FALSE(window->GetControlWindow()->IsNativeInvalid());
    // A rectangle beyond the control is cut to its visible area.
    YRect beyond{40, 30, 400, 300};
    child->InvalidateRect(beyond);
    EXPECT_EQ(beyond, (YRect{40, 30, 49, 39}));
    EXPECT_EQ(window->GetControlWindow()->GetNativeInvalidRect(), (YRect{50, 50, 59, 59}));
}

TEST_F(PaintingTest, InvalidationNeedsALiveNativeWindowAndASeenControl)
{
    struct Case {
        const char* what;
        std::function<void(PaintingTest&)> change;
    };
    const Case cases[] = {
        {"window not live", [](PaintingTest& t) { t.window->SetFlag(ControlFlag::WindowLive, false); }},
        {"no native window", [](PaintingTest& t) { t.window->SetHasNativeWindow(false); }},
        {"parent hidden", [](PaintingTest& t) { t.child->SetFlag(ControlFlag::Visible, false); }},
        {"empty size",
         [](PaintingTest& t) {
             t.inner->SetSize(YPoint{10, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(*this);
        YRect rect{0, 0, 3, 3};
        inner->InvalidateRect(rect);
        EXPECT_FALSE(inner->IsDirty());
        EXPECT_FALSE(window->GetControlWindow()->IsNativeInvalid());
        window->SetFlag(ControlFlag::WindowLive, true);
        window->SetHasNativeWindow(true);
        child->SetFlag(ControlFlag::Visible, true);
        inner->SetSize(YPoint{10, 10});
    }
    YRect empty = NoRect;
    EXPECT_FALSE(inner->MarkDirty(empty));
}

TEST_F(PaintingTest, FullRepaintModeHandsTheWholeWindowOver)
{
    window->SetPainted(true);
    YRect rect{0, 0, 3, 3};
    child->InvalidateRect(rect);
    EXPECT_FALSE(child->IsDirty());  // no per-control rectangles in this mode
    EXPECT_TRUE(window->GetControlWindow()->IsNativeInvalid());
    EXPECT_FALSE(child->MarkAllDirty());
    window->FlushInvalidation();
    EXPECT_EQ(Record().invalid.left, 0);
    EXPECT_EQ(Record().invalid.right, 200);
    EXPECT_EQ(Record().invalid.bottom, 100);

    window->PerformPaintDispatch();
    EXPECT_EQ(PaintedIds(), (std::vector<std::string>{"window", "child", "inner", "other"}));
    EXPECT_EQ(painter->painted[1].rect, (YRect{0, 0, 49, 39}));  // visible areas whole
}

TEST_F(PaintingTest, PaintPassPaintsTheDirtyPartsParentsFirst)
{
    YRect rect{0, 0, 9, 9};
    inner->InvalidateRect(rect);
    // A child outside the dirty area is not painted, but its own pending rectangle becomes its
    // current one.
    other->SetDirtyRect(YRect{1, 1, 2, 2});
    other->SetDirty(true);
    struct SilentOverlay : GuiWindowOverlay {
        void Paint(GuiControl*, YDrawer&, const YRect&) override {}
    } overlay;
    window->GetControlWindow()->SetOverlay(&overlay);
    window->PerformPaintDispatch();
    window->GetControlWindow()->SetOverlay(nullptr);
    ASSERT_EQ(PaintedIds(), (std::vector<std::string>{"inner", "other"}));
    EXPECT_EQ(painter->painted[0].rect, (YRect{0, 0, 9, 9}));
    EXPECT_EQ(painter->painted[1].rect, (YRect{1, 1, 2, 2}));
    EXPECT_EQ(painter->finishes, 1);
    EXPECT_FALSE(inner->IsDirty());
    EXPECT_TRUE(inner->GetDirtyRect().IsEmpty());
    EXPECT_TRUE(inner->IsPaintPending());

    // The window's own rectangle reaches every child it covers, in each one's coordinates.
    painter->painted.clear();
    window->SetDirtyRect(YRect{30, 30, 120, 40});
    window->SetDirty(true);
    window->PerformPaintDispatch();
    ASSERT_EQ(PaintedIds(), (std::vector<std::string>{"window", "child", "other"}));
    EXPECT_EQ(painter->painted[1].rect, (YRect{20, 10, 49, 20}));
    EXPECT_EQ(painter->painted[2].rect, (YRect{0, 20, 20, 30}));
}

TEST_F(PaintingTest, AHiddenChildLosesItsPendingRectangleAtTheNextPass)
{
    YRect rect{0, 0, 9, 9};
    inner->InvalidateRect(rect);
    inner->SetFlag(ControlFlag::Visible, false);
    window->PerformPaintDispatch();
    EXPECT_TRUE(painter->painted.empty());
    EXPECT_FALSE(inner->IsDirty());
    EXPECT_TRUE(inner->GetDirtyRect().IsEmpty());
    EXPECT_FALSE(inner->IsPaintPending());
}

TEST_F(PaintingTest, ASmallRepaintVisitsTheSameControlsHoweverManyTheWindowHolds)
{
    CountingStyle counting;
    window->GetControlWindow()->SetStyle(&counting);  // the same geometry, another style
    struct Case {
        const char* what;
        int32_t crowd;  // controls under "other", a sibling of the repainted control's branch
    };
    YControl* crowded = nullptr;
    for (const Case& c : {Case{"a few controls", 3}, Case{"hundreds of controls", 600}}) {
        SCOPED_TRACE(c.what);
        for (int32_t i = 0; i < c.crowd; ++i) {
            auto* member = new YControl(other, YString("member"));
            Place(*member, i % 50, i / 50, 8, 8);
            crowded = member;
        }
        Prepare(*window);
        counting.visits = 0;
        painter->painted.clear();
        YRect caret{2, 2, 3, 8};  // a caret-sized rectangle of the inner control
        inner->InvalidateRect(caret);
        window->PerformPaintDispatch();
        EXPECT_EQ(PaintedIds(), (std::vector<std::string>{"inner"}));
        EXPECT_EQ(counting.visits, 3);  // the window, "child" and "inner"
        // The next small repaint elsewhere leaves the branch painted before alone.
        counting.visits = 0;
        painter->painted.clear();
        YRect corner{0, 0, 1, 1};
        crowded->InvalidateRect(corner);
        window->PerformPaintDispatch();
        EXPECT_EQ(PaintedIds(), (std::vector<std::string>{"member"}));
        EXPECT_EQ(counting.visits, 3);  // the window, "other" and the member
    }
    window->GetControlWindow()->SetStyle(&style);
}

TEST_F(PaintingTest, AWholeWindowPaintLeavesOutTheSubtreesOutOfSight)
{
    // A long column of rows under "other", each with a label inside, of which only the first
    // ones lie inside "other": a whole-window paint (the software drawer's) visits the rows in
    // sight and their labels, never a hidden row or its label.
    CountingStyle counting;
    window->GetControlWindow()->SetStyle(&counting);
    for (int32_t i = 0; i < 500; ++i) {
        auto* row = new YControl(other, YString("row"));
        Place(*row, 0, i * 20, 60, 20);
        auto* label = new YControl(row, YString("label"));
        Place(*label, 2, 2, 40, 16);
    }
    Prepare(*window);
    window->SetPainted(true);
    window->PerformPaintDispatch();
    // "other" is 60 high: rows 0, 1 and 2 show, and a part of none else.
    const std::vector<std::string> ids = PaintedIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "row"), 3);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "label"), 3);
    // The window, "child", "inner", "other", and the three rows with their labels.
    EXPECT_EQ(counting.visits, 4 + 3 * 2);
    window->GetControlWindow()->SetStyle(&style);
}

TEST_F(PaintingTest, AMarkDeepInAPassedSubtreeIsStillPainted)
{
    // A pass that gives nothing to "child" leaves it out; a later mark under it reaches the next
    // pass, in a moved subtree as well.
    YRect rect{0, 0, 5, 5};
    other->InvalidateRect(rect);
    window->PerformPaintDispatch();
    EXPECT_EQ(PaintedIds(), (std::vector<std::string>{"other"}));
    painter->painted.clear();
    YRect small{1, 1, 2, 2};
    inner->InvalidateRect(small);
    window->PerformPaintDispatch();
    EXPECT_EQ(PaintedIds(), (std::vector<std::string>{"inner"}));
    EXPECT_EQ(painter->painted[0].rect, small);

    painter->painted.clear();
    inner->InvalidateRect(small);
    inner->SetParent(other);  // marked, then moved before the pass
    Place(*inner, 5, 5, 10, 10);
    Prepare(*window);
    window->PerformPaintDispatch();
    EXPECT_EQ(PaintedIds(), (std::vector<std::string>{"inner"}));
}

TEST_F(PaintingTest, ExceptionsNeverLeaveThePaintPass)
{
    auto* failing = new ThrowingControl(window, "failing");
    Place(*failing, 0, 0, 5, 5);
    Prepare(*window);
    window->SetPainted(true);
    EXPECT_NO_THROW(window->PerformPaintDispatch());
    failing->foreign = true;
    EXPECT_NO_THROW(window->PerformPaintDispatch());
}

TEST_F(PaintingTest, PaintInLendsTheAreaForTheOneCallAndGivesTheClientAreaBack)
{
    class AreaControl : public YControl {
    public:
        using YControl::YControl;
        void Paint(YDrawer&) override
        {
            seen.push_back(GetClientArea());
            if (fail)
                ThrowException(YString("paint failed"));
        }
        std::vector<YRect> seen;
        bool fail = false;
    };
    auto* control = new AreaControl(window, "area");
    control->SetClientArea(YRect{0, 0, 9, 9});
    YDrawerToYBitmap drawer;
    control->PaintIn(drawer, YRect{2, 3, 4, 5});
    control->fail = true;
    EXPECT_THROW(control->PaintIn(drawer, YRect{6, 6, 7, 7}), YException);
    EXPECT_EQ(control->seen, (std::vector<YRect>{YRect{2, 3, 4, 5}, YRect{6, 6, 7, 7}}));
    EXPECT_EQ(control->GetClientArea(), (YRect{0, 0, 9, 9}));  // also after the throw
}

TEST_F(PaintingTest, InversionIsRestoredAfterEachControlPaints)
{
    class InvertingStyle : public TestStyle {
    public:
        std::optional<bool> GetContentInversion(const ControlElement&) override { return true; }
        ControlPaint PaintControl(YControl* control, const ControlElement&, YDrawer&) override
        {
            seen.push_back(control->GetSavedInvertedContent());
            control->SetInvertedContent(false);
            return {};
        }
        std::vector<bool> seen;
    } inverting;
    window->GetControlWindow()->SetStyle(&inverting);  // the same geometry, another style
    window->SetPainted(true);
    window->PerformPaintDispatch();
    EXPECT_EQ(inverting.seen, (std::vector<bool>{true, true, true, true}));
    EXPECT_TRUE(child->GetInvertedContent());  // as the style left it before painting
    window->GetControlWindow()->SetStyle(&style);
}

TEST_F(PaintingTest, DrawStateBits)
{
    EXPECT_EQ(child->GetDrawState(), DrawState(DrawStateFlag::Enabled));
    child->SetFlag(ControlFlag::Hovered, true);
    EXPECT_EQ(child->GetDrawState(), 5);
    child->SetFlag(ControlFlag::ShowsHoverState, false);  // no hover highlight
    EXPECT_EQ(child->GetDrawState(), 1);
    child->SetFlag(ControlFlag::ShowsHoverState, true);
    window->GetControlWindow()->SetFocusedControl(child);
    EXPECT_EQ(child->GetDrawState(), 5) << "only the active window shows its focus";
    window->SetFlag(ControlFlag::Active, true);
    EXPECT_EQ(child->GetDrawState(), 7);
    window->SetFlag(ControlFlag::Enabled, false);  // disabled through its parent
    EXPECT_EQ(child->GetDrawState(), 6);
    child->SetFlag(ControlFlag::LeftPressed, true);
    EXPECT_EQ(child->GetDrawState(), 6);  // pressed counts only for controls that show it
    child->SetFlag(ControlFlag::ShowsPressedState, true);
    EXPECT_EQ(child->GetDrawState(), 14);
    window->GetControlWindow()->SetFocusedControl(nullptr);
}

TEST_F(PaintingTest, NotifyHiddenReachesTheVisibleSubtree)
{
    other->SetFlag(ControlFlag::Visible, false);
    window->NotifyHidden();
    EXPECT_EQ(painter->dropped, (std::vector<std::string>{"window", "child", "inner"}));
}

TEST_F(PaintingTest, UpdateWindowPaintsAtOnce)
{
    YRect rect{0, 0, 9, 9};
    child->InvalidateRect(rect);
    child->UpdateWindow();
    EXPECT_FALSE(window->GetControlWindow()->IsNativeInvalid());
    EXPECT_EQ(PaintedIds(), (std::vector<std::string>{"child", "inner"}));
    EXPECT_EQ(painter->painted[1].rect, (YRect{0, 0, 4, 4}));
    EXPECT_TRUE(Record().invalid.IsEmpty());
}

namespace {

class PaintedWindowTest : public WindowTest {};

// The window as the test style paints it: every control over its parent, its visible part
// filled with its colour inside a one-pixel frame of its darker colour.
void PaintExpected(YControl& control, YBitmap& image)
{
    YPoint size = control.GetEffectiveSize();
    const YRect& visible = control.GetVisibleArea();
    for (int32_t y = std::max(visible.y0, 0); y <= visible.y1; ++y)
        for (int32_t x = std::max(visible.x0, 0); x <= visible.x1; ++x) {
            int32_t wx = x + control.GetWindowOrigin().x, wy = y + control.GetWindowOrigin().y;
            if (wx < 0 || wy < 0 || wx >= image.width || wy >= image.height)
                continue;
            bool frame = x == 0 || y == 0 || x == size.x - 1 || y == size.y - 1;
            image.At(wx, wy) =
                frame ? TestStyle::FrameColorForId(control.GetId()) : TestStyle::FillColorForId(control.GetId());
        }
    for (int32_t i = 0; i < control.GetChildren().GetCount(); ++i)
        if (control.GetChildren()[i]->IsShownInTree(true))
            PaintExpected(*control.GetChildren()[i], image);
}

YControl* Box(YControl* parent, const char* id, YLayout* layout, YPoint minimum)
{
    auto* control = new YControl(parent, YString::FromLatin1(id));
    control->SetMinClientSize(minimum);
    layout->AddControl(control);
    return control;
}

}  // namespace

TEST_F(PaintedWindowTest, NestedLayoutsPaintEveryControlInItsRectangle)
{
    auto window = NewWindow("main", {240, 160});
    auto* buttons = new YSideLayout(window.get(), 3);
    Box(window.get(), "ok", buttons, {60, 20});
    Box(window.get(), "cancel", buttons, {60, 20});
    auto* columns = new YStackLayout(window.get(), 0);
    YControl* left = Box(window.get(), "left", columns, {40, 40});
    YControl* right = Box(window.get(), "right", columns, {80, 40});
    auto* grid = new YGridLayout(right, 2);
    for (const char* id : {"a", "b", "c"})
        Box(right, id, grid, {20, 15});
    auto* corner = new YCornerLayout(left);
    Box(left, "badge", corner, {10, 10});
    window->ShowWindow();
    Pump();

    NativeWindowRecord* record = YNativeWindowSystem::FindRecord(window.get());
    ASSERT_NE(record, nullptr);
    const YBitmap& painted = record->backBuffer;
    ASSERT_EQ(painted.width, window->GetEffectiveSize().x);
    ASSERT_EQ(painted.height, window->GetEffectiveSize().y);
    for (YControl* control : {left, right, right->GetChildren()[2], left->GetChildren()[0]})
        EXPECT_FALSE(control->GetVisibleArea().IsEmpty()) << control->GetId().ToUTF8StdString();
    YBitmap expected(painted.width, painted.height);
    expected.FillRect(YRect{0, 0, painted.width - 1, painted.height - 1}, 0xFF000000u);
    PaintExpected(*window, expected);
    int32_t differing = 0;
    for (int32_t y = 0; y < painted.height; ++y)
        for (int32_t x = 0; x < painted.width; ++x)
            if ((painted.At(x, y) | 0xFF000000u) != expected.At(x, y) && differing++ < 5)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << painted.At(x, y) << " not "
                              << expected.At(x, y);
    EXPECT_EQ(differing, 0);

    // A repaint of one control after a change paints only its rectangle again: the control, and
    // where the layers of its ancestors are out of date behind it (the whole paint went straight
    // onto the back buffer), each of them there; a second repaint finds those layers up to date.
    int32_t before = style.paintCalls;
    right->GetChildren()[0]->Invalidate();
    window->UpdateWindow();
    EXPECT_GT(style.paintCalls, before);
    EXPECT_LE(style.paintCalls - before, 3);
    before = style.paintCalls;
    right->GetChildren()[0]->Invalidate();
    window->UpdateWindow();
    EXPECT_EQ(style.paintCalls - before, 1);
}

namespace {

// The same window on the X display, painted by software: what the server shows is compared.
class PaintedWindowDisplay : public GuiSettingsTest {
protected:
    void SetUp() override
    {
        GuiSettingsTest::SetUp();
        GpuEnabled = 0;
        BindRootControlFactory(
            [](YWindowsModule& module) -> GuiControl* { return YControl::CreateRootControl(module); });
        auto made = std::make_unique<YX11WindowSystem>();
        system = made.get();
        module = std::make_unique<YWindowsModule>();
        module->InitGUI(nullptr, nullptr, std::move(made));
    }
    void TearDown() override
    {
        module.reset();
        BindRootControlFactory(nullptr);
        GuiSettingsTest::TearDown();
    }

    TestStyle style;
    YX11WindowSystem* system = nullptr;
    std::unique_ptr<YWindowsModule> module;
};

}  // namespace

TEST_F(PaintedWindowDisplay, TheServerShowsEveryControlInItsRectangle)
{
    // At a place no other display test paints on.
    auto window = MakeTestWindow(module->rootControl->GetControl(), style, YString("main"), YPoint{40, 560},
                                 YPoint{240, 160}, YPoint{50, 40}, nullptr, YString("painted"));
    auto* buttons = new YSideLayout(window.get(), 3);
    Box(window.get(), "ok", buttons, {60, 20});
    auto* columns = new YStackLayout(window.get(), 0);
    YControl* left = Box(window.get(), "left", columns, {40, 40});
    YControl* right = Box(window.get(), "right", columns, {80, 40});
    auto* grid = new YGridLayout(right, 2);
    for (const char* id : {"a", "b", "c"})
        Box(right, id, grid, {20, 15});
    auto* corner = new YCornerLayout(left);
    Box(left, "badge", corner, {10, 10});
    window->ShowWindow();
    // On the screen first: a window manager maps it in its own time, and its Expose repaints it.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            return testsupport::IsShownOnScreen(system->GetDisplay().GetXDisplay(),
                                                system->GetNativeHandle(window.get()));
        },
        [&](int32_t ms) {
            if (system->ProcessPendingMessages() == 0)
                system->GetDisplay().Wait(ms);
        }));
    for (int32_t round = 0, quiet = 0; round < 50 && quiet < 3; ++round)
        quiet = system->ProcessPendingMessages() == 0 ? quiet + 1 : 0;

    const YPoint size = window->GetEffectiveSize();
    const std::vector<uint32_t> pixels = platform::ReadWindowPixels(
        system->GetDisplay().GetXDisplay(), platform::XId(system->GetNativeHandle(window.get())), size.x, size.y);
    ASSERT_EQ(pixels.size(), size_t(size.x) * size_t(size.y));
    for (YControl* control : {left, right, right->GetChildren()[2], left->GetChildren()[0]})
        EXPECT_FALSE(control->GetVisibleArea().IsEmpty()) << control->GetId().ToUTF8StdString();
    YBitmap shown(size.x, size.y);
    YBitmap expected(size.x, size.y);
    expected.FillRect(YRect{0, 0, size.x - 1, size.y - 1}, 0xFF000000u);
    PaintExpected(*window, expected);
    int32_t differing = 0;
    for (int32_t y = 0; y < size.y; ++y)
        for (int32_t x = 0; x < size.x; ++x) {
            shown.At(x, y) = pixels[size_t(y) * size_t(size.x) + size_t(x)];
            differing += shown.At(x, y) != expected.At(x, y);
        }
    const std::filesystem::path folder = std::filesystem::path(QUARRIO_BINARY_DIR) / "test-output" / "controls";
    std::filesystem::create_directories(folder);
    SavePNGFile(shown, YString::FromLatin1((folder / "painted-window.png").string().c_str()));
    SavePNGFile(expected, YString::FromLatin1((folder / "painted-window-expected.png").string().c_str()));
    EXPECT_EQ(differing, 0) << "pixels differing from the controls' rectangles (see test-output/controls/)";
}
