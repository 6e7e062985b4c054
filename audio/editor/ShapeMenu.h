#pragma once
// The signal-generator editor's shape menu: 16 entries in 4 columns, entry i the picture and the
// name of basic shape i over its command value i. SignalGeneratorEditor::OnShapeMenu opens it at
// the mouse (Ctrl held: resets the phase instead); the pictures are drawn once per editor.
//
//     YBitmap picture;
//     DrawShapePicture(picture, 11, 60, 40, 0xFF000000);   // 61 x 41 pixels, the rectangle
//
// GUI thread only.

#include <cstdint>

#include "graphics/base/DrawingTypes.h"
#include "graphics/text/TextPainterPtr.h"

class YBitmap;

inline constexpr int32_t ShapeMenuColumns = 4;
inline constexpr int32_t ShapePictureWidth = 60;  // design units; the picture is one pixel more
inline constexpr int32_t ShapePictureHeight = 40;
inline constexpr int32_t ShapeMenuBorder = 8;

// One period of basic shape i across (width | 1) x (height | 1) pixels: +1 on the top row, -1
// on the bottom row; each column filled from the middle row to the curve at a quarter of the
// colour's alpha, then the curve drawn opaque and antialiased over it. The bitmap is
// transparent elsewhere.
void DrawShapePicture(YBitmap& picture, int32_t shape, int32_t width, int32_t height, YColor color);
// A new painter in the handle showing the text with the bitmap (not owned) as icon at the
// position (YTextPainter::IconRight, IconLeft, IconBelow, IconAbove).
void MakeIconTextPainter(YTextPainterPtr& handle, const YString& text, YBitmap* bitmap, int32_t iconPosition);
