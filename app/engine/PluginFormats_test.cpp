#include "app/engine/PluginFormats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/catalog/PluginFolders.h"
#include "app/engine/PluginFormatsTestSupport.h"
#include "core/CoreTestHelpers.h"
#include "core/SpecialFolders.h"
#include "core/YFile.h"
#include "testsupport/TestData.h"

namespace {

using coretest::ThrownMessage;

// The drive list the folder rules see, for the drive test of a custom VST3 folder.
class DriveList {
public:
    explicit DriveList(std::vector<std::string> drives) : saved(GetPluginFolderQueries())
    {
        GetPluginFolderQueries().driveList = [drives](YStringArray& list) {
            for (const std::string& drive : drives)
                list.Add(Y(drive));
        };
        GetPluginFolderQueries().driveKind = [](const YString&) { return 0; };
    }
    ~DriveList() { GetPluginFolderQueries() = saved; }

private:
    const PluginFolderQueries saved;
};

class PluginFormats : public PluginFormatsTest {
protected:
    // Runs the update on the XML text; the root and its children's states, in order.
    std::vector<std::string> Update(const std::string& xml, bool uninstall)
    {
        YElement definition;
        Load(definition, xml);
        UpdateSelectedComponentsAndPaths(*manager, definition, uninstall);
        std::vector<std::string> states{State(&definition)};
        for (const YElement* child = definition.firstChild; child != nullptr; child = child->nextSibling)
            states.push_back(State(child));
        return states;
    }
    std::string UpdateError(const std::string& xml, bool uninstall)
    {
        return ThrownMessage([&] { Update(xml, uninstall); });
    }

