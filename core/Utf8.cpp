#include "core/Utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/ByteLanes.h"
#include "core/ProcessorInfo.h"
#include "core/UnitLanes256.h"
#include "core/YException.h"

namespace {

// The most characters a string can be given in one reservation: a block for n characters takes
// the smallest power of two not below 2n + 10 bytes, and the capacity is a 32-bit count.
constexpr int64_t MaximumDecodedLength = 0x1FFFFFF0;

}  // namespace

namespace {

inline bool IsContinuation(uint8_t b) noexcept
{
    return (b & 0xC0) == 0x80;
}

// One bit per byte of the window that the plain ASCII path stops at: 0x80 or more, and zero.
inline uint32_t StopBits(ByteLanes::Bytes v) noexcept
{
    return ByteLanes::Bits(ByteLanes::High(v) | ByteLanes::Equal(v, 0));
}

// The general loop: every rule of the decoder, from a sequence boundary at i. Returns true when
// the text has ended (a zero byte or the end of the bytes). With OneSequence it stops at the
// first sequence boundary after i instead (so the wide loop can take over again).
template <bool OneSequence>
bool DecodeGeneral(const uint8_t* bytes, int64_t size, int64_t& i, char16_t* out, int32_t& count) noexcept
{
    constexpr uint64_t high = 0x8080808080808080ull;
    constexpr uint64_t ones = 0x0101010101010101ull;
    const int64_t start = i;
    uint32_t value = 0;
    uint32_t smallest = 0;
    int pending = 0;  // continuation bytes still expected
    for (; i < size; ++i) {
        if (pending == 0) {
            if (OneSequence && i > start) {
                return false;
            }
            // Runs of plain ASCII are widened eight bytes at a time; a word holding a byte of 0x80
            // or more, or a zero, takes the loop.
            while (i + 8 <= size) {
                uint64_t word;
                std::memcpy(&word, bytes + i, 8);
                if ((word & high) != 0 || ((word - ones) & ~word & high) != 0) {
                    break;
                }
                for (int k = 0; k < 8; ++k) {
                    out[count + k] = bytes[i + k];
                }
                count += 8;
                i += 8;
            }
            if (i >= size) {
                break;
            }
        }
        const uint8_t b = bytes[i];
        if (pending > 0) {
            if (b >= 0x80 && b <= 0xBF) {
                value = (value << 6) | (b & 0x3F);
                if (--pending == 0) {
                    if (value < smallest || value > 0x10FFFF) {
                        out[count++] = Utf8FaultCharacter;
                    } else if (value >= 0x10000) {
                        out[count++] = static_cast<char16_t>(((value - 0x10000) >> 10) + 0xD800);
                        out[count++] = static_cast<char16_t>((value & 0x3FF) + 0xDC00);
                    } else if (value != 0xFEFF) {
                        out[count++] = static_cast<char16_t>(value);
                    }
                }
                continue;
            }
            // A sequence broken off: the fault, then the byte starts afresh.
            out[count++] = Utf8FaultCharacter;
            pending = 0;
        }
        if (b == 0) {
            break;  // a zero byte ends the text
        }
        if (b < 0x80) {
            out[count++] = b;
        } else if (b >= 0xC0 && b <= 0xDF) {
            value = b & 0x1F;
            smallest = 0x80;
            pending = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            value = b & 0x0F;
            smallest = 0x800;
            pending = 2;
        } else if (b >= 0xF0 && b <= 0xF7) {
            value = b & 0x07;
            smallest = 0x10000;
            pending = 3;
        } else {
            out[count++] = Utf8FaultCharacter;
        }
    }
    if (pending > 0) {
        out[count++] = Utf8FaultCharacter;
    }
    return true;
}

// One window of bytes from i copied out widened: thirty-two at once, near the end sixteen or
// eight (count never passes i, so all of them fit). True when the window was all plain ASCII
// (i and count moved past it); otherwise i and count moved to its first byte of 0x80 or more or
// zero, or, with fewer than eight bytes left, stayed.
//
// In text with a character beyond ASCII every dozen bytes or so, thirty-two bytes nearly always
// hold one, so the branch on a plain window is rarely mispredicted, where sixteen are plain too
// often for it to be foreseen.
[[gnu::always_inline]] inline bool CopyPlainWindow(const uint8_t* bytes, int64_t size, int64_t& i, char16_t* out,
                                                   int32_t& count) noexcept
{
    constexpr uint64_t high = 0x8080808080808080ull;
    constexpr uint64_t ones = 0x0101010101010101ull;
    int32_t skip = 0;
    if (i + 32 <= size) {
        const ByteLanes::Bytes v = ByteLanes::LoadBytes(bytes + i);
        const ByteLanes::Bytes w = ByteLanes::LoadBytes(bytes + i + 16);
        ByteLanes::StoreWidened(out + count, v);
        ByteLanes::StoreWidened(out + count + 16, w);
        const uint32_t stops = StopBits(v) | (StopBits(w) << 16);
        if (stops == 0) {
            i += 32;
            count += 32;
            return true;
        }
        skip = std::countr_zero(stops);
    } else if (i + 16 <= size) {
        const ByteLanes::Bytes v = ByteLanes::LoadBytes(bytes + i);
        ByteLanes::StoreWidened(out + count, v);
        const uint32_t stops = StopBits(v);
        if (stops == 0) {
            i += 16;
            count += 16;
            return true;
        }
        skip = std::countr_zero(stops);
    } else if (i + 8 <= size) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        // Bytes of 0x80 or more and zero bytes; the lowest flagged byte is exact.
        const uint64_t stop = (word & high) | ((word - ones) & ~word & high);
        // Every unit goes out at once; those from the first flagged byte on are written again.
        const uint8_t* in = bytes + i;
        char16_t* to = out + count;
        to[0] = in[0];
        to[1] = in[1];
        to[2] = in[2];
        to[3] = in[3];
        to[4] = in[4];
        to[5] = in[5];
        to[6] = in[6];
        to[7] = in[7];
        if (stop == 0) {
            i += 8;
            count += 8;
            return true;
        }
        skip = std::countr_zero(stop) >> 3;
    }
    i += skip;
    count += skip;
    return false;
}

