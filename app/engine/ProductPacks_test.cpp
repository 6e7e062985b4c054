// Product packs: the content folders of products, the presets, devices and samples of a pack
// with its installation log, and the packs and settings that must be refused before anything is
// written.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/catalog/CatalogTestSupport.h"
#include "app/engine/ContentPackTestSupport.h"
#include "app/engine/ContentPacks.h"
#include "app/engine/PresetFiles.h"
#include "app/engine/Quarrios.h"
#include "app/engine/SampleRoot.h"
#include "io/ExtractPack.h"
#include "text/YElement.h"

namespace {

namespace fs = std::filesystem;

// Builds a preset file as XML text from a comma-separated list. For "Mine,Factory" the first round
// takes 0 to 4; the second starts at 5, finds no comma and takes the rest up to 12; start becomes
// 13 and the loop ends. An empty list gives a root without presets.
std::string PresetXml(const std::string& root, const std::string& names)
{
    std::string xml = "<" + root + ">";
    for (size_t start = 0; start < names.size();) {
        size_t end = names.find(',', start);
        if (end == std::string::npos)
            end = names.size();
        xml += "<preset name=\"" + names.substr(start, end - start) + "\" value=\"1\"/>";
        start = end + 1;
    }
    return xml + "</" + root + ">";
}

// The names of the presets directly below the root of a preset file.
std::string PresetNames(const std::string& path)
{
    YElement tree;
    tree.LoadFile(Y(path));
    std::string names;
    for (YElement* e = tree.firstChild; e; e = e->nextSibling)
        names += (names.empty() ? "" : ",") + U(e->GetAttributeText("name"));
    // The root's name goes in front, as in "Bankpresets:Mine,Factory", so a test also notices a
    // file created with the wrong root.
    return U(tree.GetName()) + ":" + names;
}

// Installs packs into the folders of a temporary environment, with a sample root, a manager and
// the preset-merge hook set up as InstallProductPack expects them.
class ProductPackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BindCompressionStreams();
        savedSilent = SilentRun.load();
        SilentRun = false;
        userData = env.dataHome + "/Corvanta";
        sampleRoot = env.temp / "samples";
        setting = std::make_unique<GpuFileSampleRoot>(Y(env.temp / "GPU.xml"));
        setting->Set(Y(sampleRoot));
        // The binding takes a plain pointer, so the setting has to live until TearDown unbinds it.
        BindSampleRoot(setting.get());
        manager = std::make_unique<Quarrios>();
        // Waiting is replaced by a counter: tests do not pause, and a test can require that no
        // wait took place.
        manager->clock.sleep = [this](int64_t) { ++sleeps; };
        BindPresetMergeHook();
    }
    void TearDown() override
    {
        BindPresetMergeHook(nullptr);
        // The manager goes while the sample root is still bound; the setting itself is destroyed
        // later, with the fixture.
        manager.reset();
        BindSampleRoot(nullptr);
        SilentRun = savedSilent;
    }

    void Install(const std::string& pack, ProgressControls* display, const std::string& name = "Pack")
    {
        InstallProductPack(*manager, nullptr, Y(pack), display, Y(name));
    }
    std::string Failure(const std::string& pack)
    {
        SilentProgressControls display;
        return ErrorText([&] { Install(pack, &display); });
    }
    // The log is named after the pack's file name with ".xml" added, so "Strings.yproduct" is read
    // from "InstalledProducts/Strings.yproduct.xml".
    std::unique_ptr<YElement> ReadLog(const std::string& packFile)
    {
        auto log = std::make_unique<YElement>();
        log->LoadFile(Y(userData + "/InstalledProducts/" + packFile + ".xml"));
        return log;
    }

    CatalogTestEnvironment env;
    std::string userData;
    std::string sampleRoot;
    std::unique_ptr<GpuFileSampleRoot> setting;
    std::unique_ptr<Quarrios> manager;
    int sleeps = 0;
    bool savedSilent = false;
};

