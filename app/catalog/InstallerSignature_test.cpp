#include "app/catalog/InstallerSignature.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/PathCodec.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/testsupport/TextConversions.h"
#include "platform/Xattr.h"
#include "testsupport/TestCa.h"
#include "testsupport/TestData.h"

using testsupport::FromSystemPath;
using testsupport::Utf8;

namespace {

using testsupport::CertificateFiles;
using testsupport::TestCa;

// The signers every test shares: made once per process.
struct Signers {
    CertificateFiles right, otherOrganization, otherCountry, untrusted;
};
const Signers& GetSigners()
{
    static const Signers signers = [] {
        const TestCa& ca = TestCa::Shared();
        Signers s;
        s.right = ca.MakeSigner({.Organization = "Yostrel", .Country = "DE"});
        s.otherOrganization = ca.MakeSigner({.Organization = "Mallory Ltd", .Country = "DE"});
        s.otherCountry = ca.MakeSigner({.Organization = "Yostrel", .Country = "FR"});
        s.untrusted =
            ca.MakeSigner({.Organization = "Yostrel", .Country = "DE", .IssuedBy = testsupport::Issuer::Other});
        return s;
    }();
    return signers;
}

// What the log received while a test ran.
std::mutex gLogMutex;
std::vector<std::string> gLog;
void RecordLog(const YString& text)
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    gLog.push_back(Utf8(text));
}

struct ManifestFields {
    std::string productName = "CorvantaManager";
    std::string description = "CorvantaManager Setup";
    std::string version = "03.02";
    std::string sha256 = {};  // empty: the setup's own digest
};

class InstallerSignatureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.EditionProductName = YString("CorvantaManager");
        settings.ExpectedSignerOrganization = YString("Yostrel");
        settings.ExpectedSignerCountry = YString("DE");
        settings.TrustAnchorFile = FromSystemPath(TestCa::Shared().CaFile());
        {
            std::lock_guard<std::mutex> lock(gLogMutex);
            gLog.clear();
        }
        BindLogSink(&RecordLog);
    }
    void TearDown() override { BindLogSink(nullptr); }

    // Writes a setup with its manifest and (unless signer is null) the manifest's signature.
    std::string WriteSetup(const std::string& name, const std::string& bytes, const ManifestFields& fields = {},
                           const CertificateFiles* signer = &GetSigners().right)
    {
        const std::string path = dir.Write(name, bytes);
        const std::string manifest = "ProductName=" + fields.productName + "\r\nFileDescription=" + fields.description +
                                     "\r\nProductVersion=" + fields.version + "\r\nSHA256=" +
                                     (fields.sha256.empty() ? testsupport::Sha256Hex(bytes) : fields.sha256) + "\r\n";
        dir.Write(name + ".manifest", manifest);
        if (signer)
            dir.Write(name + ".sig", testsupport::SignDetachedCms(*signer, manifest));
        return path;
    }

    std::string Verify(const std::string& path, int fd = -1)
    {
        return Utf8(VerifyInstallerFile(FromSystemPath(path), fd, settings));
    }
    std::string Check(const std::string& path, const char* version = "03.02")
    {
        return Utf8(CheckInstallerVersionResource(FromSystemPath(path), YString::FromLatin1(version), settings));
    }
    std::string VerifyAll(const std::string& path, const char* version = "03.02")
    {
        return Utf8(VerifySelfUpdateInstaller(FromSystemPath(path), YString::FromLatin1(version), settings));
    }

    std::string NoSignature(const std::string& path, const std::string& code)
    {
        return "The installer " + path + " has no valid signature (error 0x" + code + ").";
    }

    testsupport::TempFolder dir;
    InstallerCheckSettings settings;
};

TEST_F(InstallerSignatureTest, AcceptsASignedSetupOfTheExpectedVersion)
{
    const std::string path = WriteSetup("setup.bin", testsupport::PatternBytes(300000, 5));
    EXPECT_EQ(Verify(path), "");
    EXPECT_EQ(Check(path), "");
    EXPECT_EQ(VerifyAll(path), "");
    // Names are compared ignoring letter case.
    settings.ExpectedSignerOrganization = YString("YOSTREL");
    settings.ExpectedSignerCountry = YString("de");
    EXPECT_EQ(VerifyAll(path, "03.02"), "");
}

