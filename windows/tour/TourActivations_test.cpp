// The activations the application's tour targets build on, and the caption-panel lookup.

#include "windows/tour/TourActivations.h"

#include <gtest/gtest.h>

#include "controls/WindowTestSupport.h"
#include "controls/lists/YTabSet.h"

namespace {

// Fixture with a fresh 400 by 300 window for each test. window is its only owning pointer; the tab
// items it collects are raw pointers that it never deletes.
class TourActivationTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window = NewWindow("main", YPoint{400, 300});
    }
    void TearDown() override
    {
        // The window is destroyed while the base fixture is still set up, the reverse of the order
        // in SetUp.
        window.reset();
        WindowTest::TearDown();
    }
    // Appends to items, so items[i] is the tab at index i only if a test calls this once. No tab
    // is selected here: the tests rely on the first one being selected already.
    YTabSet* MakeTabs()
    {
        auto* tabs = new YTabSet(window.get(), YString("tabs"), true);
        for (const char* text : {"One", "Two", "Three"})
            items.push_back(
                tabs->AddTab(MakeTextPainter(YString::FromLatin1(text), TextLayout::SingleLineVCenter), nullptr));
        return tabs;
    }

    std::unique_ptr<YControl> window;
    std::vector<YTabItem*> items;
};

TEST_F(TourActivationTest, ATabIsRememberedOnlyWhenItsSelectionReallyChanged)
{
    YTabSet* tabs = MakeTabs();
    // Never added to the tab set, so selecting it must fail and leave nothing remembered.
    YTabItem stranger(MakeTextPainter("Other", TextLayout::SingleLineVCenter), nullptr);
    TabActivation activation;
    EXPECT_FALSE(activation.Select(*tabs, &stranger));
    EXPECT_FALSE(activation.Select(*tabs, items[0]));  // selected already
    EXPECT_EQ(activation.GetTabSet(), nullptr);
    // Moves the selection from 0 to 2 and remembers 0. The later move to 1 must not replace that,
    // so Restore ends at 0 and not at 2.
    EXPECT_TRUE(activation.Select(*tabs, items[2]));
    EXPECT_EQ(tabs->GetSelection(), 2);
    // A second change while one is remembered changes the tab but is not reported again.
    EXPECT_FALSE(activation.Select(*tabs, items[1]));
    EXPECT_EQ(tabs->GetSelection(), 1);
    activation.Restore();
    EXPECT_EQ(tabs->GetSelection(), 0);
    EXPECT_EQ(activation.GetTabSet(), nullptr);
    // Restoring again, or after the user went back himself, changes nothing.
    tabs->SetSelection(YValueBinding<int32_t>(2), false);
    activation.Restore();
    EXPECT_EQ(tabs->GetSelection(), 2);
}

TEST_F(TourActivationTest, AnExpandedContainerIsCollapsedAgainOnlyWhileItExists)
{
    auto* container = new YControl(window.get(), YString("container"));
    container->ToggleCollapsed();
    ASSERT_TRUE(container->IsCollapsed());
    ExpandActivation activation;
    EXPECT_TRUE(activation.Expand(*container));
    EXPECT_FALSE(container->IsCollapsed());
    // Already expanded, so there is nothing to report, yet the first call stays remembered and
    // Collapse still acts on it.
    EXPECT_FALSE(activation.Expand(*container));
    activation.Collapse(*window);
    EXPECT_TRUE(container->IsCollapsed());
    EXPECT_EQ(activation.GetContainer(), nullptr);

    EXPECT_TRUE(activation.Expand(*container));
    // Deleted while the activation remembers it, so Collapse must notice this without using the
    // dead container.
    delete container;
    activation.Collapse(*window);  // gone: only forgotten
    EXPECT_EQ(activation.GetContainer(), nullptr);
}

TEST_F(TourActivationTest, FindInCaptionPanelLooksOnlyInTheFirstCaptionPanel)
{
    EXPECT_EQ(FindInCaptionPanel(*window, YString("Tour")), nullptr);
    // Has the wanted name but lies outside the caption panels, and is created first so that a
    // search of the whole window would meet it.
    auto* other = new YControl(window.get(), YString("Tour"));
    auto* panel = new YControl(window.get(), YString("captionpanel"));
    auto* group = new YControl(panel, YString("group"));
    auto* tourButton = new YControl(group, YString("TOUR"));
    // Its name differs from the first panel's only in case, so both match and the order decides.
    auto* second = new YControl(window.get(), YString("CaptionPanel"));
    new YControl(second, YString("Help"));
    EXPECT_EQ(FindInCaptionPanel(*window, YString("tour")), tourButton);
    EXPECT_EQ(FindInCaptionPanel(*window, YString("CaptionPanel")), panel);
    EXPECT_EQ(FindInCaptionPanel(*window, YString("Help")), nullptr);
    EXPECT_NE(FindInCaptionPanel(*window, YString("tour")), other);
}

}  // namespace
