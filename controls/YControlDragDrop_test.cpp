/*
 * Drives drags and shell file drops through routed mouse messages and checks the calls that
 * recording controls log. The drag tests start from a left press on the source followed by
 * StartDragDrop, since the later moves, presses and releases only count as part of a drag once
 * that has run. The file tests place the mouse first and then hand paths to a window, because the
 * receiver is found from the mouse position. Both fixtures build a nested control tree, so
 * forwarding to parents and conversion of points can be observed.
 */
#include <gtest/gtest.h>

#include "controls/RoutingTestHelpers.h"
#include "controls/YControl.h"

namespace {

class DragTest : public RoutingTest {
protected:
    void SetUp() override
    {
        RoutingTest::SetUp();
        window = MakeWindow();
        source = AddChild(window, "source", 0, 0, 40, 40);
        panel = AddChild(window, "panel", 100, 0, 80, 80);
        // Relative to the panel, so in window coordinates the target covers 110 to 150 across and
        // 10 to 50 down. A release at (125, 20) therefore hits the target, not the panel.
        target = AddChild(panel, "target", 10, 10, 40, 40);
    }
    // A press on the source that starts a drag, as a source class does.
    void StartDrag()
    {
        Route(window, MessageLeftDown, 5, 5);
        source->StartDragDrop(YString("payload"));
        // The drag follows the mouse, not the capture of the press.
        EXPECT_EQ(window->GetCaptureChild(), nullptr);
        EXPECT_TRUE(source->TestFlag(ControlFlag::LeftPressed));
    }

    RecordingControl* window = nullptr;
    RecordingControl* source = nullptr;
    RecordingControl* panel = nullptr;
    RecordingControl* target = nullptr;
};

TEST_F(DragTest, ReleaseOverAnAcceptingTargetDeliversTheDrop)
{
    // Only the panel accepts, so the drop succeeds by climbing from the target to its parent.
    panel->acceptsDrop = true;
    StartDrag();
    Route(window, MessageLeftUp, 125, 20);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"Drop payload"}));
    // The base forwards to the parent with the point in the parent's coordinates.
    EXPECT_EQ(panel->calls, (std::vector<std::string>{"Drop payload"}));
    EXPECT_EQ(panel->lastPoint, (YPoint{25, 20}));
    EXPECT_EQ(source->calls, (std::vector<std::string>{"DragFinished accepted"}));
    // The source is told of the control under the mouse, even though an ancestor took the drop.
    EXPECT_EQ(source->finishedTarget, target);
    // Relative to the target: 125 - 110 = 15 and 20 - 10 = 10.
    EXPECT_EQ(source->lastPoint, (YPoint{15, 10}));
    EXPECT_FALSE(source->TestFlag(ControlFlag::LeftPressed));
    EXPECT_FALSE(source->IsDragging());
}

TEST_F(DragTest, ReleaseOverARefusingChainFinishesUnaccepted)
{
    StartDrag();
    Route(window, MessageLeftUp, 125, 20);
    // A refusal is still reported, so the source can end its drag state either way.
    EXPECT_EQ(source->calls, (std::vector<std::string>{"DragFinished refused"}));
}

TEST_F(DragTest, MovesAskTheControlUnderTheMouse)
{
    StartDrag();
    Route(window, MessagePointerMove, 120, 20);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"DragOver"}));
    EXPECT_EQ(target->lastPoint, (YPoint{10, 10}));
}

TEST_F(DragTest, APressDuringTheDragEndsItSilently)
{
    StartDrag();
    Route(window, MessageRightDown, 125, 20);
    Route(window, MessageRightUp, 125, 20);
    EXPECT_FALSE(source->IsDragging());
    EXPECT_TRUE(source->calls.empty());
    // With the drag source already cleared, this release must not turn into a drop.
    Route(window, MessageLeftUp, 125, 20);
    EXPECT_TRUE(target->calls.empty());
}

TEST_F(DragTest, ATargetThatDeletesTheSourceGetsNoFurtherCallsOnIt)
{
    target->onDrop = [](YControl* dropped) { delete dropped; };
    StartDrag();
    Route(window, MessageLeftUp, 125, 20);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"Drop payload"}));
    // Only the panel is left under the window.
    EXPECT_EQ(window->GetChildren().GetCount(), 1);
    // The target's own press state is released even though the source has gone.
    EXPECT_FALSE(target->TestFlag(ControlFlag::LeftPressed));
}

TEST_F(DragTest, ATargetThatDeletesItselfIsNotTouchedAfterwards)
{
    target->onDrop = [this](YControl*) { delete target; };
    StartDrag();
    Route(window, MessageLeftUp, 125, 20);
    EXPECT_EQ(source->calls, (std::vector<std::string>{"DragFinished refused"}));
    // The source outlives the target, so it still hears of the end, but with null in place of the
    // deleted control.
    EXPECT_EQ(source->finishedTarget, nullptr);
    EXPECT_EQ(panel->GetChildren().GetCount(), 0);
}

// ----- files from the shell ------------------------------------------------------------------

class FileDropTest : public RoutingTest {
protected:
    void SetUp() override
    {
        RoutingTest::SetUp();
        window = MakeWindow();
        GiveNativeWindow(window);
        list = AddChild(window, "list", 0, 0, 100, 100);
        entry = AddChild(list, "entry", 10, 10, 20, 20);
        // The entry lacks the flag, so the search has to climb from it to the list.
        list->SetFlag(ControlFlag::AcceptsFiles, true);
        files.Add(YString("/tmp/a.wav"));
        files.Add(YString("/tmp/b.wav"));
    }
    RecordingControl* window = nullptr;
    RecordingControl* list = nullptr;
    RecordingControl* entry = nullptr;
    YStringArray files;
};

TEST_F(FileDropTest, FilesGoToTheNearestAncestorThatAcceptsThem)
{
    PointAt(window, 15, 15);
    EXPECT_TRUE(window->OnDroppedFiles(files));
    EXPECT_TRUE(entry->calls.empty());
    EXPECT_EQ(list->calls, (std::vector<std::string>{"AcceptFiles 2"}));
    list->acceptFiles = false;
    EXPECT_FALSE(window->OnDroppedFiles(files));
    PointAt(window, 150, 50);  // over the window only, which does not accept files
    EXPECT_FALSE(window->OnDroppedFiles(files));
    // The refused offer was logged as well; the point at x = 150 lies outside the list and added
    // nothing.
    EXPECT_EQ(list->calls.size(), 2u);
}

TEST_F(FileDropTest, FilesDroppedUnderAnOpenModalWindowAreRefused)
{
    RecordingControl* dialog = MakeWindow(50, 50, "dialog");
    GiveNativeWindow(dialog);
    RecordingControl* field = AddChild(dialog, "field", 0, 0, 50, 50);
    field->SetFlag(ControlFlag::AcceptsFiles, true);
    // The modal check comes before the hit test, so the list is not asked although the mouse is
    // over it.
    module->modalWindow = dialog;
    PointAt(window, 15, 15);
    EXPECT_FALSE(window->OnDroppedFiles(files));
    EXPECT_TRUE(list->calls.empty());
    PointAt(dialog, 5, 5);
    EXPECT_TRUE(dialog->OnDroppedFiles(files));
    EXPECT_EQ(field->calls, (std::vector<std::string>{"AcceptFiles 2"}));
    module->modalWindow = nullptr;
}

}  // namespace
