#include <gtest/gtest.h>

#include <memory>

#include "controls/TestStyle.h"
#include "controls/YControl.h"
#include "controls/YLayout.h"
#include "controls/layouts/YLineLayouts.h"
#include "gui/GuiTestSupport.h"

namespace {

// A layout that takes a strip of fixed width on the left with a trailing gap that nothing
// inside needs, and lists no controls.
class GapStripLayout final : public YLayout {
public:
    void LoadSettings(YElement&) override {}
    void LoadChildSettings(YControl*, YElement&) override {}
    void InsertControl(YControl* control) override { controls.Add(control); }
    void RemoveControl(YControl* control) override { controls.RemoveAt(controls.IndexOf(control)); }
    void AddControl(YControl* control) override { InsertControl(control); }
    void DetachControl(YControl* control) override { RemoveControl(control); }
    void SetCellSpan(YControl*, int32_t, bool) override {}
    YRect Arrange(YControl*, const YRect& area) override { return YRect{area.x0 + 7, area.y0, area.x1, area.y1}; }
    void Measure(YControl*, LayoutAccumulators& a, const LayoutExtentQuery&) override
    {
        a.fixedWidth += 7;
        a.marginRight += 7;
    }
    void MeasureMinimum(YControl* owner, LayoutAccumulators& a) override { Measure(owner, a, MinimumExtents()); }
    void MeasurePreferred(YControl* owner, LayoutAccumulators& a) override { Measure(owner, a, PreferredExtents()); }
    int32_t GetResizableFlags() override { return resizable; }
    int32_t resizable = 0;
};

// A control whose content has a fixed size.
class ContentControl final : public YControl {
public:
    ContentControl(YControl* parent, const YString& id, YPoint content) : YControl(parent, id), content(content) {}
    void GetContentSize(int32_t& width, int32_t& height) override
    {
        width = content.x;
        height = content.y;
    }
    YPoint content;
};

class ControlLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { window->SetWindowStyle(&style); }
    TestStyle style;
    std::unique_ptr<YControl> window = std::make_unique<YControl>(nullptr, "window");
};

struct PlaceCase {
    const char* name;
    YPoint minimal;
    bool keepAspect;
    YPoint ratio;
    uint8_t placement;
    YPoint border;
    YPoint size;
    YRect rect;
    YRect expected;  // position and size as a rectangle
};

}  // namespace

TEST_F(ControlLayoutTest, PlaceInRectFollowsAspectFillAndPlacement)
{
    const PlaceCase cases[] = {
        {"aspect 4:3", {4, 3}, true, {100, 100}, 1, {0, 0}, {0, 0}, {0, 0, 99, 99}, {0, 11, 99, 85}},
        {"right,center with border", {0, 0}, false, {0, 0}, 2, {5, 5}, {30, 20}, {0, 0, 99, 99}, {65, 40, 94, 59}},
        {"centred ignores the border", {0, 0}, false, {0, 0}, 0, {9, 9}, {30, 20}, {0, 0, 99, 99}, {35, 40, 64, 59}},
        {"left,top with border", {0, 0}, false, {0, 0}, 1 | 4, {5, 3}, {30, 20}, {10, 10, 99, 99}, {15, 13, 44, 32}},
        {"bottom", {0, 0}, false, {0, 0}, 8, {0, 2}, {30, 20}, {0, 0, 99, 99}, {35, 78, 64, 97}},
        {"weighted fills minus the border",
         {0, 0},
         false,
         {100, 100},
         1,
         {2, 3},
         {0, 0},
         {0, 0, 99, 49},
         {2, 3, 97, 46}},
        {"placement 16 fills", {0, 0}, false, {0, 0}, 16, {1, 1}, {5, 5}, {0, 0, 9, 9}, {1, 1, 8, 8}},
        {"aspect without minimal size fills", {0, 0}, true, {0, 0}, 1, {0, 0}, {5, 5}, {0, 0, 9, 19}, {0, 0, 9, 19}},
    };
    for (const PlaceCase& c : cases) {
        auto* control = new YControl(window.get(), "c");
        control->SetMinimalSize(c.minimal);
        control->SetFlag(ControlFlag::layoutsaveratiox, c.keepAspect);
        control->SetFlag(ControlFlag::layoutsaveratioy, c.keepAspect);
        control->SetLayoutRatio(c.ratio);
        control->SetLayoutPlacement(c.placement);
        control->SetEffectiveBorder(c.border);
        control->SetSize(c.size);
        control->PlaceInRect(c.rect);
        EXPECT_EQ(control->GetRect(), c.expected) << c.name;
    }
}

