/*
 * Checks the tab set's selection, strip geometry, dragging, detached pages, enable switches, key
 * filtering, saved state and loading from nodes. Most tests build a set through the fixture, which
 * lays it out under fixed style metrics, then hand it messages directly and read back its
 * rectangles, pages and recorded events. Selection and enable events are posted, so they are
 * counted after Pump, while moves made by a drag are recorded at once. Tests of exact geometry
 * replace the measured text widths after the layout, so that their numbers don't hang on a font.
 */
#include "controls/lists/YTabSet.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "controls/lists/ListBoxTestHelpers.h"
#include "controls/lists/PopupList.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/YRepeaterButton.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"
#include "text/YElement.h"

namespace {

// Collects what the tab set reports. The on-change count and the enable positions arrive with
// Pump, whereas moves are filled in during the pointer message itself, so a test may read them
// straight after Send.
struct TabEvents : YEventReceiver {
    void OnChange(ControlEventArgs&) { ++changes; }
    void OnMoved(TabSetArgs& args) { moves.push_back({args.from, args.to}); }
    void OnEnable(TabSetArgs& args) { enabled.push_back(args.position); }
    int32_t changes = 0;
    std::vector<std::pair<int32_t, int32_t>> moves;
    std::vector<int32_t> enabled;
};

// The metrics are set before a tab set exists, so its first layout already uses them: a box is the
// content width plus 4 on either side, and neighbours overlap by 2. MakeTabs points tabs at the
// newest set without deleting an earlier one, which stays in the window unless the test deletes
// it.
class TabSetTest : public listtest::ListBoxTest {
protected:
    void SetUp() override
    {
        ListBoxTest::SetUp();
        listtest::UseOneMonitor(Display(), 1920, 1080);
        listStyle.metrics[StyleMetric::TabSetLeftSize] = 4;
        listStyle.metrics[StyleMetric::TabSetRightSize] = 4;
        listStyle.metrics[StyleMetric::TabSetOverlapSize] = 2;
    }
    // A tab set of the tabs "Tab 0" ..., each with a page when asked, laid out at the size.
    YTabSet* MakeTabs(int32_t count, bool fitted, bool withPages = false, YPoint size = YPoint{300, 24})
    {
        tabs = new YTabSet(window.get(), YString("tabs"), fitted);
        tabs->SetSize(size);
        tabs->OnChangeEvent.Connect(&events, &TabEvents::OnChange);
        tabs->tabMovedEvent.Connect(&events, &TabEvents::OnMoved);
        tabs->tabEnableEvent.Connect(&events, &TabEvents::OnEnable);
        for (int32_t i = 0; i < count; ++i) {
            YControl* page = nullptr;
            if (withPages) {
                page = new YControl(window.get(), YString::FromLatin1(("page" + std::to_string(i)).c_str()));
                pages.push_back(page);
            }
            tabs->AddTab(MakeTextPainter(YString::FromLatin1(("Tab " + std::to_string(i)).c_str()),
                                         TextLayout::SingleLineVCenter),
                         page);
        }
        LayOutTabs();
        return tabs;
    }
    // The size that comes back is thrown away; the calls are made for what they leave in the tabs,
    // such as measured widths and switches. A test that sets an enableFlag has to run this again
    // before it looks for the enableButton or container.
    void LayOutTabs()
    {
        window->UpdateVisualState();
        int32_t width = 0;
        int32_t height = tabs->GetSize().y;
        tabs->GetContentSize(width, height);
        tabs->UpdateVisualState();
    }
    // Takes a point in control coordinates and adds the tab set's origin, because messages carry
    // window coordinates: with the set at (30, 50), the point (10, 12) travels as (40, 62).
    // OnMessage is called directly, past the window's own dispatch, and its result tells whether
    // the message was taken.
    int32_t Send(int32_t type, const YPoint& at, uint8_t keyState = 0, int32_t key = 0)
    {
        const YPoint origin = tabs->GetWindowOrigin();
        ControlMessage message =
            MakeControlMessage(window.get(), type, at.x + origin.x, at.y + origin.y, keyState, key);
        return tabs->OnMessage(message);
    }
    int32_t Key(int32_t key) { return Send(MessageKeyDown, YPoint{0, 0}, 0, key); }
    // The middle keeps clear of the 2 pixels that neighbours share, where TabAt would settle for
    // the first tab holding the point. The result belongs to the current layout and scroll offset,
    // so it has to be taken again when either changes.
    YPoint Middle(int32_t position)
    {
        const YRect rect = tabs->GetTabRect(position);
        return YPoint{(rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2};
    }
    // Sets every tab's measured width (the strip's geometry rests on these only).
    void SetWidths(std::initializer_list<int32_t> widths)
    {
        // Widths go by display position, so under a display order the first one lands on the tab
        // shown first. There must not be more widths than tabs, since GetTabAt has no tab to give
        // past the end.
        int32_t p = 0;
        for (int32_t w : widths)
            tabs->GetTabAt(p++)->width = w;
    }

    YTabSet* tabs = nullptr;
    std::vector<YControl*> pages;
    TabEvents events;
};

TEST_F(TabSetTest, WithoutTabsNothingHappens)
{
    MakeTabs(0, false);
    // Starting from 9 shows that GetContentSize writes both results even without tabs, rather than
    // leaving them as they were.
    int32_t width = 9;
    int32_t height = 9;
    tabs->GetContentSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    tabs->SetSelection(YValueBinding<int32_t>(2), true);
    tabs->Actualise();
    // The arrow keys count as taken although there is no tab to move to; the selection reads 0 and
    // nothing is posted.
    EXPECT_EQ(Key(vk::Right), 1);
    EXPECT_EQ(Key(vk::Left), 1);
    EXPECT_EQ(tabs->GetSelection(), 0);
    tabs->UpdateScrollButtons();
    EXPECT_FALSE(tabs->leftButton->IsVisible());
    EXPECT_FALSE(tabs->rightButton->IsVisible());
    YBitmap target(300, 24);
    YDrawerToYBitmap drawer(&target);
    tabs->Paint(drawer);
    // Delivers whatever was posted; without it the count below would be 0 no matter what the calls
    // above had done.
    Pump();
    EXPECT_EQ(events.changes, 0);
}

TEST_F(TabSetTest, BindingClampsTheStorageAndEqualCopiesDoNothing)
{
    MakeTabs(3, true, true);
    int32_t outside = 7;
    // Three tabs allow the positions 0 to 2, so binding the variable pulls its 7 down to 2 in
    // place, and the page of tab 2 is the one shown.
    tabs->SetSelection(YValueBinding<int32_t>(&outside), false);
    EXPECT_EQ(outside, 2);
    EXPECT_EQ(tabs->GetSelection(), 2);
    EXPECT_TRUE(pages[2]->IsVisible());
    EXPECT_FALSE(pages[0]->IsVisible());
    outside = -4;  // every reader clamps
    EXPECT_EQ(tabs->GetSelection(), 0);
    // Writing the variable directly changes what GetSelection reads but posts nothing. The
    // constant 1 that follows equals it, so even with notify there is no change to report.
    outside = 1;

    tabs->SetSelection(YValueBinding<int32_t>(1), true);  // the value it already holds
    Pump();
    EXPECT_EQ(events.changes, 0);
    // A constant is written through to the bound variable instead of replacing the binding, which
    // is why outside turns 0 here. This is a real change from 1, so one event is posted and the
    // pages swap.
    tabs->SetSelection(YValueBinding<int32_t>(0), true);
    EXPECT_EQ(outside, 0);
    Pump();
    EXPECT_EQ(events.changes, 1);
    EXPECT_TRUE(pages[0]->IsVisible());
    EXPECT_FALSE(pages[1]->IsVisible());
    YValueBinding<int32_t> unbind;
    // A binding with nothing assigned, neither a value nor a variable, cuts the tie to outside;
    // the 2 written to it afterwards no longer reaches the selection.
    unbind.assigned = 0;
    tabs->SetSelection(unbind, false);  // back to its own value
    outside = 2;
    EXPECT_EQ(tabs->GetSelection(), 0);
}

// Records whether its window could paint at each Actualise.
class LiveRecordingTabSet : public YTabSet {
public:
    using YTabSet::YTabSet;
    void Actualise() override
    {
        // Recorded before the base call, so the entry tells how things stood when Actualise was
        // entered.
        livePaints.push_back(IsLive());
        YTabSet::Actualise();
    }
    std::vector<bool> livePaints;
};

TEST_F(TabSetTest, ASelectionHoldsThePaintingOffWhileItActualises)
{
    auto* set = new LiveRecordingTabSet(window.get(), YString("tabs"), true);
    for (const char* text : {"Synths", "Effects"})
        set->AddTab(MakeTextPainter(YString::FromLatin1(text), TextLayout::SingleLineVCenter),
                    new YControl(window.get(), YString::FromLatin1(text)));
    // Raised by hand so that there is painting to hold off, and so that its return afterwards can
    // be seen.
    window->SetFlag(ControlFlag::WindowLive, true);
    // Drops anything recorded during the setup, which makes the first entry the one from the
    // selection itself. Later entries are not checked, because the window is refreshed once
    // painting is allowed again.
    set->livePaints.clear();
    set->SetSelection(YValueBinding<int32_t>(1), true);
    ASSERT_FALSE(set->livePaints.empty());
    EXPECT_FALSE(set->livePaints.front()) << "the selection's own Actualise paints nothing";
    EXPECT_TRUE(window->TestFlag(ControlFlag::WindowLive)) << "painting comes back afterwards";
    EXPECT_EQ(set->GetSelection(), 1);
}

TEST_F(TabSetTest, ArrowKeysStopAtTheEndsAndANegativeSelectionCountsAsZero)
{
    MakeTabs(3, true);
    int32_t outside = -5;
    tabs->SetSelection(YValueBinding<int32_t>(&outside), false);
    EXPECT_EQ(outside, 0);
    // Set again after binding has clamped it, so the key handler itself meets a negative position.
    // It has to count from 0 and reach 1; counting from -5 would give -4.
    outside = -5;
    EXPECT_EQ(Key(vk::Right), 1);
    EXPECT_EQ(tabs->GetSelection(), 1);
    Key(vk::Right);
    EXPECT_EQ(Key(vk::Right), 1);
    EXPECT_EQ(tabs->GetSelection(), 2);
    Key(vk::Left);
    Key(vk::Left);
    EXPECT_EQ(Key(vk::Left), 1);
    EXPECT_EQ(tabs->GetSelection(), 0);
    EXPECT_EQ(Send(MessageKeyUp, YPoint{0, 0}, 0, vk::Left), 1);
    Pump();
    // Six presses, four changes: 0 to 1, 1 to 2, 2 to 1 and 1 to 0. The third Right and the third
    // Left run into an end, where they are taken but post nothing.
    EXPECT_EQ(events.changes, 4);
}

TEST_F(TabSetTest, FittedTabsEndAtTheRightEdgeByTheirRule)
{
    MakeTabs(3, true);
    // Uneven contents give the proportional rule different boxes to share the width between,
    // before EqualWidths is switched on below.
    SetWidths({30, 50, 20});
    const YRect area = tabs->GetClientArea();
    // Proportional: the spare width is computed with n steps, so the last tab ends m14 further.
    EXPECT_EQ(tabs->GetTabRect(0).x0, area.x0);
    EXPECT_EQ(tabs->GetTabRect(2).x1, area.x1 + 2);
    EXPECT_LT(tabs->GetTabRect(0).x1, tabs->GetTabRect(1).x1);
    // The flags pile up from here on: EqualWidths joins FitAllButtons, and Vertical later joins
    // both. With equal widths the last tab ends exactly at the area's edge, without the 2 extra
    // pixels of the proportional rule.
    tabs->tabFlags |= YTabSet::EqualWidths;
    EXPECT_EQ(tabs->GetTabRect(2).x1, area.x1);
    const YRect first = tabs->GetTabRect(0);
    const YRect second = tabs->GetTabRect(1);
    EXPECT_EQ(second.x0, first.x1 - 2);  // neighbours overlap by m14
    // Stacks the tabs downwards. Neighbours now meet edge to edge instead of overlapping by 2, and
    // the last one ends a pixel below the area.
    tabs->tabFlags |= YTabSet::Vertical;
    EXPECT_EQ(tabs->GetTabRect(0).y0, area.y0);
    EXPECT_EQ(tabs->GetTabRect(0).y1, tabs->GetTabRect(1).y0);
    EXPECT_EQ(tabs->GetTabRect(2).y1, area.y1 + 1);
    EXPECT_FALSE(tabs->leftButton->IsVisible());
    EXPECT_EQ(tabs->GetResizableFlags(), 0);
}

TEST_F(TabSetTest, TheStripScrollsByItsRules)
{
    MakeTabs(1, false);
    tabs->scrollOffset = 40;
    tabs->ScrollToTab(0);
    EXPECT_EQ(tabs->scrollOffset, 0);  // one tab never scrolls

    MakeTabs(4, false);
    EXPECT_TRUE(tabs->leftButton->IsVisible());
    EXPECT_EQ(tabs->GetResizableFlags(), 3);
    const YRect area = tabs->GetClientArea();
    const int32_t areaWidth = area.x1 - area.x0;
    SetWidths({80, 80, 80, 80});  // boxes 88 wide, steps of 86: 346 in all
    tabs->scrollOffset = 0;
    // At offset 0 the last box runs from 258 (three steps of 86) to 346, beyond the 300 wide
    // control, so it has to be scrolled in from the right.
    tabs->ScrollToTab(3);
    EXPECT_EQ(tabs->GetTabRect(3).x1, area.x1);  // a narrower tab sticking out: its right edge at x1
    tabs->ScrollToTab(0);
    EXPECT_EQ(tabs->scrollOffset, 0);
    EXPECT_EQ(tabs->GetTabRect(0).x0, area.x0);

    SetWidths({80, areaWidth + 40, 80, 80});  // wider than the area: its left edge at x0
    tabs->scrollOffset = 0;
    // Tab 1 starts one step of 86 into the strip, so an offset of 86 puts its left edge at the
    // area's. Aligning the right edge instead would hide the beginning of a tab that can't fit
    // anyway.
    tabs->ScrollToTab(1);
    EXPECT_EQ(tabs->GetTabRect(1).x0, area.x0);

    SetWidths({5, 5, 5, 5});  // the strip ends left of x1: pulled back, never below 0
    // The boxes are 13 wide with steps of 11, 46 in all. At offset 30 the strip would end 16 into
    // the area with free space after it, so the offset is drawn back to 0.
    tabs->scrollOffset = 30;
    tabs->ScrollToTab(2);
    EXPECT_EQ(tabs->scrollOffset, 0);
}

TEST_F(TabSetTest, ScrollButtonsFollowTheStrip)
{
    MakeTabs(6, false, false, YPoint{200, 24});
    // Six tabs with their measured widths are more than 200 pixels hold. A scroll button is
    // enabled while the strip goes on past its side, so at the start just the right one is.
    tabs->ScrollToTab(0);
    tabs->UpdateScrollButtons();
    EXPECT_FALSE(tabs->leftButton->TestFlag(ControlFlag::Enabled));
    EXPECT_TRUE(tabs->rightButton->TestFlag(ControlFlag::Enabled));
    ControlEventArgs click;
    // Runs the click handler at once, without a press on the button or a Pump, so the offset can
    // be read on the next line.
    tabs->rightButton->ClickEvent.ExecuteImmediately(click);
    EXPECT_GT(tabs->scrollOffset, 0);
    tabs->ScrollToTab(5);
    tabs->UpdateScrollButtons();
    EXPECT_TRUE(tabs->leftButton->TestFlag(ControlFlag::Enabled));
    EXPECT_FALSE(tabs->rightButton->TestFlag(ControlFlag::Enabled));
    // The offset at the far end, where the right button is off; a click on the left one has to
    // bring it below this.
    const int32_t end = tabs->scrollOffset;
    tabs->leftButton->ClickEvent.ExecuteImmediately(click);
    EXPECT_LT(tabs->scrollOffset, end);
}

TEST_F(TabSetTest, DraggingWithADisplayOrderMovesTheTab)
{
    struct Case {
        std::vector<int32_t> path;
        std::vector<std::pair<int32_t, int32_t>> moves;
    };
    // Both paths drag tab 0 to the last place. Jumping there directly makes one move, {0, 1, 2} to
    // {1, 2, 0}; passing over the middle tab makes two, with {1, 0, 2} in between. The final order
    // is the same, but each step is reported.
    const Case cases[] = {{{2}, {{0, 2}}}, {{1, 2}, {{0, 1}, {1, 2}}}};
    for (const Case& c : cases) {
        MakeTabs(3, true);
        SetWidths({40, 40, 40});
        std::vector<int32_t> order{0, 1, 2};
        tabs->SetDisplayOrder(&order);
        events.moves.clear();
        // The points are worked out before the press. The equal widths keep the rectangles in
        // place while tabs change positions, so the points stay valid during the drag.
        std::vector<YPoint> targets;
        for (int32_t p : c.path)
            targets.push_back(Middle(p));
        Send(MessageLeftDown, Middle(0), 0x01);
        for (const YPoint& at : targets)
            Send(MessagePointerMove, at, 0x01);
        EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 0}));
        EXPECT_EQ(events.moves, c.moves);
        // The selection is a display position, so it has to travel with the dragged tab from 0 to
        // 2 to keep the same tab selected; dragSource moves along for the next step.
        EXPECT_EQ(tabs->GetSelection(), 2);
        EXPECT_EQ(tabs->dragSource, 2);
        Send(MessageLeftUp, Middle(2));
        EXPECT_EQ(tabs->dragSource, -1);
        // The tab set doesn't own the order, and this vector ends with the loop round, so it is
        // detached first.
        tabs->SetDisplayOrder(nullptr);
        delete tabs;
    }
}

