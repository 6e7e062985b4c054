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
#include <vector>

#include "audio/generator/YSignalGenerator.h"
#include "audio/graphs/YStepSequence.h"
#include "controls/standard/YKnob.h"
#include "controls/standard/YEdit.h"
#include "core/PathCodec.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "graphs/tools/EnvelopeCsvFiles.h"
#include "graphs/tools/GraphExpressionDialog.h"
#include "testsupport/TestData.h"
#include "windows/dialogs/EditDialogs.h"
// The display fixture last: it brings Xlib, whose macros would break the headers above.
#include "testsupport/StyledDisplayTest.h"

namespace {

constexpr const char* Area = "graphs";

std::string ScaledName(const std::string& name, double dpi)
{
    return name + (dpi == 96 ? "-1" : dpi == 144 ? "-1.5" : "-2");
}

class EnvelopeToolsDisplay : public testsupport::StyledDisplayTest {
protected:
    void SetUp() override
    {
        testsupport::StyledDisplayTest::SetUp();
        // The file window at scale 2 is wider than the usual screen.
        screen.width = 2560;
        screen.height = 1600;
        folder.Write("Attack.csv", "0.000000;0.000000\r\n0.100000;1.000000\r\n");
        folder.Write("Release.csv", "0.000000;1.000000\r\n1.000000;0.000000\r\n");
        folder.Write("Notes.txt", "levels\n");
    }
    void ReleaseWindows() override
    {
        sequence.reset();
        expression.reset();
        csv.reset();
    }

    // The pointer away from every window (no hover, which headless has not), the focused edit's
    // cursor shown and the others' hidden, then everything painted without taking a blink tick.
    void Settle(YControl& window)
    {
        if (x != nullptr) {
            XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, screen.width - 1, screen.height - 1);
            XSync(x, False);
        }
        Pump();
        std::vector<YControl*> pending{&window};
        while (!pending.empty()) {
            YControl* control = pending.back();
            pending.pop_back();
            if (auto* edit = dynamic_cast<YEdit*>(control))
                edit->BlinkPhase = edit == window.FocusedControl ? 1 : 0;
            for (int32_t i = 0; i < control->Children.GetCount(); ++i)
                pending.push_back(control->Children[i]);
        }
        window.InvalidateTree();
        window.UpdateWindow();
        if (x11 != nullptr) {
            XSync(x11->GetDisplay().GetXDisplay(), False);
            XSync(x, False);
        }
    }
    YControl& ShowAt(YControl& window)
    {
        window.ShowWindow();
        window.MoveNativeWindowTo(YPoint{20, 20});
        Settle(window);
        return window;
    }

    // The sequencer over 8 steps rising and falling in -1..1; with the generator its third type
    // pressed and the count knob focused.
    YControl& ShowSequencer(bool withGenerator)
    {
        static constexpr double Steps[8] = {-0.75, -0.25, 0.25, 0.75, 1, 0.5, 0, -0.5};
        count = 8;
        std::copy(std::begin(Steps), std::end(Steps), values);
        YSignalGenerator* source = nullptr;
        if (withGenerator) {
            generator = std::make_unique<YSignalGenerator>();
            generator->StepItemCount = 8;
            for (int32_t i = 0; i < 8; ++i) {
                generator->Edited.Item[i] = Steps[i];
                generator->Types[i] = i % 4;
            }
            source = generator.get();
        }
        // The application's GUI holds its style, which the type icons take their colour from at
        // the build; this module holds none, so it lends the built-in one for the build.
        module->style = style.get();
        sequence = std::make_unique<YStepSequence>(
            Root(), withGenerator ? YString("SignalGenerator_StepSequencer") : YString("EnvelopeStepSequencerEditor"),
            YString("Step sequencer"), withGenerator ? generator->StepItemCount : count,
            withGenerator ? generator->Edited.Item : values, source);
        module->style = nullptr;
        sequence->SetFlag(ControlFlag::autosavestate, false);
        sequence->SetWindowStyle(style.get());
        if (withGenerator)
            sequence->graph.currentType = 2;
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

    testsupport::TempFolder folder{"quarrio-csv-"};
    int32_t count = 8;
    double values[32] = {};
    std::unique_ptr<YSignalGenerator> generator;
    std::unique_ptr<YStepSequence> sequence;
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

}  // namespace
