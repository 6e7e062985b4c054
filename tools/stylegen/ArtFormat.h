#pragma once
// The art format of the style's images: one XML document per image, read by the element reader.
//
//     <art width="32" height="32" kind="mask">          kind: mask | image; frames="n" for a strip
//                                                       knobcompression="1|2": a coded knob strip
//       <rect x="4" y="6" w="24" h="20" corner="3" cornertype="round" fill="FFFFFFFF"/>
//       <circle cx="16" cy="16" r="9" outline="FFFFFFFF" line="2.5"/>
//       <ellipse cx="16" cy="16" rx="9" ry="6" gradient="0,0,0,32,FFFFFFFF,00000000"/>
//       <arc cx="16" cy="16" rx="10" ry="10" x0="26" y0="16" x1="16" y1="6" line="2.5" outline="..."/>
//       <polygon points="4,4 28,16 4,28" fill="..." outline="..." line="1"/>
//       <polyline points="6,16 13,23 26,9" line="2.5" outline="..." cap="round"/>
//     </art>
//
// Rules:
// - Every number is a decimal ("-12.5", up to 6 fraction digits, no exponent) read exactly into
//   1/64 units of the canvas, rounded half away from zero, in integers only; its magnitude is at
//   most MaxArtNumber. Any number may be keyframes "a:b:c": spread evenly over the frame value
//   0..1 (frame i of n has the value i / (n - 1)) and interpolated linearly between neighbours.
// - Colours are RRGGBBAA (eight hexadecimal digits). `gradient` "x0,y0,x1,y1,C0,C1" takes the
//   place of `fill`: linear from C0 at (x0, y0) to C1 at (x1, y1).
// - `cornertype` round (the default) or cut; `cap` butt or round (the default); joins are round.
// - An arc runs counter-clockwise on screen from the direction of (x0, y0) to that of (x1, y1),
//   seen from the centre: a band of width `line` with `outline`, the pie sector with `fill`.
// - A shape with a width, height or radius below 0 draws nothing.
// - `knobcompression` (an image of square frames, at least two) makes the package hold the strip
//   in the form a style layer with the same "knobcompression" undoes: 1 every frame below the
//   first coded against the frame above it, all four bytes; 2 the colours as drawn and the alpha
//   plane as the resource "<id>alpha", every frame below the first coded against the first
//   (PackageWriter.h). The number must equal the definition's, which the tool does not check.
// Errors are YExceptions whose message names the file and what is wrong with it.

#include "core/YString.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class YElement;

namespace stylegen {

// The largest magnitude of a number, in canvas units; keeps every product of the rasteriser
// inside 128 bits with room to spare.
constexpr int64_t MaxArtNumber = 10000;
// The largest canvas side, frame count, output side and upscaling (output / canvas reduced to
// p / q: p at most MaxScaleNumerator).
constexpr int32_t MaxCanvasSide = 1024;
constexpr int32_t MaxFrames = 256;
constexpr int32_t MaxOutputSide = 4096;
constexpr int32_t MaxScaleNumerator = 64;

// A number: one value or keyframes, each in 1/64 canvas units.
struct ArtNumber {
    std::vector<int64_t> keys;

    // The value at frame `frame` of `frames` (a single key at every frame), rounded half away
    // from zero.
    int64_t At(int32_t frame, int32_t frames) const;
};

// RRGGBBAA as four channels.
struct ArtColor {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const ArtColor&) const = default;
};

struct ArtGradient {
    ArtNumber x0, y0, x1, y1;
    ArtColor from, to;
};

struct ArtPoint {
    ArtNumber x, y;
};

enum class ShapeKind { Rect, Circle, Ellipse, Arc, Polygon, Polyline };
enum class CornerType { Round, Cut };
enum class CapType { Round, Butt };

// One shape: the members its kind uses (the others stay empty).
struct ArtShape {
    ShapeKind kind = ShapeKind::Rect;
    ArtNumber x, y, w, h, corner;  // rect
    ArtNumber cx, cy, r, rx, ry;   // circle (r), ellipse and arc (rx, ry)
    ArtNumber ax0, ay0, ax1, ay1;  // arc end directions
    std::vector<ArtPoint> points;  // polygon, polyline
    ArtNumber line;                // outline or poly-line width
    CornerType cornerType = CornerType::Round;
    CapType cap = CapType::Round;
    bool hasFill = false, hasGradient = false, hasOutline = false;
    ArtColor fill, outline;
    ArtGradient gradient;
};

enum class ArtKind { Mask, Image };

struct ArtDocument {
    int32_t width = 0;
    int32_t height = 0;
    int32_t frames = 1;
    ArtKind kind = ArtKind::Mask;
    // 0 plain; 1 or 2 the knob strip coding (the package form only).
    int32_t knobCompression = 0;
    std::vector<ArtShape> shapes;
};

// The number text as 1/64 units; false for anything that is not such a decimal.
bool ParseArtValue(std::string_view text, int64_t& value);
// One number or keyframes; the error names `what`.
ArtNumber ParseArtNumber(std::string_view text, const std::string& what);
ArtColor ParseArtColor(std::string_view text, const std::string& what);

// The document of an element tree whose root is "art"; `source` names it in errors.
ArtDocument ReadArt(YElement& root, const std::string& source);
// Loads the XML file and reads it.
ArtDocument ReadArtFile(const std::string& path);
// The same from XML text (tests).
ArtDocument ReadArtText(std::string_view xml, const std::string& source);

// Throws YException with the UTF-8 message.
[[noreturn]] void Fail(const std::string& message);

}  // namespace stylegen
