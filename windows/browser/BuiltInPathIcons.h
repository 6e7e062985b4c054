#pragma once
// The file browser's nine built-in icons, made at build time by tools/stylegen ("pathicons")
// from the art in windows/browser/art/ (nothing generated is kept in the tree): each a YIMG
// image of type 0, 32 x 32 pixels with straight alpha, shown at half size. The table's order is
// PathIconKind's (and the tool's PathIconNames). Constant data for the life of the process.

#include <cstdint>

#include "styles/StyleBitmaps.h"

enum class PathIconKind : int32_t {
    Home = 0,
    Documents = 1,
    Downloads = 2,
    Desktop = 3,
    Folder = 4,
    Audio = 5,
    Image = 6,
    Text = 7,
    File = 8,
};
inline constexpr int32_t PathIconCount = 9;

extern const EmbeddedImage BuiltInPathIcons[PathIconCount];
