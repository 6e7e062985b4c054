/*
 * Checks the self-update on two levels. The parsing and sniffing functions are fed byte strings
 * through memory streams, while the fixture runs the whole check against a local HTTPS server
 * holding a version list, a setup, its manifest and its signature. Fixture tests publish those
 * files, call the check, then read the outcome from upToDate, the recorded boxes, the log, the
 * server's requests and the files on disk. Addresses, running version, offline flag and client
 * hook are process-wide, so the fixture sets them before each test and puts them back afterwards.
 */
#include "app/catalog/SelfUpdate.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <string>
#include <vector>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/DownloadFile.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/catalog/RecordingView.h"
#include "core/SpecialFolders.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "io/YHttpClient.h"
#include "testsupport/HttpsTestServer.h"
#include "testsupport/TestCa.h"
#include "testsupport/TestData.h"

namespace {

using testsupport::CertificateFiles;
using testsupport::Fault;
using testsupport::HttpsTestServer;

// The signer is made on the first call and shared by later ones. Its organization and country must
// stay equal to the expected signer values in SetUp, or the update tests that should succeed would
// fail verification.
const testsupport::CertificateFiles& RightSigner()
{
    static const CertificateFiles signer =
        testsupport::TestCa::Shared().MakeSigner({.Organization = "Yostrel", .Country = "DE"});
    return signer;
}

// Empties the stream before writing, so a reused one keeps no earlier bytes, and rewinds it, so a
// reader starts at the first byte. Returning the caller's own stream lets the call stand as an
// argument of LoadXML.
YMemoryStream& Fill(YMemoryStream& stream, const std::string& bytes)
{
    stream.FreeBuffer();
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, YStream::FromStart);
    return stream;
}

// The version list with one "installers" element of the given entries.
std::string VersionList(const std::string& entries, const std::string& listName = "AVAILABLE_VERSIONS_PC")
{
    // The first element is a decoy: its name attribute does not match and its version 99.00 is
    // higher than the versions the tests list. A parser that took the first element without
    // comparing the name would return mac.zip.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n"
           "<corvantamanager_installers name=\"AVAILABLE_VERSIONS_MAC\">"
           "<corvantamanager version=\"99.00\" setupname=\"mac.zip\"/></corvantamanager_installers>\n"
           "<corvantamanager_installers name=\"" +
           listName + "\">" + entries + "</corvantamanager_installers>\n</root>\n";
}

// The values are pasted in without XML escaping, so they must not hold quotes, "&" or "<". Another
// element name makes an entry that ParseVersionList does not accept as the newest.
std::string Entry(const std::string& version, const std::string& setup, const char* name = "corvantamanager")
{
    return std::string("<") + name + " version=\"" + version + "\" setupname=\"" + setup + "\"/>";
}

TEST(ParseVersionList, TakesTheLastEntryOfTheFirstMatchingList)
{
    QuarriosCatalog catalog;
    YMemoryStream list;
    // The lower-case list name must match the upper-case one in ParseVersionList. The result comes
    // from lastChild, so 03.10 wins by its position, not by a comparison with 03.05.
    const std::string text =
        VersionList(Entry("03.05", "old.exe") + Entry("03.10", "new.exe"), "available_versions_pc");
    catalog.VersionListTree.LoadXML(Fill(list, text));
    YString version, setup;
    ParseVersionList(catalog, version, setup);
    EXPECT_EQ(U(version), "03.10");
    EXPECT_EQ(U(setup), "new.exe");
}

