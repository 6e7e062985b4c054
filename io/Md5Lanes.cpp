#include "io/Md5Lanes.h"

#include "dsp/IntrinsicsAvx512.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/ProcessorInfo.h"
#include "dsp/KernelTarget.h"
#include "io/Md5Steps.h"
#include "io/YMd5.h"

namespace {

constexpr uint32_t InitialState[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};

// The steps of the four rounds on eight lanes at once (io/Md5Steps.h lists them), computed as
// YMD5Stream::Transform computes them: message word and constant first, then the round
// function, the rotation and b.
#define LANES_ROTATE(x, s) _mm256_or_si256(_mm256_slli_epi32((x), (s)), _mm256_srli_epi32((x), 32 - (s)))
#define LANES_STEP(a, b, f, x, s, t)                                                                                   \
    a = _mm256_add_epi32(a, _mm256_add_epi32((x), _mm256_set1_epi32(static_cast<int32_t>(t))));                        \
    a = _mm256_add_epi32(a, (f));                                                                                      \
    a = _mm256_add_epi32(LANES_ROTATE(a, s), (b))
#define LANES_F(a, b, c, d, x, s, t)                                                                                   \
    LANES_STEP(a, b, _mm256_xor_si256((d), _mm256_and_si256((b), _mm256_xor_si256((c), (d)))), x, s, t)
#define LANES_G(a, b, c, d, x, s, t)                                                                                   \
    LANES_STEP(a, b, _mm256_add_epi32(_mm256_andnot_si256((d), (c)), _mm256_and_si256((b), (d))), x, s, t)
#define LANES_H(a, b, c, d, x, s, t) LANES_STEP(a, b, _mm256_xor_si256(_mm256_xor_si256((b), (c)), (d)), x, s, t)
#define LANES_I(a, b, c, d, x, s, t)                                                                                   \
    LANES_STEP(a, b, _mm256_xor_si256((c), _mm256_or_si256((b), _mm256_xor_si256((d), ones))), x, s, t)

// Words first..first+7 of block `block` of every lane, one vector per word (an 8 x 8 transpose).
DSP_AVX2 inline void LoadWords(const uint8_t* const lanes[Md5LaneCount], int64_t offset, __m256i* words)
{
    __m256i r[8];
    for (int j = 0; j < 8; ++j)
        r[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes[j] + offset));
    __m256i t[8];
    for (int j = 0; j < 8; j += 2) {
        t[j] = _mm256_unpacklo_epi32(r[j], r[j + 1]);
        t[j + 1] = _mm256_unpackhi_epi32(r[j], r[j + 1]);
    }
    __m256i u[8];
    for (int j = 0; j < 8; j += 4) {
        u[j] = _mm256_unpacklo_epi64(t[j], t[j + 2]);
        u[j + 1] = _mm256_unpackhi_epi64(t[j], t[j + 2]);
        u[j + 2] = _mm256_unpacklo_epi64(t[j + 1], t[j + 3]);
        u[j + 3] = _mm256_unpackhi_epi64(t[j + 1], t[j + 3]);
    }
    for (int j = 0; j < 4; ++j) {
        words[j] = _mm256_permute2x128_si256(u[j], u[j + 4], 0x20);
        words[j + 4] = _mm256_permute2x128_si256(u[j], u[j + 4], 0x31);
    }
}

// The compression function over blockCount 64-byte blocks of every lane; state[k][lane] is word
// k of lane's chaining value (lanes 0 to 7 of rows of Md5WideLaneCount). The words are
// little-endian, as x86 loads them.
DSP_AVX2 void TransformLanesAvx2(uint32_t (*state)[Md5WideLaneCount], const uint8_t* const lanes[], int64_t blockCount)
{
    const __m256i ones = _mm256_set1_epi32(-1);
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(state[0]));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(state[1]));
    __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(state[2]));
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(state[3]));
    for (int64_t n = 0; n < blockCount; ++n) {
        __m256i w[16];
        LoadWords(lanes, n * 64, w);
        LoadWords(lanes, n * 64 + 32, w + 8);
        const __m256i aa = a, bb = b, cc = c, dd = d;

#define LANES_STEP_OF(f, a, b, c, d, k, s, t) LANES_##f(a, b, c, d, w[k], s, t);
        MD5_STEPS(LANES_STEP_OF)
#undef LANES_STEP_OF

        a = _mm256_add_epi32(a, aa);
        b = _mm256_add_epi32(b, bb);
        c = _mm256_add_epi32(c, cc);
        d = _mm256_add_epi32(d, dd);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(state[0]), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(state[1]), b);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(state[2]), c);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(state[3]), d);
}

