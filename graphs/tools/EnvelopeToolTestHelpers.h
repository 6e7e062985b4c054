#pragma once
// Test helpers of the envelope tools (tests only): an envelope's points as comparable records.

#include <cstdint>
#include <ostream>
#include <vector>

#include "dsp/envelope/YEnvelope.h"

namespace envelopetooltest {

// What the tools keep or replace of a point: its place, its flags and its curve type.
struct Point {
    double x, y;
    uint8_t flags;
    int32_t type;
    bool operator==(const Point&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Point& p)
{
    return out << "(" << p.x << ", " << p.y << ", flags " << int(p.flags) << ", type " << p.type << ")";
}

inline std::vector<Point> PointsOf(const YEnvelope& envelope)
{
    std::vector<Point> out;
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i) {
        const EnvelopePoint& p = envelope.GetPoint(i);
        out.push_back(Point{p.x, p.y, p.Flags, p.Type});
    }
    return out;
}

}  // namespace envelopetooltest