TEST_F(TabSetTest, TheTabWindowRectFollowsTheDisplayOrderAndIsEmptyWhenNotShown)
{
    MakeTabs(3, true);
    SetWidths({40, 40, 40});
    // Moved off the window's corner so that control and window coordinates differ; otherwise a
    // rectangle without the origin added would pass unnoticed.
    tabs->SetPosition(YPoint{30, 50});
    // The rectangle is empty unless the set is shown along its whole parent chain, so the window
    // has to be up before anything is compared.
    window->ShowWindow();
    const YPoint origin = tabs->GetWindowOrigin();
    ASSERT_NE(origin, (YPoint{0, 0}));
    auto inWindow = [&](int32_t position) {
        const YRect r = tabs->GetTabRect(position);
        return YRect{r.x0 + origin.x, r.y0 + origin.y, r.x1 + origin.x, r.y1 + origin.y};
    };
    YTabItem* last = tabs->GetTabAt(2);
    EXPECT_EQ(tabs->GetTabWindowRect(last), inWindow(2));
    // The same record is looked up throughout. This order shows tab 2 at position 0, so its
    // rectangle is now the first one.
    std::vector<int32_t> order{2, 0, 1};
    tabs->SetDisplayOrder(&order);
    EXPECT_EQ(tabs->GetTabWindowRect(last), inWindow(0));
    tabs->SetDisplayOrder(nullptr);

    // A record that was never added to the set; it gives the empty rectangle, as null does,
    // instead of the place of some other tab.
    YTabItem stranger(MakeTextPainter("Other", TextLayout::SingleLineVCenter), nullptr);
    EXPECT_EQ(tabs->GetTabWindowRect(&stranger), NoRect);
    EXPECT_EQ(tabs->GetTabWindowRect(nullptr), NoRect);
    tabs->SetVisible(false);
    EXPECT_EQ(tabs->GetTabWindowRect(last), NoRect);
    tabs->SetVisible(true);
    tabs->SetSize(YPoint{0, 24});
    EXPECT_EQ(tabs->GetTabWindowRect(last), NoRect);
}

