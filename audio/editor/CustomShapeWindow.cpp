/*
 * Points an envelope editor window at the custom shape of a generator, so edits land in the
 * generator itself. The constructor lends the base's graph editor this window's axis grid, the
 * two-decimal formatter and the range 1 to 5, and the destructor takes the grid back.
 */
#include "audio/editor/CustomShapeWindow.h"

#include "audio/generator/YSignalGenerator.h"

namespace {

constexpr const char* CustomShapeHelp =
    "<name>Edit the signal shape</name> draws the custom shape of the oscillator. Any shape can be "
    "drawn here; the editor's <reference>Custom</reference> knob blends it with the standard shapes, "
    "the step sequencer and the other sources.";

constexpr double AxisFirst = 1;
constexpr double AxisLast = 5;

}  // namespace

YString FormatShapeAxisLabel(double value)
{
    // Two decimals show anything closer to 0 than 0.005 as zero; "-0.00" would read as a value.
    if (value > -0.005 && value < 0.005)
        value = 0;
    return YString::FromDouble(value, 2);
}

CustomShapeWindow::CustomShapeWindow(YControl& editorControl, YSignalGenerator& shapeGenerator)
    : EnvelopeEditorWindow(editorControl, YString("SignalGenerator_EnvelopeEditor"), YString("Edit the signal shape"),
                           shapeGenerator.CustomShape),
      generator(&shapeGenerator)
{
    SetHelpText(YString::FromLiteral(CustomShapeHelp));
    presets.SetTarget(&graph, YString("YOscillatorCustomShape"), this, YString());
    editor->gridBottom = &axisGrid;
    editor->formatBottom = [](double v) { return FormatShapeAxisLabel(v); };
    editor->rangeMinX = AxisFirst;
    editor->rangeMaxX = AxisLast;
}

CustomShapeWindow::~CustomShapeWindow()
{
    // The axis grid is a member here and dies before the base class does, so the graph editor must
    // drop its pointer now.
    if (editor != nullptr)
        editor->gridBottom = nullptr;
}
