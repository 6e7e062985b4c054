// The check of a downloaded package against its MD5 list (VerifyMD5: read in 1 MiB blocks,
// hash, compare) against OpenSSL's MD5 of the same file read in the same 1 MiB blocks. The file
// is made once in the temporary folder and read once before the first run, so both read it
// from the page cache.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/Md5Verification.h"
#include "core/Upward.h"
#include "core/Utf8.h"
#include "core/YArray.h"
#include "testsupport/PatternGenerator.h"
#include "testsupport/TestData.h"

// The package size in MiB; a smoke run builds with a smaller value.
#ifndef QUARRIO_MD5_LIST_BENCH_MIB
#define QUARRIO_MD5_LIST_BENCH_MIB 512
#endif

namespace {

constexpr int64_t BlockBytes = 1048576;
constexpr int64_t PackageBytes = int64_t{QUARRIO_MD5_LIST_BENCH_MIB} * BlockBytes;

void DropLogLine(const YString&) {}

std::string HexDigest(const unsigned char* digest, unsigned int length)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}

// Reads the file in 1 MiB blocks, handing each block to the function; false on a read error.
template <typename Block>
bool ReadBlocks(const std::string& path, std::vector<unsigned char>& buffer, Block&& block)
{
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    bool ok = true;
    for (;;) {
        size_t filled = 0;
        while (filled < buffer.size()) {
            const ssize_t got = ::read(file, buffer.data() + filled, buffer.size() - filled);
            if (got < 0) {
                ok = false;
                break;
            }
            if (got == 0)
                break;
            filled += static_cast<size_t>(got);
        }
        if (!ok || filled == 0)
            break;
        block(buffer.data(), filled);
        if (filled < buffer.size())
            break;
    }
    ::close(file);
    return ok;
}

// The package file and its list, made on first use and removed with the folder at exit.
struct Package {
    testsupport::TempFolder folder{"quarrio-bench-"};
    std::string path;
    YStringArray digests;

    Package()
    {
        BindLogSink(&DropLogLine);
        path = folder / "package.pkgm";
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr)
            return;
        testsupport::PatternGenerator pattern(7);
        std::vector<char> block(BlockBytes);
        for (int64_t done = 0; done < PackageBytes; done += BlockBytes) {
            pattern.Fill(block.data(), block.size());
            std::fwrite(block.data(), 1, block.size(), out);
        }
        std::fclose(out);
        // The list, and the one read that brings the file into the page cache.
        std::vector<unsigned char> buffer(BlockBytes);
        ReadBlocks(path, buffer, [this](const unsigned char* bytes, size_t count) {
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            EVP_Digest(bytes, count, digest, &length, EVP_md5(), nullptr);
            digests.Add(DecodeUTF8(std::string_view(HexDigest(digest, length))));
        });
    }
};

Package& GetPackage()
{
    static Package package;
    return package;
}

void BM_VerifyMd5List(benchmark::State& state)
{
    Package& package = GetPackage();
    const ManagerClock clock;
    const YString path = DecodeUTF8(std::string_view(package.path));
    const YString name("package");
    for (auto _ : state) {
        const int64_t verified = VerifyMD5(clock, nullptr, path, package.digests, PackageBytes, name);
        if (verified != PackageBytes) {
            state.SkipWithError("the package did not verify");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PackageBytes);
}
BENCHMARK(BM_VerifyMd5List)->Unit(benchmark::kMillisecond);

void BM_OpenSslMd5File(benchmark::State& state)
{
    Package& package = GetPackage();
    std::vector<unsigned char> buffer(BlockBytes);
    for (auto _ : state) {
        int64_t read = 0;
        const bool ok = ReadBlocks(package.path, buffer, [&read](const unsigned char* bytes, size_t count) {
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            EVP_Digest(bytes, count, digest, &length, EVP_md5(), nullptr);
            benchmark::DoNotOptimize(digest);
            read += static_cast<int64_t>(count);
        });
        if (!ok || read != PackageBytes) {
            state.SkipWithError("the package could not be read");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PackageBytes);
}
BENCHMARK(BM_OpenSslMd5File)->Unit(benchmark::kMillisecond);

}  // namespace