TEST(ParseVersionList, Refusals)
{
    LogCapture log;
    struct Case {
        std::string list;
        std::string message;
    };
    // This is the thrown text; the logged one ends with an additional blank, which the last check
    // of this test includes.
    const std::string none = "No corresponding Quarrio version found in QUARRIODATABASE! XML is corrupted.";
    // In the first case the valid entry does not help, because only the last child counts and that
    // is <other/>. The backslash, ".." and empty values are refused as not being bare file names,
    // since both values go into a path. In the last case the required name attribute is read
    // before it is compared, so its absence throws instead of skipping the element.
    const std::vector<Case> cases = {
        {VersionList(Entry("03.10", "a.exe") + "<other/>"), none},
        {VersionList(""), none},
        {VersionList(Entry("03.10", "a.exe"), "AVAILABLE_VERSIONS_LINUX"), none},
        {VersionList(Entry("03.10", "../x.exe")),
         "Invalid Quarrio setup name or version in QUARRIODATABASE: ../x.exe, 03.10"},
        {VersionList(Entry("03.10", "a/b.exe")),
         "Invalid Quarrio setup name or version in QUARRIODATABASE: a/b.exe, 03.10"},
        {VersionList(Entry("03.10", "a\\b.exe")),
         "Invalid Quarrio setup name or version in QUARRIODATABASE: a\\b.exe, 03.10"},
        {VersionList(Entry("..", "a.exe")), "Invalid Quarrio setup name or version in QUARRIODATABASE: a.exe, .."},
        {VersionList(Entry("03.10", "")), "Invalid Quarrio setup name or version in QUARRIODATABASE: , 03.10"},
        {VersionList("<corvantamanager version=\"03.10\"/>"), "Could not find required attribute (setupname)."},
        {"<root><corvantamanager_installers><corvantamanager version=\"1\" setupname=\"a.exe\"/>"
         "</corvantamanager_installers></root>",
         "Could not find required attribute (name)."},
    };
    for (const Case& c : cases) {
        QuarriosCatalog catalog;
        YMemoryStream list;
        catalog.VersionListTree.LoadXML(Fill(list, c.list));
        // ParseVersionList assigns its results only after both values pass, so a refusal must
        // leave the caller's text in place.
        YString version("kept"), setup("kept");
        try {
            ParseVersionList(catalog, version, setup);
            ADD_FAILURE() << c.list;
        } catch (const YException& e) {
            EXPECT_EQ(U(e.message), c.message) << c.list;
            EXPECT_EQ(e.code, 0);
        }
        EXPECT_EQ(U(setup), "kept");
    }
    EXPECT_TRUE(log.Contains("No corresponding Quarrio version found in QUARRIODATABASE! XML is corrupted. "));
}

TEST(IsValidInstallerData, TheFirstBytesFitTheExtension)
{
    struct Case {
        std::string bytes;
        const char* name;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"MZ\x90\x00", "setup.exe", true}, {"MZ", "SETUP.EXE", true},
        {"ZM..", "setup.exe", false},      {"<html>", "setup.exe", false},
        {"PK\x03\x04", "a.zip", true},     {"MZ..", "a.Zip", false},
        {"anything", "setup.run", true},   {"x", "setup.run", false},
        {"", "setup.exe", false},          {"??", "setup", true},
    };
    for (const Case& c : cases) {
        YMemoryStream stream;
        Fill(stream, c.bytes);
        EXPECT_EQ(IsValidInstallerData(stream, YString::FromLatin1(c.name)), c.valid) << c.bytes << " " << c.name;
        EXPECT_EQ(stream.GetPosition(), 0);
    }
}