TEST_F(ControlLayoutTest, ACollapsedControlPlacedByALayoutKeepsItsHeight)
{
    auto* control = new YControl(window.get(), "c");
    control->SetSize(YPoint{40, 30});
    control->SetCollapsedSize(YPoint{20, 8});
    control->ToggleCollapsed();
    control->PlaceInRect(YRect{0, 0, 99, 99});
    EXPECT_EQ(control->GetSize(), (YPoint{100, 30}));
    EXPECT_EQ(control->GetEffectiveSize(), (YPoint{100, 8}));
}

TEST_F(ControlLayoutTest, SetSizeWithMinimumAndResizableFlags)
{
    auto* control = new YControl(window.get(), "c");
    control->SetMinimalSize(YPoint{12, 34});
    control->SetSizeWithMinimum(0, 50);
    EXPECT_EQ(control->GetSize(), (YPoint{12, 34}));
    control->SetSizeWithMinimum(5, 50);
    EXPECT_EQ(control->GetSize(), (YPoint{12, 50}));

    auto* client = new YControl(control, "client");
    control->SetClientControl(client);
    auto* strip = new GapStripLayout;
    strip->resizable = 1;
    client->GetLayouts().Add(strip);
    EXPECT_EQ(client->GetResizableFlags(), 1);
    EXPECT_EQ(control->GetResizableFlags(), 0);  // a client answering 1 does not contribute
    strip->resizable = 3;
    EXPECT_EQ(control->GetResizableFlags(), 3);
}

TEST_F(ControlLayoutTest, MaximalSizeInDesignUnitsCapsTheScaledMinimalSize)
{
    style.scale = 1.25;
    window->SetMinClientSize(YPoint{300, 40});
    window->SetMaximalSize(YPoint{200, 2147483647});
    window->RecalcLayout();
    EXPECT_EQ(window->GetMinimalSize(), (YPoint{250, 50}));
    EXPECT_EQ(window->GetSize(), (YPoint{250, 50}));
}

TEST_F(ControlLayoutTest, AutoMinimalWidthAloneKeepsTheStoredHeight)
{
    auto* control = new ContentControl(window.get(), "c", YPoint{30, 20});
    control->SetFlag(ControlFlag::AutoMinimalHeight, false);
    control->SetMinimalSize(YPoint{0, 5});
    control->RecalcLayout();
    EXPECT_EQ(control->GetMinimalSize(), (YPoint{30, 5}));
}

TEST_F(ControlLayoutTest, WidthIsMinimalShrinksOtherwiseTheSizeOnlyGrows)
{
    auto* control = new ContentControl(window.get(), "c", YPoint{30, 20});
    control->SetSize(YPoint{50, 10});
    control->RecalcLayout();
    EXPECT_EQ(control->GetSize(), (YPoint{50, 20}));
    control->SetFlag(ControlFlag::WidthIsMinimal, true);
    control->RecalcLayout();
    EXPECT_EQ(control->GetSize(), (YPoint{30, 20}));
}

