#pragma once
// Image resources: bitmaps made on their first request, from a YIMG file, a YIMG block in
// memory or a copy of another resource, then colour-adjusted; and the framework's table of
// named image resources, in which the code that declares resources lists them by group.
//
// ImageResource::GetBitmap loads once: `loaded` is set before the load, so a failing image is
// attempted only once; its first call throws "Error loading image from a copy.", "Error loading
// image from a data storage." or "Error loading image {0}." (the path) for a YException of the
// load (code 0; other exceptions pass unchanged), and every later call returns the bitmap as the
// failure left it. After a load `fillTransparent` applies YBitmap::FillTransparentColors, then
// `colorAdjustment` is applied (a neutral record changes nothing); neither after a failure.
// A copy is taken at its first request: later changes of the source do not reach it.
//
// The table keeps groups of {name, resource} in registration order; it neither owns nor
// frees the resources. It is the library state's named bitmap table: its clean-up
// (LibraryHook::NamedBitmaps) empties it. Registration and the walk are guarded by one lock;
// the resources themselves are used on the GUI thread.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/YString.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/bitmaps/YColorAdjustment.h"

struct ImageResource {
    bool loaded = false;
    ImageResource* source = nullptr;  // when set: a copy of that image
    YString path;                     // the YIMG file, without source and data
    const void* data = nullptr;       // a YIMG image in memory, borrowed
    int32_t dataSize = 0;
    YColorAdjustment colorAdjustment;
    bool fillTransparent = false;
    YBitmap bitmap;

    YBitmap& GetBitmap();
};

struct ImageResourceEntry {
    YString name;
    ImageResource* resource = nullptr;
};

class ImageResourceTable {
public:
    // Appends a group; returns its index. The first registration binds the table's clean-up.
    static int32_t AddGroup(std::vector<ImageResourceEntry> entries);
    // Calls visit for every entry, group by group, each in its order.
    static void ForEach(const std::function<void(const ImageResourceEntry&)>& visit);
    static int32_t GetGroupCount();
    // Forgets every group (the resources stay as they are).
    static void Clear();
};