TEST_F(TabSetTest, AMoveWithoutButtonsEndsADragAndNoOrderOnlySelects)
{
    MakeTabs(3, true);
    SetWidths({40, 40, 40});
    Send(MessageLeftDown, Middle(0), 0x01);
    // The press has selected tab 0. Without an order the move leaves the selection alone, and just
    // hotTab follows the pointer.
    Send(MessagePointerMove, Middle(2), 0x01);  // no display order: nothing moves
    EXPECT_TRUE(events.moves.empty());
    EXPECT_EQ(tabs->GetSelection(), 0);
    EXPECT_EQ(tabs->hotTab, 2);

    std::vector<int32_t> order{0, 1, 2};
    tabs->SetDisplayOrder(&order);
    Send(MessageLeftDown, Middle(0), 0x01);
    // Key state 0 means that no button is down any more. The drag has to end before the target is
    // looked at, or the order would change although the pointer is merely passing over tab 1.
    Send(MessagePointerMove, Middle(1), 0);  // released elsewhere: the drag ends
    EXPECT_EQ(tabs->dragSource, -1);
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2}));
    StyleCursor* cursor = nullptr;
    EXPECT_EQ(tabs->GetCursorAt(Middle(0), cursor), StdCursor::Move);  // "move" over the selected tab
    EXPECT_EQ(tabs->GetCursorAt(Middle(1), cursor), StdCursor::Link);
    tabs->SetDisplayOrder(nullptr);
}

