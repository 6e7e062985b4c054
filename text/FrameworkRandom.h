#pragma once
// FrameworkRandom: the process-wide 48-bit linear congruential generator of the framework.
//
// One draw replaces the state x by (x * 25214903917 + 11) mod 2^48 and returns the new state.
// Callers look at bits of the new state: bit 16 is a coin, bits 16 to 18 a number from 0 to 7,
// bits 16 to 47 a 32-bit number. The state is 0 until the start-up seeds it with the millisecond
// timer; tests set it directly.
//
// The state is one atomic word and every draw is a compare-exchange loop, so draws from several
// threads never tear or repeat a step: each thread gets its own distinct element of the sequence.

#include <cstdint>

class FrameworkRandom {
public:
    static constexpr uint64_t Multiplier = 25214903917ULL;
    static constexpr uint64_t Addend = 11;
    static constexpr uint64_t StateMask = (uint64_t(1) << 48) - 1;

    // The step of the generator, without touching the shared state.
    static constexpr uint64_t Step(uint64_t state) noexcept { return (state * Multiplier + Addend) & StateMask; }

    // Replaces the state (only its low 48 bits are kept). The start-up passes the millisecond timer.
    static void SetState(uint64_t state) noexcept;
    static uint64_t GetState() noexcept;

    // One draw: advances the shared state and returns the new state.
    static uint64_t Draw() noexcept;
    // One draw each, reading the bits named above.
    static bool DrawCoin() noexcept { return (Draw() >> 16) & 1; }
    static int32_t DrawZeroToSeven() noexcept { return static_cast<int32_t>((Draw() >> 16) & 7); }
    static uint32_t DrawUInt32() noexcept { return static_cast<uint32_t>(Draw() >> 16); }
};
