// MD5 of a 64 MiB buffer: our hash stream against OpenSSL's EVP_Digest on the same bytes; and the
// same buffer as 64 blocks of 1 MiB with a digest each, as a package is checked: side by side in
// groups (Md5OfMessages) against OpenSSL's digest of one block after another, and the best form
// of the groups (sixteen lanes with AVX-512) against their AVX2 form (eight lanes).

#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <vector>

#include "io/Md5Lanes.h"
#include "io/YMd5.h"

namespace {

constexpr size_t BufferBytes = 64 * 1024 * 1024;

const std::vector<uint8_t>& Buffer()
{
    static const std::vector<uint8_t> buffer = [] {
        std::vector<uint8_t> bytes(BufferBytes);
        std::mt19937_64 random(1);
        for (size_t i = 0; i < bytes.size(); i += 8) {
            const uint64_t v = random();
            for (size_t k = 0; k < 8; ++k)
                bytes[i + k] = static_cast<uint8_t>(v >> (8 * k));
        }
        return bytes;
    }();
    return buffer;
}

void BM_Md5Stream(benchmark::State& state)
{
    const std::vector<uint8_t>& buffer = Buffer();
    for (auto _ : state) {
        YMD5Stream md5;
        md5.Write(buffer.data(), static_cast<int64_t>(buffer.size()));
        md5.Finish();
        uint8_t digest[16];
        md5.GetDigest(digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
}
BENCHMARK(BM_Md5Stream)->Unit(benchmark::kMillisecond);

void BM_OpenSslMd5(benchmark::State& state)
{
    const std::vector<uint8_t>& buffer = Buffer();
    for (auto _ : state) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_Digest(buffer.data(), buffer.size(), digest, &length, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
}
BENCHMARK(BM_OpenSslMd5)->Unit(benchmark::kMillisecond);

constexpr size_t BlockBytes = 1048576;
constexpr int32_t Blocks = static_cast<int32_t>(BufferBytes / BlockBytes);

void TimeMd5Blocks(benchmark::State& state, Md5Form form)
{
    const std::vector<uint8_t>& buffer = Buffer();
    std::vector<const uint8_t*> blocks;
    std::vector<int64_t> sizes(Blocks, static_cast<int64_t>(BlockBytes));
    for (int32_t i = 0; i < Blocks; ++i)
        blocks.push_back(buffer.data() + static_cast<size_t>(i) * BlockBytes);
    std::vector<uint8_t> digests(static_cast<size_t>(Blocks) * Md5DigestBytes);
    for (auto _ : state) {
        Md5OfMessages(blocks.data(), sizes.data(), Blocks, reinterpret_cast<uint8_t(*)[Md5DigestBytes]>(digests.data()),
                      form);
        benchmark::DoNotOptimize(digests.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
}

void BM_Md5Blocks(benchmark::State& state)
{
    TimeMd5Blocks(state, Md5Form::Best);
}
BENCHMARK(BM_Md5Blocks)->Unit(benchmark::kMillisecond);

// The AVX2 form of the lanes, the twin of the best form where that is the AVX-512 one.
void BM_Md5BlocksAvx2(benchmark::State& state)
{
    TimeMd5Blocks(state, Md5Form::Avx2);
}
BENCHMARK(BM_Md5BlocksAvx2)->Unit(benchmark::kMillisecond);

void BM_OpenSslMd5Blocks(benchmark::State& state)
{
    const std::vector<uint8_t>& buffer = Buffer();
    for (auto _ : state) {
        for (size_t offset = 0; offset < buffer.size(); offset += BlockBytes) {
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            EVP_Digest(buffer.data() + offset, BlockBytes, digest, &length, EVP_md5(), nullptr);
            benchmark::DoNotOptimize(digest);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
}
BENCHMARK(BM_OpenSslMd5Blocks)->Unit(benchmark::kMillisecond);

}  // namespace
