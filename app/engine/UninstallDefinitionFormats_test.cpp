#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/engine/PluginFormats.h"
#include "app/engine/PluginFormatsTestSupport.h"
#include "app/engine/UninstallDefinitions.h"
#include "core/CoreTestHelpers.h"
#include "core/YFile.h"

namespace {

using coretest::ThrownMessage;

class UninstallDefinitionFormats : public PluginFormatsTest {
protected:
    // The states of the root and of every child, in order.
    std::vector<std::string> States(const YElement& definition) const
    {
        std::vector<std::string> states{State(&definition)};
        for (const YElement* child = definition.firstChild; child != nullptr; child = child->nextSibling)
            states.push_back(State(child));
        return states;
    }
    // A plug-in definition with a VST3 and an AAX copy (their paths; empty: disabled).
    std::string Plugins(const std::string& vst, const std::string& vst3, const std::string& aax,
                        const std::string& more = std::string()) const
    {
        return PluginXml(vst.empty() ? vst : Path(vst),
                         CopyXml("Synth (VST3)", "{vst3plugins64}", vst3.empty() ? vst3 : Path(vst3)) +
                             CopyXml("Synth (AAX)", "{aaxplugins64}", aax.empty() ? aax : Path(aax)) + more);
    }
};

TEST_F(UninstallDefinitionFormats, DefinitionPathPerUserOrMachineWide)
{
    const std::string user = env.userData + "/Uninstall/Synth.state";
    const std::string machine = env.machineData + "/Uninstall/Synth.state";
    const YString name("Synth");
    manager->isElevated = [] { return false; };

    EXPECT_EQ(U(GetUninstallDefinitionPath(*manager, name, false)), user);
    EXPECT_FALSE(YFile::Exists(Y(env.userData + "/Uninstall")));
    EXPECT_EQ(U(GetUninstallDefinitionPath(*manager, name, true)), user);
    EXPECT_TRUE(YFile::FolderExists(Y(env.userData + "/Uninstall")));
    EXPECT_FALSE(YFile::Exists(Y(env.machineData + "/Uninstall")));

    // Elevated: the machine-wide folder for both.
    manager->isElevated = [] { return true; };
    EXPECT_EQ(U(GetUninstallDefinitionPath(*manager, name, true)), machine);
    EXPECT_TRUE(YFile::FolderExists(Y(env.machineData + "/Uninstall")));
    EXPECT_EQ(U(GetUninstallDefinitionPath(*manager, name, false)), machine);

    // Not elevated: new definitions go to the user's folder, reading prefers a machine-wide file.
    manager->isElevated = [] { return false; };
    EXPECT_EQ(U(GetUninstallDefinitionPath(*manager, name, false)), user);
    env.temp.Write("machine-data/Uninstall/Synth.state", "<package/>");
    EXPECT_EQ(U(GetUninstallDefinitionPath(*manager, name, false)), machine);
    EXPECT_EQ(U(GetUninstallDefinitionPath(*manager, name, true)), user);

    for (const char* bad : {"../x", "a/b", "a\\b", "/abs", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ThrownMessage([&] { GetUninstallDefinitionPath(*manager, Y(bad), true); }),
                  std::string("Invalid package name ") + bad + ".");
    }
}

TEST_F(UninstallDefinitionFormats, FormatEntriesAndTheirRecordedFolders)
{
    YElement definition;
    Load(definition, PluginXml(Path("vst"), CopyXml("S (vst3)", "{vst3plugins64}", Path("vst3")) +
                                                CopyXml("S (AAX)", "{aaxplugins64}", Path("aax")) +
                                                CopyXml("S Mac", "{lib}", Path("mac")) +
                                                CopyXml("S2 (VST3)", "{vst3plugins64}", "") +
                                                CopyXml("S3 (VST3)", "{vst3plugins64}", "/etc/vst3")));
    EXPECT_TRUE(IsVstDefinition(definition));
    EXPECT_EQ(U(GetFormatFolder(*manager, definition, nullptr)), Path("vst"));

    struct Case {
        std::string copy;
        std::string folder;
        std::string aaxDestination;
    };
    const Case cases[] = {
        {"s (VST3)", Path("vst3"), ""},         // paired without case
        {"S (AAX)", "", Path("aaxplugins64")},  // AAX: its destination, never a recorded folder
        {"S Mac", "", ""},
        {"S2 (VST3)", "", ""},  // disabled
        {"S3 (VST3)", "", ""},  // a folder the rules refuse
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copy);
        const YElement* entry = FindCopyEntry(definition, Y(c.copy));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(U(GetFormatFolder(*manager, definition, entry)), c.folder);
        EXPECT_EQ(U(GetAaxDestination(*manager, entry)), c.aaxDestination);
    }
    EXPECT_EQ(FindCopyEntry(definition, YString("Synth (VST3)")), nullptr);
    EXPECT_EQ(U(GetAaxDestination(*manager, nullptr)), "");