// The well-formed sequence of two, three or four bytes led by b at i decoded (a byte-order mark,
// an overlong form or a value beyond U+10FFFF is not taken; nor a sequence cut short by the end).
// True when it was taken.
[[gnu::always_inline]] inline bool TakeSequence(uint32_t b, const uint8_t* bytes, int64_t size, int64_t& i,
                                                char16_t* out, int32_t& count) noexcept
{
    if (b >= 0xC2 && b <= 0xDF) {
        if (i + 1 < size && IsContinuation(bytes[i + 1])) {
            out[count++] = static_cast<char16_t>(((b & 0x1F) << 6) | (bytes[i + 1] & 0x3Fu));
            i += 2;
            return true;
        }
    } else if (b >= 0xE0 && b <= 0xEF) {
        if (i + 2 < size && IsContinuation(bytes[i + 1]) && IsContinuation(bytes[i + 2])) {
            const uint32_t value = ((b & 0x0F) << 12) | ((bytes[i + 1] & 0x3Fu) << 6) | (bytes[i + 2] & 0x3Fu);
            if (value >= 0x800 && value != 0xFEFF) {
                out[count++] = static_cast<char16_t>(value);
                i += 3;
                return true;
            }
        }
    } else if (b >= 0xF0 && b <= 0xF4) {
        if (i + 3 < size && IsContinuation(bytes[i + 1]) && IsContinuation(bytes[i + 2]) &&
            IsContinuation(bytes[i + 3])) {
            const uint32_t value = ((b & 0x07) << 18) | ((bytes[i + 1] & 0x3Fu) << 12) | ((bytes[i + 2] & 0x3Fu) << 6) |
                                   (bytes[i + 3] & 0x3Fu);
            if (value >= 0x10000 && value <= 0x10FFFF) {
                out[count++] = static_cast<char16_t>(((value - 0x10000) >> 10) + 0xD800);
                out[count++] = static_cast<char16_t>((value & 0x3FF) + 0xDC00);
                i += 4;
                return true;
            }
        }
    }
    return false;
}