TEST_F(TabSetTest, APageInItsOwnWindowIsRaisedInsteadOfSelected)
{
    MakeTabs(3, true, true);
    tabs->tabFlags |= YTabSet::PagesInWindows;
    Send(MessageLeftDown, Middle(1), 0x11);  // Ctrl + click: the page gets its own window
    YTabItem* second = tabs->GetTabAt(1);
    ASSERT_EQ(second->detached.control, pages[1]);
    EXPECT_TRUE(pages[1]->IsWindow());
    EXPECT_EQ(tabs->GetSelection(), 0);
    // Selecting a tab whose page is out leaves the selection at 0 and posts nothing, even with
    // notify. The plain click below follows the same rule.
    tabs->SetSelection(YValueBinding<int32_t>(1), true);
    EXPECT_EQ(tabs->GetSelection(), 0);
    Send(MessageLeftDown, Middle(1), 0x01);
    EXPECT_EQ(tabs->GetSelection(), 0);
    Pump();
    EXPECT_EQ(events.changes, 0);
    Send(MessageLeftDown, Middle(1), 0x11);  // a second Ctrl + click puts it back
    EXPECT_EQ(second->detached.control, nullptr);
    EXPECT_EQ(pages[1]->GetParent(), window.get());
    EXPECT_FALSE(pages[1]->IsVisible());  // not the selected tab
    EXPECT_TRUE(tabs->IsFocused()) << "the focus went nowhere when the page came back";
    // The complement is worked out as an int, so it is cast back to the width of the flags.
    // Without this flag no page can be taken out, whatever the tab holds.
    tabs->tabFlags &= uint8_t(~YTabSet::PagesInWindows);
    EXPECT_FALSE(tabs->ShowTabInWindow(1));
}

