/*
 * Turns a block cipher into a byte stream over an inner stream. Writing collects plain bytes into
 * blocks, lets the block mode mask them, enciphers them and passes them on; reading does the
 * reverse and keeps what the caller did not take. SetBlockSizes and a block mode must be in place
 * first, and WriteFinalBlock must follow the last Write. Reading and writing share the same
 * buffers and plainPosition, so one pass goes in one direction only.
 */
#include "io/BlockBufferStream.h"

#include <algorithm>
#include <cstring>

#include "core/YException.h"

// --- YCipherBlockMode ----------------------------------------------------------------------------

YCipherBlockMode::~YCipherBlockMode() = default;

// --- YChainedBlockMode ---------------------------------------------------------------------------

namespace {

// Reuses a large enough buffer, which may therefore stay longer than the length asked for. The
// loops below are bounded by chainLength and not by the buffer's size.
void MakeZeroChain(YBuffer& chain, int32_t length)
{
    if (chain.GetSize() < length || !chain.KeepsCapacity()) {
        chain.Free(true);
        chain.Resize(length);
    }
    if (chain.GetSize() > 0)
        std::memset(chain.GetData(), 0, static_cast<size_t>(chain.GetSize()));
}

}  // namespace

void YChainedBlockMode::Init(int32_t plainBlockSize, int32_t cipherBlockSize)
{
    plainSize = plainBlockSize > 0 ? plainBlockSize : 0;
    cipherSize = cipherBlockSize > 0 ? cipherBlockSize : 0;
    // Only bytes present in both kinds of block can be chained: with plain blocks of 8 and cipher
    // blocks of 16 bytes, the first 8 cipher bytes take part.
    chainLength = std::min(plainSize, cipherSize);
    MakeZeroChain(previousPlain, chainLength);
    MakeZeroChain(previousCipher, chainLength);
    lastCount = 0;
}

// Returns true when the block is to be enciphered, false when the masked bytes are to be written
// as they are. A full block is XORed with the previous cipher block: plain 35 hex with previous
// cipher 0F gives 3A. The plain byte is saved before the XOR overwrites it, since a final partial
// block needs it.
bool YChainedBlockMode::BeforeEncipher(uint8_t* plainBlock, int32_t& count)
{
    lastCount = count;
    uint8_t* x = previousPlain.GetData();
    if (count < plainSize) {
        // A final partial block: masked with the previous plain block, not enciphered.
        const int32_t n = std::min(std::max(count, 0), chainLength);
        for (int32_t i = 0; i < n; ++i)
            plainBlock[i] ^= x[i];
        return false;
    }
    const uint8_t* y = previousCipher.GetData();
    for (int32_t i = 0; i < chainLength; ++i) {
        x[i] = plainBlock[i];
        plainBlock[i] ^= y[i];
    }
    return true;
}

// Must see each enciphered block before the next BeforeEncipher, which masks with it.
int32_t YChainedBlockMode::AfterEncipher(uint8_t* cipherBlock)
{
    if (chainLength > 0)
        std::memcpy(previousCipher.GetData(), cipherBlock, static_cast<size_t>(chainLength));
    return cipherSize;
}

bool YChainedBlockMode::BeforeDecipher(uint8_t* cipherBlock, int32_t& count)
{
    lastCount = count;
    uint8_t* x = previousPlain.GetData();
    if (count < cipherSize) {
        const int32_t n = std::min(std::max(count, 0), chainLength);
        for (int32_t i = 0; i < n; ++i)
            cipherBlock[i] ^= x[i];
        return false;
    }
    // The cipher block is parked in previousPlain, because deciphering destroys no copy here but
    // AfterDecipher still needs the older block in previousCipher.
    if (chainLength > 0)
        std::memcpy(x, cipherBlock, static_cast<size_t>(chainLength));
    return true;
}

// Undoes the mask and then moves the chain on. With 3A deciphered and 0F as the previous cipher
// byte, p is 35. y must be read before it takes the parked cipher byte from x, and x must give
// that byte up before it takes p.
int32_t YChainedBlockMode::AfterDecipher(uint8_t* plainBlock)
{
    uint8_t* x = previousPlain.GetData();
    uint8_t* y = previousCipher.GetData();
    for (int32_t i = 0; i < chainLength; ++i) {
        const uint8_t p = plainBlock[i] ^ y[i];
        plainBlock[i] = p;
        y[i] = x[i];  // this block's cipher byte, for the next block
        x[i] = p;     // this block's plain byte, for a final partial block
    }
    return plainSize;
}

