/*
 * Checks how the catalogue turns the installation definition and the installer database into
 * package items, and how those items choose versions, find their plug-ins and share the progress
 * bar. Some tests fill the definition, the database and the settings trees and then run
 * LoadPackagesAndArchitecture, followed by LinkPackagesToPlugins where plug-in links matter;
 * whatever the run should see has to be added before these calls. Others build single items with
 * MakeItem and call one rule on them directly. Items made by a load stand in the order of the
 * definition, which is why results are looked up by index. The last groups write database files
 * into a test folder and compute the slices of a run by hand.
 */
#include "app/catalog/InstallerDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/catalog/PackageTestFixture.h"
#include "core/YException.h"
#include "io/BindCompressionStreams.h"
#include "io/ProgressState.h"

namespace {

using namespace packagetest;

// Fixture shared by the TEST_F cases. GoogleTest constructs a new object for each test, so trees,
// items and records filled through catalog start afresh, while name and component rules that need
// no catalogue use plain TEST.
class InstallerDatabaseTest : public PackageFixture {
protected:
    void SetUp() override
    {
        // The override replaces the base version, so the base has to be called explicitly; without
        // it the test would run on a fixture that was not set up.
        PackageFixture::SetUp();
        BindCompressionStreams();
    }
    // Goes through at(), so an index past the end throws instead of reading a missing item; a
    // negative one becomes a huge size_t and throws as well. The reference is good until the item
    // list is rebuilt or cleared.
    PackageItem& Item(int index) { return *catalog->packageItems.at(static_cast<size_t>(index)); }
};

// Reads an attribute as text whatever type it was set with, so a flag stored as a boolean compares
// as "1" or "0".
std::string Attr(YElement* element, const char* key)
{
    return Std(element->GetAttributeText(YKey(YString::FromLatin1(key))));
}

// --- package names and items ---------------------------------------------------------------------

TEST(PackageNames, FromTheDefinitionPath)
{
    // The order of the two steps shows here: "a/CVPKG/b" first loses "CVPKG/" and becomes "a/b",
    // then "a_b". "CVPKG" alone has no slash after it and so is not a prefix to remove, while
    // "CVPKG/CVPKG/z" loses both occurrences.
    const char* cases[][2] = {
        {"CVPKG/x/y", "x_y"}, {"a/b", "a_b"}, {"cvpkg/X", "X"},       {"a/CVPKG/b", "a_b"},
        {"CVPKG", "CVPKG"},   {"x", "x"},     {"CVPKG/CVPKG/z", "z"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Std(PackageNameFromPath(YString::FromLatin1(c[0]))), c[1]) << c[0];
}

// Covers the path from definition to item: the name is derived from the path, and that name is
// then the key for both the database element and the stored state.
TEST_F(InstallerDatabaseTest, ItemsFollowTheDefinition)
{
    AddFiles("CVPKG/x/y", {{"flags", "global"}});
    // A definition child of another kind between the package entries. It must give no item, so the
    // count below stays at three and the indexes do not shift.
    catalog->installerDefinition.AddChild(YString("category"))
        ->AddChild(YString("item"))
        ->SetAttribute("name", YString("P"));
    AddFiles("CVPKG/z");
    AddFiles("../up");  // outside data: kept, the engine refuses to download it
    // Named by the derived "x_y", not by the path "CVPKG/x/y"; a lookup by path would leave
    // DatabaseElement null.
    YElement* database = AddPackages("x_y");
    AddVersion(database, "1.0", 10);
    // A stored state is found again by the package name.
    YElement* state = catalog->packageSettings.AddChild(YString("item"));
    // Stored before the load, because the item takes over Installed and Version from the state
    // while it is being built.
    state->SetAttribute("name", YString("z"));
    state->SetAttribute("Installed", true);
    state->SetAttribute("Version", YString("2.1"));

    catalog->LoadPackagesAndArchitecture();

    // ASSERT rather than EXPECT: with fewer items the Item calls below would throw and hide the
    // real failure.
    ASSERT_EQ(catalog->packageItems.size(), 3u);
    EXPECT_EQ(Std(Item(0).Name), "x_y");
    EXPECT_EQ(Std(Item(0).Path), "CVPKG/x/y");
    EXPECT_EQ(Std(Item(0).Flags), "global");
    EXPECT_EQ(Item(0).DatabaseElement, database);
    EXPECT_EQ(Item(0).Owner, catalog.get());
    EXPECT_EQ(Std(Item(1).Name), "z");
    // No "packages" element was added for "z", and a package unknown to the database still gets
    // its item, with a null link.
    EXPECT_EQ(Item(1).DatabaseElement, nullptr);
    EXPECT_EQ(Item(1).StateElement, state);
    EXPECT_TRUE(Item(1).Installed);
    EXPECT_EQ(Std(Item(1).Version), "2.1");
    // The slash becomes "_" in the name, but the path keeps its "..", so it is the path that
    // HasSafePath turns down.
    EXPECT_EQ(Std(Item(2).Name), ".._up");
    EXPECT_FALSE(Item(2).HasSafePath());
    EXPECT_TRUE(Item(0).HasSafePath());
    // A state element is added for every new package.
    EXPECT_NE(catalog->packageSettings.FindSubItemWithAttribute(YString("item"), "name", YString("x_y")), nullptr);
    bool logged = false;
    // Compares the start of the line alone, since the index after it depends on the machine
    // running the test; rfind with position 0 is a starts-with test.
    for (const std::string& line : Log())
        logged |= line.rfind("\nDetected architecture index: ", 0) == 0;
    EXPECT_TRUE(logged);
}

// The faulty entry stands second of three. The exception leaves the rebuild at that point, so "a"
// is already in the list and "b" is not reached; a caller that catches it has to expect a partial
// list.
TEST_F(InstallerDatabaseTest, MissingPathEndsTheRebuildKeepingEarlierItems)
{
    AddFiles("CVPKG/a");
    // A package entry without its "path" attribute.
    catalog->installerDefinition.AddChild(YString("files"));
    AddFiles("CVPKG/b");
    try {
        catalog->LoadPackagesAndArchitecture();
        // Reached if nothing was thrown; without it the test would pass silently in that case.
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(Std(e.message), "Could not find required attribute (path).");
    }
    ASSERT_EQ(catalog->packageItems.size(), 1u);
    EXPECT_EQ(Std(Item(0).Name), "a");
}

// Three shapes of "packages" element: one that loses its last version, one that keeps some
// content, and one that had no versions to begin with.
TEST_F(InstallerDatabaseTest, DisabledVersionsAreRemoved)
{
    // Do not use this pointer after the load: its element is removed from the database together
    // with its single version.
    YElement* only = AddPackages("a");
    AddVersion(only, "1.0")->SetAttribute("enabled", 0);
    YElement* mixed = AddPackages("b");
    AddVersion(mixed, "1.0")->SetAttribute("enabled", 0);
    AddVersion(mixed, "1.1")->SetAttribute("enabled", 1);
    mixed->AddChild(YString("note"));  // not a version: left alone
    AddPackages("c");                  // no versions at all: kept
    AddFiles("CVPKG/a");
    AddFiles("CVPKG/b");
    AddFiles("CVPKG/c");

    catalog->LoadPackagesAndArchitecture();

    EXPECT_TRUE(Logged("Package a version 1.0 is disabled."));
    EXPECT_TRUE(Logged("Package b version 1.0 is disabled."));
    // With the whole element gone, the item for "a" finds nothing to link to. This works because
    // the removal runs before the new items look up their elements.
    EXPECT_EQ(Item(0).DatabaseElement, nullptr);
    ASSERT_EQ(Item(1).DatabaseElement, mixed);
    // What remains is version 1.1 and the "note" child.
    EXPECT_EQ(mixed->childCount, 2);
    EXPECT_EQ(Attr(mixed->firstChild, "version"), "1.1");
    EXPECT_NE(Item(2).DatabaseElement, nullptr);
    // "b" and "c" of the original three. An element is dropped for losing its last version, not
    // for being without versions.
    EXPECT_EQ(catalog->installerDatabase.childCount, 2);
}

// Other threads may be using the items, so the rebuild has to take itemsLock before it destroys
// them, and must not leave the current item pointing at a destroyed one.
TEST_F(InstallerDatabaseTest, RebuildWaitsForTheItemsLockAndClearsTheCurrentItem)
{
    AddFiles("CVPKG/a");
    catalog->LoadPackagesAndArchitecture();
    PackageItem* old = catalog->packageItems.at(0).get();
    SetCurrentItem(old);
    // Added after the first load, so that the list shows whether the rebuild has happened: one
    // item before, two after.
    AddFiles("CVPKG/b");

    ExpectWaitsForLock(
        catalog->itemsLock, [&] { catalog->LoadPackagesAndArchitecture(); },
        [&] {
            // Checked while the lock is held elsewhere and the rebuild is waiting: the list, the
            // item object and the current item must all be untouched.
            ASSERT_EQ(catalog->packageItems.size(), 1u);
            EXPECT_EQ(catalog->packageItems[0].get(), old);
            EXPECT_EQ(GetCurrentItem(), old);
        });

    // The old item no longer exists, so a current item that still pointed to it would dangle. For
    // the same reason old is not used from here on.
    EXPECT_EQ(GetCurrentItem(), nullptr);
    ASSERT_EQ(catalog->packageItems.size(), 2u);
    EXPECT_EQ(Std(Item(1).Name), "b");
}

// --- linking to plug-ins ---------------------------------------------------------------------------

TEST_F(InstallerDatabaseTest, PackagesLinkToTheirPlugins)
{
    // The comparison ignores ASCII case, but PluginName keeps the spelling of the package:
    // "CVPKG/synth-PC" links to "Synth" and gives "synth".
    PluginRecord& synth = MakeRecord("Synth");
    MakeRecord("Other");
    struct Case {
        const char* path;
        // Null where no plug-in may be found. "Synth2" is no exact match, and "CVPKG/x/Synth" has
        // the name "x_Synth"; both keep an empty PluginName.
        PluginRecord* plugin;
        const char* pluginName;  // the package's own name without the part
    } cases[] = {
        {"CVPKG/Synth", &synth, "Synth"},
        {"CVPKG/Synth-presets", &synth, "Synth"},
        {"CVPKG/Synth-pc", &synth, "Synth"},
        {"CVPKG/Synth-mac", &synth, "Synth"},
        {"CVPKG/SYNTH-PRESETS", &synth, "SYNTH"},
        {"CVPKG/synth-PC", &synth, "synth"},
        {"CVPKG/Syn-pcth", &synth, "Synth"},  // the part is removed wherever it stands
        {"CVPKG/Synth-presets-pc", &synth, "Synth"},
        {"CVPKG/Synth2", nullptr, ""},
        {"CVPKG/x/Synth", nullptr, ""},
    };
    for (const Case& c : cases)
        AddFiles(c.path);
    catalog->LoadPackagesAndArchitecture();
    // Needs the items from the load above and the records made before it. The load builds new
    // items, so links have to be made again after each rebuild.
    catalog->LinkPackagesToPlugins();
    // Case i and item i belong together because the definition entries were added in the order of
    // the table.
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Item(static_cast<int>(i)).Plugin, cases[i].plugin) << cases[i].path;
        EXPECT_EQ(Std(Item(static_cast<int>(i)).PluginName), cases[i].pluginName) << cases[i].path;
    }
}

