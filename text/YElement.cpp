#include "text/YElement.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "core/CarvedStorage.h"
#include "core/MemoryPoisoning.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "core/YLock.h"
#include "core/YStream.h"

// --- pools -----------------------------------------------------------------------------------------

namespace {

// Chunks are the size and alignment of carved ones and begin with their kind (CarvedStorage.h),
// so that a slot tells which of the two it came from; bytes 8 to 15 link the previous chunk, and
// slots start 16 bytes in so that they keep 16-byte alignment.
constexpr size_t ChunkBytes = carving::ChunkBytes;
constexpr size_t ChunkHeaderBytes = 16;
constexpr size_t ChunkLinkOffset = 8;

constexpr size_t SlotSizeFor(size_t objectSize)
{
    return (objectSize + 15) / 16 * 16;
}

// A pool of equal slots carved from 1 MiB chunks, with a free list (last returned, first reused).
// Constant-initialised, so it works at any point of static construction and destruction; its
// chunks are freed at exit only when no slot is still in use (a tree held by a static object that
// is destroyed later keeps its memory).
//
// Building and destroying a tree takes and returns slots by the ten thousand, so each thread keeps
// up to 128 free slots of its own (last returned, first reused) and meets the shared lock only
// once per 64 slots, to hand over or take a batch. A batch that the pool keeps is an array of slot
// addresses (a magazine), so taking slots never waits on the memory of the slots themselves.
// Slots that a thread holds count as free: GetLive subtracts them. A thread's slots go back to the
// pool when the thread ends. Builds that poison free slots poison a slot as soon as it is returned,
// wherever it is kept.
constexpr int32_t MagazineSlots = 64;
constexpr int32_t SlotPrefetchDistance = 3;

// A batch of free slots kept by the pool.
struct Magazine {
    Magazine* next;
    int32_t count;
    void* slots[MagazineSlots];
};

// One thread's free slots of one pool. Trivially destructible, so it stays usable after the
// thread's destructors ran (it is then closed and every call goes to the shared list).
struct ThreadSlots {
    enum : uint8_t { Unregistered = 0, Registered = 1, Closed = 2 };
    static constexpr int32_t Capacity = 2 * MagazineSlots;
    int32_t count = 0;
    std::atomic<int32_t> held{0};  // count, for GetLive; written only by the owner
    uint8_t state = Unregistered;
    ThreadSlots* previous = nullptr;  // the pool's list of registered threads
    ThreadSlots* next = nullptr;
    void* slots[Capacity] = {};
};

constexpr int PoolCount = 2;
constinit thread_local ThreadSlots tThreadSlots[PoolCount];

class SlotPool {
public:
    constexpr SlotPool(size_t slotBytes, int poolIndex) : slotSize(slotBytes), index(poolIndex) {}

    // The common case, a slot from the thread's own cache, stays inline in the callers; the
    // next slot to go out is asked for (for writing) while the caller fills this one.
    [[gnu::always_inline]] void* Allocate()
    {
        if (carving::IsCarving()) [[unlikely]]
            return carving::CarveSlot(slotSize);
        ThreadSlots& own = tThreadSlots[index];
        const int32_t n = own.count - 1;
        if (n < 0) [[unlikely]]
            return AllocateSlow();
        own.count = n;
        own.held.store(n, std::memory_order_relaxed);
        void* slot = own.slots[n];
        if (n >= SlotPrefetchDistance)
            PrefetchForWrite(own.slots[n - SlotPrefetchDistance]);
        UNPOISON_MEMORY(slot, slotSize);
        return slot;
    }

    [[gnu::always_inline]] void Free(void* slot) noexcept
    {
        if (slot != nullptr && carving::IsCarvedSlot(slot)) {
            carving::GiveBack(slot, slotSize);
            return;
        }
        ThreadSlots& own = tThreadSlots[index];
        const int32_t n = own.count;
        if (own.state != ThreadSlots::Registered || n == ThreadSlots::Capacity || slot == nullptr) [[unlikely]] {
            FreeSlow(slot);
            return;
        }
        POISON_MEMORY(slot, slotSize);
        own.slots[n] = slot;
        own.count = n + 1;
        own.held.store(n + 1, std::memory_order_relaxed);
    }

    // At process exit: frees the chunks when nothing is in use.
    void Close() noexcept
    {
        ScopedLock guard(lock);
        FreeMagazines(spareMagazines);
        spareMagazines = nullptr;
        if (live != 0)
            return;
        FreeMagazines(depot);
        depot = nullptr;
        char* chunk = chunks;
        while (chunk != nullptr) {
            UNPOISON_MEMORY(chunk, ChunkBytes);
            char* previous = PreviousChunk(chunk);
            std::free(chunk);
            chunk = previous;
        }
        chunks = nullptr;
        carve = nullptr;
        carveEnd = nullptr;
        freeList = nullptr;
        chunkCount = 0;
    }

