/*
 * Runs the textured style hooks in a headless GUI over temporary data folders, checking where a
 * module's style comes from and how styles are shared, cloned, derived and reloaded. A test tags
 * the fixture package with a "which" attribute, puts it in the application resources or the styles
 * folder, and calls CreateStyle or StartGui. Reading the tag back from the loaded package shows
 * which source won. Hooks, special folders and application resources are process-wide, so what
 * SetUp changes TearDown has to undo, or one test would decide the next one's result.
 */
#include "styles/TexturedStyleBindings.h"

#include "controls/WindowTestSupport.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/testsupport/TextConversions.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "gui/GuiHooks.h"
#include "gui/WindowSystem.h"
#include "io/ApplicationResourceLibrary.h"
#include "io/YMemoryResourceLibrary.h"
#include "styles/TexturedStyleTestHelpers.h"
#include "styles/YTexturedStyles.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

namespace {

using styletest::TestPackage;
using testsupport::FromUtf8;

// At file scope because the log sink is a plain function, which cannot carry a test's state. The
// contents survive a test, so clear it before binding the sink.
std::vector<std::string> logLines;
void CollectLog(const YString& text)
{
    logLines.push_back(text.ToUTF8StdString());
}

// The count includes "." and "..", and the descriptor that opendir holds itself. These are the
// same in each call, so compare two results and do not read one as an absolute number. A folder
// that cannot be opened gives 0.
int32_t OpenDescriptors()
{
    int32_t count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr)
            ++count;
        closedir(dir);
    }
    return count;
}

// A GUI module on a headless system (no style yet), the font set, a machine-wide data folder
// whose "YTexturedStyles" is the styles folder, and the textured style hooks bound.
class TexturedStyleGuiTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        fonttest::FontSet::Get();
        // Read before the next line replaces the path, since TearDown restores it from here.
        savedMachineData = GetSpecialFolder(SpecialFolderData);
        GetSpecialFolderTable().SetPath(SpecialFolderData, FromUtf8(temp / "machine"));
        // An empty file is enough to make the styles folder exist while it still holds no style.
        temp.Write("machine/YTexturedStyles/.keep", "");
        fontlibrary::Start();
        BindTexturedStyles();
    }
    void TearDown() override
    {
        // The GUI goes first, while the resources and the font library are still up; the steps
        // after it undo SetUp in reverse order.
        StopGui();
        BindCreateStyle(nullptr);
        BindNewStyleFactory(nullptr);
        GetApplicationResources().Clear();
        fontlibrary::Stop();
        GetSpecialFolderTable().SetPath(SpecialFolderData, savedMachineData);
        WindowTest::TearDown();
    }

    // Writes the fixture package under this name, with "which" set to the same name so that
    // Which() tells the file that was loaded. The fixture keeps the new tag, so a built-in package
    // with a tag of its own has to be taken from fixture.Bytes() before this call or tagged again.
    void WriteStyle(const std::string& name)
    {
        fixture.root.SetAttribute("which", YString::FromLatin1(name.c_str()));
        temp.Write("machine/YTexturedStyles/" + name, fixture.Bytes());
    }
    // The application resource library holding "ystyle" with these bytes.
    void SetBuiltIn(const std::string& ystyle)
    {
        TestPackage library(TestPackage::Empty);
        library.AddResource("ystyle", ystyle, true);
        // Held in a member so that the bytes outlive the stream made over them and last until
        // TearDown has cleared the resources.
        builtInBlock = library.Bytes();
        YMemoryStream block(builtInBlock.data(), int64_t(builtInBlock.size()));
        GetApplicationResources().LoadFromMemory(block);
    }
    YTexturedStyles& ModuleStyle()
    {
        auto* style = dynamic_cast<YTexturedStyles*>(module->style);
        EXPECT_NE(style, nullptr);
        return *style;
    }
    std::string Which() { return ModuleStyle().GetPackage().GetAttributeText(YKey("which")).ToUTF8StdString(); }

    TestPackage fixture;
    std::string builtInBlock;
    YString savedMachineData;
};

