#include "dsp/ShapeNames.h"

#include <cmath>

#include "core/YFormatter.h"

namespace {

const char* const kShapeNames[ShapeNameCount] = {
    // Basic shapes.
    "Exponential", "Triangle", "Sine power 8", "Sine power 4", "Sine square", "Sine", "Harmonics", "More harmonics",
    "Disharmonics", "Sine square root", "Sine 4-root", "Rectangle", "Rect-saw", "Saw", "Noise", "Mess",
    // Step shapes.
    "Default", "Linear up", "Linear down", "Sqr up", "Sqr down", "4th up", "4th down", "SqrRoot up", "SqrRoot down",
    "1/4th up", "1/4th down", "Sine up", "Sine down", "Step left smooth", "Step right smooth", "Step left",
    "Step right", "Saw", "Saw down", "Sine saw", "Sine saw down", "Wobble 1", "Wobble 2", "Wobble 3", "Wobble 4",
    "Wobble 1", "Wobble 2", "Wobble 3", "Wobble 4", "Wobble 1 mirror", "Wobble 2 mirror", "Wobble 3 mirror",
    "Wobble 4 mirror", "Wobble 1 mirror", "Wobble 2 mirror", "Wobble 3 mirror", "Wobble 4 mirror"};

YString Name(int32_t index)
{
    return YString::FromLatin1(kShapeNames[index]);
}

}  // namespace

const char* GetShapeName(int32_t index)
{
    return index >= 0 && index < ShapeNameCount ? kShapeNames[index] : nullptr;
}

YString FormatShapeMix(double value)
{
    // Not a number counts as the lowest shape.
    if (!(value >= 0))
        value = 0;
    if (value > 15)
        value = 15;
    int32_t base;
    double percent;
    if (value >= 15) {
        base = 14;
        percent = 100;
    } else {
        const double whole = std::trunc(value);
        base = static_cast<int32_t>(whole);
        percent = std::nearbyint((value - whole) * 100);
    }
    if (percent >= 100)
        return Name(base + 1);
    if (percent <= 0)
        return Name(base);
    const int64_t p = static_cast<int64_t>(percent);
    YFormatter formatter(YString("{0}% {1}, {2}% {3}"));
    formatter.Arg(int64_t(100 - p)).Arg(Name(base)).Arg(p).Arg(Name(base + 1));
    return formatter.Result();
}