// Both records match "Twin" without case, and the one added last is taken. The name still comes
// from the package, so it stays "Twin" and does not become "twin".
TEST_F(InstallerDatabaseTest, TheLaterOfTwoEqualPluginsWins)
{
    MakeRecord("Twin");
    PluginRecord& second = MakeRecord("twin");
    AddFiles("CVPKG/Twin");
    catalog->LoadPackagesAndArchitecture();
    catalog->LinkPackagesToPlugins();
    EXPECT_EQ(Item(0).Plugin, &second);
    EXPECT_EQ(Std(Item(0).PluginName), "Twin");
}

// All four packages link to the same plug-in, so the flags and the "mac" mark have to decide. The
// first lacks the flag and the second is for the Mac; the third and fourth both qualify, and the
// earlier one, index 2, is returned.
TEST_F(InstallerDatabaseTest, GlobalPackageOfAPlugin)
{
    PluginRecord& synth = MakeRecord("Synth");
    PluginRecord& other = MakeRecord("Other");
    AddFiles("CVPKG/Synth");                                           // not global
    AddFiles("CVPKG/Synth-mac", {{"flags", "GLOBAL"}, {"mac", "1"}});  // a Mac package
    AddFiles("CVPKG/Synth-pc", {{"flags", "global"}, {"mac", "0"}});
    AddFiles("CVPKG/Synth-presets", {{"flags", "global"}});
    catalog->LoadPackagesAndArchitecture();
    catalog->LinkPackagesToPlugins();
    EXPECT_EQ(catalog->FindGlobalPackageOfPlugin(&synth), catalog->packageItems[2].get());
    // A plug-in without packages and a null plug-in both give null; the second must not match an
    // item merely because its own Plugin is null.
    EXPECT_EQ(catalog->FindGlobalPackageOfPlugin(&other), nullptr);
    EXPECT_EQ(catalog->FindGlobalPackageOfPlugin(nullptr), nullptr);
}

