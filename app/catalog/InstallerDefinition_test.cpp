#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/catalog/RecordingView.h"
#include "core/Paths.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"

namespace fs = std::filesystem;

namespace {

YStringArray Array(std::initializer_list<const char*> texts)
{
    YStringArray out;
    for (const char* text : texts)
        out.Add(YString::FromLatin1(text));
    return out;
}

std::string ExpandOrMessage(const std::string& text, const YStringArray& names, const YStringArray& values)
{
    try {
        return U(ExpandPathMacros(Y(text), names, values));
    } catch (const YException& error) {
        EXPECT_EQ(error.code, 0);
        return "throws: " + U(error.message);
    }
}

std::map<std::string, std::string> MacroMap(const QuarriosCatalog& catalog)
{
    std::map<std::string, std::string> out;
    for (int32_t k = 0; k < catalog.pathMacroNames.GetCount(); ++k)
        out[U(catalog.pathMacroNames[k])] = U(catalog.pathMacroValues[k]);
    return out;
}

YElement* AddDirectory(YElement& root, std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    YElement* element = root.AddChild(YString("directory"));
    for (const auto& [name, value] : attributes)
        element->SetAttribute(YKey(YString::FromLatin1(name)), YVariant(YString::FromLatin1(value)));
    return element;
}

}  // namespace

// --- expansion ----------------------------------------------------------------------------------

TEST(PathMacroExpansion, ExpandsPassAfterPassIgnoringAsciiCase)
{
    const YStringArray names = Array({"{a}", "{b}", "{c}", "{d}", "{e}"});
    const YStringArray values = Array({"{b}/1", "{c}/2", "{d}/3", "{e}/4", "/root"});
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{A}", "/root/4/3/2/1"},        // a chain five deep
        {"x{e}y{E}z", "x/rooty/rootz"},  // every occurrence, any letter case
        {"no macros here", "no macros here"},
        {"{unknown}/{e", "{unknown}/{e"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandOrMessage(c.text, names, values), c.expected) << c.text;

    // An empty table leaves the text as it is, even with braces.
    EXPECT_EQ(ExpandOrMessage("{a}", YStringArray(), YStringArray()), "{a}");
}

TEST(PathMacroExpansion, EndlessMacrosStopWithTheOriginalText)
{
    const std::string endless = "throws: The path macros in \"<{a}>\" refer to each other without end.";
    // A cycle through two macros.
    EXPECT_EQ(ExpandOrMessage("<{a}>", Array({"{a}", "{b}"}), Array({"{b}", "{a}"})), endless);
    // A macro that doubles at every pass.
    EXPECT_EQ(ExpandOrMessage("<{a}>", Array({"{a}"}), Array({"{a}{a}"})), endless);
    // A macro that contains itself once grows by one value per pass.
    EXPECT_EQ(ExpandOrMessage("<{a}>", Array({"{a}"}), Array({"x{a}"})), endless);

    // A text beyond the length bound is refused before it is built.
    const YString longValue = YString::FromLatin1(std::string(20000, 'v').c_str());
    YStringArray names = Array({"{a}"});
    YStringArray values;
    values.Add(longValue);
    EXPECT_EQ(ExpandOrMessage("{a}", names, values), std::string(20000, 'v'));
    EXPECT_EQ(ExpandOrMessage("{a}{a}", names, values),
              "throws: The path macros in \"{a}{a}\" refer to each other without end.");
}

TEST(PathMacroExpansion, IgnoresEmptyNamesAndUnpairedEntries)
{
    // An empty name would match everywhere; a name without a value has nothing to put in.
    EXPECT_EQ(ExpandOrMessage("{a}{b}", Array({"", "{a}", "{b}"}), Array({"zzz", "1"})), "1{b}");
    EXPECT_EQ(ExpandOrMessage("{b}{a}", Array({"{b}", "{a}"}), Array({"2"})), "2{a}");
}

// --- the macro table ----------------------------------------------------------------------------

class PathMacroTable : public ::testing::Test {
protected:
    void SetUp() override { catalog.BindView(&view); }

    CatalogTestEnvironment env;
    RecordingView view;
    QuarriosCatalog catalog;
};

