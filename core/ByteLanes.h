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

    static Bytes LoadBytes(const void* p) noexcept
    {
        Bytes v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static Bytes Splat(uint8_t b) noexcept { return Bytes{} + b; }

    // Lane masks: 0xFF where the test holds, else 0.
    static Bytes Equal(Bytes v, uint8_t b) noexcept { return reinterpret_cast<Bytes>(v == Splat(b)); }
    // Bytes of 0x80 or more.
    static Bytes High(Bytes v) noexcept
    {
        return reinterpret_cast<Bytes>(reinterpret_cast<SignedBytes>(v) < SignedBytes{});
    }
    // Bytes of at most `b`.
    static Bytes AtMost(Bytes v, uint8_t b) noexcept { return reinterpret_cast<Bytes>(v <= Splat(b)); }

    // One bit per lane of a mask (bit i for lane i), the top bit of each lane. Like FirstSet and
    // Any, it is meant for the masks above (every lane 0 or 0xFF).
    static uint32_t Bits(Bytes mask) noexcept
    {
#if defined(__SSE2__)
        typedef char Chars __attribute__((vector_size(16)));
        return static_cast<uint32_t>(__builtin_ia32_pmovmskb128(reinterpret_cast<Chars>(mask)));
#else
        uint32_t bits = 0;
        for (int i = 0; i < 16; ++i)
            bits |= static_cast<uint32_t>(mask[i] >> 7) << i;
        return bits;
#endif
    }

    // The index of the first set lane of a mask, 16 when none is set (without a branch on where
    // the lane is: a branch on the half it falls in is as good as a coin toss in mixed text).
    static int FirstSet(Bytes mask) noexcept
    {
        return std::countr_zero(Bits(mask) | 0x10000u);
    }
    // Whether any lane of a mask is set.
    static bool Any(Bytes mask) noexcept
    {
        return Bits(mask) != 0;
    }

    // The sixteen bytes as sixteen 16-bit units at out (32 bytes written).
    static void StoreWidened(char16_t* out, Bytes v) noexcept
    {
        const WideUnits w = __builtin_convertvector(v, WideUnits);
        std::memcpy(out, &w, sizeof w);
    }
};
