// The tile pictures against the test HTTPS server: what is fetched, what is kept, what stops the
// fetches, and that names from the definition cannot choose paths or addresses.

#include "app/ui/TilePictures.h"

#include <gtest/gtest.h>

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/DownloadFile.h"
#include "app/ui/TilePictureLabel.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "graphics/images/ImageTestHelpers.h"
#include "graphics/images/PngImage.h"
#include "io/YHttpClient.h"
#include "platform/Process.h"
#include "testsupport/HttpsTestServer.h"
#include "testsupport/RecordingOpener.h"
#include "testsupport/TestCa.h"
#include "testsupport/TestData.h"

namespace {

using namespace std::chrono_literals;

using testsupport::Fault;
using testsupport::HttpsTestServer;

const std::string WebSite = "https://www.example.test";

std::string PngOf(int32_t width, int32_t height)
{
    YBitmap bitmap(width, height);
    YMemoryStream stream;
    SavePNG(bitmap, stream);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetLength()));
}

std::string ServerPathOf(const std::string& name)
{
    return "/corvantamanager/pluginpictures/" + name + ".png";
}

// Every file below the folder, relative to it.
std::set<std::string> FilesBelow(const std::string& folder)
{
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (!entry.is_directory())
            files.insert(std::filesystem::relative(entry.path(), folder).string());
    return files;
}

// The download server is the test server (trusted through the test CA); the pictures folder lies
// two levels below a fresh temporary folder, so that "../../x" would land inside it.
class TilePicturesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }

    void SetUp() override
    {
        savedDownload = DownloadServerUrl;
        DownloadServerUrl = Y(server.Url(""));
        const std::string caFile = testsupport::TestCa::Shared().CaFile();
        GetDownloadClientSetup() = [caFile](YHttpClient& client) {
            curl_easy_setopt(client.GetHandle(), CURLOPT_CAINFO, caFile.c_str());
        };
    }
    void TearDown() override
    {
        GetDownloadClientSetup() = nullptr;
        DownloadServerUrl = savedDownload;
    }

    std::string PicturesFolder() const { return home / "data/user/PluginPictures"; }
    TilePictureSettings Settings() const
    {
        TilePictureSettings settings;
        settings.picturesFolder = Y(PicturesFolder());
        settings.webSite = Y(WebSite);
        return settings;
    }
    void Serve(const std::string& name, const std::string& bytes) { server.AddFile(ServerPathOf(name), bytes); }
    size_t RequestCount() const { return server.Requests().size(); }

    HttpsTestServer server;
    testsupport::TempFolder home;
    LogCapture log;
    YString savedDownload;
};

TEST_F(TilePicturesTest, AMissingPictureIsFetchedOnceAndKeptForLaterStarts)
{
    Serve("Aurora", PngOf(160, 96));
    {
        TilePictures pictures(Settings());
        const TilePicture shown = pictures.Load(Y("Aurora"));
        EXPECT_EQ(shown.picture.width, 160);
        EXPECT_EQ(shown.picture.height, 96);
        EXPECT_EQ(shown.picture.density, 2);
        EXPECT_EQ(U(shown.webPage), WebSite + "/Aurora");
        EXPECT_FALSE(pictures.Stopped());
    }
    ASSERT_EQ(RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].Path, ServerPathOf("Aurora"));
    EXPECT_EQ(testsupport::ReadFileBytes(PicturesFolder() + "/Aurora.png"), PngOf(160, 96));

    // The next start loads the kept file and asks the server nothing.
    TilePictures next(Settings());
    EXPECT_EQ(next.Load(Y("Aurora")).picture.width, 160);
    EXPECT_EQ(RequestCount(), 1u);
}