TEST_F(TabSetTest, ASelectionLeavesTheWindowsSizeUnlessTheWindowFollowsItsContent)
{
    MakeTabs(2, true, true);
    window->Refresh();
    const YPoint minimal = window->GetMinimalSize();
    // Larger than the minimum in both directions, so a selection that refitted the window to its
    // content would show up as a changed size.
    const YPoint given{minimal.x + 120, minimal.y + 90};
    window->SetSize(given.x, given.y);
    tabs->SetSelection(YValueBinding<int32_t>(1), true);
    EXPECT_EQ(window->GetSize(), given);
    tabs->SetSelection(YValueBinding<int32_t>(0), true);
    EXPECT_EQ(window->GetSize(), given);
    // A window whose height is its minimum takes the measure of the page it now shows.
    window->SetFlag(ControlFlag::HeightIsMinimal, true);
    tabs->SetSelection(YValueBinding<int32_t>(1), true);
    EXPECT_EQ(window->GetSize().y, window->GetMinimalSize().y);
}

TEST_F(TabSetTest, ClosingTheWindowTakesADetachedPageBack)
{
    MakeTabs(2, true, true);
    tabs->tabFlags |= YTabSet::PagesInWindows;
    ASSERT_TRUE(tabs->ShowTabInWindow(1));
    ASSERT_TRUE(pages[1]->IsWindow());
    // Pages come back before the native window goes, so none is left in a window of its own.
    tabs->DestroyNativeWindow();
    EXPECT_EQ(tabs->GetTabAt(1)->detached.control, nullptr);
    EXPECT_EQ(pages[1]->GetParent(), window.get());
    // The page's own window closed (its close button): the page is back and the tab set has the
    // focus that went nowhere.
    ASSERT_TRUE(tabs->ShowTabInWindow(1));
    pages[1]->OnClosed();
    Pump();
    EXPECT_EQ(tabs->GetTabAt(1)->detached.control, nullptr);
    EXPECT_EQ(pages[1]->GetParent(), window.get());
    EXPECT_TRUE(tabs->IsFocused());
    ASSERT_TRUE(tabs->ShowTabInWindow(1));
    // Destroys the set while a page is still out. Afterwards tabs and pages point to deleted
    // controls, so nothing may use them after this step.
    window.reset();  // the tab records put the page back while the tree goes
}

