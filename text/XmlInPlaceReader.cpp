#include "text/XmlInPlaceReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/ByteLanes.h"
#include "core/ProcessorInfo.h"
#include "core/UnitLanes256.h"
#include "core/YException.h"
#include "core/YShortString.h"
#include "text/Codecs.h"
#include "text/XmlEscape.h"
#include "text/XmlReader.h"
#include "text/XmlReaderShared.h"
#include "text/YElement.h"

// A document that lies whole in memory is read straight from its bytes: the line scan, the blank
// collapsing and the decoding to 16-bit text are one pass (sixteen bytes at a time, see TextBlock,
// or 64 with the 512-bit instructions, see TakeTextWide), and every name, value and text goes
// into its string at once (element names straight into the element, texts and attribute values
// straight into their new values, attribute keys copied from the last ones of the same bytes).
// The builder's results are exactly those of the calls that the markup engine would make. The
// reading covers what the system's own writer and ordinary UTF-8 documents hold; at the first
// thing it does not (a byte sequence that the line reading would repair, a lone carriage
// return, a byte-order mark after the first bytes, another encoding, "<!" items, unquoted values,
// any error at all) it gives up, and the document is read again by the tokenizer and the engine,
// which then give the one true result or message.

namespace {

// How the in-place reading sees a byte: 0 blank (code 32 or less), 1 special, 2 plain word
// character, 3 a byte of 0x80 or more.
struct InPlaceClasses {
    uint8_t kind[256] = {};
    // Bytes that leave the branch-free path of the text scan: 0x80 or more, and carriage return.
    uint8_t textStop[256] = {};
    constexpr InPlaceClasses()
    {
        for (int b = 33; b < 128; ++b)
            kind[b] = 2;
        for (int b : {'!', '"', '/', '<', '=', '>'})
            kind[b] = 1;
        for (int b = 128; b < 256; ++b) {
            kind[b] = 3;
            textStop[b] = 1;
        }
        textStop[static_cast<unsigned char>('\r')] = 1;
    }
};
constexpr InPlaceClasses inPlace;

// For each place 0 to 16: the unit lanes from that place on (0xFFFF), as two halves.
struct LanesFromPlace {
    alignas(16) uint16_t lower[17][8];
    alignas(16) uint16_t upper[17][8];
    constexpr LanesFromPlace() : lower{}, upper{}
    {
        for (int place = 0; place <= 16; ++place) {
            for (int lane = 0; lane < 8; ++lane) {
                lower[place][lane] = lane >= place ? 0xFFFF : 0;
                upper[place][lane] = lane + 8 >= place ? 0xFFFF : 0;
            }
        }
    }
};
constexpr LanesFromPlace fromPlace;

// Up to sixteen bytes of character data turned into units in one step: ASCII, blanks (a run
// collapsed into one space; a carriage return only before a line feed), and the two- and
// three-byte sequences that need no test beyond their continuation bytes (leads C2 to DF and
// E1 to EE), decoded in their lanes; their continuation lanes and the collapsed blanks are left
// out when the units are put. A sequence begun in the sixteen may end in the two bytes after
// them. Anything else (other sequences, faults, a lone carriage return) makes Take decline, and
// the bytes go one at a time.
struct TextBlock {
    // Eight 16-bit units; the sixteen lanes are two of them. (The compilers turn the shuffles
    // written here, each with one zero operand, into single shifts of the register.)
    typedef uint16_t Units __attribute__((vector_size(16)));
    Units lower;              // the units of lanes 0 to 7 (of a continuation lane: any)
    Units upper;              // of lanes 8 to 15
    uint32_t keep = 0;        // the lanes put
    uint32_t lanes = 0;       // the lanes taken (all sixteen, or those before stop)
    int32_t limit = 0;        // their number
    int32_t consumed = 0;     // bytes taken
    uint32_t ampersands = 0;  // lanes holding '&'
    bool lastBlank = false;   // the last byte taken is a blank

    // Each byte shifted by N bits (the bits shifted out of a byte do not reach its neighbour).
    template <int N>
    static ByteLanes::Bytes ShiftLeft(ByteLanes::Bytes v) noexcept
    {
        return reinterpret_cast<ByteLanes::Bytes>(reinterpret_cast<Units>(v) << N) & static_cast<uint8_t>(0xFF << N);
    }
    template <int N>
    static ByteLanes::Bytes ShiftRight(ByteLanes::Bytes v) noexcept
    {
        return reinterpret_cast<ByteLanes::Bytes>(reinterpret_cast<Units>(v) >> N) & static_cast<uint8_t>(0xFF >> N);
    }

