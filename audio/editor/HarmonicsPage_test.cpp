/*
 * Drives a HarmonicsPage by knob events, zoom calls and mouse messages, and checks what reaches
 * the YSignalGenerator and the editor's change event. The fixture sets up the window, an editor
 * panel, the mode's own panel and a generator in harmonics mode, but leaves the page to Build(),
 * so that a test can first put its own values into the generator. Build() also lays the tree out,
 * because the tests read pixel positions from each graph's plotRect. Page, controls and generator
 * share the harmonic tables, the count and one zoom state, so most tests change one side and read
 * the other.
 */
#include "audio/editor/HarmonicsPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/generator/ShapeTables.h"
#include "audio/generator/YSignalGenerator.h"
#include "controls/RoutingTestHelpers.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "controls/standard/YKnob.h"
#include "controls/standard/YPanel.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphs/editor/YGraphEditor.h"
#include "gui/GuiSettings.h"
#include "gui/VirtualKeys.h"

namespace {

// One receiver for two kinds of event: OnControl counts runs, while OnBar keeps the point indices
// in order, so a test can tell which bar was reported and how often.
struct Counter : YEventReceiver {
    void OnControl(ControlEventArgs&) { ++changes; }
    void OnBar(EnvelopeChangeArgs& args) { bars.push_back(args.pointIndex); }
    int changes = 0;
    std::vector<int32_t> bars;
};

class HarmonicsPageTest : public standardtest::StandardControlTest {
protected:
    void SetUp() override
    {
        StandardControlTest::SetUp();
        RightClickDefault = false;
        BuildShapeTables();
        generator = std::make_unique<YSignalGenerator>();
        generator->Mode = YSignalGenerator::ModeHarmonics;
        window->SetSize(YPoint{800, 500});
        editor = new YPanel(window.get(), YString("editor"), PanelFrame::None);
        new YStackLayout(window.get(), StackVertical);
        window->GetLayouts()[0]->AddControl(editor);
        panel = new YPanel(editor, YString("ModeHarmonics"), PanelFrame::None);
        new YStackLayout(editor, StackVertical);
        editor->GetLayouts()[0]->AddControl(panel);
        // The counter listens to the editor, not to the knob or the graphs, so a count of 1 means
        // that the page passed the change on.
        editor->OnChangeEvent.Connect(&counter, &Counter::OnControl);
    }
    void TearDown() override
    {
        // The page was built on the editor, the panel and the generator, so it goes before the
        // base class's teardown.
        page.reset();
        RightClickDefault = false;
        StandardControlTest::TearDown();
    }
    void Build()
    {
        page = std::make_unique<HarmonicsPage>(*editor, *panel, *generator);
        LayOut();
    }
    // Also used without a page, to lay the panels out again after the page object has gone.
    void LayOut()
    {
        editor->RecalcLayout();
        editor->SetSize(YPoint{700, 450});
        controltree::UpdateTree(*editor);
    }
    std::vector<std::string> GridLabels()
    {
        std::vector<std::string> labels;
        GraphGrid& grid = page->harmonics.harmonicsGrid;
        for (int32_t i = 0; i < grid.GetCount(); ++i)
            labels.push_back(grid.GetItem(i).label.GetText().ToUTF8StdString());
        return labels;
    }
    // Takes a point in the graph's own coordinates, as plotRect gives them, and adds the graph's
    // window origin, because the message carries window coordinates.
    int32_t SendTo(YGraphEditor& graph, int32_t type, YPoint at, uint8_t keys = 0)
    {
        ControlMessage m = MakeControlMessage(window.get(), type, at.x + graph.GetWindowOrigin().x,
                                              at.y + graph.GetWindowOrigin().y, keys);
        return graph.OnMessage(m);
    }

