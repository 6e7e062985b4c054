/*
 * Checks the pure calculations of thread counts and timer intervals, then the round trip between
 * the globals and a "GPU.xml" in a temporary folder. The file tests write attributes or raw bytes,
 * call the load or save function, and compare the globals or the file read back. The globals are
 * shared by the whole process, so tests set the values they depend on before they act.
 */
#include "gui/GuiSettings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/ProcessorInfo.h"
#include "core/Upward.h"
#include "core/YEvent.h"
#include "core/YException.h"
#include "gui/GuiTestSupport.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace {

// Every attribute of the root as name -> text, in a sorted map for comparison.
std::map<std::string, std::string> Attributes(const YElement& root)
{
    std::map<std::string, std::string> result;
    // Should a name occur twice, the later node's text replaces the earlier one.
    for (AttributeNode* node = root.firstAttribute; node != nullptr; node = node->nextNode)
        result[node->key.GetNameString().ToUTF8StdString()] = node->value.ToText().ToUTF8StdString();
    return result;
}

}  // namespace

// The cases sit on both sides of each threshold: 4 and 5 processors for loading, 6 and 7 for
// realtime. A count of 0 checks that the floors hold.
TEST(GuiSettingsDefaultsTest, ThreadCountsFollowTheProcessorCount)
{
    struct Case {
        int32_t processors, parallel, realtime;
    };
    for (const Case& c :
         {Case{0, 2, 4}, Case{4, 2, 4}, Case{5, 3, 4}, Case{6, 4, 4}, Case{7, 5, 5}, Case{16, 14, 14}}) {
        EXPECT_EQ(DefaultParallelLoadingThreads(c.processors), c.parallel) << c.processors;
        EXPECT_EQ(DefaultRealtimeThreads(c.processors), c.realtime) << c.processors;
    }
}

// 60 shows the rounding down (1000 / 60 gives 16), 0 and -3 the fallback to 40 per second, and
// 5000 the lower limit of 1 ms.
TEST(GuiSettingsDefaultsTest, EventTimerIntervalKeepsTicking)
{
    struct Case {
        int32_t fps, interval;
    };
    for (const Case& c : {Case{40, 25}, Case{60, 16}, Case{1, 1000}, Case{0, 25}, Case{-3, 25}, Case{5000, 1}})
        EXPECT_EQ(EventTimerInterval(c.fps), c.interval) << c.fps;
}

TEST_F(GuiSettingsTest, StartValuesDifferFromTheFileDefaultsWhereTheyShould)
{
    EXPECT_EQ(SampleMaxMemory.load(), 10000);
    EXPECT_TRUE(GetSampleRootFolder().IsEmpty());
    EXPECT_EQ(GetDefaultSampleRoot().ToUTF8StdString(), temp / "opt/Samples");
    // Holds where QueryNativeMachine returns false, as DefaultGpuSwitch then gives 1.
    EXPECT_EQ(GpuEnabled.load(), 1);
    EXPECT_EQ(PianoKeyTable[1].first, 19);
    EXPECT_EQ(PianoKeyTable[1].black, 1);
    EXPECT_EQ(PianoKeyTable[11].second, 110);
    EXPECT_EQ(PianoKeyTable[11].black, 0);
    // Changed after the binding, so the query passes only if it reads the global at the time of
    // the call.
    UsePerformanceCores = false;
    EXPECT_FALSE(GetUsePerformanceCores());
}

TEST_F(GuiSettingsTest, FirstSaveWithoutAFileWritesOnlyWhatDiffersFromTheDefaults)
{
    SaveGpuSettingsFile();
    YElement root;
    ReadGpuFile(root);
    EXPECT_EQ(root.name.ToUTF8StdString(), "GPU");
    // Both entries are start values that differ from their file defaults: 10000 against 4000, and
    // an empty root against the "Samples" folder.
    std::map<std::string, std::string> expected = {{"SampleMaxMemory", "10000"}, {"SampleRoot", ""}};
    // The thread counts start at 4 while their defaults follow the machine. With 6 processors both
    // defaults are 4 and neither is written; with 4 only the loading count is, as its default is
    // 2; with 16 both are.
    const int32_t processors = GetLogicalProcessorCount();
    if (DefaultParallelLoadingThreads(processors) != 4)
        expected["ParallelLoadingThreads"] = "4";
    if (DefaultRealtimeThreads(processors) != 4)
        expected["RealtimeThreads"] = "4";
    EXPECT_EQ(Attributes(root), expected);
}

