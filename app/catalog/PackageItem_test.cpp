#include "app/catalog/PackageItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "app/catalog/PackageTestFixture.h"
#include "core/YException.h"
#include "io/ProgressState.h"

namespace {

using namespace packagetest;

class PackageItemTest : public PackageFixture {};

std::string Attr(YElement* element, const char* key)
{
    return Std(element->GetAttributeText(YKey(YString::FromLatin1(key))));
}

// --- construction and state ---------------------------------------------------------------------

TEST_F(PackageItemTest, ConstructionReadsStateAndDefinition)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> state;
        std::string flconly;
        bool download, downloaded, install, installed, uninstall;
        std::string version;
        uint8_t flc;
    } cases[] = {
        // Nothing stored: every flag false, texts empty.
        {{}, "", false, false, false, false, false, "", 0},
        {{{"Download", "1"}, {"Downloaded", "1"}, {"Install", "1"}, {"Uninstall", "1"}, {"Version", "2.0"}},
         "1",
         true,
         true,
         true,
         false,
         true,
         "2.0",
         1},
        // Installed with a recorded version: that version wins over "Version".
        {{{"Installed", "1"}, {"Version", "2.0"}, {"InstalledPackageVersion", "1.5"}},
         "",
         false,
         false,
         false,
         true,
         false,
         "1.5",
         0},
        // Installed without a recorded version, or a recorded version while not installed: "Version".
        {{{"Installed", "1"}, {"Version", "2.0"}}, "", false, false, false, true, false, "2.0", 0},
        {{{"Version", "2.0"}, {"InstalledPackageVersion", "1.5"}}, "", false, false, false, false, false, "2.0", 0},
        // "flconly" keeps its low 8 bits.
        {{}, "257", false, false, false, false, false, "", 1},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        YElement* state = catalog->packageSettings.AddChild(YString("item"));
        for (const auto& [key, value] : c.state)
            state->SetAttribute(YKey(Text(key)), Text(value));
        YElement* files = AddFiles("CVPKG/p" + std::to_string(index));
        if (!c.flconly.empty())
            files->SetAttribute("flconly", Text(c.flconly));
        PackageItem item(catalog.get(), files, state, nullptr, YString("p"), YString("CVPKG/p"), YString("global"));
        EXPECT_EQ(item.DownloadRequested, c.download);
        EXPECT_EQ(item.Downloaded, c.downloaded);
        EXPECT_EQ(item.InstallRequested, c.install);
        EXPECT_EQ(item.Installed, c.installed);
        EXPECT_EQ(item.UninstallRequested, c.uninstall);
        EXPECT_EQ(Std(item.Version), c.version);
        EXPECT_EQ(item.FlcOnly, c.flc);
        EXPECT_FALSE(item.DownloadActive);
        EXPECT_FALSE(item.FreshDownload);
        EXPECT_EQ(item.ProgressStart, 0.0f);
        EXPECT_EQ(item.ProgressEnd, 1.0f);
        EXPECT_EQ(item.VersionSize, 0.0);
        EXPECT_EQ(item.Plugin, nullptr);
        EXPECT_EQ(Std(item.Flags), "global");
        ++index;
    }
}

TEST_F(PackageItemTest, BinariesPackageByNameInAnyCase)
{
    struct Case {
        const char* name;
        bool binaries;
    } cases[] = {{"RIVEvoduzi_binx64", true},
                 {"rivevoduzi_BINX64", true},
                 {"RIVEvoduziMac_bin", true},
                 {"RIVEVODUZIMAC_BIN", true},
                 {"RIVEvoduzi_binx64x", false},
                 {"RIVEvoduzi", false},
                 {"", false}};
    for (const Case& c : cases) {
        PackageItem item(catalog.get(), nullptr, nullptr, nullptr, YString::FromLatin1(c.name), YString("x"),
                         YString());
        EXPECT_EQ(item.IsBinariesPackage(), c.binaries) << c.name;
        EXPECT_TRUE(item.IsPackage());
    }
}

