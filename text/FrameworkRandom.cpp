#include "text/FrameworkRandom.h"

#include <atomic>

namespace {

constinit std::atomic<uint64_t> gRandomState{0};

}  // namespace

void FrameworkRandom::SetState(uint64_t state) noexcept
{
    gRandomState.store(state & StateMask, std::memory_order_relaxed);
}

uint64_t FrameworkRandom::GetState() noexcept
{
    return gRandomState.load(std::memory_order_relaxed);
}

uint64_t FrameworkRandom::Draw() noexcept
{
    uint64_t old = gRandomState.load(std::memory_order_relaxed);
    uint64_t next = Step(old);
    while (!gRandomState.compare_exchange_weak(old, next, std::memory_order_relaxed))
        next = Step(old);
    return next;
}
