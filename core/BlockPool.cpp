#include "core/BlockPool.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

constexpr size_t kAlignment = 32;

void* AllocateAligned(size_t bytes)
{
    size_t rounded = (bytes + kAlignment - 1) & ~(kAlignment - 1);
    if (rounded == 0)
        rounded = kAlignment;
    void* p = std::aligned_alloc(kAlignment, rounded);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

struct BlockList {
    PoolBlock* head = nullptr;
    PoolBlock* tail = nullptr;
    int32_t count = 0;
    std::mutex lock;

    PoolBlock* PopHead()
    {
        PoolBlock* b = head;
        Unlink(b);
        return b;
    }

    void Unlink(PoolBlock* b)
    {
        if (b->previous != nullptr)
            b->previous->next = b->next;
        else
            head = b->next;
        if (b->next != nullptr)
            b->next->previous = b->previous;
        else
            tail = b->previous;
        b->previous = nullptr;
        b->next = nullptr;
        --count;
    }

    void PushHead(PoolBlock* b)
    {
        b->previous = nullptr;
        b->next = head;
        if (head != nullptr)
            head->previous = b;
        else
            tail = b;
        head = b;
        ++count;
    }

    // Frees every block in the list; the caller holds the lock (or no other thread runs).
    void FreeAll()
    {
        PoolBlock* b = head;
        while (b != nullptr) {
            PoolBlock* n = b->next;
            std::free(b->data);
            delete b;
            b = n;
        }
        head = nullptr;
        tail = nullptr;
        count = 0;
    }
};

// The six lists live in static storage that is initialised before any code runs (the mutex
// and the pointers are constant-initialised), so the pools can be used from any static
// constructor. Once the lists have been destroyed at exit, blocks that are still given back
// go straight to the heap.
struct PoolLists {
    BlockList classes[BlockPool::ClassCount];
    BlockList large;

    ~PoolLists();
};

constinit std::atomic<bool> gPoolsDestroyed{false};
constinit PoolLists gPools;

PoolLists::~PoolLists()
{
    gPoolsDestroyed.store(true);
    for (BlockList& list : classes) {
        std::lock_guard<std::mutex> guard(list.lock);
        list.FreeAll();
    }
    std::lock_guard<std::mutex> guard(large.lock);
    large.FreeAll();
}

PoolBlock* NewBlock(int32_t sizeClass, int32_t size)
{
    void* data = AllocateAligned(size_t(size));
    PoolBlock* b;
    try {
        b = new PoolBlock;
    } catch (...) {
        std::free(data);
        throw;
    }
    b->data = data;
    b->sizeClass = sizeClass;
    b->size = size;
    return b;
}

void FreeBlock(PoolBlock* b)
{
    std::free(b->data);
    delete b;
}

}  // namespace

int32_t BlockPool::SizeClassOf(int32_t size)
{
    if (size > LargestClassSize)
        return LargeClass;
    if (size <= 256)
        return 0;
    // Next power of two p, then floor((log2 p - 7) / 2).
    int32_t log2 = 0;
    while ((int32_t(1) << log2) < size)
        ++log2;
    int32_t c = (log2 - 7) / 2;
    return c < 0 ? 0 : c;
}

PoolBlock* BlockPool::Allocate(int32_t size)
{
    int32_t sizeClass = SizeClassOf(size);
    if (gPoolsDestroyed.load(std::memory_order_acquire))
        return NewBlock(sizeClass, sizeClass == LargeClass ? size : ClassBlockSize(sizeClass));

    if (sizeClass != LargeClass) {
        BlockList& list = gPools.classes[sizeClass];
        {
            std::lock_guard<std::mutex> guard(list.lock);
            if (list.head != nullptr)
                return list.PopHead();
        }
        return NewBlock(sizeClass, ClassBlockSize(sizeClass));
    }

    BlockList& list = gPools.large;
    std::lock_guard<std::mutex> guard(list.lock);
    if (list.head == nullptr)
        return NewBlock(LargeClass, size);
    if (list.head->size >= size)
        return list.PopHead();
    // Walk from the second block; the first large enough wins. Remember the largest block
    // (the first of that size, the head included) in case none is.
    PoolBlock* largest = list.head;
    for (PoolBlock* b = list.head->next; b != nullptr; b = b->next) {
        if (b->size >= size) {
            list.Unlink(b);
            return b;
        }
        if (b->size > largest->size)
            largest = b;
    }
    // Grow the largest block; on failure it stays in the list as it was.
    void* data = AllocateAligned(size_t(size));
    std::memcpy(data, largest->data, size_t(largest->size));
    std::free(largest->data);
    list.Unlink(largest);
    largest->data = data;
    largest->size = size;
    return largest;
}

void BlockPool::Free(PoolBlock** block)
{
    if (block == nullptr || *block == nullptr)
        return;
    PoolBlock* b = *block;
    if (b->sizeClass == NeverPooled)
        return;
    if (gPoolsDestroyed.load(std::memory_order_acquire)) {
        FreeBlock(b);
        return;
    }
    BlockList* list;
    if (b->sizeClass >= 0 && b->sizeClass < ClassCount)
        list = &gPools.classes[b->sizeClass];
    else
        list = &gPools.large;
    std::lock_guard<std::mutex> guard(list->lock);
    list->PushHead(b);
}

void BlockPool::ReleaseAll()
{
    if (gPoolsDestroyed.load(std::memory_order_acquire))
        return;
    for (BlockList& list : gPools.classes) {
        std::lock_guard<std::mutex> guard(list.lock);
        list.FreeAll();
    }
    std::lock_guard<std::mutex> guard(gPools.large.lock);
    gPools.large.FreeAll();
}

int32_t BlockPool::GetFreeCount(int32_t sizeClass)
{
    BlockList* list;
    if (sizeClass >= 0 && sizeClass < ClassCount)
        list = &gPools.classes[sizeClass];
    else if (sizeClass == LargeClass)
        list = &gPools.large;
    else
        return 0;
    std::lock_guard<std::mutex> guard(list->lock);
    return list->count;
}
