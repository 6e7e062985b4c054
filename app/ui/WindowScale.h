#pragma once
// The user's scale of the whole main window ("Scale" in SettingsPackage.xml): the rule that keeps
// it a usable number and the steps of a change that are not the window's own.
//
//     double scale = ReadWindowScale(manager.packageSettings);          // at the end of construction
//     if (StartAppliesWindowScale(scale, SilentRun))
//         UpdateWindowScale(scale, 0.0, request);                       // as the scale buttons do
//
// A value that is not finite (a stored "nan", "inf", or "1e400", which overflows) counts as 1.0;
// then the scale is kept between 0.4 and 2.0. Threads: GUI thread only.

#include <functional>

#include "core/YString.h"
#include "graphics/base/DrawingTypes.h"

class YElement;
class YCriticalSectionLock;

inline constexpr double MinimumWindowScale = 0.4;
inline constexpr double MaximumWindowScale = 2.0;

// The scale plus the step, a value that is not finite counting as 1.0, kept between the two.
double StepWindowScale(double scale, double step);
// "Scale" as a double; 1.0 when missing or not finite (not clamped: a start applies it).
double ReadWindowScale(const YElement& packageSettings);
// Whether the end of construction applies the stored scale: not silent and not 1.0.
bool StartAppliesWindowScale(double scale, bool silent);

// What a change of the scale needs of the window and the manager.
struct WindowScaleChange {
    std::function<bool()> isMaximized;             // a maximised window keeps its scale
    std::function<void(double scale)> apply;       // the style's scales, the refresh, the work area
    YElement* packageSettings = nullptr;           // receives "Scale"
    YCriticalSectionLock* settingsLock = nullptr;  // held while "Scale" is stored (may be null)
};

// The scale change of a scale button (step -0.1 or +0.1) or of the start (0.0): nothing while
// maximised; else the new scale, logged before and after, applied, and stored as "Scale". A
// YException of apply is logged and leaves "Scale" as it was (the scale keeps its new value).
void UpdateWindowScale(double& scale, double step, const WindowScaleChange& change);

// The window's position held on its monitor's work area (inclusive): moved left or up by what
// its right or bottom edge lies beyond the area, then right or down to the area's left or top
// edge where it lies before them (a window larger than the area keeps its top left corner in it).
YPoint HoldWindowInWorkArea(const YPoint& position, const YPoint& size, const YRect& workArea);