    // The bytes from q up to stop (at most sixteen and their sequences' ends), after a blank
    // when previousBlank. The 18 bytes from q must lie in the buffer.
    bool Take(const uint8_t* q, const uint8_t* stop, bool previousBlank) noexcept
    {
        using L = ByteLanes;
        const L::Bytes v0 = L::LoadBytes(q);
        const L::Bytes v1 = L::LoadBytes(q + 1);
        const L::Bytes v2 = L::LoadBytes(q + 2);
        limit = stop - q >= 16 ? 16 : static_cast<int32_t>(stop - q);
        lanes = (1u << limit) - 1;
        const L::Bytes lead2Lanes = L::AtMost(v0 - 0xC2, 0xDF - 0xC2);
        const L::Bytes lead3Lanes = L::AtMost(v0 - 0xE1, 0xEE - 0xE1);
        const L::Bytes blankLanes = L::AtMost(v0, 32);
        const L::Bytes contLanes = L::Equal(v0 & 0xC0, 0x80);
        const uint32_t lead2 = ByteLanes::Bits(lead2Lanes) & lanes;
        const uint32_t lead3 = ByteLanes::Bits(lead3Lanes) & lanes;
        const uint32_t high = ByteLanes::Bits(v0) & lanes;
        const uint32_t cont = ByteLanes::Bits(contLanes);
        // Continuation bytes at the 18 positions, and where the leads want them.
        const uint32_t contAll = cont | (ByteLanes::Bits(L::Equal(v2 & 0xC0, 0x80)) >> 14) << 16;
        const uint32_t expected = ((lead2 | lead3) << 1) | (lead3 << 2);
        const uint32_t blank = ByteLanes::Bits(blankLanes) & lanes;
        const uint32_t lone = ByteLanes::Bits(L::Equal(v0, '\r')) & lanes & ~ByteLanes::Bits(L::Equal(v1, '\n'));
        if (((high & ~(lead2 | lead3 | cont)) | (expected & ~contAll) | (cont & lanes & ~expected) | lone) != 0)
            return false;
        // The low and the high byte of each lane's unit, made in the byte lanes and interleaved.
        const L::Bytes plain = (v0 & ~blankLanes) | (blankLanes & 32);
        const L::Bytes low2 = ShiftLeft<6>(v0) | (v1 & 0x3F);                  // ((b0 & 3) << 6) | (b1 & 0x3F)
        const L::Bytes low3 = ShiftLeft<6>(v1) | (v2 & 0x3F);                  // ((b1 & 3) << 6) | (b2 & 0x3F)
        const L::Bytes high2 = ShiftRight<2>(v0) & 0x07;                       // (b0 & 0x1F) >> 2
        const L::Bytes high3 = ShiftLeft<4>(v0) | (ShiftRight<2>(v1) & 0x0F);  // (b0 & 0xF) << 4 | (b1 & 0x3F) >> 2
        const L::Bytes lowBytes = (plain & ~(lead2Lanes | lead3Lanes)) | (low2 & lead2Lanes) | (low3 & lead3Lanes);
        const L::Bytes highBytes = (high2 & lead2Lanes) | (high3 & lead3Lanes);
        lower = reinterpret_cast<Units>(
            __builtin_shufflevector(lowBytes, highBytes, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
        upper = reinterpret_cast<Units>(
            __builtin_shufflevector(lowBytes, highBytes, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
        // Kept: in the sixteen (and before stop), not a continuation byte, not a blank after a blank.
        keep = lanes & ~cont & ~(blank & ((blank << 1) | (previousBlank ? 1u : 0u)));
        // (No population count: the baseline has no instruction for it.)
        consumed = limit + static_cast<int32_t>(((expected >> 16) & 1) + (expected >> 17));
        lastBlank = ((blank >> (limit - 1)) & 1) != 0;
        ampersands = ByteLanes::Bits(L::Equal(v0, '&')) & lanes;
        return true;
    }

    static constexpr uint32_t ClearLowest(uint32_t bits) noexcept { return bits & (bits - 1); }

    // The units of all sixteen lanes less at most Steps left out, written at o (sixteen units):
    // after the j-th lane left out, every unit moves down by j lanes.
    template <int Steps>
    char16_t* PutShifted(char16_t* o, uint32_t removed) const noexcept
    {
        Units out0 = lower;
        Units out1 = upper;
        uint32_t rest = removed;
        int32_t count = 16;
        [&]<int... J>(std::integer_sequence<int, J...>)
        {
            (Step<J + 1>(out0, out1, rest, count), ...);
        }
        (std::make_integer_sequence<int, Steps>{});
        std::memcpy(o, &out0, sizeof out0);
        std::memcpy(o + 8, &out1, sizeof out1);
        return o + count;
    }

    // The j-th lane left out (if any): output lanes from its place on take the lanes j further.
    template <int J>
    void Step(Units& out0, Units& out1, uint32_t& rest, int32_t& count) const noexcept
    {
        const Units z = {};
        // The place in the output of the j-th lane left out; 16 (none) when there are fewer.
        const auto place = static_cast<int8_t>(std::countr_zero(rest | (0x10000u << (J - 1))) - (J - 1));
        count -= rest != 0;
        rest = ClearLowest(rest);
        const Units lower1 = __builtin_shufflevector(lower, z, J, J + 1, J + 2, J + 3, J + 4, J + 5, J + 6, J + 7) |
                             __builtin_shufflevector(z, upper, Low<J>(0), Low<J>(1), Low<J>(2), Low<J>(3), Low<J>(4),
                                                     Low<J>(5), Low<J>(6), Low<J>(7));
        const Units upper1 = __builtin_shufflevector(upper, z, J, J + 1, J + 2, J + 3, J + 4, J + 5, J + 6, J + 7);
        Units from0;
        Units from1;
        std::memcpy(&from0, fromPlace.lower[place], sizeof from0);
        std::memcpy(&from1, fromPlace.upper[place], sizeof from1);
        out0 = (out0 & ~from0) | (lower1 & from0);
        out1 = (out1 & ~from1) | (upper1 & from1);
    }
    // The shuffle index of lane k of the upper half's units moved down into the lower half by J
    // lanes (a zero lane before them).
    template <int J>
    static constexpr int Low(int k) noexcept
    {
        return k < 8 - J ? k : 8 + k - (8 - J);
    }

    // Writes the kept units at o, and may write any unit up to o + 16 when all sixteen lanes
    // were taken, else up to o + the lanes taken; the end of what was put.
    char16_t* Put(char16_t* o) const noexcept
    {
        using L = ByteLanes;
        const uint32_t removed = lanes & ~keep;
        if (limit == 16) {
            // All sixteen taken and at most four left out (nearly always): moved in registers.
            // (Before stop only the places up to the count are written, below.)
            const uint32_t third = ClearLowest(ClearLowest(removed));
            if (third == 0)
                return PutShifted<2>(o, removed);
            if (ClearLowest(ClearLowest(third)) == 0)
                return PutShifted<4>(o, removed);
        }
        // Each lane's place is the number of kept lanes before it (a prefix sum over the lanes);
        // a lane left out is written where the next kept one then goes.
        uint64_t spread[2];
        for (int half = 0; half < 2; ++half) {
            // Bit k of the half's eight bits to byte k (1 or 0).
            const uint64_t bits = ((keep >> (8 * half)) & 0xFF) * 0x0101010101010101ull & 0x8040201008040201ull;
            spread[half] = ((bits + 0x7F7F7F7F7F7F7F7Full) | bits) >> 7 & 0x0101010101010101ull;
        }
        L::Bytes kept;
        std::memcpy(&kept, spread, sizeof kept);
        const L::Bytes zero = {};
        L::Bytes sum =
            kept + __builtin_shufflevector(zero, kept, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30);
        sum += __builtin_shufflevector(zero, sum, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29);
        sum += __builtin_shufflevector(zero, sum, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27);
        sum += __builtin_shufflevector(zero, sum, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23);
        uint8_t place[16];
        const L::Bytes before = sum - kept;
        std::memcpy(place, &before, sizeof place);
        char16_t unit[16];
        std::memcpy(unit, &lower, sizeof lower);
        std::memcpy(unit + 8, &upper, sizeof upper);
        [&]<std::size_t... I>(std::index_sequence<I...>)
        {
            ((o[place[I]] = unit[I]), ...);
        }
        (std::make_index_sequence<16>{});
        return o + sum[15];
    }
};

#if defined(__x86_64__)
#define XML_WIDE_KERNEL                                                                                                \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt,lzcnt")))

// Byte indexes for the 512-bit permutes: each lane's own, and the interleaving of the low and
// the high bytes of 64 units (the first 32 units from the first half of each, then the rest).
struct WideIndexes {
    alignas(64) uint8_t self[64];
    alignas(64) uint8_t lowUnits[64];
    alignas(64) uint8_t highUnits[64];
    constexpr WideIndexes() : self{}, lowUnits{}, highUnits{}
    {
        for (int i = 0; i < 64; ++i)
            self[i] = static_cast<uint8_t>(i);
        for (int k = 0; k < 32; ++k) {
            lowUnits[2 * k] = static_cast<uint8_t>(k);
            lowUnits[2 * k + 1] = static_cast<uint8_t>(64 + k);
            highUnits[2 * k] = static_cast<uint8_t>(32 + k);
            highUnits[2 * k + 1] = static_cast<uint8_t>(96 + k);
        }
    }
};
constexpr WideIndexes wideIndexes;

XML_WIDE_KERNEL inline __m512i LoadIndexes(const uint8_t (&indexes)[64]) noexcept
{
    return _mm512_load_si512(static_cast<const void*>(indexes));
}

// The halves of a register, and a byte permute, written so that g++ sees no undefined source
// operand (its intrinsics for these take one and warn about it).
typedef long long WideQuads __attribute__((vector_size(64)));
XML_WIDE_KERNEL inline __m256i LowHalf(__m512i v) noexcept
{
    const WideQuads q = reinterpret_cast<WideQuads>(v);
    return reinterpret_cast<__m256i>(__builtin_shufflevector(q, q, 0, 1, 2, 3));
}
XML_WIDE_KERNEL inline __m256i HighHalf(__m512i v) noexcept
{
    const WideQuads q = reinterpret_cast<WideQuads>(v);
    return reinterpret_cast<__m256i>(__builtin_shufflevector(q, q, 4, 5, 6, 7));
}
XML_WIDE_KERNEL inline __m512i PermuteBytes(__m512i indexes, __m512i v) noexcept
{
    return _mm512_maskz_permutexvar_epi8(~__mmask64(0), indexes, v);
}

// The character data from q towards stop, 64 bytes a step, as the one-byte loop of ReadText
// takes it: ASCII, blanks (a run collapsed into one space, put at its first blank; a carriage
// return only before a line feed) and the two- and three-byte sequences with leads C2 to DF and
// E1 to EE. Each step takes its bytes up to the first it cannot judge alone (anything else, or a
// sequence that runs past the step's bytes); the return is where a step took nothing (stop when
// all was taken), for the one-byte loop to take one character there. Units go to out (advanced),
// never past the units of the bytes taken.
XML_WIDE_KERNEL const uint8_t* TakeTextWide(const uint8_t* q, const uint8_t* const stop, char16_t*& out,
                                            bool& previousBlank, bool& ampersand) noexcept
{
    const __m512i self = LoadIndexes(wideIndexes.self);
    const __m512i next1 = _mm512_add_epi8(self, _mm512_set1_epi8(1));
    const __m512i next2 = _mm512_add_epi8(self, _mm512_set1_epi8(2));
    const __m512i space = _mm512_set1_epi8(32);
    char16_t* o = out;
    uint64_t blankBefore = previousBlank ? 1 : 0;
    uint64_t ampersands = 0;
    while (q < stop) {
        const int64_t left = stop - q;
        const uint64_t valid = left >= 64 ? ~uint64_t(0) : _bzhi_u64(~uint64_t(0), static_cast<uint32_t>(left));
        const __m512i v = left >= 64 ? _mm512_loadu_si512(q) : _mm512_maskz_loadu_epi8(valid, q);
        const uint64_t high = _mm512_movepi8_mask(v);
        const uint64_t blank = _mm512_mask_cmple_epu8_mask(valid, v, space);
        uint64_t cont = 0;
        uint64_t lead2 = 0;
        uint64_t lead3 = 0;
        uint64_t bad = 0;
        if (high != 0) {
            cont = _mm512_cmpeq_epi8_mask(_mm512_and_si512(v, _mm512_set1_epi8(static_cast<char>(0xC0))),
                                          _mm512_set1_epi8(static_cast<char>(0x80)));
            lead2 = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8(static_cast<char>(0xC2))),
                                           _mm512_set1_epi8(0xDF - 0xC2 + 1));
            lead3 = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8(static_cast<char>(0xE1))),
                                           _mm512_set1_epi8(0xEE - 0xE1 + 1));
            // Flagged at the lead (or the lone byte), so that what comes before is whole.
            bad = (high & ~(cont | lead2 | lead3)) | (lead2 & ~(cont >> 1)) | (lead3 & ~(cont >> 1 & cont >> 2)) |
                  (cont & ~(((lead2 | lead3) << 1) | (lead3 << 2)));
        }
        const uint64_t cr = _mm512_mask_cmpeq_epi8_mask(blank, v, _mm512_set1_epi8('\r'));
        if (cr != 0)
            bad |= cr & ~(_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\n')) >> 1);
        uint64_t taken = valid;
        int64_t n = left >= 64 ? 64 : left;
        if (bad != 0) {
            const int64_t first = static_cast<int64_t>(_tzcnt_u64(bad));
            if (first < n) {
                if (first == 0)
                    break;
                n = first;
                taken = _bzhi_u64(~uint64_t(0), static_cast<uint32_t>(n));
            }
        }
        const uint64_t keep = taken & ~cont & ~(blank & ((blank << 1) | blankBefore));
        blankBefore = (blank >> (n - 1)) & 1;
        ampersands |= _mm512_mask_cmpeq_epi8_mask(taken, v, _mm512_set1_epi8('&'));
        const __m512i plain = _mm512_mask_mov_epi8(v, blank, space);
        const int count = static_cast<int>(_mm_popcnt_u64(keep));
        __m512i units0;
        __m512i units1;
        if ((high & taken) == 0) {
            const __m512i kept = _mm512_maskz_compress_epi8(keep, plain);
            units0 = _mm512_cvtepu8_epi16(LowHalf(kept));
            units1 = _mm512_cvtepu8_epi16(HighHalf(kept));
        } else {
            // The low and the high byte of each lead's unit, made in its lane from the bytes one
            // and two further on (the 16-bit shifts' spill into the neighbour byte is masked off).
            const __m512i v1 = PermuteBytes(next1, v);
            const __m512i v2 = PermuteBytes(next2, v);
            const __m512i low6 = _mm512_set1_epi8(0x3F);
            const __m512i top2 = _mm512_set1_epi8(static_cast<char>(0xC0));
            // ((b0 & 3) << 6) | (b1 & 0x3F), and ((b1 & 3) << 6) | (b2 & 0x3F)
            // (0xEA: a & b | c)
            const __m512i low2 =
                _mm512_ternarylogic_epi32(_mm512_slli_epi16(v, 6), top2, _mm512_and_si512(v1, low6), 0xEA);
            const __m512i low3 =
                _mm512_ternarylogic_epi32(_mm512_slli_epi16(v1, 6), top2, _mm512_and_si512(v2, low6), 0xEA);
            // (b0 & 0x1F) >> 2, and ((b0 & 0x0F) << 4) | ((b1 & 0x3F) >> 2)
            const __m512i high2 = _mm512_and_si512(_mm512_srli_epi16(v, 2), _mm512_set1_epi8(0x07));
            const __m512i high3 =
                _mm512_ternarylogic_epi32(_mm512_slli_epi16(v, 4), _mm512_set1_epi8(static_cast<char>(0xF0)),
                                          _mm512_and_si512(_mm512_srli_epi16(v1, 2), _mm512_set1_epi8(0x0F)), 0xEA);
            const __m512i lowBytes = _mm512_mask_mov_epi8(_mm512_mask_mov_epi8(plain, lead2, low2), lead3, low3);
            const __m512i highBytes = _mm512_mask_mov_epi8(_mm512_maskz_mov_epi8(lead2, high2), lead3, high3);
            const __m512i lows = _mm512_maskz_compress_epi8(keep, lowBytes);
            const __m512i highs = _mm512_maskz_compress_epi8(keep, highBytes);
            units0 = _mm512_permutex2var_epi8(lows, LoadIndexes(wideIndexes.lowUnits), highs);
            units1 = _mm512_permutex2var_epi8(lows, LoadIndexes(wideIndexes.highUnits), highs);
        }
        if (count >= 32) {
            _mm512_storeu_si512(o, units0);
            _mm512_mask_storeu_epi16(o + 32, _bzhi_u32(~0u, static_cast<uint32_t>(count - 32)), units1);
        } else {
            _mm512_mask_storeu_epi16(o, _bzhi_u32(~0u, static_cast<uint32_t>(count)), units0);
        }
        o += count;
        q += n;
    }
    out = o;
    previousBlank = blankBefore != 0;
    ampersand = ampersand || ampersands != 0;
    return q;
}

// The first byte b in [q, end), or null.
XML_WIDE_KERNEL const uint8_t* FindByteWide(const uint8_t* q, const uint8_t* const end, uint8_t b) noexcept
{
    const __m512i wanted = _mm512_set1_epi8(static_cast<char>(b));
    for (; end - q >= 64; q += 64) {
        const uint64_t hits = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(q), wanted);
        if (hits != 0)
            return q + _tzcnt_u64(hits);
    }
    if (q < end) {
        const uint64_t valid = _bzhi_u64(~uint64_t(0), static_cast<uint32_t>(end - q));
        const uint64_t hits = _mm512_mask_cmpeq_epi8_mask(valid, _mm512_maskz_loadu_epi8(valid, q), wanted);
        if (hits != 0)
            return q + _tzcnt_u64(hits);
    }
    return nullptr;
}

// After the opening quote at p: a value that ends within the next 64 bytes and holds only ASCII
// that is copied as it is (nothing of 13 or less, which the one-byte loop looks at) stored into
// value (left untouched when empty); the value's length, or -1 for the one-byte loop.
XML_WIDE_KERNEL int32_t TakeQuotedValueWide(const uint8_t* p, const uint8_t* const end, YShortString& value,
                                            bool& ampersand)
{
    const int64_t left = end - p;
    const uint64_t valid = left >= 64 ? ~uint64_t(0) : _bzhi_u64(~uint64_t(0), static_cast<uint32_t>(left));
    const __m512i v = left >= 64 ? _mm512_loadu_si512(p) : _mm512_maskz_loadu_epi8(valid, p);
    const uint64_t quotes = _mm512_mask_cmpeq_epi8_mask(valid, v, _mm512_set1_epi8('"'));
    if (quotes == 0)
        return -1;
    const uint32_t span = static_cast<uint32_t>(_tzcnt_u64(quotes));
    const uint64_t before = _bzhi_u64(~uint64_t(0), span);
    if (((_mm512_movepi8_mask(v) | _mm512_cmple_epu8_mask(v, _mm512_set1_epi8(13))) & before) != 0)
        return -1;
    if (span == 0)
        return 0;
    ampersand = _mm512_mask_cmpeq_epi8_mask(before, v, _mm512_set1_epi8('&')) != 0;
    value.Reserve(static_cast<int32_t>(span));
    // Reserve made the storage the value's own (a new block need not have its count read back).
    char16_t* o = const_cast<char16_t*>(value.WideChars());
    _mm512_mask_storeu_epi16(o, _bzhi_u32(~0u, std::min(span, 32u)), _mm512_cvtepu8_epi16(LowHalf(v)));
    if (span > 32)
        _mm512_mask_storeu_epi16(o + 32, _bzhi_u32(~0u, span - 32), _mm512_cvtepu8_epi16(HighHalf(v)));
    value.SetLength(static_cast<int32_t>(span));
    return static_cast<int32_t>(span);
}
#endif

#if defined(__x86_64__)
// The character data from q towards stop, 32 bytes a step, by the rules of TakeTextWide (on 32
// lanes; the same units, the same blank runs collapsed, the same bytes left to the one-byte
// loop). A step runs only while 34 bytes remain before end (it loads 32 and the bytes one and two
// further on) and takes its bytes up to stop or up to the first it cannot judge alone; the return
// is where a step took nothing (stop when all was taken), for the block and one-byte loops to go
// on from. Units go to out (advanced); a step of 32 bytes writes up to 32 units from where its
// units begin, a shorter one only its own.
QUARRIO_AVX2_TEXT const uint8_t* TakeTextAvx2(const uint8_t* q, const uint8_t* const stop, const uint8_t* const end,
                                              char16_t*& out, bool& previousBlank, bool& ampersand) noexcept
{
    using namespace unitlanes;
    const __m256i space = _mm256_set1_epi8(32);
    char16_t* o = out;
    uint32_t blankBefore = previousBlank ? 1 : 0;
    uint32_t ampersands = 0;
    // The last step, with fewer than 32 bytes before stop, puts its units into a local area and
    // copies those it kept: its lanes past stop would otherwise be written past the room.
    char16_t last[40];
    while (q < stop && end - q >= 34) {
        const int32_t left = static_cast<int32_t>(std::min<ptrdiff_t>(stop - q, 32));
        char16_t* const put = left == 32 ? o : last;
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
        const uint32_t high = Bits(v);
        const __m256i blankLanes = AtMost(v, 32);
        const uint32_t blank = Bits(blankLanes);
        uint32_t cont = 0;
        uint32_t lead2 = 0;
        uint32_t lead3 = 0;
        uint32_t bad = 0;
        __m256i lead2Lanes = _mm256_setzero_si256();
        __m256i lead3Lanes = _mm256_setzero_si256();
        if (high != 0) {
            cont = Bits(_mm256_cmpgt_epi8(_mm256_set1_epi8(-64), v));  // 0x80 .. 0xBF
            lead2Lanes = AtMost(_mm256_sub_epi8(v, _mm256_set1_epi8(static_cast<char>(0xC2))), 0xDF - 0xC2);
            lead3Lanes = AtMost(_mm256_sub_epi8(v, _mm256_set1_epi8(static_cast<char>(0xE1))), 0xEE - 0xE1);
            lead2 = Bits(lead2Lanes);
            lead3 = Bits(lead3Lanes);
            // Flagged at the lead (or the lone byte), so that what comes before is whole.
            bad = (high & ~(cont | lead2 | lead3)) | (lead2 & ~(cont >> 1)) | (lead3 & ~(cont >> 1 & cont >> 2)) |
                  (cont & ~(((lead2 | lead3) << 1) | (lead3 << 2)));
        }
        const uint32_t cr = Bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')));
        if (cr != 0)
            bad |= cr & ~(Bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))) >> 1);
        int n = left;
        if (bad != 0) {
            n = std::min(n, static_cast<int>(_tzcnt_u32(bad)));
            if (n == 0)
                break;
        }
        const uint32_t taken = _bzhi_u32(~0u, static_cast<uint32_t>(n));
        const uint32_t keep = taken & ~cont & ~(blank & ((blank << 1) | blankBefore));
        blankBefore = (blank >> (n - 1)) & 1;
        ampersands |= Bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('&'))) & taken;
        const __m256i plain = _mm256_blendv_epi8(v, space, blankLanes);
        // One path whether the bytes are all ASCII or not (the lead masks are then empty): in
        // ordinary text that varies from one step to the next, and a mispredicted branch costs
        // more than the work it would save.
        __m128i units[4];
        {
            // The low and the high byte of each lead's unit, made in its lane from the bytes one
            // and two further on (the 16-bit shifts' spill into the neighbour byte is masked off).
            const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 1));
            const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 2));
            const __m256i low6 = _mm256_set1_epi8(0x3F);
            const __m256i top2 = _mm256_set1_epi8(static_cast<char>(0xC0));
            // ((b0 & 3) << 6) | (b1 & 0x3F), and ((b1 & 3) << 6) | (b2 & 0x3F)
            const __m256i low2 =
                _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(v, 6), top2), _mm256_and_si256(v1, low6));
            const __m256i low3 =
                _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(v1, 6), top2), _mm256_and_si256(v2, low6));
            // (b0 & 0x1F) >> 2, and ((b0 & 0x0F) << 4) | ((b1 & 0x3F) >> 2)
            const __m256i high2 = _mm256_and_si256(_mm256_srli_epi16(v, 2), _mm256_set1_epi8(0x07));
            const __m256i high3 =
                _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(v, 4), _mm256_set1_epi8(static_cast<char>(0xF0))),
                                _mm256_and_si256(_mm256_srli_epi16(v1, 2), _mm256_set1_epi8(0x0F)));
            const __m256i lowBytes = _mm256_blendv_epi8(_mm256_blendv_epi8(plain, low2, lead2Lanes), low3, lead3Lanes);
            const __m256i highBytes =
                _mm256_or_si256(_mm256_and_si256(high2, lead2Lanes), _mm256_and_si256(high3, lead3Lanes));
            // Interleaved within each half: lanes 0 to 7 and 16 to 23, then 8 to 15 and 24 to 31.
            const __m256i lowerUnits = _mm256_unpacklo_epi8(lowBytes, highBytes);
            const __m256i upperUnits = _mm256_unpackhi_epi8(lowBytes, highBytes);
            units[0] = _mm256_castsi256_si128(lowerUnits);
            units[1] = _mm256_castsi256_si128(upperUnits);
            units[2] = _mm256_extracti128_si256(lowerUnits, 1);
            units[3] = _mm256_extracti128_si256(upperUnits, 1);
        }
        char16_t* w = PutKept(put, units[0], keep & 0xFF);
        w = PutKept(w, units[1], (keep >> 8) & 0xFF);
        w = PutKept(w, units[2], (keep >> 16) & 0xFF);
        w = PutKept(w, units[3], keep >> 24);
        if (put == last) {
            std::memcpy(o, last, sizeof(char16_t) * static_cast<size_t>(w - last));
            o += w - last;
        } else {
            o = w;
        }
        q += n;
    }
    out = o;
    previousBlank = blankBefore != 0;
    ampersand = ampersand || ampersands != 0;
    return q;
}
#endif