    int64_t GetLive() noexcept
    {
        ScopedLock guard(lock);
        int64_t inUse = live;
        for (ThreadSlots* t = threads; t != nullptr; t = t->next)
            inUse -= t->held.load(std::memory_order_relaxed);
        return inUse;
    }
    int64_t GetChunkCount() noexcept
    {
        ScopedLock guard(lock);
        return chunkCount;
    }

    // At the end of a thread: its free slots go back and it leaves the list.
    void CloseThread() noexcept
    {
        ThreadSlots& own = tThreadSlots[index];
        if (own.state != ThreadSlots::Registered) {
            own.state = ThreadSlots::Closed;
            return;
        }
        ScopedLock guard(lock);
        for (int32_t k = 0; k < own.count; ++k)
            PushFreeLocked(own.slots[k]);
        live -= own.count;
        own.count = 0;
        own.held.store(0, std::memory_order_relaxed);
        if (own.previous != nullptr)
            own.previous->next = own.next;
        else
            threads = own.next;
        if (own.next != nullptr)
            own.next->previous = own.previous;
        own.previous = own.next = nullptr;
        own.state = ThreadSlots::Closed;
    }

private:
    static void*& Link(void* slot) noexcept { return *static_cast<void**>(slot); }
    static char*& PreviousChunk(char* chunk) noexcept { return *reinterpret_cast<char**>(chunk + ChunkLinkOffset); }

    // Every line of the slot, so that filling it does not wait for memory line by line.
    void PrefetchForWrite(const void* slot) const noexcept
    {
        const char* p = static_cast<const char*>(slot);
        for (size_t offset = 0; offset < slotSize; offset += 64)
            __builtin_prefetch(p + offset, 1, 3);
        __builtin_prefetch(p + slotSize - 1, 1, 3);
    }

    // The next magazine to be taken: it was last touched long ago, and the thread that takes it
    // would otherwise wait for each of its lines.
    static void PrefetchMagazine(const Magazine* m) noexcept
    {
        const char* p = reinterpret_cast<const char*>(m);
        for (size_t offset = 0; offset < sizeof(Magazine); offset += 64)
            __builtin_prefetch(p + offset, 1, 3);
    }

    // The thread's cache is empty: a batch from the pool, or (a thread that cannot keep slots) one
    // slot under the lock.
    [[gnu::noinline]] void* AllocateSlow()
    {
        ThreadSlots& own = tThreadSlots[index];
        if (own.state != ThreadSlots::Closed && Refill(own)) {
            const int32_t n = own.count - 1;
            own.count = n;
            own.held.store(n, std::memory_order_relaxed);
            void* slot = own.slots[n];
            UNPOISON_MEMORY(slot, slotSize);
            return slot;
        }
        ScopedLock guard(lock);
        void* slot;
        if (freeList != nullptr) {
            slot = freeList;
            UNPOISON_MEMORY(slot, slotSize);
            freeList = Link(slot);
        } else {
            if (carve == nullptr || static_cast<size_t>(carveEnd - carve) < slotSize)
                NewChunk();
            slot = carve;
            carve += slotSize;
            UNPOISON_MEMORY(slot, slotSize);
        }
        ++live;
        return slot;
    }

    // A thread not yet registered, a full cache, a closed thread, or null.
    [[gnu::noinline]] void FreeSlow(void* slot) noexcept
    {
        if (slot == nullptr)
            return;
        ThreadSlots& own = tThreadSlots[index];
        if (own.state == ThreadSlots::Registered || (own.state == ThreadSlots::Unregistered && Register(own))) {
            if (own.count == ThreadSlots::Capacity)
                ReturnOldest(own);
            POISON_MEMORY(slot, slotSize);
            own.slots[own.count] = slot;
            ++own.count;
            own.held.store(own.count, std::memory_order_relaxed);
            return;
        }
        ScopedLock guard(lock);
        Link(slot) = freeList;
        freeList = slot;
        POISON_MEMORY(slot, slotSize);
        --live;
    }

    // The shared free list's links lie in poisoned slots: each is opened only while it is used.
    void PushFreeLocked(void* slot) noexcept
    {
        UNPOISON_MEMORY(slot, sizeof(void*));
        Link(slot) = freeList;
        freeList = slot;
        POISON_MEMORY(slot, sizeof(void*));
    }
    void* PopFreeLocked() noexcept
    {
        void* slot = freeList;
        UNPOISON_MEMORY(slot, sizeof(void*));
        freeList = Link(slot);
        POISON_MEMORY(slot, sizeof(void*));
        return slot;
    }

