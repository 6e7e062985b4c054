#pragma once
// Sixteen bytes handled at once through the vector extensions of the compilers (g++ and clang++
// alike; plain SSE2 code on x86-64, nothing to select at run time). The text scans use them to
// find the first byte of a run that needs attention and to widen the plain bytes before it into
// 16-bit units in one step.
//
//     const ByteLanes::Bytes v = ByteLanes::LoadBytes(p);
//     const int first = ByteLanes::FirstSet(ByteLanes::High(v) | ByteLanes::Equal(v, '&'));
//     ByteLanes::StoreWidened(out, v);   // all sixteen go out; only the first `first` count

#include <bit>
#include <cstdint>
#include <cstring>

struct ByteLanes {
    typedef uint8_t Bytes __attribute__((vector_size(16)));
    typedef int8_t SignedBytes __attribute__((vector_size(16)));
    typedef uint16_t WideUnits __attribute__((vector_size(32)));

    static Bytes LoadBytes(const void* p) noexcept {
        Bytes v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static Bytes Splat(uint8_t b) noexcept { return Bytes{} + b; }

    // Lane masks: 0xFF where the test holds, else 0.
    static Bytes Equal(Bytes v, uint8_t b) noexcept { return reinterpret_cast<Bytes>(v == Splat(b)); }
    // Bytes of 0x80 or more.
    static Bytes High(Bytes v) noexcept {
        return reinterpret_cast<Bytes>(reinterpret_cast<SignedBytes>(v) < SignedBytes{});
    }
    // Bytes of at most `b`.
    static Bytes AtMost(Bytes v, uint8_t b) noexcept { return reinterpret_cast<Bytes>(v <= Splat(b)); }

    // The index of the first set lane of a mask, 16 when none is set.
    static int FirstSet(Bytes mask) noexcept {
        uint64_t half[2];
        std::memcpy(half, &mask, sizeof half);
        // Without a branch on the half (countr_zero of 0 is 64, which gives 16 when none is set).
        const bool low = half[0] != 0;
        const uint64_t bits = low ? half[0] : half[1];
        return (low ? 0 : 8) + (std::countr_zero(bits) >> 3);
    }
    static bool Any(Bytes mask) noexcept {
        uint64_t half[2];
        std::memcpy(half, &mask, sizeof half);
        return (half[0] | half[1]) != 0;
    }

    // The sixteen bytes as sixteen 16-bit units at out (32 bytes written).
    static void StoreWidened(char16_t* out, Bytes v) noexcept {
        const WideUnits w = __builtin_convertvector(v, WideUnits);
        std::memcpy(out, &w, sizeof w);
    }
};