TEST_F(TexturedStyleGuiTest, TheBuiltInStyleComesFirstWithTheGivenSettings)
{
    fixture.root.SetAttribute("which", "built-in");
    SetBuiltIn(fixture.Bytes());
    // A usable style in the folder as well, so the result shows precedence and not the lack of
    // another choice.
    WriteStyle("Zazi.ystyle");
    YElement settings;
    settings.SetAttribute("MainColor3", "00FF00");
    CreateStyle(*module, &settings);

    EXPECT_EQ(Which(), "built-in");
    EXPECT_TRUE(ModuleStyle().IsPackageFixed());
    // "00FF00" is read as RRGGBB and gets a full alpha byte on top: 0xFF00FF00. It arrives here
    // because CreateBuiltInStyle merges the settings into the package before it reads the
    // definition.
    EXPECT_EQ(ModuleStyle().resources.configuredMainColors[3], 0xFF00FF00u);
    EXPECT_EQ(ModuleStyle().ownerModule, module.get());
    EXPECT_EQ(module->style->useCount.load(), 1);
    ASSERT_EQ(GetGuiObject()->GetSharedStyles().size(), 1u);
}

TEST_F(TexturedStyleGuiTest, ABrokenBuiltInStyleFallsBackToTheStoredSettingsAndTheFolder)
{
    // The resource exists but cannot be loaded, so CreateBuiltInStyle catches the exception and
    // returns false, and CreateStyle goes on to the stored settings.
    SetBuiltIn("not a package");
    WriteStyle("Zazi.ystyle");
    WriteStyle("Dark.ystyle18");
    temp.Write("user/StyleSettingsV13.cfg", "<?xml version=\"1.0\"?>\n<StyleConfiguration Style=\"Dark\"/>\n");
    // Set beforehand so that the false expected below must come from CreateStyle, which clears it
    // once the settings file has led to a style.
    module->writeMissingStyleSettings = true;
    CreateStyle(*module, nullptr);
    EXPECT_EQ(Which(), "Dark.ystyle18");
    EXPECT_GE(module->styleSettingsSource, 0);
    EXPECT_FALSE(module->writeMissingStyleSettings);
    ASSERT_EQ(GetGuiObject()->GetSharedStyles().size(), 1u) << "the built-in attempt left nothing listed";

    // A module that has its style loads it again from the stored settings.
    temp.Write("user/StyleSettingsV13.cfg", "<?xml version=\"1.0\"?>\n<StyleConfiguration Style=\"Zazi\"/>\n");
    // With module.style set, CreateStyle takes the ReloadStyle path: detach, read the settings
    // file again, load, read the definition. The built-in package is not tried on this path.
    CreateStyle(*module, nullptr);
    EXPECT_EQ(Which(), "Zazi.ystyle");
    // The style's name has no extension, while the "which" tag holds the whole file name.
    EXPECT_EQ(ModuleStyle().styleName.ToUTF8StdString(), "Zazi");
}

// The general settings file standing in for the module's own takes the given settings over it.
TEST_F(TexturedStyleGuiTest, TheGivenSettingsMergeIntoTheGeneralFile)
{
    WriteStyle("Zazi.ystyle");
    WriteStyle("Dark.ystyle");
    temp.Write("user/StyleSettingsV13.cfg",
               "<?xml version=\"1.0\"?>\n<StyleConfiguration Style=\"Dark\" MainColor3=\"FF0000\"/>\n");
    // This makes LoadStyleSettings report that the general file stood in for the module's own,
    // which is the condition for merging. Without it CreateStyle would leave the given settings
    // out.
    module->executableBaseName = YString("Mod");  // its own file would be user/Mod/StyleSettingsV13.cfg
    YElement settings;
    settings.SetAttribute("MainColor3", "00FF00");
    CreateStyle(*module, &settings);
    EXPECT_EQ(Which(), "Dark.ystyle");
    // The given green replaces the file's red FF0000. The style stays Dark because the given
    // settings have no Style attribute to replace it.
    EXPECT_EQ(ModuleStyle().resources.configuredMainColors[3], 0xFF00FF00u);
    EXPECT_EQ(module->styleSettingsSource, 0);
}

TEST_F(TexturedStyleGuiTest, WithoutASettingsFileTheGivenSettingsChoose)
{
    WriteStyle("Zazi.ystyle");
    WriteStyle("Dark.ystyle");
    YElement settings;
    settings.SetAttribute("Style", "Dark");
    CreateStyle(*module, &settings);
    EXPECT_EQ(Which(), "Dark.ystyle");
    // Reading the settings failed, so CreateStyle recorded -1 and made its second attempt with the
    // given settings alone.
    EXPECT_EQ(module->styleSettingsSource, -1);
}

