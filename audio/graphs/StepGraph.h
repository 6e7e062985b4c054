#pragma once
// StepGraph and StepShapeGraph: the graph sources of the step sequencer. They show a step
// sequence of up to 32 values, held by their owner, inside a YGraphEditor and edit it in place:
//
//     StepShapeGraph graph;
//     graph.values = values;  graph.count = &count;  graph.generator = generator;  // or null
//     editor->AddGraph(&graph, GraphRange::Take);
//     graph.OnStepChanged.Connect(this, &Owner::OnStep);   // each change, with its step index
//
// The graph maps its unit square onto the visible part of the plot: x across the steps (step
// trunc(count · x)), y across minValue .. maxValue. A left drag sets the steps under the pointer
// (snapped to `levels` values when levels is 2 or more); a drag with Ctrl held moves the step
// where it started by 0.001 of the range per pixel, unquantised, with the pointer kept in place;
// a right click resets the step to baseValue or opens the step menu, the two swapped by Ctrl
// alone and by the "RightClickDefault" setting. With a generator and a currentType of 0 or more,
// every written step takes that shape type as well (the generator's type event fires for it).
// Values are stored rounded to float.
//
// StepGraph paints bars from baseValue to each value; StepShapeGraph paints the generator's
// rendered step shape instead when it has a generator.
//
// Pointers: the message's touch point is the pointer index (the mouse and anything at or below
// 0 is pointer 0); indexes of 16 and above are not handled. GUI thread only.

#include <cstdint>

#include "core/YArray.h"
#include "core/YEvent.h"
#include "dsp/envelope/YEnvelope.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "graphs/editor/MappedGraphSource.h"

class YSignalGenerator;
struct PopupChoiceArgs;

constexpr int32_t StepGraphPointerCount = 16;

class StepGraph : public MappedGraphSource {
public:
    StepGraph();
    ~StepGraph() override;

    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    int32_t OnMessage(YGraphEditor& editor, ControlMessage& message) override;
    StdCursor GetCursorAt(YGraphEditor& editor, const YPoint& point, StyleCursor*& cursor) override;

    // Writes one step's value (rounded to float) and, with a generator and a current type, its
    // type. Fires nothing of the graph's own.
    void SetStepValue(int32_t step, double value);
    // Resets the step to baseValue (with the current type), fires OnStepChanged and repaints.
    void ResetStep(YGraphEditor& editor, int32_t step);
    // The menu of "Default value" and, when the editor has a help text, "Help".
    void ShowStepMenu(YGraphEditor& editor, int32_t step);

    // The bound step count, or 0 when none is bound.
    int32_t StepCount() const { return count != nullptr ? *count : 0; }

    struct PointerState {
        bool leftDown = false;
        bool rightDown = false;
        int32_t lockedStep = -1;
    };

    double* values = nullptr;  // 32 values, not owned
    int32_t* count = nullptr;  // not owned
    YSignalGenerator* generator = nullptr;
    int32_t currentType = -1;  // the shape type clicks paint; -1 none
    double minValue = -1;
    double maxValue = 1;
    double baseValue = 0;
    int32_t levels = 1;
    StyleColor barColorIndex = StyleColor::Shape;
    uint8_t barAlpha = 220;
    PointerState pointers[StepGraphPointerCount];
    YPoint lastPos;
    YEvent<EnvelopeChangeArgs> OnStepChanged;  // envelope: this graph; pointIndex: the step

private:
    void FireStepChanged(int32_t step);
    void WriteType(int32_t step);
    // The step under a point in editor coordinates, or -1.
    int32_t StepAt(const YPoint& local) const;
    int32_t OnLeftMove(YGraphEditor& editor, ControlMessage& message, PointerState& p, const YPoint& local,
                       int32_t pointer);
    int32_t OnRightButton(YGraphEditor& editor, ControlMessage& message, PointerState& p, const YPoint& local);
    void OnMenuChoice(PopupChoiceArgs& args);

    YGraphEditor* menuEditor = nullptr;
    int32_t menuStep = -1;
};

class StepShapeGraph : public StepGraph {
public:
    StepShapeGraph();
    ~StepShapeGraph() override;
    // Without a generator the bars of StepGraph.
    void Paint(YGraphEditor& editor, YDrawer& drawer) override;

    float* const shape;  // 8192 floats: the generator's rendered steps
    YPointDArray points;

private:
    float m_shape[8192];
};