    static std::string PresetXml(const std::string& attributes, const std::string& copies = std::string())
    {
        return "<package destination=\"{data}\" " + attributes + ">" + copies + "</package>";
    }
};

TEST_F(PluginFormats, PluginDefinitionFollowsTheRunsFormatsAndFolders)
{
    // The root had a folder from an earlier run; copies: VST3, AAX, a name with both marks, and
    // a copy of no format whose destination is present but never checked.
    const std::string xml = PluginXml(Path("old"), CopyXml("Synth (VST3)", "{vst3plugins64}", "") +
                                                       CopyXml("Synth (aax)", "{AAXPLUGINS64}", "") +
                                                       CopyXml("Synth (vst3) (AAX)", "{vst3plugins64}", "") +
                                                       CopyXml("Synth Mac", "/Library/anything", Path("mac")));
    struct Case {
        uint8_t vst, vst3, aax;
        bool vstFolderSet;
        std::vector<std::string> expected;  // root, VST3, AAX, both marks, no format
    };
    const Case cases[] = {
        {1, 1, 1, true, {"1 vst", "1 vst3plugins64", "1 aaxplugins64", "1 vst3plugins64", "0 mac"}},
        // VST off: the root keeps the folder it had.
        {0, 1, 0, true, {"0 old", "1 vst3plugins64", "0", "1 vst3plugins64", "0 mac"}},
        // An empty VST folder disables the VST root even with VST on.
        {1, 0, 1, false, {"0 old", "0", "1 aaxplugins64", "0", "0 mac"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.vst) << int(c.vst3) << int(c.aax) << c.vstFolderSet);
        Formats(c.vst, c.vst3, c.aax, 1);
        manager->vstFolder = c.vstFolderSet ? Y(Path("vst")) : YString();
        EXPECT_EQ(Update(xml, false), c.expected);
    }
    EXPECT_TRUE(log.Contains("  UpdateSelectedComponentsAndPaths"));
    EXPECT_TRUE(log.Contains("  VST Enabled: 1"));
    EXPECT_TRUE(log.Contains("  VST3 Enabled: 0"));
}

TEST_F(PluginFormats, DestinationsAreCheckedAndRequired)
{
    struct Case {
        std::string xml;
        std::string error;
    };
    const Case cases[] = {
        {PluginXml("", CopyXml("S (VST3)", "{vst3plugins64}/Sub", "")),
         "Invalid destination folder {vst3plugins64}/Sub in the installation data."},
        {PluginXml("", CopyXml("S (AAX)", "/etc", "")), "Invalid destination folder /etc in the installation data."},
        // A copy of no format still needs its destination.
        {PluginXml("", "<copy name=\"S Mac\"/>"), "Could not find required attribute (destination)."},
        {PluginXml("", "<copy destination=\"{vst3plugins64}\"/>"), "Could not find required attribute (name)."},
        {"<package destination=\"{DATA}/x\"/>", "Invalid destination folder {DATA}/x in the installation data."},
        {"<package name=\"x\"/>", "Could not find required attribute (destination)."},
        {PresetXml("", "<copy destination=\"../up\"/>"), "Invalid destination folder ../up in the installation data."},
        // A macro the installation definition does not supply would put files into the working
        // folder.
        {"<package destination=\"{lib}\"/>", "The destination folder {lib} is not set up."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(UpdateError(c.xml, false), c.error);
        EXPECT_EQ(UpdateError(c.xml, true), c.error);
    }
    // Capitals pass the check.
    EXPECT_EQ(U(ResolveDestination(*manager, YString("{VST3Plugins64}"))), Path("vst3plugins64"));
    EXPECT_TRUE(IsDestinationMacro(YString("{UserDocuments}")));
    EXPECT_FALSE(IsDestinationMacro(YString("{userdocuments} ")));
}

TEST_F(PluginFormats, CustomVst3Folder)
{
    const std::string xml = PluginXml("", CopyXml("Synth (VST3)", "{vst3plugins64}", ""));
    const std::string custom = Path("my-vst3");
    {
        DriveList drives({"/"});
        manager->vst3Folder = Y(custom);
        EXPECT_EQ(Update(xml, false)[1], "1 my-vst3");

        // A folder the rules refuse is logged and replaced by the default, in both modes.
        manager->vst3Folder = YString("/etc/vst3");
        EXPECT_EQ(Update(xml, false)[1], "1 vst3plugins64");
        EXPECT_EQ(Update(xml, true)[1], "1 vst3plugins64");
        EXPECT_TRUE(log.Contains("  The VST3 folder /etc/vst3 is not used: The Windows folder cannot be used."));
    }
    // A missing drive stops only an installation.
    DriveList drives({"/mnt/usb"});
    manager->vst3Folder = Y(custom);
    const std::string drive = "/" + custom.substr(1, custom.find('/', 1) - 1);
    EXPECT_EQ(UpdateError(xml, false),
              "The VST3 plugins cannot be installed to " + custom + ". The drive " + drive + " is not available.");
    EXPECT_EQ(Update(xml, true)[1], "1 my-vst3");
    // With VST3 off the folder is not asked for.
    Formats(1, 0, 1, 1);
    EXPECT_EQ(Update(xml, false)[1], "0");
}

TEST_F(PluginFormats, OtherDefinitionsGoToTheirDestinations)
{
    const std::string xml =
        PresetXml("name=\"Sounds\"", "<copy name=\"a\" destination=\"{Documents}\"/>"
                                     "<copy name=\"mac\" windows=\"0\" destination=\"{userdata}/Mac\"/>"
                                     "<file name=\"x\"/>");
    // The formats of the run do not matter here; a copy for another system is expanded
    // unchecked and stays out of the run.
    Formats(0, 0, 0, 0);
    EXPECT_EQ(Update(xml, false), (std::vector<std::string>{"1 data", "1 documents", "0 userdata/Mac", "-"}));
}

TEST_F(PluginFormats, PresetPackagesWithAFolderPerPlugin)
{
    struct Case {
        std::string name, flags;
        bool perPlugin;
    };
    const Case cases[] = {
        {"Synth-presets", "gbyplugfolder", true}, {"x-PRESETS", "GbyPlugFolder", true},
        {"-presets", "gbyplugfolder", false},     {"Synth-presets", "", false},
        {"Synthpresets", "gbyplugfolder", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + c.flags);
        const std::string xml =
            PresetXml("name=\"" + c.name + "\" flags=\"" + c.flags + "\" pluginname=\"Synth\" company=\"Co\"");
        EXPECT_EQ(Update(xml, true)[0], c.perPlugin ? "1 data/PRESETS/Synth" : "1 data");
    }

    // Uninstalling copies nothing but makes the copies' preset folders; a copy for another
    // system gets its path, no folder, and stays out of the run.
    const std::string oldPresets = U(GetSpecialFolder(SpecialFolderUserDocuments)) + "/Co/Synth";
    YFile::CreatePath(Y(oldPresets));
    const std::string xml = PresetXml("name=\"Synth-presets\" flags=\"gbyplugfolder\" pluginname=\"Synth\"",
                                      "<copy destination=\"{documents}\"/>"
                                      "<copy destination=\"{userdata}\" windows=\"0\"/>");
    EXPECT_EQ(Update(xml, true), (std::vector<std::string>{"1 data/PRESETS/Synth", "1 documents/Corvanta/PRESETS/Synth",
                                                           "0 userdata/Corvanta/PRESETS/Synth"}));
    EXPECT_TRUE(YFile::FolderExists(Y(Path("documents/Corvanta/PRESETS/Synth"))));
    EXPECT_FALSE(YFile::Exists(Y(Path("userdata"))));
    EXPECT_FALSE(YFile::Exists(Y(Path("data"))));
}

TEST_F(PluginFormats, PresetFolderNamesMustStayBelowTheirFolders)
{
    const std::string documents = U(GetSpecialFolder(SpecialFolderUserDocuments));
    struct Case {
        std::string pluginName, company, error;
    };
    const Case cases[] = {
        {"../../x", "Co", "Invalid plugin name ../../x in the installation data."},
        {"a/../../b", "Co", "Invalid plugin name a/../../b in the installation data."},
        {".", "Co", "Invalid plugin name . in the installation data."},
        {"/abs", "Co", "Invalid plugin name /abs in the installation data."},
        {"C:x", "Co", "Invalid plugin name C:x in the installation data."},
        {"Synth", "../x", "Invalid company name ../x in the installation data."},
        {"Synth", "a/b", "Invalid company name a/b in the installation data."},
        {"Synth", " . ", "Invalid company name  .  in the installation data."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pluginName + " " + c.company);
        const std::string xml = PresetXml("name=\"S-presets\" flags=\"gbyplugfolder\" pluginname=\"" + c.pluginName +
                                              "\" company=\"" + c.company + "\"",
                                          "<copy destination=\"{documents}\"/>");
        EXPECT_EQ(UpdateError(xml, false), c.error);
    }
    EXPECT_FALSE(YFile::Exists(Y(Path("data"))));
    EXPECT_FALSE(YFile::Exists(Y(Path("documents"))));

    // An empty plug-in name means none; blanks inside the company name are dropped; the company
    // is read only when installing.
    EXPECT_EQ(
        Update(PresetXml("name=\"S-presets\" flags=\"gbyplugfolder\" pluginname=\"\" company=\" My Co \""), false)[0],
        "1 data/PRESETS");
    EXPECT_EQ(Update(PresetXml("name=\"S-presets\" flags=\"gbyplugfolder\" pluginname=\"a/b\""), true)[0],
              "1 data/PRESETS/a/b");
    EXPECT_EQ(UpdateError(PresetXml("name=\"S-presets\" flags=\"gbyplugfolder\" pluginname=\"a\""), false),
              "Could not find required attribute (company).");
    EXPECT_FALSE(YFile::Exists(Y(documents + "/MyCo")));
}

TEST_F(PluginFormats, InstallingCarriesOverOldPresetsAndSettingsOnce)
{
    const std::string documents = U(GetSpecialFolder(SpecialFolderUserDocuments));
    const std::string brand = U(GetSpecialFolder(SpecialFolderUserData));  // ... "/Corvanta"
    const std::string oldSettings = brand.substr(0, brand.size() - 8) + "Co/Synth/DefaultSettings.ybx";
    const std::string newSettings = brand + "/Synth/DefaultSettings.ybx";
    env.temp.Write(documents.substr(env.temp.Path().size() + 1) + "/Co/Synth/Bank/a.preset", "old preset");
    env.temp.Write(oldSettings.substr(env.temp.Path().size() + 1), "old settings");
    const std::string xml = PresetXml("name=\"Synth-presets\" flags=\"gbyplugfolder\" pluginname=\"Synth\" "
                                      "company=\"C o\"");

    EXPECT_EQ(Update(xml, false)[0], "1 data/PRESETS/Synth");
    EXPECT_EQ(testsupport::ReadFileBytes(Path("data/PRESETS/Synth/Bank/a.preset")), "old preset");
    EXPECT_EQ(testsupport::ReadFileBytes(newSettings), "old settings");
    EXPECT_TRUE(log.Contains("  Copying of file DefaultSettings.ybx , successed!"));

    // Existing new places are never overwritten.
    env.temp.Write(documents.substr(env.temp.Path().size() + 1) + "/Co/Synth/Bank/a.preset", "changed");
    env.temp.Write(oldSettings.substr(env.temp.Path().size() + 1), "changed");
    Update(xml, false);
    EXPECT_EQ(testsupport::ReadFileBytes(Path("data/PRESETS/Synth/Bank/a.preset")), "old preset");
    EXPECT_EQ(testsupport::ReadFileBytes(newSettings), "old settings");
    EXPECT_TRUE(log.Contains("  Settings file DefaultSettings.ybx already exists, skipping."));

    // An uninstallation carries nothing over.
    YFile::DeleteFolderTree(Y(Path("data")));
    Update(xml, true);
    EXPECT_FALSE(YFile::Exists(Y(Path("data"))));
}

}  // namespace