TEST_F(TexturedStyleGuiTest, WithoutAnyStyleTheGuiCannotStart)
{
    logLines.clear();
    BindLogSink(CollectLog);
    YElement settings;
    // EXPECT_THROW checks the type of the exception but not its text. The inner handler therefore
    // compares the message and throws again, as the outer check would otherwise see no exception.
    EXPECT_THROW(
        {
            try {
                CreateStyle(*module, &settings);
            } catch (const YException& e) {
                EXPECT_EQ(e.message.ToUTF8StdString(),
                          "No style couldn't be created. Ensure you have any fonts installed in your operating "
                          "system. Consider reinstalling the software and/or operating system.");
                throw;
            }
        },
        YException);
    BindLogSink(nullptr);
    EXPECT_EQ(module->style, nullptr);
    EXPECT_TRUE(GetGuiObject()->GetSharedStyles().empty());
    // One line although two attempts failed: the first failure leads silently to the second, and
    // the second one's cause is logged.
    EXPECT_EQ(logLines, std::vector<std::string>{"No style could be loaded: No styles are available. Please reinstall "
                                                 "the software."});
}

// The styles folder of a style with a module: the machine-wide one, made when missing; the
// per-user one when the machine-wide one cannot be made; the program's folder when neither can.
TEST_F(TexturedStyleGuiTest, TheStylesFolderIsMadeInTheFirstDataFolderThatTakesIt)
{
    // No folder can be made beneath an ordinary file, so "blocked/data" fails whatever rights the
    // test runs with.
    temp.Write("blocked", "a file where a folder would go");
    temp.Write("bin/CorvantaManager", "");
    module->executablePath = FromUtf8(temp / "bin/CorvantaManager");
    const std::string blocked = temp / "blocked/data";
    const struct {
        const char* title;
        std::string machine, user, expected;
    } cases[] = {
        {"machine-wide", temp / "fresh-machine", temp / "user", temp / "fresh-machine/YTexturedStyles"},
        {"per-user", blocked, temp / "fresh-user", temp / "fresh-user/YTexturedStyles"},
        {"program folder", blocked, blocked, temp / "bin"},
    };
    for (const auto& c : cases) {
        GetSpecialFolderTable().SetPath(SpecialFolderData, FromUtf8(c.machine));
        GetSpecialFolderTable().SetPath(SpecialFolderUserData, FromUtf8(c.user));
        YTexturedStyles style;
        style.ownerModule = module.get();
        EXPECT_EQ(style.GetStylesFolder().ToUTF8StdString(), c.expected) << c.title;
        EXPECT_TRUE(YFile::FolderExists(FromUtf8(c.expected))) << c.title;
        // An explicit folder is returned as given, ahead of the search through the data folders.
        style.stylesFolder = YString("/explicit");
        EXPECT_EQ(style.GetStylesFolder().ToUTF8StdString(), "/explicit") << c.title;
    }
    // SetUp saved the machine-wide path but not this one, so the test puts the per-user path back
    // itself.
    GetSpecialFolderTable().SetPath(SpecialFolderUserData, FromUtf8(temp / "user"));
}

std::vector<std::string> shownBoxes;
void RecordBox(const YString& text)
{
    shownBoxes.push_back(text.ToUTF8StdString());
}

// The GUI start with the hook bound and no style anywhere: the user is told why.
TEST_F(TexturedStyleGuiTest, TheGuiStartShowsWhyNoStyleCouldBeMade)
{
    // The fixture already runs a GUI, which has to stop before StartGui can go through the style
    // hook afresh.
    StopGui();
    shownBoxes.clear();
    BindFatalMessageBox(&RecordBox);
    EXPECT_THROW(StartGui(96.0), YException);
    BindFatalMessageBox(nullptr);
    // The box shows the exception's message behind a prefix, and StartGui still throws to its
    // caller.
    EXPECT_EQ(shownBoxes,
              std::vector<std::string>{"Could not initialize the GUI subsystem.\n\nError: No style couldn't "
                                       "be created. Ensure you have any fonts installed in your operating "
                                       "system. Consider reinstalling the software and/or operating "
                                       "system."});
    EXPECT_EQ(module->style, nullptr);
}