// Decodes from the sequence boundary i (count units written so far; room for size + 1 units in
// all) and returns true when the text has ended. Bounded, it returns at the first boundary from
// limit on instead, or after the general loop's first sequence when the first loop stops early:
// the wide form's stretch of plain decoding where its blocks do not hold.
//
// The first loop takes what nearly all text is: ASCII a window at a time and well-formed
// sequences one at a time, each giving exactly what the general loop (DecodeGeneral) would give
// from a sequence boundary. At the first byte it does not take (a zero, a fault, a byte-order
// mark, a sequence cut short by the end) the general loop goes on from there.
// Its branches are what its speed hangs on in text that mixes ASCII with other characters: the
// widened windows find the first byte to stop at without a branch on where it lies, and the
// window is wide enough for its "all plain" branch to be foreseen.
template <bool Bounded>
bool DecodeScalarFrom(const uint8_t* bytes, int64_t size, int64_t& i, char16_t* out, int32_t& count,
                      int64_t limit) noexcept
{
    for (;;) {
        if (Bounded && i >= limit) {
            return false;
        }
        if (CopyPlainWindow(bytes, size, i, out, count))
            continue;
        if (i >= size)
            return true;
        const uint32_t b = bytes[i];
        if (b < 0x80) {
            if (b == 0)
                return true;  // a zero byte ends the text
            out[count++] = static_cast<char16_t>(b);
            ++i;
            continue;
        }
        if (!TakeSequence(b, bytes, size, i, out, count))
            break;
    }
    return DecodeGeneral<Bounded>(bytes, size, i, out, count);
}

// Decodes bytes[0 .. size) into out (room for size + 1 units) and returns the units written; the
// form for processors without the wide text kernels.
int32_t DecodeUnitsScalar(const uint8_t* bytes, int64_t size, char16_t* out) noexcept
{
    int64_t i = 0;
    int32_t count = 0;
    DecodeScalarFrom<false>(bytes, size, i, out, count, size);
    return count;
}

#if defined(__x86_64__)
// Where a stretch of plain decoding left off.
struct Stretch {
    int64_t i;
    int32_t count;
    bool ended;
};

// DecodeScalarFrom, bounded, out of line: so the wide loop keeps its position in registers.
[[gnu::noinline]] Stretch DecodeStretch(const uint8_t* bytes, int64_t size, int64_t i, char16_t* out, int32_t count,
                                        int64_t limit) noexcept
{
    const bool ended = DecodeScalarFrom<true>(bytes, size, i, out, count, limit);
    return {i, count, ended};
}

#define QUARRIO_WIDE_TEXT                                                                                              \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt,lzcnt")))

// The 16-bit values of the sequences that may start at 32 bytes a (widened), given the bytes one
// and two further on (b, c): ASCII as it is, two and three bytes where the masks say so.
QUARRIO_WIDE_TEXT inline __m512i WideValues(__m512i a, __m512i b, __m512i c, __mmask32 two, __mmask32 three) noexcept
{
    const __m512i low6 = _mm512_set1_epi16(0x3F);
    const __m512i b6 = _mm512_and_si512(b, low6);
    // (a << 6) & 0x7C0 | b6: the five bits of 110xxxxx above the six of 10yyyyyy.
    const __m512i v2 = _mm512_ternarylogic_epi32(_mm512_slli_epi16(a, 6), _mm512_set1_epi16(0x07C0), b6, 0xEA);
    // a << 12 | b6 << 6 | c6: the top of 1110xxxx falls out of the 16-bit lane.
    const __m512i v3 =
        _mm512_ternarylogic_epi32(_mm512_slli_epi16(a, 12), _mm512_slli_epi16(b6, 6), _mm512_and_si512(c, low6), 0xFE);
    return _mm512_mask_mov_epi16(_mm512_mask_mov_epi16(a, two, v2), three, v3);
}

// Half h of v (the all-lanes form of the extraction: g++ warns on the undefined vector inside
// the plain one).
template <int H>
QUARRIO_WIDE_TEXT inline __m256i Half(__m512i v) noexcept
{
    return _mm512_maskz_extracti64x4_epi64(0xFF, v, H);
}

// Lane numbers from 0: loaded from k on, the permutation that gives each lane the byte k further on.
alignas(64) constexpr uint8_t LanePlus[66] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                              17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
                                              34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50,
                                              51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 0,  1};

// Stores the first k of the 32 units (Full: all 32 may be written, they lie inside the room).
template <bool Full>
QUARRIO_WIDE_TEXT inline void StoreUnits(char16_t* to, __m512i units, int k) noexcept
{
    if constexpr (Full) {
        _mm512_storeu_si512(to, units);
    } else {
        _mm512_mask_storeu_epi16(to, _bzhi_u32(~0u, static_cast<uint32_t>(k)), units);
    }
}

