/*
 * Runs DownloadFile against two local HTTPS servers and checks the received bytes, the returned
 * text, the requests each server saw and the log lines. The fixture points the two global server
 * addresses and the client hook at the test servers before each test and undoes this afterwards,
 * so these tests must not run in parallel within one process. The tests at the end leave the
 * network aside and check that WriteStreamToFile replaces a file completely or not at all.
 */
#include "app/catalog/DownloadFile.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <string>
#include <vector>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/QuarriosCatalog.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "io/YHttpClient.h"
#include "testsupport/HttpsTestServer.h"
#include "testsupport/TestCa.h"
#include "testsupport/TestData.h"

namespace {

using testsupport::Fault;
using testsupport::HttpsTestServer;

std::string Bytes(const YMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetLength()));
}

// Two servers: the web site and the download server, both trusted through the test CA that the
// clients of DownloadFile are pointed at (the process environment stays untouched).
class DownloadFileTest : public ::testing::Test {
protected:
    // libcurl's global set-up is done once, before the first test makes a client.
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }

    void SetUp() override
    {
        savedWeb = BrandWebSiteUrl;
        savedDownload = DownloadServerUrl;
        BrandWebSiteUrl = Y(web.Url(""));
        DownloadServerUrl = Y(download.Url(""));
        const std::string caFile = testsupport::TestCa::Shared().CaFile();
        // The lambda holds its own copy of the path, because the hook outlives this method.
        GetDownloadClientSetup() = [caFile](YHttpClient& client) {
            curl_easy_setopt(client.GetHandle(), CURLOPT_CAINFO, caFile.c_str());
        };
    }
    void TearDown() override
    {
        // The hook and the addresses are global; left in place they would send later downloads to
        // servers that no longer exist.
        GetDownloadClientSetup() = nullptr;
        BrandWebSiteUrl = savedWeb;
        DownloadServerUrl = savedDownload;
    }

    std::string Download(const std::string& path, bool fromDownloadServer, int64_t start = -1, int64_t end = -1)
    {
        // The starting text shows that a success really clears error, not just that nothing was
        // written to it.
        YString error("not touched");
        const YString result = DownloadFile(error, Y(path), target, fromDownloadServer, nullptr, start, end);
        EXPECT_EQ(U(result), U(error));
        return U(result);
    }

    HttpsTestServer web;
    HttpsTestServer download;
    LogCapture log;
    YMemoryStream target;
    YString savedWeb;
    YString savedDownload;
};

TEST_F(DownloadFileTest, ReceivesTheBodyFromTheChosenServer)
{
    web.AddFile("/downloads/list.xml", "<web/>");
    download.AddFile("/downloads/list.xml", "<download/>");
    // These 28 bytes are longer than either body, so a leftover tail would show in the comparison.
    target.Write("old content that is replaced", 28);

    EXPECT_EQ(Download("/downloads/list.xml", false), "");
    EXPECT_EQ(Bytes(target), "<web/>");
    EXPECT_EQ(target.GetPosition(), 0);

    EXPECT_EQ(Download("/downloads/list.xml", true), "");
    EXPECT_EQ(Bytes(target), "<download/>");
    EXPECT_EQ(web.RequestsFor("/downloads/list.xml").size(), 1u);
    EXPECT_EQ(download.RequestsFor("/downloads/list.xml").size(), 1u);
    EXPECT_FALSE(web.Requests().at(0).HasHeader("Range"));

    const std::vector<std::string> expected = {"\nDownloading file /downloads/list.xml", "  success",
                                               "\nDownloading file /downloads/list.xml", "  success"};
    EXPECT_EQ(log.Get(), expected);
}

TEST_F(DownloadFileTest, TheTlsLineOnlyForTheConnectionTest)
{
    download.AddFile("/ConnectionTest.pkgm", "ok");
    download.AddFile("/connectiontest.PKGM", "ok");
    download.AddFile("/other.pkgm", "ok");
    // The expected digit is read from a real client, so the test holds for either value of
    // TlsIsSchannel.
    YHttpClient probe;
    const std::string tls = std::string("TLS available: ") + (probe.TlsIsSchannel ? "1" : "0");
    for (const char* path : {"/ConnectionTest.pkgm", "/connectiontest.PKGM", "/other.pkgm"})
        EXPECT_EQ(Download(path, true), "") << path;
    const std::vector<std::string> expected = {
        "\nDownloading file /ConnectionTest.pkgm", tls,         "  success",
        "\nDownloading file /connectiontest.PKGM", tls,         "  success",
        "\nDownloading file /other.pkgm",          "  success",
    };
    EXPECT_EQ(log.Get(), expected);
}

TEST_F(DownloadFileTest, ARangeIsLoggedAndSent)
{
    web.AddFile("/r.bin", "0123456789abcdef");
    EXPECT_EQ(Download("/r.bin", false, 5, 9), "");
    EXPECT_EQ(Bytes(target), "56789");
    EXPECT_EQ(Download("/r.bin", false, 10, -1), "");
    EXPECT_EQ(Bytes(target), "abcdef");
    // Zero is a real offset for both ends: only a negative start means no range, so this asks for
    // the first byte alone.
    EXPECT_EQ(Download("/r.bin", false, 0, 0), "");
    EXPECT_EQ(Bytes(target), "0");

    const std::vector<testsupport::RecordedRequest> seen = web.RequestsFor("/r.bin");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].Header("Range"), "bytes=5-9");
    EXPECT_EQ(seen[1].Header("Range"), "bytes=10-");
    EXPECT_EQ(seen[2].Header("Range"), "bytes=0-0");
    EXPECT_TRUE(log.Contains("  range 5 to 9"));
    EXPECT_TRUE(log.Contains("  range 10 to -1"));
    EXPECT_TRUE(log.Contains("  range 0 to 0"));
}