TEST_F(GuiSettingsTest, AFileWithOnlyFpsGivesDefaultsForEverythingElse)
{
    WriteGpuFile("FPS=\"60\"");
    EXPECT_TRUE(LoadGpuSettingsFile());
    EXPECT_EQ(EventsPerSecond.load(), 60);
    EXPECT_EQ(EventTimerInterval(EventsPerSecond.load()), 16);
    // The start value 10000 must give way to the file default although the file does not mention
    // the setting.
    EXPECT_EQ(SampleMaxMemory.load(), 4000);
    EXPECT_EQ(ParallelLoadingThreads.load(), DefaultParallelLoadingThreads(GetLogicalProcessorCount()));
    EXPECT_TRUE(HighDpiAware.load());
    EXPECT_FALSE(TabletMode.load());
    // The default root is accepted without its folder having to exist, since it is itself the
    // replacement for a missing one.
    EXPECT_EQ(GetSampleRootFolder(), GetDefaultSampleRoot());
    EXPECT_EQ(DocumentationMode.load(), 0);
}

// A file of this program under another root name is read, and saved back under "GPU" with its
// values.
TEST_F(GuiSettingsTest, AFileUnderAnotherRootNameIsStillRead)
{
    // One known attribute is enough to make the file count as this program's. The lower-case "fps"
    // shows that names match regardless of case, and "Custom" stands for an attribute the tables
    // do not know.
    temp.Write("user/GPU.xml", "<?xml version=\"1.0\"?>\n<Renamed fps=\"60\" Custom=\"x\"/>\n");
    EXPECT_TRUE(LoadGpuSettingsFile());
    EXPECT_EQ(EventsPerSecond.load(), 60);
    SaveGpuSettingsFile();
    YElement root;
    ReadGpuFile(root);
    EXPECT_EQ(root.name.ToUTF8StdString(), "GPU");
    EXPECT_EQ(AttributeText(root, "FPS"), "60");
    EXPECT_EQ(AttributeText(root, "Custom"), "x");
}

TEST_F(GuiSettingsTest, ValuesAndDeveloperSwitchesAreRead)
{
    // "HDPI" is given against its default of 1, so the test can tell a value read from a default
    // filled in. "ToolbarAlways" is left out and must come back false.
    WriteGpuFile("Enable=\"2\" HDPI=\"0\" DisableYBX=\"1\" TabletMode=\"1\" SampleMaxMemory=\"abc\" "
                 "Doc=\"3\" CompatibilityCheck=\"256\" SecretFeatures=\"257\" TestFeatures=\"1\"");
    EXPECT_TRUE(LoadGpuSettingsFile());
    EXPECT_EQ(GpuEnabled.load(), 2);
    EXPECT_FALSE(HighDpiAware.load());
    EXPECT_TRUE(YElement::disableYBX.load());
    EXPECT_TRUE(TabletMode.load());
    EXPECT_EQ(SampleMaxMemory.load(), 0);  // a text that is no number reads as 0
    EXPECT_EQ(DocumentationMode.load(), 3);
    EXPECT_FALSE(CompatibilityCheck.load());  // only the lowest byte counts
    EXPECT_TRUE(SecretFeatures.load());
    EXPECT_TRUE(TestFeatures.load());
    EXPECT_FALSE(ToolbarAlways.load());
}