TEST(SniffDownloadedContent, TellsXmlFromAnHtmlPage)
{
    struct Case {
        std::string bytes;
        bool xml;
    };
    // With 70 blanks, all 63 bytes read are skipped and no text remains, so the answer is false.
    // With "<r>" and 80 letters, the 63 bytes are "<r>" and 60 letters, so the later "<html>" is
    // not seen. The size test counts the byte-order mark: the last case has 3 + 4 = 7 bytes and
    // passes it.
    const std::vector<Case> cases = {
        {"<a/>", false},  // 4 bytes are too few
        {"", false},
        {"\xEF\xBB\xBF \r\n\t<?xml version=\"1.0\"?><r/>", true},
        {"<root attribute=\"1\"/>", true},
        {"<HTML><body>Sign in to the network</body></HTML>", false},
        {"<!DOCTYPE html><html></html>", false},
        {"<?xml version=\"1.0\"?><!doctype html>", false},
        {"  \n<root/>", true},
        {"Access denied by the proxy", false},
        {std::string(70, ' ') + "<html>", false},         // beyond the 63 bytes looked at, and no "<"
        {"<r>" + std::string(80, 'x') + "<html>", true},  // the page marker lies beyond the first 63 bytes
        {"\xEF\xBB\xBF<r/>", true},
    };
    for (const Case& c : cases) {
        YMemoryStream stream;
        Fill(stream, c.bytes);
        // Starts off the beginning to prove that the function rewinds by itself. Read from offset
        // 2, "<root" would begin with "ot" and be refused.
        stream.Seek(2, YStream::FromStart);
        EXPECT_EQ(SniffDownloadedContent(stream), c.xml) << c.bytes;
        EXPECT_EQ(stream.GetPosition(), 0);
    }
}

// The manager in a temporary home, a web site and download server, a signer and the setup of a
// newer version.
class SelfUpdateTest : public ::testing::Test {
protected:
    // googletest calls this once, before the first fixture object and its server are constructed,
    // so libcurl is initialized ahead of their use.
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }

    void SetUp() override
    {
        catalog.BindView(&view);
        // TearDown restores these by index, so the order here and there must stay the same.
        saved = {BrandWebSiteUrl, DownloadServerUrl, ApplicationVersionText};
        // The list is asked for under /downloads/ and the setup files under the edition's own
        // folder. With both addresses on one server, its request log covers the whole check.
        BrandWebSiteUrl = Y(server.Url(""));
        DownloadServerUrl = Y(server.Url(""));
        // Against this version 03.10 is newer, because the parts are compared as numbers: 3 equals
        // 3, then 10 is above 2.
        ApplicationVersionText = YString("03.02");
        const std::string caFile = testsupport::TestCa::Shared().CaFile();
        // The hook is stored beyond the end of SetUp, so it captures the path by value. It makes
        // the download client accept certificates issued by the test CA.
        GetDownloadClientSetup() = [caFile](YHttpClient& client) {
            curl_easy_setopt(client.GetHandle(), CURLOPT_CAINFO, caFile.c_str());
        };
        options.checks.EditionProductName = YString("CorvantaManager");
        options.checks.ExpectedSignerOrganization = YString("Yostrel");
        options.checks.ExpectedSignerCountry = YString("DE");
        options.checks.TrustAnchorFile = Y(caFile);
        // A set folder is returned by GetCacheHome at once, so the fallback reads neither
        // XDG_CACHE_HOME nor the user's home.
        options.cacheFolder = Y(env.temp / "cache");
        downloads = env.home + "/Downloads";
        // StoreSetupFiles calls CreatePath only for the fallback folder, so the Downloads folder
        // has to exist before the check.
        YFile::CreatePath(Y(downloads));
    }
    // Runs after a failed assertion too, so a test that stops early does not leave its offline
    // flag, version or server addresses to the next one.
    void TearDown() override
    {
        GetDownloadClientSetup() = nullptr;
        BrandWebSiteUrl = saved[0];
        DownloadServerUrl = saved[1];
        ApplicationVersionText = saved[2];
        offlineMode = false;
    }

    void ServeList(const std::string& version, const std::string& setup = "corvantamanager_setup.exe")
    {
        // The older entry comes first because the last child is taken as the newest. Tests call
        // this again to replace the list between checks.
        server.AddFile("/downloads/corvantamanager/CVQUARRIODATABASE.xml",
                       VersionList(Entry("03.00", "older.exe") + Entry(version, setup)));
    }

    // The setup, its manifest and its signature on the download server.
    void ServeSetup(const std::string& version = "03.10", const std::string& setup = "corvantamanager_setup.exe",
                    std::string bytes = "MZ" + testsupport::PatternBytes(5000))
    {
        setupBytes = bytes;
        // The signature covers this manifest, not the setup itself; the setup is bound to it by
        // the SHA-256 line. Changing the setup, the version or the signer therefore breaks a
        // different link, and the verification tests change one at a time.
        const std::string manifest = "ProductName=CorvantaManager\nFileDescription=CorvantaManager Setup\n"
                                     "ProductVersion=" +
                                     version + "\nSHA256=" + testsupport::Sha256Hex(bytes) + "\n";
        server.AddFile("/corvantamanager/" + setup, bytes);
        server.AddFile("/corvantamanager/" + setup + ".manifest", manifest);
        server.AddFile("/corvantamanager/" + setup + ".sig", testsupport::SignDetachedCms(RightSigner(), manifest));
    }

    void Check() { CheckSelfUpdate(catalog, options); }

    size_t SetupRequests(const std::string& setup = "corvantamanager_setup.exe")
    {
        // Counts requests for the setup's own path, not for its two companions: a complete update
        // gives 1 although three files are fetched.
        return server.RequestsFor("/corvantamanager/" + setup).size();
    }

    std::string ManualText() const
    {
        // Must match ManualDownloadText, which has no blank after "from:". The message for a
        // failed verification is built separately and does have one.
        return "\nPlease download and install Quarrio manually from:" + server.Url("") + "/downloads";
    }

    CatalogTestEnvironment env;
    LogCapture log;
    // Declared before the catalog that is bound to its address: members are destroyed in reverse
    // order, so the view outlives the catalog.
    RecordingView view;
    QuarriosCatalog catalog;
    HttpsTestServer server;
    SelfUpdateOptions options;
    std::string downloads;
    std::string setupBytes;
    std::vector<YString> saved;
};

