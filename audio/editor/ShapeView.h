#pragma once
// ShapeViewControl: the view of one period of the wave that a signal generator's edited settings
// give at this moment, drawn as a filled curve about a centre line, with a marker at the
// playback position (when the process shows it and the generator has one) and a note of the
// custom sample depth. Dragging the picture sideways, turning the wheel over it or
// double-clicking it edits one bound value, which the editor binds to the generator's edited
// phase:
//
//     auto* view = new ShapeViewControl(page, YString("Viewer"), &generator);
//     view->boundValue = &generator.Edited.Phase;
//     view->OnChangeEvent.Connect(editor, &Editor::OnViewChanged);   // apply, rebuild, repaint
//
// Every paint renders the edited settings afresh (YSignalGenerator::RenderPreview) into the
// view's own wavetable and samples one period of it across the width (RenderWavetableCycle with
// shape type 0, linear); nothing is cached and the generator's wave is not touched.
//
// Editing: a drag over the view's full width adds 1 and the value stays inside -1..1; a wheel
// notch adds 0.01 (a delta below one notch counts as one step in its direction); a double click
// sets 0. Each edit runs the on-change event. The pointer is held where the drag began (not for
// touch, nor in tablet mode). Without a bound value the messages go to the base.
//
// Threads: GUI thread only. RenderPreview takes no generator lock.

#include <cstdint>
#include <vector>

#include "controls/YControl.h"
#include "dsp/Wavetable.h"
#include "graphics/base/DrawingTypes.h"

class YSignalGenerator;

class ShapeViewControl : public YControl {
public:
    // The id, the generator shown (not owned), control type "nobackground", a minimal client
    // height of 170 and no tab stop, as the editor's page places it.
    ShapeViewControl(YControl* parent, const YString& id, YSignalGenerator* generator);
    ~ShapeViewControl() override;

    // Width 1; height the style's vertical scaling of 92 pixels.
    void GetContentSize(int32_t& width, int32_t& height) override;
    // Resizable both ways whatever the layouts say.
    int32_t GetResizableFlags() override { return 3; }
    void Paint(YDrawer& drawer) override;
    int32_t OnMessage(ControlMessage& message) override;
    // "hollow" while dragging, "arrowlr" with a bound value, else the base's answer.
    StdCursor GetCursorAt(const YPoint& point, StyleCursor*& cursor) override;

    // The view's wavetable: the entries of `wave`, guards included.
    Wavetable tables{wave + 1};
    YSignalGenerator* generator = nullptr;  // not owned
    YPoint lastDragPoint;
    bool dragging = false;
    YPointDArray points;           // the curve of the last paint
    double* boundValue = nullptr;  // not owned; null: no editing
    int32_t renderMode = 0;        // the shape type given to RenderWavetableCycle
    double warpAmount = 0;
    // wave[0] is the guard before entry 0; entries 0..8191 at wave[1..8192], two guards after.
    float wave[wavetable::StorageSize] = {};

private:
    std::vector<float> cycle;  // the samples of the last paint's curve
};