// --- YBufferingStream ----------------------------------------------------------------------------

YBufferingStream::YBufferingStream(YStream& inner, std::unique_ptr<YCipherBlockMode> mode)
    : inner(&inner), blockMode(std::move(mode))
{
}

// Writes nothing out: plain bytes still held are lost unless WriteFinalBlock ran before.
YBufferingStream::~YBufferingStream() = default;

// Starts a new pass: bytes still held are dropped and the mode's chain is reset. A size of zero or
// less leaves its buffer empty, which CheckInitialized then reports.
void YBufferingStream::SetBlockSizes(int32_t plainSize, int32_t cipherSize)
{
    plainBlock.Free(true);
    cipherBlock.Free(true);
    if (plainSize > 0)
        plainBlock.Resize(plainSize);
    if (cipherSize > 0)
        cipherBlock.Resize(cipherSize);
    plainPosition = 0;
    tailPosition = 0;
    tailLength = 0;
    if (blockMode)
        blockMode->Init(GetPlainBlockSize(), GetCipherBlockSize());
}

// May come before or after SetBlockSizes, as both initialise the mode with the current sizes. The
// chain starts afresh, but bytes already held stay.
void YBufferingStream::SetBlockMode(std::unique_ptr<YCipherBlockMode> mode)
{
    blockMode = std::move(mode);
    if (blockMode)
        blockMode->Init(GetPlainBlockSize(), GetCipherBlockSize());
}

void YBufferingStream::CheckInitialized() const
{
    if (plainBlock.GetSize() <= 0 || cipherBlock.GetSize() <= 0 || !blockMode)
        ThrowException("Buffering stream has not been initialized.", ErrorCodeStreamNotOpen);
}

void YBufferingStream::Write(const void* bytes, int64_t count)
{
    CheckInitialized();
    if (count < 0)
        ThrowException("Trying to write a block of negative size.", ErrorCodeGeneral);
    const int32_t plainSize = GetPlainBlockSize();
    const int32_t cipherSize = GetCipherBlockSize();
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    uint8_t* plain = plainBlock.GetData();
    uint8_t* cipher = cipherBlock.GetData();

    // With blocks of 8 and 5 bytes held, room is 3: a write of 6 completes and sends one block and
    // leaves 3 bytes held. A block goes out as soon as it is full, so fewer than plainSize bytes
    // remain after the call.
    int64_t room = plainSize - plainPosition;
    if (count < room) {
        if (count > 0)
            std::memcpy(plain + plainPosition, source, static_cast<size_t>(count));
        plainPosition += static_cast<int32_t>(count);
        return;
    }
    while (count >= room) {
        std::memcpy(plain + plainPosition, source, static_cast<size_t>(room));
        int32_t blockCount = plainSize;
        blockMode->BeforeEncipher(plain, blockCount);
        EncipherBlock(plain, cipher);
        blockMode->AfterEncipher(cipher);
        // The block is complete before the inner write: a failing inner stream leaves nothing
        // held twice.
        plainPosition = 0;
        source += room;
        count -= room;
        inner->Write(cipher, cipherSize);
        room = plainSize;
    }
    if (count > 0)
        std::memcpy(plain, source, static_cast<size_t>(count));
    plainPosition = static_cast<int32_t>(count);
}

// Does nothing when the data ended on a block boundary. Otherwise the mode decides: with
// YChainedBlockMode, 20 bytes in blocks of 8 leave as 8, 8 and a masked tail of 4, without
// padding.
void YBufferingStream::WriteFinalBlock()
{
    if (plainPosition <= 0)
        return;
    CheckInitialized();
    uint8_t* plain = plainBlock.GetData();
    uint8_t* cipher = cipherBlock.GetData();
    int32_t count = plainPosition;
    // Cleared before the inner write, so a second call sends nothing twice, even after a failure.
    plainPosition = 0;
    tailPosition = 0;
    if (blockMode->BeforeEncipher(plain, count)) {
        EncipherBlock(plain, cipher);
        blockMode->AfterEncipher(cipher);
        inner->Write(cipher, GetCipherBlockSize());
    } else {
        // The mode receives count by reference and may change it; the clamp keeps the write inside
        // the plain block.
        count = std::clamp(count, 0, GetPlainBlockSize());
        inner->Write(plain, count);
    }
}