TEST_F(PackageItemTest, ServerPathsAndFolders)
{
    PackageItem& item = MakeItem("a/b");
    item.Version = YString("1.2");
    EXPECT_EQ(Std(item.GetName()), "a_b");
    EXPECT_EQ(Std(item.GetServerPath()), "/a/b/a_b_1.2.pkgm");
    EXPECT_EQ(Std(item.GetMd5ListServerPath()), "/a/b/a_b_1.2.pkgm.md5");
    item.DownloadingVersion = YString("1.1");
    EXPECT_EQ(Std(item.GetServerPath()), "/a/b/a_b_1.1.pkgm");
    EXPECT_EQ(Std(item.GetFolder(false)), "a/b");
    EXPECT_EQ(Std(item.GetFolder(true)), "Corvanta/a/b");
    EXPECT_EQ(Std(item.GetPackageFileName(YString("3.0"))), "a_b_3.0.pkgm");
}

TEST_F(PackageItemTest, DownloadPendingOnlyWhileNotInstalling)
{
    PackageItem& item = MakeItem("CVPKG/x");
    EXPECT_FALSE(item.IsDownloadPending());
    item.DownloadRequested = true;
    EXPECT_TRUE(item.IsDownloadPending());
    catalog->Installing = true;
    EXPECT_FALSE(item.IsDownloadPending());
    catalog->Installing = false;

    item.RequestDownload();
    EXPECT_TRUE(item.DownloadActive);
    EXPECT_EQ(Attr(item.StateElement, "Download"), "1");
}

TEST_F(PackageItemTest, StoreStateWritesSevenAttributesInOrder)
{
    PackageItem& item = MakeItem("CVPKG/x");
    item.DownloadRequested = true;
    item.Installed = true;
    item.Version = YString("1.4");
    item.InstalledPackageVersion = YString("1.3");
    item.StoreState();
    const char* expected[][2] = {
        {"name", "x"},      {"Download", "1"},  {"Downloaded", "0"}, {"Install", "0"},
        {"Installed", "1"}, {"Uninstall", "0"}, {"Version", "1.4"},  {"InstalledPackageVersion", "1.3"}};
    int i = 0;
    for (const AttributeNode* node = item.StateElement->firstAttribute; node != nullptr; node = node->nextNode, ++i) {
        ASSERT_LT(i, 8);
        EXPECT_EQ(Std(node->key.GetNameString()), expected[i][0]);
        EXPECT_EQ(Std(node->value.ToText()), expected[i][1]) << expected[i][0];
    }
    EXPECT_EQ(i, 8);
}

TEST_F(PackageItemTest, StoreStateWaitsForTheSettingsLock)
{
    PackageItem& item = MakeItem("CVPKG/x");
    item.InstallRequested = true;
    ExpectWaitsForLock(
        catalog->settingsLock, [&] { item.StoreState(); },
        [&] { EXPECT_EQ(item.StateElement->FindAttribute("Install"), nullptr); });
    EXPECT_EQ(Attr(item.StateElement, "Install"), "1");
}

// --- request transitions -------------------------------------------------------------------------

TEST_F(PackageItemTest, RequestTransitionsStoreAtOnce)
{
    PackageItem& item = MakeItem("CVPKG/x");
    item.Version = YString("1.0");
    item.DownloadRequested = item.InstallRequested = item.UninstallRequested = true;
    item.CancelRequest();
    EXPECT_FALSE(item.DownloadRequested || item.InstallRequested || item.UninstallRequested);
    EXPECT_EQ(Attr(item.StateElement, "Uninstall"), "0");

    item.DownloadRequested = item.InstallRequested = true;
    item.OnInstalled();
    EXPECT_TRUE(item.Installed);
    EXPECT_FALSE(item.DownloadRequested || item.InstallRequested || item.UninstallRequested);
    EXPECT_EQ(Attr(item.StateElement, "InstalledPackageVersion"), "1.0");
    EXPECT_EQ(Attr(item.StateElement, "Installed"), "1");

    item.SetUninstallRequest(true);
    EXPECT_TRUE(item.IsUninstallPending());
    EXPECT_TRUE(item.Installed);
    EXPECT_EQ(Attr(item.StateElement, "Uninstall"), "1");

    // Withdrawing the request counts the package as uninstalled.
    item.SetUninstallRequest(false);
    EXPECT_FALSE(item.IsUninstallPending());
    EXPECT_FALSE(item.Installed);
    EXPECT_TRUE(item.InstalledPackageVersion.IsEmpty());
    EXPECT_EQ(Attr(item.StateElement, "Installed"), "0");
}