    std::unique_ptr<YSignalGenerator> generator;
    YControl* editor = nullptr;
    YControl* panel = nullptr;
    std::unique_ptr<HarmonicsPage> page;
    Counter counter;
};

TEST_F(HarmonicsPageTest, TheGridHasALinePerHarmonicNumberAndFollowsTheCount)
{
    Build();
    std::vector<std::string> expected;
    for (int32_t i = 0; i <= 32; ++i)
        expected.push_back(std::to_string(i));
    EXPECT_EQ(GridLabels(), expected);
    GraphGrid& grid = page->harmonics.harmonicsGrid;
    EXPECT_DOUBLE_EQ(grid.GetItem(8).value, 0.25);
    EXPECT_EQ(page->harmonics.magnitudesEditor->sourceGridBottom, &grid);
    EXPECT_EQ(page->harmonics.phasesEditor->sourceGridBottom, &grid);

    // The knob's change: applied, rebuilt, a new grid and the editor's change event.
    generator->EditedHarmonics.Magnitudes[1] = 0.5;
    // The wave is copied after the second harmonic (index 1) has been applied and rendered. The
    // difference checked below therefore comes from the count falling to 1, which drops that
    // harmonic.
    generator->ApplySettings();
    generator->Rebuild();
    const std::vector<float> before(generator->Wave, generator->Wave + 8192);
    generator->Count = 1;
    // The count is written straight to the generator and the knob's on-change event is run by
    // hand, so the test needs no mouse messages.
    page->countKnob->ExecuteOnChange();
    EXPECT_EQ(GridLabels(), (std::vector<std::string>{"0", "1"}));
    EXPECT_DOUBLE_EQ(grid.GetItem(1).value, 1.0);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_NE(std::vector<float>(generator->Wave, generator->Wave + 8192), before) << "only the fundamental is left";
}

TEST_F(HarmonicsPageTest, MakingTheCountKnobClampsTheCount)
{
    for (auto [stored, clamped] : {std::pair{300, 256}, std::pair{0, 1}, std::pair{-7, 1}, std::pair{77, 77}}) {
        // Build() assigns a new page over the old one, and the new one would be constructed before
        // the old was destroyed. Resetting first keeps two pages from standing on the same panel.
        page.reset();
        generator->Count = stored;
        Build();
        EXPECT_EQ(generator->Count, clamped) << stored;
        EXPECT_EQ(page->harmonics.harmonicsGrid.GetCount(), clamped + 1) << stored;
    }
}

TEST_F(HarmonicsPageTest, BothGraphsShareOneZoomAndOnlyThePhasesShowAZoomer)
{
    Build();
    YGraphEditor& upper = *page->harmonics.magnitudesEditor;
    YGraphEditor& lower = *page->harmonics.phasesEditor;
    EXPECT_FALSE(upper.zoomerX->IsVisible());
    EXPECT_TRUE(lower.zoomerX->IsVisible());
    EXPECT_FALSE(upper.zoomerY->IsVisible());
    EXPECT_FALSE(lower.zoomerY->IsVisible());

    const YRect& plot = upper.plotRect;
    // Zooms in at a quarter of the width rather than at the left edge, so that MinX has to move
    // away from 0.
    upper.ZoomInAt(YPoint{plot.x0 + (plot.x1 - plot.x0) / 4, (plot.y0 + plot.y1) / 2}, 1);
    // A reference, so the checks after the zoom-out below compare with the new window and not with
    // a copy of this one.
    const GraphZoomState& zoom = generator->Zoom;
    EXPECT_GT(zoom.MinX, 0.0);
    EXPECT_LT(zoom.MaxX - zoom.MinX, 1.0);
    // The vertical range stays whole, which fits both graphs having their vertical zoomers hidden.
    EXPECT_EQ(zoom.MinY, 0.0);
    EXPECT_EQ(zoom.MaxY, 1.0);
    // The lower graph follows: its zoomer and its bars' mapping show the same window.
    EXPECT_DOUBLE_EQ(lower.zoomerX->GetViewPosition(), zoom.MinX);
    EXPECT_DOUBLE_EQ(lower.zoomerX->GetViewSize(), zoom.MaxX - zoom.MinX);
    EXPECT_DOUBLE_EQ(page->harmonics.phaseBars.mapX.ToValue(lower.plotRect.x0), zoom.MinX);
    EXPECT_DOUBLE_EQ(page->harmonics.levelBars.mapX.ToValue(plot.x0), zoom.MinX);

    // Zooming out on the lower graph takes the upper one along.
    lower.ZoomOutAt(YPoint{lower.plotRect.x0 + 5, (lower.plotRect.y0 + lower.plotRect.y1) / 2}, 1);
    EXPECT_DOUBLE_EQ(page->harmonics.levelBars.mapX.ToValue(plot.x0), zoom.MinX);
}

TEST_F(HarmonicsPageTest, ABarDragAppliesRebuildsAndTellsTheEditorAndTheGenerator)
{
    Build();
    Counter levels, phases;
    // Table event 0 reports the magnitudes and event 1 the phases; each has its own counter, so an
    // event sent for the wrong table would show.
    generator->HarmonicTableEvents[0].Connect(&levels, &Counter::OnBar);
    generator->HarmonicTableEvents[1].Connect(&phases, &Counter::OnBar);
    YGraphEditor& upper = *page->harmonics.magnitudesEditor;
    const YRect& plot = upper.plotRect;
    const int32_t width = plot.x1 - plot.x0;
    // With 32 bars, 2.5 / 32 of the width is the middle of the bar with index 2: in a plot 640
    // wide that is 50 pixels in, with the bar covering 40 to 59. Half the height stands for a
    // magnitude of about 0.5.
    const YPoint third{plot.x0 + int32_t(width * 2.5 / 32), plot.y1 - (plot.y1 - plot.y0) / 2};
    // Stops here if the point misses the bar, since every later check relies on index 2.
    ASSERT_EQ(page->harmonics.levelBars.BarAt(third), 2);
    std::vector<float> before(generator->Wave, generator->Wave + 8192);
    EXPECT_EQ(SendTo(upper, MessageLeftDown, third, keystate::LeftButton), 1);
    SendTo(upper, MessageLeftUp, third);
    EXPECT_NEAR(generator->EditedHarmonics.Magnitudes[2], 0.5, 0.01);
    // The edited table must have been applied to the working one as well, and exactly, hence no
    // tolerance.
    EXPECT_EQ(generator->WorkingHarmonics.Magnitudes[2], generator->EditedHarmonics.Magnitudes[2]);
    EXPECT_NE(std::vector<float>(generator->Wave, generator->Wave + 8192), before) << "the wave was rebuilt";
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(levels.bars, std::vector<int32_t>{2});
    EXPECT_TRUE(phases.bars.empty());

    YGraphEditor& lower = *page->harmonics.phasesEditor;
    // Three pixels in and two below the top: the first bar, close to the top value of 1.
    const YPoint first{lower.plotRect.x0 + 3, lower.plotRect.y0 + 2};
    SendTo(lower, MessageLeftDown, first, keystate::LeftButton);
    SendTo(lower, MessageLeftUp, first);
    EXPECT_NEAR(generator->EditedHarmonics.Phases[0], 1.0, 0.01);
    EXPECT_EQ(phases.bars, std::vector<int32_t>{0});
    // The counter is not reset between the drags, so 2 means one change event for each of them.
    EXPECT_EQ(counter.changes, 2);
}

TEST_F(HarmonicsPageTest, ThePageAndItsControlsMayGoInEitherOrder)
{
    // The page object first: the graph editors lose their bars and the grid, and still paint.
    Build();
    // Kept in a local because the page is about to go, while the control lives on in the panel's
    // tree.
    YGraphEditor* upper = page->harmonics.magnitudesEditor;
    page.reset();
    EXPECT_EQ(upper->GetGraphCount(), 0);
    EXPECT_EQ(upper->sourceGridBottom, nullptr);
    RecordingDrawer drawer;
    LayOut();
    // Nothing is asserted about the drawing; the point is that painting works with neither bars
    // nor grid.
    upper->Paint(drawer);

    // The controls first: the bars are left unattached and the page goes quietly.
    Build();
    delete panel;
    // Cleared at once, so that the fixture does not keep a pointer to a deleted control.
    panel = nullptr;
    EXPECT_EQ(page->harmonics.levelBars.editor, nullptr);
    page.reset();
}

}  // namespace
