#pragma once
// The framework's own TGA decoder: uncompressed and run-length encoded images, colour-mapped
// (8-bit indices into a 24- or 32-bit colour map), true-colour (16, 24 and 32 bits per pixel)
// and grey (8 bits), stored from the top or from the bottom.
//
// A colour-mapped image becomes a paletted bitmap, or with expand a 32-bit bitmap; the others
// become 32-bit bitmaps. 16-bit pixels take alpha 128 from their top bit, else 0. Run-length
// packets run across row ends and are cut at the last pixel. An image of width or height 0 is
// no error: the bitmap stays empty. Images of 2^29 pixels or more are refused.
//
// Errors: "Invalid file contents. " followed by "No TGA header present.", "Invalid TGA
// header.", "TGA image is too large." or "Unsupported TGA pixel format." (code 256); a block read
// that comes short: "TGA image file is corrupt." (0); a short read of a single value: the
// stream read error (256). The bitmap keeps what was decoded.

class YBitmap;
class YElement;
class YResourceLibrary;
class YStream;

void LoadTGA(YBitmap& bitmap, YStream& stream, bool expand);
// LoadTGA on the plain bytes of one entry of a resource library.
void LoadTGAFromResource(YBitmap& bitmap, YResourceLibrary& library, YElement& entry, bool expand);