    definition.SetAttribute("enabled", 0);
    EXPECT_EQ(U(GetFormatFolder(*manager, definition, nullptr)), "");
    definition.RemoveAttribute("enabled");
    EXPECT_EQ(U(GetFormatFolder(*manager, definition, nullptr)), "");

    struct Destination {
        std::string xml;
        bool vst;
    };
    for (const Destination& d :
         {Destination{"<p destination=\"{VSTPlugins64}\"/>", true},
          Destination{"<p destination=\"{vstplugins64}/x\"/>", false},
          Destination{"<p destination=\"{vst3plugins64}\"/>", false}, Destination{"<p/>", false}}) {
        YElement element;
        Load(element, d.xml);
        EXPECT_EQ(IsVstDefinition(element), d.vst) << d.xml;
    }
}

TEST_F(UninstallDefinitionFormats, MarkFormatsToRemove)
{
    const std::string old = Plugins("vst-old", "vst3-old", "aaxplugins64");
    struct Case {
        const char* what;
        std::string newDefinition;
        bool removeWhenMissing;
        int32_t count;
        std::vector<std::string> marked;  // root, VST3, AAX of the old definition
    };
    const Case cases[] = {
        {"same folders, copy names in other capitals",
         PluginXml(Path("vst-old"), CopyXml("synth (vst3)", "{vst3plugins64}", Path("vst3-old"))),
         true,
         0,
         {"0 vst-old", "0 vst3-old", "0 aaxplugins64"}},
        {"VST folder changed",
         Plugins("vst-new", "vst3-old", "aaxplugins64"),
         false,
         1,
         {"1 vst-old", "0 vst3-old", "0 aaxplugins64"}},
        {"formats ticked off, kept", Plugins("", "", ""), false, 0, {"0 vst-old", "0 vst3-old", "0 aaxplugins64"}},
        {"formats ticked off, removed", Plugins("", "", ""), true, 2, {"1 vst-old", "1 vst3-old", "0 aaxplugins64"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YElement oldDefinition, newDefinition;
        Load(oldDefinition, old);
        Load(newDefinition, c.newDefinition);
        EXPECT_EQ(
            MarkFormatsToRemove(*manager, oldDefinition, newDefinition, {.removeWhenMissing = c.removeWhenMissing}),
            c.count);
        EXPECT_EQ(States(oldDefinition), c.marked);
    }
    EXPECT_TRUE(log.Contains("  Plugins to remove from the old folder " + Path("vst-old")));

    // A recorded folder that the rules refuse now is never cleaned.
    YElement refused, current;
    Load(refused, PluginXml("/etc/vst"));
    Load(current, Plugins("vst", "", ""));
    EXPECT_EQ(MarkFormatsToRemove(*manager, refused, current, {.removeWhenMissing = true, .thoroughFolderTest = true}),
              0);
    EXPECT_EQ(State(&refused), "0 /etc/vst");

    // The thorough test sees one folder behind two names.
    YFile::CreatePath(Y(Path("vst-old")));
    std::filesystem::create_directory_symlink(Path("vst-old"), Path("vst-link"));
    for (const bool thorough : {false, true}) {
        YElement oldDefinition, linked;
        Load(oldDefinition, old);
        Load(linked, Plugins("vst-link", "vst3-old", ""));
        EXPECT_EQ(MarkFormatsToRemove(*manager, oldDefinition, linked, {.thoroughFolderTest = thorough}),
                  thorough ? 0 : 1);
    }
}

TEST_F(UninstallDefinitionFormats, FindChangedFormats)
{
    const std::string extra = CopyXml("Synth (VST3) Extra", "{vst3plugins64}", Path("extra"));
    const std::string previousXml = Plugins("vst-old", "vst3-old", "aaxplugins64");
    struct Case {
        const char* what;
        std::string previous, definition;
        uint8_t fromUser;
        bool found;
        std::vector<std::string> changed;  // root, VST3, AAX, extra
    };
    const Case cases[] = {
        {"VST folder changed, a new copy chosen by the user",
         previousXml,
         Plugins("vst-new", "vst3-old", "aaxplugins64", extra),
         1,
         true,
         {"1 vst-new", "0 vst3-old", "0 aaxplugins64", "1 extra"}},
        {"a new copy in a silent run",
         previousXml,
         Plugins("vst-old", "vst3-old", "aaxplugins64", extra),
         0,
         false,
         {"0 vst-old", "0 vst3-old", "0 aaxplugins64", "0 extra"}},
        {"formats not installed before, chosen by the user",
         Plugins("", "", ""),
         Plugins("vst", "", "aaxplugins64"),
         1,
         true,
         {"1 vst", "0", "1 aaxplugins64"}},
        {"a recorded folder the rules refuse counts as none",
         PluginXml("/etc/vst"),
         Plugins("vst", "", ""),
         0,
         false,
         {"0 vst", "0", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Formats(1, 1, 1, c.fromUser);
        YElement previous, definition, changed;
        Load(previous, c.previous);
        Load(definition, c.definition);
        EXPECT_EQ(FindChangedFormats(*manager, previous, definition, changed), c.found);
        EXPECT_EQ(States(changed), c.changed);
    }
    EXPECT_TRUE(log.Contains("  The plugin formats or their folders have changed, installing all installed plugins "
                             "into " +
                             Path("vst-new")));

    // No comparison for a package that does not detect its items, or that is no plug-in package.
    Formats(1, 1, 1, 1);
    YElement previous, definition, changed;
    Load(previous, previousXml);
    Load(definition, Plugins("vst-new", "", ""));
    definition.RemoveAttribute("detectitems");
    EXPECT_FALSE(FindChangedFormats(*manager, previous, definition, changed));
    definition.SetAttribute("detectitems", 1);
    previous.SetAttribute("destination", "{data}");
    EXPECT_FALSE(FindChangedFormats(*manager, previous, definition, changed));
}

TEST_F(UninstallDefinitionFormats, KeepUncheckedFormatsInASilentRun)
{
    YElement previous;
    Load(previous, Plugins("vst-old", "vst3-old", "elsewhere"));
    const std::string extra = CopyXml("Synth (VST3) Extra", "{vst3plugins64}", "");
    {
        // Nothing of this run: the VST and VST3 folders are kept as recorded, the AAX copy with
        // its destination's folder; a copy the previous installation did not have is passed over.
        Formats(0, 0, 0, 0);
        YElement definition, kept;
        Load(definition, Plugins("", "", "", extra));
        EXPECT_TRUE(KeepUncheckedFormats(*manager, previous, definition, kept));
        EXPECT_EQ(States(kept), (std::vector<std::string>{"1 vst-old", "1 vst3-old", "1 aaxplugins64", "0"}));
        EXPECT_TRUE(log.Contains("  The plugins stay in " + Path("vst3-old") + ", the uninstall definition keeps it."));
        // Formats of the run stay as they are.
        Load(definition, Plugins("vst", "vst3", "aaxplugins64"));
        EXPECT_FALSE(KeepUncheckedFormats(*manager, previous, definition, kept));
    }
    {
        // Formats the user chose are never kept.
        Formats(0, 0, 0, 1);
        YElement definition, kept;
        Load(definition, Plugins("", "", ""));
        EXPECT_FALSE(KeepUncheckedFormats(*manager, previous, definition, kept));
    }
    {
        // A failure is logged and answers no.
        Formats(0, 0, 0, 0);
        YElement definition, kept;
        Load(definition, PluginXml("", CopyXml("Synth (AAX)", "{aaxplugins64}/x", "")));
        YElement withAax;
        Load(withAax, PluginXml("", CopyXml("Synth (AAX)", "{aaxplugins64}", Path("aax"))));
        EXPECT_FALSE(KeepUncheckedFormats(*manager, withAax, definition, kept));
        EXPECT_TRUE(log.Contains("  Cannot keep the unchecked plugin formats in the uninstall definition: Invalid "
                                 "destination folder {aaxplugins64}/x in the installation data."));
    }
}

TEST_F(UninstallDefinitionFormats, PlanningSeesAChangedVstFolder)
{
    // The record of the last installation, in the per-user folder.
    PackageItem& item = AddItem("Synth");
    YElement recorded;
    Load(recorded, Plugins("vst", "vst3plugins64", ""));
    recorded.SaveXMLFile(GetUninstallDefinitionPath(*manager, item.GetName(), true));

    Formats(1, 1, 0, 1);
    EXPECT_FALSE(manager->PluginFoldersChanged(&item));
    manager->vstFolder = Y(Path("vst-new"));
    EXPECT_TRUE(manager->PluginFoldersChanged(&item));
    EXPECT_FALSE(log.Contains("Cannot check the plugin folders"));
}

}  // namespace