TEST_F(TabSetTest, TheTabMenuSelectsAndPostsEvenForTheSelectedTab)
{
    MakeTabs(3, false);
    Send(MessageRightUp, YPoint{0, 0});  // anywhere, even between tabs
    auto* menu = dynamic_cast<PopupMenu*>(module->popupWindow);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetCount(), 3);
    EXPECT_EQ(menu->GetItems()->At(2)->id, 2);
    PopupChoiceArgs choice;
    choice.value = 0;
    // Position 0 is selected already, yet a choice from the menu posts on-change. SetSelection
    // with an equal constant, by contrast, posts nothing.
    menu->choiceEvent.ExecuteImmediately(choice);  // the selected tab
    Pump();
    EXPECT_EQ(events.changes, 1);
    choice.value = 2;
    menu->choiceEvent.ExecuteImmediately(choice);
    EXPECT_EQ(tabs->GetSelection(), 2);
    Pump();
    EXPECT_EQ(events.changes, 2);
}

TEST_F(TabSetTest, EnableSwitchesFlipTheirFlagAndPost)
{
    MakeTabs(2, true);
    bool enabled = true;
    // The switch is bound to this variable, and the layout that follows creates its button. Tab 0
    // has no flag and therefore gets no button.
    tabs->GetTabAt(1)->enableFlag = &enabled;
    LayOutTabs();
    YButton* button = tabs->GetTabAt(1)->enableButton;
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->IsVisible());
    EXPECT_TRUE(button->IsOn());
    EXPECT_EQ(tabs->GetTabAt(0)->enableButton, nullptr);
    // A double click on the tab flips the outside variable itself, and the button follows it. The
    // event waits for Pump and carries position 1; the double click on tab 0 adds none.
    Send(MessageLeftDoubleClick, Middle(1), 0x01);
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(button->IsOn());
    Send(MessageLeftDoubleClick, Middle(0), 0x01);  // no flag: a plain click
    EXPECT_EQ(tabs->GetSelection(), 0);
    Pump();
    EXPECT_EQ(events.enabled, (std::vector<int32_t>{1}));
}

