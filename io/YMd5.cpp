/*
 * Two ways of feeding a digest from stream writes. The base class gathers bytes in a buffer of a
 * chosen block size and passes full blocks to a virtual hook. The MD5 class replaces that path: it
 * keeps its own 64-byte buffer, derives the number of held bytes from the running bit count, and
 * runs whole blocks directly from the caller's memory. Finishing pads through the same write path,
 * after which the four state words are the digest. They stay readable until a reset or a further
 * write changes them.
 */
#include "io/YMd5.h"

#include <bit>
#include <cstring>

#include "core/YException.h"
#include "io/Md5Steps.h"

namespace {

// Shared by both Write methods, so the message and code are the same whichever class rejects the
// count.
[[noreturn]] void ThrowNegativeWrite()
{
    ThrowException("Trying to write a block of negative size.", ErrorCodeGeneral);
}

// Reads bytes 01 02 03 04 as 0x04030201 on any host. The memcpy lets p be unaligned, which matters
// because blocks are read straight from caller memory.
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

// Shifts work on the value, not its memory layout, so the low byte comes first on any host.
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
// Selects c where a bit of b is set and d where it is clear: b=1 gives d^c^d = c, b=0 gives d.
// This and its siblings expand to several statements, so they cannot stand as the body of an
// unbraced if.
#define MD5_F(a, b, c, d, x, s, t)                                                                                     \
    a += (x) + (t);                                                                                                    \
    MD5_EARLY(a);                                                                                                      \
    a += (d) ^ ((b) & ((c) ^ (d)));                                                                                    \
    a = std::rotl(a, s) + (b)
// The halves c&~d and b&d share no set bits, so adding them carries nothing and equals their OR.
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

// Allocates before freeing, so a failed allocation leaves the old buffer and size intact. Held
// bytes are dropped; a size of zero or less returns the stream to the uninitialised state.
void YHashStream::SetBlockSize(int64_t size)
{
    uint8_t* fresh = size > 0 ? new uint8_t[static_cast<size_t>(size)] : nullptr;
    delete[] blockBuffer;
    blockBuffer = fresh;
    blockSize = size > 0 ? size : 0;
    fill = 0;
}

// Keeps fill below blockSize between calls, so room is at least 1. With blocks of 5 and 3 bytes
// held, a write of 13 completes one block with 2 bytes, processes two more and holds the last
// byte.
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
        // Whole blocks are copied too, so ProcessBlock receives the block buffer in every case.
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

// With nothing held no block is processed, so a second call in a row has no effect.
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
    // A zero bit count also marks the buffer as empty, so its old bytes need no clearing.
    bitCount[0] = 0;
    bitCount[1] = 0;
    // A non-zero seed moves each initial word by its own odd multiple of the seed.
    state[0] = 0x67452301u + seed * 0x9E3779B1u;
    // The arithmetic wraps modulo 2^32. Multiplying by an odd number is reversible there, so
    // different seeds give different words.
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
    // Bytes held before this write: the count in bytes, modulo 64. It must be read before the
    // count is advanced.
    const uint32_t held = (bitCount[0] >> 3) & 63;
    // The length is counted modulo 2^64 bits, as the padding records it.
    bits += static_cast<uint64_t>(count) << 3;
    bitCount[0] = static_cast<uint32_t>(bits);
    bitCount[1] = static_cast<uint32_t>(bits >> 32);

    uint64_t remaining = static_cast<uint64_t>(count);
    if (held != 0) {
        // With 60 bytes held and 10 arriving, take is 4; the completed block is transformed and 6
        // bytes remain.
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
    // Saved before padding, because the Write below advances bitCount and the padding must not
    // count towards the message length.
    const uint32_t lengthWords[2] = {bitCount[0], bitCount[1]};
    const uint32_t held = (bitCount[0] >> 3) & 63;
    // Brings the held bytes to 56, leaving 8 for the length. Holding 55 pads 1 byte; holding 56
    // pads 64, which fills this block and 56 bytes of the next, and is the most the array must
    // supply.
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
    // Works on local copies and stores them back after the last block; a count of zero or less
    // leaves the words unchanged.
    uint32_t a = words[0], b = words[1], c = words[2], d = words[3];
    for (; blockCount > 0; --blockCount, data += 64) {
        alignas(16) uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = LoadLittle32(data + 4 * i);
        // The values at block entry, added back after the steps to chain this block to the
        // previous ones.
        const uint32_t aa = a, bb = b, cc = c, dd = d;

// Pastes f onto MD5_ to pick the round macro and turns the index k into the message word x[k].
#define MD5_STEP(f, a, b, c, d, k, s, t) MD5_##f(a, b, c, d, x[k], s, t);
        MD5_STEPS(MD5_STEP)
#undef MD5_STEP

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