// Takes the whole, well-formed sequences of one to three bytes at the start of in[0 .. n)
// (n <= 64), up to the first that asks for more than the plain rules (a zero, a fault, a
// four-byte sequence) or runs past the block, writes their units at out + count and returns the
// bytes taken: 0 when the first sequence is one for the general loop. A byte-order mark is dropped
// here as it is there. Full: in[0 .. 64) lie inside the bytes and out + count has room for 64
// units; otherwise only in[0 .. n) are read and only the units given are written.
template <bool Full>
QUARRIO_WIDE_TEXT inline int WideBlock(const uint8_t* in, int n, char16_t* out, int32_t& count) noexcept
{
    const uint64_t inside = _bzhi_u64(~0ull, static_cast<uint32_t>(n));
    const __m512i v = Full ? _mm512_loadu_si512(in) : _mm512_maskz_loadu_epi8(inside, in);
    const uint64_t highs = _mm512_movepi8_mask(v);
    const uint64_t zeros = _mm512_testn_epi8_mask(v, v) & inside;
    const __m512i a0 = _mm512_cvtepu8_epi16(Half<0>(v));
    if ((highs | zeros) == 0) {
        StoreUnits<Full>(out + count, a0, std::min(n, 32));
        if (Full || n > 32) {
            StoreUnits<Full>(out + count + 32, _mm512_cvtepu8_epi16(Half<1>(v)), n - 32);
        }
        count += n;
        return n;
    }
    const uint64_t conts = _mm512_cmplt_epi8_mask(v, _mm512_set1_epi8(-64));  // 0x80 .. 0xBF
    const uint64_t leads = highs & ~conts;                                    // 0xC0 and above
    const uint64_t fromC2 = _mm512_cmpge_epu8_mask(v, _mm512_set1_epi8(static_cast<char>(0xC2)));
    const uint64_t three = _mm512_cmpge_epu8_mask(v, _mm512_set1_epi8(static_cast<char>(0xE0)));
    const uint64_t fromF0 = _mm512_cmpge_epu8_mask(v, _mm512_set1_epi8(static_cast<char>(0xF0)));
    const uint64_t isE0 = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(0xE0)));
    const uint64_t belowA0 = _mm512_cmplt_epu8_mask(v, _mm512_set1_epi8(static_cast<char>(0xA0)));
    // The continuation bytes must be exactly those the leads ask for; a lead whose bytes are not
    // all there (or lie past the block) stops the block before it, as do the overlong leads C0, C1
    // and E0 below A0, four-byte leads and worse, a zero and a byte past n.
    const uint64_t stops = zeros | ~inside | (leads & ~fromC2) | fromF0 | (leads & ~(conts >> 1)) |
                           (three & ~(conts >> 2)) | (isE0 & (belowA0 >> 1)) | (conts & ~((leads << 1) | (three << 2)));
    const int taken = static_cast<int>(_tzcnt_u64(stops));
    const uint64_t starts = ~conts & _bzhi_u64(~0ull, static_cast<uint32_t>(taken));
    const uint64_t two = leads & ~three;
    const __m512i fefe = _mm512_set1_epi16(static_cast<short>(0xFEFF));

    // The bytes one and two further on, lane by lane (the last lanes' are never used: a lead
    // there stops the block).
    const __m512i next = _mm512_maskz_permutexvar_epi8(~0ull, _mm512_loadu_si512(LanePlus + 1), v);
    const __m512i after = _mm512_maskz_permutexvar_epi8(~0ull, _mm512_loadu_si512(LanePlus + 2), v);
    const __m512i r0 = WideValues(a0, _mm512_cvtepu8_epi16(Half<0>(next)), _mm512_cvtepu8_epi16(Half<0>(after)),
                                  static_cast<__mmask32>(two), static_cast<__mmask32>(three));
    const __mmask32 keep0 = static_cast<__mmask32>(starts) & ~_mm512_cmpeq_epi16_mask(r0, fefe);
    const int k0 = _mm_popcnt_u32(keep0);
    StoreUnits<Full>(out + count, _mm512_maskz_compress_epi16(keep0, r0), k0);
    count += k0;
    if (Full || taken > 32) {
        const __m512i a1 = _mm512_cvtepu8_epi16(Half<1>(v));
        const __m512i r1 = WideValues(a1, _mm512_cvtepu8_epi16(Half<1>(next)), _mm512_cvtepu8_epi16(Half<1>(after)),
                                      static_cast<__mmask32>(two >> 32), static_cast<__mmask32>(three >> 32));
        const __mmask32 keep1 = static_cast<__mmask32>(starts >> 32) & ~_mm512_cmpeq_epi16_mask(r1, fefe);
        const int k1 = _mm_popcnt_u32(keep1);
        StoreUnits<Full>(out + count, _mm512_maskz_compress_epi16(keep1, r1), k1);
        count += k1;
    }
    return taken;
}

