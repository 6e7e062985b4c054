// The main window's tour elements over plain test controls on the headless window system: each
// kind's operations, cells read at each call, and a tour through tabs, a scrolled page and a
// collapsed panel that leaves the window as it found it.

#include "app/ui/TourTargets.h"

#include <gtest/gtest.h>

#include <memory>

#include "controls/WindowTestSupport.h"
#include "controls/lists/YTabSet.h"
#include "controls/standard/ScrollerContainer.h"
#include "controls/standard/YPanel.h"
#include "controls/standard/YScrollBar.h"
#include "windows/tour/YTour.h"

namespace {

// Equal edges still count as valid; the tests use this to tell the NoRect answer from a real tab
// rectangle.
bool IsValid(const YRect& rect)
{
    return rect.x1 >= rect.x0 && rect.y1 >= rect.y0;
}

// ToggleCollapsed flips the state, so without the check a second call would open the control
// again.
void Collapse(YControl& control)
{
    if (!control.IsCollapsed())
        control.ToggleCollapsed();
}

// A window laid out like the main one, reduced to what the elements touch: a caption panel with
// two buttons (below the pages: the test style's own caption covers the window's top), a tab set over a plug-ins page (with a grid) and a settings page whose scroller
// holds a control near its top, one far down and a collapsed panel below it.
class TourTargetsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window = NewWindow("main", YPoint{600, 400});
        // The id matters: caption targets look inside this panel, and one test renames it to make
        // them find nothing.
        caption = Add("CaptionPanel", {0, 350}, {600, 30});
        Add("SignIn", {300, 0}, {80, 24}, caption);
        Add("Tour", {400, 0}, {60, 24}, caption);

        tabSet = new YTabSet(window.get(), YString("tabs"), true);
        Place(*tabSet, {10, 30}, {400, 24});
        YControl* pluginsPage = Add("pluginsPage", {10, 60}, {580, 280});
        grid = Add("grid", {10, 10}, {300, 200}, pluginsPage);
        settingsHost = Add("settingsHost", {10, 60}, {580, 280});
        settingsPage = new ScrollerContainer(settingsHost, YString("settingsPage"), ScrollerContainer::AllowVertical,
                                             ControlKind::NoBackground);
        settingsHost->SetClientControl(settingsPage);
        auto* content = new YControl(settingsPage->Inner, YString("content"));
        content->SetFlag(ControlFlag::FixedMinimalSize, true);
        // At 1500 high inside a host of 280, the content overflows, so the vertical bar has
        // somewhere to go: the control at 10 is in view from the start and the one at 1000 is not.
        content->SetMinimalSize(YPoint{500, 1500});
        settingsPage->Inner->SetClientControl(content);
        nearControl = Add("near", {10, 10}, {100, 30}, content);
        farControl = Add("far", {10, 1000}, {100, 30}, content);
        offlinePanel = Add("offlinePanel", {10, 1200}, {300, 200}, content);
        Add("offlineInside", {10, 10}, {100, 30}, offlinePanel);
        // Starts collapsed, because YTourExpand refuses a control that is already open.
        Collapse(*offlinePanel);
        // The order of the AddTab calls fixes the positions used throughout: 0 is the plug-ins
        // page, 1 the settings page.
        pluginsTab = tabSet->AddTab(MakeTextPainter("Plugins", TextLayout::SingleLineVCenter), pluginsPage);
        settingsTab = tabSet->AddTab(MakeTextPainter("Settings", TextLayout::SingleLineVCenter), settingsHost);
        tabSet->Actualise();
        window->ShowWindow();
        // The settings page is laid out once more and the events are pumped, so that the tests
        // start from settled sizes.
        settingsHost->InvalidateLayout();
        Pump();
    }
    void TearDown() override
    {
        // The tour was built on a reference to the window, so it goes first; the window goes
        // before the base class takes down its own set-up.
        tour.reset();
        window.reset();
        WindowTest::TearDown();
    }

    static void Place(YControl& control, YPoint at, YPoint size)
    {
        control.SetFlag(ControlFlag::SizeFromLayout, false);
        control.SetPosition(at);
        control.SetSize(size);
    }
    // Without a parent the control becomes a direct child of the window, as the caption panel and
    // both pages are.
    YControl* Add(const char* id, YPoint at, YPoint size, YControl* parent = nullptr)
    {
        auto* control = new YControl(parent != nullptr ? parent : window.get(), YString::FromLatin1(id));
        Place(*control, at, size);
        return control;
    }
    // Selects by position, then forces a layout pass, since YTourScroll and YTourExpand treat a
    // control without an area as not shown.
    void SelectTab(int32_t position)
    {
        tabSet->SetSelection(YValueBinding<int32_t>(position), false);
        settingsHost->InvalidateLayout();
        Pump();
    }
    // Only the vertical bar is watched; the scroller is created with AllowVertical alone.
    int32_t ScrollY() const { return settingsPage->VerticalBar->GetScrollPosition(); }

    std::unique_ptr<YControl> window;
    std::unique_ptr<YTour> tour;
    // Plain pointers into the window's tree; they are of no use once the window has been reset.
    YControl* caption = nullptr;
    YTabSet* tabSet = nullptr;
    YTabItem* pluginsTab = nullptr;
    YTabItem* settingsTab = nullptr;
    YControl* settingsHost = nullptr;
    ScrollerContainer* settingsPage = nullptr;
    YControl* grid = nullptr;
    YControl* nearControl = nullptr;
    YControl* farControl = nullptr;
    YControl* offlinePanel = nullptr;
};

