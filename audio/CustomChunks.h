#pragma once
// The non-audio chunks of a WAV file, kept with the sample buffer that was loaded from it. Each
// kept chunk is one YBuffer of padded length + 8 bytes: the chunk id as it stands in the file,
// the padded length (the length rounded up to even) as a little-endian int32, then the chunk's
// bytes; a chunk cut short by the end of the file has zeros in its unread tail. "smpl" and
// "inst" chunks are also parsed into the fixed fields below (and stay in the list).

#include <cstdint>

#include "core/YArray.h"

class YBuffer;
class YStream;

class CustomChunks {
public:
    CustomChunks() = default;
    ~CustomChunks();
    CustomChunks(const CustomChunks&) = delete;
    CustomChunks& operator=(const CustomChunks&) = delete;

    // Empties the list and walks the RIFF file from the stream's position: every chunk other
    // than "data" and "fmt " is kept, up to the first one longer than 1 MiB (which ends the walk
    // without an error). At the end the stream is left after the id of the last data chunk.
    // File faults throw YException (code 256); the chunks read before stay.
    void Read(YStream& stream);
    // Releases every chunk buffer; the flags and parsed bytes stay.
    void ReleaseChunks();

    // The largest chunk kept.
    static constexpr int64_t MaximumChunkBytes = 1048576;

    PtrArray<YBuffer> chunks;
    bool hasInstrument = false;
    bool hasSampler = false;
    bool hasLoop = false;
    uint8_t instrument[7] = {};
    uint8_t sampler[36] = {};
    uint8_t loop[24] = {};
};
