#include "controls/YLayout.h"

#include <algorithm>

void YLayout::InsertControlAt(int32_t index, YControl* control)
{
    AddControl(control);
    const int32_t last = controls.GetCount() - 1;
    const int32_t target = std::max(index, 0);
    if (last < 0 || controls[last] != control || target >= last)
        return;
    for (int32_t i = last; i > target; --i)
        controls[i] = controls[i - 1];
    controls[target] = control;
}