    void NewChunk()
    {
        char* chunk = static_cast<char*>(std::aligned_alloc(ChunkBytes, ChunkBytes));
        if (chunk == nullptr)
            throw std::bad_alloc();
        new (chunk) carving::ChunkHead{carving::ChunkKind::Pool};
        PreviousChunk(chunk) = chunks;
        chunks = chunk;
        carve = chunk + ChunkHeaderBytes;
        carveEnd = chunk + ChunkBytes;
        ++chunkCount;
        POISON_MEMORY(carve, ChunkBytes - ChunkHeaderBytes);
    }

    // Makes sure the thread's slots go back when the thread ends.
    bool Register(ThreadSlots& own) noexcept;

    static void FreeMagazines(Magazine* m) noexcept
    {
        while (m != nullptr) {
            Magazine* next = m->next;
            std::free(m);
            m = next;
        }
    }

    // The thread holds as many slots as it may: the older half goes to the pool as one magazine
    // (or, when no magazine can be had, onto the shared free list).
    void ReturnOldest(ThreadSlots& own) noexcept
    {
        constexpr int32_t n = MagazineSlots;
        Magazine* m = nullptr;
        {
            ScopedLock guard(lock);
            m = spareMagazines;
            if (m != nullptr) {
                spareMagazines = m->next;
                if (spareMagazines != nullptr)
                    PrefetchMagazine(spareMagazines);
            }
        }
        if (m == nullptr)
            m = static_cast<Magazine*>(std::malloc(sizeof(Magazine)));
        ScopedLock guard(lock);
        if (m != nullptr) {
            std::memcpy(m->slots, own.slots, sizeof(void*) * n);
            m->count = n;
            m->next = depot;
            depot = m;
        } else {
            for (int32_t k = 0; k < n; ++k)
                PushFreeLocked(own.slots[k]);
        }
        live -= n;
        std::memmove(own.slots, own.slots + n, sizeof(void*) * static_cast<size_t>(own.count - n));
        own.count -= n;
        own.held.store(own.count, std::memory_order_relaxed);
    }

    // The thread holds no slot: a magazine from the pool, else slots from the shared free list,
    // else from the current chunk; a new chunk is made only when none of these has any. False
    // when the thread cannot keep slots.
    bool Refill(ThreadSlots& own)
    {
        if (own.state == ThreadSlots::Unregistered && !Register(own))
            return false;
        ScopedLock guard(lock);
        int32_t n = 0;
        if (depot != nullptr) {
            Magazine* m = depot;
            depot = m->next;
            if (depot != nullptr)
                PrefetchMagazine(depot);
            n = m->count;
            std::memcpy(own.slots, m->slots, sizeof(void*) * static_cast<size_t>(n));
            m->next = spareMagazines;
            spareMagazines = m;
        } else if (freeList != nullptr) {
            // Taken in list order, so the first one taken is handed out first.
            void* taken[MagazineSlots];
            while (n < MagazineSlots && freeList != nullptr)
                taken[n++] = PopFreeLocked();
            for (int32_t k = 0; k < n; ++k)
                own.slots[k] = taken[n - 1 - k];
        } else {
            if (carve == nullptr || static_cast<size_t>(carveEnd - carve) < slotSize)
                NewChunk();
            // Handed out in address order.
            const int32_t room = static_cast<int32_t>(static_cast<size_t>(carveEnd - carve) / slotSize);
            n = room < MagazineSlots ? room : MagazineSlots;
            for (int32_t k = 0; k < n; ++k)
                own.slots[k] = carve + static_cast<size_t>(n - 1 - k) * slotSize;
            carve += static_cast<size_t>(n) * slotSize;
        }
        live += n;
        own.count = n;
        own.held.store(n, std::memory_order_relaxed);
        return true;
    }

    ThreadSlots* threads = nullptr;
    Magazine* depot = nullptr;           // full magazines
    Magazine* spareMagazines = nullptr;  // empty ones, for reuse

    YCriticalSectionLock lock;
    void* freeList = nullptr;
    char* chunks = nullptr;
    char* carve = nullptr;
    char* carveEnd = nullptr;
    int64_t live = 0;
    int64_t chunkCount = 0;
    size_t slotSize;
    int index;
};

static_assert(alignof(YElement) <= 16 && alignof(AttributeNode) <= 16, "slots are 16-byte aligned");

constinit SlotPool gElementSlots(SlotSizeFor(sizeof(YElement)), 0);
constinit SlotPool gAttributeSlots(SlotSizeFor(sizeof(AttributeNode)), 1);

// Returns the thread's free slots of both pools when the thread ends (for the first thread: before
// the static objects are destroyed, so a tree that a static object holds frees into the shared
// lists).
struct ThreadSlotsCloser {
    bool armed = false;
    ~ThreadSlotsCloser()
    {
        gElementSlots.CloseThread();
        gAttributeSlots.CloseThread();
    }
};
thread_local ThreadSlotsCloser tThreadSlotsCloser;

bool SlotPool::Register(ThreadSlots& own) noexcept
{
    tThreadSlotsCloser.armed = true;  // constructs it, so its destructor runs at thread end
    ScopedLock guard(lock);
    own.previous = nullptr;
    own.next = threads;
    if (threads != nullptr)
        threads->previous = &own;
    threads = &own;
    own.state = ThreadSlots::Registered;
    return true;
}

// Frees the chunks at the end of the process (see SlotPool).
struct PoolCloser {
    constexpr PoolCloser() = default;
    ~PoolCloser()
    {
        gElementSlots.Close();
        gAttributeSlots.Close();
    }
};
constinit PoolCloser gPoolCloser;

}  // namespace