TEST_F(TourTargetsTest, TargetsReadTheirCellAndTheCaptionPanelAtEachCall)
{
    // The target is built while the field is empty and must see the later assignment, which shows
    // that it keeps the field's address and not its value.
    YControl* field = nullptr;
    YTourControlTarget control(&field);
    EXPECT_EQ(control.GetControl(*window), nullptr);
    field = grid;
    EXPECT_EQ(control.GetControl(*window), grid);
    EXPECT_EQ(control.GetControlToReveal(*window), grid);
    // YTourControlTarget overrides neither this nor the two calls after it, so these are the base
    // class's answers for an element that prepares nothing.
    EXPECT_EQ(control.GetRevealedControl(*window), nullptr);
    EXPECT_FALSE(control.CanActivate(*window));
    EXPECT_EQ(control.GetActivationKey(*window), nullptr);

    // The button's id is "Tour", so finding it by "TOUR" shows that the lookup ignores case.
    YTourCaptionTarget tourButton(YString("TOUR"));
    ASSERT_NE(tourButton.GetControl(*window), nullptr);
    EXPECT_TRUE(tourButton.GetControl(*window)->GetId() == YString("Tour"));
    EXPECT_EQ(tourButton.GetControlToReveal(*window), tourButton.GetControl(*window));
    EXPECT_FALSE(tourButton.CanActivate(*window));
    EXPECT_FALSE(tourButton.Activate(*window));
    EXPECT_FALSE(IsValid(tourButton.GetHighlightRect(*window)));
    EXPECT_EQ(YTourCaptionTarget(YString("Help")).GetControl(*window), nullptr);
    // Renaming the panel makes the same target come up empty, so no earlier result is kept.
    caption->SetId(YString("Other"));
    EXPECT_EQ(tourButton.GetControl(*window), nullptr);

    // A cell of a derived class's field.
    YTabSet* tabs = nullptr;
    // The field's type is YTabSet*, so the cell reads it as that type first and only then converts
    // the result to YControl*.
    YTourControlTarget tabsTarget(&tabs);
    tabs = tabSet;
    EXPECT_EQ(tabsTarget.GetControl(*window), tabSet);
}

TEST_F(TourTargetsTest, ATabPageSelectsItsTabOnceAndSelectsTheFormerOneBack)
{
    // Only the item is set at first: the page comes from the item alone, while selecting a tab and
    // finding its header need the tab set too.
    YTabSet* tabsField = nullptr;
    YTabItem* itemField = settingsTab;
    YTourTabPage page(&tabsField, &itemField);
    EXPECT_EQ(page.GetControl(*window), settingsHost);
    EXPECT_EQ(page.GetRevealedControl(*window), settingsHost);
    EXPECT_FALSE(page.CanActivate(*window)) << "no tab set yet";
    EXPECT_FALSE(page.Activate(*window));
    EXPECT_FALSE(IsValid(page.GetHighlightRect(*window)));
    tabsField = tabSet;
    // A second window that does not hold the tab set must be refused.
    auto other = NewWindow("other", YPoint{200, 200});
    EXPECT_FALSE(page.CanActivate(*other));
    ASSERT_TRUE(page.CanActivate(*window));

    ASSERT_EQ(tabSet->GetSelection(), 0);
    EXPECT_TRUE(page.Activate(*window));
    EXPECT_EQ(tabSet->GetSelection(), 1);
    EXPECT_FALSE(page.Activate(*window)) << "already selected";
    EXPECT_TRUE(page.GetHighlightRect(*window) == tabSet->GetTabWindowRect(settingsTab));
    // A tab page has no activation key, unlike YTourExpand, which returns its control.
    EXPECT_EQ(page.GetActivationKey(*window), nullptr);
    page.Deactivate(*window);
    EXPECT_EQ(tabSet->GetSelection(), 0);
    // Undoing twice, or after the user went back, changes nothing more.
    page.Deactivate(*window);
    EXPECT_EQ(tabSet->GetSelection(), 0);
}

