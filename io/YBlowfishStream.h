#pragma once
// The cipher stream of the system: Blowfish (64-bit blocks, 16 rounds, a 56-byte key) in
// chained blocks over an inner stream, keyed by a text.
//
// A block's 8 bytes are two 32-bit halves in little-endian byte order (bytes 0-3 the left
// half, 4-7 the right). There is no integrity check: another key gives wrong bytes, no error.
//
// Writer: construct over the target stream, SetKeyText, Write any number of times,
// WriteFinalBlock. Reader: construct over a stream at the first cipher byte, SetKeyText with the
// same text, Read until a read delivers fewer bytes than asked.

#include <cstdint>

#include "io/BlockBufferStream.h"

class YBlowfishStream : public YCipherStream {
public:
    static constexpr int32_t BlockSize = 8;
    static constexpr int32_t KeySize = 56;

    explicit YBlowfishStream(YStream& inner);
    // Wipes the key material.
    ~YBlowfishStream() override;

    // Both throw "Cipher stream has no key." (code 258) until SetKeyText has been called.
    void EncipherBlock(const uint8_t* plainBlock, uint8_t* cipherBlock) override;
    void DecipherBlock(const uint8_t* cipherBlock, uint8_t* plainBlock) override;

    // The key is the low 8 bits of each of the first min(length, 56) characters, zero-filled
    // to 56 bytes; then the key schedule.
    virtual void SetKeyText(const YString& text);

    // The key schedule on 56 raw key bytes (also what SetKeyText ends with).
    void SetKey(const uint8_t key[KeySize]);
    bool HasKey() const { return keyed; }

    // One block as two halves (left, right), in place.
    void EncryptHalves(uint32_t& left, uint32_t& right) const;
    void DecryptHalves(uint32_t& left, uint32_t& right) const;

private:
    void CheckKeyed() const;

    uint8_t key[KeySize] = {};
    uint32_t p[18] = {};
    uint32_t s[4][256] = {};
    bool keyed = false;
};