TEST_F(ProductPackTest, ContentFolderOfEachProduct)
{
    struct Case {
        const char* id;
        // Ids are compared without case, so "yvellora" shares the folder of "YVellora". An id
        // without a folder of its own gets "Devices" appended: "Organ" becomes "OrganDevices".
        const char* folder;
    } cases[] = {
        {"YVellora", "YVelloraInstruments"},
        {"yvellora", "YVelloraInstruments"},
        {"yXxX", "Yostrel YXXX/ActivePresets"},
        {"Organ", "OrganDevices"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U(GetProductContentFolder(Y(c.id), true)), userData + "/" + c.folder) << c.id;
        EXPECT_TRUE(fs::is_directory(userData + "/" + c.folder)) << c.id;
    }
    // The id becomes part of a path, so it must be a bare file name. These ids would leave the
    // folder, add a level or name nothing, and are refused before any folder is created.
    for (const char* id : {"../x", "a/b", "", ".", ".."})
        EXPECT_EQ(ErrorText([&] { GetProductContentFolder(Y(id), true); }),
                  std::string("Invalid product id ") + id + " in the pack.")
            << id;
}

TEST_F(ProductPackTest, PackWithoutIdInstallsPresetsAndDevicesOfYVellora)
{
    PackBuilder pack;
    YElement* presets = pack.Section("Presets");
    // The merge cleans the name: runs of spaces shrink to one and the trailing space goes. One
    // leading space remains, which is the space after the colon in the expected text below.
    presets->AddChild(YString("preset"))->SetAttribute("name", YVariant(YString("  Warm   Pad ")));
    pack.AddFile(pack.Section("Devices"), "Synths/lead.dev", "lead");
    const std::string path = pack.Write(env.temp, "dl/Strings.yproduct");

    SilentProgressControls display;
    Install(path, &display, "Strings");

    // The first pack on this machine starts the product's preset file.
    EXPECT_EQ(PresetNames(userData + "/YVellora.presets"), "YVellorapresets: Warm Pad");
    EXPECT_EQ(testsupport::ReadFileBytes(userData + "/YVelloraInstruments/Synths/lead.dev"), "lead");
    auto log = ReadLog("Strings.yproduct");
    EXPECT_EQ(U(log->GetAttributeText("type")), "YVellora");
    EXPECT_EQ(U(log->GetAttributeText("name")), "Strings");
    // The attribute is written for products whose devices section is "Devices". For YVellora the
    // section name already tells the product.
    EXPECT_FALSE(log->HasAttribute("PluginID"));
    ASSERT_NE(log->FindSubItem(YString("YVellora")), nullptr);
    EXPECT_EQ(U(log->FindSubItem(YString("YVellora"))->GetAttributeText("count")), "1");
}

TEST_F(ProductPackTest, SamplesOnlyLeavePresetsAndDevicesAlone)
{
    PackBuilder pack;
    pack.Root()->SetAttribute("PluginID", YVariant(YString("Organ")));
    pack.AddFile(pack.Section("Samples"), "Organ/C4.wav", "c4");
    const std::string path = pack.Write(env.temp, "dl/OrganSamples.yproduct");

    LabelOnlyProgress label;
    Install(path, &label);

    EXPECT_EQ(testsupport::ReadFileBytes(sampleRoot + "/Organ/C4.wav"), "c4");
    // The content folder is requested with create set for every accepted pack, so it appears,
    // empty, even when the pack has no devices.
    EXPECT_TRUE(fs::is_directory(userData + "/OrganDevices"));
    EXPECT_TRUE(fs::is_empty(userData + "/OrganDevices"));
    EXPECT_FALSE(fs::exists(userData + "/Organ.presets"));
    EXPECT_TRUE(label.Shown("Installing samples"));
    auto log = ReadLog("OrganSamples.yproduct");
    // A section is added to the log just before its extraction, so a pack with samples alone
    // leaves one child.
    EXPECT_EQ(log->childCount, 1);
    EXPECT_NE(log->FindSubItem(YString("Samples")), nullptr);
    EXPECT_EQ(U(log->GetAttributeText("PluginID")), "Organ");
}