TEST_F(GuiSettingsTest, SampleRootIsNormalisedAndAMissingFolderGivesTheDefault)
{
    std::filesystem::create_directories(temp / "samples");
    // Depends on the working folder of the test run, so the expected text is built from that
    // folder too.
    const std::string relative = std::filesystem::relative(temp / "samples", std::filesystem::current_path()).string();
    struct Case {
        std::string attribute;
        std::string expected;
    };
    const Case cases[] = {
        {"SampleRoot=\"" + temp / "samples" + "\"", temp / "samples"},
        // made absolute against the working folder ('..' components stay)
        {"SampleRoot=\"" + relative + "\"", std::filesystem::current_path().string() + "/" + relative},
        {"SampleRoot=\"\"", ""},
        {"SampleRoot=\"" + temp / "missing" + "\"", temp / "opt/Samples"},
        {"", temp / "opt/Samples"},
    };
    for (const Case& c : cases) {
        WriteGpuFile(c.attribute);
        // Stops at once on a failed load, as the root compared next would be the one put back from
        // the snapshot.
        ASSERT_TRUE(LoadGpuSettingsFile());
        EXPECT_EQ(GetSampleRootFolder().ToUTF8StdString(), c.expected) << c.attribute;
    }
}

// Broken text, an empty file and a well-formed tree with a foreign root and no known attribute
// must all fail alike.
TEST_F(GuiSettingsTest, UnreadableFileChangesNothing)
{
    for (const std::string& content : {std::string("not xml at all <<<"), std::string(),
                                       std::string("<?xml version=\"1.0\"?><Unrelated a=\"1\"><x/></Unrelated>")}) {
        InitGuiGlobals();
        SetSampleRootFolder(GuiText("/kept"));
        // A value other than 0 makes the reset visible: the settings go back to what they were,
        // but this switch must drop to 0.
        DocumentationMode = 5;
        temp.Write("user/GPU.xml", content);
        EXPECT_FALSE(LoadGpuSettingsFile());
        EXPECT_EQ(SampleMaxMemory.load(), 10000);
        EXPECT_EQ(GetSampleRootFolder().ToUTF8StdString(), "/kept");
        EXPECT_EQ(DocumentationMode.load(), 0);
    }
    // A missing file takes the same path as a damaged one.
    std::filesystem::remove(GpuFile());
    EXPECT_FALSE(LoadGpuSettingsFile());
    EXPECT_EQ(SampleMaxMemory.load(), 10000);
}

TEST_F(GuiSettingsTest, SaveKeepsUnknownAttributesAndSwitchesAndDropsDefaults)
{
    WriteGpuFile("Doc=\"1\" SecretFeatures=\"1\" Custom=\"x\" HDPI=\"0\" FPS=\"60\" TabletMode=\"1\"");
    ASSERT_TRUE(LoadGpuSettingsFile());
    EventsPerSecond = 40;  // back to the default: the attribute goes
    // Equal to the file default, not to the start value, so no attribute may remain.
    SampleMaxMemory = 4000;
    SetSampleRootFolder(GetDefaultSampleRoot());
    SaveGpuSettingsFile();
    YElement root;
    ReadGpuFile(root);
    const std::map<std::string, std::string> attributes = Attributes(root);
    // The switches and "Custom" come through because the save starts from the existing file's
    // tree.
    EXPECT_EQ(attributes.at("Doc"), "1");
    EXPECT_EQ(attributes.at("SecretFeatures"), "1");
    EXPECT_EQ(attributes.at("Custom"), "x");
    EXPECT_EQ(attributes.at("HDPI"), "0");
    EXPECT_EQ(attributes.at("TabletMode"), "1");
    EXPECT_EQ(attributes.count("FPS"), 0u);
    EXPECT_EQ(attributes.count("SampleMaxMemory"), 0u);
    EXPECT_EQ(attributes.count("SampleRoot"), 0u);
}

TEST_F(GuiSettingsTest, GpuSwitchForTheFileReplacesTheRunningOne)
{
    struct Case {
        int32_t running;
        std::optional<int32_t> forFile;
        const char* stored;  // empty: no attribute
    };
    // In the first case the given 1 equals the default, so nothing is stored although the program
    // runs with 0. In the third nothing is given and the running 0 is stored. Each round saves
    // over the file of the round before, so an old "Enable" must be replaced too.
    for (const Case& c : {Case{0, 1, ""}, Case{1, 0, "0"}, Case{0, std::nullopt, "0"}, Case{2, 2, "2"}}) {
        GpuEnabled = c.running;
        SaveGpuSettingsFile(c.forFile);
        YElement root;
        ReadGpuFile(root);
        EXPECT_EQ(AttributeText(root, "Enable"), c.stored) << c.running;
        // The value meant for the file must not leak into the running switch.
        EXPECT_EQ(GpuEnabled.load(), c.running);
    }
}

