// Hostile packages, definitions and data against a silent run: every case is refused with a
// log line naming the entry (or the entry is skipped where the system says so), and nothing
// outside the allowed folders (the plug-in folders, the data folders with the download folder)
// changes. The check is a tree of the whole temporary root outside those folders, which also
// holds canary files at the places the traversals aim at.
//
// The program runs under an address-space limit of 2 GiB, so a claimed size that were
// allocated would end the run with an allocation failure instead of a clean refusal.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/catalog/InstallerDatabase.h"
#include "core/PathCodec.h"
#include "core/YFileStream.h"
#include "testsupport/HttpsTestServer.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/e2e/HostileCatalog.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;

constexpr int64_t Huge = int64_t(1) << 62;

class HostileInputTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }

    // A fresh home (each case reads its own log) with the canaries.
    void Fresh()
    {
        // The package-path case names a package after the root's path, and a package links to
        // its plug-in without a "-pc", "-mac" or "-presets" found anywhere in its name (case
        // ignored): a root whose random name begins with one of those would link it to none.
        // (Only the root's own name is drawn again: a temporary folder above it is given.)
        do
            homePointer = std::make_unique<Home>();
        while (HoldsLinkSuffix(fs::path(home().root).filename().string()));
#ifndef QUARRIO_E2E_SANITIZED
        // The sanitizers reserve terabytes of address space at start, so the sanitized build
        // runs without the limit (its allocator reports an oversized allocation itself).
        home().commandPrefix = {"/usr/bin/prlimit", "--as=2147483648", "--"};
#endif
        outside = home().root + "/outside";
        WriteCanary(outside + "/canary.txt");
        WriteCanary(outside + "/bundle/Contents/x64/Aurora.aaxplugin");
        WriteCanary(home().home + "/escape.txt");
        WriteCanary(home().home + "/Documents/canary.txt");
        if (geteuid() == 0)
            home().GiveToNobody();
    }

    static bool HoldsLinkSuffix(std::string text)
    {
        for (char& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        for (const char* suffix : {"-pc", "-mac", "-presets"})
            if (text.find(suffix) != std::string::npos)
                return true;
        return false;
    }

    static void WriteCanary(const std::string& path)
    {
        fs::create_directories(fs::path(path).parent_path());
        YFileStream(PathFromSystem(path), YFileStream::OpenCreate).Write("canary\n", 7);
    }

    // Writes the catalogue with the packages and serves it.
    void Serve(const std::map<std::string, HostilePackage>& packages = {})
    {
        catalog = WriteHostileCatalog(catalogFolder.Path(), packages);
        if (!server) {
            server = std::make_unique<testsupport::HttpsTestServer>(ServingFolder(catalogFolder.Path()));
        }
    }

    // Every entry of the temporary root outside the folders a run may change.
    std::map<std::string, std::string> Outside() const
    {
        std::vector<std::string> allowed = home().PluginFolders();
        allowed.push_back(home().dataHome + "/Corvanta");  // both data folders and the downloads
        allowed.push_back(home().runtime);                 // the single-instance lock
        std::map<std::string, std::string> tree = TreeOutside(home().root, allowed);
        for (auto at = tree.begin(); at != tree.end();)
            at = at->first.rfind("stdout", 0) == 0 || at->first.rfind("stderr", 0) == 0 ? tree.erase(at) : ++at;
        return tree;
    }

    RunResult Silent(const std::vector<std::string>& arguments = {"/silent"})
    {
        return home().Run(arguments, server->HostPort());
    }

    std::string Log() const
    {
        return testsupport::ReadFileBytes(home().LogPath());
    }

    // The run ended with 1, its log names the entry, and nothing outside changed.
    void ExpectRefused(const std::string& what, const std::function<RunResult()>& run, const std::string& logLine)
    {
        SCOPED_TRACE(what);
        const auto before = Outside();
        const RunResult result = run();
        EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
        EXPECT_TRUE(LogContains(home(), logLine)) << "no \"" << logLine << "\" in\n" << Log();
        EXPECT_EQ(TreeDifference(before, Outside()), "");
    }

    testsupport::TempFolder catalogFolder{"quarrio-hostile-catalog-"};
    DemoCatalog catalog;
    std::unique_ptr<testsupport::HttpsTestServer> server;
    Home& home() const
    {
        return *homePointer;
    }
    std::unique_ptr<Home> homePointer;
    std::string outside;
};