#if defined(__x86_64__)
// After the opening quote at p: a value that ends within the next 64 bytes and holds only ASCII
// that is copied as it is (nothing of 13 or less), as TakeQuotedValueWide takes it, widened into
// local (64 units, all written); the value's length, or -1 for the one-byte loop. 64 bytes from
// p must lie inside the document.
QUARRIO_AVX2_TEXT int32_t TakeQuotedValueAvx2(const uint8_t* p, char16_t* local, bool& ampersand) noexcept
{
    using namespace unitlanes;
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const __m256i quote = _mm256_set1_epi8('"');
    const uint64_t quotes =
        Bits(_mm256_cmpeq_epi8(v0, quote)) | static_cast<uint64_t>(Bits(_mm256_cmpeq_epi8(v1, quote))) << 32;
    if (quotes == 0)
        return -1;
    const uint32_t span = static_cast<uint32_t>(_tzcnt_u64(quotes));
    const uint64_t before = _bzhi_u64(~uint64_t(0), span);
    const uint64_t held = (Bits(v0) | Bits(AtMost(v0, 13))) | static_cast<uint64_t>(Bits(v1) | Bits(AtMost(v1, 13)))
                                                                  << 32;
    if ((held & before) != 0)
        return -1;
    const __m256i amp = _mm256_set1_epi8('&');
    const uint64_t ampersands =
        Bits(_mm256_cmpeq_epi8(v0, amp)) | static_cast<uint64_t>(Bits(_mm256_cmpeq_epi8(v1, amp))) << 32;
    ampersand = (ampersands & before) != 0;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(local), WidenHalf<0>(v0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(local + 16), WidenHalf<1>(v0));
    if (span > 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(local + 32), WidenHalf<0>(v1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(local + 48), WidenHalf<1>(v1));
    }
    return static_cast<int32_t>(span);
}
#endif

