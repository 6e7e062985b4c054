/*
 * Fills a resource's bitmap on first request and keeps a process-wide list of named resource
 * groups. GetBitmap takes a copy before memory and memory before a file, then runs the colour
 * steps on the result. The four table methods share one heap-allocated Table and hold its mutex
 * for their whole bodies.
 */
#include "graphics/images/ImageResource.h"

#include <mutex>
#include <utility>

#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "graphics/images/YimgImage.h"

YBitmap& ImageResource::GetBitmap()
{
    if (loaded)
        return bitmap;
    loaded = true;
    if (source) {
        try {
            // The source loads itself here if it has not yet, so a chain of copies resolves link
            // by link. This happens before the Clear below, so a source that throws leaves this
            // bitmap untouched.
            YBitmap& original = source->GetBitmap();
            bitmap.Clear();
            bitmap.CopyFrom(original);
        } catch (const YException&) {
            ThrowError("Error loading image from a copy.");
        }
    } else if (data) {
        try {
            YMemoryStream stream(const_cast<void*>(data), dataSize);
            LoadYIMG(bitmap, stream);
        } catch (const YException&) {
            ThrowError("Error loading image from a data storage.");
        }
    } else {
        try {
            YFileStream file(path, YFileStream::OpenRead);
            LoadYIMG(bitmap, file);
        } catch (const YException&) {
            ThrowError("Error loading image {0}.", path);
        }
    }
    if (fillTransparent)
        bitmap.FillTransparentColors();
    bitmap.AdjustColors(colorAdjustment);
    return bitmap;
}

namespace {

struct Table {
    std::mutex lock;
    std::vector<std::vector<ImageResourceEntry>> groups;
};

// Never destroyed: the library state empties it through its clean-up hook during static
// destruction, which may come after a static table would have been destroyed.
Table& GetTable()
{
    static Table* table = new Table;
    return *table;
}

}  // namespace

int32_t ImageResourceTable::AddGroup(std::vector<ImageResourceEntry> entries)
{
    Table& table = GetTable();
    std::lock_guard<std::mutex> guard(table.lock);
    // Clear leaves the list empty, so the next registration binds the hook again and group indices
    // restart at 0.
    if (table.groups.empty())
        BindLibraryHook(LibraryHook::NamedBitmaps, &ImageResourceTable::Clear);
    table.groups.push_back(std::move(entries));
    return static_cast<int32_t>(table.groups.size()) - 1;
}

void ImageResourceTable::ForEach(const std::function<void(const ImageResourceEntry&)>& visit)
{
    Table& table = GetTable();
    std::lock_guard<std::mutex> guard(table.lock);
    // The lock is held while visit runs and is not recursive, so visit must not call back into
    // this table.
    for (const auto& group : table.groups)
        for (const ImageResourceEntry& entry : group)
            visit(entry);
}

int32_t ImageResourceTable::GetGroupCount()
{
    Table& table = GetTable();
    std::lock_guard<std::mutex> guard(table.lock);
    return static_cast<int32_t>(table.groups.size());
}

void ImageResourceTable::Clear()
{
    Table& table = GetTable();
    std::lock_guard<std::mutex> guard(table.lock);
    table.groups.clear();
}