// The same steps on sixteen lanes of a 512-bit vector, with AVX-512's rotation and three-input
// logic. MD5's time is its chain (each step's new word waits for the last one's), not its
// instructions: eight lanes of 256 bits leave most of the processor idle, and sixteen lanes
// hash twice the messages in less time than eight take. The round functions are the same bit
// functions (G's two terms share no bit, so their sum is their union), so the digests are the
// same.
#define WIDE_STEP(a, b, f, x, s, t)                                                                                    \
    a = _mm512_add_epi32(a, _mm512_add_epi32((x), _mm512_set1_epi32(static_cast<int32_t>(t))));                        \
    a = _mm512_add_epi32(a, (f));                                                                                      \
    a = _mm512_add_epi32(_mm512_rol_epi32(a, s), (b))
// Truth tables of the round functions over (b, c, d) = (0xF0, 0xCC, 0xAA).
#define WIDE_F(a, b, c, d, x, s, t) WIDE_STEP(a, b, _mm512_ternarylogic_epi32((b), (c), (d), 0xCA), x, s, t)
#define WIDE_G(a, b, c, d, x, s, t) WIDE_STEP(a, b, _mm512_ternarylogic_epi32((b), (c), (d), 0xE4), x, s, t)
#define WIDE_H(a, b, c, d, x, s, t) WIDE_STEP(a, b, _mm512_ternarylogic_epi32((b), (c), (d), 0x96), x, s, t)
#define WIDE_I(a, b, c, d, x, s, t) WIDE_STEP(a, b, _mm512_ternarylogic_epi32((b), (c), (d), 0x39), x, s, t)

// The 16 words of one 64-byte block of every lane, one vector per word (a 16 x 16 transpose:
// words within 128-bit quarters among groups of four lanes, then the quarters).
DSP_AVX512 inline void LoadWideWords(const uint8_t* const lanes[Md5WideLaneCount], int64_t offset, __m512i* words)
{
    __m512i r[16];
    for (int j = 0; j < 16; ++j)
        r[j] = _mm512_loadu_si512(lanes[j] + offset);
    // quarters[g][m], quarter q: word 4q + m of lanes 4g to 4g + 3.
    __m512i quarters[4][4];
    for (int g = 0; g < 4; ++g) {
        const __m512i t0 = _mm512_unpacklo_epi32(r[4 * g], r[4 * g + 1]);
        const __m512i t1 = _mm512_unpackhi_epi32(r[4 * g], r[4 * g + 1]);
        const __m512i t2 = _mm512_unpacklo_epi32(r[4 * g + 2], r[4 * g + 3]);
        const __m512i t3 = _mm512_unpackhi_epi32(r[4 * g + 2], r[4 * g + 3]);
        quarters[g][0] = _mm512_unpacklo_epi64(t0, t2);
        quarters[g][1] = _mm512_unpackhi_epi64(t0, t2);
        quarters[g][2] = _mm512_unpacklo_epi64(t1, t3);
        quarters[g][3] = _mm512_unpackhi_epi64(t1, t3);
    }
    for (int m = 0; m < 4; ++m) {
        const __m512i a0 = _mm512_shuffle_i32x4(quarters[0][m], quarters[1][m], 0x44);
        const __m512i a1 = _mm512_shuffle_i32x4(quarters[0][m], quarters[1][m], 0xEE);
        const __m512i a2 = _mm512_shuffle_i32x4(quarters[2][m], quarters[3][m], 0x44);
        const __m512i a3 = _mm512_shuffle_i32x4(quarters[2][m], quarters[3][m], 0xEE);
        words[m] = _mm512_shuffle_i32x4(a0, a2, 0x88);
        words[4 + m] = _mm512_shuffle_i32x4(a0, a2, 0xDD);
        words[8 + m] = _mm512_shuffle_i32x4(a1, a3, 0x88);
        words[12 + m] = _mm512_shuffle_i32x4(a1, a3, 0xDD);
    }
}

DSP_AVX512 void TransformLanesAvx512(uint32_t (*state)[Md5WideLaneCount], const uint8_t* const lanes[],
                                     int64_t blockCount)
{
    __m512i a = _mm512_loadu_si512(state[0]);
    __m512i b = _mm512_loadu_si512(state[1]);
    __m512i c = _mm512_loadu_si512(state[2]);
    __m512i d = _mm512_loadu_si512(state[3]);
    for (int64_t n = 0; n < blockCount; ++n) {
        __m512i w[16];
        LoadWideWords(lanes, n * 64, w);
        const __m512i aa = a, bb = b, cc = c, dd = d;

#define WIDE_STEP_OF(f, a, b, c, d, k, s, t) WIDE_##f(a, b, c, d, w[k], s, t);
        MD5_STEPS(WIDE_STEP_OF)
#undef WIDE_STEP_OF

        a = _mm512_add_epi32(a, aa);
        b = _mm512_add_epi32(b, bb);
        c = _mm512_add_epi32(c, cc);
        d = _mm512_add_epi32(d, dd);
    }
    _mm512_storeu_si512(state[0], a);
    _mm512_storeu_si512(state[1], b);
    _mm512_storeu_si512(state[2], c);
    _mm512_storeu_si512(state[3], d);
}