enum class InPlaceOutcome { Unsupported, RootClosed };

class InPlaceReader {
public:
    InPlaceReader(const uint8_t* begin, const uint8_t* end, XmlTreeBuilder& builder) noexcept
        : p(begin), end(end), builder(builder), wide(HasWideTextKernels()), avx2(!wide && HasAvx2TextKernels())
    {
    }
    ~InPlaceReader() { attributes.Release(); }

    InPlaceOutcome Run();

private:
    const uint8_t* p;
    const uint8_t* const end;
    XmlTreeBuilder& builder;
    // The scans take their 512-bit form, or their 256-bit one (chosen once per document).
    const bool wide;
    const bool avx2;
    XmlAttributeList attributes;
    // Keys of attribute names met before (documents repeat a few names over and over), each in
    // the place its length and end bytes choose; a name of at most 23 bytes, zero-padded.
    struct CachedKey {
        int32_t length = -1;
        uint64_t chunks[3] = {};
        YKey key;
    };
    static constexpr uint32_t KeyCacheSize = 16;
    CachedKey keys[KeyCacheSize];

    // A kept sequence at q (the same test as the line reading); 0 when there is none.
    int32_t Sequence(const uint8_t* q) const noexcept
    {
        const int32_t n = KeptSequenceLength(q, end);
        return n > 0 ? n : 0;
    }
    static char16_t* PutSequence(char16_t* o, const uint8_t* q, int32_t n) noexcept
    {
        const uint32_t b = q[0];
        if (n == 2) {
            *o++ = static_cast<char16_t>(((b & 0x1F) << 6) | (q[1] & 0x3Fu));
        } else if (n == 3) {
            *o++ = static_cast<char16_t>(((b & 0x0F) << 12) | ((q[1] & 0x3Fu) << 6) | (q[2] & 0x3Fu));
        } else {
            const uint32_t v = ((b & 0x07) << 18) | ((q[1] & 0x3Fu) << 12) | ((q[2] & 0x3Fu) << 6) | (q[3] & 0x3Fu);
            *o++ = static_cast<char16_t>(((v - 0x10000) >> 10) + 0xD800);
            *o++ = static_cast<char16_t>((v & 0x3FF) + 0xDC00);
        }
        return o;
    }

