/*
 * Supplies the factories through which core creates deflate and zstd streams without depending on
 * their classes.
 */
#include "io/BindCompressionStreams.h"

#include <memory>

#include "core/CompressionStream.h"
#include "io/YZlibStream.h"
#include "io/YZstdStream.h"

namespace {

std::unique_ptr<YCompressionStream> MakeDeflateStream(YStream& inner, bool compressing, int32_t quality)
{
    // Unlike the zstd stream, this one is set up in two steps, so Init must run before the stream
    // is handed out.
    auto stream = std::make_unique<YZlibStream>();
    stream->Init(&inner, compressing, quality);
    return stream;
}

std::unique_ptr<YCompressionStream> MakeZstdStream(YStream& inner, bool compressing, int32_t level)
{
    return std::make_unique<YZstdStream>(&inner, compressing, level);
}

}  // namespace

void BindCompressionStreams()
{
    CompressionStreamFactories factories;
    factories.deflate = &MakeDeflateStream;
    factories.zstd = &MakeZstdStream;
    SetCompressionStreamFactories(factories);
}