TEST_F(TexturedStyleGuiTest, ACorruptPackageLoadedOverAndOverLeavesNoDescriptorOpen)
{
    WriteStyle("Zazi.ystyle");
    temp.Write("machine/YTexturedStyles/Broken.ystyle18", "\x00\x00\x00\x00\xff\xff\xff\x7f broken");
    YTexturedStyles style;
    YElement settings;
    settings.SetAttribute("Style", "Broken");
    // Taken after the setup, so descriptors already open by then do not count as leaks.
    const int32_t before = OpenDescriptors();
    // Each load opens the broken file and Zazi's: one descriptor kept would show at once.
    for (int32_t i = 0; i < 300; ++i)
        style.Load(settings);
    EXPECT_EQ(OpenDescriptors(), before);
    // The settings ask for "Broken", yet the load ends with the other package in the folder.
    EXPECT_EQ(style.styleName.ToUTF8StdString(), "Zazi");
}

TEST_F(TexturedStyleGuiTest, DerivedStylesServeOtherDisplayScalesAndAreShared)
{
    // From the folder (the derived style loads its own package) and built in (it shares the
    // fixed package, which stays with the style that owns it).
    for (bool builtIn : {false, true}) {
        SCOPED_TRACE(builtIn ? "built-in" : "folder");
        // The GUI start gives the module its style through the bound hook.
        StopGui();
        // The folder pass runs first on purpose: once the resource is set, CreateStyle prefers it
        // to the folder.
        if (builtIn)
            SetBuiltIn(fixture.Bytes());
        else
            WriteStyle("Zazi.ystyle");
        StartGui(96.0);
        YTexturedStyles& style = ModuleStyle();
        EXPECT_EQ(style.IsPackageFixed(), builtIn);
        EXPECT_EQ(style.scale, 1.0);
        auto near = NewWindow("near", {200, 100});
        EXPECT_EQ(style.GetScaledStyle(near.get()), &style);

        // The same style on a display of 1.5 (its module gone: a style outlives a display change).
        GuiStyle* kept = module->style;
        // An extra use, so that the restart does not free the style when the module lets go of it.
        // The references below depend on it, and the test deletes the style itself at the end.
        ++kept->useCount;
        near.reset();
        RestartGui(144.0);
        // 144 / 96 = 1.5.
        EXPECT_EQ(GetGuiObject()->GetBaseScale(), 1.5);
        style.ownerModule = nullptr;
        auto first = NewWindow("first", {200, 100});
        auto second = NewWindow("second", {200, 100});
        YStyles* derived = style.GetScaledStyle(first.get());
        ASSERT_NE(derived, &style);
        // The second window has the same scale, so it gets the derived style already made and the
        // list stays at one entry.
        EXPECT_EQ(style.GetScaledStyle(second.get()), derived);
        EXPECT_EQ(style.derivedStyles.size(), 1u);
        EXPECT_EQ(derived->GetScale(), 1.5);
        // 8 * 1.5 = 12.
        EXPECT_EQ(derived->ScaleX(8), 12);
        // Compares two truth values: the package addresses must be equal for the built-in style
        // and different for the folder style.
        EXPECT_EQ(&style.derivedStyles[0]->GetPackage() == &style.GetPackage(), builtIn);
        // "Resize" is changed for a while as a derived style is made, in the fixed package itself
        // or in the stored settings, depending on where the style came from.
        YElement& resized = builtIn ? static_cast<YElement&>(style.GetPackage()) : style.storedSettings;
        EXPECT_EQ(resized.GetRequiredAttribute(YKey("Resize")).ToDouble(), 1.0) << "Resize is put back";

        // Read again for an explicit scale: the derived styles stay; the metric scale is the
        // module's times Resize and the size factor. Without one the derived styles go and the
        // style takes the module's scale.
        style.explicitScale = 1.0;
        style.sizeFactor = 2.0;
        style.ReadDefinition(nullptr);
        EXPECT_EQ(style.scale, 1.0);
        EXPECT_EQ(style.derivedStyles.size(), 1u);
        // 1.5 (module) * 1.0 (Resize) * 2.0 (size factor) = 3.0; the explicit scale of 1.0 does
        // not enter.
        EXPECT_DOUBLE_EQ(style.GetMetricScale(), 3.0);
        // Zero means no explicit scale.
        style.explicitScale = 0.0;
        style.sizeFactor = 1.0;
        style.ReadDefinition(nullptr);
        EXPECT_EQ(style.scale, 1.5);
        EXPECT_TRUE(style.derivedStyles.empty());
        EXPECT_EQ(style.GetScaledStyle(first.get()), &style) << "the style is now of the window's scale";
        if (builtIn) {
            // A new package takes the derived styles along: they would share the freed one.
            style.SetPackage(fixture.Build());
            EXPECT_TRUE(style.derivedStyles.empty());
        }
        // The windows go before the style that served them.
        first.reset();
        second.reset();
        delete kept;
    }
}

