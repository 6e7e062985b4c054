#include "io/DownloadBlock.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

void DownloadBlock::Reserve(int64_t wanted)
{
    if (wanted <= capacity)
        return;
    std::unique_ptr<uint8_t[]> grown(new uint8_t[static_cast<size_t>(wanted)]);
    if (size > 0)
        std::memcpy(grown.get(), bytes.get(), static_cast<size_t>(size));
    bytes = std::move(grown);
    capacity = wanted;
}

void DownloadBlock::Append(const void* data, int64_t count)
{
    if (count <= 0)
        return;
    if (size + count > capacity)
        Reserve(std::max(size + count, capacity * 2));
    std::memcpy(bytes.get() + size, data, static_cast<size_t>(count));
    size += count;
}

void DownloadBlock::Swap(DownloadBlock& other) noexcept
{
    std::swap(bytes, other.bytes);
    std::swap(size, other.size);
    std::swap(capacity, other.capacity);
}

namespace {

// Block storage kept between downloads: at most MaxSpares blocks, all of one size.
struct SpareBlocks {
    std::mutex lock;
    std::vector<std::pair<std::unique_ptr<uint8_t[]>, int64_t>> kept;
};

SpareBlocks& Spares()
{
    // Never destroyed: a download on another thread may still hand its blocks back at exit.
    static SpareBlocks* spares = new SpareBlocks();
    return *spares;
}

}  // namespace

bool DownloadBlock::TakeSpare(int64_t wanted)
{
    if (bytes || wanted <= 0)
        return false;
    SpareBlocks& spares = Spares();
    std::lock_guard<std::mutex> hold(spares.lock);
    for (size_t i = 0; i < spares.kept.size(); ++i) {
        if (spares.kept[i].second != wanted)
            continue;
        bytes = std::move(spares.kept[i].first);
        capacity = wanted;
        size = 0;
        spares.kept.erase(spares.kept.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

void DownloadBlock::GiveSpare()
{
    std::unique_ptr<uint8_t[]> storage = std::move(bytes);
    const int64_t held = capacity;
    bytes.reset();
    size = 0;
    capacity = 0;
    if (!storage || held <= 0)
        return;
    std::vector<std::pair<std::unique_ptr<uint8_t[]>, int64_t>> stale;
    SpareBlocks& spares = Spares();
    std::lock_guard<std::mutex> hold(spares.lock);
    // Only the size handed back last is kept: downloads use one block size.
    for (size_t i = spares.kept.size(); i-- > 0;) {
        if (spares.kept[i].second != held) {
            stale.push_back(std::move(spares.kept[i]));
            spares.kept.erase(spares.kept.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (spares.kept.size() < static_cast<size_t>(MaxSpares))
        spares.kept.emplace_back(std::move(storage), held);
    // Whatever is not kept is freed on return, after the lock is released.
}