using TransformLanes = void (*)(uint32_t (*)[Md5WideLaneCount], const uint8_t* const[], int64_t);

// A form's side-by-side transform and its number of lanes; no transform: one message after
// another.
struct LanesForm {
    TransformLanes transform = nullptr;
    int32_t width = Md5LaneCount;
};

LanesForm FormOf(Md5Form form)
{
    const int32_t level = GetInstructionSetLevel();
    switch (form) {
    case Md5Form::Best:
        if (level >= 9)
            return {TransformLanesAvx512, Md5WideLaneCount};
        [[fallthrough]];
    case Md5Form::Avx2:
        if (level >= 8)
            return {TransformLanesAvx2, Md5LaneCount};
        break;
    case Md5Form::OneByOne: break;
    }
    return {};
}

// The blocks after `done`, the padding and the digest of one message, on the chaining value.
void FinishOne(uint32_t value[4], const uint8_t* message, int64_t size, int64_t done, uint8_t digest[Md5DigestBytes])
{
    const int64_t whole = size / 64;
    if (whole > done)
        YMD5Stream::Transform(value, message + done * 64, whole - done);
    uint8_t tail[128] = {};
    const int64_t rest = size - whole * 64;
    if (rest > 0)
        std::memcpy(tail, message + whole * 64, static_cast<size_t>(rest));
    tail[rest] = 0x80;
    const int64_t tailBlocks = rest < 56 ? 1 : 2;
    const uint64_t bits = static_cast<uint64_t>(size) << 3;
    for (int i = 0; i < 8; ++i)
        tail[tailBlocks * 64 - 8 + i] = static_cast<uint8_t>(bits >> (8 * i));
    YMD5Stream::Transform(value, tail, tailBlocks);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i)
            digest[4 * k + i] = static_cast<uint8_t>(value[k] >> (8 * i));
}

// One group of 1 to the form's width of messages: side by side while at least two of them have
// whole blocks left (a message that runs out leaves the others to go on together), then each
// alone.
void HashGroup(const uint8_t* const messages[], const int64_t sizes[], int32_t count,
               uint8_t (*digests)[Md5DigestBytes], LanesForm form)
{
    uint32_t state[Md5WideLaneCount][4];
    int64_t done[Md5WideLaneCount] = {};
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(state[i], InitialState, sizeof InitialState);
    while (form.transform != nullptr) {
        int32_t active[Md5WideLaneCount];
        int32_t activeCount = 0;
        int64_t step = 0;
        for (int32_t i = 0; i < count; ++i) {
            const int64_t left = sizes[i] / 64 - done[i];
            if (left > 0) {
                step = activeCount == 0 ? left : std::min(step, left);
                active[activeCount++] = i;
            }
        }
        if (activeCount < 2)
            break;
        // Lanes without a message repeat the first active one; their results are not read.
        uint32_t vectors[4][Md5WideLaneCount];
        const uint8_t* pointers[Md5WideLaneCount];
        for (int32_t lane = 0; lane < form.width; ++lane) {
            const int32_t i = active[lane < activeCount ? lane : 0];
            pointers[lane] = messages[i] + done[i] * 64;
            for (int k = 0; k < 4; ++k)
                vectors[k][lane] = state[i][k];
        }
        form.transform(vectors, pointers, step);
        for (int32_t lane = 0; lane < activeCount; ++lane) {
            const int32_t i = active[lane];
            for (int k = 0; k < 4; ++k)
                state[i][k] = vectors[k][lane];
            done[i] += step;
        }
    }
    for (int32_t i = 0; i < count; ++i)
        FinishOne(state[i], messages[i], sizes[i], done[i], digests[i]);
}

}  // namespace

void Md5OfMessages(const uint8_t* const messages[], const int64_t sizes[], int32_t count,
                   uint8_t (*digests)[Md5DigestBytes], Md5Form form)
{
    static_assert(std::endian::native == std::endian::little, "the lanes load the words as little-endian");
    const LanesForm lanes = FormOf(form);
    for (int32_t first = 0; first < count; first += lanes.width) {
        const int32_t group = std::min(lanes.width, count - first);
        HashGroup(messages + first, sizes + first, group, digests + first, lanes);
    }
}

int32_t Md5LanesAtOnce()
{
    return FormOf(Md5Form::Best).width;
}
