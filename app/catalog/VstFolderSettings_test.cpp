#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/PluginFolders.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/catalog/RecordingView.h"
#include "core/YFile.h"
#include "text/YElement.h"

namespace {

// A catalogue whose Install / Change only counts its runs.
class CountingCatalog : public QuarriosCatalog {
public:
    void InstallChange() override { ++installChangeRuns; }
    int installChangeRuns = 0;
};

class VstFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalog.BindView(&view);
        catalog.isElevated = [] { return false; };
        catalog.packageSettingsPath = Y(env.userData + "/SettingsPackage.xml");
        catalog.AddPathMacro(YString("vst3plugins64"), Y(env.home + "/.vst3"));
        catalog.startVstFolder = Y(env.home + "/.vst");
        catalog.vstFolder = catalog.startVstFolder;
        catalog.effectiveVst3Folder = Y(env.home + "/.vst3");
        GetPluginFolderQueries().driveKind = [this](const YString&) { return driveKind; };
    }
    void TearDown() override
    {
        GetPluginFolderQueries() = PluginFolderQueries();
        offlineMode = false;
    }

    // One plug-in record, installed or not.
    void AddPlugin(bool installed)
    {
        YElement* definition = definitions.AddChild(YString("item"));
        definition->SetAttribute("name", YString("Vellum"));
        YElement* state = catalog.pluginSettings.AddChild(YString("item"));
        auto record = std::make_unique<PluginRecord>(&catalog, definition, state, YString("Effects"), 0);
        record->Installed = installed;
        catalog.pluginRecords.push_back(std::move(record));
    }

    // The stored settings as the next start reads them.
    YString StoredAttribute(const char* name)
    {
        YElement stored;
        stored.LoadFile(catalog.packageSettingsPath);
        return stored.GetAttributeText(YKey(YString::FromLatin1(name)), YString("(missing)"));
    }

    std::string Field(size_t index) { return view.fieldFolders.at(index).second; }

    CatalogTestEnvironment env;
    LogCapture log;
    RecordingView view;
    YElement definitions;
    CountingCatalog catalog;
    int32_t driveKind = DriveKindFixed;
};

TEST_F(VstFolderTest, TheFolderInUseWrittenDifferentlyChangesNothing)
{
    AddPlugin(true);
    for (const std::string& same : {env.home + "/.vst/", "\\" + env.home.substr(1) + "\\.vst"}) {
        catalog.SetVstFolder(Y(same));
        EXPECT_TRUE(view.boxes.empty()) << same;
        EXPECT_TRUE(view.fieldFolders.empty()) << same;
    }
    catalog.SetVst3Folder(Y(env.home + "/.vst3//"));
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_FALSE(YFile::Exists(catalog.packageSettingsPath));
    EXPECT_FALSE(log.Contains("folder set to"));
}

TEST_F(VstFolderTest, WithoutInstalledPluginsANewFolderIsAppliedWithoutAQuestion)
{
    AddPlugin(false);
    const std::string chosen = env.temp / "Plugins/VST";
    catalog.SetVstFolder(Y(chosen + "/"));
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_EQ(U(catalog.vstFolder), chosen);
    EXPECT_EQ(U(catalog.startVstFolder), chosen);
    ASSERT_EQ(view.fieldFolders.size(), 1u);
    EXPECT_EQ(view.fieldFolders[0].first, PluginFolderKind::Vst);
    EXPECT_EQ(Field(0), chosen);
    EXPECT_EQ(U(StoredAttribute("VST64PluginsPath")), chosen);
    EXPECT_TRUE(log.Contains("VST folder set to " + chosen));
    EXPECT_EQ(catalog.installChangeRuns, 0);

    // Another letter case is another folder on Linux.
    catalog.SetVstFolder(Y(env.temp / "plugins/vst"));
    EXPECT_EQ(U(catalog.vstFolder), env.temp / "plugins/vst");
}

