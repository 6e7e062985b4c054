#pragma once
// TIFF reading through libtiff: the first image of a file, 8-bit contiguous samples, top-left
// orientation (or none given), grey (white-is-zero, black-is-zero, with or without alpha), RGB
// (with or without alpha, associated or not) and palette images. Palette images become
// paletted bitmaps, the others 32-bit bitmaps; associated alpha is undone.
//
// Library messages go to handlers of the one open handle, not of the process, so readers on
// several threads each report their own; the first error message is the one thrown.
//
// Errors (code 0 unless said): the file stream's own when the file cannot be opened; "Error
// opening file "{0}"." when libtiff cannot open it (or first the library's message); "Invalid
// image orientation."; "The image does not have 8 bit-per-sample resolution."; "Only planar
// TIFF files are supported." (samples not interleaved); "Unsupported TIFF color format." (a
// photometric interpretation or sample count outside the set, or scan lines shorter than the
// samples); "Could not retrieve image palette."; the library's message for any error while
// reading; "Invalid file contents. Image is too large." (256) above the size rule of
// ImageLimits.h. The bitmap keeps what was decoded.

class YBitmap;
class YStream;
class YString;

void LoadTIFF(YBitmap& bitmap, const YString& path);
// The same on a stream that the caller owns (seekable, with a size); name is what the messages
// quote.
void LoadTIFF(YBitmap& bitmap, YStream& stream, const YString& name);