TEST_F(PackageItemTest, OnUninstalledTakesTheUpdateVersionUnlessNotAvailable)
{
    struct Case {
        const char* update;
        const char* version;
    } cases[] = {{"", "1.0"}, {"n.a.", "1.0"}, {"N.A.", "1.0"}, {"2.0", "2.0"}};
    for (const Case& c : cases) {
        PackageItem& item = MakeItem("CVPKG/x");
        item.Version = YString("1.0");
        item.InstalledPackageVersion = YString("1.0");
        item.Installed = item.InstallRequested = item.DownloadRequested = item.UninstallRequested = true;
        item.UpdateVersion = YString::FromLatin1(c.update);
        item.OnUninstalled();
        EXPECT_EQ(Std(item.Version), c.version) << c.update;
        EXPECT_FALSE(item.Installed || item.InstallRequested || item.DownloadRequested || item.UninstallRequested);
        EXPECT_TRUE(item.InstalledPackageVersion.IsEmpty());
        EXPECT_EQ(Attr(item.StateElement, "Version"), c.version);
    }
}

// --- download check -----------------------------------------------------------------------------

class CheckDownloadedTest : public PackageFixture {
protected:
    // The package file below the per-user data folder and its trusted MD5 list.
    void PlaceFile(PackageItem& item)
    {
        dir.Write("user/" + Std(item.Path) + "/" + Std(item.GetPackageFileName(item.Version)), "data");
    }
    void PlaceList(PackageItem& item)
    {
        dir.Write("machine/MD5/Packages/" + Std(item.Path) + "/" + Std(item.GetPackageFileName(item.Version)) + ".md5",
                  "list");
    }
    std::string LocalPath(PackageItem& item)
    {
        return Std(UserDataFolder) + "/" + Std(item.Path) + "/" + Std(item.GetPackageFileName(item.Version));
    }
};

TEST_F(CheckDownloadedTest, FileAndTrustedListMakeADownload)
{
    PluginRecord& record = MakeRecord("x");
    PackageItem& item = MakeItem("CVPKG/x");
    item.Version = YString("1.0");
    item.Plugin = &record;
    PlaceFile(item);
    PlaceList(item);
    EXPECT_TRUE(item.CheckDownloaded());
    EXPECT_TRUE(item.Downloaded);
    EXPECT_TRUE(Logged("File: " + LocalPath(item) + " | downloaded: 1"));
    EXPECT_TRUE(record.OfflineData);
    EXPECT_EQ(Attr(record.StateElement, "OfflineData"), "1");
    // Downloaded is not stored by the check.
    EXPECT_EQ(item.StateElement->FindAttribute("Downloaded"), nullptr);
}

TEST_F(CheckDownloadedTest, MissingFileOrListIsNoDownload)
{
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        PluginRecord& record = MakeRecord("y" + std::to_string(variant));
        record.OfflineData = true;
        PackageItem& item = MakeItem("CVPKG/y" + std::to_string(variant));
        item.Version = YString("1.0");
        item.Plugin = &record;
        item.Downloaded = true;
        if (variant == 0)
            PlaceFile(item);  // the file without its trusted list
        if (variant == 1)
            PlaceList(item);  // the list without the file; 2: neither
        ClearLog();
        EXPECT_FALSE(item.CheckDownloaded());
        EXPECT_FALSE(item.Downloaded);
        EXPECT_FALSE(record.OfflineData);
        EXPECT_EQ(Attr(record.StateElement, "OfflineData"), "0");
        EXPECT_TRUE(Logged("File: " + LocalPath(item) + " | downloaded: 0"));
    }
}