// A single hostile package of Aurora, the other plug-ins as in the demo.
HostilePackage AuroraWith(std::vector<HostileEntry> entries)
{
    HostilePackage package;
    package.entries = std::move(entries);
    return package;
}

// File items and "dir" items whose names climb out of the destination or are absolute: the
// package is refused before anything is written, with the name in the log.
TEST_F(HostileInputTest, TraversalInFileAndDirNamesIsRefused)
{
    const std::string good = "installed bytes\n";
    using Make = std::function<HostileEntry(const std::string& outsideFolder)>;
    const struct {
        const char* what;
        Make entry;
        Make named;  // the entry whose name the log line gives
    } cases[] = {
        {"file ..", [&](const std::string&) { return HostileEntry::File("../escape.txt", good); }, nullptr},
        {"file a/../..", [&](const std::string&) { return HostileEntry::File("a/../../escape.txt", good); }, nullptr},
        {"file absolute", [&](const std::string& out) { return HostileEntry::File(out + "/canary.txt", good); },
         nullptr},
        {"dir ..",
         [&](const std::string&) {
             return HostileEntry::Dir("../Documents", {HostileEntry::File("canary.txt", good)});
         },
         nullptr},
        {"dir absolute",
         [&](const std::string& out) { return HostileEntry::Dir(out, {HostileEntry::File("canary.txt", good)}); },
         nullptr},
        {"file .. below a dir",
         [&](const std::string&) { return HostileEntry::Dir("Sub", {HostileEntry::File("../../escape.txt", good)}); },
         [&](const std::string&) { return HostileEntry::File("../../escape.txt", good); }},
    };
    for (const auto& c : cases) {
        Fresh();
        const HostileEntry entry = c.entry(outside);
        const std::string name = (c.named ? c.named(outside) : entry).attributes.at("name");
        Serve({{"Aurora", AuroraWith({HostileEntry::File("Aurora.dll", good), entry})}});
        ExpectRefused(
            c.what, [&] { return Silent(); }, "  Package operation aborted: Invalid file name " + name + " ");
    }
}

// The package "path" of the definition decides the download folder below the data folder: one
// that is empty, the folder itself, or climbs out is refused before any request, and the run
// ends with 1. The database and the category name the package, so that it is a plug-in's and
// takes part in the run.
TEST_F(HostileInputTest, PackagePathOutsideTheDownloadFolderIsRefused)
{
    for (const std::string path : {"", ".", "a/../..", "CVPKG/../..", "CVPKG/Aurora/../../..", "/outside"}) {
        Fresh();
        Serve();
        const std::string given = path == "/outside" ? outside : path;
        const YString name = PackageNameFromPath(PathFromSystem(given));
        EditInstallerDefinition(catalogFolder.Path(), [&](YElement& definition) {
            FilesElementOf(definition, "Aurora")->SetAttribute("path", YVariant(PathFromSystem(given)));
            YElement* item = definition.FindSubItem(YString("category"))->AddChild(YString("item"));
            item->SetAttribute("name", YVariant(name));
            item->SetAttribute("namevisual", YVariant(YString("Hostile")));
            item->SetAttribute("released", YVariant(int32_t(1)));
        });
        EditInstallerDatabase(catalogFolder.Path(), [&](YElement& database) {
            DatabaseVersionOf(database, "Aurora")->parent->SetAttribute("name", YVariant(name));
        });
        ExpectRefused(
            "path \"" + given + "\"", [&] { return Silent(); },
            "  Package operation aborted: Invalid package folder " + given + " in the installation data.");
        // The clearing of old packages refuses the folder too.
        EXPECT_TRUE(LogContains(home(), "Invalid package folder " + given + " in the installation data."));
    }
}

// A per-plug-in preset package joins "pluginname" below its folder and "company" below the
// documents: names that climb out or are absolute refuse the package, and so does a preset
// file whose name climbs out.
TEST_F(HostileInputTest, PresetPluginAndCompanyNamesAreRefused)
{
    const struct {
        const char* pluginName;
        const char* company;
        const char* fileName;
        const char* line;
    } cases[] = {
        {"../../x", "Co", "a.presets", "Invalid plugin name ../../x in the installation data."},
        {"a/../../b", "Co", "a.presets", "Invalid plugin name a/../../b in the installation data."},
        {"/outside", "Co", "a.presets", "Invalid plugin name /outside in the installation data."},
        {"Synth", "../x", "a.presets", "Invalid company name ../x in the installation data."},
        {"Synth", "a/b", "a.presets", "Invalid company name a/b in the installation data."},
        {"Synth", "Co", "../../../../escape.presets", "Invalid file name ../../../../escape.presets "},
    };
    for (const auto& c : cases) {
        Fresh();
        HostilePackage package = AuroraWith({HostileEntry::File(c.fileName, "<presets/>\n")});
        package.rootAttributes = {{"name", "Aurora-presets"},
                                  {"destination", "{userdata}"},
                                  {"flags", "gbyplugfolder"},
                                  {"pluginname", c.pluginName},
                                  {"company", c.company}};
        Serve({{"Aurora", package}});
        ExpectRefused(
            c.line, [&] { return Silent(); }, std::string("  Package operation aborted: ") + c.line);
    }
}

