#include "app/startup/StartupReset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/PackageItem.h"
#include "app/catalog/PluginRecord.h"
#include "app/engine/Quarrios.h"
#include "app/startup/SampleRootBinding.h"
#include "app/startup/SettingsFiles.h"
#include "core/YException.h"
#include "gui/GuiSettings.h"
#include "gui/WindowSystem.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace {

namespace fs = std::filesystem;

void WriteBytes(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

class StartupResetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedSwitch = SavedGPUSwitch.load();
        InitGuiGlobals();
        manager = std::make_unique<Quarrios>();
        manager->packageSettingsPath = Y(env.userData + "/SettingsPackage.xml");
        manager->pluginSettingsPath = Y(env.userData + "/SettingsPlugins.xml");
        manager->packageSettings.name = Y("QuarrioPackagesSettings");
        manager->pluginSettings.name = Y("QuarrioPluginsSettings");
    }
    void TearDown() override
    {
        manager.reset();
        SavedGPUSwitch = savedSwitch;
        UnbindGuiSampleRoot();
        InitGuiGlobals();
    }

    std::string KestrumFile() const { return U(GetYKestrumConfigPath()); }
    std::string GpuFile() const { return U(GetGpuSettingsPath()); }

    CatalogTestEnvironment env;
    LogCapture log;
    std::unique_ptr<Quarrios> manager;

private:
    int32_t savedSwitch = 1;
};

}  // namespace

TEST_F(StartupResetTest, KestrumConfigIsNeverWipedOrEmptied)
{
    const std::string withPath =
        "<?xml version=\"1.0\"?>\n<YKestrumConfig Path=\"/factory\" Other=\"kept\"><child/></YKestrumConfig>\n";
    const std::string withoutPath = "<?xml version=\"1.0\"?>\n<YKestrumConfig Other=\"kept\"/>\n";
    const std::string garbage = "\x01 not an element file <";
    struct Case {
        const char* name;
        bool exists;
        std::string bytes;
        const char* factoryPathSet;  // a factory path the run has, or null
        std::string expectedFactoryPath;
        bool unchanged;
    };
    const Case cases[] = {
        {"missing stays absent", false, "", nullptr, "", true},
        {"stored path stays", true, withPath, nullptr, "/factory", true},
        {"unreadable untouched", true, garbage, nullptr, "", true},
        {"unreadable untouched with a path", true, garbage, "/new", "/new", true},
        {"empty path keeps the file", true, withoutPath, nullptr, "", true},
        {"new path keeps other attributes", true, withoutPath, "/new", "/new", false},
    };
    for (const Case& c : cases) {
        fs::remove(KestrumFile());
        if (c.exists)
            WriteBytes(KestrumFile(), c.bytes);
        manager->factoryPath = YString();
        ReadFactoryPath(*manager);
        if (c.factoryPathSet != nullptr)
            manager->factoryPath = Y(c.factoryPathSet);
        EXPECT_EQ(U(manager->factoryPath), c.expectedFactoryPath) << c.name;
        RunStartupReset(*manager);
        EXPECT_EQ(fs::exists(KestrumFile()), c.exists) << c.name;
        if (c.unchanged) {
            if (c.exists) {
                EXPECT_EQ(testsupport::ReadFileBytes(KestrumFile()), c.bytes) << c.name;
            }
            continue;
        }
        YElement written;
        written.LoadFile(Y(KestrumFile()));
        EXPECT_EQ(U(written.name), "YKestrumConfig");
        EXPECT_EQ(U(written.GetAttributeText("Path")), "/new");
        EXPECT_EQ(U(written.GetAttributeText("Other")), "kept");
    }
}

TEST_F(StartupResetTest, GpuFileKeepsItsOwnSwitchNotTheManagersChoice)
{
    struct Case {
        const char* fileAttributes;
        int32_t fileSwitch;     // what the file gave at start
        int32_t managerSwitch;  // "GPUEnabled" applied to the running switch
        const char* stored;     // "Enable" afterwards (empty: absent, the default 1)
    };
    for (const Case& c : {Case{"", 1, 0, ""}, Case{"Enable=\"0\"", 0, 1, "0"}}) {
        WriteBytes(GpuFile(), std::string("<?xml version=\"1.0\"?>\n<GPU Custom=\"x\" ") + c.fileAttributes + "/>\n");
        ASSERT_TRUE(LoadGpuSettingsFile());
        SavedGPUSwitch = GpuEnabled.load();
        ASSERT_EQ(SavedGPUSwitch.load(), c.fileSwitch);
        GpuEnabled = c.managerSwitch;
        RunStartupReset(*manager);
        EXPECT_EQ(GpuEnabled.load(), c.managerSwitch);
        YElement written;
        written.LoadFile(Y(GpuFile()));
        EXPECT_EQ(U(written.GetAttributeText("Enable")), c.stored) << c.fileAttributes;
        EXPECT_EQ(U(written.GetAttributeText("Custom")), "x");
    }
}

TEST_F(StartupResetTest, ManagerRunsWithoutGpuWhileTheFileKeepsItsSwitch)
{
    WriteBytes(env.userData + "/SettingsPackage.xml",
               "<?xml version=\"1.0\"?>\n<QuarrioPackagesSettings GPUEnabled=\"0\"/>\n");
    WriteBytes(GpuFile(), "<?xml version=\"1.0\"?>\n<GPU Enable=\"1\"/>\n");
    YWindowsModule module;
    ASSERT_EQ(GpuEnabled.load(), 1);
    ApplyGpuEnabledSetting(Y(env.userData + "/SettingsPackage.xml"));
    EXPECT_EQ(GpuEnabled.load(), 0);
    EXPECT_EQ(SavedGPUSwitch.load(), 1);
    RunStartupReset(*manager);
    EXPECT_EQ(GpuEnabled.load(), 0);
    YElement written;
    written.LoadFile(Y(GpuFile()));
    EXPECT_FALSE(written.HasAttribute("Enable"));  // 1 is the default, so the file means on
}

