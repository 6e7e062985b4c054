#include "io/ResourcePrefetch.h"

#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/YMemoryResourceLibrary.h"
#include "io/YZlibStream.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace {

// The same bytes ResourceEntry::GetStream presents, through streams of this thread's own.
std::shared_ptr<YMemoryStream> ReadStored(uint8_t* stored, int64_t storedSize, bool compressed)
{
    YMemoryStream view(stored, storedSize);
    if (!compressed)
        return ReadPlainResource(view, storedSize, ResourcePrefetch::MaximumBytes);
    YZlibStream inflater(&view, false, 100);
    return ReadPlainResource(inflater, storedSize, ResourcePrefetch::MaximumBytes);
}

}  // namespace

std::shared_ptr<YMemoryStream> ReadPlainResource(YStream& plain, int64_t storedSize, int64_t limit)
{
    auto bytes = std::make_shared<YMemoryStream>();
    int64_t capacity = std::clamp<int64_t>(storedSize * 3, std::min<int64_t>(65536, limit), limit);
    int64_t length = 0;
    bytes->SetSize(capacity);
    for (;;) {
        if (length == capacity) {
            if (capacity == limit) {
                uint8_t more = 0;
                if (plain.Read(&more, 1) > 0)
                    throw YException(YString("Resource library file is corrupt."));
                break;
            }
            capacity = std::min(capacity * 2, limit);
            bytes->SetSize(capacity);
        }
        const int64_t n = plain.Read(bytes->GetData() + length, capacity - length);
        if (n <= 0)
            break;
        length += n;
    }
    bytes->SetSize(length);
    return bytes;
}

// One entry read on a thread of its own. The thread writes bytes (or nothing); the owner looks at
// them only after joining it.
struct ResourcePrefetch::Worker {
    int32_t entryIndex = -1;
    std::thread thread;
    std::shared_ptr<const YMemoryStream> bytes;
};

ResourcePrefetch::ResourcePrefetch(YMemoryResourceLibrary& library) : library(library) {}

ResourcePrefetch::~ResourcePrefetch()
{
    for (const std::unique_ptr<Worker>& worker : workers) {
        if (worker->thread.joinable())
            worker->thread.join();
    }
}

void ResourcePrefetch::Start(int32_t entryIndex)
{
    if (entryIndex < 0 || entryIndex >= library.GetEntryCount())
        return;
    if (std::any_of(workers.begin(), workers.end(),
                    [entryIndex](const auto& w) { return w->entryIndex == entryIndex; }))
        return;
    ResourceEntry& entry = library.GetEntry(entryIndex);
    uint8_t* stored = entry.bytes.GetData();
    const int64_t storedSize = entry.bytes.GetLength();
    const bool compressed = entry.IsCompressed();
    // The worker is listed before its thread starts: a started thread is never lost to a failed
    // insertion.
    workers.push_back(std::make_unique<Worker>());
    Worker* worker = workers.back().get();
    worker->entryIndex = entryIndex;
    try {
        worker->thread = std::thread([worker, stored, storedSize, compressed] {
            try {
                worker->bytes = ReadStored(stored, storedSize, compressed);
            } catch (...) {
                // Dropped: the owner reads the entry itself and meets the failure there.
                worker->bytes = nullptr;
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the owner reads the entry itself.
        workers.pop_back();
    }
}

std::shared_ptr<const YMemoryStream> ResourcePrefetch::Take(int32_t entryIndex)
{
    for (const std::unique_ptr<Worker>& worker : workers) {
        if (worker->entryIndex != entryIndex)
            continue;
        if (worker->thread.joinable())
            worker->thread.join();
        return worker->bytes;
    }
    return nullptr;
}