void* AttributeNodePool::Allocate()
{
    return gAttributeSlots.Allocate();
}
void AttributeNodePool::Free(void* slot) noexcept
{
    gAttributeSlots.Free(slot);
}
int64_t AttributeNodePool::GetLiveCount() noexcept
{
    return gAttributeSlots.GetLive();
}
int64_t AttributeNodePool::GetChunkCount() noexcept
{
    return gAttributeSlots.GetChunkCount();
}

void* ElementPool::Allocate()
{
    return gElementSlots.Allocate();
}
void ElementPool::Release(void* slot) noexcept
{
    gElementSlots.Free(slot);
}
int64_t ElementPool::GetLiveCount() noexcept
{
    return gElementSlots.GetLive();
}
int64_t ElementPool::GetChunkCount() noexcept
{
    return gElementSlots.GetChunkCount();
}

// --- attribute nodes -------------------------------------------------------------------------------

AttributeNode* AttributeNode::New(const YKey& key, const YVariant& value)
{
    void* slot = gAttributeSlots.Allocate();
    try {
        return new (slot) AttributeNode(key, value);
    } catch (...) {
        AttributeNodePool::Free(slot);
        throw;
    }
}

AttributeNode* AttributeNode::New()
{
    // Default-initialised, not value-initialised: "AttributeNode()" would zero the whole slot
    // before the member initialisers write it again.
    return new (gAttributeSlots.Allocate()) AttributeNode;
}

void AttributeNode::Delete(AttributeNode* node) noexcept
{
    if (node == nullptr)
        return;
    node->~AttributeNode();
    AttributeNodePool::Free(node);
}

// --- storage and lifetime --------------------------------------------------------------------------

YElement::~YElement()
{
    DestroyOwnContent();
    DeleteChildList(firstChild);
}

YElement* YElement::New()
{
    // Default-initialised (as AttributeNode::New): each field is written once.
    YElement* element = new (gElementSlots.Allocate()) YElement;
    element->pooled = true;
    return element;
}

YElement* YElement::New(const YString& elementName)
{
    void* slot = gElementSlots.Allocate();
    YElement* element;
    try {
        element = new (slot) YElement(elementName);
    } catch (...) {
        Release(static_cast<YElement*>(slot));
        throw;
    }
    element->pooled = true;
    return element;
}

void YElement::Destroy(YElement* element) noexcept
{
    if (element == nullptr)
        return;
    if (!element->pooled) {
        // Storage that the pool does not own is not ours to end.
        element->Clear();
        return;
    }
    element->~YElement();
    Release(element);
}

void YElement::DestroyOwnContent() noexcept
{
    RemoveAttributes();
    value.Clear();
    name.Clear();
}

namespace {

// The header of a text's block (what destroying the text reads: a block's last holder frees it
// without writing to it), or null for a text without a block.
[[gnu::always_inline]] inline const void* BlockHeaderOf(const YShortString& text) noexcept
{
    if (text.GetMode() != YString::Heap)
        return nullptr;
    return reinterpret_cast<const char*>(text.WideChars()) - YStringBlock::HeaderBytes;
}

// The pieces of a tree that a reader built were carved one after another (its slots in one run
// of chunks, its text blocks in another), and a tree is destroyed in the order it was carved: the
// memory a destruction reads next lies just above what it reads now. A window of the next
// Distance bytes above each piece reached is asked for, each line once, a few lines a step, so
// the lines are there when the walk comes to them (an address is never read ahead of its time:
// following the links of pieces further on would wait for those very lines). A tree whose pieces
// lie elsewhere (pool slots, blocks of the size classes) only makes wasted requests, and a
// prefetch never faults.
struct WindowPrefetch {
    static constexpr std::uintptr_t Line = 64;
    static constexpr std::uintptr_t Distance = 4096;
    static constexpr std::uintptr_t LinesPerStep = 16;
    std::uintptr_t next = 0;  // the first line above the window not yet asked for