namespace {

// Keeps the content rectangle of each tab it paints.
class RecordingTabSet : public YTabSet {
public:
    using YTabSet::YTabSet;
    // Paint hands the content rectangle to this virtual method, so overriding it reveals the
    // rectangle without examining pixels. The base call keeps the painting as it is.
    void PaintTab(YDrawer& drawer, int32_t position, const YRect& rect, uint8_t drawState) override
    {
        painted[position] = rect;
        YTabSet::PaintTab(drawer, position, rect, drawState);
    }
    std::map<int32_t, YRect> painted;
};

}  // namespace

// A tab's text ends before its enable switch, which sits at the tab's right end (the text was
// painted over it); a tab without a switch keeps the space after its content only.
TEST_F(TabSetTest, ATabsContentEndsBeforeItsEnableSwitch)
{
    auto* set = new RecordingTabSet(window.get(), YString("tabs"), true);
    // MakeTabs would build a plain YTabSet, so the recording one is created here and stored in the
    // fixture's pointer, which LayOutTabs works on.
    tabs = set;
    tabs->SetSize(YPoint{300, 24});
    for (const char* name : {"Amp", "Eq"})
        tabs->AddTab(MakeTextPainter(YString::FromLatin1(name), TextLayout::SingleLineVCenter), nullptr);
    bool on = true;
    tabs->GetTabAt(0)->enableFlag = &on;
    LayOutTabs();
    YBitmap target(300, 24);
    YDrawerToYBitmap drawer(&target);
    tabs->Paint(drawer);
    const YControl* container = tabs->GetTabAt(0)->container;
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(set->painted.size(), 2u);
    EXPECT_LT(set->painted[0].x1, container->GetPosition().x);
    EXPECT_GT(set->painted[0].x1, set->painted[0].x0);
    // The 4 is TabSetRightSize from SetUp: without a switch, the content reaches up to that space
    // before the box's right edge.
    EXPECT_EQ(set->painted[1].x1, tabs->GetTabRect(1).x1 - 4);
}