TEST_F(CheckDownloadedTest, SilentRunKeepsTheStoredFlag)
{
    PackageItem& item = MakeItem("CVPKG/x");
    item.Downloaded = true;
    SilentRun = true;
    EXPECT_TRUE(item.CheckDownloaded());
    EXPECT_TRUE(Log().empty());
}

TEST_F(CheckDownloadedTest, FolderOutsideTheDataFolderIsNoDownload)
{
    // "../x" would put the package beside the data folder: its files there do not count.
    PackageItem& item = MakeItem("../x");
    item.Version = YString("1.0");
    EXPECT_FALSE(item.HasSafePath());
    dir.Write("x/" + Std(item.GetPackageFileName(item.Version)), "data");
    dir.Write("machine/MD5/x/" + Std(item.GetPackageFileName(item.Version)) + ".md5", "list");
    EXPECT_FALSE(item.CheckDownloaded());
}

TEST_F(CheckDownloadedTest, LinksLeadingOutOfTheDataFoldersAreNoDownload)
{
    // The package folder is a link inside the user's data folder to a folder outside it.
    PackageItem& item = MakeItem("CVPKG/x");
    item.Version = YString("1.0");
    dir.Write("outside/" + Std(item.GetPackageFileName(item.Version)), "data");
    std::filesystem::create_directories(dir / "user/CVPKG");
    std::filesystem::create_directory_symlink(dir / "outside", dir / "user/CVPKG/x");
    PlaceList(item);
    EXPECT_FALSE(item.CheckDownloaded());

    // A real file, but the trusted list's folder is a link out of the MD5 cache.
    PackageItem& other = MakeItem("CVPKG/y");
    other.Version = YString("1.0");
    PlaceFile(other);
    dir.Write("elsewhere/" + Std(other.GetPackageFileName(other.Version)) + ".md5", "list");
    std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "machine/MD5/Packages/CVPKG/y");
    EXPECT_FALSE(other.CheckDownloaded());
    EXPECT_THROW(Md5ListPath(true, YString("CVPKG/y/y_1.0.pkgm.md5")), YException);
}

// --- downloads of several versions ---------------------------------------------------------------

TEST_F(PackageItemTest, DownloadFinishedMovesThroughTheQueuedVersions)
{
    YElement* packages = AddPackages("x");
    AddVersion(packages, "1.0", 100);
    AddVersion(packages, "1.1");  // no size: VersionSize counts for it
    AddVersion(packages, "1.2", 150);
    PackageItem& item = MakeItem("CVPKG/x", packages);
    item.Version = YString("1.0");
    item.VersionSize = 50;
    item.QueuedVersions.Add(YString("1.1"));
    item.QueuedVersions.Add(YString("1.2"));
    item.DownloadTotalSize = 300;
    item.DownloadRequested = item.InstallRequested = item.DownloadActive = item.FreshDownload = true;

    item.OnDownloadFinished();
    EXPECT_EQ(item.DownloadDoneSize, 100);
    EXPECT_EQ(Std(item.DownloadingVersion), "1.1");
    EXPECT_TRUE(item.DownloadRequested);
    EXPECT_FALSE(item.InstallRequested);
    EXPECT_FALSE(item.DownloadActive);
    EXPECT_FALSE(item.FreshDownload);
    EXPECT_TRUE(item.Downloaded);
    EXPECT_EQ(item.QueuedVersions.GetCount(), 1);
    EXPECT_EQ(Attr(item.StateElement, "Download"), "1");
    EXPECT_EQ(Std(item.GetServerPath()), "/CVPKG/x/x_1.1.pkgm");

    item.OnDownloadFinished();
    EXPECT_EQ(item.DownloadDoneSize, 150);
    EXPECT_EQ(Std(item.DownloadingVersion), "1.2");

    item.OnDownloadFinished();
    EXPECT_EQ(item.DownloadDoneSize, 300);
    EXPECT_TRUE(item.DownloadingVersion.IsEmpty());
    EXPECT_FALSE(item.DownloadRequested);
    EXPECT_EQ(Attr(item.StateElement, "Download"), "0");
    EXPECT_EQ(Attr(item.StateElement, "Downloaded"), "1");
}

