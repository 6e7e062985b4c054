#include "io/Md5Lanes.h"

#include <immintrin.h>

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
// k of lane's chaining value. The words are little-endian, as x86 loads them.
DSP_AVX2 void TransformLanesAvx2(uint32_t (*state)[Md5LaneCount], const uint8_t* const lanes[Md5LaneCount],
                                 int64_t blockCount)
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

// One group of 1 to Md5LaneCount messages: side by side while at least two of them have whole
// blocks left (a message that runs out leaves the others to go on together), then each alone.
void HashGroup(const uint8_t* const messages[], const int64_t sizes[], int32_t count,
               uint8_t (*digests)[Md5DigestBytes], bool lanes)
{
    uint32_t state[Md5LaneCount][4];
    int64_t done[Md5LaneCount] = {};
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(state[i], InitialState, sizeof InitialState);
    while (lanes) {
        int32_t active[Md5LaneCount];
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
        uint32_t vectors[4][Md5LaneCount];
        const uint8_t* pointers[Md5LaneCount];
        for (int32_t lane = 0; lane < Md5LaneCount; ++lane) {
            const int32_t i = active[lane < activeCount ? lane : 0];
            pointers[lane] = messages[i] + done[i] * 64;
            for (int k = 0; k < 4; ++k)
                vectors[k][lane] = state[i][k];
        }
        TransformLanesAvx2(vectors, pointers, step);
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
    const bool lanes = form == Md5Form::Best && GetInstructionSetLevel() >= 8;
    for (int32_t first = 0; first < count; first += Md5LaneCount) {
        const int32_t group = std::min(Md5LaneCount, count - first);
        HashGroup(messages + first, sizes + first, group, digests + first, lanes);
    }
}