    [[gnu::always_inline]] void Reach(const void* piece) noexcept
    {
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(piece) & ~(Line - 1);
        // A step down, or one past the window: another run, whose window starts here.
        if (next <= at || next > at + Distance + Line)
            next = at + Line;
        const std::uintptr_t end = std::min(at + Distance, next + LinesPerStep * Line);
        for (; next < end; next += Line)
            __builtin_prefetch(reinterpret_cast<const void*>(next));
    }
    [[gnu::always_inline]] void ReachBlockOf(const YShortString& text) noexcept
    {
        if (const void* header = BlockHeaderOf(text))
            Reach(header);
    }
};

}  // namespace

void YElement::DeleteChildList(YElement* first) noexcept
{
    // The elements still to destroy form one list through their next-sibling links. Each element's
    // children are spliced in at the front before the element itself goes, so any depth takes
    // constant stack and the order is pre-order (an element before its descendants).
    //
    // A pooled element is taken apart without writing to it (the destructors of its nodes, value
    // and name, its only members that have one; no clearing), so that its lines need not go back
    // to memory, and its slots go to the thread's caches. The memory of the slots and blocks
    // carved after this element's is asked for while this one goes. A member with a destructor added to
    // YElement must be destroyed here too.
    WindowPrefetch slots;
    WindowPrefetch blocks;
    YElement* work = first;
    while (work != nullptr) {
        YElement* element = work;
        slots.Reach(element);
        blocks.ReachBlockOf(element->value.GetText());
        work = element->nextSibling;
        if (element->firstChild != nullptr) {
            element->lastChild->nextSibling = work;
            work = element->firstChild;
        }
        if (element->pooled) {
            AttributeNode* node = element->firstAttribute;
            while (node != nullptr) {
                AttributeNode* next = node->nextNode;
                slots.Reach(node);
                blocks.ReachBlockOf(node->value.GetText());
                node->~AttributeNode();
                gAttributeSlots.Free(node);
                node = next;
            }
            element->value.~YVariant();
            element->name.~YString();
            gElementSlots.Free(element);
        } else {
            element->firstChild = nullptr;
            element->lastChild = nullptr;
            element->childCount = 0;
            element->DestroyOwnContent();
        }
    }
    // What a carved tree gave back reaches its chunks now, not at some later give-back.
    if (first != nullptr)
        carving::Flush();
}

void YElement::ReleaseContent() noexcept
{
    YElement* first = firstChild;
    firstChild = nullptr;
    lastChild = nullptr;
    childCount = 0;
    currentSubItem = nullptr;  // it was a child or lay below one
    DeleteChildList(first);
}

void YElement::Clear() noexcept
{
    value.Clear();
    RemoveAttributes();
    ReleaseContent();
    currentAttribute = nullptr;
    currentSubItem = nullptr;
    marks &= static_cast<uint8_t>(~UserMarks);
}

void YElement::Delete() noexcept
{
    if (parent != nullptr)
        parent->RemoveChild(this, false);
    else
        Destroy(this);
}

void YElement::UnlinkChild(YElement* child) noexcept
{
    if (child->previousSibling != nullptr)
        child->previousSibling->nextSibling = child->nextSibling;
    else
        firstChild = child->nextSibling;
    if (child->nextSibling != nullptr)
        child->nextSibling->previousSibling = child->previousSibling;
    else
        lastChild = child->previousSibling;
    --childCount;
    child->previousSibling = nullptr;
    child->nextSibling = nullptr;
    child->parent = nullptr;
}

void YElement::MoveChild(int32_t from, int32_t to) noexcept
{
    if (from == to || childCount < 2 || from < 0 || from >= childCount)
        return;
    YElement* moved = firstChild;
    for (int32_t i = 0; i < from; ++i)
        moved = moved->nextSibling;
    UnlinkChild(moved);
    YElement* before = nullptr;  // the child that ends after the moved one; null: the end
    if (to < childCount) {
        before = firstChild;
        for (int32_t i = 0; i < to && before != nullptr; ++i)
            before = before->nextSibling;
    }
    if (before == nullptr) {
        AppendChild(moved);
        return;
    }
    moved->parent = this;
    moved->nextSibling = before;
    moved->previousSibling = before->previousSibling;
    if (before->previousSibling != nullptr)
        before->previousSibling->nextSibling = moved;
    else
        firstChild = moved;
    before->previousSibling = moved;
    ++childCount;
}

void YElement::RemoveChild(YElement* child, bool keep) noexcept
{
    if (child == nullptr || child->parent != this)
        return;
    if (currentSubItem != nullptr && child->Contains(currentSubItem))
        currentSubItem = nullptr;
    UnlinkChild(child);
    if (!keep)
        Destroy(child);
}

bool YElement::Contains(const YElement* other) const noexcept
{
    for (const YElement* e = other; e != nullptr; e = e->parent)
        if (e == this)
            return true;
    return false;
}

// --- attributes ------------------------------------------------------------------------------------