// The wide form: 64 bytes a step while the text is well-formed, the plain loops for a stretch
// wherever it is not, then the wide loop again from a boundary. The stretch grows fourfold while
// the blocks between keep stopping early (text dense with four-byte sequences is the plain loops'
// work) and shrinks again after a block taken nearly whole.
QUARRIO_WIDE_TEXT int32_t DecodeUnitsWide(const uint8_t* bytes, int64_t size, char16_t* out) noexcept
{
    int64_t i = 0;
    int32_t count = 0;
    int64_t stretch = 64;
    for (;;) {
        int taken;
        if (i + 64 <= size) {
            // Well-formed text stops a block only before a sequence its last bytes cut, which
            // those two bytes tell: the next block's place is known at once, rather than at the
            // end of the block's own work, and the test that it was right is foreseen.
            const int third = bytes[i + 62] >= 0xE0;  // a three-byte lead two bytes from the end
            const int cut = (third << 1) | ((bytes[i + 63] >= 0xC0) & (third ^ 1));
            taken = WideBlock<true>(bytes + i, 64, out, count);
            if (taken == 64 - cut) [[likely]] {
                i += 64 - cut;
                stretch = 64;
                continue;
            }
        } else if (i < size) {
            taken = WideBlock<false>(bytes + i, static_cast<int>(std::min<int64_t>(size - i, 64)), out, count);
        } else {
            return count;
        }
        if (taken > 0) {
            i += taken;
            if (taken >= 48) {
                stretch = 64;
            }
        } else {
            const Stretch plain = DecodeStretch(bytes, size, i, out, count, i + stretch);
            if (plain.ended) {
                return plain.count;
            }
            i = plain.i;
            count = plain.count;
            stretch = std::min<int64_t>(stretch * 4, 4096);
        }
    }
}

// The 256-bit form: WideBlock's rules on 32 bytes at a time.

// The kept units of half H (lanes 16H to 16H + 15) of a block written at o; the end of them. The
// values are those of the one-byte lanes, of the two-byte leads (given the bytes one further on)
// and of the three-byte leads (given the bytes two further on), whose byte-order marks are left
// out.
template <int H>
QUARRIO_AVX2_TEXT inline char16_t* PutAvx2Half(char16_t* o, __m256i v, __m256i next, __m256i after, __m256i twoLanes,
                                               __m256i threeLanes, uint32_t keep) noexcept
{
    using namespace unitlanes;
    const __m256i low6 = _mm256_set1_epi16(0x3F);
    const __m256i a = WidenHalf<H>(v);
    const __m256i b6 = _mm256_and_si256(WidenHalf<H>(next), low6);
    // The five bits of 110xxxxx above the six of 10yyyyyy.
    const __m256i v2 = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(a, 6), _mm256_set1_epi16(0x07C0)), b6);
    __m256i r = _mm256_blendv_epi8(a, v2, WidenMaskHalf<H>(twoLanes));
    // The top of 1110xxxx falls out of the 16-bit lane.
    const __m256i c6 = _mm256_and_si256(WidenHalf<H>(after), low6);
    const __m256i v3 = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(a, 12), _mm256_slli_epi16(b6, 6)), c6);
    r = _mm256_blendv_epi8(r, v3, WidenMaskHalf<H>(threeLanes));
    // A byte-order mark is dropped, as the plain loops drop it.
    keep &= ~_pext_u32(Bits(_mm256_cmpeq_epi16(r, _mm256_set1_epi16(static_cast<short>(0xFEFF)))), 0x55555555u);
    o = PutKept(o, _mm256_castsi256_si128(r), keep & 0xFF);
    return PutKept(o, _mm256_extracti128_si256(r, 1), (keep >> 8) & 0xFF);
}

