#include "core/CarvedStorage.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <new>

#include "core/MemoryPoisoning.h"

namespace carving {

constinit thread_local int32_t detail::scopeDepth = 0;

namespace {

// A carved chunk: its head (one line: the count is written by every thread that gives back),
// then the pieces.
struct CarvedChunk {
    ChunkHead head;
    // Pieces in use, plus Bias while a thread carves from the chunk.
    std::atomic<int64_t> pieces;
    CarvedChunk* next;  // in the cache of free chunks
};
constexpr size_t HeadBytes = 64;
static_assert(sizeof(CarvedChunk) <= HeadBytes);
// Larger than any number of pieces a chunk can hold.
constexpr int64_t Bias = int64_t(1) << 40;
// Free chunks kept for the next tree (4 MiB); the rest go back to the C heap.
constexpr int64_t KeptChunks = 64;

#if defined(QUARRIO_MEMORY_POISONING)
// A poisoned gap after every piece, so that reads past a piece's end are reported.
constexpr size_t Gap = 16;
#else
constexpr size_t Gap = 0;
#endif

// The chunks not in use (constant-initialised: usable at any point of static construction and
// destruction).
struct ChunkCache {
    std::mutex lock;
    CarvedChunk* free = nullptr;
    int64_t cached = 0;
    bool closed = false;  // the process is ending: chunks go straight back to the heap
    std::atomic<int64_t> taken{0};
};
constinit ChunkCache gCache;

CarvedChunk* TakeChunk()
{
    {
        std::lock_guard<std::mutex> guard(gCache.lock);
        if (CarvedChunk* chunk = gCache.free) {
            gCache.free = chunk->next;
            --gCache.cached;
            return chunk;
        }
    }
    void* memory = std::aligned_alloc(ChunkBytes, ChunkBytes);
    if (memory == nullptr)
        throw std::bad_alloc();
    gCache.taken.fetch_add(1, std::memory_order_relaxed);
    POISON_MEMORY(static_cast<char*>(memory) + HeadBytes, ChunkBytes - HeadBytes);
    return new (memory) CarvedChunk{};
}

void FreeChunk(CarvedChunk* chunk) noexcept
{
    {
        std::lock_guard<std::mutex> guard(gCache.lock);
        if (!gCache.closed && gCache.cached < KeptChunks) {
            chunk->next = gCache.free;
            gCache.free = chunk;
            ++gCache.cached;
            return;
        }
    }
    gCache.taken.fetch_sub(1, std::memory_order_relaxed);
    chunk->~CarvedChunk();
    UNPOISON_MEMORY(chunk, ChunkBytes);
    std::free(chunk);
}

// Frees the cached chunks at the end of the process; later frees skip the cache.
struct CacheCloser {
    constexpr CacheCloser() = default;
    ~CacheCloser()
    {
        CarvedChunk* chunk;
        {
            std::lock_guard<std::mutex> guard(gCache.lock);
            gCache.closed = true;
            chunk = gCache.free;
            gCache.free = nullptr;
            gCache.cached = 0;
        }
        while (chunk != nullptr) {
            CarvedChunk* next = chunk->next;
            gCache.taken.fetch_sub(1, std::memory_order_relaxed);
            chunk->~CarvedChunk();
            UNPOISON_MEMORY(chunk, ChunkBytes);
            std::free(chunk);
            chunk = next;
        }
    }
};
constinit CacheCloser gCacheCloser;

void Drop(CarvedChunk* chunk, int64_t n) noexcept
{
    if (chunk->pieces.fetch_sub(n, std::memory_order_acq_rel) == n)
        FreeChunk(chunk);
}

// One run of chunks that a thread carves from.
struct Carver {
    char* next = nullptr;
    char* end = nullptr;
    CarvedChunk* chunk = nullptr;
    int64_t carved = 0;  // pieces cut from the chunk
};

// A thread's carving. Trivially destructible, so it stays usable after the thread's destructors
// ran (it is then closed: nothing is carved and every give-back goes straight to its chunk).
struct ThreadCarving {
    enum : uint8_t { Unregistered = 0, Registered = 1, Closed = 2 };
    uint8_t state = Unregistered;
    Carver slots;
    Carver blocks;
    // Pieces given back and not yet passed on, by chunk: a tree's destruction meets its slot and
    // its block chunks in turn, so a few are counted at once.
    static constexpr int32_t CountedChunks = 4;
    struct Counted {
        CarvedChunk* chunk = nullptr;
        int64_t count = 0;
    };
    Counted counted[CountedChunks];
    int32_t nextEvicted = 0;
};
constinit thread_local ThreadCarving tCarving;

void Retire(Carver& carver) noexcept
{
    if (carver.chunk == nullptr)
        return;
    CarvedChunk* chunk = carver.chunk;
    const int64_t carved = carver.carved;
    carver = Carver{};
    Drop(chunk, Bias - carved);
}

void PassOn(ThreadCarving::Counted& counted) noexcept
{
    if (counted.chunk == nullptr)
        return;
    CarvedChunk* chunk = counted.chunk;
    const int64_t n = counted.count;
    counted = ThreadCarving::Counted{};
    Drop(chunk, n);
}

void FlushCount(ThreadCarving& own) noexcept
{
    for (ThreadCarving::Counted& counted : own.counted)
        PassOn(counted);
}

// Passes on the thread's count and retires its chunks when the thread ends (for the first
// thread: before the static objects are destroyed).
struct ThreadCarvingCloser {
    bool armed = false;
    ~ThreadCarvingCloser()
    {
        ThreadCarving& own = tCarving;
        FlushCount(own);
        Retire(own.slots);
        Retire(own.blocks);
        own.state = ThreadCarving::Closed;
        detail::scopeDepth = INT32_MIN / 2;  // no scope opens again on this thread
    }
};
thread_local ThreadCarvingCloser tCarvingCloser;

// False once the thread is ending.
bool Register(ThreadCarving& own) noexcept
{
    if (own.state == ThreadCarving::Unregistered) {
        tCarvingCloser.armed = true;  // constructs it, so its destructor runs at thread end
        own.state = ThreadCarving::Registered;
    }
    return own.state == ThreadCarving::Registered;
}

[[gnu::noinline]] void StartChunk(Carver& carver)
{
    if (!Register(tCarving))
        throw std::bad_alloc();  // not reached: a closed thread does not carve
    CarvedChunk* chunk = TakeChunk();
    chunk->head.kind = ChunkKind::Carved;
    chunk->pieces.store(Bias, std::memory_order_relaxed);
    Retire(carver);
    carver.chunk = chunk;
    carver.next = reinterpret_cast<char*>(chunk) + HeadBytes;
    carver.end = reinterpret_cast<char*>(chunk) + ChunkBytes;
    carver.carved = 0;
}

[[gnu::always_inline]] inline void* Carve(Carver& carver, size_t bytes)
{
    if (static_cast<size_t>(carver.end - carver.next) < bytes + Gap) [[unlikely]]
        StartChunk(carver);
    char* piece = carver.next;
    carver.next += bytes + Gap;
    ++carver.carved;
    UNPOISON_MEMORY(piece, bytes);
    return piece;
}

}  // namespace

void* CarveSlot(size_t bytes)
{
    return Carve(tCarving.slots, bytes);
}

void* CarveBlock(size_t bytes)
{
    return Carve(tCarving.blocks, bytes);
}

void GiveBack(void* piece, size_t bytes) noexcept
{
    POISON_MEMORY(piece, bytes);
    (void)bytes;
    auto* chunk = const_cast<CarvedChunk*>(reinterpret_cast<const CarvedChunk*>(ChunkOf(piece)));
    ThreadCarving& own = tCarving;
    for (ThreadCarving::Counted& counted : own.counted) {
        if (counted.chunk == chunk) {
            ++counted.count;
            return;
        }
    }
    if (!Register(own)) {
        Drop(chunk, 1);
        return;
    }
    ThreadCarving::Counted& evicted = own.counted[own.nextEvicted];
    own.nextEvicted = (own.nextEvicted + 1) % ThreadCarving::CountedChunks;
    PassOn(evicted);
    evicted.chunk = chunk;
    evicted.count = 1;
}

void Flush() noexcept
{
    FlushCount(tCarving);
}

int64_t GetLiveChunkCount() noexcept
{
    Flush();
    std::lock_guard<std::mutex> guard(gCache.lock);
    return gCache.taken.load(std::memory_order_relaxed) - gCache.cached;
}

}  // namespace carving

CarvingScope::CarvingScope() noexcept
{
    ++carving::detail::scopeDepth;
}

CarvingScope::~CarvingScope()
{
    if (--carving::detail::scopeDepth == 0)
        carving::Flush();
}