TEST_F(ProductPackTest, ExistingDevicePresetFileIsMergedWithALabelOnlyDisplay)
{
    // This relative path leads to the same folder as userData, which is where the results are read
    // below.
    env.temp.Write("Program Files (x86)/share/Corvanta/OrganDevices/Bank.presets", PresetXml("Bankpresets", "Mine"));
    env.temp.Write("Program Files (x86)/share/Corvanta/OrganDevices/kit.dev", "old");
    PackBuilder pack;
    pack.Root()->SetAttribute("PluginID", YVariant(YString("Organ")));
    YElement* devices = pack.Section("Devices");
    pack.AddFile(devices, "Bank.presets", PresetXml("Bankpresets", "Factory"));
    pack.AddFile(devices, "kit.dev", "new");
    const std::string path = pack.Write(env.temp, "dl/Organ.yproduct");

    LabelOnlyProgress label;
    Install(path, &label);

    // The preset file is merged, with the user's preset kept in front, while the ordinary file
    // beside it is replaced: the merge flag passed for devices concerns preset files.
    EXPECT_EQ(PresetNames(userData + "/OrganDevices/Bank.presets"), "Bankpresets:Mine,Factory");
    EXPECT_EQ(testsupport::ReadFileBytes(userData + "/OrganDevices/kit.dev"), "new");
    EXPECT_TRUE(label.Shown("Installing devices"));
    // The display has neither window nor bar. The wrapper around it reports a bar and supplies an
    // owner so that the merge can run, yet it must not pass window or bar calls on to controls
    // that do not exist.
    EXPECT_EQ(label.controlCalls, 0);
    auto log = ReadLog("Organ.yproduct");
    EXPECT_EQ(U(log->GetAttributeText("PluginID")), "Organ");
    EXPECT_NE(log->FindSubItem(YString("Devices")), nullptr);
    EXPECT_EQ(log->FindSubItem(YString("YVellora")), nullptr);
}

TEST_F(ProductPackTest, UninstallThroughTheLogRemovesOnlyThatProductsDevices)
{
    const std::string prefix = "Program Files (x86)/share/Corvanta/";
    env.temp.Write(prefix + "OrganDevices/mine.dev", "user's own");
    // The same relative path as a device of the pack, in another product's folder: an
    // uninstallation that picked the wrong content folder would delete this file.
    env.temp.Write(prefix + "YVelloraInstruments/Sounds/pipe.dev", "other product");
    PackBuilder pack;
    pack.Root()->SetAttribute("PluginID", YVariant(YString("Organ")));
    YElement* devices = pack.Section("Devices");
    pack.AddFile(devices, "Sounds/pipe.dev", "pipe");
    pack.AddFile(devices, "top.dev", "top");
    const std::string path = pack.Write(env.temp, "dl/Organ.yproduct");
    SilentProgressControls display;
    Install(path, &display, "Organ");
    ASSERT_EQ(testsupport::ReadFileBytes(userData + "/OrganDevices/Sounds/pipe.dev"), "pipe");

    std::vector<std::unique_ptr<YElement>> logs;
    logs.push_back(ReadLog("Organ.yproduct"));
    // Marks the log for removal. The two lists run in parallel: the name at an index is the file
    // name of the log at that index.
    logs[0]->SetAttribute("uninstallflag", YVariant(int32_t(1)));
    YStringArray names;
    names.Add(Y("Organ.yproduct.xml"));
    manager->UninstallFlaggedItems(logs, names);

    EXPECT_EQ(U(manager->errorText), "");
    EXPECT_EQ(SnapshotTree(userData + "/OrganDevices"),
              (std::map<std::string, std::string>{{"mine.dev", "user's own"}}));
    // The log's PluginID directs the removal to the Organ folder, so the file of the same name
    // here survives.
    EXPECT_EQ(testsupport::ReadFileBytes(userData + "/YVelloraInstruments/Sounds/pipe.dev"), "other product");
    EXPECT_FALSE(fs::exists(userData + "/InstalledProducts/Organ.yproduct.xml"));
}