// "{a}" stands for "{b}/x" and "{b}" for "{a}": the expansion of a copy's destination ends with
// a refusal instead of growing without end.
TEST_F(HostileInputTest, CyclicPathMacrosAreRefused)
{
    HostilePackage package = AuroraWith({HostileEntry::File("a.txt", "text\n")});
    package.rootAttributes = {{"destination", "{userdata}"}};
    // The copy is for another system, so its destination is only expanded, not resolved.
    HostileEntry copy;
    copy.element = "copy";
    copy.attributes = {{"name", "Aurora (other)"}, {"destination", "{a}"}, {"windows", "0"}};
    package.entries.push_back(copy);
    Serve({{"Aurora", package}});
    EditInstallerDefinition(catalogFolder.Path(), [&](YElement& definition) {
        for (const auto& [id, value] : {std::pair<const char*, const char*>{"a", "{b}/x"}, {"b", "{a}"}}) {
            YElement* directory = definition.AddChild(YString("directory"));
            directory->SetAttribute("id", YVariant(PathFromSystem(id)));
            directory->SetAttribute("default", YVariant(PathFromSystem(value)));
            directory->SetAttribute("defaultprefix", YVariant(YString("{user}")));
        }
    });
    ExpectRefused(
        "cyclic", [&] { return Silent(); },
        "  Package operation aborted: The path macros in \"{a}\" refer to each other without end.");
}

// A link planted at a file's destination name is replaced by the new file; its target (a
// canary outside) stays as it was.
TEST_F(HostileInputTest, LinkAtAFileDestinationIsReplaced)
{
    Serve();
    fs::create_directories(home().FormatFolder("VST"));
    fs::create_symlink(outside + "/canary.txt", home().FormatFolder("VST") + "/Aurora.dll");
    if (geteuid() == 0)
        home().GiveToNobody();
    const auto before = Outside();
    const RunResult run = Silent();
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err << Log();
    ExpectInstalledExactly(home(), catalog);
    EXPECT_EQ(TreeDifference(before, Outside()), "");
}

// A link in place of a plug-in's folder (the AAX bundle) refuses the entry: nothing is written
// through it, and the run ends with 1.
TEST_F(HostileInputTest, LinkInPlaceOfAPluginFolderIsRefused)
{
    Serve();
    fs::create_directories(home().FormatFolder("AAX"));
    const std::string bundle = home().FormatFolder("AAX") + "/Aurora.aaxplugin";
    fs::create_directory_symlink(outside + "/bundle", bundle);
    if (geteuid() == 0)
        home().GiveToNobody();
    ExpectRefused(
        "folder link", [&] { return Silent(); },
        "  Package operation aborted: The destination " + bundle +
            "/Contents/x64/Aurora.aaxplugin passes "
            "through a symbolic link, nothing was written.");
    EXPECT_TRUE(fs::is_symlink(bundle));
}

// Uninstalling removes a link found at an installed file's name or in place of a bundle, never
// what the link points at.
TEST_F(HostileInputTest, UninstallRemovesLinksNeverTheirTargets)
{
    Serve();
    const RunResult install = Silent();
    ASSERT_EQ(install.exitCode, 0) << install.out << Log();
    const std::string file = home().FormatFolder("VST") + "/Aurora.dll";
    const std::string bundle = home().FormatFolder("AAX") + "/Basalt.aaxplugin";
    fs::remove(file);
    fs::create_symlink(outside + "/canary.txt", file);
    fs::remove_all(bundle);
    fs::create_directory_symlink(outside + "/bundle", bundle);
    if (geteuid() == 0)
        home().GiveToNobody();
    const auto before = Outside();
    const RunResult uninstall = Silent({"/silent", "/uninstall"});
    EXPECT_EQ(uninstall.exitCode, 0) << uninstall.out << uninstall.err;
    EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << "the link at the file's name is removed";
    EXPECT_FALSE(fs::exists(fs::symlink_status(bundle))) << "the link in place of the bundle is removed";
    EXPECT_EQ(TreeDifference(before, Outside()), "");
}

