/*
 * Checks the step sequencer's toggle and the order of the events that an edit raises. The tests
 * press through Toggle, which hands the fixture's owning pointer to the toggle function and
 * connects the log to each new window's change event. After a press, held and the returned pointer
 * tell whether a window is open; the edit test instead reads the log and the generator.
 */
#include "audio/editor/StepSequencerWindow.h"

#include <gtest/gtest.h>

#include "audio/editor/ToolWindowTestHelpers.h"

namespace {

class StepSequencerWindowTest : public tooltest::ToolWindowTest {
protected:
    void TearDown() override
    {
        // The window is bound to the generator, which the base class releases, so it has to go
        // first.
        held.reset();
        ToolWindowTest::TearDown();
    }
    StepSequencerWindow* Toggle()
    {
        return ToggleStepSequencerWindow(held, *editor, *generator, [this](YControl& w) {
            w.OnChangeEvent.Connect(&log, &tooltest::EventLog::OnChange);
        });
    }

    std::unique_ptr<StepSequencerWindow> held;
    tooltest::EventLog log;
};

TEST_F(StepSequencerWindowTest, IsATopLevelWindowOfTheEditorBoundToTheGeneratorSteps)
{
    StepSequencerWindow* shown = Toggle();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetId().ToUTF8StdString(), "SignalGenerator_StepSequencer");
    EXPECT_EQ(shown->GetWindow(), shown);
    EXPECT_TRUE(shown->IsShownInTree(true));
    EXPECT_EQ(shown->graph.values, generator->Edited.Item);
    EXPECT_EQ(shown->graph.count, &generator->StepItemCount);
    EXPECT_EQ(shown->graph.generator, generator.get());
}

TEST_F(StepSequencerWindowTest, PressesOpenCloseAndOpenANewInstance)
{
    StepSequencerWindow* first = Toggle();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(held.get(), first);
    EXPECT_EQ(Toggle(), nullptr);
    EXPECT_EQ(held, nullptr);
    // The first window is deleted by now and its address may be used again, so the pointers are
    // not compared.
    StepSequencerWindow* third = Toggle();
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(third->IsShownInTree(true));
}

TEST_F(StepSequencerWindowTest, AHiddenOrEmptyWindowIsReplacedAndACollapsedOneStillCloses)
{
    struct Case {
        const char* what;
        void (*change)(StepSequencerWindow&);
        bool closes;
    } cases[] = {
        {"hidden", [](StepSequencerWindow& w) { w.HideWindow(); }, false},
        {"no width", [](StepSequencerWindow& w) { w.SetSize(LayoutAxis::X, 0); }, false},
        {"collapsed", [](StepSequencerWindow& w) { w.ToggleCollapsed(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from an empty slot: the fresh window of the "hidden" case would otherwise still
        // be shown, and the next press would close it and return null.
        held.reset();
        ASSERT_NE(Toggle(), nullptr);
        c.change(*held);
        if (c.closes) {
            EXPECT_EQ(Toggle(), nullptr);
            EXPECT_EQ(held, nullptr);
        } else {
            StepSequencerWindow* fresh = Toggle();
            ASSERT_NE(fresh, nullptr);
            EXPECT_TRUE(fresh->IsShownInTree(true));
            EXPECT_TRUE(HasUsableWindowSize(*fresh));
        }
    }
}

TEST_F(StepSequencerWindowTest, AStepEditRunsTheGeneratorHandlersBeforeTheWindowsChangeEvent)
{
    Toggle();
    struct Order : YEventReceiver {
        tooltest::EventLog* log = nullptr;
        std::vector<int32_t> changesSeen;  // the change count when each step event ran
        void OnStep(EnvelopeChangeArgs&) { changesSeen.push_back(log->changes); }
    } order;
    order.log = &log;
    generator->IndexedEvents[0].Connect(&order, &Order::OnStep);
    generator->Edited.Item[2] = 0.5;
    held->Apply();
    EXPECT_EQ(log.changes, 1);
    // One step event arrives per step, though only step 2 was edited; a recorded 0 means the
    // window's change event had not yet run.
    ASSERT_EQ(int32_t(order.changesSeen.size()), generator->StepItemCount);
    for (int32_t seen : order.changesSeen)
        EXPECT_EQ(seen, 0);
    EXPECT_EQ(generator->Working.Item[2], 0.5);
}

}  // namespace