// Takes the whole, well-formed sequences of one to three bytes at the start of in[0 .. 32) up to
// the first that asks for more than the plain rules, as WideBlock does, writes their units at
// out + count and returns the bytes taken: 0 when the first sequence is one for the general loop.
// in[0 .. 34) lie inside the bytes, and out + count has room for 32 units.
[[gnu::always_inline]] QUARRIO_AVX2_TEXT inline int Avx2Block(const uint8_t* in, char16_t* out, int32_t& count) noexcept
{
    using namespace unitlanes;
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const __m256i zeroLanes = _mm256_cmpeq_epi8(v, _mm256_setzero_si256());
    const uint32_t highs = Bits(v);
    const uint32_t zeros = Bits(zeroLanes);
    if ((highs | zeros) == 0) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + count), WidenHalf<0>(v));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + count + 16), WidenHalf<1>(v));
        count += 32;
        return 32;
    }
    // Past plain ASCII, one path whether the block holds three-byte sequences or not: in ordinary
    // text that varies from one block to the next (a word of another script, a currency sign),
    // and a mispredicted branch costs more than the work it would save (the three-byte rules
    // give the same units for a block without such leads).
    const __m256i contLanes = _mm256_cmpgt_epi8(_mm256_set1_epi8(-64), v);  // 0x80 .. 0xBF
    const __m256i threeLanes = AtLeast(v, 0xE0);
    const uint32_t conts = Bits(contLanes);
    const uint32_t leads = highs & ~conts;
    const uint32_t three = Bits(threeLanes);
    // Lanes that stop the block whatever their neighbours: a zero and the overlong leads C0, C1.
    // (Every lead of F0 or more is a three-byte lead here, stopped below.)
    const uint32_t alone = zeros | (leads & ~Bits(AtLeast(v, 0xC2)));
    // The continuation bytes must be exactly those the leads ask for; a lead whose bytes are not
    // all there (or lie past the block) stops the block before it.
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 1));
    const uint32_t overlongE0 = Bits(_mm256_and_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(0xE0))),
                                                      _mm256_cmpgt_epi8(_mm256_set1_epi8(-96), next)));
    const uint32_t stops = alone | (leads & ~(conts >> 1)) | (conts & ~((leads << 1) | (three << 2))) |
                           Bits(AtLeast(v, 0xF0)) | (three & ~(conts >> 2)) | overlongE0;
    const int taken = static_cast<int>(_tzcnt_u32(stops));
    if (taken == 0)
        return 0;
    const uint32_t starts = ~conts & _bzhi_u32(~0u, static_cast<uint32_t>(taken));
    // Lanes whose lead starts a two-byte sequence (C0 and C1 stop the block before them).
    const __m256i twoLanes = _mm256_andnot_si256(threeLanes, _mm256_andnot_si256(contLanes, v));
    const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2));
    char16_t* o = out + count;
    o = PutAvx2Half<0>(o, v, next, after, twoLanes, threeLanes, starts);
    if (taken > 16)
        o = PutAvx2Half<1>(o, v, next, after, twoLanes, threeLanes, starts >> 16);
    count = static_cast<int32_t>(o - out);
    return taken;
}

// The last n bytes of a text (fewer than 34) when they are plain ASCII without a zero: their
// units written at out + count (room for n + 1 units) and true; false, with nothing written,
// for the plain loops. Two overlapping loads of 16 (or 8) bytes cover them.
QUARRIO_AVX2_TEXT inline bool Avx2Tail(const uint8_t* in, int64_t n, char16_t* out, int32_t& count) noexcept
{
    char16_t* o = out + count;
    if (n >= 16) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - 16));
        const __m128i zero = _mm_setzero_si128();
        const __m128i both = _mm_or_si128(_mm_cmpeq_epi8(first, zero), _mm_cmpeq_epi8(last, zero));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(first, last), both)) != 0 || n > 32)
            return false;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_cvtepu8_epi16(first));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + n - 16), _mm256_cvtepu8_epi16(last));
    } else if (n >= 8) {
        uint64_t first;
        uint64_t last;
        std::memcpy(&first, in, 8);
        std::memcpy(&last, in + n - 8, 8);
        constexpr uint64_t high = 0x8080808080808080ull;
        constexpr uint64_t ones = 0x0101010101010101ull;
        if (((first | last) & high) != 0 || ((first - ones) & ~first & high) != 0 ||
            ((last - ones) & ~last & high) != 0)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                         _mm_cvtepu8_epi16(_mm_cvtsi64_si128(static_cast<int64_t>(first))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + n - 8),
                         _mm_cvtepu8_epi16(_mm_cvtsi64_si128(static_cast<int64_t>(last))));
    } else {
        return false;
    }
    count += static_cast<int32_t>(n);
    return true;
}

