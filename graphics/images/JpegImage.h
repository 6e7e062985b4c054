#pragma once
// JPEG reading through libjpeg-turbo, on the framework's streams.
//
// LoadJPEG decodes the image that begins at the stream's position into an opaque 32-bit bitmap
// of the image's size (grey images with equal R, G and B). The stream is read in blocks of up
// to 64 KiB, so afterwards it lies somewhere after the end-of-image marker; a stream that
// ends inside the compressed data ends the image there (libjpeg's premature-end warning, the
// rows not yet decoded as the library fills them).
//
// Errors: any fatal library error, also for an empty stream or a colour space that cannot
// become RGB (CMYK): "Error loading JPEG file - {0}" with the library's message (code 0); a
// result that is not three colour components: "Unsupported JPEG color format."; an image above
// the size rule of ImageLimits.h: "Invalid file contents. Image is too large." (256); an
// exception of the stream passes through unchanged. A header that cannot be read, or a size
// refused, empties the bitmap; otherwise it keeps what was decoded.

class YBitmap;
class YStream;

void LoadJPEG(YBitmap& bitmap, YStream& stream);
