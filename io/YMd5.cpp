#include "io/YMd5.h"

#include <bit>
#include <cstring>

#include "core/YException.h"

namespace {

[[noreturn]] void ThrowNegativeWrite()
{
    ThrowException("Trying to write a block of negative size.", ErrorCodeGeneral);
}

inline uint32_t LoadLittle32(const uint8_t* p)
{
    if constexpr (std::endian::native == std::endian::little) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    } else {
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
    }
}

inline void StoreLittle32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// The steps of the four rounds. The message word and the constant are added first, since they
// do not wait for the previous step; in G the two disjoint halves are added separately so that
// the half without b starts early. MD5_EARLY keeps that early sum where it is: some compilers
// otherwise move the constant behind the round function, one more add on the critical path.
#if defined(__GNUC__)
#define MD5_EARLY(v) __asm__("" : "+r"(v))
#else
#define MD5_EARLY(v) (void)0
#endif
#define MD5_F(a, b, c, d, x, s, t)                                                                                     \
    a += (x) + (t);                                                                                                    \
    MD5_EARLY(a);                                                                                                      \
    a += (d) ^ ((b) & ((c) ^ (d)));                                                                                    \
    a = std::rotl(a, s) + (b)
#define MD5_G(a, b, c, d, x, s, t)                                                                                     \
    a += (x) + (t);                                                                                                    \
    MD5_EARLY(a);                                                                                                      \
    a += (c) & ~(d);                                                                                                   \
    a += (b) & (d);                                                                                                    \
    a = std::rotl(a, s) + (b)
#define MD5_H(a, b, c, d, x, s, t)                                                                                     \
    a += (x) + (t);                                                                                                    \
    MD5_EARLY(a);                                                                                                      \
    a += (b) ^ (c) ^ (d);                                                                                              \
    a = std::rotl(a, s) + (b)
#define MD5_I(a, b, c, d, x, s, t)                                                                                     \
    a += (x) + (t);                                                                                                    \
    MD5_EARLY(a);                                                                                                      \
    a += (c) ^ ((b) | ~(d));                                                                                           \
    a = std::rotl(a, s) + (b)

}  // namespace

// --- YHashStream ---------------------------------------------------------------------------------

YHashStream::~YHashStream()
{
    delete[] blockBuffer;
}

void YHashStream::SetBlockSize(int64_t size)
{
    uint8_t* fresh = size > 0 ? new uint8_t[static_cast<size_t>(size)] : nullptr;
    delete[] blockBuffer;
    blockBuffer = fresh;
    blockSize = size > 0 ? size : 0;
    fill = 0;
}

void YHashStream::Write(const void* bytes, int64_t count)
{
    if (blockSize <= 0 || blockBuffer == nullptr)
        ThrowException("Cryptographic hash stream has not been initialized.", ErrorCodeGeneral);
    if (count < 0)
        ThrowNegativeWrite();
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    int64_t room = blockSize - fill;
    if (count < room) {
        if (count > 0)
            std::memcpy(blockBuffer + fill, source, static_cast<size_t>(count));
        fill += count;
        return;
    }
    std::memcpy(blockBuffer + fill, source, static_cast<size_t>(room));
    ProcessBlock(blockBuffer);
    source += room;
    count -= room;
    fill = 0;
    while (count >= blockSize) {
        std::memcpy(blockBuffer, source, static_cast<size_t>(blockSize));
        ProcessBlock(blockBuffer);
        source += blockSize;
        count -= blockSize;
    }
    if (count > 0)
        std::memcpy(blockBuffer, source, static_cast<size_t>(count));
    fill = count;
}

void YHashStream::Reset()
{
    fill = 0;
}

void YHashStream::Finish()
{
    if (fill > 0 && blockBuffer != nullptr) {
        std::memset(blockBuffer + fill, 0, static_cast<size_t>(blockSize - fill));
        ProcessBlock(blockBuffer);
        fill = 0;
    }
}

void YHashStream::ProcessBlock(const uint8_t*) {}

// --- YMD5Stream ----------------------------------------------------------------------------------

YMD5Stream::YMD5Stream(uint32_t seed) : seed(seed)
{
    Reset();
}