TEST_F(ControlLayoutTest, LayoutBordersWithoutAnythingInsideAreTakenBackOut)
{
    auto* empty = new YControl(window.get(), "empty");
    empty->GetLayouts().Add(new GapStripLayout);
    empty->RecalcLayout();
    EXPECT_EQ(empty->GetMinimalSize().x, 0);

    auto* filled = new ContentControl(window.get(), "filled", YPoint{10, 10});
    filled->GetLayouts().Add(new GapStripLayout);
    filled->RecalcLayout();
    EXPECT_EQ(filled->GetMinimalSize().x, 17);
}

TEST_F(ControlLayoutTest, ACollapsedFreeChildContributesItsCollapsedHeight)
{
    auto* child = new YControl(window.get(), "child");
    child->SetFlag(ControlFlag::SizeFromLayout, false);
    child->SetPosition(YPoint{5, 5});
    child->SetSize(YPoint{40, 30});
    child->ToggleCollapsed();
    window->RecalcLayout();
    // The test style shows nothing of a collapsed control.
    EXPECT_EQ(window->GetMinimalSize(), (YPoint{45, 5}));
}

TEST_F(ControlLayoutTest, AdaptSizeToContentWithGrowNeverShrinks)
{
    window->SetMinClientSize(YPoint{80, 60});
    window->RecalcLayout();
    window->SetMinClientSize(YPoint{20, 10});
    window->AdaptSizeToContent(true);
    EXPECT_EQ(window->GetMinimalSize(), (YPoint{20, 10}));
    EXPECT_EQ(window->GetSize(), (YPoint{80, 60}));
    window->AdaptSizeToContent(false);
    EXPECT_EQ(window->GetSize(), (YPoint{20, 10}));
}

TEST_F(ControlLayoutTest, AChildsVisibleAreaIsWhatLiesInsideItsParent)
{
    window->SetSize(YPoint{100, 100});
    window->UpdateVisualState();
    EXPECT_EQ(window->GetVisibleArea(), (YRect{0, 0, 99, 99}));
    auto* partly = new YControl(window.get(), "partly");
    partly->SetPosition(YPoint{80, 90});
    partly->SetSize(YPoint{40, 40});
    partly->UpdateVisualState();
    EXPECT_EQ(partly->GetVisibleArea(), (YRect{0, 0, 19, 9}));
    EXPECT_EQ(partly->GetWindowOrigin(), (YPoint{80, 90}));
    auto* outside = new YControl(window.get(), "outside");
    outside->SetPosition(YPoint{200, 10});
    outside->SetSize(YPoint{10, 10});
    outside->UpdateVisualState();
    EXPECT_TRUE(outside->GetVisibleArea().IsEmpty());
}

TEST_F(ControlLayoutTest, InsertControlAtANegativeIndexPutsTheControlFirst)
{
    GapStripLayout layout;
    auto* a = new YControl(window.get(), "a");
    auto* b = new YControl(window.get(), "b");
    auto* c = new YControl(window.get(), "c");
    layout.AddControl(a);
    layout.AddControl(b);
    layout.InsertControlAt(-3, c);
    ASSERT_EQ(layout.controls.GetCount(), 3);
    EXPECT_EQ(layout.controls[0], c);
    EXPECT_EQ(layout.controls[1], a);
}

class ControlWindowSizeTest : public HeadlessGuiTest {};

TEST_F(ControlWindowSizeTest, AWindowLargerThanItsWorkAreaGetsTheWorkAreasSize)
{
    YControl window(nullptr, "w");
    window.SetHasNativeWindow(true);
    YRect work = system->GetWorkArea(&window);
    window.SetSize(100000, 100000);
    EXPECT_EQ(window.GetSize(), (YPoint{work.x1 - work.x0 + 1, work.y1 - work.y0 + 1}));
    window.SetHasNativeWindow(false);
}

namespace {

// A plastic control of constant content area: the other extent is 20000 / the given one.
class AreaControl final : public YControl {
public:
    using YControl::YControl;
    int32_t ComputePlasticSize(int32_t, int32_t length) override { return length > 0 ? 20000 / length : 20000; }
};

}  // namespace

