#pragma once
// MappedGraphSource: a graph source with value ranges of its own (x and y, in the source's units)
// mapped onto the editor's plot. With FollowViewX (FollowViewY) the mapping shows the part of the
// range inside the editor's zoom window on that axis, else the whole range; the lower value lands
// on the plot's left column (bottom row), the upper on its right column (top row). Every layout
// recomputes the mapping; paint and mouse code read it.
//
//     source.minX = 0; source.maxX = duration;
//     editor->AddGraph(&source, GraphRange::Keep);
//     double column = source.mapX.ToPixel(1.5);
//
// The mapping is AxisMapping's, so plots one pixel wide or high and empty ranges give finite
// values (units per pixel 0, an empty range counted as 1 wide).

#include "graphs/editor/AxisMapping.h"
#include "graphs/editor/GraphSource.h"

class MappedGraphSource : public GraphSource {
public:
    // Calls UpdateMapping.
    void UpdateLayout(YGraphEditor& editor) override;
    // The mapping from the editor's plot rectangle and zoom window.
    virtual void UpdateMapping(YGraphEditor& editor);

    double minX = 0;
    double maxX = 1;
    double minY = 0;
    double maxY = 1;
    AxisMapping mapX;  // origin: the plot's left column
    AxisMapping mapY;  // origin: the plot's bottom row
    double reciprocalWidthX = 1;
    double reciprocalWidthY = 1;
    // The ranges the last mapping used.
    double usedMinX = 0;
    double usedMaxX = 1;
    double usedMinY = 0;
    double usedMaxY = 1;
};