// 32 bytes a step while the text is well-formed and 34 bytes remain, the plain loops for a
// stretch wherever it is not (growing fourfold while the blocks between keep stopping early),
// and the plain loops for the last bytes.
QUARRIO_AVX2_TEXT int32_t DecodeUnitsAvx2(const uint8_t* bytes, int64_t size, char16_t* out) noexcept
{
    int64_t i = 0;
    int32_t count = 0;
    int64_t stretch = 32;
    for (;;) {
        if (i + 34 > size) {
            if (Avx2Tail(bytes + i, size - i, out, count))
                return count;
            if (i < size) {
                // The block's rules on a copy padded with zeros, which stop it at the end; its
                // units go through a local area too, since a block may write 32 of them.
                alignas(32) uint8_t padded[64] = {};
                alignas(32) char16_t units[32];
                std::memcpy(padded, bytes + i, static_cast<size_t>(size - i));
                int32_t put = 0;
                const int taken = Avx2Block(padded, units, put);
                std::memcpy(out + count, units, sizeof(char16_t) * static_cast<size_t>(put));
                count += put;
                i += taken;
                if (i >= size)
                    return count;
            }
            // (Every call into the plain loops is preceded by clearing the upper halves of the
            // registers: the compilers leave them as they are before a call from a function
            // compiled for AVX2, and plain SSE code that meets them costs hundreds of cycles.)
            _mm256_zeroupper();
            DecodeScalarFrom<false>(bytes, size, i, out, count, size);
            return count;
        }
        // Well-formed text stops a block only before a sequence its last bytes cut, which those
        // two bytes tell: the next block's place is known at once, rather than at the end of the
        // block's own work, and the test that it was right is foreseen.
        const int third = bytes[i + 30] >= 0xE0;  // a three-byte lead two bytes from the end
        const int cut = (third << 1) | ((bytes[i + 31] >= 0xC0) & (third ^ 1));
        const int taken = Avx2Block(bytes + i, out, count);
        if (taken == 32 - cut) [[likely]] {
            i += 32 - cut;
            stretch = 32;
            continue;
        }
        if (taken > 0) {
            i += taken;
            if (taken >= 24)
                stretch = 32;
            continue;
        }
        _mm256_zeroupper();
        const Stretch plain = DecodeStretch(bytes, size, i, out, count, i + stretch);
        stretch = std::min<int64_t>(stretch * 4, 4096);
        if (plain.ended)
            return plain.count;
        i = plain.i;
        count = plain.count;
    }
}
#endif

// Decodes bytes[0 .. size) into out (room for size + 1 units) and returns the units written.
// Every store lies inside out[0 .. size] (count never passes i); units past the count may be
// overwritten.
int32_t DecodeUnits(const uint8_t* bytes, int64_t size, char16_t* out) noexcept
{
#if defined(__x86_64__)
    if (HasWideTextKernels()) {
        return DecodeUnitsWide(bytes, size, out);
    }
    if (HasAvx2TextKernels()) {
        return DecodeUnitsAvx2(bytes, size, out);
    }
#endif
    return DecodeUnitsScalar(bytes, size, out);
}

template <class Text>
void DecodeInto(Text& text, const uint8_t* bytes, int64_t size)
{
    if (bytes == nullptr || size <= 0) {
        return;
    }
    // One character per byte at most, and one more for a sequence cut short at the end.
    const int64_t most = size + 1;
    if (most > MaximumDecodedLength) {
        ThrowException("The text is too long to be held in a string.");
    }
    text.Reserve(static_cast<int32_t>(most));
    char16_t* out = text.GetWritableChars();
    // A new block is rarely in the cache: its first lines are asked for at once rather than one
    // miss after the other as the decoding reaches them (a short text is written at once anyway).
    if (most > 32) {
        const int64_t prefetched = std::min<int64_t>(most, 2048) * 2;
        for (int64_t k = 0; k < prefetched; k += 64)
            __builtin_prefetch(reinterpret_cast<char*>(out) + k, 1);
    }
    text.SetLength(DecodeUnits(bytes, size, out));
}

}  // namespace