TEST_F(SelfUpdateTest, OfflineNothingIsTried)
{
    offlineMode = true;
    // Starts from false so that the result shows the offline branch setting the flag, not a value
    // left from before.
    catalog.upToDate = false;
    Check();
    EXPECT_TRUE(catalog.upToDate);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(log.Get().empty());
    EXPECT_TRUE(view.boxes.empty());
}

TEST_F(SelfUpdateTest, AListThatCannotBeDownloaded)
{
    // Nothing is served, so the list download fails. That path does not touch upToDate, and the
    // value seen afterwards is the one the catalog started with.
    Check();
    EXPECT_TRUE(catalog.upToDate);
    ASSERT_EQ(view.errorBoxes.size(), 1u);
    const std::string text =
        "Could not download Quarrio version list - QUARRIODATABASE.xml.\nPlease check your internet connection.\n\n";
    EXPECT_EQ(view.errorBoxes[0].rfind(text, 0), 0u);
    // The box adds the download error to the fixed text, while the log gets the fixed text alone.
    EXPECT_GT(view.errorBoxes[0].size(), text.size());
    EXPECT_TRUE(log.Contains(text));
    EXPECT_TRUE(log.Contains("\nQuarrio update check, is this version up to date? : 1\nQuarrio installed version: "
                             "03.02, Quarrio newest version: "));
    EXPECT_EQ(SetupRequests(), 0u);
}