AttributeNode* YElement::FindAttribute(const YKey& key) const noexcept
{
    // YKey::Compare looks at the hashes first and at the names only when they agree.
    for (AttributeNode* node = firstAttribute; node != nullptr; node = node->nextNode)
        if (node->key.Compare(key) == 0)
            return node;
    return nullptr;
}

void YElement::SetAttribute(const YKey& key, const YVariant& newValue)
{
    if (AttributeNode* node = FindAttribute(key)) {
        node->value.Assign(newValue);
        return;
    }
    // The new node's hash is worked out from the name, whatever the given key carried.
    AppendAttributeNode(AttributeNode::New(YKey(key.GetName()), newValue));
}

bool YElement::HasAttribute(const YKey& key)
{
    currentAttribute = FindAttribute(key);
    return currentAttribute != nullptr;
}

YVariant& YElement::GetAttribute()
{
    if (currentAttribute == nullptr)
        ThrowException("There is no attribute in the cache. Previous call to HasAttribute probably did not succeed.");
    return currentAttribute->value;
}

YVariant& YElement::GetRequiredAttribute(const YKey& key)
{
    AttributeNode* node = FindAttribute(key);
    if (node == nullptr)
        ThrowError("Could not find required attribute ({0}).", key.GetNameString());
    return node->value;
}

const YVariant& YElement::GetRequiredAttribute(const YKey& key) const
{
    return const_cast<YElement*>(this)->GetRequiredAttribute(key);
}

YString YElement::GetAttributeText(const YKey& key, const YString& defaultText) const
{
    if (const AttributeNode* node = FindAttribute(key))
        return node->value.ToText();
    return defaultText;
}

void YElement::RemoveAttribute(const YKey& key) noexcept
{
    if (AttributeNode* node = FindAttribute(key))
        RemoveAttributeNode(node);
}

void YElement::RemoveAttributeNode(AttributeNode* node) noexcept
{
    if (node == nullptr)
        return;
    if (node->previousNode != nullptr)
        node->previousNode->nextNode = node->nextNode;
    else
        firstAttribute = node->nextNode;
    if (node->nextNode != nullptr)
        node->nextNode->previousNode = node->previousNode;
    else
        lastAttribute = node->previousNode;
    --attributeCount;
    if (currentAttribute == node)
        currentAttribute = nullptr;
    AttributeNode::Delete(node);
}

void YElement::RemoveAttributes() noexcept
{
    AttributeNode* node = firstAttribute;
    firstAttribute = nullptr;
    lastAttribute = nullptr;
    attributeCount = 0;
    currentAttribute = nullptr;
    while (node != nullptr) {
        AttributeNode* next = node->nextNode;
        AttributeNode::Delete(node);
        node = next;
    }
}

AttributeNode* YElement::AppendAttribute(const YKey& key, const YVariant& newValue)
{
    AttributeNode* node = AttributeNode::New(key, newValue);
    AppendAttributeNode(node);
    return node;
}

void YElement::AppendCopiesOfAttributes(const YElement& other)
{
    // Keys are copied with their hashes.
    for (const AttributeNode* node = other.firstAttribute; node != nullptr; node = node->nextNode)
        AppendAttribute(node->key, node->value);
}

// --- children --------------------------------------------------------------------------------------

YElement* YElement::FindSubItem(const YString& childName) const noexcept
{
    for (YElement* child = firstChild; child != nullptr; child = child->nextSibling)
        if (child->name.EqualsNoCase(childName))
            return child;
    return nullptr;
}

bool YElement::HasSubItem(const YString& childName)
{
    currentSubItem = FindSubItem(childName);
    return currentSubItem != nullptr;
}

bool YElement::HasSubItemDeep(const YString& childName)
{
    // Pre-order walk over the parent links (no recursion). A child that does not match searches
    // its own subtree: when that search ends without success its current subitem becomes none;
    // when an element is found, every element on the path from here down to it remembers it.
    YElement* node = firstChild;
    while (node != nullptr) {
        if (node->name.EqualsNoCase(childName)) {
            for (YElement* above = node->parent;; above = above->parent) {
                above->currentSubItem = node;
                if (above == this)
                    break;
            }
            return true;
        }
        if (node->firstChild != nullptr) {
            node = node->firstChild;
            continue;
        }
        node->currentSubItem = nullptr;  // a leaf's search finds nothing
        for (;;) {
            if (node->nextSibling != nullptr) {
                node = node->nextSibling;
                break;
            }
            node = node->parent;
            if (node == this) {
                node = nullptr;
                break;
            }
            node->currentSubItem = nullptr;  // its whole subtree searched in vain
        }
    }
    currentSubItem = nullptr;
    return false;
}

YElement* YElement::GetSubItem()
{
    if (currentSubItem == nullptr)
        ThrowException("There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.");
    return currentSubItem;
}