int32_t YBufferingStream::ReadCipherBlock()
{
    // An inner stream may deliver a block in pieces (a pipe, a decompressor): only a read of
    // nothing ends the data, so that a short piece is not taken for the final block.
    const int32_t size = GetCipherBlockSize();
    uint8_t* cipher = cipherBlock.GetData();
    int32_t got = 0;
    while (got < size) {
        const int64_t n = inner->Read(cipher + got, size - got);
        if (n <= 0)
            break;
        got += static_cast<int32_t>(std::min<int64_t>(n, size - got));
    }
    return got;
}

// Serves the rest of the last deciphered block first, then a final partial block, then new blocks
// from the inner stream. With blocks of 8, a read of 5 leaves plainPosition at 5; a following read
// of 6 takes the 3 left and 3 from the next block.
int64_t YBufferingStream::Read(void* buffer, int64_t count)
{
    CheckInitialized();
    if (count <= 0)
        return 0;
    const int32_t plainSize = GetPlainBlockSize();
    uint8_t* target = static_cast<uint8_t*>(buffer);
    uint8_t* plain = plainBlock.GetData();
    uint8_t* cipher = cipherBlock.GetData();
    int64_t delivered = 0;

    if (plainPosition > 0) {
        const int64_t available = plainSize - plainPosition;
        // An exact fit leaves plainPosition at plainSize. The next call then finds nothing
        // available and resets it below.
        if (count <= available) {
            std::memcpy(target, plain + plainPosition, static_cast<size_t>(count));
            plainPosition += static_cast<int32_t>(count);
            return count;
        }
        if (available > 0)
            std::memcpy(target, plain + plainPosition, static_cast<size_t>(available));
        delivered = available;
        plainPosition = 0;
    }
    if (tailLength > 0) {
        // The final partial block: once it is used up the stream is at its end.
        const int64_t available = tailLength - tailPosition;
        const int64_t take = std::min(available, count - delivered);
        if (take > 0) {
            std::memcpy(target + delivered, cipher + tailPosition, static_cast<size_t>(take));
            tailPosition += static_cast<int32_t>(take);
            delivered += take;
        }
        // tailLength stays set after the tail is used up, so further reads give 0 without asking
        // the inner stream again.
        return delivered;
    }
    while (delivered < count) {
        int32_t got = ReadCipherBlock();
        if (got == 0)
            return delivered;
        const int64_t wanted = count - delivered;
        if (blockMode->BeforeDecipher(cipher, got)) {
            DecipherBlock(cipher, plain);
            blockMode->AfterDecipher(plain);
            const int64_t take = std::min<int64_t>(plainSize, wanted);
            std::memcpy(target + delivered, plain, static_cast<size_t>(take));
            // At least 1 here, which marks the plain block as holding deciphered data for the next
            // call.
            plainPosition = static_cast<int32_t>(take);
            delivered += take;
        } else {
            // A partial block is unmasked in place and never deciphered, so its remaining bytes
            // are served from the cipher buffer.
            tailLength = std::clamp(got, 0, GetCipherBlockSize());
            if (tailLength == 0)
                return delivered;
            const int64_t take = std::min<int64_t>(tailLength, wanted);
            std::memcpy(target + delivered, cipher, static_cast<size_t>(take));
            tailPosition = static_cast<int32_t>(take);
            delivered += take;
            return delivered;
        }
    }
    return delivered;
}

// --- YCipherStream -------------------------------------------------------------------------------

void YCipherStream::SetKeyLength(int32_t)
{
    // Both key setters throw for any argument instead of ignoring it, so a caller cannot carry on
    // as though the key settings had been accepted.
    ThrowException("Service \"set crypto key length\" is not implemented.", ErrorCodeNotImplemented);
}

void YCipherStream::SetKeyFromText(const YString&)
{
    ThrowException("Service \"set crypto-stream key in text form\" is not implemented.", ErrorCodeNotImplemented);
}
