#pragma once
// Test helpers of graph editors (header only, linked by nothing of the program).

#include <cstdint>

#include "controls/registry/ControlTreeTestHelpers.h"
#include "graphs/editor/YGraphEditor.h"

namespace graphtest {

// Lays the editor out so that its plot is width by height pixels; false when it does not fit.
inline bool LayOutPlot(YGraphEditor& editor, int32_t width, int32_t height)
{
    YPoint size{width + 100, height + 100};
    for (int32_t pass = 0; pass < 4; ++pass) {
        editor.RecalcLayout();
        editor.SetSize(size);
        controltree::UpdateTree(editor);
        const YRect& p = editor.plotRect;
        size.x += width - (p.x1 - p.x0 + 1);
        size.y += height - (p.y1 - p.y0 + 1);
    }
    return editor.plotRect.x1 - editor.plotRect.x0 + 1 == width &&
           editor.plotRect.y1 - editor.plotRect.y0 + 1 == height;
}

}  // namespace graphtest
