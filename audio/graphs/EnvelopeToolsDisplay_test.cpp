// The person's check of the envelope menu's tool windows in the built-in style on the X11 window
// system of a private server, at scales 1.0, 1.5 and 2.0: the step sequencer without a generator
// (bars) and with one (the type panel and its knobs, a type pressed, a knob focused), the
// expression tool with a formula, and the CSV file windows over a fixture folder (the import one
// with "Replace existing points"). Each capture is compared with its golden of the graphs area
// (QUARRIO_UPDATE_GOLDEN=1 rewrites them), put on the area's contact sheet and painted the same
// headless.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/generator/YSignalGenerator.h"
#include "audio/graphs/AudioGraphTools.h"
#include "audio/graphs/YStepSequence.h"
#include "controls/standard/YKnob.h"
#include "controls/WindowTestSupport.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "core/PathCodec.h"
#include "graphs/editor/YGraphEditor.h"
#include "graphs/envelopegraph/EnvelopeEditor.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "graphs/tools/EnvelopeGraphMenu.h"
#include "graphs/tools/EnvelopeCsvFiles.h"
#include "graphs/tools/GraphExpressionDialog.h"
#include "testsupport/TestData.h"
#include "windows/browser/YFileListBox.h"
#include "windows/browser/YFileSelector.h"
#include "windows/dialogs/EditDialogs.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"
// The display fixture last: it brings Xlib, whose macros would break the headers above.
#include "audio/graphs/EnvelopeToolsDisplayTest.h"

namespace {

constexpr const char* Area = "graphs";

class EnvelopeToolsDisplay : public EnvelopeToolsDisplayTest {
protected:
    void SetUp() override
    {
        EnvelopeToolsDisplayTest::SetUp();
        // The file window at scale 2 is wider than the usual screen.
        screen.width = 2560;
        screen.height = 1600;
        folder.Write("Attack.csv", "0.000000;0.000000\r\n0.100000;1.000000\r\n");
        folder.Write("Release.csv", "0.000000;1.000000\r\n1.000000;0.000000\r\n");
        folder.Write("Notes.txt", "levels\n");
    }
    void ReleaseWindows() override
    {
        EnvelopeToolsDisplayTest::ReleaseWindows();
        expression.reset();
        csv.reset();
    }

    YControl& ShowAt(YControl& window)
    {
        window.ShowWindow();
        window.MoveNativeWindowTo(YPoint{20, 20});
        Settle(window);
        return window;
    }

    // The sequencer over 8 steps rising and falling in -1..1; with the generator its steps' types
    // 0 to 3 in turn, its third type pressed and the count knob focused.
    YControl& ShowSequencer(bool withGenerator)
    {
        MakeSequencer(withGenerator);
        if (withGenerator) {
            for (int32_t i = 0; i < 8; ++i)
                generator->Types[i] = i % 4;
            sequence->graph.currentType = 2;
        }
        ShowAt(*sequence);
        if (withGenerator) {
            sequence->countKnob->SetFocus();
            Settle(*sequence);
        }
        return *sequence;
    }
    // The expression tool over four points with "sin(x*pi)" typed: the points follow it.
    YControl& ShowExpression()
    {
        expression.reset();
        envelope = std::make_unique<YEnvelope>();
        for (double x : {0.0, 0.25, 0.75, 1.0})
            envelope->AppendPoint(EnvelopePoint(x, 0.5));
        graph.SetEnvelope(envelope.get(), false);
        expression = std::make_unique<YGraphExpressionDialog>(*Root(), graph);
        expression->dialog->SetFlag(ControlFlag::autosavestate, false);
        expression->dialog->SetWindowStyle(style.get());
        expression->dialog->Edit->SetText(YString("sin(x*pi)"));
        expression->Evaluate();
        ShowAt(*expression->dialog);
        expression->dialog->Edit->SetFocus();
        Settle(*expression->dialog);
        return *expression->dialog;
    }
    // The CSV file window in the mode over a folder of two envelope files and a text file.
    YControl& ShowCsvWindow(FileWindowMode mode)
    {
        csv = std::make_unique<EnvelopeCsvWindow>(*Root(), mode, PathFromSystem(folder.Path()));
        YFileWindow& window = *csv->window;
        window.SetFlag(ControlFlag::autosavestate, false);
        window.SetWindowStyle(style.get());
        window.SetFileName(YString("Attack.csv"), true);
        window.ShowModeless();
        window.MoveNativeWindowTo(YPoint{20, 20});
        Settle(window);
        return window;
    }

