#pragma once
// MarkerGraph: a graph source that shows one value of its owner as a vertical line across the
// plot, optionally with its name in a small box at the line, and lets the user drag the line to
// change the value. The owner binds the value, sets the horizontal range the value can take,
// places the label, connects to OnChange and adds the source to an editor.
//
//     marker.value = &start;                 // not owned; null draws and handles nothing
//     marker.minX = 0; marker.maxX = duration;
//     marker.name = YString("Start");
//     editor->AddGraph(&marker, GraphRange::Keep);
//
// The mapping is MappedGraphSource's; the value is placed on the horizontal axis through
// ValueToAxis (the identity here; subclasses map other units). A drag keeps the offset between
// the pointer and the line and clamps the value to the horizontal range; with Ctrl held it moves
// the axis value by 0.0002 of that range per pixel and the pointer is held in place. OnChange
// runs at once after every drag step.
//
// Pointers: the message's pointer number picks the dragging pointer, 0 or less being the mouse;
// numbers of 16 and above are not handled.
//
// Threads: GUI thread only. The bound double belongs to the owner and must outlive the source,
// or the owner clears the pointer first.

#include <cstdint>

#include "core/YEvent.h"
#include "core/YString.h"
#include "graphs/editor/MappedGraphSource.h"

class MarkerGraph;

struct MarkerChangeArgs : YEventArgs {
    MarkerGraph* marker = nullptr;
};

class MarkerGraph : public MappedGraphSource {
public:
    // The name box's placement across the line (labelSide).
    static constexpr uint8_t LabelCentred = 0;
    static constexpr uint8_t LabelLeft = 255;
    // Any other value: right of the line.
    static constexpr uint8_t LabelRight = 1;
    // lineFlags.
    static constexpr uint8_t WideLine = 0x01;
    // The pointer numbers a drag can use: 0 the mouse, 1 .. 15 touch pointers.
    static constexpr int32_t PointerCount = 16;

    ~MarkerGraph() override;
    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    int32_t OnMessage(YGraphEditor& editor, ControlMessage& message) override;
    StdCursor GetCursorAt(YGraphEditor& editor, const YPoint& point, StyleCursor*& cursor) override;
    // The bound value as a horizontal axis value, and back.
    virtual double ValueToAxis(double value) { return value; }
    virtual double AxisToValue(double axis) { return axis; }
    // The text of a value: the editor's bottom-axis formatter.
    virtual YString GetValueText(YGraphEditor& editor, double value);

    // The line's column (editor coordinates) for the bound value; needs a value.
    double LineColumn();
    bool IsDragging() const { return dragPointer >= 0; }

    YRect labelRect{0, 0, -1, -1};  // the name box drawn last, inclusive; empty when none
    int32_t dragPointer = -1;       // the pointer number of the drag in progress, -1 none
    double* value = nullptr;        // not owned
    YEvent<MarkerChangeArgs> OnChange;
    bool showReadout = false;  // while dragging, the editor's readout shows the value text
    double labelPosition = 0;  // along the line: 0 at the top of the plot, 1 at the bottom
    uint8_t labelSide = LabelCentred;
    uint8_t lineFlags = 0;
    YPoint previous;         // the pointer's reference position of the drag
    int32_t grabOffset = 0;  // the line's column minus the pointer's x when the drag began

private:
    bool Grabs(YGraphEditor& editor, const YPoint& point);
    int32_t OnMove(YGraphEditor& editor, const ControlMessage& message, const YPoint& point);
};
