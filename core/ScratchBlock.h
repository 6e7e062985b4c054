#pragma once
// A scratch block of floats from the block pool, given back at the end of the scope.

#include <cstdint>

#include "core/BlockPool.h"

class ScratchBlock {
public:
    explicit ScratchBlock(int32_t floats) : m_block(BlockPool::Allocate(int32_t(sizeof(float)) * floats)) {}
    ~ScratchBlock() { BlockPool::Free(&m_block); }
    ScratchBlock(const ScratchBlock&) = delete;
    ScratchBlock& operator=(const ScratchBlock&) = delete;
    float* Data() const { return static_cast<float*>(m_block->data); }

private:
    PoolBlock* m_block;
};
