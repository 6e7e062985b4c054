// A 256 MiB download from the loopback HTTPS test server: through YHttpClient with per-MiB MD5
// verification into a file, against a plain libcurl easy download of the same file into a file
// of the same folder (BM_CurlDownload) and, for the record, to /dev/null
// (BM_CurlDownloadDevNull: the client's cost without the file system's). And a package-sized one
// (3 MiB and a bit), where what a download costs besides its bytes counts (the connection, the
// verification's start and its tail after the last byte): through YHttpClient against a plain
// libcurl download into a file. The server, the files and their digests are made once, outside
// the timed loops.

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

// The MD5 of each 1 MiB piece of a served pattern file of the size.
YStringArray PieceDigests(uint64_t bytes)
{
    YStringArray digests;
    testsupport::PatternGenerator generator(Seed);
    for (uint64_t done = 0; done < bytes; done += BlockBytes) {
        std::string piece(std::min<uint64_t>(BlockBytes, bytes - done), '\0');
        generator.Fill(piece.data(), piece.size());
        digests.Add(PathFromSystem(testsupport::Md5Hex(piece)));
    }
    return digests;
}

struct Fixture {
    testsupport::HttpsTestServer server;
    // The targets live in memory (tmpfs) where there is one, so the disk's write-back speed
    // does not stand in for the client's cost; ours and the writing reference share the folder.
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
        digests = PieceDigests(FileBytes);
        smallDigests = PieceDigests(SmallBytes);
    }
};

// Destroyed at exit, which stops the server and removes both temporary folders.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// Downloads through YHttpClient with verification into the file; the previous round's file is
// removed outside the timing (deleting it is not part of a download).
void TimeOurDownload(benchmark::State& state, const std::string& url, const std::string& targetBytes,
                     const YStringArray& digests, uint64_t bytes)
{
    const YString target = PathFromSystem(targetBytes);
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(targetBytes.c_str());
        state.ResumeTiming();
        YHttpClient client;
        client.RestrictToHttps();
        client.PrepareDownloadToFile(PathFromSystem(url), target, 0, digests, nullptr);
        client.SetTimeout(0);
        bool ok = client.Perform(5);
        if (!ok || client.VerifiedBytes.load() != bytes) {
            state.SkipWithError("the download did not complete");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// The same with a plain libcurl easy handle writing to the sink; a previous round's file is
// removed outside the timing as above (/dev/null stays).
void TimeCurlDownload(benchmark::State& state, const std::string& url, const std::string& sinkPath, uint64_t bytes)
{
    const std::string ca = testsupport::TestCa::Shared().CaFile();
    const bool device = sinkPath == "/dev/null";
    for (auto _ : state) {
        if (!device) {
            state.PauseTiming();
            std::remove(sinkPath.c_str());
            state.ResumeTiming();
        }
        FILE* sink = std::fopen(sinkPath.c_str(), "wb");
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
        if (rc != CURLE_OK || static_cast<uint64_t>(size) != bytes) {
            state.SkipWithError("the download did not complete");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_DownloadVerify(benchmark::State& state)
{
    Fixture& f = Shared();
    TimeOurDownload(state, f.url, f.target, f.digests, FileBytes);
}
BENCHMARK(BM_DownloadVerify)->Unit(benchmark::kMillisecond)->UseRealTime();

// The big reference writes a file beside ours.
void BM_CurlDownload(benchmark::State& state)
{
    Fixture& f = Shared();
    TimeCurlDownload(state, f.url, *f.folder / "big-curl.pkgm", FileBytes);
}
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same to /dev/null: the transfer without the file system's share.
void BM_CurlDownloadDevNull(benchmark::State& state)
{
    TimeCurlDownload(state, Shared().url, "/dev/null", FileBytes);
}
BENCHMARK(BM_CurlDownloadDevNull)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DownloadVerifySmall(benchmark::State& state)
{
    Fixture& f = Shared();
    TimeOurDownload(state, f.server.Url("/bench/small.pkgm"), *f.folder / "small.pkgm", f.smallDigests, SmallBytes);
}
BENCHMARK(BM_DownloadVerifySmall)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlDownloadSmall(benchmark::State& state)
{
    Fixture& f = Shared();
    TimeCurlDownload(state, f.server.Url("/bench/small.pkgm"), *f.folder / "small-curl.pkgm", SmallBytes);
}
BENCHMARK(BM_CurlDownloadSmall)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