// Sizes in the package, its library trailer and its MD5 list that no real file has: refused
// with the entry's name or the file's, before anything of the claimed size is allocated.
TEST_F(HostileInputTest, HugeSizesAreRefused)
{
    const std::string good = "installed bytes\n";
    const std::string huge = std::to_string(Huge);
    struct Case {
        const char* what;
        std::map<std::string, std::string> attributes;  // of the file item
        int64_t definitionSize;                         // in the trailer; -1: the true one
        const char* md5SizeLine;                        // line 2 of the MD5 list; null: the true one
        std::string line;
    };
    const std::vector<Case> cases = {
        {"filesize 2^62",
         {{"filesize", huge}},
         -1,
         nullptr,
         "Invalid file size " + huge + " of Aurora.dll in the package."},
        {"filesize negative", {{"filesize", "-5"}}, -1, nullptr, "Invalid file size -5 of Aurora.dll in the package."},
        {"filesize beyond the entries", {{"filesize", "1000000"}}, -1, nullptr, "Resource library file is corrupt."},
        {"filestart negative", {{"filestart", "-1"}}, -1, nullptr, "Resource library file is corrupt."},
        {"filestart beyond the entries",
         {{"filestart", "999999999"}},
         -1,
         nullptr,
         "Resource library file is corrupt."},
        {"filestart 2^62", {{"filestart", huge}}, -1, nullptr, "Resource library file is corrupt."},
        {"definition size beyond the file",
         {},
         5000000,
         nullptr,
         "Invalid large resource library format (incorrect definition size 5000000)."},
        {"definition size 2^62",
         {},
         Huge,
         nullptr,
         "Invalid large resource library format (incorrect definition size " + huge + ")."},
        {"MD5 list size of 20 digits", {}, -1, "99999999999999999999", "Corrupt security info for Aurora."},
        // One digest cannot cover 2^62 bytes: the list is refused as it is read.
        {"MD5 list size 2^62", {}, -1, "4611686018427387904", "Corrupt security info for Aurora."},
    };
    for (const Case& c : cases) {
        Fresh();
        HostileEntry entry = HostileEntry::File("Aurora.dll", good);
        for (const auto& [key, value] : c.attributes)
            entry.attributes[key] = value;
        HostilePackage package = AuroraWith({entry});
        if (c.definitionSize >= 0)
            package.damage = [size = c.definitionSize](std::string& bytes) {
                std::memcpy(&bytes[bytes.size() - 12], &size, 8);  // little-endian, as written
            };
        Serve({{"Aurora", package}});
        if (c.md5SizeLine != nullptr) {
            const std::string path = PackagePath(catalogFolder.Path(), "Aurora");
            const std::string list =
                Md5ListText(fs::path(path).filename().string(), testsupport::ReadFileBytes(path), c.md5SizeLine);
            YFileStream output(PathFromSystem(path + ".md5"), YFileStream::OpenCreate);
            output.Write(list.data(), static_cast<int64_t>(list.size()));
        }
        ExpectRefused(
            c.what, [&] { return Silent(); }, "  Package operation aborted: ");
        EXPECT_TRUE(LogContains(home(), c.line)) << c.what << ": no \"" << c.line << "\" in\n" << Log();
    }
}

