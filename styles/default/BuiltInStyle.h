#pragma once
// The program's built-in style data, made at build time by tools/stylegen from the sources in
// styles/default/ (nothing generated is kept in the tree):
// - the two standard icon tables, one entry per "stdicon" name in its order (StdIconNames):
//   zlib-compressed mask streams drawn on 16 x 16 (small set) and on 32 x 32 (large set);
// - the cursor table, one entry per cursor index: the hot spot and a zlib-compressed 48 x 48
//   TGA image with straight alpha; entries 14 and 15 point to one image.
// The tables are constant data for the life of the process.

#include "styles/StyleBitmaps.h"
#include "styles/StyleCursors.h"

#include <cstdint>

extern const EmbeddedImage BuiltInSmallIcons[138];
extern const EmbeddedImage BuiltInLargeIcons[138];
extern const EmbeddedCursor BuiltInCursors[16];