void YMD5Stream::Reset()
{
    YHashStream::Reset();
    bitCount[0] = 0;
    bitCount[1] = 0;
    // A non-zero seed moves each initial word by its own odd multiple of the seed.
    state[0] = 0x67452301u + seed * 0x9E3779B1u;
    state[1] = 0xEFCDAB89u + seed * 0x85EBCA77u;
    state[2] = 0x98BADCFEu + seed * 0xC2B2AE3Du;
    state[3] = 0x10325476u + seed * 0x27D4EB2Fu;
}

void YMD5Stream::Write(const void* bytes, int64_t count)
{
    if (count < 0)
        ThrowNegativeWrite();
    if (count == 0)
        return;
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    uint64_t bits = (static_cast<uint64_t>(bitCount[1]) << 32) | bitCount[0];
    const uint32_t held = (bitCount[0] >> 3) & 63;
    // The length is counted modulo 2^64 bits, as the padding records it.
    bits += static_cast<uint64_t>(count) << 3;
    bitCount[0] = static_cast<uint32_t>(bits);
    bitCount[1] = static_cast<uint32_t>(bits >> 32);

    uint64_t remaining = static_cast<uint64_t>(count);
    if (held != 0) {
        const uint64_t take = remaining < 64 - held ? remaining : 64 - held;
        std::memcpy(buffer + held, source, static_cast<size_t>(take));
        source += take;
        remaining -= take;
        if (held + take < 64)
            return;
        Transform(state, buffer, 1);
    }
    // Whole blocks straight from the caller's bytes.
    const uint64_t blocks = remaining / 64;
    if (blocks != 0) {
        Transform(state, source, static_cast<int64_t>(blocks));
        source += blocks * 64;
        remaining -= blocks * 64;
    }
    if (remaining != 0)
        std::memcpy(buffer, source, static_cast<size_t>(remaining));
}

void YMD5Stream::Finish()
{
    static const uint8_t padding[64] = {0x80};
    const uint32_t lengthWords[2] = {bitCount[0], bitCount[1]};
    const uint32_t held = (bitCount[0] >> 3) & 63;
    Write(padding, held < 56 ? 56 - held : 120 - held);
    StoreLittle32(buffer + 56, lengthWords[0]);
    StoreLittle32(buffer + 60, lengthWords[1]);
    Transform(state, buffer, 1);
    // Count the length bytes too, so that a write after finishing starts a fresh block.
    const uint64_t bits = ((static_cast<uint64_t>(bitCount[1]) << 32) | bitCount[0]) + 64;
    bitCount[0] = static_cast<uint32_t>(bits);
    bitCount[1] = static_cast<uint32_t>(bits >> 32);
}

void YMD5Stream::GetDigest(uint8_t digest[DigestSize]) const
{
    for (int i = 0; i < 4; ++i)
        StoreLittle32(digest + 4 * i, state[i]);
}

void YMD5Stream::WriteDigest(YStream& target)
{
    uint8_t digest[DigestSize];
    GetDigest(digest);
    target.Write(digest, DigestSize);
}

