#pragma once
// Compressing and expanding streams for the code below the stream library.
//
// The element files and the tagged values need deflate and Zstandard, but their folders lie
// below the one that holds the compressors. They reach them through this interface: a stream
// over an inner stream that the caller keeps (never owned, never scrambled), made by one of two
// factories that the stream library binds at start-up (BindCompressionStreams() in
// io/BindCompressionStreams.h; every program and test that reads or writes element files calls
// it first). Until then, every factory call throws "Compression streams are not available."
// (code 257).
//
// Usage:
//
//     // compressing: write the plain bytes, then Finish once
//     std::unique_ptr<YCompressionStream> out = CreateDeflateStream(file, true, 100);
//     out->Write(data, size);
//     out->Finish();
//
//     // expanding: read plain bytes until Read returns 0; bad or truncated data throws
//     std::unique_ptr<YCompressionStream> in = CreateZstdStream(memory, false, 0);
//     int64_t got = in->Read(buffer, sizeof buffer);

#include <cstdint>
#include <memory>

#include "core/YStream.h"

// The 15 stream operations and Finish. A compressing stream is written and finished; an
// expanding stream is read (and may be rewound with Seek(0, FromStart), which seeks the inner
// stream to its start). Its position counts plain bytes.
class YCompressionStream : public YStream {
public:
    // Compressing: completes the compressed data (everything pending reaches the inner stream).
    // Call once after the last write; write nothing afterwards. Not used on expanding streams.
    virtual void Finish() = 0;
};

// Deflate in the zlib format. quality 1 to 100 (level (quality - 1) / 10, clamped to 0..9);
// ignored when expanding.
using DeflateStreamFactory = std::unique_ptr<YCompressionStream> (*)(YStream& inner, bool compressing, int32_t quality);
// Zstandard frames at the level; ignored when expanding.
using ZstdStreamFactory = std::unique_ptr<YCompressionStream> (*)(YStream& inner, bool compressing, int32_t level);

struct CompressionStreamFactories {
    DeflateStreamFactory deflate = nullptr;
    ZstdStreamFactory zstd = nullptr;
};

// Binds (or, with null members, unbinds) the factories. Called by the start-up before any
// other thread runs; reading the binding is safe from any thread.
void SetCompressionStreamFactories(const CompressionStreamFactories& factories);
CompressionStreamFactories GetCompressionStreamFactories();
// Both factories are bound.
bool AreCompressionStreamsAvailable();

// Make a stream over inner through the bound factory. Unbound: "Compression streams are not
// available." (code 257); a compressor that cannot start throws its own message (code 257).
std::unique_ptr<YCompressionStream> CreateDeflateStream(YStream& inner, bool compressing, int32_t quality = 100);
std::unique_ptr<YCompressionStream> CreateZstdStream(YStream& inner, bool compressing, int32_t level);