// The package's own definition (YBX inside the library) with value lengths far beyond its
// bytes: the library does not open and the package is refused.
TEST_F(HostileInputTest, HugeYbxLengthsInThePackageDefinitionAreRefused)
{
    const std::string head = std::string("\0YBX", 4) + std::string("XItem\0Aname\0", 12);
    const int64_t huge = Huge;
    const int32_t most = INT32_MAX;
    const struct {
        const char* what;
        std::string definition;
    } cases[] = {
        {"'B' 2^62", head + 'B' + std::string(reinterpret_cast<const char*>(&huge), 8) + "Aurora~"},
        {"'Z' 2^62", head + 'Z' + std::string(reinterpret_cast<const char*>(&huge), 8) + "Aurora~"},
        {"'X' 2^62", head + 'X' + std::string(reinterpret_cast<const char*>(&huge), 8) + "Aurora~"},
        {"'u' 2^31 - 1", head + 'u' + std::string(reinterpret_cast<const char*>(&most), 4) + "Aurora~"},
    };
    for (const auto& c : cases) {
        Fresh();
        HostilePackage package = AuroraWith({});
        package.definition = c.definition;
        Serve({{"Aurora", package}});
        ExpectRefused(
            c.what, [&] { return Silent(); },
            "  Package operation aborted: Invalid file contents. The data is neither YBX nor XML.");
        EXPECT_TRUE(
            LogContains(home(), "  INSTALLING package " + home().UserData() + "/CVPKG/Aurora/Aurora_1.0.0.pkgm"));
    }
    // The same definition with the true length opens, so the refusals above are the lengths'.
    Fresh();
    HostilePackage package = AuroraWith({});
    const int32_t six = 6;
    package.definition = head + 'u' + std::string(reinterpret_cast<const char*>(&six), 4) + "Aurora~";
    Serve({{"Aurora", package}});
    const RunResult run = Silent();
    EXPECT_FALSE(LogContains(home(), "Invalid file contents.")) << run.exitCode << Log();
}

// A "filesize" whose digits do not fit in 64 bits (2^64 + 1) must not pass for its remainder
// (1) nor overflow where an installed file with the same time is compared with it: the package
// is refused and the installed version stays as it was.
TEST_F(HostileInputTest, FileSizeBeyond64BitsIsRefused)
{
    Serve();
    const RunResult install = Silent();
    ASSERT_EQ(install.exitCode, 0) << install.out << Log();
    const Snapshot installed = TakeSnapshot(home(), catalog);
    HostileEntry entry = HostileEntry::File("Aurora.dll", "x");
    entry.attributes["filesize"] = "18446744073709551617";
    Serve({{"Aurora", AuroraWith({entry})}});
    ExpectRefused(
        "2^64 + 1", [&] { return Silent(); },
        "  Package operation aborted: Invalid file size 18446744073709551617 of Aurora.dll in the package.");
    // The files and uninstall records of the installed version (the settings' pending request
    // flags are not the installation's).
    Snapshot after = TakeSnapshot(home(), catalog);
    after.settings = installed.settings;
    EXPECT_EQ(DescribeDifference(installed, after), "");
}

// Settings files the program reads at start-up holding YBX lengths far beyond their bytes
// ('B' of 2^62, 'u' of 2^31 - 1): each is set aside unread (its bytes kept) and the run goes on
// with fresh settings.
TEST_F(HostileInputTest, HugeYbxLengthsInSettingsFilesAreSetAside)
{
    Serve();
    auto ybx = [](char code, const std::string& length) {
        return std::string("\0YBX", 4) + std::string("Xa\0An\0", 6) + code + length + "abc~";
    };
    const int64_t huge = Huge;
    const int32_t most = INT32_MAX;
    const std::map<std::string, std::string> planted = {
        {"SettingsPackage.xml", ybx('B', std::string(reinterpret_cast<const char*>(&huge), 8))},
        {"SettingsPlugins.xml", ybx('u', std::string(reinterpret_cast<const char*>(&most), 4))},
    };
    fs::create_directories(home().UserData());
    for (const auto& [name, bytes] : planted)
        YFileStream(PathFromSystem(home().UserData() + "/" + name), YFileStream::OpenCreate)
            .Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    if (geteuid() == 0)
        home().GiveToNobody();
    const auto before = Outside();
    const RunResult run = Silent();
    EXPECT_EQ(run.exitCode, 0) << run.out << Log();
    ExpectInstalledExactly(home(), catalog);
    EXPECT_EQ(TreeDifference(before, Outside()), "");
    for (const auto& [name, bytes] : planted) {
        const std::string path = home().UserData() + "/" + name;
        EXPECT_TRUE(LogContains(home(), "Settings file \"" + path + "\" could not be read and was kept as \""))
            << name << "\n"
            << Log();
        bool kept = false;
        for (const std::string& file : FilesBelow(home().UserData()))
            kept = kept || (file != name && file.rfind(name.substr(0, name.size() - 4), 0) == 0 &&
                            testsupport::ReadFileBytes(home().UserData() + "/" + file) == bytes);
        EXPECT_TRUE(kept) << name << " was not kept with its bytes";
        EXPECT_TRUE(LoadsStrictly(path)) << "the new " << name << " loads";
    }
}