void YMD5Stream::Transform(uint32_t words[4], const uint8_t* data, int64_t blockCount)
{
    uint32_t a = words[0], b = words[1], c = words[2], d = words[3];
    for (; blockCount > 0; --blockCount, data += 64) {
        alignas(16) uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = LoadLittle32(data + 4 * i);
        const uint32_t aa = a, bb = b, cc = c, dd = d;

        MD5_F(a, b, c, d, x[0], 7, 0xD76AA478u);
        MD5_F(d, a, b, c, x[1], 12, 0xE8C7B756u);
        MD5_F(c, d, a, b, x[2], 17, 0x242070DBu);
        MD5_F(b, c, d, a, x[3], 22, 0xC1BDCEEEu);
        MD5_F(a, b, c, d, x[4], 7, 0xF57C0FAFu);
        MD5_F(d, a, b, c, x[5], 12, 0x4787C62Au);
        MD5_F(c, d, a, b, x[6], 17, 0xA8304613u);
        MD5_F(b, c, d, a, x[7], 22, 0xFD469501u);
        MD5_F(a, b, c, d, x[8], 7, 0x698098D8u);
        MD5_F(d, a, b, c, x[9], 12, 0x8B44F7AFu);
        MD5_F(c, d, a, b, x[10], 17, 0xFFFF5BB1u);
        MD5_F(b, c, d, a, x[11], 22, 0x895CD7BEu);
        MD5_F(a, b, c, d, x[12], 7, 0x6B901122u);
        MD5_F(d, a, b, c, x[13], 12, 0xFD987193u);
        MD5_F(c, d, a, b, x[14], 17, 0xA679438Eu);
        MD5_F(b, c, d, a, x[15], 22, 0x49B40821u);

        MD5_G(a, b, c, d, x[1], 5, 0xF61E2562u);
        MD5_G(d, a, b, c, x[6], 9, 0xC040B340u);
        MD5_G(c, d, a, b, x[11], 14, 0x265E5A51u);
        MD5_G(b, c, d, a, x[0], 20, 0xE9B6C7AAu);
        MD5_G(a, b, c, d, x[5], 5, 0xD62F105Du);
        MD5_G(d, a, b, c, x[10], 9, 0x02441453u);
        MD5_G(c, d, a, b, x[15], 14, 0xD8A1E681u);
        MD5_G(b, c, d, a, x[4], 20, 0xE7D3FBC8u);
        MD5_G(a, b, c, d, x[9], 5, 0x21E1CDE6u);
        MD5_G(d, a, b, c, x[14], 9, 0xC33707D6u);
        MD5_G(c, d, a, b, x[3], 14, 0xF4D50D87u);
        MD5_G(b, c, d, a, x[8], 20, 0x455A14EDu);
        MD5_G(a, b, c, d, x[13], 5, 0xA9E3E905u);
        MD5_G(d, a, b, c, x[2], 9, 0xFCEFA3F8u);
        MD5_G(c, d, a, b, x[7], 14, 0x676F02D9u);
        MD5_G(b, c, d, a, x[12], 20, 0x8D2A4C8Au);

        MD5_H(a, b, c, d, x[5], 4, 0xFFFA3942u);
        MD5_H(d, a, b, c, x[8], 11, 0x8771F681u);
        MD5_H(c, d, a, b, x[11], 16, 0x6D9D6122u);
        MD5_H(b, c, d, a, x[14], 23, 0xFDE5380Cu);
        MD5_H(a, b, c, d, x[1], 4, 0xA4BEEA44u);
        MD5_H(d, a, b, c, x[4], 11, 0x4BDECFA9u);
        MD5_H(c, d, a, b, x[7], 16, 0xF6BB4B60u);
        MD5_H(b, c, d, a, x[10], 23, 0xBEBFBC70u);
        MD5_H(a, b, c, d, x[13], 4, 0x289B7EC6u);
        MD5_H(d, a, b, c, x[0], 11, 0xEAA127FAu);
        MD5_H(c, d, a, b, x[3], 16, 0xD4EF3085u);
        MD5_H(b, c, d, a, x[6], 23, 0x04881D05u);
        MD5_H(a, b, c, d, x[9], 4, 0xD9D4D039u);
        MD5_H(d, a, b, c, x[12], 11, 0xE6DB99E5u);
        MD5_H(c, d, a, b, x[15], 16, 0x1FA27CF8u);
        MD5_H(b, c, d, a, x[2], 23, 0xC4AC5665u);

        MD5_I(a, b, c, d, x[0], 6, 0xF4292244u);
        MD5_I(d, a, b, c, x[7], 10, 0x432AFF97u);
        MD5_I(c, d, a, b, x[14], 15, 0xAB9423A7u);
        MD5_I(b, c, d, a, x[5], 21, 0xFC93A039u);
        MD5_I(a, b, c, d, x[12], 6, 0x655B59C3u);
        MD5_I(d, a, b, c, x[3], 10, 0x8F0CCC92u);
        MD5_I(c, d, a, b, x[10], 15, 0xFFEFF47Du);
        MD5_I(b, c, d, a, x[1], 21, 0x85845DD1u);
        MD5_I(a, b, c, d, x[8], 6, 0x6FA87E4Fu);
        MD5_I(d, a, b, c, x[15], 10, 0xFE2CE6E0u);
        MD5_I(c, d, a, b, x[6], 15, 0xA3014314u);
        MD5_I(b, c, d, a, x[13], 21, 0x4E0811A1u);
        MD5_I(a, b, c, d, x[4], 6, 0xF7537E82u);
        MD5_I(d, a, b, c, x[11], 10, 0xBD3AF235u);
        MD5_I(c, d, a, b, x[2], 15, 0x2AD7D2BBu);
        MD5_I(b, c, d, a, x[9], 21, 0xEB86D391u);

        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    words[0] = a;
    words[1] = b;
    words[2] = c;
    words[3] = d;
}