TEST_F(TourTargetsTest, AScrollMovesTheBarsOnceAndPutsThemBack)
{
    ScrollerContainer* scrollerField = settingsPage;
    YControl* controlField = farControl;
    YTourScroll scroll(&scrollerField, &controlField);
    // YTourScroll does not override CanActivate, so false here says nothing about whether Activate
    // will scroll.
    EXPECT_FALSE(scroll.CanActivate(*window));
    // Tab 0 is selected after set-up, so the scroller is hidden and Activate returns before
    // touching a bar.
    EXPECT_FALSE(scroll.Activate(*window)) << "the settings page is not shown";
    EXPECT_EQ(ScrollY(), 0);

    SelectTab(1);
    ASSERT_TRUE(settingsPage->IsShownInTree(true));
    // The control spans 10 to 40 in the content and is visible at position 0, so no bar moves and
    // there is nothing to undo.
    YTourScroll nearScroll(&scrollerField, &nearControl);
    EXPECT_FALSE(nearScroll.Activate(*window)) << "in view already";
    EXPECT_TRUE(scroll.Activate(*window));
    const int32_t scrolled = ScrollY();
    EXPECT_GT(scrolled, 0);
    // The second call returns false yet must not overwrite the stored 0 with the present position,
    // or the Deactivate below would not get back to 0.
    EXPECT_FALSE(scroll.Activate(*window)) << "applied already";
    EXPECT_EQ(scroll.GetActivationKey(*window), nullptr);
    scroll.Deactivate(*window);
    EXPECT_EQ(ScrollY(), 0);
    // The first undo cleared the applied state, so this one must leave the bar where it is.
    scroll.Deactivate(*window);
    EXPECT_EQ(ScrollY(), 0);

    // An emptied cell ends Activate early, although the scroller itself is still there and shown.
    controlField = nullptr;
    EXPECT_FALSE(scroll.Activate(*window));
}

TEST_F(TourTargetsTest, AnExpandOpensACollapsedControlOnceAndClosesItAgain)
{
    YControl* field = offlinePanel;
    YTourExpand expand(&field);
    // The panel lies on the settings page, so that tab has to be selected for GetControl to report
    // it as shown further down.
    SelectTab(1);
    EXPECT_EQ(expand.GetActivationKey(*window), offlinePanel);
    EXPECT_EQ(expand.GetRevealedControl(*window), offlinePanel);
    EXPECT_EQ(expand.GetControlToReveal(*window), offlinePanel);
    // The panel is collapsed and exists, so only its absence from this other window can make
    // CanActivate false.
    auto other = NewWindow("other", YPoint{200, 200});
    EXPECT_FALSE(expand.CanActivate(*other));
    ASSERT_TRUE(expand.CanActivate(*window));

    EXPECT_TRUE(expand.Activate(*window));
    EXPECT_FALSE(offlinePanel->IsCollapsed());
    EXPECT_FALSE(expand.CanActivate(*window)) << "expanded";
    EXPECT_FALSE(expand.Activate(*window));
    // GetControl needs the panel to have an area, so the layout runs again after the expansion.
    settingsHost->InvalidateLayout();
    Pump();
    EXPECT_EQ(expand.GetControl(*window), offlinePanel);
    expand.Deactivate(*window);
    EXPECT_TRUE(offlinePanel->IsCollapsed());
    // Collapsed by someone else meanwhile: the undo leaves it so.
    EXPECT_TRUE(expand.Activate(*window));
    Collapse(*offlinePanel);
    expand.Deactivate(*window);
    EXPECT_TRUE(offlinePanel->IsCollapsed());

    field = nullptr;
    EXPECT_FALSE(expand.CanActivate(*window));
    EXPECT_EQ(expand.GetControl(*window), nullptr);
}