TEST_F(InstallerSignatureTest, RefusesBrokenSignatures)
{
    const std::string bytes = testsupport::PatternBytes(5000, 9);

    const std::string unsigned_ = WriteSetup("unsigned.bin", bytes, {}, nullptr);
    EXPECT_EQ(Verify(unsigned_), NoSignature(unsigned_, "2"));
    EXPECT_EQ(VerifyAll(unsigned_), NoSignature(unsigned_, "2"));

    const std::string noManifest = dir.Write("bare.bin", bytes);
    EXPECT_EQ(Verify(noManifest), NoSignature(noManifest, "2"));

    const std::string missing = dir / "missing.bin";
    EXPECT_EQ(Verify(missing), NoSignature(missing, "2"));

    // The setup changed after signing: the signature holds, the digest does not.
    const std::string tamperedSetup = WriteSetup("tampered.bin", bytes);
    dir.Write("tampered.bin", bytes + "!");
    EXPECT_EQ(Verify(tamperedSetup), NoSignature(tamperedSetup, "0"));

    // A manifest without a usable digest counts as a mismatch as well.
    const std::string shortDigest = WriteSetup("short.bin", bytes, {.sha256 = "abcd"});
    EXPECT_EQ(Verify(shortDigest), NoSignature(shortDigest, "0"));

    // The manifest changed after signing: the signature itself fails, with OpenSSL's code.
    const std::string tamperedManifest = WriteSetup("manifest.bin", bytes);
    dir.Write("manifest.bin.manifest", "ProductName=CorvantaManager\r\nFileDescription=CorvantaManager "
                                       "Setup\r\nProductVersion=09.99\r\nSHA256=" +
                                           testsupport::Sha256Hex(bytes) + "\r\n");
    const std::string untrustedPath = WriteSetup("untrusted.bin", bytes, {}, &GetSigners().untrusted);
    const std::string garbage = WriteSetup("garbage.bin", bytes, {}, nullptr);
    dir.Write("garbage.bin.sig", "not a signature");
    for (const std::string& path : {tamperedManifest, untrustedPath, garbage}) {
        const std::string error = Verify(path);
        const std::string prefix = "The installer " + path + " has no valid signature (error 0x";
        ASSERT_EQ(error.compare(0, prefix.size(), prefix), 0) << error;
        const std::string code = error.substr(prefix.size(), error.size() - prefix.size() - 2);
        EXPECT_EQ(error.substr(error.size() - 2), ").");
        EXPECT_NE(code, "0") << path;
        EXPECT_EQ(code.find_first_not_of("0123456789ABCDEF"), std::string::npos) << code;
    }

    // Without the test CA as trust anchor nothing here is trusted.
    const std::string good = WriteSetup("good.bin", bytes);
    settings.TrustAnchorFile = YString();
    EXPECT_NE(Verify(good), "");
}

TEST_F(InstallerSignatureTest, RefusesAnotherSigner)
{
    const std::string bytes = "#!/bin/sh\n";
    const std::string organization = WriteSetup("o.bin", bytes, {}, &GetSigners().otherOrganization);
    EXPECT_EQ(Verify(organization),
              "The installer " + organization + " is signed by \"Mallory Ltd, DE\", not by Yostrel, DE.");
    const std::string country = WriteSetup("c.bin", bytes, {}, &GetSigners().otherCountry);
    EXPECT_EQ(VerifyAll(country), "The installer " + country + " is signed by \"Yostrel, FR\", not by Yostrel, DE.");

    // The built-in country "XX" refuses every real signer until a deployment sets its own.
    const std::string right = WriteSetup("r.bin", bytes);
    settings.ExpectedSignerCountry = YString("XX");
    EXPECT_EQ(Verify(right), "The installer " + right + " is signed by \"Yostrel, DE\", not by Yostrel, XX.");
}

TEST_F(InstallerSignatureTest, RefusesAnotherSetupOrVersion)
{
    const std::string bytes = "payload";
    auto message = [](const std::string& path, const std::string& description, const std::string& version) {
        return "The installer " + path + " is \"" + description + "\" version " + version +
               ", not the CorvantaManager Setup version 03.02.";
    };
    const std::string noSetup = WriteSetup("a.bin", bytes, {.description = "CorvantaManager"});
    EXPECT_EQ(VerifyAll(noSetup), message(noSetup, "CorvantaManager", "03.02"));
    const std::string shortVersion = WriteSetup("b.bin", bytes, {.version = "3.2"});
    EXPECT_EQ(VerifyAll(shortVersion), message(shortVersion, "CorvantaManager Setup", "3.2"));
    const std::string otherProduct = WriteSetup("c.bin", bytes, {.productName = "OtherManager"});
    EXPECT_EQ(Check(otherProduct), message(otherProduct, "CorvantaManager Setup", "03.02"));
    const std::string letterCase =
        WriteSetup("d.bin", bytes, {.productName = "corvantamanager", .description = "CORVANTAMANAGER setup"});
    EXPECT_EQ(VerifyAll(letterCase), "");

    // No manifest: the version texts are empty.
    const std::string bare = dir.Write("bare.bin", bytes);
    EXPECT_EQ(Check(bare), message(bare, "", ""));
    // Texts that no accepted signature covers are not read, however right they look.
    const std::string unsigned_ = WriteSetup("u.bin", bytes, {}, nullptr);
    EXPECT_EQ(Check(unsigned_), message(unsigned_, "", ""));
    const std::string wrongSigner = WriteSetup("w.bin", bytes, {}, &GetSigners().otherOrganization);
    EXPECT_EQ(Check(wrongSigner), message(wrongSigner, "", ""));
    VerifiedManifest notVerified;
    notVerified.bytes = "ProductName=CorvantaManager\nFileDescription=CorvantaManager Setup\nProductVersion=03.02\n";
    EXPECT_EQ(Utf8(CheckInstallerVersionResource(FromSystemPath(bare), YString("03.02"), settings, &notVerified)),
              message(bare, "", ""));
}

