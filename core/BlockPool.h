#pragma once
// Process-wide pools of 32-byte-aligned scratch blocks. Freed blocks go into one list per
// size class (256 x 4^class bytes, classes 0 to 4) or the list of large blocks, and are handed
// out again most recently freed first. Blocks go back to the heap only through ReleaseAll and
// at the end of the process.

#include <cstdint>

struct PoolBlock {
    PoolBlock* previous = nullptr;  // towards the head while in a list
    PoolBlock* next = nullptr;      // towards the tail while in a list
    void* data = nullptr;           // `size` bytes, 32-byte aligned
    int32_t sizeClass = 0;          // 0..4, BlockPool::LargeClass or BlockPool::NeverPooled
    int32_t size = 0;               // bytes
};

class BlockPool {
public:
    static constexpr int32_t ClassCount = 5;
    static constexpr int32_t LargeClass = -1;
    static constexpr int32_t NeverPooled = 2147483647;
    static constexpr int32_t LargestClassSize = 65536;

    // A block of at least `size` bytes with `previous` and `next` null. Up to 65536 bytes the
    // block has its class size; above, exactly the size asked for (or more when reused).
    static PoolBlock* Allocate(int32_t size);
    // Puts the block at the head of its list; nothing for null or a never-pooled block. The
    // caller's pointer is left as it is and must not be used again.
    static void Free(PoolBlock** block);
    // Frees every block in the lists (class 0 to 4, then the large list); blocks still held
    // by callers are not touched and join the emptied lists when given back.
    static void ReleaseAll();

    // The class that serves a request of `size` bytes (LargeClass above 65536).
    static int32_t SizeClassOf(int32_t size);
    // The block size of a class (0..4).
    static int32_t ClassBlockSize(int32_t sizeClass) { return 256 << (2 * sizeClass); }
    // Number of free blocks waiting in the list of a class (LargeClass for the large list).
    static int32_t GetFreeCount(int32_t sizeClass);
};