TEST_F(DownloadFileTest, AnHttpErrorGivesTheClientsMessage)
{
    const std::string error = Download("/missing.xml", false);
    EXPECT_FALSE(error.empty());
    // rfind with position 0 tests the start of the text: DownloadFile's own messages begin with
    // Cannot, so this one has to come from the client.
    EXPECT_NE(error.rfind("Cannot ", 0), 0u) << error;
    EXPECT_TRUE(log.Contains("  Exception " + error));
    EXPECT_FALSE(log.Contains("  success"));
}

TEST_F(DownloadFileTest, AnUnsuccessfulAnswerWithoutAnErrorHasTheNoResponseText)
{
    web.AddFile("/cached.xml", "x");
    // 304 is neither a success nor an error that the client throws for, which leads to the branch
    // for a missing response; with no transfer error there is no bracketed part.
    web.SetFault("/cached.xml", Fault::Answer(304));
    const std::string expected =
        "Cannot download the file. No response from the server, please check your internet connection.";
    EXPECT_EQ(Download("/cached.xml", false), expected);
    EXPECT_TRUE(log.Contains("  " + expected));

    // No server at all: libcurl's account of the refused connection (it names the port) follows.
    const std::string port = std::to_string(HttpsTestServer::ClosedPort());
    DownloadServerUrl = Y("https://127.0.0.1:" + port);
    const std::string refused = Download("/cached.xml", true);
    // The rest of the text is libcurl's wording, so just the opening, the port and the closing
    // bracket are checked.
    EXPECT_EQ(refused.rfind(expected + " (", 0), 0u) << refused;
    EXPECT_NE(refused.find(port), std::string::npos) << refused;
    EXPECT_EQ(refused.back(), ')') << refused;
    EXPECT_TRUE(log.Contains("  " + refused));
}

TEST_F(DownloadFileTest, ARequestThatCannotBePreparedCannotContactTheServer)
{
    // This replaces the hook from SetUp and fails after the client is made but before the request
    // is prepared.
    GetDownloadClientSetup() = [](YHttpClient&) { throw YException(YString("no handle")); };
    EXPECT_EQ(Download("/x.xml", false), "Cannot contact the server. no handle");
    EXPECT_TRUE(log.Contains("  Cannot contact the server. no handle"));
    EXPECT_TRUE(web.Requests().empty());
}

TEST_F(DownloadFileTest, ARedirectToPlainHttpIsRefused)
{
    web.AddFile("/plain.xml", "<x/>");
    web.SetFault("/moved.xml", Fault::Redirect(302, web.PlainUrl("/plain.xml")));
    EXPECT_NE(Download("/moved.xml", false), "");
    // An error alone could also come after the plain request was sent; the empty list shows that
    // it never was.
    EXPECT_TRUE(web.PlainRequests().empty());
}

// A source that fails after some bytes, as a full disk or a broken download would.
class FailingStream : public YMemoryStream {
public:
    int64_t Read(void* buffer, int64_t count) override
    {
        // The first read starts at 0 and succeeds; the next one throws, so the failure falls in
        // the middle of the copy.
        if (GetPosition() > 0)
            throw YException(YString("read failed"), 256);
        return YMemoryStream::Read(buffer, count);
    }
};

TEST(WriteStreamToFile, CreatesTheFoldersAndWritesTheWholeStream)
{
    testsupport::TempFolder dir;
    YMemoryStream source;
    source.Write("trusted copy", 12);  // the position is at the end
    const YString path = Y(dir / "a/b/list.ybx");
    WriteStreamToFile(path, source);
    EXPECT_EQ(testsupport::ReadFileBytes(dir / "a/b/list.ybx"), "trusted copy");

    YMemoryStream shorter;
    shorter.Write("new", 3);
    WriteStreamToFile(path, shorter);
    EXPECT_EQ(testsupport::ReadFileBytes(dir / "a/b/list.ybx"), "new");
    EXPECT_FALSE(YFile::Exists(path + YString(".~tmp")));
}

TEST(WriteStreamToFile, AFailedWriteKeepsTheOldFile)
{
    testsupport::TempFolder dir;
    const std::string file = dir.Write("list.ybx", "the old trusted copy");
    FailingStream source;
    // FailingStream throws from the second read on, so the test relies on a source that is not
    // copied in one read.
    const std::string big = testsupport::PatternBytes(300000);
    source.Write(big.data(), static_cast<int64_t>(big.size()));
    EXPECT_THROW(WriteStreamToFile(Y(file), source), YException);
    EXPECT_EQ(testsupport::ReadFileBytes(file), "the old trusted copy");
    EXPECT_FALSE(YFile::Exists(Y(file + ".~tmp")));

    // A folder that cannot be made: nothing appears anywhere.
    YMemoryStream any;
    any.Write("x", 1);
    // Linux lets nobody create folders below /proc, not even root, so this fails whichever user
    // runs the tests.
    EXPECT_THROW(WriteStreamToFile(YString("/proc/self/none/list.ybx"), any), YException);
}

}  // namespace
