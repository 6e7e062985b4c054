#pragma once
// The integer rasteriser of the art format: the same bytes on every machine and compiler, since
// no step uses floating point.
//
// Rules:
// - The canvas maps onto the output by the exact ratio output / canvas (the same across and
//   down). Each output pixel holds 16 x 16 samples at ((2i + 1) / 32, (2j + 1) / 32) of the pixel;
//   each sample is tested exactly: rectangles by their edges (left and top inclusive, right and
//   bottom exclusive) and corner discs or cut lines, circles and ellipses by squared distances,
//   arc ends by cross products, polygons by nonzero winding, strokes by the squared distance to
//   each segment. A shape's coverage of a pixel is (covered samples * 255 + 128) / 256.
// - Outlines are centred on the path: the band between the shape grown and shrunk by half the
//   line (corner radius grown and shrunk with it, never below 0).
// - A shape paints its fill (or gradient), then its outline, each source-over in integers onto
//   straight-alpha RGBA; a gradient's colour is taken at each pixel's centre.
// - Frames are rendered one below the other, numbers taken at each frame's value.

#include "tools/stylegen/ArtFormat.h"

#include <cstdint>
#include <vector>

namespace stylegen {

// Straight-alpha RGBA, rows from the top, no padding.
struct RgbaImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

// The document rendered with each frame frameWidth x frameHeight (the frames stacked). Throws
// when the sizes are not the canvas scaled by one ratio within the limits of ArtFormat.h.
RgbaImage RenderArt(const ArtDocument& document, int32_t frameWidth, int32_t frameHeight);
// The alpha channel: the mask of a "mask" document.
std::vector<uint8_t> AlphaChannel(const RgbaImage& image);

}  // namespace stylegen