TEST_F(TilePicturesTest, AStatusErrorKeepsFetchesOnAndAClosedConnectionStopsThem)
{
    Serve("Basalt", PngOf(8, 8));
    server.SetFault(ServerPathOf("Basalt"), Fault::CloseAfter(0));
    Serve("Cobalt", PngOf(8, 8));
    TilePictures pictures(Settings());

    EXPECT_FALSE(pictures.Load(Y("Aurora")).picture.HasPixels());  // not on the server: 404
    EXPECT_FALSE(pictures.Stopped());
    EXPECT_FALSE(pictures.Load(Y("Basalt")).picture.HasPixels());
    EXPECT_TRUE(pictures.Stopped());
    EXPECT_FALSE(pictures.Load(Y("Cobalt")).picture.HasPixels());

    EXPECT_EQ(server.RequestsFor(ServerPathOf("Aurora")).size(), 1u);
    EXPECT_EQ(server.RequestsFor(ServerPathOf("Basalt")).size(), 1u);
    EXPECT_TRUE(server.RequestsFor(ServerPathOf("Cobalt")).empty());
    EXPECT_TRUE(FilesBelow(home.Path()).empty());
}

// The missing pictures of a catalogue come over several connections at once, each once (a
// name listed twice, a file already there, a name that cannot be a file and a picture the
// server lacks among them); the tiles' Load then finds them on disk.
TEST_F(TilePicturesTest, MissingPicturesAreFetchedSideBySideEachOnce)
{
    std::vector<YString> names;
    for (int i = 1; i <= 12; ++i) {
        const std::string name = "Extra" + std::to_string(i);
        Serve(name, PngOf(4, i));
        names.push_back(Y(name));
    }
    names.push_back(Y("Extra2"));
    names.push_back(Y("../Extra3"));
    names.push_back(Y("Missing"));
    home.Write("data/user/PluginPictures/Extra1.png", PngOf(4, 1));

    // Each transfer waits (boundedly) until another is under way too: one after the other, every
    // one would wait out its bound.
    std::atomic<int> underWay{0};
    std::atomic<int> most{0};
    TilePictureSettings settings = Settings();
    settings.download = [&](const YString& serverPath, YMemoryStream& target) {
        const int now = underWay.fetch_add(1) + 1;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        for (int wait = 0; wait < 2000 && most.load() < 2; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        YString error;
        const YString result = DownloadFile(error, serverPath, target, true, nullptr);
        underWay.fetch_sub(1);
        return result;
    };
    TilePictures pictures(settings);
    pictures.FetchMissing(names);
    EXPECT_GE(most.load(), 2);
    EXPECT_FALSE(pictures.Stopped());

    EXPECT_TRUE(server.RequestsFor(ServerPathOf("Extra1")).empty());
    for (int i = 2; i <= 12; ++i)
        EXPECT_EQ(server.RequestsFor(ServerPathOf("Extra" + std::to_string(i))).size(), 1u) << i;
    EXPECT_EQ(server.RequestsFor(ServerPathOf("Missing")).size(), 1u);
    const size_t asked = RequestCount();
    EXPECT_EQ(asked, 12u);
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(pictures.Load(Y("Extra" + std::to_string(i))).picture.height, i) << i;
    EXPECT_FALSE(pictures.Load(Y("Missing")).picture.HasPixels());
    EXPECT_EQ(RequestCount(), asked);
}

// From a server that keeps connections open, the pictures of a catalogue come over the
// fetches' few kept connections, each once, taken in the catalogue's order.
TEST_F(TilePicturesTest, MissingPicturesComeOverAFewKeptConnectionsInTheCataloguesOrder)
{
    HttpsTestServer::Options options;
    options.KeepAlive = true;
    HttpsTestServer keeping(options);
    DownloadServerUrl = Y(keeping.Url(""));
    std::vector<YString> names;
    std::map<std::string, size_t> order;
    for (int i = 1; i <= 48; ++i) {
        const std::string name = "Extra" + std::to_string(i);
        keeping.AddFile(ServerPathOf(name), PngOf(4, 4));
        order[ServerPathOf(name)] = names.size();
        names.push_back(Y(name));
    }
    TilePictures pictures(Settings());
    pictures.FetchMissing(names);
    EXPECT_FALSE(pictures.Stopped());

    const std::vector<testsupport::RecordedRequest> seen = keeping.Requests();
    ASSERT_EQ(seen.size(), names.size());
    std::set<std::string> paths;
    for (size_t k = 0; k < seen.size(); ++k) {
        paths.insert(seen[k].Path);
        // Each connection takes the next name when it is free: when a name's request arrives,
        // the names before it have all arrived but those the other connections are asking for.
        ASSERT_EQ(order.count(seen[k].Path), 1u) << seen[k].Path;
        EXPECT_LT(order[seen[k].Path], k + TilePictures::FetchConnections) << seen[k].Path;
    }
    EXPECT_EQ(paths.size(), names.size());
    EXPECT_LE(keeping.AcceptedConnections(), static_cast<int>(TilePictures::FetchConnections));
    for (const YString& name : names)
        EXPECT_EQ(pictures.Load(name).picture.width, 4) << U(name);
}

// A failure that stops the fetches lets no further one start: besides the ones under way, the
// names after it are not asked for, by FetchMissing or by Load.
TEST_F(TilePicturesTest, AFailureAmongSideBySideFetchesStopsTheRest)
{
    std::vector<YString> names;
    for (int i = 1; i <= 40; ++i)
        names.push_back(Y("Extra" + std::to_string(i)));
    std::mutex askedLock;
    std::condition_variable failed;
    bool failureGiven = false;
    std::vector<std::string> asked;
    TilePictureSettings settings = Settings();
    settings.download = [&](const YString& serverPath, YMemoryStream& target) {
        const std::string path = U(serverPath);
        std::unique_lock<std::mutex> hold(askedLock);
        asked.push_back(path);
        if (path == ServerPathOf("Extra3")) {
            failureGiven = true;
            failed.notify_all();
            return Y("Cannot contact the server. Connection refused");
        }
        // The fetches under way end after the failure has been taken in, as over a network they
        // would: an answer in no time would let each connection ask for name after name before
        // the failing one's thread records the stop.
        failed.wait_for(hold, 5s, [&] { return failureGiven; });
        hold.unlock();
        std::this_thread::sleep_for(50ms);
        const std::string bytes = PngOf(2, 2);
        target.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        return YString();
    };
    TilePictures pictures(settings);
    pictures.FetchMissing(names);
    EXPECT_TRUE(pictures.Stopped());
    EXPECT_LE(asked.size(), 3 + TilePictures::FetchConnections);
    EXPECT_EQ(std::set<std::string>(asked.begin(), asked.end()).size(), asked.size());
    const size_t before = asked.size();
    EXPECT_FALSE(pictures.Load(Y("Extra40")).picture.HasPixels());
    EXPECT_EQ(asked.size(), before);
}

// A kept picture measures as the loaded one while released and reads its file again when it is
// wanted; a file that is gone, or no longer the picture's size or a picture, shows a clear
// picture of the size in its place.
TEST_F(TilePicturesTest, AKeptPictureIsReadAgainWhenWantedAndKeepsItsSize)
{
    home.Write("data/user/PluginPictures/Aurora.png", PngOf(6, 4));
    TilePictures pictures(Settings());
    const TilePicture loaded = pictures.Load(Y("Aurora"));
    ASSERT_TRUE(loaded.picture.HasPixels());
    KeptTilePicture kept(loaded.picture, pictures.LocalPath(Y("Aurora")));
    const auto expectClear = [&](const char* why) {
        EXPECT_FALSE(kept.IsDecoded()) << why;
        const YBitmap* shown = kept.Shown();
        ASSERT_NE(shown, nullptr) << why;
        EXPECT_EQ((std::vector<int32_t>{shown->width, shown->height, shown->density}), (std::vector<int32_t>{6, 4, 2}))
            << why;
        ASSERT_TRUE(shown->HasPixels()) << why;
        for (int32_t i = 0; i < 6 * 4; ++i)
            EXPECT_EQ(shown->pixels[i], 0u) << why;
    };
    ASSERT_NO_FATAL_FAILURE(expectClear("released from the start"));
    kept.Decode();
    ASSERT_TRUE(kept.IsDecoded());
    const YBitmap* shown = kept.Shown();
    EXPECT_EQ(shown->density, 2);
    EXPECT_EQ(std::vector<uint32_t>(shown->pixels, shown->pixels + 24),
              std::vector<uint32_t>(loaded.picture.pixels, loaded.picture.pixels + 24));
    kept.Release();
    ASSERT_NO_FATAL_FAILURE(expectClear("released"));

    const std::string path = PicturesFolder() + "/Aurora.png";
    struct Case {
        const char* name;
        std::string bytes;  // empty: the file is deleted
    };
    const Case cases[] = {{"gone", ""}, {"another size", PngOf(4, 6)}, {"no picture", "not a picture"}};
    for (const Case& c : cases) {
        std::filesystem::remove(path);
        if (!c.bytes.empty())
            home.Write("data/user/PluginPictures/Aurora.png", c.bytes);
        kept.Decode();
        ASSERT_NO_FATAL_FAILURE(expectClear(c.name));
        kept.Release();
    }

    const KeptTilePicture none(YBitmap(), pictures.LocalPath(Y("Missing")));
    EXPECT_FALSE(none.HasPicture());
}

// A file that does not decode is deleted (so the next start fetches it again); an empty answer
// writes nothing and stops the fetches, as a connection failure does.
TEST_F(TilePicturesTest, ABadPictureShowsNothingAndIsNotKept)
{
    const std::string png = PngOf(160, 96);
    const struct {
        const char* name;
        std::string bytes;
        bool stops;
    } cases[] = {
        {"empty answer", "", true},
        {"truncated PNG", png.substr(0, png.size() / 2), false},
        {"header claiming 100000 x 100000", imagetest::PngClaiming(100000, 100000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve("Aurora", c.bytes);
        TilePictures pictures(Settings());
        const TilePicture shown = pictures.Load(Y("Aurora"));
        EXPECT_FALSE(shown.picture.HasPixels());
        EXPECT_EQ(shown.picture.width, 0);
        EXPECT_EQ(pictures.Stopped(), c.stops);
        EXPECT_FALSE(std::filesystem::exists(PicturesFolder() + "/Aurora.png"));
    }
    EXPECT_EQ(server.RequestsFor(ServerPathOf("Aurora")).size(), std::size(cases));
}

TEST_F(TilePicturesTest, AZeroLengthFileIsDeletedAndFetchedAtTheNextStart)
{
    Serve("Aurora", PngOf(16, 16));
    home.Write("data/user/PluginPictures/Aurora.png", "");
    {
        TilePictures pictures(Settings());
        EXPECT_FALSE(pictures.Load(Y("Aurora")).picture.HasPixels());
    }
    EXPECT_EQ(RequestCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(PicturesFolder() + "/Aurora.png"));

    TilePictures next(Settings());
    EXPECT_EQ(next.Load(Y("Aurora")).picture.width, 16);
    EXPECT_EQ(RequestCount(), 1u);
}

TEST_F(TilePicturesTest, OfflineRunsLoadWhatIsThereAndSilentRunsTouchNothing)
{
    Serve("Aurora", PngOf(16, 16));
    Serve("Basalt", PngOf(16, 16));
    home.Write("data/user/PluginPictures/Basalt.png", PngOf(12, 12));

    TilePictureSettings offline = Settings();
    offline.offline = true;
    TilePictures offlinePictures(offline);
    EXPECT_FALSE(offlinePictures.Load(Y("Aurora")).picture.HasPixels());
    EXPECT_EQ(offlinePictures.Load(Y("Basalt")).picture.width, 12);
    EXPECT_EQ(RequestCount(), 0u);

    std::filesystem::remove_all(home / "data");
    TilePictureSettings silent = Settings();
    silent.silent = true;
    TilePictures silentPictures(silent);
    const TilePicture shown = silentPictures.Load(Y("Aurora"));
    EXPECT_FALSE(shown.picture.HasPixels());
    EXPECT_EQ(shown.picture.density, 1);
    EXPECT_EQ(U(shown.webPage), WebSite + "/Aurora");
    EXPECT_EQ(RequestCount(), 0u);
    EXPECT_TRUE(FilesBelow(home.Path()).empty());
    EXPECT_FALSE(std::filesystem::exists(home / "data"));
}

TEST_F(TilePicturesTest, ThePageNameTableReplacesTheWholeNameWithoutRegardToCase)
{
    TilePictureSettings settings = Settings();
    settings.silent = true;
    settings.pageNames = {{Y("Basalt"), Y("Basalt-Synthesizer")}};
    TilePictures pictures(settings);
    EXPECT_EQ(U(pictures.Load(Y("bASALT")).webPage), WebSite + "/Basalt%2DSynthesizer");
    EXPECT_EQ(U(pictures.Load(Y("Basalt2")).webPage), WebSite + "/Basalt2");
    EXPECT_EQ(BuiltInPluginPageNames().size(), 1u);
}

int ReasonsLogged(LogCapture& log)
{
    int reasons = 0;
    for (const std::string& line : log.Get())
        if (line.find("has no picture") != std::string::npos) {
            ++reasons;
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        }
    return reasons;
}

// Names that are not one safe file-name component make no picture and no request, whatever the
// server holds, and are logged once; their page address is encoded like any other.
TEST_F(TilePicturesTest, UnsafeNamesChooseNoPathAndRequestNothing)
{
    const struct {
        const char* name;
        const char* page;  // the encoded page name
    } unsafe[] = {
        {"../../x", "%2E%2E%2F%2E%2E%2Fx"},
        {"a/b", "a%2Fb"},
        {"..", "%2E%2E"},
        {"a\\b", "a%5Cb"},
        {".", "%2E"},
        {"", ""},
        {"a\nb", "a%0Ab"},
    };
    server.AddFile("/corvantamanager/x.png", PngOf(4, 4));
    server.AddFile("/x.png", PngOf(4, 4));
    int reasons = 0;
    for (const auto& c : unsafe) {
        SCOPED_TRACE(c.name);
        TilePictures pictures(Settings());
        const TilePicture shown = pictures.Load(Y(c.name));
        EXPECT_FALSE(shown.picture.HasPixels());
        EXPECT_FALSE(pictures.Stopped());
        EXPECT_EQ(U(shown.webPage), WebSite + "/" + c.page);
        EXPECT_EQ(ReasonsLogged(log), ++reasons);
    }
    EXPECT_EQ(RequestCount(), 0u);
    EXPECT_TRUE(FilesBelow(home.Path()).empty());
}

// A name outside ASCII is requested percent-encoded, stored under its own name, and its page
// reaches the desktop's opener encoded.
TEST_F(TilePicturesTest, ANameOutsideAsciiIsEncodedInTheServerPathAndThePageAddress)
{
    const std::string name = "T\xC3\xAAte \xC3\xA0 t\xC3\xAAte";
    const std::string encoded = "T%C3%AAte%20%C3%A0%20t%C3%AAte";
    Serve(name, PngOf(20, 10));
    TilePictures pictures(Settings());
    const TilePicture shown = pictures.Load(Y(name));
    EXPECT_EQ(shown.picture.width, 20);
    ASSERT_EQ(RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].Path, "/corvantamanager/pluginpictures/" + encoded + ".png");
    EXPECT_EQ(FilesBelow(home.Path()), (std::set<std::string>{"data/user/PluginPictures/" + name + ".png"}));
    EXPECT_EQ(U(shown.webPage), WebSite + "/" + encoded);
    EXPECT_EQ(ReasonsLogged(log), 0);

    testsupport::RecordingOpener opener;
    ASSERT_TRUE(opener.Ready());
    YFile::ExecuteWWW(shown.webPage);
    const std::string opened = opener.NextOpened();
    EXPECT_EQ(opened, WebSite + "/" + encoded);
}

}  // namespace
