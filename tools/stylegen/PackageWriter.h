#pragma once
// What the tool makes of the style sources: style packages (a memory resource library in its
// stream form: the definition read from definition.xml, every image and font a "resource" stored
// as one zlib stream), the embedded resource library that holds the built-in package, and the
// C++ sources of the program's built-in data (the block as 64-bit words, the two icon tables,
// the cursor table). Everything is ordered by name, never by the order a folder lists, so two
// runs give identical bytes. Errors are YExceptions naming the file at fault.

#include <cstdint>
#include <string>
#include <vector>

class YElement;

namespace stylegen {

struct ArtDocument;

struct NamedBytes {
    std::string id;
    std::string bytes;
};

// The icon canvas sizes of the two tables and the cursor size.
constexpr int32_t SmallIconSize = 16;
constexpr int32_t LargeIconSize = 32;
constexpr int32_t CursorSize = 48;
constexpr int32_t CursorCount = 16;

// The hot spot of each entry of the cursor table.
struct HotSpot {
    int32_t x, y;
};
extern const HotSpot CursorHotSpots[CursorCount];

// The package resources of one art document at its canvas size: the resource `id` (a mask
// stream or a TGA image; a knob strip coded as its knobcompression says) and, for
// knobcompression 2, the coded alpha plane as "<id>alpha". The style inflates that resource's
// stored bytes itself, so it relies on BuildPackage storing every resource as a zlib stream.
std::vector<NamedBytes> ArtPackageResources(const ArtDocument& document, const std::string& id);
// The package resources of every "*.xml" directly in the folder, the id being the file name
// without ".xml" (sub-folders are not resources).
std::vector<NamedBytes> ArtResources(const std::string& artFolder);
// The package in stream form. The definition must not hold "resources" of its own; ids must be
// unique.
std::string BuildPackage(const YElement& definition, std::vector<NamedBytes> resources);
// Loads definition.xml (any form the element reader reads).
void LoadDefinition(const std::string& path, YElement& definition);
// A library in stream form holding the one resource, stored as it is.
std::string BuildEmbeddedLibrary(const NamedBytes& resource);

// The C++ sources (each includes styles/default/BuiltInStyle.h).
std::string BlockSource(const std::string& block);
// Icon n is "<folder>/<n-th standard icon name>.xml", drawn on 16 x 16 and on 32 x 32.
std::string IconTablesSource(const std::string& iconFolder);
// "<folder>/order.txt" names the cursor files in table order, one a line (".xml" optional):
// 16 lines whose last two name the same file, or 15 with the last serving entries 14 and 15.
std::string CursorTableSource(const std::string& cursorFolder);
// The file browser's nine built-in icons in their table order (windows/browser/BuiltInPathIcons.h),
// each "<folder>/<name>.xml", an image drawn on 32 x 32 and stored as a YIMG image of type 0.
extern const char* const PathIconNames[9];
std::string PathIconTableSource(const std::string& iconFolder);
// The cursor file names of order.txt, one for each of the 16 entries.
std::vector<std::string> ReadCursorOrder(const std::string& cursorFolder);

}  // namespace stylegen