// A derived style that cannot be made (its package is gone from the folder) leaves the style
// answering for itself, with "Resize" put back.
TEST_F(TexturedStyleGuiTest, ADerivedStyleThatFailsLeavesTheStyleItself)
{
    StopGui();
    WriteStyle("Zazi.ystyle");
    StartGui(96.0);
    YTexturedStyles& style = ModuleStyle();
    GuiStyle* kept = module->style;
    ++kept->useCount;
    RestartGui(144.0);
    style.ownerModule = nullptr;
    // The style has read its package already and keeps working. Deriving one for scale 1.5 needs
    // the file again, and that is what fails.
    YFile::Delete(FromUtf8(temp / "machine/YTexturedStyles/Zazi.ystyle"));
    auto window = NewWindow("window", {200, 100});
    EXPECT_EQ(style.GetScaledStyle(window.get()), &style);
    EXPECT_TRUE(style.derivedStyles.empty());
    EXPECT_EQ(style.storedSettings.GetRequiredAttribute(YKey("Resize")).ToDouble(), 1.0);
    window.reset();
    delete kept;
}

TEST_F(TexturedStyleGuiTest, DetachingAStyleOfTwoUsersGivesAnEqualClone)
{
    WriteStyle("Zazi.ystyle");
    YElement settings;
    settings.SetAttribute("Style", "Zazi");
    CreateStyle(*module, &settings);
    GuiStyle* style = module->style;
    EXPECT_EQ(GetGuiObject()->DetachSharedStyle(style), style) << "one user";
    // Stands for a second user, which makes DetachSharedStyle clone instead of returning the same
    // style.
    ++style->useCount;
    GuiStyle* clone = GetGuiObject()->DetachSharedStyle(style);
    ASSERT_NE(clone, style);
    YElement stored;
    style->StoreSettings(stored);
    EXPECT_TRUE(clone->MatchesSettings(stored));
    // The module still points to the original, so the clone has no other owner to release it.
    GetGuiObject()->ReleaseStyle(clone);
}

TEST_F(TexturedStyleGuiTest, ReadingWithoutAPackageLoadsTheBuiltInStyleElseTheFolder)
{
    WriteStyle("Zazi.ystyle");
    for (bool builtIn : {true, false}) {
        SCOPED_TRACE(builtIn ? "built-in" : "folder");
        if (builtIn) {
            fixture.root.SetAttribute("which", "built-in");
            SetBuiltIn(fixture.Bytes());
        } else {
            // The built-in resource would win again if it stayed.
            GetApplicationResources().Clear();
        }
        YTexturedStyles style;
        style.ReadDefinition(module.get());
        EXPECT_EQ(style.GetPackage().GetAttributeText(YKey("which")).ToUTF8StdString(),
                  builtIn ? "built-in" : "Zazi.ystyle");
        // Unlike the package that CreateStyle hands over through SetPackage, one that
        // ReadDefinition fetched itself is not fixed, even when it came from the built-in
        // resource.
        EXPECT_FALSE(style.IsPackageFixed());
        EXPECT_EQ(style.ownerModule, module.get());
    }
}

TEST_F(TexturedStyleGuiTest, TheSharedListMakesTexturedStyles)
{
    WriteStyle("Zazi.ystyle");
    YElement settings;
    settings.SetAttribute("Style", "zazi");
    GuiStyle* style = GetGuiObject()->GetSharedStyle(module.get(), settings);
    EXPECT_NE(dynamic_cast<YTexturedStyles*>(style), nullptr);
    EXPECT_EQ(GetGuiObject()->GetSharedStyle(module.get(), settings), style) << "equal settings share it";
    GetGuiObject()->ReleaseStyle(style);
    // Each GetSharedStyle call above added a use, so two calls need two releases.
    GetGuiObject()->ReleaseStyle(style);
}

}  // namespace
