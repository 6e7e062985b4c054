#pragma once
// PNG reading and writing through libpng, on the framework's streams.
//
// LoadPNG replaces the bitmap with the image at the stream's position: grey images (any depth)
// and palette images become paletted bitmaps (grey: the grey ramp; palette: the file's colours
// with its tRNS alphas, unlisted entries opaque white); RGB, grey with alpha and RGB with alpha
// become 32-bit bitmaps (RGB opaque). 16-bit samples are scaled to 8 bits; interlaced images
// are put together in display order. Chunks after the image data are not read.
//
// SavePNG writes the bitmap as one 8-bit PNG, compression level 9, no interlace: colour type 3
// for a paletted bitmap (PLTE of all 256 entries, and tRNS of all 256 alphas when one is not
// 255), colour type 6 for a 32-bit one. No other chunk is written.
//
// Errors are YExceptions with code 0: "Could not initialize libpng.", "Could not initialize
// libpng info structure.", "Error loading a PNG file." (any error libpng reports, a stream
// failure included, for the reader and the writer alike), "Error loading PNG palette.", "Empty
// image cannot be saved to PNG."; an image above the size rule of ImageLimits.h: "Invalid file
// contents. Image is too large." (256). An exception that is not a YException (out of memory)
// passes through unchanged. After a reader failure the bitmap holds what was decoded.

class YBitmap;
class YStream;

void LoadPNG(YBitmap& bitmap, YStream& stream);
void SavePNG(const YBitmap& bitmap, YStream& stream);
