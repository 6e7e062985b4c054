/*
 * Keeps the window's scale within its limits and holds a window position inside a work area.
 * UpdateWindowScale reaches the window only through the callbacks in WindowScaleChange, and stores
 * the scale only once apply has returned without a YException.
 */
#include "app/ui/WindowScale.h"

#include <algorithm>
#include <cmath>

#include "core/Upward.h"
#include "core/YException.h"
#include "core/YLock.h"
#include "text/YElement.h"

namespace {

const YKey ScaleKey("Scale");

}  // namespace

double StepWindowScale(double scale, double step)
{
    const double finite = std::isfinite(scale) ? scale : 1.0;
    const double stepped = finite + (std::isfinite(step) ? step : 0.0);
    return std::max(MinimumWindowScale, std::min(MaximumWindowScale, stepped));
}

double ReadWindowScale(const YElement& packageSettings)
{
    const AttributeNode* stored = packageSettings.FindAttribute(ScaleKey);
    if (stored == nullptr)
        return 1.0;
    const double value = stored->value.ToDouble();
    return std::isfinite(value) ? value : 1.0;
}

bool StartAppliesWindowScale(double scale, bool silent)
{
    return !silent && scale != 1.0;
}

void UpdateWindowScale(double& scale, double step, const WindowScaleChange& change)
{
    if (change.isMaximized && change.isMaximized())
        return;
    // A step of 0.0 still clamps, so a stored 5 becomes 2.0 here.
    scale = StepWindowScale(scale, step);
    WriteToLog(YString("\nUpdating scale to : ") + YString::FromDouble(scale, 4));
    try {
        if (change.apply)
            change.apply(scale);
    } catch (const YException& e) {
        WriteToLog(YString("\nUpdateScale error: ") + e.message);
        return;
    }
    if (change.packageSettings != nullptr) {
        ScopedLock hold(change.settingsLock);
        change.packageSettings->SetAttribute(ScaleKey, YVariant(scale));
    }
    WriteToLog(YString("\nScale updated to : ") + YString::FromDouble(scale, 4));
}

YPoint HoldWindowInWorkArea(const YPoint& position, const YPoint& size, const YRect& workArea)
{
    YPoint held = position;
    // Summed in 64 bits so that large coordinates cannot overflow. Edges are inclusive: x 1900
    // with width 200 ends at 2099, and an area ending at 1919 moves x back by 180 to 1720.
    const int64_t right = int64_t(held.x) + size.x - 1;
    const int64_t bottom = int64_t(held.y) + size.y - 1;
    if (right > workArea.x1)
        held.x = static_cast<int32_t>(held.x - (right - workArea.x1));
    if (bottom > workArea.y1)
        held.y = static_cast<int32_t>(held.y - (bottom - workArea.y1));
    // Comes last so that the top left corner wins when the window is larger than the area.
    held.x = std::max(held.x, workArea.x0);
    held.y = std::max(held.y, workArea.y0);
    return held;
}
