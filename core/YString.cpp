#include "core/YString.h"

#include "core/CarvedStorage.h"
#include "core/MemoryPoisoning.h"
#include "core/Utf8.h"
#include "core/YShortString.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>

namespace {

inline char16_t Widen(char c) noexcept
{
    return static_cast<char16_t>(static_cast<unsigned char>(c));
}
inline char16_t Widen(char16_t c) noexcept
{
    return c;
}
inline char16_t LowerAscii(char16_t c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
}

template <class T>
inline void CopyWidened(char16_t* to, const T* from, int32_t count) noexcept
{
    if constexpr (sizeof(T) == sizeof(char16_t)) {
        std::memcpy(to, from, sizeof(char16_t) * static_cast<size_t>(count));
    } else {
        for (int32_t i = 0; i < count; ++i)
            to[i] = Widen(from[i]);
    }
}

// True when p lies inside [begin, begin + count] (compared as addresses).
inline bool PointsInto(const char16_t* p, const char16_t* begin, int32_t count) noexcept
{
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    const auto b = reinterpret_cast<std::uintptr_t>(begin);
    return a >= b && a <= b + sizeof(char16_t) * static_cast<size_t>(count);
}

template <bool NoCase, class H, class N>
int32_t FindForward(const H* hay, int32_t hayLength, const N* needle, int32_t m, int32_t start) noexcept
{
    const char16_t first = NoCase ? LowerAscii(Widen(needle[0])) : Widen(needle[0]);
    for (int32_t pos = start; pos <= hayLength - m; ++pos) {
        const char16_t c = NoCase ? LowerAscii(Widen(hay[pos])) : Widen(hay[pos]);
        if (c != first)
            continue;
        int32_t k = 1;
        for (; k < m; ++k) {
            const char16_t a = NoCase ? LowerAscii(Widen(hay[pos + k])) : Widen(hay[pos + k]);
            const char16_t b = NoCase ? LowerAscii(Widen(needle[k])) : Widen(needle[k]);
            if (a != b)
                break;
        }
        if (k == m)
            return pos;
    }
    return -1;
}

// The first place of text in hay at or after start (clamped to 0); -1 for an empty text.
template <bool NoCase>
int32_t FindText(const YString& hay, const YString& text, int32_t start) noexcept
{
    const int32_t m = text.Length();
    if (start < 0)
        start = 0;
    if (m == 0 || start > hay.Length() - m)
        return -1;
    return hay.Visit([&](auto* h, int32_t n) {
        return text.Visit([&](auto* needle, int32_t k) { return FindForward<NoCase>(h, n, needle, k, start); });
    });
}

template <class H, class N>
int32_t FindBackwardNoCase(const H* hay, const N* needle, int32_t m, int32_t from) noexcept
{
    for (int32_t pos = from; pos >= 0; --pos) {
        int32_t k = 0;
        for (; k < m; ++k)
            if (LowerAscii(Widen(hay[pos + k])) != LowerAscii(Widen(needle[k])))
                break;
        if (k == m)
            return pos;
    }
    return -1;
}

template <class A, class B>
int CompareUnits(const A* a, int32_t na, const B* b, int32_t nb) noexcept
{
    const int32_t n = na < nb ? na : nb;
    for (int32_t i = 0; i < n; ++i) {
        const char16_t x = Widen(a[i]);
        const char16_t y = Widen(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return na < nb ? -1 : na > nb ? 1 : 0;
}

}  // namespace

// --- YStringBlock -------------------------------------------------------------------------------

namespace {

// Blocks of 16 to 2048 bytes (the texts of element trees: names, hashes, descriptions) come from
// 32 KiB slabs, one size per slab; larger blocks come from the C heap. A slab is aligned to its
// size, so the slab of a block is found from the block's address, whichever thread frees it.
//
// Each thread keeps a few free blocks of each size (at most 64 and at most 32 KiB of each, so
// 127 KiB in all) and meets a size's shared lock only once per batch of blocks taken or handed
// back. A slab whose blocks are all free again goes back to the heap, except for KeptEmptySlabs
// per size (2 MiB in all) kept to absorb the next tree. A thread's blocks go back to their slabs
// when the thread ends.
// Builds that poison freed memory poison a pooled block as soon as it is freed and keep a poisoned
// gap after every block, so reads past a block's end and uses after release are still reported.
constexpr int32_t SlabBytes = 32768;
constexpr int32_t SlabHeaderBytes = 320;
constexpr int32_t SmallestLog2 = 4;   // capacity 16
constexpr int32_t PooledClasses = 8;  // 16 .. 2048
constexpr int32_t LargestPooledCapacity = 16 << (PooledClasses - 1);
constexpr int32_t KeptEmptySlabs = 8;
constexpr int32_t CacheSlots = 64;
#if defined(QUARRIO_MEMORY_POISONING)
constexpr int32_t StrideFactor = 2;
#else
constexpr int32_t StrideFactor = 1;
#endif

constexpr int32_t ClassCapacity(int32_t c)
{
    return 16 << c;
}
constexpr int32_t ClassStride(int32_t c)
{
    return ClassCapacity(c) * StrideFactor;
}
constexpr int32_t FirstSlot(int32_t c)
{
    return (SlabHeaderBytes + ClassStride(c) - 1) / ClassStride(c);
}
constexpr int32_t SlotsPerSlab(int32_t c)
{
    return SlabBytes / ClassStride(c) - FirstSlot(c);
}
constexpr int32_t CacheLimit(int32_t c)
{
    const int32_t byBytes = SlabBytes / ClassCapacity(c);
    return byBytes < CacheSlots ? byBytes : CacheSlots;
}
static_assert(CacheLimit(PooledClasses - 1) >= 8 && SlotsPerSlab(PooledClasses - 1) >= 7);

inline int32_t ClassOf(int32_t capacity) noexcept
{
    return std::countr_zero(static_cast<uint32_t>(capacity)) - SmallestLog2;
}

// A slab's header: its list links and one bit per free slot. Free blocks are never written to
// (no links through them), so taking and returning a block touches only the header.
struct Slab {
    enum : int32_t { InNoList = 0, InPartial = 1, InEmpty = 2 };
    static constexpr int32_t MapWords = SlabBytes / 16 / 64;
    Slab* previous;
    Slab* next;
    int32_t used;  // blocks out of the slab (in strings or in thread caches)
    int32_t list;
    int32_t firstFree;  // no free slot lies in a map word below this one
    int32_t unused;
    uint64_t freeMap[MapWords];  // bit s: slot FirstSlot + s is free
};
static_assert(sizeof(Slab) <= SlabHeaderBytes);
static_assert(SlotsPerSlab(0) <= Slab::MapWords * 64);

struct SlabList {
    Slab* head = nullptr;
    int32_t count = 0;

    void Push(Slab* s, int32_t kind) noexcept
    {
        s->previous = nullptr;
        s->next = head;
        if (head != nullptr)
            head->previous = s;
        head = s;
        s->list = kind;
        ++count;
    }
    void Remove(Slab* s) noexcept
    {
        if (s->previous != nullptr)
            s->previous->next = s->next;
        else
            head = s->next;
        if (s->next != nullptr)
            s->next->previous = s->previous;
        s->previous = s->next = nullptr;
        s->list = Slab::InNoList;
        --count;
    }
};

// The shared state of one size; constant-initialised and never destroyed, so blocks can be made
// and freed at any point of static construction and destruction.
struct BlockClass {
    std::mutex lock;
    SlabList partial;  // slabs with free and used blocks
    SlabList empty;    // slabs whose blocks are all free (at most KeptEmptySlabs)
    int64_t slabCount = 0;
};
constinit BlockClass gBlockClasses[PooledClasses];

inline Slab* SlabOf(void* block) noexcept
{
    return reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(SlabBytes - 1));
}

Slab* NewSlab(int32_t c)
{
    auto* s = static_cast<Slab*>(std::aligned_alloc(SlabBytes, SlabBytes));
    if (s == nullptr)
        throw std::bad_alloc();
    POISON_MEMORY(reinterpret_cast<char*>(s) + SlabHeaderBytes, SlabBytes - SlabHeaderBytes);
    s->previous = s->next = nullptr;
    s->used = 0;
    s->list = Slab::InNoList;
    s->firstFree = 0;
    s->unused = 0;
    const int32_t slots = SlotsPerSlab(c);
    for (int32_t w = 0; w < Slab::MapWords; ++w) {
        const int32_t from = w * 64;
        s->freeMap[w] = slots >= from + 64 ? ~uint64_t{0} : slots > from ? (uint64_t{1} << (slots - from)) - 1 : 0;
    }
    return s;
}

// Takes up to n blocks (at least one) in address order; under the class's lock.
int32_t TakeFromSlabs(BlockClass& bc, int32_t c, void** out, int32_t n)
{
    int32_t taken = 0;
    while (taken < n) {
        Slab* s = bc.partial.head;
        if (s == nullptr) {
            s = bc.empty.head;
            if (s != nullptr) {
                bc.empty.Remove(s);
            } else {
                try {
                    s = NewSlab(c);
                } catch (const std::bad_alloc&) {
                    if (taken == 0)
                        throw;
                    return taken;
                }
                ++bc.slabCount;
            }
            bc.partial.Push(s, Slab::InPartial);
        }
        char* base = reinterpret_cast<char*>(s) + static_cast<size_t>(FirstSlot(c)) * ClassStride(c);
        int32_t w = s->firstFree;
        while (taken < n && s->used < SlotsPerSlab(c)) {
            while (s->freeMap[w] == 0)
                ++w;
            uint64_t bits = s->freeMap[w];
            while (bits != 0 && taken < n) {
                const int32_t bit = std::countr_zero(bits);
                bits &= bits - 1;
                out[taken++] = base + static_cast<size_t>(w * 64 + bit) * ClassStride(c);
                ++s->used;
            }
            s->freeMap[w] = bits;
        }
        s->firstFree = w;
        if (s->used == SlotsPerSlab(c))
            bc.partial.Remove(s);
    }
    return taken;
}

// Under the class's lock. The block is poisoned.
void ReturnToSlab(BlockClass& bc, int32_t c, void* block) noexcept
{
    Slab* s = SlabOf(block);
    const auto slot =
        static_cast<int32_t>((static_cast<char*>(block) - reinterpret_cast<char*>(s)) / ClassStride(c)) - FirstSlot(c);
    s->freeMap[slot >> 6] |= uint64_t{1} << (slot & 63);
    if ((slot >> 6) < s->firstFree)
        s->firstFree = slot >> 6;
    if (s->list == Slab::InNoList)
        bc.partial.Push(s, Slab::InPartial);
    if (--s->used != 0)
        return;
    bc.partial.Remove(s);
    if (bc.empty.count < KeptEmptySlabs) {
        bc.empty.Push(s, Slab::InEmpty);
        return;
    }
    UNPOISON_MEMORY(s, SlabBytes);
    std::free(s);
    --bc.slabCount;
}

void ReturnBatch(int32_t c, void* const* blocks, int32_t n) noexcept
{
    BlockClass& bc = gBlockClasses[c];
    std::lock_guard<std::mutex> guard(bc.lock);
    for (int32_t k = 0; k < n; ++k)
        ReturnToSlab(bc, c, blocks[k]);
}

// One thread's free blocks. Trivially destructible, so it stays usable after the thread's
// destructors ran (it is then closed and every call goes to the shared slabs).
struct ThreadBlocks {
    enum : uint8_t { Unregistered = 0, Registered = 1, Closed = 2 };
    uint8_t state = Unregistered;
    int32_t count[PooledClasses] = {};
    void* blocks[PooledClasses][CacheSlots] = {};
};
constinit thread_local ThreadBlocks tThreadBlocks;

void CloseThreadBlocks() noexcept
{
    ThreadBlocks& own = tThreadBlocks;
    for (int32_t c = 0; c < PooledClasses; ++c) {
        ReturnBatch(c, own.blocks[c], own.count[c]);
        own.count[c] = 0;
    }
    own.state = ThreadBlocks::Closed;
}

struct ThreadBlocksCloser {
    bool armed = false;
    ~ThreadBlocksCloser() { CloseThreadBlocks(); }
};
thread_local ThreadBlocksCloser tThreadBlocksCloser;

// Makes sure the thread's blocks go back when it ends; false once the thread is closing.
inline bool UsesCache(ThreadBlocks& own) noexcept
{
    if (own.state == ThreadBlocks::Registered)
        return true;
    if (own.state == ThreadBlocks::Closed)
        return false;
    tThreadBlocksCloser.armed = true;  // constructs it, so its destructor runs at thread end
    own.state = ThreadBlocks::Registered;
    return true;
}

// Takes half a cache of blocks; at least one, or throws std::bad_alloc.
void Refill(ThreadBlocks& own, int32_t c)
{
    BlockClass& bc = gBlockClasses[c];
    void* taken[CacheSlots];
    int32_t n;
    {
        std::lock_guard<std::mutex> guard(bc.lock);
        n = TakeFromSlabs(bc, c, taken, CacheLimit(c) / 2);
    }
    // Handed out in address order (the last entry goes first).
    for (int32_t k = 0; k < n; ++k)
        own.blocks[c][k] = taken[n - 1 - k];
    own.count[c] = n;
}

// The thread's cache is empty (or the thread cannot keep blocks).
[[gnu::noinline]] void* TakeBlockSlow(int32_t c)
{
    ThreadBlocks& own = tThreadBlocks;
    void* block;
    if (UsesCache(own)) {
        Refill(own, c);
        block = own.blocks[c][--own.count[c]];
    } else {
        BlockClass& bc = gBlockClasses[c];
        std::lock_guard<std::mutex> guard(bc.lock);
        TakeFromSlabs(bc, c, &block, 1);
    }
    return block;
}

[[gnu::always_inline]] inline void* TakeBlock(int32_t c)
{
    ThreadBlocks& own = tThreadBlocks;
    void* block;
    const int32_t n = own.count[c] - 1;
    if (n >= 0) [[likely]] {
        own.count[c] = n;
        block = own.blocks[c][n];
    } else {
        block = TakeBlockSlow(c);
    }
    UNPOISON_MEMORY(block, ClassCapacity(c));
    return block;
}

// A thread that cannot keep blocks, or a full cache: the older half goes back to the slabs.
[[gnu::noinline]] void GiveBlockSlow(int32_t c, void* block) noexcept
{
    ThreadBlocks& own = tThreadBlocks;
    if (!UsesCache(own)) {
        ReturnBatch(c, &block, 1);
        return;
    }
    int32_t n = own.count[c];
    if (n == CacheLimit(c)) {
        const int32_t half = n / 2;
        ReturnBatch(c, own.blocks[c], half);
        std::memmove(own.blocks[c], own.blocks[c] + half, sizeof(void*) * static_cast<size_t>(n - half));
        n -= half;
    }
    own.blocks[c][n] = block;
    own.count[c] = n + 1;
}

[[gnu::always_inline]] inline void GiveBlock(int32_t c, void* block) noexcept
{
    POISON_MEMORY(block, ClassCapacity(c));
    ThreadBlocks& own = tThreadBlocks;
    const int32_t n = own.count[c];
    if (own.state != ThreadBlocks::Registered || n == CacheLimit(c)) [[unlikely]] {
        GiveBlockSlow(c, block);
        return;
    }
    own.blocks[c][n] = block;
    own.count[c] = n + 1;
}

inline void* AllocateCapacity(int32_t capacity)
{
    if (capacity <= LargestPooledCapacity)
        return TakeBlock(ClassOf(capacity));
    void* block = std::malloc(static_cast<size_t>(capacity));
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

// A carved block's capacity is odd: one byte less than the bytes carved (CarvedStorage.h).
inline bool IsCarvedCapacity(int32_t capacity) noexcept
{
    return (capacity & 1) != 0;
}

inline void FreeCapacity(void* block, int32_t capacity) noexcept
{
    if (IsCarvedCapacity(capacity))
        carving::GiveBack(block, static_cast<size_t>(capacity) + 1);
    else if (capacity <= LargestPooledCapacity)
        GiveBlock(ClassOf(capacity), block);
    else
        std::free(block);
}

}  // namespace

namespace {

[[noreturn, gnu::noinline, gnu::cold]] void ThrowTooLong()
{
    throw std::bad_alloc();
}

[[gnu::always_inline]] inline int32_t BlockCapacityFor(int32_t n)
{
    if (n < 0)
        n = 0;
    const int64_t need = 2 * static_cast<int64_t>(n) + YStringBlock::HeaderBytes + 2;
    if (need > (int64_t{1} << 30)) [[unlikely]]
        ThrowTooLong();
    return static_cast<int32_t>(std::bit_ceil(static_cast<uint64_t>(need < 16 ? 16 : need)));
}

}  // namespace

int32_t YStringBlock::CapacityFor(int32_t n)
{
    return BlockCapacityFor(n);
}

namespace {

// A block carved to fit n characters (CarvedStorage.h), or null when it would be too large: the
// bytes are 2n + 12 rounded up to 16 and the capacity one less, which still holds n characters
// and the zero.
[[gnu::noinline]] YStringBlock::HeaderFields* CarveFitting(int32_t n)
{
    const int64_t bytes = (2 * static_cast<int64_t>(n < 0 ? 0 : n) + 12 + 15) / 16 * 16;
    if (bytes > static_cast<int64_t>(carving::LargestBlockBytes))
        return nullptr;
    auto* header = static_cast<YStringBlock::HeaderFields*>(carving::CarveBlock(static_cast<size_t>(bytes)));
    header->capacity = static_cast<int32_t>(bytes) - 1;
    return header;
}

}  // namespace

char16_t* YStringBlock::Allocate(int32_t n)
{
    if (carving::IsCarving()) [[unlikely]] {
        if (HeaderFields* header = CarveFitting(n)) {
            header->refCount = 1;
            return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(header) + HeaderBytes);
        }
    }
    const int32_t capacity = BlockCapacityFor(n);
    auto* header = static_cast<HeaderFields*>(AllocateCapacity(capacity));
    header->capacity = capacity;
    header->refCount = 1;
    return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(header) + HeaderBytes);
}