int32_t DecodeUTF8Units(const uint8_t* bytes, int64_t size, char16_t* out) noexcept
{
    if (bytes == nullptr || size <= 0) {
        return 0;
    }
    return DecodeUnits(bytes, size, out);
}

YString DecodeUTF8(const uint8_t* bytes, int64_t size)
{
    YString text;
    DecodeInto(text, bytes, size);
    return text;
}

YShortString DecodeUTF8Short(const uint8_t* bytes, int64_t size)
{
    YShortString text;
    DecodeInto(text, bytes, size);
    return text;
}

void DecodeUTF8Into(YShortString& emptyText, const uint8_t* bytes, int64_t size)
{
    DecodeInto(emptyText, bytes, size);
}

YString DecodeUTF8(const YBuffer& bytes)
{
    return DecodeUTF8(bytes.GetData(), bytes.GetSize());
}

YString DecodeUTF8(std::string_view bytes)
{
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()));
}

namespace {

// Encodes count units (widened when they are bytes) into out, which has room for three bytes
// per unit; returns the bytes written.
template <class Unit>
int64_t EncodeUnits(const Unit* units, int64_t count, uint8_t* out)
{
    uint8_t* p = out;
    uint32_t high = 0;  // a high surrogate held back, or 0
    for (int64_t i = 0; i < count; ++i) {
        uint32_t c;
        if constexpr (sizeof(Unit) == 1) {
            c = static_cast<unsigned char>(units[i]);
        } else {
            c = units[i];
        }
        uint32_t code;
        if (c >= 0xD800 && c <= 0xDBFF) {
            high = c;  // an earlier high surrogate without its low one is dropped
            continue;
        }
        if (c >= 0xDC00 && c <= 0xDFFF) {
            if (high == 0) {
                continue;  // a low surrogate on its own is dropped
            }
            code = 0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00);
        } else {
            code = c;
        }
        high = 0;
        if (code < 0x80) {
            *p++ = static_cast<uint8_t>(code);
        } else if (code < 0x800) {
            *p++ = static_cast<uint8_t>(0xC0 | (code >> 6));
            *p++ = static_cast<uint8_t>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            *p++ = static_cast<uint8_t>(0xE0 | (code >> 12));
            *p++ = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
            *p++ = static_cast<uint8_t>(0x80 | (code & 0x3F));
        } else {
            *p++ = static_cast<uint8_t>(0xF0 | (code >> 18));
            *p++ = static_cast<uint8_t>(0x80 | ((code >> 12) & 0x3F));
            *p++ = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
            *p++ = static_cast<uint8_t>(0x80 | (code & 0x3F));
        }
    }
    return p - out;
}

}  // namespace

YBuffer EncodeUTF8(const YString& text, bool zeroTerminate)
{
    // A surrogate pair (two units) takes four bytes, every other unit at most three.
    YBuffer buffer(static_cast<int64_t>(text.Length()) * 3 + 1);
    int64_t written = text.Visit([&buffer](auto* p, int32_t n) { return EncodeUnits(p, n, buffer.GetData()); });
    if (zeroTerminate) {
        buffer.GetData()[written++] = 0;
    }
    buffer.Resize(written);
    return buffer;
}

std::string EncodeUTF8ToStdString(const YString& text)
{
    std::string out;
    text.Visit([&out](auto* p, int32_t n) {
        out.resize(static_cast<size_t>(n) * 3);
        int64_t written = EncodeUnits(p, n, reinterpret_cast<uint8_t*>(out.data()));
        out.resize(static_cast<size_t>(written));
    });
    return out;
}

void AppendUTF8(std::string& out, const char16_t* units, int64_t count)
{
    if (units == nullptr || count <= 0) {
        return;
    }
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(count) * 3);
    int64_t written = EncodeUnits(units, count, reinterpret_cast<uint8_t*>(out.data() + start));
    out.resize(start + static_cast<size_t>(written));
}
