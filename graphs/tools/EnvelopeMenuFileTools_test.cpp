// The envelope menu's CSV import and expression tool run from its buttons on the headless window
// system, their windows answered as a user would: whatever the tool did, the menu's targets are
// gathered again, so none of them is a point the tool deleted.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/PathCodec.h"
#include "graphs/editor/YGraphEditor.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "graphs/tools/EnvelopeGraphMenu.h"
#include "testsupport/TestData.h"
#include "windows/browser/YFileSelector.h"
#include "windows/browser/YFileWindow.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

namespace {

class EnvelopeMenuFileToolsTest : public StandardWindowsTest {
protected:
    void SetUp() override
    {
        StandardWindowsTest::SetUp();
        owner = ShowMainWindow();
        editor = new YGraphEditor(owner.get(), YString("graph"));
        editor->AddGraph(&graph, GraphRange::Take);
        YEnvelope& envelope = *graph.GetEnvelope();
        for (double x : {0.0, 0.5, 1.0})
            envelope.AppendPoint(EnvelopePoint(x, x));
        // The menu of the middle point alone.
        menu = std::make_unique<YEnvelopeGraphMenu>(*editor, graph, YPoint{0, 0},
                                                    std::vector<EnvelopePoint*>{&envelope.GetPoint(1)}, false);
    }
    void TearDown() override
    {
        menu.reset();
        owner.reset();
        StandardWindowsTest::TearDown();
    }
    static void Press(YButton* button)
    {
        ASSERT_NE(button, nullptr);
        ControlEventArgs args;
        args.sender = button;
        button->ClickEvent.ExecuteImmediately(args);
    }
    std::vector<double> TargetXs() const
    {
        std::vector<double> xs;
        for (const EnvelopePoint* point : menu->targetPoints)
            xs.push_back(point->x);
        return xs;
    }

    std::unique_ptr<YControl> owner;
    YGraphEditor* editor = nullptr;
    EnvelopeGraph graph;
    std::unique_ptr<YEnvelopeGraphMenu> menu;
    testsupport::TempFolder dir;
};

TEST_F(EnvelopeMenuFileToolsTest, ImportAndExpressionGatherTheTargetsAgainWhateverTheirEnd)
{
    // Cancel changes nothing but the targets: every point, as none is selected.
    AnswerNext(DialogAnswer::Escape());
    Press(menu->importButton);
    EXPECT_EQ(TargetXs(), (std::vector<double>{0, 0.5, 1}));

    // An import replacing every point: the targets are the new points.
    dir.Write("in.csv", "0.1;0.2\r\n0.3;0.4\r\n");
    RunSoon([&] {
        auto* window = dynamic_cast<YFileWindow*>(FindOpenDialog());
        ASSERT_NE(window, nullptr);
        window->selector->SelectPath(PathFromSystem(dir / "in.csv"));
        AnswerNext(DialogAnswer::Press("Button0"));  // the information box
        ControlEventArgs args;
        args.sender = window->okButton;
        window->okButton->ClickEvent.ExecuteImmediately(args);
    });
    Press(menu->importButton);
    EXPECT_EQ(Answered().back().message, YString("2 points have been imported."));
    EXPECT_EQ(TargetXs(), (std::vector<double>{0.1, 0.3}));
    EXPECT_FALSE(menu->IsModalEndRequested());

    // The expression tool's Ok: the formula's 16 points.
    RunSoon([&] {
        YControl* dialog = FindOpenDialog();
        ASSERT_NE(dialog, nullptr);
        TypeInto(*dialog, YString("x"));
        Pump();
        Answer(DialogAnswer::Press("Ok"));
    });
    Press(menu->expressionButton);
    ASSERT_EQ(graph.GetEnvelope()->GetPointCount(), 16);
    ASSERT_EQ(menu->targetPoints.size(), 16u);
    EXPECT_EQ(menu->targetPoints.back(), &graph.GetEnvelope()->GetPoint(15));
    EXPECT_FALSE(menu->IsModalEndRequested());
}

}  // namespace