char16_t* YStringBlock::Grow(char16_t* chars, int32_t n)
{
    const int32_t capacity = BlockCapacityFor(n);
    HeaderFields* header = Header(chars);
    const int32_t old = header->capacity;
    if (old >= capacity)
        return chars;
    HeaderFields* grown;
    if (IsCarvedCapacity(old)) {
        // A carved block fits what it was made for: it moves into a block of the usual kind.
        grown = static_cast<HeaderFields*>(AllocateCapacity(capacity));
        std::memcpy(grown, header, static_cast<size_t>(old) + 1);
        FreeCapacity(header, old);
    } else if (old > LargestPooledCapacity) {
        grown = static_cast<HeaderFields*>(std::realloc(header, static_cast<size_t>(capacity)));
        if (!grown)
            throw std::bad_alloc();
    } else {
        // A pooled block cannot grow in place: the whole old block moves into a larger one.
        grown = static_cast<HeaderFields*>(AllocateCapacity(capacity));
        std::memcpy(grown, header, static_cast<size_t>(old));
        FreeCapacity(header, old);
    }
    grown->capacity = capacity;
    return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(grown) + HeaderBytes);
}

void YStringBlock::Release(const char16_t* chars) noexcept
{
    HeaderFields* header = Header(chars);
    // A count of 1 is this holder's own reference: no other thread can reach the block to add
    // one, so the locked decrement (a full barrier that stalls the destruction of a whole tree)
    // is skipped. The acquire pairs with the release of the other holders' decrements.
    std::atomic_ref<int32_t> count(header->refCount);
    if (count.load(std::memory_order_acquire) == 1 || count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        FreeCapacity(header, header->capacity);
}

int64_t YStringBlock::GetPooledSlabCount() noexcept
{
    int64_t total = 0;
    for (BlockClass& bc : gBlockClasses) {
        std::lock_guard<std::mutex> guard(bc.lock);
        total += bc.slabCount;
    }
    return total;
}

// --- construction and assignment -----------------------------------------------------------------

YString::YString(const char16_t* zeroTerminated) : YString()
{
    if (!zeroTerminated)
        return;
    int32_t n = 0;
    while (zeroTerminated[n] != 0)
        ++n;
    AppendRaw(zeroTerminated, n);
}

YString::YString(const char16_t* chars, int32_t count) : YString()
{
    if (chars && count > 0)
        AppendRaw(chars, count);
}

YString& YString::operator=(const YString& other)
{
    if (this != &other) {
        ReleaseStorage();
        CopyConstruct(other);
    }
    return *this;
}

YString YString::FromLiteral(const char* staticText, int32_t length) noexcept
{
    YString s;
    s.AssignLiteral(staticText, length);
    return s;
}

void YString::AssignLiteral(const char* staticText, int32_t literalLength) noexcept
{
    ReleaseStorage();
    if (!staticText) {
        SetEmptyLiteral();
        return;
    }
    if (literalLength < 0)
        literalLength = static_cast<int32_t>(std::strlen(staticText));
    length = literalLength;
    mode = Literal;
    storage.literal = staticText;
}

YString YString::FromLatin1(const char* text)
{
    if (!text)
        return YString();
    return FromLatin1(text, static_cast<int32_t>(std::strlen(text)));
}

YString YString::FromLatin1(const char* text, int32_t count)
{
    YString s;
    if (text && count > 0)
        s.AppendLatin1(text, count);
    return s;
}

// AssignFormatted is defined with the formatter, SplitToArray with the string array and ToBuffer
// with the byte buffer.

void YString::AssignWide(const char16_t* zeroTerminated)
{
    YString copy(zeroTerminated);
    MoveFrom(copy);
}

YString YString::CopyOf(Mode sourceMode, int32_t sourceLength, const void* data)
{
    if (sourceMode == Literal)
        return FromLiteral(static_cast<const char*>(data), sourceLength);
    const auto* chars = static_cast<const char16_t*>(data);
    if (sourceMode == Heap && sourceLength > MaxInlineLength) {
        YString s;
        s.length = sourceLength;
        s.mode = Heap;
        s.storage.heap = const_cast<char16_t*>(chars);
        YStringBlock::AddRef(chars);
        return s;
    }
    return YString(chars, sourceLength);
}

void YString::MoveFrom(YString& other) noexcept
{
    if (this == &other)
        return;
    ReleaseStorage();
    length = other.length;
    mode = other.mode;
    TakeStorage(other);
    other.SetEmptyLiteral();
}

void YString::Clear() noexcept
{
    ReleaseStorage();
    SetEmptyLiteral();
}

void YString::Swap(YString& other) noexcept
{
    if (this == &other)
        return;
    YString tmp(std::move(other));
    other.MoveFrom(*this);
    MoveFrom(tmp);
}

// --- storage -----------------------------------------------------------------------------------------

void YString::MakeUnique()
{
    if (!IsPrivateWritable())
        ReserveStorage(length);
}

void YString::ReserveStorage(int32_t n)
{
    if (n < 0)
        n = 0;
    if (mode == Inline) {
        if (n <= MaxInlineLength)
            return;
        char16_t* block = YStringBlock::Allocate(n);
        std::memcpy(block, storage.inl, sizeof(char16_t) * (static_cast<size_t>(length) + 1));
        storage.heap = block;
        mode = Heap;
        return;
    }
    if (mode == Heap && YStringBlock::GetRefCount(storage.heap) < 2) {
        storage.heap = YStringBlock::Grow(storage.heap, n);
        return;
    }
    // A shared block or a literal: new private storage with the first min(n, length) characters.
    const int32_t keep = n < length ? n : length;
    if (mode == Literal) {
        // The literal pointer shares the first bytes of the inline area: it is read out first.
        const char* source = storage.literal;
        if (n <= MaxInlineLength) {
            CopyWidened(storage.inl, source, keep);
            mode = Inline;
        } else {
            char16_t* block = YStringBlock::Allocate(n);
            CopyWidened(block, source, keep);
            storage.heap = block;
            mode = Heap;
        }
        length = keep;
        UnitsMutable()[keep] = 0;
        return;
    }
    char16_t* shared = storage.heap;
    if (n <= MaxInlineLength) {
        std::memcpy(storage.inl, shared, sizeof(char16_t) * static_cast<size_t>(keep));
        mode = Inline;
    } else {
        char16_t* block = YStringBlock::Allocate(n);
        std::memcpy(block, shared, sizeof(char16_t) * static_cast<size_t>(keep));
        storage.heap = block;
    }
    length = keep;
    UnitsMutable()[keep] = 0;
    YStringBlock::Release(shared);
}

const char16_t* YString::GetWideChars()
{
    if (mode == Literal)
        MakeUnique();
    return Units();
}

char16_t* YString::GetWritableChars()
{
    MakeUnique();
    return UnitsMutable();
}

int32_t YString::GetCapacity() const noexcept
{
    switch (mode) {
    case Inline: return MaxInlineLength;
    case Heap: return YStringBlock::CharsFor(YStringBlock::GetCapacity(storage.heap));
    default: return 0;
    }
}

std::u16string YString::ToU16String() const
{
    return Visit([](auto* p, int32_t n) {
        std::u16string s(static_cast<size_t>(n), u'\0');
        CopyWidened(s.data(), p, n);
        return s;
    });
}

std::string YString::ToUTF8StdString() const
{
    // The one UTF-8 encoder (unpaired surrogates dropped, shortest forms).
    return EncodeUTF8ToStdString(*this);
}

// --- editing -----------------------------------------------------------------------------------------

char16_t* YString::AppendSpace(int32_t count)
{
    const int64_t total = static_cast<int64_t>(length) + count;
    if (total > WholeText)
        throw std::bad_alloc();
    const int32_t newLength = static_cast<int32_t>(total);
    char16_t* p;
    if (mode == Inline && newLength <= MaxInlineLength) {
        p = storage.inl;
    } else if (mode == Heap && YStringBlock::CharsFor(YStringBlock::GetCapacity(storage.heap)) >= newLength &&
               YStringBlock::GetRefCount(storage.heap) < 2) {
        p = storage.heap;  // room in a block of its own
    } else {
        Reserve(newLength);
        p = UnitsMutable();
    }
    char16_t* end = p + length;
    p[newLength] = 0;
    length = newLength;
    return end;
}

void YString::AppendRaw(const char16_t* chars, int32_t count)
{
    if (count <= 0)
        return;
    if (mode != Literal && PointsInto(chars, Units(), length)) {
        // Appending part of itself: the storage may move, so take a copy first.
        std::u16string tmp(chars, static_cast<size_t>(count));
        AppendRaw(tmp.data(), count);
        return;
    }
    std::memcpy(AppendSpace(count), chars, sizeof(char16_t) * static_cast<size_t>(count));
}

void YString::AppendText(const YString& other)
{
    if (other.length == 0)
        return;
    if (&other == this) {
        YString copy(other);
        AppendText(copy);
        return;
    }
    if (other.mode != Literal) {
        AppendRaw(other.Units(), other.length);
        return;
    }
    AppendLatin1(other.storage.literal, other.length);
}

void YString::Append(const char16_t* chars, int32_t count)
{
    if (chars)
        AppendRaw(chars, count);
}

void YString::AppendChar(char16_t c)
{
    AppendRaw(&c, 1);
}

void YString::AppendLatin1(const char* bytes, int32_t count)
{
    if (!bytes || count <= 0)
        return;
    CopyWidened(AppendSpace(count), bytes, count);
}

void YString::AppendRepeated(char16_t c, int32_t count)
{
    if (count <= 0)
        return;
    std::fill_n(AppendSpace(count), count, c);
}

// Replaces removeCount characters at index (already checked) by text.
void YString::ReplaceRange(int32_t index, int32_t removeCount, const YString& text)
{
    const int32_t m = text.length;
    const int32_t newLength = length - removeCount + m;
    if (m > removeCount)
        Reserve(newLength);
    else
        MakeUnique();
    char16_t* p = UnitsMutable();
    std::memmove(p + index + m, p + index + removeCount,
                 sizeof(char16_t) * (static_cast<size_t>(length - index - removeCount) + 1));
    text.Visit([p, index](auto* q, int32_t n) { CopyWidened(p + index, q, n); });
    length = newLength;
}

void YString::Insert(int32_t index, const YString& text)
{
    if (text.length == 0)
        return;
    if (&text == this) {
        YString copy(text);
        Insert(index, copy);
        return;
    }
    if (index < 0)
        index = 0;
    if (index > length)
        index = length;
    ReplaceRange(index, 0, text);
}

void YString::InsertChar(int32_t index, char16_t c)
{
    const char16_t one[2] = {c, 0};
    Insert(index, YString(one, 1));
}

void YString::Remove(int32_t start, int32_t count)
{
    if (start < 0 || start >= length)
        return;
    if (count > length - start)
        count = length - start;
    if (count <= 0)
        return;
    ReplaceRange(start, count, YString());
}

void YString::TrimLeft()
{
    int32_t k = 0;
    while (k < length && CharAt(k) <= 32)
        ++k;
    if (k > 0)
        Remove(0, k);
}

void YString::TrimRight()
{
    int32_t n = length;
    while (n > 0 && CharAt(n - 1) <= 32)
        --n;
    if (n < length) {
        MakeUnique();
        SetLength(n);
    }
}

template <class Keep>
void YString::KeepIf(Keep keep)
{
    int32_t first = 0;
    while (first < length && keep(CharAt(first)))
        ++first;
    if (first == length)
        return;
    MakeUnique();
    char16_t* p = UnitsMutable();
    int32_t out = first;
    for (int32_t i = first + 1; i < length; ++i)
        if (keep(p[i]))
            p[out++] = p[i];
    p[out] = 0;
    length = out;
}

void YString::RemoveBlanks()
{
    KeepIf([](char16_t c) { return c > 32; });
}

void YString::KeepAlphanumeric()
{
    KeepAcceptedCharacters(CharacterFilter::Alphanumeric());
}

void YString::KeepAcceptedCharacters(const CharacterFilter& filter)
{
    KeepIf([&filter](char16_t c) { return filter.Accepts(c); });
}

void YString::RemoveControlCharacters()
{
    KeepIf([](char16_t c) { return !((c >= 1 && c <= 8) || (c >= 11 && c <= 31)); });
}

int32_t YString::Replace(const YString& find, const YString& replacement, bool caseSensitive)
{
    if (find.length == 0)
        return 0;
    if (&find == this || &replacement == this) {
        const YString findCopy(find);
        const YString replacementCopy(replacement);
        return Replace(findCopy, replacementCopy, caseSensitive);
    }
    int32_t count = 0;
    int32_t pos = 0;
    for (;;) {
        pos = caseSensitive ? Find(find, pos) : FindNoCase(find, pos);
        if (pos < 0)
            break;
        ReplaceRange(pos, find.length, replacement);
        ++count;
        pos += replacement.length;
    }
    return count;
}

int32_t YString::ReplaceEachChar(char16_t c, const YString& replacement)
{
    if (&replacement == this) {
        const YString copy(replacement);
        return ReplaceEachChar(c, copy);
    }
    const char16_t lower = LowerAscii(c);
    int32_t count = 0;
    for (int32_t pos = 0; pos < length;) {
        if (LowerAscii(CharAt(pos)) != lower) {
            ++pos;
            continue;
        }
        ReplaceRange(pos, 1, replacement);
        ++count;
        pos += replacement.length;
    }
    return count;
}

int32_t YString::ReplaceChar(char16_t find, char16_t put)
{
    int32_t pos = FindChar(find);
    if (pos < 0)
        return 0;
    char16_t* p = GetWritableChars();
    int32_t count = 0;
    for (; pos < length; ++pos) {
        if (p[pos] == find) {
            p[pos] = put;
            ++count;
        }
    }
    return count;
}

namespace {

// Moves every letter of first..last by shift (the ASCII case change); the text is made
// writable only when it holds such a letter.
void ShiftAsciiLetters(YString& text, char16_t first, char16_t last, int shift)
{
    const int32_t length = text.Length();
    int32_t i = 0;
    while (i < length && !(text.CharAt(i) >= first && text.CharAt(i) <= last))
        ++i;
    if (i == length)
        return;
    char16_t* p = text.GetWritableChars();
    for (; i < length; ++i)
        if (p[i] >= first && p[i] <= last)
            p[i] = static_cast<char16_t>(p[i] + shift);
}

}  // namespace

void YString::ToLowerAscii()
{
    ShiftAsciiLetters(*this, u'A', u'Z', 32);
}

void YString::ToUpperAscii()
{
    ShiftAsciiLetters(*this, u'a', u'z', -32);
}

// --- searching -----------------------------------------------------------------------------------------

int32_t YString::Find(const YString& text, int32_t start) const noexcept
{
    return FindText<false>(*this, text, start);
}

int32_t YString::FindNoCase(const YString& text, int32_t start) const noexcept
{
    return FindText<true>(*this, text, start);
}

int32_t YString::FindLastNoCase(const YString& text, int32_t start) const noexcept
{
    const int32_t m = text.length;
    if (m == 0 || m > length)
        return -1;
    const int32_t from = start < length - m ? start : length - m;
    if (from < 0)
        return -1;
    return Visit([&](auto* hay, int32_t) {
        return text.Visit([&](auto* needle, int32_t k) { return FindBackwardNoCase(hay, needle, k, from); });
    });
}

int32_t YString::FindChar(char16_t c, int32_t start) const noexcept
{
    if (start < 0)
        start = 0;
    for (int32_t i = start; i < length; ++i)
        if (CharAt(i) == c)
            return i;
    return -1;
}

int32_t YString::FindLastChar(char16_t c) const noexcept
{
    for (int32_t i = length - 1; i >= 0; --i)
        if (CharAt(i) == c)
            return i;
    return -1;
}

bool YString::StartsWith(const YString& prefix) const noexcept
{
    if (prefix.length > length)
        return false;
    for (int32_t i = 0; i < prefix.length; ++i)
        if (CharAt(i) != prefix.CharAt(i))
            return false;
    return true;
}

bool YString::EndsWith(const YString& suffix) const noexcept
{
    if (suffix.length > length)
        return false;
    const int32_t offset = length - suffix.length;
    for (int32_t i = 0; i < suffix.length; ++i)
        if (CharAt(offset + i) != suffix.CharAt(i))
            return false;
    return true;
}

YString YString::Mid(int32_t start, int32_t count) const
{
    if (start < 0)
        start = 0;
    if (start >= length)
        return YString();
    if (count > length - start)
        count = length - start;
    if (count <= 0)
        return YString();
    if (start == 0 && count == length)
        return *this;
    if (mode == Literal) {
        if (start + count == length)
            return FromLiteral(storage.literal + start, count);  // a tail of a literal is still zero-terminated
        return FromLatin1(storage.literal + start, count);
    }
    return YString(Units() + start, count);
}

YString YString::Right(int32_t count) const
{
    if (count <= 0)
        return YString();
    return count >= length ? *this : Mid(length - count, count);
}

// --- comparison ------------------------------------------------------------------------------------------

int32_t YString::CompareNoCase(int32_t start, const YString& other, int32_t otherStart, int32_t count) const noexcept
{
    if (count <= 0)
        return 0;
    start = start < 0 ? 0 : start > length ? length : start;
    otherStart = otherStart < 0 ? 0 : otherStart > other.length ? other.length : otherStart;
    return Visit([&](auto* a, int32_t) {
        return other.Visit([&](auto* b, int32_t) { return ::CompareNoCase(a + start, b + otherStart, count); });
    });
}

int32_t YString::Compare(int32_t start, const YString& other, int32_t otherStart, int32_t count) const noexcept
{
    if (count <= 0)
        return 0;
    start = start < 0 ? 0 : start > length ? length : start;
    otherStart = otherStart < 0 ? 0 : otherStart > other.length ? other.length : otherStart;
    return Visit([&](auto* a, int32_t) {
        return other.Visit([&](auto* b, int32_t) { return ::CompareAccentFolded(a + start, b + otherStart, count); });
    });
}

bool YString::Equals(const YString& other) const noexcept
{
    if (length != other.length)
        return false;
    if (mode != Literal && other.mode != Literal)
        return std::memcmp(Units(), other.Units(), sizeof(char16_t) * static_cast<size_t>(length)) == 0;
    if (mode == Literal && other.mode == Literal)
        return storage.literal == other.storage.literal ||
               std::memcmp(storage.literal, other.storage.literal, static_cast<size_t>(length)) == 0;
    return CompareExact(other) == 0;
}

int YString::CompareExact(const YString& other) const noexcept
{
    return Visit([&](auto* a, int32_t na) {
        return other.Visit([&](auto* b, int32_t nb) { return CompareUnits(a, na, b, nb); });
    });
}

std::size_t YString::Hash() const noexcept
{
    return Visit([](auto* p, int32_t n) {
        uint64_t h = 1469598103934665603ull;  // FNV-1a over the 16-bit units
        for (int32_t i = 0; i < n; ++i) {
            const char16_t c = Widen(p[i]);
            h = (h ^ (c & 0xFF)) * 1099511628211ull;
            h = (h ^ (c >> 8)) * 1099511628211ull;
        }
        return static_cast<std::size_t>(h);
    });
}

YString operator+(const YString& a, const YString& b)
{
    if (b.IsEmpty())
        return a;
    if (a.IsEmpty())
        return b;
    YString result;
    result.Reserve(a.Length() + b.Length());
    result.Append(a);
    result.Append(b);
    return result;
}

// --- numbers -------------------------------------------------------------------------------------------------

YString YString::FromInteger(int64_t value, int32_t base, int32_t width, char16_t fill)
{
    static const char kDigits[] = "0123456789ABCDEF";
    if (base < 2 || base > 16)
        base = base < 2 ? 2 : 16;
    if (width < 0)
        width = 0;
    if (width > 4096)
        width = 4096;
    const bool negative = value < 0;
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char16_t digits[64];
    int32_t n = 0;
    do {
        digits[63 - n] = static_cast<char16_t>(kDigits[magnitude % static_cast<uint64_t>(base)]);
        magnitude /= static_cast<uint64_t>(base);
        ++n;
    } while (magnitude != 0);
    const int32_t fillCount = width > n ? width - n : 0;
    YString s;
    s.Reserve(n + fillCount + (negative ? 1 : 0));
    if (negative)
        s.AppendChar('-');
    s.AppendRepeated(fill, fillCount);
    s.AppendRaw(digits + 64 - n, n);
    return s;
}

YString YString::FromDouble(double value, int32_t decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 99)
        decimals = 99;
    if (decimals == 0) {
        if (std::isnan(value))
            return YString("0");
        // Nearest integer with halves to even, whatever the floating-point rounding mode.
        double r = std::floor(value);
        const double fraction = value - r;  // exact
        if (fraction > 0.5 || (fraction == 0.5 && std::fmod(r, 2.0) != 0.0))
            r += 1.0;
        if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
            return YString("0");
        return FromInteger(static_cast<int64_t>(r), 10, 0, ' ');
    }
    char text[512];
    std::to_chars_result written;
    if (decimals <= 9) {
        if (std::fabs(value) < 1e-6)
            value = 0.0;
        written = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, decimals);
    } else {
        written = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, decimals);
    }
    if (written.ec != std::errc())
        return YString("0");
    return FromLatin1(text, static_cast<int32_t>(written.ptr - text));
}