// A file that cannot be read is never written over: the save keeps it as
// "GPU.xml.unreadable-<time>" with its bytes, logs that, and writes a fresh file. (A folder in
// its place makes the save fail: SaveFailureIsThrown and the start-up reset's tests.)
TEST_F(GuiSettingsTest, SaveSetsAnUnreadableFileAside)
{
    // Static because the lambda below captures nothing and can reach only a variable with static
    // storage.
    static std::vector<std::string> logged;
    BindLogSink([](const YString& text) { logged.push_back(text.ToUTF8StdString()); });
    const struct {
        const char* name;
        // A std::string with a given length, as the random bytes include a zero at which a C
        // string would end.
        std::string bytes;
        bool unreadable;
    } cases[] = {{"cut in half", "<?xml version=\"1.0\"?>\n<GPU FPS=\"6", false},
                 {"random bytes", std::string("\x91\x02garbage\xff\0", 12), false},
                 {"empty", "", false},
                 {"another program's file", "<?xml version=\"1.0\"?><Unrelated a=\"1\"><x/></Unrelated>", false},
                 {"no read permission", "<?xml version=\"1.0\"?>\n<GPU FPS=\"61\"/>\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.unreadable && geteuid() == 0)
            continue;  // root reads it all the same
        logged.clear();
        // Clears away the file set aside in the previous round, so that exactly one is expected
        // below.
        std::filesystem::remove_all(temp.Path() + "/user");
        temp.Write("user/GPU.xml", c.bytes);
        if (c.unreadable)
            std::filesystem::permissions(GpuFile(), std::filesystem::perms::none);
        // Differs from the default of 40, so the fresh file is certain to hold an "FPS" attribute
        // to check.
        EventsPerSecond = 60;
        SaveGpuSettingsFile();
        YElement root;
        ReadGpuFile(root);
        EXPECT_EQ(AttributeText(root, "FPS"), "60");
        EXPECT_EQ(root.name.ToUTF8StdString(), "GPU");
        // Neither the attribute nor the child of the foreign tree may reach the new file, which is
        // why the save clears the tree after a failed load.
        EXPECT_FALSE(root.HasAttribute("a"));
        EXPECT_FALSE(root.HasChildren());
        std::vector<std::string> aside;
        for (const auto& entry : std::filesystem::directory_iterator(temp.Path() + "/user"))
            if (entry.path().filename().string().rfind("GPU.xml.unreadable-", 0) == 0)
                aside.push_back(entry.path().string());
        ASSERT_EQ(aside.size(), 1u);
        // Renaming keeps the permissions, so the file that had none must be made readable before
        // its bytes can be compared.
        std::filesystem::permissions(aside[0], std::filesystem::perms::owner_read);
        EXPECT_EQ(testsupport::ReadFileBytes(aside[0]), c.bytes);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0],
                  "Settings file \"" + GpuFile() + "\" could not be read and was kept as \"" + aside[0] + "\".");
    }
    // The sink is process-wide, so it is unbound before later tests log anything.
    BindLogSink(nullptr);
}

TEST_F(GuiSettingsTest, SaveFailureIsThrown)
{
    // A regular file named "user" keeps the settings folder from being created, so the save cannot
    // write its file.
    temp.Write("user", "a file where the folder should be");
    EXPECT_THROW(SaveGpuSettingsFile(), YException);
}

TEST_F(GuiSettingsTest, SampleRootIsStoredAbsolute)
{
    // The folder need not exist, because writing makes the root absolute without looking for it.
    SetSampleRootFolder(GuiText("relative/samples"));
    SaveGpuSettingsFile();
    YElement root;
    ReadGpuFile(root);
    const std::string expected = std::filesystem::current_path().string() + "/relative/samples";
    EXPECT_EQ(AttributeText(root, "SampleRoot"), expected);
    // The save changes the global as well as the file, so both must hold the same absolute path.
    EXPECT_EQ(GetSampleRootFolder().ToUTF8StdString(), expected);
}
