#pragma once
// Hash streams: write-only streams that digest whatever is written into them, so any code that
// writes into a stream (a copy loop, an element-tree writer) can feed a digest.
//
// One digest: create (or Reset), Write any number of times, Finish, then WriteDigest (or read
// the state). Finish does not reset: a stream is reset before it digests a second message.
// Reading and positioning keep the stream base's 'Service "..." is not implemented.'.

#include <cstdint>

#include "core/YStream.h"

class YHashStream : public YStream {
public:
    YHashStream() = default;
    // Frees the block buffer when a concrete class allocated one.
    ~YHashStream() override;

    // The block-oriented write: collects blocks of the block size and hands each full one to
    // ProcessBlock. Throws "Cryptographic hash stream has not been initialized." (code 0) when
    // the block size is not set; a negative count throws "Trying to write a block of negative
    // size." (code 0).
    void Write(const void* bytes, int64_t count) override;

    // --- the operations of a hash stream, after the 15 of the stream --------------------------
    // Starts a new digest: empties the block buffer.
    virtual void Reset();
    // Completes the digest: a partial block is zero-filled and processed.
    virtual void Finish();
    // Writes the finished digest into the target with one write.
    virtual void WriteDigest(YStream& target) = 0;
    virtual int32_t GetDigestSize() = 0;
    // Digests one full block of the block buffer; nothing in the base.
    virtual void ProcessBlock(const uint8_t* block);

protected:
    // For concrete classes that use the block-oriented write: allocates a buffer of the size.
    void SetBlockSize(int64_t size);

    int64_t blockSize = 0;  // 0: not initialised
    int64_t fill = 0;       // bytes held in the block buffer
    uint8_t* blockBuffer = nullptr;
};

// MD5 as RFC 1321 defines it. Seed 0 (every stream of the system) gives standard MD5; another
// seed offsets the four initial words and gives a private variant. The stream never allocates
// and hashes large writes in place.
class YMD5Stream : public YHashStream {
public:
    static constexpr int32_t DigestSize = 16;

    explicit YMD5Stream(uint32_t seed = 0);

    // Any count (the bit count is 64-bit); a negative count throws as for the base.
    void Write(const void* bytes, int64_t count) override;
    void Reset() override;
    // Padding and the final transform; the state then holds the digest.
    void Finish() override;
    // The 16 digest bytes (A, B, C, D, each little-endian) in one write of 16 bytes.
    void WriteDigest(YStream& target) override;
    int32_t GetDigestSize() override { return DigestSize; }

    // The 16 digest bytes in the standard order (meaningful after Finish).
    void GetDigest(uint8_t digest[DigestSize]) const;
    // The chaining words A, B, C, D.
    const uint32_t* GetState() const { return state; }

    // The compression function: adds the transform of each of the count 64-byte blocks at data
    // into the four state words.
    static void Transform(uint32_t state[4], const uint8_t* data, int64_t blockCount);

private:
    uint32_t seed;
    uint32_t bitCount[2];  // message length in bits: low word, high word
    uint8_t buffer[64];    // the partial block not yet transformed
    uint32_t state[4];
};
