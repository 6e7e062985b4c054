#pragma once
// The program's built-in style data, made at build time by tools/stylegen from the sources in
// styles/default/ (nothing generated is kept in the tree):
// - the two standard icon tables, one entry per standard icon in number order (StdIcons.def):
//   zlib-compressed mask streams drawn on 16 x 16 (small set) and on 32 x 32 (large set);
// - the cursor table, one entry per cursor index: the hot spot and a zlib-compressed 48 x 48
//   TGA image with straight alpha; entries 14 and 15 point to one image;
// - the embedded resource library: a memory resource library in its stream form holding the one
//   resource "ystyle", the default style package (stored as it is; its own resources are
//   compressed). The block is the library's bytes in 64-bit words of the machine's (little-endian)
//   order, BuiltInResourceBlockSize bytes long; the program registers it with
//   RegisterEmbeddedResourceLibrary before the library services start.
// The tables and the block are constant data for the life of the process.

#include "graphics/drawing/StdIcon.h"
#include "styles/StyleBitmaps.h"
#include "styles/StyleCursors.h"

#include <cstdint>

extern const EmbeddedImage BuiltInSmallIcons[StdIconCount];
extern const EmbeddedImage BuiltInLargeIcons[StdIconCount];
extern const EmbeddedCursor BuiltInCursors[16];
extern const uint64_t BuiltInResourceBlock[];
extern const int32_t BuiltInResourceBlockSize;
