// The main window's guided tour on the tour engine: its steps, its start, a restart while it
// runs, and the tab it began on selected again at its end.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ui/MainWindowControls.h"
#include "app/ui/MainWindowTestSupport.h"
#include "controls/lists/YTabSet.h"
#include "windows/tour/YTour.h"

namespace {

const char* const Definition = R"xml(<root>
  <category name="Synths" columns="3"><item name="Basalt"/><item name="Cobalt"/></category>
</root>)xml";

class MainWindowTourTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        savedSilent = SilentRun.load();
        SilentRun = false;
        manager->clock.now = [this] { return now; };
    }
    void TearDown() override
    {
        SilentRun = savedSilent;
        MainWindowTest::TearDown();
    }
    // Next until the tour ends; the titles of the steps shown.
    std::vector<std::string> WalkToTheEnd()
    {
        std::vector<std::string> shown;
        for (int guard = 0; guard < 20 && window->tour->IsRunning(); ++guard) {
            shown.push_back(U(window->tour->GetSteps()[size_t(window->tour->GetCurrent())]->title));
            window->tour->OnNext();
            Pump();
        }
        return shown;
    }
    int64_t TourVersion()
    {
        const AttributeNode* stored = manager->packageSettings.FindAttribute(YKey("TourVersion"));
        return stored != nullptr ? stored->value.ToInt64() : -1;
    }

    int64_t now = 10000;
    bool savedSilent = false;
};

TEST_F(MainWindowTourTest, TheDueTickStartsTheTourOfTwelveStepsAndMarksItShown)
{
    BuildFrom(Definition);
    manager->packageSettings.SetAttribute(YKey("TourVersion"), YVariant(int32_t(0)));
    now = window->tourDueTime;
    window->TourTick();
    ASSERT_NE(window->tour, nullptr);
    EXPECT_TRUE(window->tour->IsRunning());
    EXPECT_EQ(window->tour->GetCurrent(), 0);
    EXPECT_FALSE(window->tourPending);
    EXPECT_EQ(TourVersion(), 1);

    std::vector<std::string> titles;
    for (const auto& step : window->tour->GetSteps())
        titles.push_back(U(step->title));
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Welcome to " + U(EditionProductName), "Sign in", "Plugins", "Search",
                                        "Selection", "Install / Change", "Plugin formats", "Updates", "Application",
                                        "Offline installation", "Progress & close", "Size, help & tour"}));
    // Steps whose controls do not exist (no caption panel here) are skipped; the action row's and
    // the settings steps find their controls.
    EXPECT_EQ(WalkToTheEnd(), (std::vector<std::string>{"Welcome to " + U(EditionProductName), "Plugins", "Search",
                                                        "Selection", "Install / Change", "Plugin formats", "Updates",
                                                        "Application", "Offline installation", "Progress & close"}));
}

TEST_F(MainWindowTourTest, NoTourWhileASelfUpdateIsPending)
{
    BuildFrom(Definition);
    manager->upToDate = false;
    window->StartTour(0);
    EXPECT_EQ(window->tour, nullptr);
    EXPECT_FALSE(window->tourPending);
    EXPECT_EQ(TourVersion(), -1);
}

// Tour pressed while the tour runs: the running one is deleted (its changes undone) and a new
// one starts at its first step.
TEST_F(MainWindowTourTest, StartingARunningTourAgainBeginsANewOneAtTheFirstStep)
{
    BuildFrom(Definition);
    window->StartTour(0);
    ASSERT_NE(window->tour, nullptr);
    // A mark on the first tour: its extra step.
    window->tour->AddStep(YString("Extra"), YString());
    window->tour->GoToStep(6, 1);
    Pump();
    ASSERT_EQ(U(window->tour->GetSteps()[size_t(window->tour->GetCurrent())]->title), "Plugin formats");
    EXPECT_EQ(window->tabSet->GetSelection(), 1);

    window->StartTour(0);
    ASSERT_NE(window->tour, nullptr);
    EXPECT_EQ(window->tour->GetSteps().size(), 12u);
    EXPECT_TRUE(window->tour->IsRunning());
    EXPECT_EQ(window->tour->GetCurrent(), 0);
    EXPECT_EQ(window->tabSet->GetSelection(), 0) << "the first tour's tab change was undone";
}

// The tour ends on the tab it began on, whichever that was.
TEST_F(MainWindowTourTest, TheTourEndsOnTheTabItBeganOn)
{
    BuildFrom(Definition);
    for (const int32_t began : {1, 0}) {
        SCOPED_TRACE(began);
        window->SelectTab(began);
        Pump();
        window->StartTour(0);
        ASSERT_NE(window->tour, nullptr);
        const std::vector<std::string> shown = WalkToTheEnd();
        EXPECT_NE(std::find(shown.begin(), shown.end(), "Plugin formats"), shown.end());
        EXPECT_FALSE(window->tour->IsRunning());
        EXPECT_EQ(window->tabSet->GetSelection(), began);
    }
}

}  // namespace
