// A 256 MiB download from the loopback HTTPS test server: through YHttpClient with per-MiB MD5
// verification into a file, against a plain libcurl easy download of the same file to
// /dev/null. And a package-sized one (3 MiB and a bit), where what a download costs besides its
// bytes counts (the connection, the verification's start and its tail after the last byte):
// through YHttpClient against a plain libcurl download into a file. The server, the files and
// their digests are made once, outside the timed loops.

#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/PathCodec.h"
#include "core/YArray.h"
#include "io/YHttpClient.h"
#include "testsupport/HttpsTestServer.h"
#include "testsupport/PatternGenerator.h"
#include "testsupport/TestCa.h"
#include "testsupport/TestData.h"

namespace {

constexpr uint64_t FileBytes = 256ull * 1024 * 1024;
constexpr size_t BlockBytes = 1048576;
constexpr uint32_t Seed = 5;
constexpr uint64_t SmallBytes = 3ull * 1024 * 1024 + 4097;

std::unique_ptr<testsupport::TempFolder> MakeFolder()
{
    try {
        return std::make_unique<testsupport::TempFolder>("/dev/shm/quarrio-bench-");
    } catch (const std::exception&) {
        return std::make_unique<testsupport::TempFolder>("quarrio-bench-");
    }
}

struct Fixture {
    testsupport::HttpsTestServer server;
    // The target lives in memory (tmpfs) where there is one, so the disk's write-back speed
    // does not stand in for the client's cost; the reference writes to /dev/null.
    std::unique_ptr<testsupport::TempFolder> folder = MakeFolder();
    std::string url;
    std::string target;
    YStringArray digests;
    YStringArray smallDigests;

    Fixture()
    {
        setenv("QUARRIO_CA_FILE", testsupport::TestCa::Shared().CaFile().c_str(), 1);
        curl_global_init(CURL_GLOBAL_DEFAULT);
        server.AddPatternFile("/bench/big.pkgm", FileBytes, Seed);
        server.AddPatternFile("/bench/small.pkgm", SmallBytes, Seed);
        url = server.Url("/bench/big.pkgm");
        target = *folder / "big.pkgm";
        // The same bytes as the served file, piece by piece.
        testsupport::PatternGenerator generator(Seed);
        std::string block(BlockBytes, '\0');
        for (uint64_t done = 0; done < FileBytes; done += BlockBytes) {
            generator.Fill(block.data(), block.size());
            digests.Add(PathFromSystem(testsupport::Md5Hex(block)));
        }
        testsupport::PatternGenerator small(Seed);
        for (uint64_t done = 0; done < SmallBytes; done += BlockBytes) {
            std::string piece(std::min<uint64_t>(BlockBytes, SmallBytes - done), '\0');
            small.Fill(piece.data(), piece.size());
            smallDigests.Add(PathFromSystem(testsupport::Md5Hex(piece)));
        }
    }
};

// Destroyed at exit, which stops the server and removes both temporary folders.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_DownloadVerify(benchmark::State& state)
{
    Fixture& f = Shared();
    const YString url = PathFromSystem(f.url);
    const YString target = PathFromSystem(f.target);
    for (auto _ : state) {
        // The previous round's 256 MiB file is removed outside the timing: deleting it is not
        // part of a download, and the reference writes to /dev/null.
        state.PauseTiming();
        std::remove(f.target.c_str());
        state.ResumeTiming();
        YHttpClient client;
        client.RestrictToHttps();
        client.PrepareDownloadToFile(url, target, 0, f.digests, nullptr);
        client.SetTimeout(0);
        bool ok = client.Perform(5);
        if (!ok || client.VerifiedBytes.load() != FileBytes) {
            state.SkipWithError("the download did not complete");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileBytes));
}
BENCHMARK(BM_DownloadVerify)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlDownload(benchmark::State& state)
{
    Fixture& f = Shared();
    const std::string ca = testsupport::TestCa::Shared().CaFile();
    for (auto _ : state) {
        FILE* sink = std::fopen("/dev/null", "wb");
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, f.url.c_str());
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, sink);
        CURLcode rc = curl_easy_perform(curl);
        curl_off_t size = 0;
        curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &size);
        curl_easy_cleanup(curl);
        std::fclose(sink);
        if (rc != CURLE_OK || static_cast<uint64_t>(size) != FileBytes) {
            state.SkipWithError("the download did not complete");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileBytes));
}
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DownloadVerifySmall(benchmark::State& state)
{
    Fixture& f = Shared();
    const YString url = PathFromSystem(f.server.Url("/bench/small.pkgm"));
    const std::string targetBytes = *f.folder / "small.pkgm";
    const YString target = PathFromSystem(targetBytes);
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(targetBytes.c_str());
        state.ResumeTiming();
        YHttpClient client;
        client.RestrictToHttps();
        client.PrepareDownloadToFile(url, target, 0, f.smallDigests, nullptr);
        client.SetTimeout(0);
        bool ok = client.Perform(5);
        if (!ok || client.VerifiedBytes.load() != SmallBytes) {
            state.SkipWithError("the download did not complete");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SmallBytes));
}
BENCHMARK(BM_DownloadVerifySmall)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlDownloadSmall(benchmark::State& state)
{
    Fixture& f = Shared();
    const std::string ca = testsupport::TestCa::Shared().CaFile();
    const std::string url = f.server.Url("/bench/small.pkgm");
    const std::string targetBytes = *f.folder / "small-curl.pkgm";
    for (auto _ : state) {
        FILE* sink = std::fopen(targetBytes.c_str(), "wb");
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, sink);
        CURLcode rc = curl_easy_perform(curl);
        curl_off_t size = 0;
        curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &size);
        curl_easy_cleanup(curl);
        std::fclose(sink);
        if (rc != CURLE_OK || static_cast<uint64_t>(size) != SmallBytes) {
            state.SkipWithError("the download did not complete");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SmallBytes));
}
BENCHMARK(BM_CurlDownloadSmall)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