TEST_F(TabSetTest, TheSelectedPageTakesTheKeysItHasShortcutsFor)
{
    MakeTabs(2, true, true);
    int32_t ran = 0;
    ControlShortcut shortcut;
    shortcut.key = vk::A;
    shortcut.handler = [&ran](YControl&) { ++ran; };
    pages[1]->AddShortcut(shortcut);
    // Calls the tab set's filter directly with no target control; a result of 0 lets the message
    // go on, 1 means it was taken.
    auto filter = [this](int32_t type, int32_t key) {
        ControlMessage message = MakeControlMessage(window.get(), type, 0, 0, 0, key);
        return tabs->PreFilter(nullptr, message);
    };
    EXPECT_EQ(filter(MessageKeyDown, vk::A), 0);  // the selected page has no shortcut
    tabs->SetSelection(YValueBinding<int32_t>(1), false);
    EXPECT_EQ(filter(MessageKeyDown, vk::A), 1);
    EXPECT_EQ(ran, 1);
    // The key up is taken because the page has a shortcut for that key, but it doesn't run the
    // shortcut again: ran is still 1 at the end.
    EXPECT_EQ(filter(MessageKeyUp, vk::A), 1);
    EXPECT_EQ(filter(MessageKeyDown, vk::Delete), 0);
    EXPECT_EQ(filter(MessageLeftDown, 0), 0);
    EXPECT_EQ(ran, 1);
}

TEST_F(TabSetTest, TheStateKeepsTheSelectedPosition)
{
    MakeTabs(3, true);
    tabs->SetSelection(YValueBinding<int32_t>(2), false);
    YElement saved;
    EXPECT_TRUE(tabs->SaveWindowState(saved));
    ASSERT_TRUE(saved.HasAttribute(YKey("selected")));
    // GetAttribute takes no key and reads the attribute that HasAttribute has just found, so the
    // check above has to come first.
    EXPECT_EQ(saved.GetAttribute().ToInt(), 2);
    struct Case {
        const char* value;
        int32_t selected;
    };
    // With three tabs, a stored 9 is clamped to 2 and -3 to 0, so a state saved with other tabs
    // still gives a valid position.
    for (const Case& c : {Case{"1", 1}, Case{"9", 2}, Case{"-3", 0}}) {
        YElement state;
        state.SetAttribute(YKey("selected"), YVariant(YString::FromLatin1(c.value)));
        tabs->LoadWindowState(state);
        EXPECT_EQ(tabs->GetSelection(), c.selected) << c.value;
    }
    YElement empty;
    tabs->LoadWindowState(empty);
    EXPECT_EQ(tabs->GetSelection(), 0);
    Pump();
    EXPECT_EQ(events.changes, 0);
}

TEST(TabSetNodes, ItemsBecomeTabs)
{
    // Built from nodes rather than by the fixture. The registry and the style are declared before
    // the window, so they outlive it when the locals are destroyed in reverse order.
    controltree::TestRegistry registry;
    TestStyle style;
    auto window = controltree::BuildWindow("<w><vertical><tabset id=\"t\" fitallbuttons=\"1\"><items>"
                                           "<item text=\"One\"/><item text=\"Two\"/></items></tabset></vertical></w>",
                                           style);
    auto* tabs = dynamic_cast<YTabSet*>(window->FindById(YString("t")));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->Kind(), ControlKind::TabSet);
    EXPECT_NE(tabs->tabFlags & YTabSet::FitAllButtons, 0);
    ASSERT_EQ(tabs->GetTabCount(), 2);
    EXPECT_EQ(tabs->GetTabAt(1)->content.GetText(), YString("Two"));
    EXPECT_EQ(tabs->GetOwnerLayout(), window->GetLayouts()[0]);
    YElement help;
    tabs->BuildHelpText(help);
    EXPECT_EQ(help.CountDescendants(YString("controlitem")), 4);
}

}  // namespace
