#pragma once
// Resources of a memory resource library read ahead on worker threads, so that a reading that
// needs them later finds them ready: each started entry's plain bytes (inflated when the entry is
// compressed, copied when it is not) are read whole by a thread of its own, through streams of
// its own over the entry's stored bytes, never through the entry's shared inflater.
//
//     ResourcePrefetch ahead(package);
//     ahead.Start(package.IndexOf(id));                 // the inflating starts now
//     ...                                               // other work meanwhile
//     if (auto plain = ahead.Take(package.IndexOf(id)))   // waits for it
//         Decode(*plain);
//     else
//         Decode(package.Find(id).GetStream());         // read as without the prefetch
//
// A read that fails leaves nothing behind (Take answers null), so the owner reads the entry
// itself, as it would have without the prefetch, and meets the failure there with its own
// message; so does a prefetch for which no thread could be started, and one whose plain bytes
// would exceed MaximumBytes. The plain bytes are shared, not copied.
//
// Threads: one owner thread starts, takes and destroys; each worker touches only its own result.
// The library must keep its content (the data block and the entries) until the prefetch is
// destroyed; the destructor waits for every worker still reading.

#include <cstdint>
#include <memory>
#include <vector>

class YMemoryResourceLibrary;
class YMemoryStream;
class YStream;

class ResourcePrefetch {
public:
    // The largest plain resource read ahead.
    static constexpr int64_t MaximumBytes = int64_t(64) << 20;

    explicit ResourcePrefetch(YMemoryResourceLibrary& library);
    ~ResourcePrefetch();
    ResourcePrefetch(const ResourcePrefetch&) = delete;
    ResourcePrefetch& operator=(const ResourcePrefetch&) = delete;

    // Starts reading the entry (an index of the library's entries) on a worker thread; nothing
    // for an index out of range, an entry already started, or when no thread can be had.
    void Start(int32_t entryIndex);
    // Waits for the entry's worker. Its plain bytes when the worker read them whole; null when
    // the entry was not started or its reading failed.
    std::shared_ptr<const YMemoryStream> Take(int32_t entryIndex);
    // How many entries have a worker.
    int32_t GetStartedCount() const { return int32_t(workers.size()); }

private:
    struct Worker;

    YMemoryResourceLibrary& library;
    std::vector<std::unique_ptr<Worker>> workers;
};

// The plain bytes of a resource from its stream read to the end, into one block first sized for
// the stored size at a usual compression so that it seldom grows. A resource whose plain bytes
// exceed `limit` throws "Resource library file is corrupt.".
std::shared_ptr<YMemoryStream> ReadPlainResource(YStream& plain, int64_t storedSize, int64_t limit);