TEST_F(SelfUpdateTest, ACorruptList)
{
    const std::string corrupt = "Downloaded list of available Quarrio versions is corrupt, self update will not work. ";
    struct Case {
        std::string list;
        std::string message;
    };
    const std::vector<Case> cases = {
        {VersionList(Entry("03.10", "a.exe") + Entry("03.11", "b.exe", "somethingelse")),
         "No corresponding Quarrio version found in QUARRIODATABASE! XML is corrupted."},
        {VersionList(Entry("03.10", "../x.exe")),
         "Invalid Quarrio setup name or version in QUARRIODATABASE: ../x.exe, 03.10"},
        {VersionList(Entry("03.10", "a/b.exe")),
         "Invalid Quarrio setup name or version in QUARRIODATABASE: a/b.exe, 03.10"},
    };
    for (const Case& c : cases) {
        view.errorBoxes.clear();
        server.AddFile("/downloads/corvantamanager/CVQUARRIODATABASE.xml", c.list);
        catalog.upToDate = true;
        Check();
        EXPECT_TRUE(catalog.upToDate);
        EXPECT_TRUE(log.Contains(corrupt + "Error: " + c.message)) << c.message;
        ASSERT_EQ(view.errorBoxes.size(), 1u);
        EXPECT_EQ(view.errorBoxes[0], corrupt +
                                          "It is recommended to reinstall this app and send this message to our "
                                          "support. Error: " +
                                          c.message);
    }
    EXPECT_TRUE(log.Contains("No corresponding Quarrio version found in QUARRIODATABASE! XML is corrupted. "));
    // The server's log runs over all three cases, so three requests mean one list each and no
    // setup asked for.
    EXPECT_EQ(server.Requests().size(), 3u);
}

TEST_F(SelfUpdateTest, VersionsThatAreNotNewer)
{
    struct Case {
        const char* own;
        const char* listed;
        bool upToDate;
    };
    // Comparing as text would go wrong here: "03.10" sorts before "03.9", yet 10 is above 9, so
    // 03.9 is not newer.
    for (const Case c :
         {Case{"03.02", "03.02", true}, Case{"03.02", "03.01", true}, Case{"03.02", "3.2", true},
          Case{"03.10", "03.9", true}, Case{"03.02", "03.10", false}, Case{"03.99", "4.0", false},
          // three parts against two: a missing part counts as 0
          Case{"03.02", "03.02.0", true}, Case{"03.02.0", "03.02", true}, Case{"03.02.1", "03.02", true},
          Case{"03.02.9", "03.03", false}, Case{"03.02", "03.02.1", false}, Case{"03.10", "03.9.9", true}}) {
        ApplicationVersionText = YString::FromLatin1(c.own);
        ServeList(c.listed);
        catalog.upToDate = true;
        view.questionAnswers = {false};  // a newer version is asked about below, and declined
        catalog.packageSettings.SetAttribute("CheckAutoSelfUpdate", int32_t(0));
        Check();
        EXPECT_EQ(U(catalog.NewestManagerVersion), c.listed);
        // The line is logged before the question is put, so it shows 0 for a newer version even
        // though declining sets upToDate back to true.
        EXPECT_TRUE(log.Contains(std::string("is this version up to date? : ") + (c.upToDate ? "1" : "0") +
                                 "\nQuarrio installed version: " + c.own + ", Quarrio newest version: " + c.listed))
            << c.own << " " << c.listed;
        EXPECT_EQ(view.boxes.size(), c.upToDate ? 0u : 1u) << c.own << " " << c.listed;
        EXPECT_TRUE(catalog.upToDate);
        view.boxes.clear();
    }
    EXPECT_EQ(SetupRequests(), 0u);
}

TEST_F(SelfUpdateTest, ANewerVersionIsInstalledWithoutAQuestion)
{
    ServeList("03.10");
    ServeSetup();
    Check();
    EXPECT_FALSE(catalog.upToDate);
    EXPECT_TRUE(view.boxes.empty());
    const std::string path = downloads + "/corvantamanager_setup.exe";
    EXPECT_EQ(U(catalog.selfUpdateSetupPath), path);
    EXPECT_EQ(testsupport::ReadFileBytes(path), setupBytes);
    EXPECT_TRUE(YFile::Exists(Y(path + ".manifest")));
    EXPECT_TRUE(YFile::Exists(Y(path + ".sig")));
    EXPECT_TRUE(log.Contains("Performing Quarrio self update..."));
    EXPECT_TRUE(log.Contains("Quarrio  installer sucesfully copied to: " + path));
    EXPECT_TRUE(log.Contains("Self update setup verified: " + path));
    EXPECT_EQ(view.progressWindows,
              std::vector<std::string>{"A new version 03.10 of CorvantaManager is available. Updating now..."});
    EXPECT_EQ(SetupRequests(), 1u);
}