YElement* YElement::GetRequiredSubItem(const YString& childName) const
{
    YElement* child = FindSubItem(childName);
    if (child == nullptr)
        ThrowError("Could not find required subitem ({0}).", childName);
    return child;
}

YElement* YElement::GetOrAddSubItem(const YString& childName)
{
    if (YElement* child = FindSubItem(childName))
        return child;
    return AddChild(childName);
}

YElement* YElement::FindSubItemWithAttribute(const YString& childName, const YKey& attributeName,
                                             const YVariant& wanted)
{
    for (YElement* child = firstChild; child != nullptr; child = child->nextSibling) {
        if (!child->name.EqualsNoCase(childName))
            continue;
        child->currentAttribute = child->FindAttribute(attributeName);
        if (child->currentAttribute != nullptr && child->currentAttribute->value.Compare(wanted) == 0)
            return child;
    }
    return nullptr;
}

YElement* YElement::GetOrAddSubItemWithAttribute(const YString& childName, const YKey& attributeName,
                                                 const YVariant& wanted)
{
    if (YElement* child = FindSubItemWithAttribute(childName, attributeName, wanted))
        return child;
    YElement* child = AddChild(childName);
    child->SetAttribute(attributeName, wanted);
    return child;
}

YElement* YElement::FindSubItemWithValue(const YString& childName, const YString& text) const
{
    const YVariant wanted(text);
    for (YElement* child = firstChild; child != nullptr; child = child->nextSibling)
        if (child->name.EqualsNoCase(childName) && child->value.Compare(wanted) == 0)
            return child;
    return nullptr;
}

void YElement::RemoveSubItemsNamed(const YString& childName) noexcept
{
    YElement* child = firstChild;
    while (child != nullptr) {
        YElement* next = child->nextSibling;
        if (child->name.EqualsNoCase(childName))
            RemoveChild(child, false);
        child = next;
    }
}

int32_t YElement::CountDescendants(const YString& childName) const noexcept
{
    int32_t count = 0;
    VisitDescendants(*this, [&](const YElement& element) {
        if (element.name.EqualsNoCase(childName))
            ++count;
    });
    return count;
}

YElement* YElement::AddChild(const YString& childName)
{
    YElement* child = New(childName);
    AppendChild(child);
    return child;
}

// --- copies ----------------------------------------------------------------------------------------

YElement* YElement::NewShallowCopy(const YElement& source)
{
    YElement* copy = New(source.name);
    try {
        copy->value.Assign(source.value);
        copy->AppendCopiesOfAttributes(source);
    } catch (...) {
        Destroy(copy);
        throw;
    }
    return copy;
}

namespace {

// Appends deep copies of the source's children to the destination, walking the source in
// pre-order over its parent links: no recursion, so any depth is copied. The destination must not
// lie inside the source.
void AppendDeepCopies(YElement& destination, const YElement& source, YElement* (*shallowCopy)(const YElement&))
{
    const YElement* from = source.firstChild;
    YElement* into = &destination;  // the copy of from's parent
    while (from != nullptr) {
        YElement* copy = shallowCopy(*from);
        into->AppendChild(copy);
        if (from->firstChild != nullptr) {
            into = copy;
            from = from->firstChild;
            continue;
        }
        while (from != &source && from->nextSibling == nullptr) {
            from = from->parent;
            into = into->parent;
        }
        if (from == &source)
            break;
        from = from->nextSibling;
    }
}

}  // namespace

void YElement::CopyChildren(YElement& destination, const YElement& source, YElement* parentOfDestination)
{
    // The destination keeps its own links: every copy is linked to its parent as it is appended,
    // so the parent argument names what the destination's parent already is.
    (void)parentOfDestination;
    if (source.Contains(&destination)) {
        // Copying into its own subtree: the walk would meet its own copies. Copy the source as it is
        // now into a holder first, then move the copies over.
        YElement holder;
        AppendDeepCopies(holder, source, &NewShallowCopy);
        while (YElement* child = holder.firstChild) {
            holder.UnlinkChild(child);
            destination.AppendChild(child);
        }
        return;
    }
    AppendDeepCopies(destination, source, &NewShallowCopy);
}

void YElement::TakeContentOf(YElement& other) noexcept
{
    value = std::move(other.value);
    other.value.Clear();
    firstAttribute = other.firstAttribute;
    lastAttribute = other.lastAttribute;
    attributeCount = other.attributeCount;
    other.firstAttribute = nullptr;
    other.lastAttribute = nullptr;
    other.attributeCount = 0;
    other.currentAttribute = nullptr;
    firstChild = other.firstChild;
    lastChild = other.lastChild;
    childCount = other.childCount;
    for (YElement* child = firstChild; child != nullptr; child = child->nextSibling)
        child->parent = this;
    other.firstChild = nullptr;
    other.lastChild = nullptr;
    other.childCount = 0;
    other.currentSubItem = nullptr;
    currentAttribute = nullptr;
    currentSubItem = nullptr;
}

