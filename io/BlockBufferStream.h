#pragma once
// Block-buffering streams: the bridge between block ciphers, which work on whole blocks, and
// stream users, who write and read any number of bytes.
//
// A buffering stream sits over an inner stream that it never owns. Written bytes are collected
// into plain blocks; each full block goes through the block mode and the cipher and is written
// to the inner stream. Reading pulls cipher blocks from the inner stream and hands out their
// deciphered bytes. The block mode object (owned) decides what happens to a block before and
// after the cipher and to a final block that is not full.
//
// Writers call WriteFinalBlock after their last write: the destructor does not write a pending
// block, so a writer that omits it loses the bytes of the last partial block.

#include <cstdint>
#include <memory>

#include "core/YShortString.h"
#include "core/YStream.h"
#include "core/YString.h"

// What happens to a block around the cipher.
class YCipherBlockMode {
public:
    YCipherBlockMode() = default;
    YCipherBlockMode(const YCipherBlockMode&) = delete;
    YCipherBlockMode& operator=(const YCipherBlockMode&) = delete;

    virtual ~YCipherBlockMode();
    virtual void Init(int32_t plainBlockSize, int32_t cipherBlockSize) = 0;
    // True: encipher the block. False: write count bytes of it (as transformed) unenciphered.
    virtual bool BeforeEncipher(uint8_t* plainBlock, int32_t& count) = 0;
    // Returns the cipher block size.
    virtual int32_t AfterEncipher(uint8_t* cipherBlock) = 0;
    // True: decipher the block. False: deliver count bytes of it (as transformed) as they are.
    virtual bool BeforeDecipher(uint8_t* cipherBlock, int32_t& count) = 0;
    // Returns the plain block size.
    virtual int32_t AfterDecipher(uint8_t* plainBlock) = 0;
};

// Cipher block chaining with an all-zero start value (C1 = E(P1), Ci = E(Pi XOR Ci-1)). A final
// partial block of k bytes is the XOR of its bytes with the first k bytes of the previous full
// plain block (zero bytes when there was none), not enciphered: the output is exactly as long as
// the input. Full blocks need the cipher; the partial block has no confidentiality of its own.
class YChainedBlockMode : public YCipherBlockMode {
public:
    void Init(int32_t plainBlockSize, int32_t cipherBlockSize) override;
    bool BeforeEncipher(uint8_t* plainBlock, int32_t& count) override;
    int32_t AfterEncipher(uint8_t* cipherBlock) override;
    bool BeforeDecipher(uint8_t* cipherBlock, int32_t& count) override;
    int32_t AfterDecipher(uint8_t* plainBlock) override;

private:
    int32_t plainSize = 0;
    int32_t cipherSize = 0;
    int32_t chainLength = 0;  // the smaller of the two sizes
    YBuffer previousPlain;    // X: chain length bytes
    YBuffer previousCipher;   // Y: chain length bytes
    int32_t lastCount = 0;
};

class YBufferingStream : public YStream {
public:
    // The stream works on inner (not owned) and owns mode (may be null until SetBlockMode).
    YBufferingStream(YStream& inner, std::unique_ptr<YCipherBlockMode> mode);
    ~YBufferingStream() override;

    // Enciphers and writes every completed block; keeps the rest. Throws "Buffering stream has
    // not been initialized." (code 258) while a block size is unset; a negative count throws
    // "Trying to write a block of negative size." (code 0).
    void Write(const void* bytes, int64_t count) override;
    // Up to count deciphered bytes; fewer only at the end of the inner stream. 0 for count <= 0.
    int64_t Read(void* buffer, int64_t count) override;

    // --- the operations of a buffering stream, after the 15 of the stream --------------------
    // Writes a pending partial plain block through the block mode; the chain goes on.
    virtual void WriteFinalBlock();
    // Exactly one block each (the block sizes of this stream).
    virtual void EncipherBlock(const uint8_t* plainBlock, uint8_t* cipherBlock) = 0;
    virtual void DecipherBlock(const uint8_t* cipherBlock, uint8_t* plainBlock) = 0;

    int32_t GetPlainBlockSize() const { return static_cast<int32_t>(plainBlock.GetSize()); }
    int32_t GetCipherBlockSize() const { return static_cast<int32_t>(cipherBlock.GetSize()); }

protected:
    // Allocates both block buffers, resets the positions and initialises the block mode.
    void SetBlockSizes(int32_t plainSize, int32_t cipherSize);
    void SetBlockMode(std::unique_ptr<YCipherBlockMode> mode);

private:
    void CheckInitialized() const;
    // Reads up to a cipher block from the inner stream, fewer only at its end.
    int32_t ReadCipherBlock();

    YStream* inner;
    YBuffer plainBlock;
    YBuffer cipherBlock;
    int32_t plainPosition = 0;  // writing: bytes held; reading: bytes of the block delivered
    int32_t tailPosition = 0;   // reading: bytes of the final partial block delivered
    int32_t tailLength = 0;     // reading: length of the final partial block, once seen
    std::unique_ptr<YCipherBlockMode> blockMode;
};

// A buffering stream with key operations. Both defaults throw 'Service "..." is not
// implemented.' (code 1).
class YCipherStream : public YBufferingStream {
public:
    using YBufferingStream::YBufferingStream;

    virtual void SetKeyLength(int32_t length);
    virtual void SetKeyFromText(const YString& text);
};
