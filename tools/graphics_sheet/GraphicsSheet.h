#pragma once
// The sheets a person looks at to check the image readers and the text rendering without a
// window, written as PNG files:
//   images.png  every reader's result beside ImageMagick's own decoding of the same file, both
//               over a checkerboard so that alpha shows, the file's name on the left;
//   text.png    a paragraph of DejaVu Sans in every horizontal alignment (left, centred, right,
//               justified), top, centred and bottom placement, and the text turned both ways.
// The fixtures are made with ImageMagick's convert from a fixed pattern, the fonts are copies of
// the fonts-dejavu-core files found through a fontconfig configuration in the work folder, so
// the same system gives the same sheets. Errors are YExceptions (a missing convert included).

#include <string>

class YBitmap;

namespace graphicssheet {

// Prepares the work folder (fonts, their configuration, the data folders) and starts the font
// library; call once before the sheets.
void Prepare(const std::string& workFolder);
void MakeImageSheet(YBitmap& sheet, const std::string& workFolder);
void MakeTextSheet(YBitmap& sheet);

}  // namespace graphicssheet