// --- TextAppender ----------------------------------------------------------------------------------------------

void TextAppender::Put(const YString& text)
{
    if (count + text.Length() < BufferUnits - 1) {
        text.Visit([this](auto* p, int32_t n) {
            CopyWidened(buffer + count, p, n);
            count += n;
        });
        return;
    }
    Flush();
    target->Append(text);
}

void TextAppender::PutLatin1(const char* text)
{
    if (!text)
        return;
    for (; *text; ++text)
        Put(Widen(*text));
}

void TextAppender::Flush()
{
    if (count == 0)
        return;
    buffer[count] = 0;
    target->AppendRaw(buffer, count);
    count = 0;
}

void YString::ToBuffer8(YBuffer& buffer, bool terminate) const
{
    const int32_t n = Length();
    YBuffer own(static_cast<int64_t>(n) + (terminate ? 1 : 0));
    uint8_t* bytes = own.GetData();
    if (IsLiteral()) {
        if (n > 0)
            std::memcpy(bytes, LiteralChars(), static_cast<size_t>(n));
    } else {
        const char16_t* units = WideChars();
        for (int32_t i = 0; i < n; ++i) {
            const char16_t c = units[i];
            bytes[i] = static_cast<uint8_t>(c < 256 ? c : FoldCharacter(c) & 0xFF);
        }
    }
    if (terminate)
        bytes[n] = 0;
    buffer = std::move(own);
}