TEST_F(InstallerSignatureTest, DigestIsTakenThroughTheGivenDescriptor)
{
    const std::string bytes = testsupport::PatternBytes(70000, 11);
    const std::string path = WriteSetup("setup.bin", bytes);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 123, SEEK_SET), 123);
    // Another file now stands at the path; the open descriptor still reads the signed bytes.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    dir.Write("setup.bin", "replaced");
    VerifiedManifest manifest;
    EXPECT_EQ(Utf8(VerifyInstallerFile(FromSystemPath(path), fd, settings, &manifest)), "");
    EXPECT_TRUE(manifest.verified);
    EXPECT_EQ(Utf8(GetVersionResourceString(manifest.bytes, YString("ProductVersion"))), "03.02");
    EXPECT_EQ(Verify(path), NoSignature(path, "0"));
    ::close(fd);
}

TEST(InstallerVersionTextTest, ReadsTheKeysLine)
{
    const std::string block = "\xEF\xBB\xBFProductName= CorvantaManager \r\n"
                              "  FileDescription =\tCorvanta\xC3\xA9 Setup\r\n"
                              "ProductNameX=wrong\n"
                              "ProductVersion=03.02\n"
                              "ProductVersion=later line\n"
                              "no separator line\n"
                              "Empty=\n"
                              "SHA256=ab=cd";
    struct Case {
        const char* key;
        std::string value;
    } cases[] = {
        {"ProductName", "CorvantaManager"},
        {"FileDescription", "Corvanta\xC3\xA9 Setup"},
        {"ProductVersion", "03.02"},
        {"ProductNameX", "wrong"},
        {"productname", ""},
        {"Empty", ""},
        {"Missing", ""},
        {"SHA256", "ab=cd"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(GetVersionResourceString(block, YString::FromLatin1(c.key))), c.value) << c.key;
    EXPECT_EQ(Utf8(GetVersionResourceString("", YString("ProductName"))), "");
}

TEST(InstallerSettingsTest, BuiltInSignerNamesAndTrustAnchors)
{
    // Only reads the environment (no variable is set by the tests): whatever the machine sets
    // wins, otherwise the built-in values hold.
    InstallerCheckSettings settings = ReadInstallerCheckSettings(YString("CorvantaManager"));
    EXPECT_EQ(Utf8(settings.EditionProductName), "CorvantaManager");
    const char* organization = std::getenv("QUARRIO_SIGNER_ORGANIZATION");
    const char* country = std::getenv("QUARRIO_SIGNER_COUNTRY");
    const char* anchors = std::getenv("QUARRIO_SETUP_CA_FILE");
    EXPECT_EQ(Utf8(settings.ExpectedSignerOrganization), organization && *organization ? organization : "Yostrel");
    EXPECT_EQ(Utf8(settings.ExpectedSignerCountry), country && *country ? country : "XX");
    EXPECT_EQ(Utf8(settings.TrustAnchorFile), anchors ? anchors : "");
}

// --- launch -----------------------------------------------------------------------------------

class InstallerLaunchTest : public InstallerSignatureTest {
protected:
    InstallerLaunchOptions Options()
    {
        InstallerLaunchOptions options;
        options.Checks = settings;
        options.TemporaryFolder = FromSystemPath(temp.Path());
        options.Wait = [this](int32_t ms) { waits.push_back(ms); };
        options.IsArmMachine = [] { return false; };
        return options;
    }

    // A setup that records where it ran and its arguments, one a line.
    std::string WriteRecordingSetup(const std::string& name)
    {
        const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + record + ".tmp'\nmv '" + record +
                                   ".tmp' '" + record + "'\n";
        const std::string path = WriteSetup(name, script);
        ::chmod(path.c_str(), 0644);  // downloaded files are not executable; the copy is
        return path;
    }

    // The child is a separate process: wait for its record, a bounded number of times.
    std::string WaitForRecord()
    {
        for (int i = 0; i < 1000; ++i) {
            std::string text = testsupport::ReadFileBytes(record);
            if (!text.empty())
                return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::string();
    }

    std::vector<std::string> Entries(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::vector<std::string> LogLines()
    {
        std::lock_guard<std::mutex> lock(gLogMutex);
        return gLog;
    }

    testsupport::TempFolder temp{"quarrio-launch-"};
    std::string record = dir / "record.txt";
    std::vector<int32_t> waits;
};

TEST_F(InstallerLaunchTest, StartsThePrivateCopyWithSilentAndRun)
{
    const std::string setup = WriteRecordingSetup("CorvantaManagerSetup.sh");
    const std::string copy = Utf8(LaunchSelfUpdateInstaller(FromSystemPath(setup), YString("03.02"), Options()));

    const std::string text = WaitForRecord();
    ASSERT_FALSE(text.empty()) << "the setup did not run";
    EXPECT_EQ(text, copy + "\n/silent\n/run\n");

    // The copy lies in a new folder of the temporary folder that only this user can reach.
    const std::string folder = copy.substr(0, copy.rfind('/'));
    EXPECT_EQ(folder.substr(0, temp.Path().size() + 1), temp.Path() + "/");
    EXPECT_EQ(copy.substr(copy.rfind('/') + 1), "CorvantaManagerSetup.sh");
    struct stat st;
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::lstat(copy.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(testsupport::ReadFileBytes(copy), testsupport::ReadFileBytes(setup));
    EXPECT_EQ(testsupport::ReadFileBytes(copy + ".manifest"), testsupport::ReadFileBytes(setup + ".manifest"));
    EXPECT_EQ(testsupport::ReadFileBytes(copy + ".sig"), testsupport::ReadFileBytes(setup + ".sig"));
    EXPECT_TRUE(waits.empty());

    const std::vector<std::string> log = LogLines();
    const std::vector<std::string> expected = {"Smart App Control policy state: -1",
                                               "Launching new Quarrio setup for update.",
                                               "Launched new Quarrio setup for update."};
    EXPECT_EQ(log, expected);
}

TEST_F(InstallerLaunchTest, MissingOrLinkedSetupCannotBeOpened)
{
    const std::string missing = dir / "missing.sh";
    try {
        LaunchSelfUpdateInstaller(FromSystemPath(missing), YString("03.02"), Options());
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(Utf8(e.message), "Cannot open the installer " + missing + ".");
        EXPECT_EQ(e.code, 0);
    }
    // Ten attempts: nine waits of 200 ms on the injected clock.
    EXPECT_EQ(waits, std::vector<int32_t>(9, 200));

    // A link is not followed, even to a good setup.
    const std::string setup = WriteRecordingSetup("good.sh");
    const std::string link = dir / "link.sh";
    ASSERT_EQ(::symlink(setup.c_str(), link.c_str()), 0);
    try {
        LaunchSelfUpdateInstaller(FromSystemPath(link), YString("03.02"), Options());
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(Utf8(e.message), "Cannot open the installer " + link + ".");
    }
    EXPECT_TRUE(Entries(temp.Path()).empty());
}

TEST_F(InstallerLaunchTest, RefusedSetupIsNotStartedAndLeavesNoCopy)
{
    const std::string setup = WriteRecordingSetup("old.sh");
    try {
        LaunchSelfUpdateInstaller(FromSystemPath(setup), YString("04.00"), Options());
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(Utf8(e.message), "The installer " + setup +
                                       " is \"CorvantaManager Setup\" version 03.02, not the CorvantaManager Setup "
                                       "version 04.00.");
    }
    const std::string unsigned_ = WriteSetup("unsigned.sh", "#!/bin/sh\n", {}, nullptr);
    try {
        LaunchSelfUpdateInstaller(FromSystemPath(unsigned_), YString("03.02"), Options());
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(Utf8(e.message), NoSignature(unsigned_, "2"));
    }
    EXPECT_TRUE(Entries(temp.Path()).empty());
    EXPECT_EQ(testsupport::ReadFileBytes(record), "");
}

TEST_F(InstallerLaunchTest, ZoneMarkIsRemovedOnArmOnly)
{
    const std::string setup = WriteRecordingSetup("zone.sh");
    int error = WriteFileStream(setup, "Zone.Identifier", "[ZoneTransfer]\r\nZoneId=3\r\n");
    if (error == ENOTSUP)
        GTEST_SKIP() << "the file system keeps no extended attributes";
    ASSERT_EQ(error, 0);
    std::string zone;

    // Refused before anything starts, so only the removal is seen.
    for (bool arm : {false, true}) {
        InstallerLaunchOptions options = Options();
        options.IsArmMachine = arm ? +[] { return true; } : +[] { return false; };
        EXPECT_THROW(LaunchSelfUpdateInstaller(FromSystemPath(setup), YString("09.99"), options), YException);
        EXPECT_EQ(ReadFileStream(setup, "Zone.Identifier", zone), arm ? ENODATA : 0) << "arm " << arm;
    }
}

}  // namespace
