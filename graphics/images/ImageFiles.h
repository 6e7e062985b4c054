#pragma once
// Image files by path: the loader that picks a reader by the file's extension, and the file
// forms of the PNG reader, the TGA reader and the PNG writer.
//
// LoadImageFile tries, for the extension (compared without case): "png" the PNG reader, "yimg"
// LoadYIMG, "jpg" and "jpeg" the JPEG reader, "gif" the GIF reader, "tif" and "tiff" the TIFF
// reader, and then, for every file, the TGA reader without expansion. The first try that
// succeeds ends it; a YException of a try (opening the file included) only ends that try. When
// every try has failed: "Could not load image "{0}"." with the path as given (code 0). Other
// exceptions leave at once. A failed try may leave the bitmap partly filled; the next replaces
// it.
//
// The other three open the file (reading, or creating it anew for SavePNGFile) and pass the
// errors of the file stream, the reader and the writer through unchanged. Files are closed when
// the reader returns and when it throws.

class YBitmap;
class YString;

void LoadImageFile(YBitmap& bitmap, const YString& path);
void LoadPNGFile(YBitmap& bitmap, const YString& path);
void LoadTGAFile(YBitmap& bitmap, const YString& path, bool expand);
void SavePNGFile(const YBitmap& bitmap, const YString& path);