    std::unique_ptr<YEnvelope> envelope;
    EnvelopeGraph graph;
    std::unique_ptr<YGraphExpressionDialog> expression;
    std::unique_ptr<EnvelopeCsvWindow> csv;
};

TEST_F(EnvelopeToolsDisplay, TheStepSequencerWithAndWithoutAGeneratorAtEachScale)
{
    for (double dpi : {96.0, 144.0, 192.0}) {
        SCOPED_TRACE(dpi);
        ExpectTheGolden([this]() -> YControl& { return ShowSequencer(false); }, dpi, Area,
                        ScaledName("step-sequencer", dpi));
        ExpectTheGolden([this]() -> YControl& { return ShowSequencer(true); }, dpi, Area,
                        ScaledName("step-sequencer-generator", dpi));
    }
}

TEST_F(EnvelopeToolsDisplay, TheExpressionToolWithAFormulaAtEachScale)
{
    for (double dpi : {96.0, 144.0, 192.0}) {
        SCOPED_TRACE(dpi);
        ExpectTheGolden([this]() -> YControl& { return ShowExpression(); }, dpi, Area,
                        ScaledName("expression-tool", dpi));
    }
}

TEST_F(EnvelopeToolsDisplay, TheCsvFileWindowsAtEachScale)
{
    for (double dpi : {96.0, 144.0, 192.0}) {
        SCOPED_TRACE(dpi);
        ExpectTheGolden([this]() -> YControl& { return ShowCsvWindow(FileWindowMode::Open); }, dpi, Area,
                        ScaledName("csv-import", dpi));
        ExpectTheGolden([this]() -> YControl& { return ShowCsvWindow(FileWindowMode::Save); }, dpi, Area,
                        ScaledName("csv-export", dpi));
    }
}

TEST_F(EnvelopeToolsDisplay, TheMenusModalToolsWorkByTheRealPointerAndKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(ShowMenu());

    // The step sequencer: a click high in the first step's column, then Ok: 8 steps become
    // 9 stair points, the first one high, the others at the level the steps started at.
    WhenOpen([this](YControl& window) {
        auto& sequencer = dynamic_cast<YStepSequence&>(window);
        YGraphEditor& steps = *sequencer.graphEditor;
        Click(window, steps, YPoint{steps.GetSize().x / 20, steps.GetSize().y / 10});
        ClickOk(window);
    });
    Click(*menu, *menu->stepSequencerButton);
    YEnvelope& points = Points();
    ASSERT_EQ(points.GetPointCount(), 9);
    for (int32_t i = 2; i < 9; ++i)
        EXPECT_EQ(points.GetPoint(i).y, points.GetPoint(1).y) << i;
    EXPECT_GT(points.GetPoint(0).y, points.GetPoint(1).y + 0.2);

    // The expression tool: the formula typed, then Ok; 16 points on the parabola.
    StopGui();
    ASSERT_NO_FATAL_FAILURE(ShowMenu());
    WhenOpen([this](YControl& window) {
        XdotoolLive({"type", "--delay", "20", "x*x"});
        ClickOk(window);
    });
    Click(*menu, *menu->expressionButton);
    YEnvelope& parabola = Points();
    ASSERT_EQ(parabola.GetPointCount(), 16);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(parabola.GetPoint(i).y, (i / 15.0) * (i / 15.0), 1e-9) << i;

    // Import CSV: the folder typed into the path field, the file clicked in the list, Ok, and
    // the information box closed; the file's points replace the three.
    StopGui();
    ASSERT_NO_FATAL_FAILURE(ShowMenu());
    folder.Write("Imported/Ramp.csv", "0;0.25\r\n0.5;0.75\r\n1;0.5\r\n0.25;1\r\n");
    const auto import = [this](bool replace) {
        ImportFromMenu(folder / "Imported", "Ramp.csv", replace);
        Pump();
    };
    import(true);
    YEnvelope& imported = Points();
    ASSERT_EQ(imported.GetPointCount(), 4);
    const double xs[4] = {0, 0.25, 0.5, 1}, ys[4] = {0.25, 1, 0.75, 0.5};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(imported.GetPoint(i).x, xs[i]) << i;
        EXPECT_DOUBLE_EQ(imported.GetPoint(i).y, ys[i]) << i;
    }
    YControl* left = FindNewestOpenDialog();
    EXPECT_TRUE(left == nullptr || left == menu.get()) << "the information box is closed";