TEST_F(ProductPackTest, DamagedProductPresetFileFailsBeforeAnyExtraction)
{
    // The preset file is loaded and merged before the devices are extracted. When loading fails,
    // the exception ends the installation with no device written and no log saved.
    env.temp.Write("Program Files (x86)/share/Corvanta/YVellora.presets", "damaged, no element file");
    PackBuilder pack;
    pack.Section("Presets")->AddChild(YString("preset"))->SetAttribute("name", YVariant(YString("New")));
    pack.AddFile(pack.Section("Devices"), "lead.dev", "lead");
    const std::string path = pack.Write(env.temp, "dl/Strings.yproduct");

    EXPECT_FALSE(Failure(path).empty());
    EXPECT_EQ(testsupport::ReadFileBytes(userData + "/YVellora.presets"), "damaged, no element file");
    EXPECT_FALSE(fs::exists(userData + "/YVelloraInstruments/lead.dev"));
    EXPECT_FALSE(fs::exists(userData + "/InstalledProducts/Strings.yproduct.xml"));
}

TEST_F(ProductPackTest, RefusedPacksAndSettingsWriteNothing)
{
    const std::string outside = env.temp / "outside";
    fs::create_directories(outside);
    fs::create_directories(userData + "/OrganDevices");
    // A device stored as "Sub/f" would follow this link and land outside the content folder.
    fs::create_directory_symlink(outside, userData + "/OrganDevices/Sub");

    // Each pack has presets, devices and samples, so a refusal that came too late would leave
    // something behind in at least one place.
    auto makePack = [&](const char* id, const char* devicePath) {
        PackBuilder pack;
        pack.Root()->SetAttribute("PluginID", YVariant(YString::FromLatin1(id)));
        pack.Section("Presets")->AddChild(YString("preset"))->SetAttribute("name", YVariant(YString("P")));
        pack.AddFile(pack.Section("Devices"), devicePath, "d");
        pack.AddFile(pack.Section("Samples"), "s.wav", "s");
        return pack.Write(env.temp, std::string("dl/") + (*id ? id : "empty") + ".yproduct");
    };
    // The first pack passes the sample root check and fails on the link. The second fails on the
    // relative root, before its content folder would be created. The third has an id that is
    // present but empty, so the default product does not step in; its message shows two spaces
    // where the id would stand.
    struct Case {
        std::string pack;
        const char* sampleRoot;  // nullptr: the fixture's
        std::string error;
    } cases[] = {
        {makePack("Organ", "Sub/f"), nullptr,
         "The destination " + userData + "/OrganDevices/Sub/f passes through a symbolic link, nothing was written."},
        {makePack("Flute", "f.dev"), "rel/dir", "Sample root folder needs to be specified first."},
        {makePack("", "f.dev"), nullptr, "Invalid product id  in the pack."},
    };
    for (const Case& c : cases) {
        setting->Set(c.sampleRoot ? Y(c.sampleRoot) : Y(sampleRoot));
        // Taken after the setting is changed, because the setting's own file lies in the same tree
        // and would otherwise count as a difference.
        const auto before = SnapshotTree(env.temp.Path());
        EXPECT_EQ(Failure(c.pack), c.error);
        EXPECT_EQ(SnapshotTree(env.temp.Path()), before) << c.error;
    }
    // A relative root would resolve against the working folder, which the snapshot does not cover.
    EXPECT_FALSE(fs::exists("rel"));  // the working folder
}

TEST_F(ProductPackTest, SilentRunWithoutSampleRootFailsAtOnce)
{
    SilentRun = true;
    setting->Set(YString());
    PackBuilder pack;
    // The pack holds no samples and still fails, because the sample root is ensured for every pack
    // before the library is opened.
    pack.AddFile(pack.Section("Devices"), "lead.dev", "lead");
    const std::string path = pack.Write(env.temp, "dl/Strings.yproduct");
    LogCapture log;

    EXPECT_EQ(Failure(path), "Sample root folder needs to be specified first.");
    // In a silent run nobody can supply the folder, so the installation must not wait for one.
    EXPECT_EQ(sleeps, 0);
    EXPECT_FALSE(fs::exists(userData + "/YVelloraInstruments/lead.dev"));
    int shown = 0;
    // Compares whole lines and counts them: the information has to be logged exactly once, neither
    // dropped nor repeated.
    for (const std::string& line : log.Get())
        shown += line == "Dialog not shown in silent mode: " + U(SampleRootInformation);
    EXPECT_EQ(shown, 1);
}

}  // namespace