// An uninstall record (".state") in the data folder that names entries outside the plug-in's
// folder: uninstalling refuses the package and removes nothing outside.
TEST_F(HostileInputTest, UninstallRecordEntriesOutsideTheFolderAreRefused)
{
    Serve();
    const RunResult install = Silent();
    ASSERT_EQ(install.exitCode, 0) << install.out << Log();
    const struct {
        const char* what;
        std::function<void(YElement& state)> edit;
        std::string line;
    } cases[] = {
        {"file ..", [](YElement& state) { state.firstChild->SetAttribute("name", YVariant(YString("../escape.txt"))); },
         "Invalid file name ../escape.txt"},
        {"file absolute",
         [&](YElement& state) {
             state.firstChild->SetAttribute("name", YVariant(PathFromSystem(outside + "/canary.txt")));
         },
         "Invalid file name " + outside + "/canary.txt"},
        {"dir ..",
         [](YElement& state) {
             YElement* dir = state.AddChild(YString("dir"));
             dir->SetAttribute("name", YVariant(YString("../Documents")));
             dir->SetAttribute("op", YVariant(YString("create")));
             YElement* file = dir->AddChild(YString("file"));
             file->SetAttribute("name", YVariant(YString("canary.txt")));
             file->SetAttribute("op", YVariant(YString("create")));
         },
         "Invalid file name ../Documents"},
    };
    const std::string record = home().UserData() + "/Uninstall/Aurora.state";
    const std::string original = testsupport::ReadFileBytes(record);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        YFileStream(PathFromSystem(record), YFileStream::OpenCreate)
            .Write(original.data(), static_cast<int64_t>(original.size()));
        YElement state;
        state.LoadFile(PathFromSystem(record));
        c.edit(state);
        state.SaveXMLFile(PathFromSystem(record));
        if (geteuid() == 0)
            home().GiveToNobody();
        const auto before = Outside();
        const RunResult run = Silent({"/silent", "/uninstall"});
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        const std::string line = "  Package operation aborted: Uninstallation of package Aurora failed. " + c.line +
                                 " in the installation data of " + home().FormatFolder("VST") + ".";
        EXPECT_TRUE(LogContains(home(), line)) << "no \"" << line << "\" in\n" << Log();
        EXPECT_EQ(TreeDifference(before, Outside()), "");
        // Install again for the next case.
        const RunResult again = Silent();
        ASSERT_EQ(again.exitCode, 0) << again.out << Log();
    }
}

// The database's "size" of a package only weighs its share of the progress: 2^62 neither
// allocates nor refuses anything, the MD5 list decides what the package is.
TEST_F(HostileInputTest, DatabaseSizeOf2To62IsOnlyAWeight)
{
    Serve();
    EditInstallerDatabase(catalogFolder.Path(), [](YElement& database) {
        DatabaseVersionOf(database, "Aurora")->SetAttribute("size", YVariant(Huge));
    });
    const auto before = Outside();
    const RunResult run = Silent();
    EXPECT_EQ(run.exitCode, 0) << run.out << Log();
    ExpectInstalledExactly(home(), catalog);
    EXPECT_EQ(TreeDifference(before, Outside()), "");
}

// An answer whose Content-Length is larger than any disk (2^62) and that then ends after the
// true bytes: nothing reserves the claimed size, the transfer fails and is retried like any
// broken one, and the package is given up with the transfer's error in the log.
TEST_F(HostileInputTest, ContentLengthLargerThanAnyDiskIsNotTrusted)
{
    Serve();
    ClaimingServer claiming(catalogFolder.Path(), "/CVPKG/Aurora/Aurora_1.0.0.pkgm", Huge);
    const auto before = Outside();
    const RunResult run = home().Run({"/silent"}, claiming.HostPort());
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_GE(claiming.ClaimedAnswers(), 1);
    EXPECT_TRUE(LogContains(home(), "Package Aurora failed 5 times in a row, giving up: Transferred a partial file"))
        << Log();
    EXPECT_TRUE(LogContains(home(), "  Package operation aborted: Transferred a partial file"));
    EXPECT_EQ(TreeDifference(before, Outside()), "");
    // Nothing beyond the true bytes was written or reserved for the download.
    const std::string download = home().UserData() + "/CVPKG/Aurora/Aurora_1.0.0.pkgm";
    std::error_code error;
    const auto size = fs::file_size(download, error);
    if (!error) {
        EXPECT_LE(size, fs::file_size(PackagePath(catalogFolder.Path(), "Aurora")));
    }
}

}  // namespace
