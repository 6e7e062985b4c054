#pragma once
// GIF reading through giflib: the first image of a file, as a paletted bitmap of that image's
// own size (its position on the logical screen is ignored). Extension blocks are skipped, so
// transparency and animation are not taken over: the result is the first frame, opaque.
//
// Palette: the image's local colour map, else the file's global one, fills the first entries;
// the rest are opaque white. With neither map the palette is the web palette (text/Colours.h).
// Interlaced images are stored in display order.
//
// Errors (code 0): "Error initiating GIF input." (not a GIF file), "Error loading GIF image." (a
// record that cannot be read), "No images found in the GIF file.", "Error loading GIF image
// data."; a failing stream shows as one of these. An image above the size rule of
// ImageLimits.h: "Invalid file contents. Image is too large." (256). The bitmap keeps what was
// decoded.

class YBitmap;
class YStream;

void LoadGIF(YBitmap& bitmap, YStream& stream);