// --- version rules ------------------------------------------------------------------------------------

TEST_F(InstallerDatabaseTest, ArchitectureMark)
{
    struct Case {
        const char* value;  // null: no attribute
        bool enabled;
    } cases[] = {{nullptr, true}, {"1", true}, {"2", true}, {"0", false}, {"", false}};
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> definition;
        // Leaves the attribute out altogether, which counts as enabled, whereas an attribute that
        // is present but empty counts as 0 and disables the package.
        if (c.value)
            definition.push_back({"archenabled", c.value});
        PackageItem& item = MakeItem("CVPKG/x", nullptr, "", definition);
        item.Installed = item.InstallRequested = item.DownloadRequested = true;
        item.InstalledPackageVersion = YString("1.0");
        // This call does more than answer: for a disabled package it also clears the installed
        // state. The checks below therefore have to come after it.
        EXPECT_EQ(item.IsArchEnabled(), c.enabled) << (c.value ? c.value : "(none)");
        // A package not for this machine counts as not installed and loses its requests.
        EXPECT_EQ(item.Installed, c.enabled);
        EXPECT_EQ(item.InstallRequested, c.enabled);
        EXPECT_EQ(item.InstalledPackageVersion.IsEmpty(), !c.enabled);
    }
}

// Each row is one way through SetCurrentVersion. A manual version comes first, then the automatic
// choice; a manual version or switched-off updates change the version at most and request nothing.
TEST_F(InstallerDatabaseTest, SetCurrentVersionRules)
{
    struct Case {
        const char* label;
        const char* name;
        bool autoUpdate;
        // A limit, not an exact version: "1.5" is not offered, so the newest release not above it,
        // 1.4, is taken.
        const char* manual;        // given to SetCurrentVersion
        // Used when no manual version is given directly: with "1.2" here the result is 1.2
        // although updates are automatic and 2.0 is offered.
        const char* pluginManual;  // the plug-in's ManualVersion (the package is "global")
        bool installed;
        const char* version;  // before
        // The text "n.a." means that no version is offered. The database is filled for every row,
        // so this text alone is what sets the first row apart from "automatic, newer version".
        const char* update;   // UpdateVersion
        std::vector<std::pair<std::string, std::string>> definition;
        // Expected in three places: in the item, in its state element and in the log line.
        const char* expectedVersion;
        // Stands for the download and the install request together, which this rule sets as a
        // pair, and for the stored "Install" value.
        bool requested;
        // True for the binaries package that is already at the latest version: it is requested
        // again, but marked as held back.
        bool heldBack;
        // Differs from installed in one row, where an installed package turns out to be for
        // another architecture.
        bool installedAfter;
    } cases[] = {
        {"not in the database", "p", true, "", "", true, "1.0", "n.a.", {}, "1.0", false, false, true},
        {"manual given", "p", true, "1.5", "", true, "1.0", "2.0", {}, "1.4", false, false, true},
        {"manual of the plug-in", "p", true, "", "1.2", true, "1.0", "2.0", {}, "1.2", false, false, true},
        {"manual, not automatic, not installed", "p", false, "", "", false, "", "2.0", {}, "2.0", false, false, false},
        {"not automatic, installed", "p", false, "", "", true, "1.0", "2.0", {}, "1.0", false, false, true},
        {"automatic, newer version", "p", true, "", "", true, "1.0", "2.0", {}, "2.0", true, false, true},
        {"automatic, newer, other architecture",
         "p",
         true,
         "",
         "",
         true,
         "1.0",
         "2.0",
         {{"archenabled", "0"}},
         "2.0",
         false,
         false,
         false},
        {"automatic, at the latest", "p", true, "", "", true, "2.0", "2.0", {}, "2.0", false, false, true},
        {"automatic, binaries at the latest",
         "RIVEvoduzi_binx64",
         true,
         "",
         "",
         true,
         "2.0",
         "2.0",
         {},
         "2.0",
         true,
         true,
         true},
        {"automatic, binaries newer",
         "rivevoduzi_binx64",
         true,
         "",
         "",
         true,
         "1.0",
         "2.0",
         {},
         "2.0",
         true,
         false,
         true},
        {"automatic, new package", "p", true, "", "", false, "", "2.0", {{"new", "1"}}, "2.0", true, false, false},
        {"automatic, not new", "p", true, "", "", false, "", "2.0", {{"new", "0"}}, "2.0", false, false, false},
        {"automatic, no mark", "p", true, "", "", false, "", "2.0", {}, "2.0", false, false, false},
        {"automatic, new, other architecture",
         "p",
         true,
         "",
         "",
         false,
         "",
         "2.0",
         {{"new", "1"}, {"archenabled", "0"}},
         "2.0",
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Items go first, since they hold pointers to the records and into the trees that are
        // emptied next.
        catalog->packageItems.clear();
        catalog->pluginRecords.clear();
        catalog->installerDatabase.ReleaseContent();
        catalog->pluginSettings.ReleaseContent();
        // A state left from the previous row would be found again by its package name and bring
        // its old values into this one.
        catalog->packageSettings.ReleaseContent();
        YElement* database = AddPackages(c.name);
        AddVersion(database, "1.0", 10);
        AddVersion(database, "1.2", 12);
        AddVersion(database, "1.3", 13, true);
        AddVersion(database, "1.4", 14);
        AddVersion(database, "2.0", 20);
        PluginRecord& record = MakeRecord(c.name, c.pluginManual);
        // The "global" flag lets the plug-in's ManualVersion count at all; without it the third
        // row would behave like a plain automatic update.
        PackageItem& item = MakeItem(std::string("CVPKG/") + c.name, database, "global", c.definition);
        item.Plugin = &record;
        item.Installed = c.installed;
        item.Version = YString::FromLatin1(c.version);
        item.UpdateVersion = YString::FromLatin1(c.update);
        // Otherwise a matching line written by an earlier row could satisfy the log check below.
        ClearLog();
        item.SetCurrentVersion(c.autoUpdate, YString::FromLatin1(c.manual));
        EXPECT_EQ(Std(item.Version), c.expectedVersion);
        EXPECT_EQ(item.DownloadRequested, c.requested);
        EXPECT_EQ(item.InstallRequested, c.requested);
        EXPECT_EQ(item.HeldBack, c.heldBack);
        EXPECT_EQ(item.Installed, c.installedAfter);
        EXPECT_EQ(Attr(item.StateElement, "Version"), c.expectedVersion);
        EXPECT_EQ(Attr(item.StateElement, "Install"), c.requested ? "1" : "0");
        EXPECT_TRUE(
            Logged(std::string("  Package ") + Std(item.Name) + " CurrentPackageVersion set to: " + c.expectedVersion));
    }
}

// Both packages share one record, so the flag is the sole difference; "Global" shows that its case
// does not matter. Without a plug-in the answer is empty.
TEST_F(InstallerDatabaseTest, PluginManualVersionOnlyForGlobalPackages)
{
    PluginRecord& record = MakeRecord("Synth", "1.2");
    PackageItem& global = MakeItem("CVPKG/Synth", nullptr, "Global");
    PackageItem& plain = MakeItem("CVPKG/Synth-presets");
    global.Plugin = plain.Plugin = &record;
    EXPECT_EQ(Std(global.GetPluginManualVersion()), "1.2");
    EXPECT_EQ(Std(plain.GetPluginManualVersion()), "");
    global.Plugin = nullptr;
    EXPECT_EQ(Std(global.GetPluginManualVersion()), "");
}

// Versions are compared part by part, a missing part counting as 0: "1.2" equals "1.2.0", and
// 1.2.1 is above both. For "1.3.0" the second part decides, so 1.2.5 loses to 1.3 although its
// third part is larger.
TEST_F(InstallerDatabaseTest, SelectVersionTakesTheNewestReleaseNotAboveWanted)
{
    struct Case {
        std::vector<std::pair<const char*, bool>> versions;  // version, beta
        const char* wanted;
        const char* expected;
    } cases[] = {
        {{{"1.0", false}, {"1.2", true}, {"1.4", false}, {"2.0", false}}, "1.5", "1.4"},
        {{{"1.0", false}, {"1.2", true}, {"1.4", false}, {"2.0", false}}, "1.2", "1.0"},  // betas never
        {{{"2.0", false}, {"3.0", false}}, "1.0", "old"},                                 // all newer
        {{{"1.2", false}, {"1.2.1", false}, {"1.3", false}}, "1.2", "1.2"},               // three parts
        {{{"1.2", false}, {"1.2.1", false}, {"1.3", false}}, "1.2.0", "1.2"},
        {{{"1.2", false}, {"1.2.1", false}, {"1.3", false}}, "1.2.5", "1.2.1"},
        {{{"1.2.5", false}, {"1.3", false}}, "1.3.0", "1.3"},
        {{{"1.0", false}, {"2.0", false}}, "9", "2.0"},
    };
    for (const Case& c : cases) {
        catalog->installerDatabase.ReleaseContent();
        YElement* database = AddPackages("x");
        int64_t size = 1;
        for (const auto& [version, beta] : c.versions)
            AddVersion(database, version, size++, beta);
        PackageItem& item = MakeItem("CVPKG/x", database);
        // A marker that is no offered version, so that a choice which finds nothing suitable can
        // be seen to leave the item as it was.
        item.Version = YString("old");
        item.SelectVersion(YString::FromLatin1(c.wanted));
        EXPECT_EQ(Std(item.Version), c.expected) << c.wanted;
    }

    // An item without a database element has nothing to choose from and keeps its version.
    PackageItem& none = MakeItem("CVPKG/none");
    none.Version = YString("1.0");
    none.SelectVersion(YString("2.0"));
    EXPECT_EQ(Std(none.Version), "1.0");
}

// 3000000000 is beyond a signed and 5000000000 beyond an unsigned 32-bit integer, so a narrower
// step anywhere between attribute and item would show. A double holds both exactly, which allows
// the comparison with EXPECT_EQ.
TEST_F(InstallerDatabaseTest, SelectVersionKeepsLargeSizes)
{
    YElement* database = AddPackages("x");
    AddVersion(database, "1.0", 3000000000LL);
    AddVersion(database, "2.0", 5000000000LL);
    AddVersion(database, "3.0");  // no size
    PackageItem& item = MakeItem("CVPKG/x", database);
    item.SelectVersion(YString("1.0"));
    EXPECT_EQ(item.VersionSize, 3000000000.0);
    item.SelectVersion(YString("2.0"));
    EXPECT_EQ(item.VersionSize, 5000000000.0);
    // The size has to fall back to 0 here; keeping the 5000000000 of the version chosen before
    // would give the package a wrong share of the progress bar.
    item.SelectVersion(YString("3.0"));
    EXPECT_EQ(item.VersionSize, 0.0);
}

// The last two rows use numbers beyond 64 bits. The final pair differs in its last digit alone, so
// clamping both to a maximum would wrongly make them equal. No digits at all count as 0, which
// makes "" equal to "0".
TEST(VersionComponents, CompareByNumberThenCharacter)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"10", "9", 1},
        {"9", "10", -1},
        {"2", "2b", -1},
        {"2b", "2c", -1},
        {"2c", "2b", 1},
        {"2b", "2", 1},
        {"2b", "2b", 0},
        {"2bz", "2by", 0},  // only the first character counts
        {"007", "7", 0},
        {"", "", 0},
        {"", "0", 0},
        {"a", "", 1},  // no digits: 0, and a character against none
        {"a", "b", -1},
        {"123456789012345678901234567890", "9", 1},
        {"99999999999999999999", "99999999999999999998", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersionComponent(YString::FromLatin1(c.a), YString::FromLatin1(c.b)), c.expected)
            << c.a << " vs " << c.b;
    // Characters count by their low 8 bits as signed bytes: U+00E9 is below 'a', U+0161 is 'a'.
    EXPECT_EQ(CompareVersionComponent(YString(u"2\u00e9"), YString("2a")), -1);
    // U+0161 cut to its low 8 bits is 0x61, the code of "a", hence equal. In the line above, 0xE9
    // is -23 as a signed byte and sorts below the 97 of "a".
    EXPECT_EQ(CompareVersionComponent(YString(u"2\u0161"), YString("2a")), 0);
}