TEST_F(VstFolderTest, RemovableAndNetworkMountsAreRefused)
{
    AddPlugin(true);
    const std::string old = env.home + "/.vst";
    struct Case {
        int32_t kind;
        bool refused;
    };
    for (const Case c : {Case{DriveKindRemovable, true}, Case{DriveKindNetwork, true}, Case{DriveKindCdRom, true},
                         Case{DriveKindRamDisk, true}, Case{DriveKindOther, false}}) {
        view.boxes.clear();
        view.errorBoxes.clear();
        view.fieldFolders.clear();
        view.questionAnswers = {false};
        driveKind = c.kind;
        const std::string chosen = env.temp / "stick/VST";
        catalog.SetVstFolder(Y(chosen));
        EXPECT_EQ(U(catalog.vstFolder), old) << c.kind;
        if (c.refused) {
            ASSERT_EQ(view.errorBoxes.size(), 1u) << c.kind;
            EXPECT_EQ(view.errorBoxes[0],
                      "The folder " + chosen +
                          " cannot be used for the VST plugins.\n\nThe folder must be on a local disk.");
            EXPECT_EQ(view.questionDefaults.size(), 0u);
        } else {
            // An unknown kind is asked about like a local disk (and declined here).
            EXPECT_TRUE(view.errorBoxes.empty()) << c.kind;
            EXPECT_EQ(view.boxes.at(0).kind, "question");
        }
        ASSERT_EQ(view.fieldFolders.size(), 1u) << c.kind;
        EXPECT_EQ(Field(0), old);
        view.questionDefaults.clear();
    }

    view.errorBoxes.clear();
    driveKind = DriveKindNetwork;
    const std::string share = env.temp / "share/VST3";
    catalog.SetVst3Folder(Y(share));
    ASSERT_EQ(view.errorBoxes.size(), 1u);
    EXPECT_EQ(view.errorBoxes[0],
              "The folder " + share + " cannot be used for the VST3 plugins.\n\nThe folder must be on a local disk.");
    EXPECT_EQ(U(catalog.effectiveVst3Folder), env.home + "/.vst3");
    EXPECT_EQ(view.fieldFolders.back(), std::make_pair(PluginFolderKind::Vst3, env.home + "/.vst3"));
    EXPECT_FALSE(YFile::Exists(catalog.packageSettingsPath));
}

TEST_F(VstFolderTest, AFolderThatBreaksARuleIsRefusedWithItsReason)
{
    catalog.SetVstFolder(YString("/etc/vst"));
    ASSERT_EQ(view.errorBoxes.size(), 1u);
    EXPECT_EQ(view.errorBoxes[0],
              "The folder /etc/vst cannot be used for the VST plugins.\n\nThe Windows folder cannot be used.");
    catalog.SetVstFolder(YString());
    EXPECT_EQ(view.errorBoxes.back(), "The folder  cannot be used for the VST plugins.\n\nNo folder is specified.");
    EXPECT_EQ(U(catalog.vstFolder), env.home + "/.vst");
}

