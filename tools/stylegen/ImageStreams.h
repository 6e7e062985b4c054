#pragma once
// The byte forms the style reads its images in: alpha-mask streams ("MASK", width, height, two
// reserved zero words, the coverage; little-endian), 32-bit TGA images (uncompressed, straight
// alpha, rows from the top, blue-green-red-alpha) and zlib streams. Each form is a pure function
// of its input, so two runs give the same bytes.

#include "tools/stylegen/ArtFormat.h"
#include "tools/stylegen/Rasterizer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace stylegen {

std::string MaskStream(int32_t width, int32_t height, const std::vector<uint8_t>& coverage);
// Throws when a side exceeds 65535.
std::string TgaStream(const RgbaImage& image);
// A YIMG image of type 0 (graphics/images/YimgImage.h): the 36-byte header ("YIMG", width,
// height, then zeros for the band rows, the type and the two part sizes, and 8 reserved bytes)
// and one zlib stream of the B, G, R, A pixels, top row first.
std::string YimgStream(const RgbaImage& image);
// One zlib stream at the best compression.
std::string Deflate(const std::string& bytes);

// The knob strip codings (frames of frameRows rows stacked; the first frame stays as drawn):
// each byte below the first frame becomes (byte - the byte frameRows rows above + 128) mod 256,
// all four of every pixel; undone from the top down, each row with the decoded row above.
void EncodeFrameDifferences(RgbaImage& image, int32_t frameRows);
// The alpha plane (one byte a pixel, rows from the top) with each byte below the first frame
// stored as (alpha - the alpha at the same place of the first frame + 128) mod 256: every frame
// is coded against the first, the way the style's banded alpha planes are undone.
std::string FrameDifferenceAlphaPlane(const RgbaImage& image, int32_t frameRows);

// The document rendered (each frame frameWidth x frameHeight) in its kind's form: a mask stream
// for "mask", a TGA image for "image"; a knob strip as drawn (the package codes it).
std::string RenderArtStream(const ArtDocument& document, int32_t frameWidth, int32_t frameHeight);

// Whole files; errors name the path.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace stylegen