// --- the stored database -----------------------------------------------------------------------------

TEST_F(InstallerDatabaseTest, LoadsTheStoredDatabase)
{
    YElement stored(YString("root"));
    YElement* packages = stored.AddChild(YString("packages"));
    packages->SetAttribute("name", YString("x"));
    packages->AddChild(YString("package"))->SetAttribute("version", YString("1.0"));
    const YString path = Text(dir / "user/CVINSTALLERDATABASE.ybx");
    stored.Save(path, true);

    // Links an item into the tree that the load is about to replace. Both trees hold a package
    // "x", so a count of 1 afterwards shows that the content was replaced and not merged.
    PackageItem& item = MakeItem("CVPKG/x", AddPackages("x"));
    LoadInstallerDatabase(*catalog, YString(PackageFolderName), path);
    EXPECT_EQ(catalog->installerDatabase.childCount, 1);
    EXPECT_EQ(Attr(catalog->installerDatabase.firstChild, "name"), "x");
    // The old tree is gone: the item no longer points into it.
    EXPECT_EQ(item.DatabaseElement, nullptr);
    // The package folder does not exist yet; the database alone is not enough to count as offline
    // data.
    EXPECT_FALSE(offlineDataLoaded.load());

    std::filesystem::create_directories(dir / "user/CVPKG");
    LoadInstallerDatabase(*catalog, YString(PackageFolderName), path);
    EXPECT_TRUE(offlineDataLoaded.load());
}

