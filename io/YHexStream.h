#pragma once
// Bytes as hexadecimal text on an inner stream: writing turns each byte into two upper-case
// digits, reading turns pairs of digits (either case) back into bytes. The hex stream never
// owns its inner stream. Its seek offsets count characters of the inner stream, while its
// position and size count bytes (half of the inner stream's, rounded down).

#include <cstdint>

#include "core/YStream.h"

class YHexStream : public YStream {
public:
    explicit YHexStream(YStream& inner) : inner(&inner) {}

    // Pieces of at most 128 bytes, each written as one write of twice its length.
    void Write(const void* bytes, int64_t count) override;
    // Pieces of at most 128 bytes from up to twice as many characters; a character that is not
    // a hexadecimal digit throws "Invalid character to be converted to a number." (code 0)
    // with the earlier pieces already in the buffer. An odd last character is dropped.
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, int32_t origin) override { return inner->Seek(offset, origin); }
    int64_t GetPosition() override { return inner->GetPosition() / 2; }
    void Flush() override { inner->Flush(); }
    bool IsEnd() override { return inner->IsEnd(); }
    int64_t GetSize() override { return inner->GetSize() / 2; }
    bool IsOpen() override { return inner != nullptr; }

private:
    YStream* inner;
};
