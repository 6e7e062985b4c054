#!/usr/bin/env python3
"""Writes the coverage of the signal-generator editor's four quick-shape icons
(audio/editor/QuickShapeIcons.cpp): 32 x 22 masks of one period of a sine, a rectangle, a
triangle and a falling saw, an opaque two-pixel line over a faint fill down (or up) to the
axis, each stored as a zlib-compressed "MASK" stream.

    python3 scripts/gen-quick-shape-icons.py | clang-format-14 --assume-filename=audio/editor/QuickShapeIcons.cpp \
        > audio/editor/QuickShapeIcons.cpp
"""
import math
import struct
import zlib

W, H = 32, 22
MID = (H - 1) / 2.0
AMP = MID - 2.0  # room for the line's half width at the peaks
FILL = 56        # the faint fill's coverage
STEPS = 512      # points on the curve


def sine(t):
    return math.sin(2 * math.pi * t)


def rect(t):
    return 1.0 if t < 0.5 else -1.0


def tri(t):
    return 4 * t if t < 0.25 else (2 - 4 * t if t < 0.75 else 4 * t - 4)


def saw(t):
    return 1 - 2 * t


def curve(shape, vertical_edges):
    x0, x1 = 1.0, W - 2.0
    points = []
    previous = None
    for i in range(STEPS + 1):
        t = i / STEPS
        v = shape(min(t, 1 - 1e-9)) if i < STEPS else shape(1 - 1e-9)
        p = (x0 + (x1 - x0) * t, MID - AMP * v)
        if previous is not None and vertical_edges and abs(p[1] - previous[1]) > 1:
            points.append((p[0], previous[1]))
        points.append(p)
        previous = p
    return points


def distance(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    u = 0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    qx, qy = ax + u * dx, ay + u * dy
    return math.hypot(px - qx, py - qy)


def mask(shape, vertical_edges):
    points = curve(shape, vertical_edges)
    segments = list(zip(points, points[1:]))
    out = bytearray(W * H)
    for y in range(H):
        for x in range(W):
            cx, cy = x + 0.5, y + 0.5
            d = min(distance(cx, cy, a, b) for a, b in segments)
            line = max(0.0, min(1.0, 1.5 - d))  # two pixels wide, softened at its edges
            value = int(round(255 * line))
            # The fill: between the axis and the curve in this column.
            t = (cx - 1.0) / (W - 3.0)
            if 0 <= t < 1:
                cyv = MID - AMP * shape(t)
                lo, hi = sorted((cyv, MID))
                if lo <= cy <= hi:
                    value = max(value, FILL)
            out[y * W + x] = value
    header = b"MASK" + struct.pack("<iiii", W, H, 0, 0)
    return zlib.compress(header + bytes(out), 9)


def emit(name, data):
    print(f"constexpr uint8_t {name}[] = {{")
    for i in range(0, len(data), 19):
        print("    " + ", ".join(f"0x{b:02X}" for b in data[i:i + 19]) + ",")
    print("};")


print("""// Written by scripts/gen-quick-shape-icons.py; do not edit.
#include "audio/editor/QuickShapeIcons.h"

#include <cstdint>
#include <iterator>

#include "graphics/bitmaps/YAlphaMask.h"

namespace {

// zlib-compressed mask streams ("MASK", width 32, height 22, two reserved words, the coverage).""")
emit("SineIconStream", mask(sine, False))
print()
emit("RectangleIconStream", mask(rect, True))
print()
emit("TriangleIconStream", mask(tri, False))
print()
emit("SawIconStream", mask(saw, True))
print("""
struct IconStream {
    const uint8_t* bytes;
    int64_t size;
};

// In the order of QuickShape.
constexpr IconStream IconStreams[] = {
    {SineIconStream, int64_t(std::size(SineIconStream))},
    {RectangleIconStream, int64_t(std::size(RectangleIconStream))},
    {TriangleIconStream, int64_t(std::size(TriangleIconStream))},
    {SawIconStream, int64_t(std::size(SawIconStream))},
};

}  // namespace

void LoadQuickShapeIcon(YAlphaMask& mask, QuickShape shape)
{
    const IconStream& stream = IconStreams[int32_t(shape)];
    mask.LoadFromMemory(stream.bytes, stream.size, true);
    mask.density = QuickShapeIconDensity;
}""")
