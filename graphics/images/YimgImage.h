#pragma once
// YIMG, the framework's own image container: a 36-byte header (little-endian int32 fields:
// "YIMG", width, height, bandRows, type, jpegSize, alphaSize, then 8 reserved bytes) and one
// payload:
//   type 0: one zlib stream of width x height B, G, R, A pixels, top row first;
//   type 1: a JPEG file (its own size counts, not the header's);
//   type 2: jpegSize bytes of JPEG (the colours), then alphaSize bytes of one zlib stream of
//           the alpha plane, one byte a pixel; with bandRows > 0, every byte after the first
//           bandRows x width is stored as (byte - the byte at the same place of the first band
//           + 128) mod 256.
// Only reading is offered.
//
// Errors: a short header, pixel part or alpha chunk: the stream read error (256); a wrong
// magic, a negative or too large side (above 262144, or more pixels than the size rule of
// ImageLimits.h allows), a negative part size: "YIMG file is corrupt." (0); another type:
// "Unknown YIMG file type. Please update the software." (0); the zlib stream's and the JPEG
// reader's own errors pass unchanged. The bitmap keeps what was decoded.

#include <cstdint>

class YBitmap;
class YStream;

// Reads one image from the stream's position; afterwards the stream lies somewhere after the
// image's last byte used (the JPEG reader and the zlib stream read ahead).
void LoadYIMG(YBitmap& bitmap, YStream& stream);

// LoadYIMG on a borrowed block of size bytes.
void LoadYIMGFromMemory(YBitmap& bitmap, const void* block, uint32_t size);

// The alpha half of type 2 on its own: makes the bitmap 32-bit and reads width * height alpha
// bytes from the stream whole, then decodes the band deltas of bandRows rows (skipped when
// bandRows < 1 or bandRows >= height). The colour bands' decoding is YBitmap::DecodeBandDeltas.
void ReadBandedAlphaPlane(YBitmap& bitmap, int32_t bandRows, YStream& stream);
