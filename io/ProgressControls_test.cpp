// The silent progress sink and the shared progress record.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Upward.h"
#include "io/ProgressControls.h"
#include "io/ProgressState.h"

namespace {

std::vector<std::string>& Logged()
{
    static std::vector<std::string> lines;
    return lines;
}

void RecordLine(const YString& text)
{
    Logged().push_back(text.ToUTF8StdString());
}

class SilentProgress : public ::testing::Test {
protected:
    void SetUp() override
    {
        Logged().clear();
        BindLogSink(&RecordLine);
    }
    void TearDown() override { BindLogSink(nullptr); }
};

}  // namespace

TEST_F(SilentProgress, LogsEachNewTextOnceAndNeverCancels)
{
    SilentProgressControls sink;
    ProgressControls& progress = sink;
    EXPECT_TRUE(progress.HasWindow());
    EXPECT_TRUE(progress.HasBar());
    EXPECT_TRUE(progress.HasLabel());
    EXPECT_EQ(progress.GetProgressOwner(), static_cast<ProgressOwner*>(&sink));

    progress.SetTimedCaption(YString("Extracting a"), false);
    progress.SetTimedCaption(YString("Extracting a"), true);  // the same text again: not logged
    progress.SetTimedCaption(YString("Extracting b"), false);
    progress.SetStage(YString("Stage one"), 0, 10, 3, 0, false);
    progress.SetStageText(YString("Stage one"), 0, false);
    progress.SetStageText(YString("Stage two"), 1, false);
    progress.SetTimedCaption(YString(), false);  // an empty text is not a log line
    EXPECT_EQ(Logged(), (std::vector<std::string>{"Extracting a", "Extracting b", "Stage one", "Stage two"}));
    EXPECT_EQ(sink.GetCaption(), YString());
    EXPECT_EQ(sink.GetStageText(1), YString("Stage two"));

    // Values are clamped to the stage's range; later stages go back to their minimum.
    progress.SetStage(YString("Files"), 0, 4, 0, 1, false);
    progress.SetStageValue(19, 0, false);
    EXPECT_DOUBLE_EQ(sink.GetStageValue(0), 10);
    EXPECT_DOUBLE_EQ(sink.GetStageValue(1), 0);
    progress.AddStageValue(-20, 0, false);
    EXPECT_DOUBLE_EQ(sink.GetStageValue(0), 0);
    progress.SetStage(YString("Files"), 0, 4, 0, 1, false);
    progress.TaskFinished();
    progress.TaskFinished();
    EXPECT_DOUBLE_EQ(sink.GetStageValue(1), 2);  // the current stage counts the tasks
    EXPECT_EQ(sink.GetFinishedTasks(), 2);
    progress.SetStageValue(0.5, 99, true);  // no such stage: accepted, ignored

    progress.SetBarRange(0, 100);
    progress.SetBarValue(40, false);
    progress.AddBarValue(100, true);
    EXPECT_DOUBLE_EQ(sink.GetBarValue(), 100);
}

// A bar and label alone, as a view shows them on its own timer: the stages change nothing, a
// finished task advances the bar, and each change is taken once.
TEST_F(SilentProgress, WithoutAWindowTasksCountOnTheBarAndEachChangeIsTakenOnce)
{
    struct Unlogged : SilentProgressControls {
        Unlogged() : SilentProgressControls(Controls::BarAndLabel) {}
        bool LogsCaptions() override { return false; }
    };
    SilentProgressControls sink(SilentProgressControls::Controls::BarAndLabel);
    ProgressControls& progress = sink;
    EXPECT_FALSE(progress.HasWindow());
    EXPECT_EQ(sink.TakeChanges().barChanged, false);

    progress.SetStage(YString("Stage one"), 0, 10, 3, 0, false);
    progress.SetStageText(YString("Stage two"), 1, false);
    progress.AddStageValue(2, 0, false);
    EXPECT_EQ(sink.GetStageText(0), YString());
    EXPECT_DOUBLE_EQ(sink.GetStageValue(0), 0);

    progress.SetTimedCaption(YString("Installing a"), false);
    progress.SetBarRange(0, 3);
    progress.SetBarValue(1, false);
    SilentProgressControls::Changes changes = sink.TakeChanges();
    EXPECT_TRUE(changes.captionChanged);
    EXPECT_EQ(changes.caption, YString("Installing a"));
    EXPECT_TRUE(changes.barChanged);
    EXPECT_DOUBLE_EQ(changes.maximum, 3);
    EXPECT_DOUBLE_EQ(changes.value, 1);
    changes = sink.TakeChanges();
    EXPECT_FALSE(changes.captionChanged);
    EXPECT_FALSE(changes.barChanged);

    // The same caption again is a change to show, though not a new log line.
    progress.SetTimedCaption(YString("Installing a"), false);
    progress.TaskFinished();
    progress.TaskFinished();
    progress.TaskFinished();  // the bar stops at its maximum
    changes = sink.TakeChanges();
    EXPECT_TRUE(changes.captionChanged);
    EXPECT_TRUE(changes.barChanged);
    EXPECT_DOUBLE_EQ(changes.value, 3);
    EXPECT_EQ(sink.GetFinishedTasks(), 3);
    EXPECT_EQ(Logged(), (std::vector<std::string>{"Installing a"}));

    // A sink that does not log its captions still keeps them for the view.
    Unlogged unlogged;
    unlogged.SetTimedCaption(YString("Installing b"), false);
    EXPECT_EQ(unlogged.TakeChanges().caption, YString("Installing b"));
    EXPECT_EQ(Logged(), (std::vector<std::string>{"Installing a"}));
}

TEST(ProgressStateRecord, OneSharedRecord)
{
    ProgressState& state = GetProgressState();
    EXPECT_EQ(&state, &GetProgressState());
    ScopedLock hold(state.ProgressLock);
    ScopedLock again(state.ProgressLock);  // recursive
    state.AbortRequested = false;
    EXPECT_GE(state.SliceEnd, state.SliceStart);
}
