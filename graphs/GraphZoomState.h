#pragma once
// GraphZoomState: the stored form of a graph view that owners keep in their settings and bind the
// graph editor to: the zoom window as fractions 0..1 of each axis and the zoom-lock flags of the
// horizontal and vertical zoomers.
//
// Serialize keeps the view in a child element of the given name, writing only what differs from
// the default view and removing the child again when it ends up empty, so a default view leaves
// nothing in the file. Reading keeps every window at least 1e-10 wide and inside 0..1 at its top;
// a stored number that is not finite reads as its default.

#include "core/YString.h"

struct YElementIO;

struct GraphZoomState {
    double MinX = 0;
    double MaxX = 1;
    double MinY = 0;
    double MaxY = 1;
    bool LX = false;
    bool LY = false;

    void Serialize(YElementIO& io, const YString& name);
};
