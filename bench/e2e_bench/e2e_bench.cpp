// The whole silent installation of the demo catalogue against what its work costs without the
// program: a plain download of the same packages and an extraction of the same files.
//
// One loopback HTTPS test server serves the demo catalogue to all three, made once per process:
// - BM_SilentInstallDemo spawns the program with "/silent" in a fresh home per iteration (making
//   the home and removing it afterwards are not timed) and checks that it ends with 0;
// - BM_CurlDownloadDemo fetches every ".pkgm" and ".md5" file of the catalogue into files of a
//   fresh folder with one plain libcurl easy handle per file and the TLS settings of the
//   program's HTTPS client (peer and host verified against the test CA, TLS 1.2 at least, IPv4,
//   https only);
// - BM_TarZstdExtractDemo extracts one Zstandard-compressed tar of exactly the installed files
//   (the plug-in folders after a first silent run, packed at set-up with `tar --zstd`) into an
//   empty folder with `tar --zstd -xf` (an argument vector, no shell), which sets the files'
//   times.
// All three report wall-clock time: most of the work happens in child processes and on the
// server's threads. scripts/bench.sh prints BM_SilentInstallDemo / (BM_CurlDownloadDemo +
// BM_TarZstdExtractDemo).

#include <benchmark/benchmark.h>

#ifndef QUARRIO_E2E_BENCH_UNAVAILABLE

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "testsupport/HttpsTestServer.h"
#include "testsupport/TestCa.h"
#include "testsupport/TestData.h"
#include "tests/e2e/E2eHarness.h"
#include "tools/demo_catalog/DemoCatalog.h"

namespace {

using benchfiles::RemoveTree;
using benchfiles::RunTar;

struct Fixture {
    testsupport::TempFolder catalogFolder{"quarrio-bench-catalog-"};
    DemoCatalog catalog = WriteDemoCatalog(catalogFolder.Path());
    testsupport::HttpsTestServer server{[this] {
        testsupport::HttpsTestServer::Options options;
        options.Root = catalogFolder.Path();
        return options;
    }()};
    // The reference's downloads and extractions, on the same file system as the program's homes.
    testsupport::TempFolder work{"quarrio-bench-work-"};
    std::vector<std::string> paths;  // server paths of every ".pkgm" and ".md5" file
    std::string archive;
    std::string error;  // why the fixture is unusable; empty when it is fine

    Fixture()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        for (const DemoPackage& package : catalog.packages) {
            paths.push_back(package.serverPath);
            paths.push_back(package.serverPath + ".md5");
        }
        // The archive holds what a silent run installs, with the times it sets.
        e2e::Home home;
        const e2e::RunResult run = home.Run({"/silent"}, server.HostPort());
        if (run.exitCode != 0) {
            error = "the first silent run ended with " + std::to_string(run.exitCode) + ": " + run.err;
            return;
        }
        archive = work / "installed.tar.zst";
        if (RunTar({"--zstd", "-cf", archive, "-C", home.home, ".vst", ".vst3", ".aax"}) != 0)
            error = "tar could not pack the installed files";
    }
};

// Destroyed at exit, which stops the server and removes the temporary folders.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_SilentInstallDemo(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    std::unique_ptr<e2e::Home> home;
    for (auto _ : state) {
        state.PauseTiming();
        home.reset();
        home = std::make_unique<e2e::Home>();
        state.ResumeTiming();
        const e2e::RunResult run = home->Run({"/silent"}, f.server.HostPort());
        if (run.exitCode != 0) {
            state.SkipWithError("the silent run did not end with 0");
            break;
        }
    }
    // After the loop nothing is timed any more.
    home.reset();
}
BENCHMARK(BM_SilentInstallDemo)->Unit(benchmark::kMillisecond)->UseRealTime();

// One file through its own easy handle, with the TLS settings of the program's client.
bool Fetch(const std::string& url, const std::string& ca, const std::string& target)
{
    FILE* file = std::fopen(target.c_str(), "wb");
    if (file == nullptr)
        return false;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4));
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    const bool closed = std::fclose(file) == 0;
    return rc == CURLE_OK && closed;
}

void BM_CurlDownloadDemo(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    const std::string ca = testsupport::TestCa::Shared().CaFile();
    const std::string folder = f.work / "downloads";
    int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RemoveTree(folder);
        platform::CreateFolder(folder);
        state.ResumeTiming();
        bool ok = true;
        for (size_t i = 0; i < f.paths.size() && ok; ++i)
            ok = Fetch(f.server.Url(f.paths[i]), ca, folder + "/" + std::to_string(i));
        if (!ok) {
            state.SkipWithError("a download did not complete");
            break;
        }
    }
    for (const DemoPackage& package : f.catalog.packages)
        bytes += package.size;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    RemoveTree(folder);
}
BENCHMARK(BM_CurlDownloadDemo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TarZstdExtractDemo(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    const std::string folder = f.work / "extracted";
    int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RemoveTree(folder);
        platform::CreateFolder(folder);
        state.ResumeTiming();
        // As the program's user would: the files become the extracting user's.
        if (RunTar({"--zstd", "-xf", f.archive, "-C", folder, "--no-same-owner"}) != 0) {
            state.SkipWithError("tar failed");
            break;
        }
    }
    for (const DemoFile& file : f.catalog.files)
        bytes += file.size;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    RemoveTree(folder);
}
BENCHMARK(BM_TarZstdExtractDemo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

#else

namespace {

// Without the program and the end-to-end harness in the build there is nothing to compare.
void BM_SilentInstallDemo(benchmark::State& state)
{
    for (auto _ : state)
        state.SkipWithError("the program or the end-to-end harness is not part of this build");
}
BENCHMARK(BM_SilentInstallDemo);

}  // namespace

#endif
