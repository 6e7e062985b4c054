#pragma once
// GraphColorSource: where PaintHorizontalGraph takes its colours, by position along the graph
// (0 at the first point, below 1 at the last). The software drawer fills with the second colour
// at position 0; the OpenGL drawer colours each graph point by its position. TwoColorSource,
// the one implementation, gives the same two colours everywhere.
//
// Sources live on the caller's stack for one paint and are never deleted through this
// interface.

#include "graphics/base/DrawingTypes.h"

class GraphColorSource {
public:
    // True when the colour does not change along the graph.
    virtual bool IsUniform() const = 0;
    // Write the colour of the graph line (or the second colour) at the position into out and
    // return out.
    virtual YColor& GetColor(YColor& out, float position) const = 0;
    virtual YColor& GetSecondColor(YColor& out, float position) const = 0;
    // Multiplies the opacity of the source's colours by the factor.
    virtual void ScaleAlpha(float factor) = 0;

protected:
    GraphColorSource() = default;
    GraphColorSource(const GraphColorSource&) = default;
    GraphColorSource& operator=(const GraphColorSource&) = default;
    ~GraphColorSource() = default;
};

class TwoColorSource final : public GraphColorSource {
public:
    YColor first;
    YColor second;

    TwoColorSource(YColor firstColor, YColor secondColor) : first(firstColor), second(secondColor) {}

    bool IsUniform() const override { return first == second; }
    YColor& GetColor(YColor& out, float) const override { return out = first; }
    YColor& GetSecondColor(YColor& out, float) const override { return out = second; }
    // Each alpha becomes alpha × factor in single precision, at most 255, truncated; a negative
    // or not-a-number product gives 0. Red, green and blue stay.
    void ScaleAlpha(float factor) override;
};

// The alpha scaling of TwoColorSource for one colour.
YColor ScaleColorAlpha(YColor color, float factor) noexcept;