TEST_F(VstFolderTest, WithInstalledPluginsTheUserDecides)
{
    AddPlugin(false);
    AddPlugin(true);
    const std::string old = env.home + "/.vst";
    const std::string chosen = env.temp / "VST";
    const std::string question = "Do you want to use " + chosen +
                                 " for the VST plugins?\n\nThe next installation installs the installed plugins to "
                                 "the new folder and removes them from " +
                                 old + ". Please close your hosts first, and rescan the plugins in them afterwards.";
    const std::string move = "Do you want to move the installed plugins now?\n\nOtherwise the next Install / change "
                             "moves them.";

    // Declined: everything stays.
    view.questionAnswers = {false};
    catalog.SetVstFolder(Y(chosen));
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].content, question);
    EXPECT_EQ(view.questionDefaults, std::vector<bool>{false});
    EXPECT_EQ(U(catalog.vstFolder), old);
    EXPECT_EQ(Field(0), old);
    EXPECT_FALSE(YFile::Exists(catalog.packageSettingsPath));

    // Agreed, not moved now: stored, left for the next Install / Change.
    view.questionAnswers = {true, false};
    catalog.SetVstFolder(Y(chosen));
    ASSERT_EQ(view.boxes.size(), 3u);
    EXPECT_EQ(view.boxes[2].content, move);
    EXPECT_EQ(U(catalog.vstFolder), chosen);
    EXPECT_EQ(U(catalog.startVstFolder), chosen);
    EXPECT_EQ(U(StoredAttribute("VST64PluginsPath")), chosen);
    EXPECT_EQ(catalog.installChangeRuns, 0);

    // Agreed and moved now.
    view.questionAnswers = {true, true};
    catalog.SetVstFolder(Y(old));
    EXPECT_EQ(catalog.installChangeRuns, 1);
    EXPECT_EQ(U(StoredAttribute("VST64PluginsPath")), old);
}

TEST_F(VstFolderTest, TheVst3DefaultIsStoredEmpty)
{
    const std::string custom = env.temp / "VST3";
    catalog.SetVst3Folder(Y(custom));
    EXPECT_EQ(U(catalog.vst3Folder), custom);
    EXPECT_EQ(U(catalog.effectiveVst3Folder), custom);
    EXPECT_EQ(U(StoredAttribute("VST3CustomPath")), custom);
    EXPECT_TRUE(log.Contains("VST3 folder set to " + custom));

    // Back to the default, written with a trailing slash.
    catalog.SetVst3Folder(Y(env.home + "/.vst3/"));
    EXPECT_EQ(U(catalog.vst3Folder), "");
    EXPECT_EQ(U(catalog.effectiveVst3Folder), env.home + "/.vst3");
    EXPECT_EQ(U(StoredAttribute("VST3CustomPath")), "");
    EXPECT_EQ(view.fieldFolders.back(), std::make_pair(PluginFolderKind::Vst3, env.home + "/.vst3"));
    EXPECT_TRUE(view.boxes.empty());
}

TEST_F(VstFolderTest, TheVst3QuestionInOfflineModeEndsWithBothParagraphs)
{
    AddPlugin(true);
    offlineMode = true;
    const std::string chosen = env.temp / "VST3";
    catalog.SetVst3Folder(Y(chosen));  // declined by default
    ASSERT_EQ(view.boxes.size(), 1u);
    const std::string vst3 = "\n\nSome hosts only scan the standard VST3 folders, please make sure yours lets you add "
                             "this one.";
    const std::string offline = "\n\nIn offline mode, this needs the offline installation data.";
    const std::string& content = view.boxes[0].content;
    const std::string start = "Do you want to use " + chosen + " for the VST3 plugins?";
    EXPECT_EQ(content.rfind(start, 0), 0u) << content;
    EXPECT_TRUE(content.ends_with(vst3 + offline)) << content;
    EXPECT_NE(content.find("removes them from " + env.home + "/.vst3."), std::string::npos) << content;
    EXPECT_EQ(U(catalog.effectiveVst3Folder), env.home + "/.vst3");

    // The VST question has only the offline paragraph.
    catalog.SetVstFolder(Y(env.temp / "VST"));
    EXPECT_TRUE(view.boxes.back().content.ends_with("afterwards." + offline));
}

TEST_F(VstFolderTest, AFailedSaveIsIgnored)
{
    catalog.packageSettingsPath = YString("/proc/self/none/SettingsPackage.xml");
    const std::string chosen = env.temp / "VST";
    catalog.SetVstFolder(Y(chosen));
    EXPECT_EQ(U(catalog.vstFolder), chosen);
    EXPECT_EQ(U(catalog.packageSettings.GetAttributeText("VST64PluginsPath")), chosen);
    EXPECT_TRUE(log.Contains("VST folder set to " + chosen));
}

}  // namespace