TEST_F(SelfUpdateTest, AskedWhenAutomaticUpdatesAreOff)
{
    ServeList("03.10");
    ServeSetup();
    catalog.packageSettings.SetAttribute("CheckAutoSelfUpdate", int32_t(0));
    const std::string question = "A new version 03.10 of CorvantaManager is available. Would you like to update now ? ";

    Check();  // declined by the default answer
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].kind, "question");
    EXPECT_EQ(view.boxes[0].content, question);
    EXPECT_EQ(view.questionDefaults, std::vector<bool>{false});
    EXPECT_TRUE(catalog.upToDate);
    EXPECT_EQ(SetupRequests(), 0u);

    // A refusal is not remembered: the next check works out upToDate from the list again and asks
    // once more.
    view.questionAnswers = {true};
    Check();
    EXPECT_FALSE(catalog.upToDate);
    EXPECT_EQ(SetupRequests(), 1u);
}

TEST_F(SelfUpdateTest, AskedAfterTheVersionFailedLastTime)
{
    ServeList("03.10");
    ServeSetup();
    catalog.packageSettings.SetAttribute("SelfUpdateFailedVersion", YString("03.10"));
    view.questionAnswers = {true};
    Check();
    EXPECT_TRUE(log.Contains("Self update to 03.10 failed last time, asking instead of updating automatically."));
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].kind, "question");
    EXPECT_FALSE(catalog.upToDate);

    // Another version that failed does not hold back this one.
    view.boxes.clear();
    catalog.packageSettings.SetAttribute("SelfUpdateFailedVersion", YString("03.05"));
    Check();
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_FALSE(catalog.upToDate);
}

TEST_F(SelfUpdateTest, DownloadErrors)
{
    ServeList("03.10");
    const std::string prefix = "Cannot perform Quarrio self update, error: ";
    // The setup, then each signature file, missing; then a setup that is not an executable.
    for (const char* missing : {"", ".manifest", ".sig"}) {
        // Puts back all three files, since the previous round removed one; each round then fails
        // on exactly one file.
        ServeSetup();
        std::remove((server.Root() + "/corvantamanager/corvantamanager_setup.exe" + missing).c_str());
        view.errorBoxes.clear();
        // The log grows over the rounds, so only lines from this index on can prove that this
        // round logged its error.
        const size_t before = log.Get().size();
        Check();
        EXPECT_TRUE(catalog.upToDate) << missing;
        ASSERT_EQ(view.errorBoxes.size(), 1u) << missing;
        EXPECT_EQ(view.errorBoxes[0].rfind(prefix, 0), 0u) << missing;
        EXPECT_TRUE(view.errorBoxes[0].ends_with(ManualText())) << view.errorBoxes[0];
        const std::vector<std::string> lines = log.Get();
        bool logged = false;
        for (size_t i = before; i < lines.size(); ++i)
            logged = logged || lines[i].rfind("Download error: ", 0) == 0;
        EXPECT_TRUE(logged) << missing;
        EXPECT_FALSE(YFile::Exists(Y(downloads + "/corvantamanager_setup.exe"))) << missing;
    }

    // Manifest and signature fit these bytes, so the refusal comes from the "MZ" test, before
    // anything is written to disk.
    ServeSetup("03.10", "corvantamanager_setup.exe", "<html>not a setup</html>");
    view.errorBoxes.clear();
    Check();
    EXPECT_TRUE(catalog.upToDate);
    EXPECT_EQ(view.errorBoxes.at(0), prefix + "The downloaded file is not a valid installer." + ManualText());
    EXPECT_TRUE(log.Contains("Download error: The downloaded file is not a valid installer."));
    EXPECT_FALSE(YFile::Exists(Y(downloads + "/corvantamanager_setup.exe")));
}