    // Skips blanks; the next byte, -1 at the end of the input, -2 for what the reading does not
    // take (a carriage return that no line feed follows).
    int SkipBlanks() noexcept
    {
        while (p < end) {
            const uint8_t c = *p;
            if (c > 32)
                return c;
            if (c == '\r' && (p + 1 >= end || p[1] != '\n'))
                return -2;
            ++p;
        }
        return -1;
    }

    // The word at p (which is a word character); false when it holds a sequence the reading
    // does not take.
    bool ScanWord(const uint8_t*& start, int32_t& length) noexcept
    {
        start = p;
        const uint8_t* q = p;
        // Sixteen bytes at a time up to the first that is not a plain word character (a blank,
        // a special character or a byte of 0x80 or more); from a byte of 0x80 or more on, one at
        // a time.
        using L = ByteLanes;
        while (end - q >= 16) {
            const L::Bytes v = L::LoadBytes(q);
            const uint32_t stops =
                ByteLanes::Bits(L::AtMost(v, '"') | L::Equal(v, '/') | L::AtMost(v - static_cast<uint8_t>('<'), 2)) |
                ByteLanes::Bits(v);
            if (stops == 0) {
                q += 16;
                continue;
            }
            q += std::countr_zero(stops);
            if (*q < 0x80) {
                length = static_cast<int32_t>(q - start);
                p = q;
                return true;
            }
            break;
        }
        for (;;) {
            while (q < end && inPlace.kind[*q] == 2)
                ++q;
            if (q < end && inPlace.kind[*q] == 3) {
                const int32_t n = Sequence(q);
                if (n == 0)
                    return false;
                q += n;
                continue;
            }
            break;
        }
        length = static_cast<int32_t>(q - start);
        p = q;
        return true;
    }