void YElement::Assign(const YElement& other)
{
    if (&other == this)
        return;
    if (Contains(&other)) {
        // Clearing this element would destroy the other: copy it out first.
        YElement holder;
        holder.Assign(other);
        Clear();
        name = holder.name;
        TakeContentOf(holder);
        return;
    }
    Clear();
    name = other.name;
    value.Assign(other.value);
    AppendCopiesOfAttributes(other);
    CopyChildren(*this, other, parent);
}

void YElement::AddContentsOf(const YElement& other)
{
    for (const AttributeNode* node = other.firstAttribute; node != nullptr; node = node->nextNode)
        SetAttribute(node->key, node->value);
    CopyChildren(*this, other, parent);
}

// --- value buffers ---------------------------------------------------------------------------------

void YElement::SetValueBuffer(const void* bytes, int64_t size, bool compress)
{
    value.SetBuffer(bytes, size, compress);
}

void YElement::WriteValueBufferTo(YStream& stream, bool expand) const
{
    if (value.IsEmpty() || !(value.IsBuffer() || value.IsText()))
        return;
    value.WriteBufferTo(stream, expand, true);
    try {
        stream.Seek(0, YStream::FromStart);
    } catch (const YException&) {
        // A stream that cannot go back still holds the bytes.
    }
}

int64_t YElement::ReadValueBuffer(void* memory, int64_t length, bool expand, int32_t mode) const
{
    if (memory == nullptr || length < 0)
        length = 0;
    uint8_t* bytes = static_cast<uint8_t*>(memory);
    if (value.IsEmpty()) {
        if (mode != ReadStrict && length > 0)
            std::memset(bytes, 0, static_cast<size_t>(length));
        return 0;
    }
    int64_t produced = 0;
    try {
        YMemoryStream target(memory, length);
        produced = value.WriteBufferTo(target, expand, true, length);
        if (!target.IsBorrowed()) {
            // The stream outgrew the caller's memory (it never should): keep what fits.
            produced = std::min(produced, length);
            if (produced > 0)
                std::memcpy(bytes, target.GetData(), static_cast<size_t>(produced));
        }
    } catch (const YException&) {
        if (mode == ReadStrict)
            throw;
        if (length > 0)
            std::memset(bytes, 0, static_cast<size_t>(length));
        return 0;
    }
    if (produced < length) {
        if (mode == ReadStrict)
            ThrowException("Value doesn't have correct format.");
        if (mode != ReadShortAsIs)
            std::memset(bytes + produced, 0, static_cast<size_t>(length - produced));
    }
    return produced;
}

// --- child list ------------------------------------------------------------------------------------

int32_t ChildList::CompareByAttribute(const YElement& a, const YElement& b, const YKey& attributeName)
{
    return a.GetAttributeText(attributeName).CompareNoCase(b.GetAttributeText(attributeName));
}

void ChildList::SortByName(YElement& parent)
{
    if (parent.childCount < 2 || parent.firstChild == nullptr || parent.firstChild == parent.lastChild)
        return;
    // A stable sort: equal names keep their order.
    std::vector<YElement*> children;
    children.reserve(static_cast<size_t>(parent.childCount));
    for (YElement* child = parent.firstChild; child != nullptr; child = child->nextSibling)
        children.push_back(child);
    std::stable_sort(children.begin(), children.end(),
                     [](const YElement* a, const YElement* b) { return a->name.CompareNoCase(b->name) < 0; });
    YElement* previous = nullptr;
    for (YElement* child : children) {
        child->previousSibling = previous;
        if (previous != nullptr)
            previous->nextSibling = child;
        else
            parent.firstChild = child;
        previous = child;
    }
    previous->nextSibling = nullptr;
    parent.lastChild = previous;
}

void ChildList::SortByAttribute(YElement& parent, const YKey& attributeName)
{
    if (parent.childCount < 2 || parent.firstChild == nullptr || parent.firstChild == parent.lastChild)
        return;
    // The exchange sweeps move only strictly greater pairs, so the result is the one stable order
    // of the children by their attribute texts; a stable merge sort gives that same order with
    // each text worked out once.
    struct Entry {
        YString text;
        YElement* element;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(parent.childCount));
    for (YElement* child = parent.firstChild; child != nullptr; child = child->nextSibling)
        entries.push_back(Entry{child->GetAttributeText(attributeName), child});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.text.CompareNoCase(b.text) < 0; });
    YElement* previous = nullptr;
    for (Entry& entry : entries) {
        entry.element->previousSibling = previous;
        if (previous != nullptr)
            previous->nextSibling = entry.element;
        else
            parent.firstChild = entry.element;
        previous = entry.element;
    }
    previous->nextSibling = nullptr;
    parent.lastChild = previous;
}