TEST_F(PackageItemTest, DownloadFinishedStopsWhenTheOfflineRunEnds)
{
    for (int stop = 0; stop < 2; ++stop) {
        SCOPED_TRACE(stop);
        catalog->OfflineCancel = stop == 0;
        catalog->OfflineAbort = stop == 1;
        PackageItem& item = MakeItem("CVPKG/x");
        item.Version = YString("1.0");
        item.DownloadingVersion = YString("0.9");
        item.QueuedVersions.Add(YString("1.1"));
        item.DownloadRequested = true;
        item.OnDownloadFinished();
        EXPECT_TRUE(item.DownloadingVersion.IsEmpty());
        EXPECT_FALSE(item.DownloadRequested);
        EXPECT_TRUE(item.Downloaded);
        EXPECT_EQ(item.DownloadDoneSize, 0);  // a single download counts no bytes
    }
}

// --- progress slices -------------------------------------------------------------------------------

TEST_F(PackageItemTest, ProgressWithinTheSlice)
{
    YElement* packages = AddPackages("x");
    AddVersion(packages, "1.0", 100);
    PackageItem& item = MakeItem("CVPKG/x", packages);
    item.Version = YString("1.0");
    item.ProgressStart = 0.2f;
    item.ProgressEnd = 0.6f;
    // One download: the whole slice.
    EXPECT_FLOAT_EQ(item.GetProgressStart(), 0.2f);
    EXPECT_FLOAT_EQ(item.GetProgressEnd(), 0.6f);
    // Several versions: the share of this one (100 of 400, 100 done already).
    item.DownloadTotalSize = 400;
    item.DownloadDoneSize = 100;
    EXPECT_FLOAT_EQ(item.GetProgressStart(), 0.3f);
    EXPECT_FLOAT_EQ(item.GetProgressEnd(), 0.4f);
    // Done beyond the total: the end stays at the slice's end.
    item.DownloadDoneSize = 390;
    EXPECT_FLOAT_EQ(item.GetProgressEnd(), 0.6f);
}

TEST_F(PackageItemTest, ProgressInFileStaysInTheSliceAndAtMostOne)
{
    struct Case {
        float start, end;
        double done, total;
        float expected;
    } cases[] = {
        {0.2f, 0.6f, 50, 100, 0.4f},  {0.2f, 0.6f, 0, 100, 0.2f},
        {0.2f, 0.6f, 50, 0, 0.2f},                                   // size unknown: the slice start
        {0.2f, 0.6f, 50, -1, 0.2f},   {0.2f, 0.6f, 150, 100, 0.6f},  // done above total: the slice end
        {0.2f, 0.6f, -10, 100, 0.2f}, {0.2f, 0.6f, std::numeric_limits<double>::quiet_NaN(), 100, 0.2f},
        {0.5f, 1.5f, 100, 100, 1.0f},  // never above 1
        {0.0f, 1.0f, 3e9, 5e9, 0.6f},
    };
    for (const Case& c : cases) {
        PackageItem& item = MakeItem("CVPKG/x");
        item.ProgressStart = c.start;
        item.ProgressEnd = c.end;
        const float result = item.GetProgressInFile(c.done, c.total);
        EXPECT_FLOAT_EQ(result, c.expected) << c.start << ".." << c.end << " " << c.done << "/" << c.total;
        EXPECT_LE(result, 1.0f);
        EXPECT_FALSE(std::isnan(result));
    }
}

// --- version sizes ---------------------------------------------------------------------------------