    template <class Text>
    static void DecodeWord(Text& target, const uint8_t* q, int32_t n)
    {
        target.Reserve(n);
        char16_t* o = target.GetWritableChars();
        char16_t* const first = o;
        const uint8_t* const stop = q + n;
        while (q < stop) {
            if (*q < 0x80) {
                *o++ = *q++;
            } else {
                const int32_t k = KeptSequenceLength(q, stop);
                o = PutSequence(o, q, k);
                q += k;
            }
        }
        target.SetLength(static_cast<int32_t>(o - first));
    }

    // The first byte b from q on, or null: the first sixteen bytes in lanes (delimiters are
    // mostly that near), the rest through memchr.
    const uint8_t* Find(const uint8_t* q, uint8_t b) const noexcept
    {
#if defined(__x86_64__)
        if (wide)
            return FindByteWide(q, end, b);
#endif
        if (end - q >= 16) {
            const uint32_t hits = ByteLanes::Bits(ByteLanes::Equal(ByteLanes::LoadBytes(q), b));
            if (hits != 0)
                return q + std::countr_zero(hits);
            q += 16;
        }
        return static_cast<const uint8_t*>(std::memchr(q, b, static_cast<size_t>(end - q)));
    }

    // The key of an attribute name: a copy of the one made for the same bytes before, else
    // decoded and hashed (and kept for the next time when it is short).
    void SetKey(YKey& key, const uint8_t* word, int32_t length)
    {
        const bool short_ = length <= YShortString::MaxInlineLength;
        CachedKey& cached = keys[(static_cast<uint32_t>(length) + word[0] * 3u + word[length - 1] * 5u) % KeyCacheSize];
        uint64_t chunks[3] = {};
        if (short_) {
            if (end - word >= 24) {
                // The name's bytes in three words, the bytes after it cleared.
                std::memcpy(chunks, word, sizeof chunks);
                for (int i = 0; i < 3; ++i) {
                    const int32_t n = std::clamp(length - 8 * i, 0, 8);
                    chunks[i] &= n == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * n)) - 1;
                }
            } else {
                std::memcpy(chunks, word, static_cast<size_t>(length));
            }
            if (cached.length == length && ((chunks[0] ^ cached.chunks[0]) | (chunks[1] ^ cached.chunks[1]) |
                                            (chunks[2] ^ cached.chunks[2])) == 0) {
                key = cached.key;
                return;
            }
        }
        DecodeWord(key.name, word, length);
        key.hash = HashKeyName(key.name);
        if (short_) {
            cached.length = length;
            std::memcpy(cached.chunks, chunks, sizeof chunks);
            cached.key = key;
        }
    }

    // The name is the bytes, all of them ASCII.
    static bool IsSameName(const YString& name, const uint8_t* word, int32_t length) noexcept
    {
        if (name.Length() != length)
            return false;
        return name.Visit([&](const auto* chars, int32_t n) {
            for (int32_t i = 0; i < n; ++i) {
                const uint32_t c =
                    static_cast<std::make_unsigned_t<std::remove_cv_t<std::remove_pointer_t<decltype(chars)>>>>(
                        chars[i]);
                if (c != word[i] || c >= 0x80)
                    return false;
            }
            return true;
        });
    }

    bool ReadText(bool& found);
    // The character data's bytes from q to stop decoded to o, a blank run as one space written at
    // its first blank (previousBlank: the last byte was one; ampersands: an '&' was among them).
    // False at a fault (a lone carriage return, a broken sequence).
    [[gnu::always_inline]] inline bool DecodeText(const uint8_t* q, const uint8_t* stop, char16_t*& o,
                                                  bool& previousBlank, bool& ampersands);
    bool ReadQuotedValue(YShortString& value);
    bool ReadEndTag(InPlaceOutcome& outcome);
    // The name's bytes stay in the document; the element gets them decoded once it is made.
    bool ReadTag(const uint8_t* name, int32_t nameLength, InPlaceOutcome& outcome);
};