TEST_F(InstallerDatabaseTest, AMissingOrDamagedDatabaseIsLoggedAndKept)
{
    AddPackages("kept");
    // With this folder present a successful load would set offlineDataLoaded, so the flag staying
    // false shows that a failed one stops before that step.
    std::filesystem::create_directories(dir / "user/CVPKG");
    const std::string damaged = dir.Write("user/damaged.ybx", "this is no element file at all");
    for (const std::string& path : {dir / "user/missing.ybx", damaged}) {
        ClearLog();
        // Uses the default answer to a failure, LogAndKeep.
        EXPECT_NO_THROW(LoadInstallerDatabase(*catalog, YString(PackageFolderName), Text(path)));
        const auto lines = Log();
        ASSERT_EQ(lines.size(), 1u) << path;
        // Just the fixed beginning is compared, because the error text after it differs between a
        // missing and a damaged file.
        EXPECT_EQ(lines[0].rfind("Cannot load the file INSTALLERDATABASE.ybx. Offline data has probably not been "
                                 "loaded yet. Error: ",
                                 0),
                  0u);
        EXPECT_EQ(catalog->installerDatabase.childCount, 1);
        EXPECT_EQ(Attr(catalog->installerDatabase.firstChild, "name"), "kept");
        EXPECT_FALSE(offlineDataLoaded.load());
    }
}