TEST_F(SelfUpdateTest, ASetupThatFailsVerificationIsDeleted)
{
    ServeList("03.10");
    ServeSetup("03.09");  // the manifest names another version
    Check();
    EXPECT_TRUE(catalog.upToDate);
    const std::string path = downloads + "/corvantamanager_setup.exe";
    EXPECT_FALSE(YFile::Exists(Y(path)));
    EXPECT_FALSE(YFile::Exists(Y(path + ".manifest")));
    EXPECT_FALSE(YFile::Exists(Y(path + ".sig")));
    const std::string reason =
        "The installer " + path +
        " is \"CorvantaManager Setup\" version 03.09, not the CorvantaManager Setup version 03.10.";
    EXPECT_TRUE(log.Contains("Self update cancelled: " + reason));
    ASSERT_EQ(view.errorBoxes.size(), 1u);
    EXPECT_EQ(view.errorBoxes[0],
              "Cannot perform Quarrio self update, the downloaded installer failed verification.\n\n" + reason +
                  "\n\nPlease download and install Quarrio manually from: " + server.Url("") + "/downloads");

    // A setup changed after signing.
    ServeSetup();
    // Replaces the setup only, leaving the manifest with the hash of the old bytes. The content
    // still begins with "MZ", so it passes the installer test and gets as far as verification.
    server.AddFile("/corvantamanager/corvantamanager_setup.exe", "MZ tampered");
    view.errorBoxes.clear();
    Check();
    EXPECT_TRUE(catalog.upToDate);
    EXPECT_FALSE(YFile::Exists(Y(path)));
    ASSERT_EQ(view.errorBoxes.size(), 1u);
    EXPECT_NE(view.errorBoxes[0].find("has no valid signature"), std::string::npos) << view.errorBoxes[0];
}

TEST_F(SelfUpdateTest, TheCacheFolderWhenDownloadsCannotBeWritten)
{
    // The path has a folder part, so it is the write itself that fails: /proc does not let files
    // be created, even by root.
    GetSpecialFolderTable().SetPath(SpecialFolderDownload, YString("/proc/self/Downloads"));
    ServeList("03.10");
    ServeSetup();
    Check();
    const std::string path = env.temp / "cache/CorvantaManager/corvantamanager_setup.exe";
    EXPECT_FALSE(catalog.upToDate);
    EXPECT_EQ(U(catalog.selfUpdateSetupPath), path);
    EXPECT_EQ(testsupport::ReadFileBytes(path), setupBytes);
    EXPECT_TRUE(log.Contains("Cannot perform Quarrio self update, error: "));
    EXPECT_TRUE(log.Contains(ManualText()));
    EXPECT_TRUE(log.Contains("Quarrio  installer sucesfully copied to: " + path));
    EXPECT_TRUE(log.Contains("Self update setup verified: " + path));
    EXPECT_TRUE(view.boxes.empty());
}

TEST_F(SelfUpdateTest, AFailedSecondWriteReachesTheCaller)
{
    GetSpecialFolderTable().SetPath(SpecialFolderDownload, YString("/proc/self/Downloads"));
    // The fallback now fails in CreatePath, inside the handler of the first failure, so the
    // exception leaves the check. The flag was set to true at the start of that handler and is
    // cleared only after the second write.
    options.cacheFolder = YString("/proc/self/cache");
    ServeList("03.10");
    ServeSetup();
    EXPECT_THROW(Check(), YException);
    // What is at selfUpdateSetupPath was never verified, so nothing is launched.
    EXPECT_TRUE(catalog.upToDate);
}

}  // namespace
