#include "io/YBlowfishStream.h"

#include <algorithm>
#include <cstring>

#include "core/YException.h"

namespace {

#include "io/BlowfishTables.inc"

inline uint32_t LoadLittle32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline void StoreLittle32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Clears memory in a way the compiler cannot drop as a dead store.
void Wipe(void* block, size_t size)
{
    volatile uint8_t* p = static_cast<volatile uint8_t*>(block);
    while (size-- > 0)
        *p++ = 0;
}

}  // namespace

YBlowfishStream::YBlowfishStream(YStream& inner) : YCipherStream(inner, std::make_unique<YChainedBlockMode>())
{
    SetBlockSizes(BlockSize, BlockSize);
}

YBlowfishStream::~YBlowfishStream()
{
    Wipe(key, sizeof key);
    Wipe(p, sizeof p);
    Wipe(s, sizeof s);
}

void YBlowfishStream::CheckKeyed() const
{
    // Without a key schedule the tables would be all zero and the "cipher" would leak the text.
    if (!keyed)
        ThrowException("Cipher stream has no key.", ErrorCodeStreamNotOpen);
}

#define BLOWFISH_F(x) (((s[0][(x) >> 24] + s[1][((x) >> 16) & 0xFF]) ^ s[2][((x) >> 8) & 0xFF]) + s[3][(x)&0xFF])

void YBlowfishStream::EncryptHalves(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left ^ p[0];
    uint32_t r = right;
    for (int i = 1; i < 17; i += 2) {
        r ^= BLOWFISH_F(l) ^ p[i];
        l ^= BLOWFISH_F(r) ^ p[i + 1];
    }
    left = r ^ p[17];
    right = l;
}

void YBlowfishStream::DecryptHalves(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left ^ p[17];
    uint32_t r = right;
    for (int i = 16; i > 0; i -= 2) {
        r ^= BLOWFISH_F(l) ^ p[i];
        l ^= BLOWFISH_F(r) ^ p[i - 1];
    }
    left = r ^ p[0];
    right = l;
}

#undef BLOWFISH_F

void YBlowfishStream::EncipherBlock(const uint8_t* plainBlock, uint8_t* cipherBlock)
{
    CheckKeyed();
    std::memmove(cipherBlock, plainBlock, BlockSize);
    uint32_t left = LoadLittle32(cipherBlock);
    uint32_t right = LoadLittle32(cipherBlock + 4);
    EncryptHalves(left, right);
    StoreLittle32(cipherBlock, left);
    StoreLittle32(cipherBlock + 4, right);
}

void YBlowfishStream::DecipherBlock(const uint8_t* cipherBlock, uint8_t* plainBlock)
{
    CheckKeyed();
    std::memmove(plainBlock, cipherBlock, BlockSize);
    uint32_t left = LoadLittle32(plainBlock);
    uint32_t right = LoadLittle32(plainBlock + 4);
    DecryptHalves(left, right);
    StoreLittle32(plainBlock, left);
    StoreLittle32(plainBlock + 4, right);
}

void YBlowfishStream::SetKeyText(const YString& text)
{
    uint8_t raw[KeySize] = {};
    const int32_t n = std::min(text.Length(), KeySize);
    for (int32_t i = 0; i < n; ++i)
        raw[i] = static_cast<uint8_t>(text.CharAt(i) & 0xFF);
    SetKey(raw);
    Wipe(raw, sizeof raw);
}

void YBlowfishStream::SetKey(const uint8_t newKey[KeySize])
{
    std::memcpy(key, newKey, KeySize);
    std::memcpy(p, BlowfishInitialP, sizeof p);
    std::memcpy(s, BlowfishInitialS, sizeof s);
    // The 56 key bytes as fourteen big-endian words, cycled over the 18 subkeys.
    for (int i = 0; i < 18; ++i) {
        const uint8_t* k = key + 4 * (i % 14);
        p[i] ^= static_cast<uint32_t>(k[0]) << 24 | static_cast<uint32_t>(k[1]) << 16 |
                static_cast<uint32_t>(k[2]) << 8 | static_cast<uint32_t>(k[3]);
    }
    uint32_t left = 0;
    uint32_t right = 0;
    for (int i = 0; i < 18; i += 2) {
        EncryptHalves(left, right);
        p[i] = left;
        p[i + 1] = right;
    }
    for (int box = 0; box < 4; ++box) {
        for (int i = 0; i < 256; i += 2) {
            EncryptHalves(left, right);
            s[box][i] = left;
            s[box][i + 1] = right;
        }
    }
    keyed = true;
}