// Same files as above with the other answer: the exception reaches the caller, and the old content
// must have survived the failed read here too.
TEST_F(InstallerDatabaseTest, AMissingOrDamagedDatabaseThrowsWhenAskedToAndIsKept)
{
    AddPackages("kept");
    std::filesystem::create_directories(dir / "user/CVPKG");
    const std::string damaged = dir.Write("user/damaged.ybx", "this is no element file at all");
    for (const std::string& path : {dir / "user/missing.ybx", damaged}) {
        ClearLog();
        EXPECT_THROW(
            LoadInstallerDatabase(*catalog, YString(PackageFolderName), Text(path), DatabaseLoadFailure::Throw),
            YException)
            << path;
        // The caller reports the failure itself, so a log line from here would report it twice.
        EXPECT_TRUE(Log().empty()) << path;
        EXPECT_EQ(catalog->installerDatabase.childCount, 1);
        EXPECT_EQ(Attr(catalog->installerDatabase.firstChild, "name"), "kept");
        EXPECT_FALSE(offlineDataLoaded.load());
    }
}

// --- progress slices of a run ---------------------------------------------------------------------------

TEST_F(InstallerDatabaseTest, SlicesFollowTheSizes)
{
    // The total is 4, spread over 0.7 of the bar: sizes of 1 get 0.7 * 1 / 4 = 0.175 and the size
    // of 2 gets 0.35, which ends the last slice at 0.7.
    const double sizes[] = {1, 1, 2};
    for (int i = 0; i < 3; ++i) {
        PackageItem& item = MakeItem("CVPKG/p" + std::to_string(i));
        item.VersionSize = sizes[i];
        item.InstallRequested = true;
    }
    // Not requested, so its size of 100 must not enter the total. The values set below are
    // leftovers of an earlier run that have to be reset all the same.
    PackageItem& idle = MakeItem("CVPKG/idle");
    idle.VersionSize = 100;
    idle.ProgressStart = 0.5f;
    idle.DownloadDoneSize = 3;

    InitializePkgsProgress(*catalog, false);

    EXPECT_FLOAT_EQ(Item(0).ProgressStart, 0.0f);
    EXPECT_FLOAT_EQ(Item(0).ProgressEnd, 0.175f);
    EXPECT_FLOAT_EQ(Item(1).ProgressStart, 0.175f);
    EXPECT_FLOAT_EQ(Item(1).ProgressEnd, 0.35f);
    EXPECT_FLOAT_EQ(Item(2).ProgressStart, 0.35f);
    EXPECT_FLOAT_EQ(Item(2).ProgressEnd, 0.7f);
    // An item outside the run goes back to the whole range 0 to 1.
    EXPECT_EQ(idle.ProgressStart, 0.0f);
    EXPECT_EQ(idle.ProgressEnd, 1.0f);
    EXPECT_EQ(idle.DownloadDoneSize, 0.0);
    EXPECT_EQ(catalog->RunPackageCount, 3.0f);
    EXPECT_TRUE(Logged("InitializePkgsProgress()"));
    EXPECT_TRUE(Logged("  info : \nBeginning installation..."));
    // Each package of the run had its download checked.
    EXPECT_TRUE(Logged("File: " + Std(UserDataFolder) + "/CVPKG/p0/p0_.pkgm | downloaded: 0"));
    ProgressState& progress = GetProgressState();
    // ProgressValue is shared state guarded by this lock; it is held until the test ends.
    ScopedLock hold(progress.ProgressLock);
    EXPECT_EQ(progress.ProgressValue, 0.0);
}

