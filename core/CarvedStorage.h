#pragma once
// Carved storage: the memory of the trees that the file readers build. While a CarvingScope is
// open on a thread, the element and attribute node pools and the text blocks of that thread cut
// their storage one piece after another from 64 KiB chunks, instead of taking it from their free
// lists and size classes:
//
//     void ParseTree(YElement& root, const YBuffer& bytes)
//     {
//         CarvingScope carving;   // every element, node and text block made here is carved
//         ...
//     }
//
// A tree read from a file thus lies in memory in the order in which it is built and destroyed:
// its slots (elements and attribute nodes) in one run of chunks, its text blocks in another, each
// block as large as it was asked for (rounded up to 16 bytes) rather than a power of two. A carved
// piece is used and given back like any other, and its holders cannot tell: copies share its
// blocks, an element may move into another tree, any thread may give it back.
//
// Rules:
// - A piece is never reused alone. Each chunk counts its pieces in use and goes back (to a cache
//   of at most 64 free chunks, or to the C heap) when the last one is given back and no thread
//   carves from it. A piece kept after its tree (a text shared by a copy, an element moved into
//   another tree) keeps its chunk: at most 64 KiB for each such piece, never more than the tree
//   took.
// - A thread counts the pieces it gives back and passes the count on to their chunk in one atomic
//   step per run of pieces of one chunk (a tree is destroyed in the order it was carved): at a
//   piece of another chunk, at Flush, at the end of the last scope and at the end of the thread.
// - Chunks that hold slots begin with a ChunkHead, and so do the chunks of the element pools
//   (same size and alignment): IsCarvedSlot tells a carved slot from a pool slot.
// - A carved text block has an odd capacity, one byte less than the bytes carved; YStringBlock's
//   own blocks have capacities that are powers of two.

#include <cstddef>
#include <cstdint>

namespace carving {

inline constexpr size_t ChunkBytes = 65536;
// The largest text block carved; larger ones come from the C heap as always.
inline constexpr size_t LargestBlockBytes = 4096;

// The kind of a 64 KiB slot chunk, in its first four bytes.
enum class ChunkKind : uint32_t { Pool = 0x6C6F6F50, Carved = 0x76726143 };

struct ChunkHead {
    ChunkKind kind;
};

inline const ChunkHead* ChunkOf(const void* piece) noexcept
{
    return reinterpret_cast<const ChunkHead*>(reinterpret_cast<std::uintptr_t>(piece) & ~(ChunkBytes - 1));
}

// Whether a slot of the element or attribute node pools (never null) was carved.
inline bool IsCarvedSlot(const void* slot) noexcept
{
    return ChunkOf(slot)->kind == ChunkKind::Carved;
}

namespace detail {
// Open scopes of this thread; made negative for good when the thread begins to end.
extern constinit thread_local int32_t scopeDepth;
}  // namespace detail

// Whether a CarvingScope is open on this thread (and the thread has not begun to end).
inline bool IsCarving() noexcept
{
    return detail::scopeDepth > 0;
}

// A slot of `bytes` (a multiple of 16, at most a quarter of a chunk), or a text block of `bytes`
// (a multiple of 16, at most LargestBlockBytes), from this thread's chunks. Throws std::bad_alloc.
void* CarveSlot(size_t bytes);
void* CarveBlock(size_t bytes);

// Gives back a carved piece of the given size (for the sanitizer builds, which poison it).
void GiveBack(void* piece, size_t bytes) noexcept;

// Passes on what this thread has counted of given-back pieces.
void Flush() noexcept;

// Diagnostics for tests: carved chunks that hold pieces in use or that a thread carves from
// (the calling thread's count of given-back pieces is passed on first).
int64_t GetLiveChunkCount() noexcept;

}  // namespace carving

// Opens carving on this thread for its lifetime (scopes nest). On leaving the last scope the
// thread's counted give-backs are passed on; the chunks being carved from stay for the next
// scope.
class CarvingScope {
public:
    CarvingScope() noexcept;
    ~CarvingScope();
    CarvingScope(const CarvingScope&) = delete;
    CarvingScope& operator=(const CarvingScope&) = delete;
};