// The entities of a decoded text replaced, then the blanks at its ends dropped: an entity may
// stand for a blank ("&#10;"), which the builder's trimming would drop. The new length.
int32_t UnescapeAndTrim(char16_t* first, int32_t length)
{
    length = XmlEntityTable::UnescapeInPlace(first, length);
    int32_t a = 0;
    while (a < length && first[a] <= 32)
        ++a;
    while (length > a && first[length - 1] <= 32)
        --length;
    if (a > 0)
        std::memmove(first, first + a, sizeof(char16_t) * static_cast<size_t>(length - a));
    return length - a;
}

inline bool InPlaceReader::DecodeText(const uint8_t* q, const uint8_t* stop, char16_t*& o, bool& previousBlank,
                                      bool& ampersands)
{
    // The block path declined the bytes before this point; they go one at a time.
    const uint8_t* singleUntil = q;
    while (q < stop) {
#if defined(__x86_64__)
        if (wide) {
            q = TakeTextWide(q, stop, o, previousBlank, ampersands);
            if (q >= stop)
                break;
        } else if (avx2) {
            const uint8_t* const from = q;
            q = TakeTextAvx2(q, stop, end, o, previousBlank, ampersands);
            if (q >= stop)
                break;
            // Progress: the steps go on from there; otherwise a byte for the one-byte loop (or
            // fewer than 32 left, for the blocks of sixteen).
            if (q != from)
                continue;
        }
#endif
        if (!wide && q >= singleUntil && end - q >= 18) {
            TextBlock block;
            if (block.Take(q, stop, previousBlank)) {
                o = block.Put(o);
                q += block.consumed;
                previousBlank = block.lastBlank;
                ampersands |= block.ampersands != 0;
                continue;
            }
            singleUntil = q + 16;
        }
        // One byte or one sequence.
        uint32_t c = *q;
        if (inPlace.textStop[c]) {
            if (c == '\r') {
                if (q + 1 >= end || q[1] != '\n')
                    return false;
                c = ' ';
            } else {
                const int32_t n = Sequence(q);
                if (n == 0)
                    return false;
                o = PutSequence(o, q, n);
                q += n;
                previousBlank = false;
                continue;
            }
        }
        const bool blank = c <= 32;
        *o = static_cast<char16_t>(blank ? ' ' : c);
        o += !(blank && previousBlank);
        previousBlank = blank;
        ampersands |= c == '&';
        ++q;
    }
    return true;
}

// The character data up to the next '<' (consumed), as the engine reports it less the blanks at
// its ends (which the builder trims anyway): what the builder does with it, unless it is empty.
bool InPlaceReader::ReadText(bool& found)
{
    // Blank-only runs between tags (the indentation) make nothing. The leading run is left out
    // here, a line feed after a carriage return included, so the text begins with no blank; the
    // search for its end starts behind it.
    const uint8_t* q = p;
    while (q < end && *q <= 32 && (*q != '\r' || (q + 1 < end && q[1] == '\n')))
        ++q;
    if (q < end && *q == '<') {
        found = true;
        p = q + 1;
        return true;
    }
    const uint8_t* lt = Find(q, '<');
    found = lt != nullptr;
    const uint8_t* const stop = found ? lt : end;
    if (q == stop) {
        p = found ? stop + 1 : stop;
        return true;
    }
    // Decoded straight into the open element's value when that is still an empty text (nearly
    // always), else into a compact text that the builder appends.
    YShortString* const target = builder.EmptyTextOfCurrent();
    YShortString local;
    YShortString& text = target ? *target : local;
    text.Reserve(static_cast<int32_t>(stop - q));
    // Reserve made the storage the text's own (a new block need not have its count read back).
    char16_t* o = const_cast<char16_t*>(text.WideChars());
    char16_t* const first = o;
    // A blank run becomes one space; the space is written at the run's first blank and the
    // output moves on only there. The leading run is already passed.
    bool previousBlank = false;
    bool ampersands = false;
    if (!DecodeText(q, stop, o, previousBlank, ampersands))
        return false;
    if (previousBlank)
        --o;  // the trailing run
    int32_t length = static_cast<int32_t>(o - first);
    if (ampersands)
        length = UnescapeAndTrim(first, length);
    text.SetLength(length);
    if (length <= YShortString::MaxInlineLength && text.GetMode() == YString::Heap) {
        // Blanks collapsed (or entities replaced) into a short text: held inline, as a copy of it
        // would be.
        const YString shortText(text.WideChars(), length);
        text.Copy(shortText);
    }
    p = found ? stop + 1 : stop;
    if (target) {
        if (length == 0)
            text.Clear();  // as an empty text leaves the value
    } else {
        // Neither end is a blank: the leading run was passed, the trailing one dropped.
        builder.AppendTrimmedText(text);
    }
    return true;
}