TEST_F(InstallerDatabaseTest, OfflineDataSlicesAndZeroSizes)
{
    // Offline data: the packages to download only, with all their versions, over 0.8 of the bar.
    PackageItem& several = MakeItem("CVPKG/a");
    several.DownloadRequested = true;
    // Takes precedence over VersionSize: with 300 here and 100 for the next item the split of 0.8
    // is 0.6 and 0.2. Had the 1 below been used, this slice would end near 0.008.
    several.DownloadTotalSize = 300;
    several.VersionSize = 1;
    PackageItem& single = MakeItem("CVPKG/b");
    single.DownloadRequested = true;
    single.VersionSize = 100;
    PackageItem& toInstall = MakeItem("CVPKG/c");
    // A package that is also to be installed does not take part in an offline run, so it stays out
    // of the total and of RunPackageCount.
    toInstall.DownloadRequested = toInstall.InstallRequested = true;
    toInstall.VersionSize = 100;
    SilentRun = true;

    InitializePkgsProgress(*catalog, true);

    EXPECT_FLOAT_EQ(several.ProgressEnd, 0.6f);
    EXPECT_FLOAT_EQ(single.ProgressStart, 0.6f);
    EXPECT_FLOAT_EQ(single.ProgressEnd, 0.8f);
    EXPECT_EQ(toInstall.ProgressEnd, 1.0f);
    EXPECT_EQ(catalog->RunPackageCount, 2.0f);
    EXPECT_TRUE(Logged("Request install for package a"));
    EXPECT_FALSE(Logged("Request install for package c"));
    EXPECT_TRUE(Logged("  info : \nPreparing offline folder..."));

    // Nothing known about the sizes: every slice stays whole.
    several.DownloadTotalSize = several.VersionSize = single.VersionSize = 0;
    // The total is now 0, since the 100 of toInstall does not count, and a share of it cannot be
    // computed. The slices must come out as 0 to 1 instead of a division by zero or the values of
    // the first call.
    InitializePkgsProgress(*catalog, true);
    EXPECT_EQ(several.ProgressStart, 0.0f);
    EXPECT_EQ(several.ProgressEnd, 1.0f);
    EXPECT_EQ(single.ProgressEnd, 1.0f);
}

}  // namespace