TEST_F(PackageItemTest, VersionSizesAboveFourGigabytesAreKept)
{
    YElement* packages = AddPackages("x");
    AddVersion(packages, "1.0", 3000000000LL);
    AddVersion(packages, "2.0", 5000000000LL);
    // A database read from XML holds the sizes as texts.
    YElement* text = AddVersion(packages, "3.0");
    text->SetAttribute("size", YString("5000000001"));
    AddVersion(packages, "2.0", 7);  // a second entry of a version: the first one counts
    PackageItem& item = MakeItem("CVPKG/x", packages);
    EXPECT_EQ(item.GetVersionSize(YString("1.0")), 3000000000.0);
    EXPECT_EQ(item.GetVersionSize(YString("2.0")), 5000000000.0);
    EXPECT_EQ(item.GetVersionSize(YString("3.0")), 5000000001.0);
    EXPECT_EQ(item.GetVersionSize(YString("4.0")), 0.0);

    PackageItem& none = MakeItem("CVPKG/y");
    EXPECT_EQ(none.GetVersionSize(YString("1.0")), 0.0);
}

TEST_F(PackageItemTest, VersionSizeMatchesVersionWithoutCase)
{
    YElement* packages = AddPackages("x");
    AddVersion(packages, "1.0B", 42);
    PackageItem& item = MakeItem("CVPKG/x", packages);
    EXPECT_EQ(item.GetVersionSize(YString("1.0b")), 42.0);
}

// --- trusted MD5 lists -----------------------------------------------------------------------------

TEST_F(PackageItemTest, Md5ListPathRefusesPathsThatLeaveTheCache)
{
    for (const char* path : {"", ".", "./", "../x", "a/../../b", "/x", "c:x", "a\\..\\..\\b", "\\x", "./."}) {
        try {
            Md5ListPath(true, YString::FromLatin1(path));
            ADD_FAILURE() << "accepted \"" << path << '"';
        } catch (const YException& e) {
            EXPECT_EQ(Std(e.message), std::string("Invalid path of an MD5 list: ") + path);
        }
    }
    EXPECT_EQ(Std(Md5ListPath(true, YString("CVPKG/x/y"))), Std(MachineDataFolder) + "/MD5/Packages/CVPKG/x/y");
    EXPECT_EQ(Std(Md5ListPath(false, YString("a/b.md5"))), Std(MachineDataFolder) + "/MD5/Addons/a/b.md5");
}

TEST_F(PackageItemTest, Md5ListPathFollowsLinks)
{
    std::filesystem::create_directories(dir / "machine/MD5/Packages");
    std::filesystem::create_directories(dir / "outside");
    std::filesystem::create_directory_symlink(dir / "outside", dir / "machine/MD5/Packages/CVPKG");
    EXPECT_THROW(Md5ListPath(true, YString("CVPKG/x/y")), YException);
    // A link that stays inside the cache is fine.
    std::filesystem::create_directories(dir / "machine/MD5/Packages/real");
    std::filesystem::create_directory_symlink(dir / "machine/MD5/Packages/real", dir / "machine/MD5/Packages/alias");
    EXPECT_NO_THROW(Md5ListPath(true, YString("alias/y")));
}

// --- status line -----------------------------------------------------------------------------------

TEST_F(PackageItemTest, SetStatusLogsAndClampsTheProgress)
{
    ProgressState& progress = GetProgressState();
    struct Case {
        double value;
        double shown;
    } cases[] = {{0.25, 0.25}, {1.5, 1}, {-0.2, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        catalog->SetStatus(YString("Working"), true, c.value);
        ScopedLock hold(progress.ProgressLock);
        EXPECT_EQ(progress.ProgressValue, c.shown) << c.value;
        EXPECT_EQ(Std(progress.StatusText), "Working");
    }
    catalog->SetStatus(YString("Next"), true, 0.5);
    catalog->SetStatus(YString("Text only"));
    {
        ScopedLock hold(progress.ProgressLock);
        EXPECT_EQ(progress.ProgressValue, 0.5);
        EXPECT_EQ(Std(progress.StatusText), "Text only");
    }
    EXPECT_TRUE(Logged("  info : Text only"));
}

}  // namespace
