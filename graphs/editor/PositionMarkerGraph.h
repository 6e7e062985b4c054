#pragma once
// PositionMarkerGraph: a graph source that draws a moving position (a play position) as a
// vertical line across the whole plot, with optional fading trails on either side. It edits
// nothing and answers no mouse message. The owner sets the position, directly, through a pointer
// to its own double, or from a handler of OnBeforePaint, which runs at the start of every paint.
//
//     marker.position = &player.fraction;   // each repaint follows the owner's value
//     marker.shown = 1;
//     marker.trailLeft = 3;                 // the line and two fading lines left of it
//
// The position is a fraction 0..1 of the horizontal axis; outside the visible part nothing is
// drawn, not even a trail. Trail line j (1 from the marker) has the alpha A / (j + 1).

#include <cstdint>

#include "core/YEvent.h"
#include "graphs/editor/GraphSource.h"

struct PositionMarkerArgs : YEventArgs {
    GraphSource* source = nullptr;
};

class PositionMarkerGraph : public GraphSource {
public:
    ~PositionMarkerGraph() override;
    void Paint(YGraphEditor& editor, YDrawer& drawer) override;

    double ownPosition = 0;
    double* position = nullptr;  // not owned; when set, read instead of ownPosition
    int32_t trailLeft = 0;       // lines on each side, counting the marker line
    int32_t trailRight = 0;
    int32_t shown = 0;  // 1 draws the marker
    YEvent<PositionMarkerArgs> OnBeforePaint;
    bool pixelLines = false;  // lines on whole pixels, else at the exact position
    bool wideLine = false;    // the marker line ScaleX(3) wide
};