TEST_F(StartupResetTest, RequestsOfAnEarlierRunAreDropped)
{
    YElement* packageState = manager->packageSettings.AddChild(Y("item"));
    packageState->SetAttribute("name", Y("Pkg"));
    packageState->SetAttribute("Download", YVariant(1));
    packageState->SetAttribute("Uninstall", YVariant(1));
    packageState->SetAttribute("Install", YVariant(1));
    YElement* files = manager->installerDefinition.AddChild(Y("files"));
    files->SetAttribute("path", Y("CVPKG/Pkg"));
    manager->packageItems.push_back(std::make_unique<PackageItem>(manager.get(), files, packageState, nullptr, Y("Pkg"),
                                                                  Y("CVPKG/Pkg"), YString()));
    ASSERT_TRUE(manager->packageItems[0]->DownloadRequested);

    auto addRecord = [&](const char* name) -> YElement* {
        YElement* item = manager->installerDefinition.AddChild(Y("category"))->AddChild(Y("item"));
        item->SetAttribute("name", Y(name));
        YElement* state = manager->pluginSettings.AddChild(Y("item"));
        state->SetAttribute("name", Y(name));
        return state;
    };
    YElement* crashed = addRecord("Crashed");
    crashed->SetAttribute("Install", YVariant(1));
    crashed->SetAttribute("Uninstall", YVariant(1));
    YElement* changing = addRecord("Changing");
    changing->SetAttribute("Installed", YVariant(1));
    changing->SetAttribute("VersionChangePending", YVariant(1));
    changing->SetAttribute("Version", Y("2.0"));
    changing->SetAttribute("ManualVersion", Y("2.0"));
    changing->SetAttribute("PreviousVersion", Y("1.5"));
    changing->SetAttribute("PreviousManualVersion", Y("1.4"));
    for (YElement* state : {crashed, changing}) {
        YElement* definition = nullptr;
        for (YElement* category = manager->installerDefinition.firstChild; category != nullptr;
             category = category->nextSibling)
            if (category->firstChild != nullptr &&
                category->firstChild->GetAttributeText("name") == state->GetAttributeText("name"))
                definition = category->firstChild;
        manager->pluginRecords.push_back(
            std::make_unique<PluginRecord>(manager.get(), definition, state, Y("Effects"), 0));
    }
    ASSERT_TRUE(manager->pluginRecords[0]->InstallRequested);

    RunStartupReset(*manager);

    YElement packages, plugins;
    packages.LoadFile(Y(env.userData + "/SettingsPackage.xml"));
    plugins.LoadFile(Y(env.userData + "/SettingsPlugins.xml"));
    YElement* pkg = packages.FindSubItem(Y("item"));
    ASSERT_NE(pkg, nullptr);
    for (const char* key : {"Download", "Install", "Uninstall"})
        EXPECT_EQ(pkg->GetAttributeText(YKey(Y(key))).ToUTF8StdString(), "0") << key;
    YElement* first = plugins.FindSubItemWithAttribute(Y("item"), "name", Y("Crashed"));
    YElement* second = plugins.FindSubItemWithAttribute(Y("item"), "name", Y("Changing"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(U(first->GetAttributeText("Install")), "0");
    EXPECT_EQ(U(first->GetAttributeText("Uninstall")), "0");
    EXPECT_EQ(U(second->GetAttributeText("Version")), "1.5");
    EXPECT_EQ(U(second->GetAttributeText("ManualVersion")), "1.4");
    EXPECT_EQ(U(second->GetAttributeText("VersionChangePending")), "0");
    EXPECT_EQ(U(second->GetAttributeText("Installed")), "1");
}

TEST_F(StartupResetTest, SampleRootIsTheGuiSettingAndSavesGpuFile)
{
    WriteBytes(GpuFile(), "<?xml version=\"1.0\"?>\n<GPU Custom=\"x\" Doc=\"2\" Enable=\"0\"/>\n");
    SavedGPUSwitch = 0;
    BindGuiSampleRoot();
    fs::create_directories(env.temp / "samples");
    SampleRootSetting& root = GetSampleRoot();
    {
        YWindowsModule module;  // reads the file; saves then go through the GUI object
        GpuEnabled = 1;         // the manager's own choice
        root.Set(Y(env.temp / "samples/"));
        EXPECT_EQ(GetSampleRootFolder(), Y(env.temp / "samples/"));
        root.Save();
        EXPECT_EQ(GetGuiObject()->GetEventTimerInterval(), 25);
    }
    EXPECT_EQ(U(root.Get()), env.temp / "samples");
    YElement written;
    written.LoadFile(Y(GpuFile()));
    EXPECT_EQ(U(written.GetAttributeText("SampleRoot")), env.temp / "samples");
    EXPECT_EQ(U(written.GetAttributeText("Enable")), "0");
    EXPECT_EQ(U(written.GetAttributeText("Custom")), "x");
    EXPECT_EQ(U(written.GetAttributeText("Doc")), "2");
    // A save that cannot be written is thrown; the value stays set.
    fs::remove(GpuFile());
    fs::create_directories(GpuFile() + "/blocked");
    root.Set(Y("/elsewhere"));
    EXPECT_THROW(root.Save(), YException);
    EXPECT_EQ(U(root.Get()), "/elsewhere");
}