// A tour over the main window's pattern: the plug-ins tab for two steps, the settings tab scrolled
// to a control, the collapsed panel expanded and scrolled to, then a caption button. The panel
// collapses once a step no longer names it; the tabs and the scroll come back at the end, so the
// tour ends on the tab it began on.
TEST_F(TourTargetsTest, ATourEndsOnTheTabItBeganOnWithThePageAsItWas)
{
    // Starting from tab 1, the selection runs 1, 0, 0, 1, 1, 1 and must end on 1, although the
    // change made for the third step alone would lead back to 0. Starting from tab 0, the first
    // change comes only at the third step.
    for (const int32_t startTab : {1, 0}) {
        SCOPED_TRACE(startTab);
        SelectTab(startTab);
        // On the second pass this also proves that the first tour left the page unscrolled.
        ASSERT_EQ(ScrollY(), 0);
        tour = std::make_unique<YTour>(*window);
        TourStepBuilder(*tour->AddStep(YString("Plugins"), YString("Tiles")))
            .ShowTab(&tabSet, &pluginsTab)
            .AddTarget(&grid);
        // Has its own YTourTabPage for the same tab; that tab is selected already, so this element
        // has no change to undo.
        TourStepBuilder(*tour->AddStep(YString("Search"), YString("Search")))
            .ShowTab(&tabSet, &pluginsTab)
            .AddTarget(&grid);
        TourStepBuilder(*tour->AddStep(YString("Formats"), YString("Formats")))
            .ShowTab(&tabSet, &settingsTab)
            .ScrollTo(&settingsPage, &farControl)
            .AddTarget(&farControl);
        // The tab and the expansion are named before the scroll, because YTourScroll does nothing
        // while its scroller is hidden or its control has no area.
        TourStepBuilder(*tour->AddStep(YString("Offline"), YString("Offline")))
            .ShowTab(&tabSet, &settingsTab)
            .Expand(&offlinePanel)
            .ScrollTo(&settingsPage, &offlinePanel)
            .AddTarget(&offlinePanel);
        TourStepBuilder last(*tour->AddStep(YString("Tour"), YString("Tour")));
        // Each adder returns the builder itself, so both targets land in the same step, which has
        // no activators at all.
        last.AddCaptionTarget(YString("SignIn")).AddCaptionTarget(YString("Tour"));
        EXPECT_EQ(last.Step().targets.size(), 2u);

        tour->Start(0);
        ASSERT_TRUE(tour->IsRunning());
        EXPECT_EQ(tabSet->GetSelection(), 0);
        tour->OnNext();
        EXPECT_EQ(tabSet->GetSelection(), 0);
        tour->OnNext();
        EXPECT_EQ(tour->GetCurrent(), 2);
        EXPECT_EQ(tabSet->GetSelection(), 1);
        EXPECT_GT(ScrollY(), 0);
        tour->OnNext();
        EXPECT_EQ(tour->GetCurrent(), 3);
        EXPECT_FALSE(offlinePanel->IsCollapsed());
        tour->OnNext();
        EXPECT_EQ(tour->GetCurrent(), 4);
        EXPECT_TRUE(offlinePanel->IsCollapsed()) << "the last step does not name the panel";
        EXPECT_EQ(tabSet->GetSelection(), 1) << "tabs stay selected until the end";
        // The buttons span 300 to 380 and 400 to 460 within the panel, so the one hole also covers
        // the gap of 20 between them.
        EXPECT_EQ(tour->GetHoles().size(), 1u) << "the two caption buttons share one hole";
        // Next on the last step, index 4, ends the tour and so triggers the remaining undo work.
        tour->OnNext();
        EXPECT_FALSE(tour->IsRunning());
        EXPECT_EQ(tabSet->GetSelection(), startTab);
        // If the panel's step moved the bar as well, its element stored the far control's position
        // and not 0, so getting 0 needs the first scroll's undo to have the last word.
        EXPECT_EQ(ScrollY(), 0);
        EXPECT_TRUE(offlinePanel->IsCollapsed());
        // Dropped before the next pass changes tabs and builds a fresh tour on the same window.
        tour.reset();
    }
}

}  // namespace
