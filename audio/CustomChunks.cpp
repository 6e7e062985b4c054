/*
 * Walks the chunks of a RIFF WAVE stream and keeps a copy of those other than format and data, up
 * to the first one larger than MaximumChunkBytes. A kept chunk is a pooled buffer with the id, the
 * padded length and the body; sampler, loop and instrument values are also copied into fixed
 * records. The list owns its buffers and returns them to the pool on the next read or on
 * destruction. A walk that ends without a fault leaves the stream at the length field of the last
 * data chunk, if it met one.
 */
#include "audio/CustomChunks.h"

#include <cstring>

#include "audio/WavReader.h"
#include "core/YShortString.h"
#include "core/YStream.h"

namespace {

int32_t Le32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

}  // namespace

CustomChunks::~CustomChunks()
{
    ReleaseChunks();
}

void CustomChunks::ReleaseChunks()
{
    for (int32_t i = 0; i < chunks.count; ++i)
        BufferRecordPool::DeleteBuffer(chunks.data[i]);
    chunks.Free();
}

void CustomChunks::Read(YStream& stream)
{
    ReleaseChunks();
    uint8_t header[12];
    if (stream.Read(header, 12) != 12)
        ThrowWavFault("No WAVe header found.");
    if (std::memcmp(header, "RIFF", 4) != 0)
        ThrowWavFault("The stream is not a RIFF standard file.");
    if (std::memcmp(header + 8, "WAVE", 4) != 0)
        ThrowWavFault("Note a WAVe file.");
    bool dataSeen = false;
    int64_t dataPosition = 0;
    while (!stream.IsEnd()) {
        uint8_t id[4];
        if (stream.Read(id, 4) != 4)
            ThrowWavFault("No chunk identifier found.");
        const bool isData = std::memcmp(id, "data", 4) == 0;
        if (isData) {
            dataSeen = true;
            dataPosition = stream.GetPosition();
        }
        uint8_t lengthBytes[4];
        if (stream.Read(lengthBytes, 4) != 4)
            ThrowWavFault("No unknown chunk length found.");
        const int32_t length = Le32(lengthBytes);
        if (length < 0)
            ThrowWavFault("The file format seems to be broken.");
        // Rounds up to an even length, 5 to 6. The 64-bit arithmetic matters for 0x7FFFFFFF, where
        // adding 1 would overflow an int32_t.
        const int64_t padded = (int64_t(length) + 1) / 2 * 2;
        if (isData) {
            stream.Seek(length, YStream::FromCurrent);
            if (length % 2 != 0) {
                // A missing pad byte after the data is tolerated.
                const int64_t position = stream.GetPosition();
                uint8_t pad;
                // A nonzero byte is taken as the first letter of the next chunk's id, so the
                // stream goes back in front of it.
                if (stream.Read(&pad, 1) == 1 && pad != 0)
                    stream.Seek(position, YStream::FromStart);
            }
            continue;
        }
        if (std::memcmp(id, "fmt ", 4) == 0) {
            stream.Seek(padded, YStream::FromCurrent);
            continue;
        }
        if (padded > MaximumChunkBytes)
            break;
        YBuffer* chunk = BufferRecordPool::NewBuffer();
        // Until it is added to the list, the buffer has no other owner, so a failed Resize must
        // return it to the pool here.
        try {
            chunk->Resize(padded + 8);
        } catch (...) {
            BufferRecordPool::DeleteBuffer(chunk);
            throw;
        }
        chunks.Add(chunk);
        uint8_t* bytes = chunk->GetData();
        std::memcpy(bytes, id, 4);
        const int32_t paddedField = static_cast<int32_t>(padded);
        bytes[4] = uint8_t(paddedField);
        bytes[5] = uint8_t(paddedField >> 8);
        bytes[6] = uint8_t(paddedField >> 16);
        bytes[7] = uint8_t(paddedField >> 24);
        const int64_t got = padded > 0 ? stream.Read(bytes + 8, padded) : 0;
        // A chunk cut short by the end of the file keeps zeros in its unread tail.
        if (got < padded)
            std::memset(bytes + 8 + (got > 0 ? got : 0), 0, size_t(padded - (got > 0 ? got : 0)));
        const uint8_t* body = bytes + 8;
        if (std::memcmp(id, "smpl", 4) == 0) {
            std::memset(sampler, 0, sizeof(sampler));
            std::memcpy(sampler, body, size_t(padded < 36 ? padded : 36));
            hasSampler = true;
            // Byte 28 is the loop count. A loop record needs both a nonzero count and bytes behind
            // the first 36; a body of 40 bytes fills 4 of its 24 bytes and leaves zeros in the
            // rest.
            if (padded > 36 && Le32(sampler + 28) != 0) {
                std::memset(loop, 0, sizeof(loop));
                std::memcpy(loop, body + 36, size_t(padded - 36 < 24 ? padded - 36 : 24));
                hasLoop = true;
            }
        } else if (std::memcmp(id, "inst", 4) == 0) {
            std::memset(instrument, 0, sizeof(instrument));
            std::memcpy(instrument, body, size_t(padded < 7 ? padded : 7));
            hasInstrument = true;
        }
    }
    if (dataSeen)
        stream.Seek(dataPosition, YStream::FromStart);
}