TEST_F(ControlWindowSizeTest, FitPlasticSizeApproachesTheScreensProportionAndKeepsThePlasticFlag)
{
    Display().SetMonitors({platform::NativeMonitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true}});
    TestStyle style;
    YControl window(nullptr, "w");
    window.SetWindowStyle(&style);
    auto* control = new AreaControl(&window, "plastic");
    int32_t width = 100, height = 0;
    control->FitPlasticSize(width, height);
    EXPECT_FALSE(control->IsPlastic());
    // A (100, 200) and B (1111, 18) from the 1080-pixel side; four rounds of bisection by the
    // distance from the square proportion end with B at (161, 124).
    EXPECT_EQ(width, 161);
    EXPECT_EQ(height, 124);

    control->SetFlag(ControlFlag::plastic, true);
    int32_t w2 = 100, h2 = 0;
    control->FitPlasticSize(w2, h2);
    EXPECT_TRUE(control->IsPlastic());
    EXPECT_EQ(w2, width);
    EXPECT_EQ(h2, height);
}

TEST_F(ControlLayoutTest, AWindowWithAStackIsMeasuredThenArrangedTopDown)
{
    auto* column = new YStackLayout(window.get(), StackVertical);
    auto* top = new YControl(window.get(), "top");
    auto* bottom = new YControl(window.get(), "bottom");
    top->SetMinClientSize(YPoint{50, 20});
    bottom->SetMinClientSize(YPoint{40, 30});
    top->SetLayoutRatio(YPoint{100, 0});
    bottom->SetLayoutRatio(YPoint{100, 0});
    column->AddControl(top);
    column->AddControl(bottom);

    window->RecalcLayout();
    // The style's layout gap of 1 lies between the two and after the column's thickness.
    EXPECT_EQ(window->GetMinimalSize(), (YPoint{51, 51}));
    window->UpdateVisualState();
    top->UpdateVisualState();
    bottom->UpdateVisualState();
    EXPECT_EQ(top->GetRect(), (YRect{0, 0, 50, 19}));
    EXPECT_EQ(bottom->GetRect(), (YRect{0, 21, 50, 50}));
    EXPECT_EQ(bottom->GetWindowOrigin(), (YPoint{0, 21}));
    EXPECT_EQ(bottom->GetVisibleArea(), (YRect{0, 0, 50, 29}));
}

TEST_F(ControlLayoutTest, ExtremeValuesSaturateInsteadOfOverflowing)
{
    // Values as element nodes may give them; UBSan reports any overflow.
    auto* child = new YControl(window.get(), "child");
    child->SetFlag(ControlFlag::SizeFromLayout, false);
    child->SetPosition(YPoint{2147483000, -2147483000});
    child->SetSize(YPoint{2147483647, 2147483647});
    child->SetClientMargin(YPoint{2147483647, 2147483647});
    window->SetMinClientSize(YPoint{2147483647, 2147483647});
    window->SetClientControl(child);
    window->RecalcLayout();
    EXPECT_EQ(window->GetMinimalSize().x, 2147483647);
    window->UpdateVisualState();
    child->UpdateVisualState();

    auto* aspect = new YControl(window.get(), "aspect");
    aspect->SetFlag(ControlFlag::layoutsaveratiox, true);
    aspect->SetFlag(ControlFlag::layoutsaveratioy, true);
    aspect->SetMinimalSize(YPoint{2147483647, 1});
    aspect->SetEffectiveBorder(YPoint{-2147483647, -2147483647});
    aspect->PlaceInRect(YRect{-2147483647, -2147483647, 2147483647, 2147483647});
    EXPECT_GE(aspect->GetSize().x, 0);
    aspect->SetFlag(ControlFlag::layoutsaveratiox, false);
    aspect->SetLayoutPlacement(2);
    aspect->PlaceInRect(YRect{-2147483647, -2147483647, 2147483647, 2147483647});
    EXPECT_GE(aspect->GetSize().y, 0);
    aspect->UpdateVisualState();
    (void)aspect->GetRect();
}