    // With "Replace existing points" clicked off the file's points join the three at 0.5.
    StopGui();
    ASSERT_NO_FATAL_FAILURE(ShowMenu());
    import(false);
    YEnvelope& joined = Points();
    ASSERT_EQ(joined.GetPointCount(), 7);
    int32_t half = 0;
    for (int32_t i = 0; i < 7; ++i)
        half += joined.GetPoint(i).y == 0.5 ? 1 : 0;
    EXPECT_EQ(half, 4) << "the three kept and the file's (1, 0.5)";
}

// The expression tool by keys alone once open: the formula typed, Tab on to the count knob, an
// arrow raising the count, Enter for Ok.
TEST_F(EnvelopeToolsDisplay, TheExpressionToolWorksByKeysAlone)
{
    ASSERT_NO_FATAL_FAILURE(ShowMenu());
    int32_t tabs = 0;
    int32_t countAfterArrow = 0;
    WhenOpen([&](YControl& window) {
        const auto key = [&](const char* name) { Xdotool({"key", "--window", WindowId(window), name}); };
        XdotoolLive({"type", "--delay", "10", "1-x"});
        auto* knob = window.FindById(YString("Count"));
        ASSERT_NE(knob, nullptr);
        while (window.GetFocusedControl() != knob && tabs < 80) {
            key("Tab");
            ++tabs;
        }
        ASSERT_EQ(window.GetFocusedControl(), knob) << "Tab reaches the count knob";
        key("Up");
        countAfterArrow = Points().GetPointCount();
        key("Return");
    });
    Click(*menu, *menu->expressionButton);
    EXPECT_GT(countAfterArrow, 16) << "the arrow raised the count";
    YEnvelope& points = Points();
    ASSERT_EQ(points.GetPointCount(), countAfterArrow) << "Enter kept the points";
    const int32_t n = points.GetPointCount();
    for (int32_t i = 0; i < n; ++i)
        EXPECT_NEAR(points.GetPoint(i).y, 1 - double(i) / (n - 1), 1e-9) << i;
}

// In the expression tool the points follow each complete formula: "x" gives 16 points on the
// diagonal and the "²" after it, which makes no formula, changes nothing; "1-x" turns them over,
// and Cancel puts the three back.
TEST_F(EnvelopeToolsDisplay, TheExpressionToolFollowsCompleteFormulasAndCancelRestores)
{
    ASSERT_NO_FATAL_FAILURE(ShowMenu());
    std::vector<double> afterSquare, afterTurn;
    const auto ys = [this] {
        std::vector<double> out;
        for (int32_t i = 0; i < Points().GetPointCount(); ++i)
            out.push_back(Points().GetPoint(i).y);
        return out;
    };
    WhenOpen([&](YControl& window) {
        XdotoolLive({"type", "--delay", "150", "x²"});
        EXPECT_EQ(dynamic_cast<EditorDialog&>(window).Edit->GetText().ToUTF8StdString(), "x²");
        afterSquare = ys();
        Xdotool({"key", "--window", WindowId(window), "ctrl+a"});
        XdotoolLive({"type", "--delay", "10", "1-x"});
        afterTurn = ys();
        ClickOk(window, 2);
    });
    Click(*menu, *menu->expressionButton);
    ASSERT_EQ(afterSquare.size(), 16u);
    ASSERT_EQ(afterTurn.size(), 16u);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(afterSquare[i], i / 15.0, 1e-9) << i;
        EXPECT_NEAR(afterTurn[i], 1 - i / 15.0, 1e-9) << i;
    }
    YEnvelope& points = Points();
    ASSERT_EQ(points.GetPointCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(points.GetPoint(i).x, 0.5 * i) << i;
        EXPECT_EQ(points.GetPoint(i).y, 0.5) << i;
    }
}

}  // namespace