TEST_F(PathMacroTable, SpecialFoldersGiveThreeFormsEach)
{
    catalog.CreatePathMacros();
    const auto macros = MacroMap(catalog);

    // userdata lies below XDG_DATA_HOME, whose path contains " (x86)".
    const std::string withX86 = env.dataHome + "/Corvanta";
    const std::string without = env.temp.Path() + "/Program Files/share/Corvanta";
    EXPECT_EQ(macros.at("{userdata32}"), withX86);
    EXPECT_EQ(macros.at("{userdata}"), without);
    EXPECT_EQ(macros.at("{userdata64}"), without);
    EXPECT_EQ(macros.at("{programfiles}"), "/opt");
    EXPECT_EQ(macros.at("{programfiles32}"), "/opt");
    EXPECT_EQ(macros.at("{user}"), env.home);
    EXPECT_EQ(macros.at("{temp64}"), env.tempFolder);
    EXPECT_EQ(macros.at("{.exe}"), ".exe");
    EXPECT_EQ(macros.count("{logs}"), 0u);
    EXPECT_EQ(macros.count("{logs32}"), 0u);

    // Table order: for each folder "32", plain, "64"; then "{.exe}".
    ASSERT_EQ(catalog.pathMacroNames.GetCount(), 21 * 3 + 1);
    EXPECT_EQ(U(catalog.pathMacroNames[0]), "{data32}");
    EXPECT_EQ(U(catalog.pathMacroNames[1]), "{data}");
    EXPECT_EQ(U(catalog.pathMacroNames[2]), "{data64}");
    EXPECT_EQ(U(catalog.pathMacroNames[60]), "{temp32}");
    EXPECT_EQ(U(catalog.pathMacroNames[63]), "{.exe}");
    EXPECT_EQ(U(catalog.ExpandPathMacros(Y("{PROGRAMFILES}/x{.exe}"))), "/opt/x.exe");

    // The table is rebuilt from scratch.
    catalog.CreatePathMacros();
    EXPECT_EQ(catalog.pathMacroNames.GetCount(), 21 * 3 + 1);
    EXPECT_TRUE(view.errorBoxes.empty());
}

TEST_F(PathMacroTable, DirectoriesOfTheDefinition)
{
    YElement& root = catalog.installerDefinition;
    AddDirectory(root, {{"id", "vst3plugins64"}, {"default", "{user}/.vst3"}, {"defaultprefix", "{user}"}});
    YElement* gone = AddDirectory(root, {{"id", "gone"}, {"default", "/g"}, {"defaultprefix", ""}, {"windows", "0"}});
    YElement* kept = AddDirectory(root, {{"id", "kept"}, {"default", "/k"}, {"defaultprefix", ""}, {"windows", "1"}});
    AddDirectory(root, {{"id", "noprefix"}, {"default", "/a/b"}, {"defaultprefix", "{temp}"}});
    AddDirectory(
        root, {{"id", "twice"}, {"default", "{ProgramFiles}/a/{programfiles}"}, {"defaultprefix", "{programfiles}"}});
    AddDirectory(root, {{"id", "uses"}, {"default", "{vst3plugins64}/sub"}, {"defaultprefix", "{vst3plugins64}"}});
    AddDirectory(root, {{"id", "DeStInAtIoN"}, {"default", "/elsewhere"}, {"defaultprefix", ""}});
    root.AddChild(YString("files"))->SetAttribute(YKey("path"), YVariant(YString("CVPKG/x")));
    catalog.CreatePathMacros();
    const auto macros = MacroMap(catalog);

    EXPECT_EQ(macros.at("{vst3plugins64}"), env.home + "/.vst3");
    EXPECT_EQ(macros.count("{gone}"), 0u);
    EXPECT_EQ(macros.at("{kept}"), "/k");
    EXPECT_EQ(macros.at("{noprefix}"), "/a/b");
    // Only the first occurrence of the prefix is expanded.
    EXPECT_EQ(macros.at("{twice}"), "/opt/a/{programfiles}");
    EXPECT_EQ(macros.at("{uses}"), env.home + "/.vst3/sub");
    EXPECT_EQ(macros.at("{DeStInAtIoN}"), "/opt/Corvanta");
    EXPECT_TRUE(view.errorBoxes.empty());

    // "Available" is written into the tree as a boolean.
    ASSERT_NE(gone->FindAttribute(YKey("Available")), nullptr);
    EXPECT_EQ(gone->FindAttribute(YKey("Available"))->value.ToInt(), 0);
    EXPECT_EQ(kept->FindAttribute(YKey("Available"))->value.ToInt(), 1);
    EXPECT_EQ(U(catalog.ExpandPathMacros(Y("{uses}/{twice}"))), env.home + "/.vst3/sub//opt/a//opt");
}

