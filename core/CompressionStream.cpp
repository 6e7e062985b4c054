/*
 * Keeps two process-wide factory pointers and forwards stream creation to them.
 * SetCompressionStreamFactories has to run before the first Create call, which otherwise throws.
 */
#include "core/CompressionStream.h"

#include <atomic>

#include "core/YException.h"

namespace {

// Release stores pair with acquire loads, so a thread that sees a factory also sees what the
// binding thread wrote before storing it.
std::atomic<DeflateStreamFactory> boundDeflate{nullptr};
std::atomic<ZstdStreamFactory> boundZstd{nullptr};

[[noreturn]] void ThrowNotAvailable()
{
    ThrowException("Compression streams are not available.", ErrorCodeStreamInit);
}

}  // namespace

void SetCompressionStreamFactories(const CompressionStreamFactories& factories)
{
    // The two stores are separate steps: a reader running between them would see the new deflate
    // factory with the old zstd one.
    boundDeflate.store(factories.deflate, std::memory_order_release);
    boundZstd.store(factories.zstd, std::memory_order_release);
}

CompressionStreamFactories GetCompressionStreamFactories()
{
    CompressionStreamFactories result;
    result.deflate = boundDeflate.load(std::memory_order_acquire);
    result.zstd = boundZstd.load(std::memory_order_acquire);
    return result;
}

bool AreCompressionStreamsAvailable()
{
    return boundDeflate.load(std::memory_order_acquire) != nullptr &&
           boundZstd.load(std::memory_order_acquire) != nullptr;
}

std::unique_ptr<YCompressionStream> CreateDeflateStream(YStream& inner, bool compressing, int32_t quality)
{
    // Loaded once, so the pointer tested is also the pointer called.
    DeflateStreamFactory factory = boundDeflate.load(std::memory_order_acquire);
    if (factory == nullptr)
        ThrowNotAvailable();
    return factory(inner, compressing, quality);
}

std::unique_ptr<YCompressionStream> CreateZstdStream(YStream& inner, bool compressing, int32_t level)
{
    ZstdStreamFactory factory = boundZstd.load(std::memory_order_acquire);
    if (factory == nullptr)
        ThrowNotAvailable();
    return factory(inner, compressing, level);
}