// After the opening '"': the raw value up to the closing '"' (consumed); line ends and carriage
// returns are left out, as the line reading leaves them out.
bool InPlaceReader::ReadQuotedValue(YShortString& value)
{
#if defined(__x86_64__)
    if (wide) {
        bool ampersand = false;
        const int32_t length = TakeQuotedValueWide(p, end, value, ampersand);
        if (length >= 0) {
            if (ampersand)
                value.SetLength(XmlEntityTable::UnescapeInPlace(value.GetWritableChars(), value.Length()));
            p += length + 1;
            return true;
        }
    } else if (avx2 && end - p >= 64) {
        alignas(32) char16_t local[64];
        bool ampersand = false;
        const int32_t length = TakeQuotedValueAvx2(p, local, ampersand);
        if (length >= 0) {
            if (length > 0) {
                value.Reserve(length);
                std::memcpy(value.GetWritableChars(), local, sizeof(char16_t) * static_cast<size_t>(length));
                value.SetLength(length);
                if (ampersand)
                    value.SetLength(XmlEntityTable::UnescapeInPlace(value.GetWritableChars(), value.Length()));
            }
            p += length + 1;
            return true;
        }
    }
#endif
    const uint8_t* quote = Find(p, '"');
    if (quote == nullptr)
        return false;
    const int32_t span = static_cast<int32_t>(quote - p);
    if (span > 0) {
        // A short value (nearly all) is decoded into a local area with room behind it, so the
        // sixteen-byte steps run up to the quote; a longer one straight into its storage, where
        // they stop sixteen bytes before it.
        constexpr int32_t LocalUnits = 64;
        char16_t local[LocalUnits + 16];
        const bool inLocal = span <= LocalUnits;
        if (!inLocal)
            value.Reserve(span);
        char16_t* const first = inLocal ? local : value.GetWritableChars();
        char16_t* o = first;
        bool ampersand = false;
        const uint8_t* q = p;
        using L = ByteLanes;
        const L::Bytes iota = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        while (q < quote) {
            if (quote - q >= 16 || (inLocal && end - q >= 16)) {
                // Sixteen at once up to the first byte that is not copied as it is (0x80 or
                // more, a line end, a carriage return, a zero) or the quote; all sixteen fit.
                const L::Bytes v = L::LoadBytes(q);
                const L::Bytes beyond =
                    ~reinterpret_cast<L::Bytes>(iota < static_cast<uint8_t>(std::min<ptrdiff_t>(quote - q, 16)));
                L::StoreWidened(o, v);
                if (L::Any(L::Equal(v, '&') & ~beyond))
                    ampersand = true;
                const int k = L::FirstSet(L::High(v) | L::AtMost(v, 13) | beyond);
                o += k;
                q += k;
                if (k == 16 || q == quote)
                    continue;
            }
            const uint32_t c = *q;
            if (c >= 0x80) {
                const int32_t n = Sequence(q);
                if (n == 0)
                    return false;
                o = PutSequence(o, q, n);
                q += n;
                continue;
            }
            *o = static_cast<char16_t>(c);
            o += !(c == '\n' || c == '\r' || c == 0);
            ampersand |= c == '&';
            ++q;
        }
        const int32_t length = static_cast<int32_t>(o - first);
        if (inLocal) {
            value.Reserve(length);
            // A short value lies in the string's own inline area: all of it is copied at once.
            const size_t units =
                value.GetMode() == YString::Inline ? YShortString::InlineUnits : static_cast<size_t>(length);
            std::memcpy(value.GetWritableChars(), local, sizeof(char16_t) * units);
        }
        value.SetLength(length);
        if (ampersand)
            value.SetLength(XmlEntityTable::UnescapeInPlace(value.GetWritableChars(), value.Length()));
    }
    p = quote + 1;
    return true;
}

// After "</".
bool InPlaceReader::ReadEndTag(InPlaceOutcome& outcome)
{
    const int c = SkipBlanks();
    if (c < 0 || inPlace.kind[c] == 1)
        return false;
    const uint8_t* word;
    int32_t length;
    if (!ScanWord(word, length))
        return false;
    if (SkipBlanks() != '>')
        return false;
    ++p;
    // Nearly always the name is the open element's, as it was written: no text is made then.
    const YElement* open = builder.GetCurrent();
    if (open && IsSameName(open->name, word, length)) {
        if (builder.CloseCurrent())
            outcome = InPlaceOutcome::RootClosed;
        return true;
    }
    YString name;
    DecodeWord(name, word, length);
    if (builder.OnElement(name, attributes, true)) {
        outcome = InPlaceOutcome::RootClosed;
        return true;
    }
    attributes.Release();
    return true;
}

// The attributes and the end of a start tag (or of a "<?" item) whose name has been read, as
// ParseState::ReadTag reads them.
bool InPlaceReader::ReadTag(const uint8_t* name, int32_t nameLength, InPlaceOutcome& outcome)
{
    bool closing = false;
    bool opened = false;  // reported as a start tag already ("/>")
    for (;;) {
        const int c = SkipBlanks();
        if (c < 0)
            return false;
        if (c == '>') {
            ++p;
            break;
        }
        if (c == '/') {
            ++p;
            if (SkipBlanks() != '>')
                return false;
            ++p;
            // The element's name is decoded straight into it.
            DecodeWord(builder.OpenElement(attributes), name, nameLength);
            opened = true;
            closing = true;
            break;
        }
        if (inPlace.kind[c] == 1)
            return false;
        const uint8_t* word;
        int32_t length;
        if (!ScanWord(word, length))
            return false;
        if (length == 1 && word[0] == '?') {
            if (SkipBlanks() != '>')
                return false;
            ++p;
            closing = true;
            break;
        }
        AttributeNode* node = AttributeNode::New();
        attributes.Append(node);
        SetKey(node->key, word, length);
        if (SkipBlanks() != '=')
            return false;
        ++p;
        if (SkipBlanks() != '"')
            return false;
        ++p;
        // A new node's value is an empty Text: the characters go straight into its text (a
        // text filled elsewhere and moved in would be read back at once, before its stores land).
        if (!ReadQuotedValue(node->value.GetTextToFill()))
            return false;
    }
    if (name[0] == '?') {
        // Its "encoding" must name UTF-8, the only codec read here.
        static const YKey encoding("encoding");
        for (AttributeNode* node = attributes.first; node; node = node->nextNode) {
            if (node->key.Equals(encoding)) {
                if (!IsUTF8Codec(GetCodecByName(node->value.ToText())))
                    return false;
                break;
            }
        }
    } else if (opened) {
        // The end of "<a/>": the element just opened, whose name is these bytes.
        if (builder.CloseCurrent()) {
            outcome = InPlaceOutcome::RootClosed;
            return true;
        }
    } else if (closing) {
        // A '?' in the attributes' place ends the tag as an end tag.
        YString text;
        DecodeWord(text, name, nameLength);
        if (builder.OnElement(text, attributes, true)) {
            outcome = InPlaceOutcome::RootClosed;
            return true;
        }
    } else {
        DecodeWord(builder.OpenElement(attributes), name, nameLength);
    }
    attributes.Release();
    return true;
}

InPlaceOutcome InPlaceReader::Run()
{
    // A byte-order mark at the very start is dropped, as the line reading drops it.
    if (end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        p += 3;
    InPlaceOutcome outcome = InPlaceOutcome::Unsupported;
    for (;;) {
        bool found = false;
        if (!ReadText(found) || !found)
            return InPlaceOutcome::Unsupported;
        const int c = SkipBlanks();
        if (c < 0)
            return InPlaceOutcome::Unsupported;
        if (c == '/') {
            ++p;
            if (!ReadEndTag(outcome))
                return InPlaceOutcome::Unsupported;
        } else if (c == '!') {
            return InPlaceOutcome::Unsupported;
        } else if (inPlace.kind[c] == 1) {
            ++p;  // passed over, as the engine passes over it
            continue;
        } else {
            const uint8_t* word;
            int32_t length;
            if (!ScanWord(word, length))
                return InPlaceOutcome::Unsupported;
            if (!ReadTag(word, length, outcome))
                return InPlaceOutcome::Unsupported;
        }
        if (outcome == InPlaceOutcome::RootClosed)
            return outcome;
    }
}

}  // namespace

bool LoadXmlInPlace(YElement& element, const uint8_t* bytes, int64_t size)
{
    XmlTreeBuilder builder(element);
    try {
        InPlaceReader reader(bytes, bytes + size, builder);
        return reader.Run() == InPlaceOutcome::RootClosed;
    } catch (const YException&) {
        return false;
    }
}