TEST_F(PathMacroTable, BrokenDirectoriesAreReportedAndSkipped)
{
    YElement& root = catalog.installerDefinition;
    AddDirectory(root, {{"id", "first"}, {"default", "/1"}, {"defaultprefix", ""}});
    AddDirectory(root, {{"id", "nodefault"}, {"defaultprefix", ""}});
    AddDirectory(root, {{"default", "/noid"}, {"defaultprefix", ""}});
    AddDirectory(root, {{"id", "noprefix"}, {"default", "/x"}});
    AddDirectory(root, {{"id", "a"}, {"default", "{b}"}, {"defaultprefix", ""}});
    AddDirectory(root, {{"id", "b"}, {"default", "{a}"}, {"defaultprefix", ""}});
    AddDirectory(root, {{"id", "loop"}, {"default", "{a}/x"}, {"defaultprefix", "{a}"}});
    AddDirectory(root, {{"id", "last"}, {"default", "/2"}, {"defaultprefix", ""}});
    catalog.CreatePathMacros();
    const auto macros = MacroMap(catalog);

    EXPECT_EQ(view.errorBoxes, (std::vector<std::string>{
                                   "Could not find required attribute (default).",
                                   "Could not find required attribute (id).",
                                   "Could not find required attribute (defaultprefix).",
                                   "The path macros in \"{a}\" refer to each other without end.",
                               }));
    EXPECT_EQ(macros.at("{first}"), "/1");
    EXPECT_EQ(macros.at("{last}"), "/2");
    EXPECT_EQ(macros.count("{nodefault}"), 0u);
    EXPECT_EQ(macros.count("{noprefix}"), 0u);
    EXPECT_EQ(macros.count("{loop}"), 0u);
    EXPECT_EQ(macros.at("{a}"), "{b}");
}

TEST_F(PathMacroTable, SilentRunLogsTheErrorBox)
{
    AddDirectory(catalog.installerDefinition, {{"id", "nodefault"}, {"defaultprefix", ""}});
    LogCapture log;
    SilentRun = true;
    catalog.CreatePathMacros();
    SilentRun = false;
    EXPECT_TRUE(view.errorBoxes.empty());
    EXPECT_TRUE(log.Contains("Dialog not shown in silent mode: Could not find required attribute (default)."));
}

// --- loading ------------------------------------------------------------------------------------

TEST(InstallerDefinitionFile, LoadsTheTrustedCopyOrNamesTheMissingFile)
{
    BindCompressionStreams();
    CatalogTestEnvironment env;
    QuarriosCatalog catalog;
    const std::string path = env.machineData + "/CVInstallerDefinition.ybx";
    try {
        catalog.LoadInstallerDefinition(Y("CVInstallerDefinition.ybx"));
        FAIL() << "a missing definition must throw";
    } catch (const YException& error) {
        EXPECT_EQ(U(error.message), "The installation definition " + path +
                                        " is missing. Please connect to the internet once, or reinstall "
                                        "CorvantaManager.");
        EXPECT_EQ(error.code, 0);
    }

    YElement tree(YString("InstallerDefinition"));
    tree.AddChild(YString("directory"))->SetAttribute(YKey("id"), YVariant(YString("vst3plugins64")));
    tree.AddChild(YString("category"))->SetAttribute(YKey("name"), YVariant(YString("Synths")));
    tree.Save(Y(path), true);

    LogCapture log;
    catalog.LoadInstallerDefinition(Y("CVInstallerDefinition.ybx"));
    EXPECT_EQ(U(catalog.installerDefinition.name), "InstallerDefinition");
    ASSERT_EQ(catalog.installerDefinition.childCount, 2);
    EXPECT_EQ(U(catalog.installerDefinition.firstChild->GetAttributeText(YKey("id"))), "vst3plugins64");
    EXPECT_EQ(log.Get(), std::vector<std::string>{"\nFile InstallerDefinition.ybx loaded successfully.\n"});

    // A damaged file is refused by the reader.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a tree";
    EXPECT_THROW(catalog.LoadInstallerDefinition(Y("CVInstallerDefinition.ybx")), YException);
}

// --- migration of uninstall definitions ---------------------------------------------------------

class UninstallMigration : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldFolder = env.userData + "/Uninstall";
        newFolder = env.machineData + "/Uninstall";
        catalog.OldUninstallFolder = Y(oldFolder);
        catalog.isElevated = [this] { return elevated; };
    }

    static std::vector<std::string> Names(const std::string& folder)
    {
        std::vector<std::string> names;
        if (!fs::exists(folder))
            return names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    CatalogTestEnvironment env;
    QuarriosCatalog catalog;
    bool elevated = true;
    std::string oldFolder;
    std::string newFolder;
};

TEST_F(UninstallMigration, NotElevatedTouchesNothing)
{
    env.temp.Write("user-data/Uninstall/a.state", "A");
    elevated = false;
    catalog.MigrateUninstallDefinitions();
    EXPECT_EQ(Names(oldFolder), std::vector<std::string>{"a.state"});
    EXPECT_FALSE(fs::exists(newFolder));
}

TEST_F(UninstallMigration, NoOldFolderWritesOnlyTheMarker)
{
    LogCapture log;
    catalog.MigrateUninstallDefinitions();
    EXPECT_EQ(Names(newFolder), std::vector<std::string>{"Migrated"});
    EXPECT_EQ(fs::file_size(newFolder + "/Migrated"), 0u);
    EXPECT_TRUE(log.Get().empty());
}

TEST_F(UninstallMigration, MovesStateFilesAndLeavesOthers)
{
    env.temp.Write("user-data/Uninstall/a.state", "A");
    env.temp.Write("user-data/Uninstall/b.txt", "B");
    LogCapture log;
    catalog.MigrateUninstallDefinitions();

    EXPECT_EQ(Names(newFolder), (std::vector<std::string>{"Migrated", "a.state"}));
    EXPECT_EQ(testsupport::ReadFileBytes(newFolder + "/a.state"), "A");
    // The other file keeps the old folder alive.
    EXPECT_EQ(Names(oldFolder), std::vector<std::string>{"b.txt"});
    EXPECT_TRUE(log.Contains("1 uninstall definitions moved to " + newFolder + "."));
}

TEST_F(UninstallMigration, RemovesTheEmptiedOldFolder)
{
    env.temp.Write("user-data/Uninstall/a.state", "A");
    env.temp.Write("user-data/Uninstall/b.STATE", "B");
    LogCapture log;
    catalog.MigrateUninstallDefinitions();
    EXPECT_EQ(Names(newFolder), (std::vector<std::string>{"Migrated", "a.state", "b.STATE"}));
    EXPECT_FALSE(fs::exists(oldFolder));
    EXPECT_TRUE(log.Contains("2 uninstall definitions moved to "));
}

TEST_F(UninstallMigration, AfterTheMarkerOnlyDuplicatesAreDeleted)
{
    env.temp.Write("machine-data/Uninstall/Migrated", "");
    env.temp.Write("machine-data/Uninstall/a.state", "new A");
    env.temp.Write("user-data/Uninstall/a.state", "old A");
    env.temp.Write("user-data/Uninstall/c.state", "C");
    catalog.MigrateUninstallDefinitions();
    EXPECT_EQ(Names(newFolder), (std::vector<std::string>{"Migrated", "a.state"}));
    EXPECT_EQ(testsupport::ReadFileBytes(newFolder + "/a.state"), "new A");
    EXPECT_EQ(Names(oldFolder), std::vector<std::string>{"c.state"});
}

TEST_F(UninstallMigration, LinksAreNeitherCopiedNorDeleted)
{
    const std::string secret = env.temp.Write("outside/secret", "private");
    fs::create_directories(oldFolder);
    fs::create_symlink(secret, oldFolder + "/x.state");
    fs::create_symlink(env.temp / "outside", oldFolder + "/folder.state");
    env.temp.Write("user-data/Uninstall/a.state", "A");
    LogCapture log;
    catalog.MigrateUninstallDefinitions();

    EXPECT_EQ(Names(newFolder), (std::vector<std::string>{"Migrated", "a.state"}));
    EXPECT_TRUE(fs::is_symlink(oldFolder + "/x.state"));
    EXPECT_EQ(testsupport::ReadFileBytes(secret), "private");
    EXPECT_TRUE(log.Contains("Cannot move the uninstall definition x.state: it is not a regular file."));
    EXPECT_TRUE(log.Contains("1 uninstall definitions moved to "));
}

TEST_F(UninstallMigration, FailuresAreLoggedAndTheStartGoesOn)
{
    // The machine-wide folder cannot be made: the guard logs, and no marker is written.
    env.temp.Write("user-data/Uninstall/a.state", "A");
    MachineDataFolder = Y("/proc/quarrio-cannot-exist");
    LogCapture log;
    EXPECT_NO_THROW(catalog.MigrateUninstallDefinitions());
    EXPECT_TRUE(log.Contains("Cannot move the uninstall definitions: "));
    EXPECT_EQ(Names(oldFolder), std::vector<std::string>{"a.state"});
}
