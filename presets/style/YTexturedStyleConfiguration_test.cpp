/*
 * Checks the rounding of size factors, then drives the configuration window on a headless system
 * with real style packages in a temporary folder. The fixture starts a module style, opens the
 * window through the factory and imitates the user with helpers that change a control, send its
 * event and pump the queue. The tests then compare three things that must agree: the window's
 * members, the values in the style and the package that was loaded, told apart by a "which"
 * attribute. Cancel, loaded schemes and missing names are covered, and one test compares
 * screenshots of another window.
 */
#include "presets/style/YTexturedStyleConfiguration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "controls/RoutingTestHelpers.h"
#include "controls/WindowTestSupport.h"
#include "controls/YControlAttachment.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YPanel.h"
#include "controls/standard/YSelector.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "gui/WindowSystem.h"
#include "io/ApplicationResourceLibrary.h"
#include "presets/PresetBar.h"
#include "presets/PresetBindings.h"
#include "presets/PresetTestHelpers.h"
#include "styles/BuiltInStyleTestHelpers.h"
#include "styles/StyleConfigurationFactory.h"
#include "styles/TexturedStyleTestHelpers.h"
#include "styles/YTexturedStyles.h"
#include "text/Colours.h"
#include "windows/editors/YColorSelectButton.h"

namespace {

using presettest::Utf8;

TEST(StyleSizeItemTest, TheSmallestSizeNotBelowTheFactorAndOneHundredAboveTheLargest)
{
    // The cases sit on the edges: 0.604 rounds to 60 and stays at 60%, 0.605 rounds to 61 and
    // moves up to 70%, 3.004 rounds to 300 and still fits, and 3.2 is past the table and falls
    // back to 100%.
    struct Case {
        double factor;
        const char* text;
    } cases[] = {
        {1.1, "120%"},
        {0.5, "60%"},
        {3.2, "100%"},
        {0.6, "60%"},
        {0.605, "70%"},
        {0.604, "60%"},
        {1.0, "100%"},
        {1.01, "120%"},
        {2.5, "250%"},
        {3.0, "300%"},
        {3.004, "300%"},
        {-1.0, "60%"},
        {0.0, "60%"},
        {std::numeric_limits<double>::quiet_NaN(), "100%"},
        {std::numeric_limits<double>::infinity(), "100%"},
    };
    // The window's own texts are private to its source file, so this copy ties the item numbers to
    // readable sizes and fails if the percents are reordered.
    const char* const texts[StyleSizeCount] = {"60%",  "70%",  "80%",  "90%",  "100%", "120%",
                                               "140%", "160%", "180%", "200%", "250%", "300%"};
    for (const Case& c : cases)
        EXPECT_STREQ(texts[StyleSizeItem(c.factor)], c.text) << c.factor;
}

// A GUI module on a headless system whose style is a textured style of a styles folder (test
// packages named by their "which" attribute), or the built-in package handed in as the program's
// start-up does; preset files in a temporary home; BindPresets made.
class StyleConfigurationTest : public WindowTest {
protected:
    // The preset home is entered before BindPresets and before any window opens, so scheme files
    // are looked for and written in the temporary folder.
    void SetUp() override
    {
        WindowTest::SetUp();
        presettest::EnterPresetHome(temp);
        fonttest::FontSet::Get();
        fontlibrary::Start();
        BindPresets();
    }
    void TearDown() override
    {
        // Windows go first, while the module, the style and the preset hooks they use still exist.
        // The rest is then taken down roughly in reverse of SetUp.
        windows.clear();
        presettest::UnbindPresetHooks();
        StopGui();
        GetApplicationResources().Clear();
        fontlibrary::Stop();
        presettest::LeavePresetHome();
        WindowTest::TearDown();
    }

    // Writes one package file per name into the current stylesFolder. The package object is shared
    // between calls, so an attribute set on its root stays in the packages written later but not
    // in the earlier ones.
    void WritePackages(const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            package.root.SetAttribute("which", YString::FromLatin1(name.c_str()));
            temp.Write(stylesFolder + "/" + name + ".ystyle18", package.Bytes());
        }
    }
    // The module's style, loaded from the styles folder with the settings.
    YTexturedStyles& StartFolderStyle(YElement& settings)
    {
        YTexturedStyles& style = AdoptStyle();
        // The folder has to be known before Load, which finds the package there by the "Style"
        // name in the settings.
        style.stylesFolder = PathFromSystemBytes(temp / stylesFolder);
        style.Load(settings);
        style.ReadDefinition(module.get());
        return style;
    }
    // The module's style on the built-in package, fixed.
    YTexturedStyles& StartBuiltInStyle()
    {
        // The built-in block has to be in the application resources before Find can return its
        // stream below.
        styletest::LoadBuiltInStyleBlock();
        auto library = std::make_unique<YMemoryResourceLibrary>();
        library->LoadFromStream(GetApplicationResources().Find(YString("ystyle")).GetStream());
        YTexturedStyles& style = AdoptStyle();
        style.stylesFolder = PathFromSystemBytes(temp / stylesFolder);
        // The package is handed over directly and no settings are loaded, so the style starts with
        // the package's own values. Ownership of the library moves to the style.
        style.SetPackage(std::move(library));
        style.ReadDefinition(module.get());
        return style;
    }
    // Registers a new style with the GUI object and makes it the module's style, so that windows
    // opened afterwards use it. The fixture keeps no owning pointer to it.
    YTexturedStyles& AdoptStyle()
    {
        auto* style = new YTexturedStyles();
        style->ownerModule = module.get();
        GetGuiObject()->AddStyle(style);
        module->style = style;
        return *style;
    }
    // Fills the same attributes ApplySettings writes, so a test can start the style from any state
    // the window could have left.
    static void Settings(YElement& settings, const char* name, double resize,
                         const YColor (&colors)[StyleMainColorCount], bool invert, bool upperCase)
    {
        settings.SetAttribute("Style", YString::FromLatin1(name));
        settings.SetAttribute("Resize", YVariant(resize));
        for (int32_t i = 0; i < StyleMainColorCount; ++i)
            settings.SetAttribute(MainColorKey(i), YVariant(ColorToHex(colors[i])));
        settings.SetAttribute("InvertColors", YVariant(invert));
        settings.SetAttribute("EnableUpperCase", YVariant(upperCase));
    }
    // The module style's window through the bound factory, shown.
    YTexturedStyleConfiguration& Open(YControl* opener = nullptr)
    {
        // Goes through the style, and so through the factory that BindPresets registered, instead
        // of constructing the window directly. Without an opener the root control is used.
        YControl* made = module->style != nullptr
                             ? static_cast<YStyles*>(module->style)->CreateConfigurationWindow(opener ? opener : Root())
                             : nullptr;
        auto* window = dynamic_cast<YTexturedStyleConfiguration*>(made);
        EXPECT_NE(window, nullptr);
        // The fixture owns the window from here on. A test that passes its own opener has to clear
        // the list before that opener goes out of scope.
        windows.emplace_back(made);
        window->ShowWindow();
        Pump();
        return *window;
    }
    // Looks a control up by id and checks its type at once. The ids are part of what is tested:
    // renaming one in the window fails here with the id in the message.
    template <class Control>
    static Control& Find(YControl& window, const char* id)
    {
        auto* control = dynamic_cast<Control*>(window.FindById(YString::FromLatin1(id)));
        EXPECT_NE(control, nullptr) << id;
        return *control;
    }
    // The switches are attachments of the "colors" panel, so they are searched for in its
    // attachment list.
    static YControlAttachment& Switch(YControl& window, const char* id)
    {
        YControl& panel = *window.FindById(YString("colors"));
        for (int32_t i = 0; i < panel.GetControlAttachments().GetCount(); ++i)
            if (panel.GetControlAttachments()[i]->id == YString::FromLatin1(id))
                return *panel.GetControlAttachments()[i];
        ADD_FAILURE() << id;
        return *panel.GetControlAttachments()[0];
    }
    // Names the package really loaded, read from inside it. That can differ from the selected
    // name, which is what several tests rely on.
    static std::string Which(YTexturedStyles& style)
    {
        return Utf8(style.GetPackage().GetAttributeText(YKey("which")));
    }
    // Sets the colour and posts the button's change itself, in place of a choice in the colour
    // editor. Pump runs the posted event, so the style has taken the colour when this returns.
    void ChangeColor(YControl& window, int32_t i, uint32_t color)
    {
        auto& button = Find<YColorSelectButton>(window, ("maincoloreditor" + std::to_string(i)).c_str());
        button.SetColor(color);
        ControlEventArgs changed;
        changed.sender = &button;
        button.ChangedEvent.Post(&GetGlobalEventDispatcher(), changed);
        Pump();
    }
    void FlipSwitch(YControl& window, const char* id)
    {
        YControlAttachment& item = Switch(window, id);
        // The value is turned over before the press event runs, because the handler reads the
        // bound member to see the new state.
        item.toggle.Set(!item.toggle.Get());
        EventArgument pressed;
        pressed.sender = &item;
        item.pressEvent.ExecuteImmediately(pressed);
        Pump();
    }
    void Select(YControl& window, const char* id, int32_t item)
    {
        // The notice is asked for here, unlike in the window's own setup, so the handler runs as
        // it does for a user's choice.
        Find<YSelector>(window, id).SetSelection(YBinding<int32_t>(item), ChangeNotice::Yes);
        Pump();
    }
    void ExpectStyle(YTexturedStyles& style, const char* which, double resize,
                     const YColor (&colors)[StyleMainColorCount], bool invert, bool upperCase)
    {
        EXPECT_EQ(Which(style), which);
        // The size is a percent multiplied by 0.01 and need not be exact in binary, hence the
        // small tolerance.
        EXPECT_NEAR(style.resources.resize, resize, 1e-12);
        // These are the configured colours; the effective ones are checked separately through
        // GetMainColor where a test needs them.
        for (int32_t i = 0; i < StyleMainColorCount; ++i)
            EXPECT_EQ(style.resources.configuredMainColors[i], colors[i]) << i;
        EXPECT_EQ(style.resources.invertColors, invert);
        EXPECT_EQ(style.resources.enableUpperCase, upperCase);
    }
    // Dark's colour scheme file with one scheme.
    void WriteDarkScheme()
    {
        // The file name has to match the scheme type the window builds from the style name.
        // Colours are written with alpha last, so "102030FF" is read as 0xFF102030 and "00000080"
        // as 0x80000000.
        temp.Write("share/Corvanta/StyleSettings_Dark.presets",
                   "<StyleSettings_Darkpresets><preset name=\"Deep\" MainColor0=\"102030FF\" MainColor1=\"405060FF\" "
                   "MainColor2=\"E0E0E0FF\" MainColor3=\"FF8000FF\" MainColor4=\"00000080\" InvertColors=\"1\" "
                   "EnableUpperCase=\"0\"/></StyleSettings_Darkpresets>");
    }
    // The window's picture while it is the active one.
    YBitmap Picture(YControl& window)
    {
        // An inactive window may be drawn with the overlay colour, so the window is activated
        // first to make its pictures comparable.
        window.Activate();
        Pump();
        YBitmap picture;
        system->TakeScreenshot(&window, picture);
        return picture;
    }
    static bool SamePixels(const YBitmap& a, const YBitmap& b)
    {
        // Requiring a width above zero keeps two pictures that were never taken from counting as
        // equal. The size is compared before the pixels, so memcmp stays within both buffers.
        return a.width == b.width && a.height == b.height && a.width > 0 &&
               std::memcmp(a.pixels, b.pixels, size_t(a.width) * size_t(a.height) * sizeof(uint32_t)) == 0;
    }

    testsupport::TempFolder temp{"quarrio-style-window-"};
    // Relative to the temporary folder. A test can change it before writing packages to get a
    // folder with just its own styles.
    std::string stylesFolder = "styles";
    styletest::TestPackage package;
    // Owned here so that TearDown can delete the windows before the GUI stops, also when a test
    // ends early on a failed assertion.
    std::vector<std::unique_ptr<YControl>> windows;
};

// Five different colours, the last one translucent, so that two swapped entries or a lost alpha
// value show up in the comparisons.
const YColor Opening[StyleMainColorCount] = {0xFF223344, 0xFF556677, 0xFFDDEEFF, 0xFF00AA00, 0x40000000};

TEST_F(StyleConfigurationTest, TheWindowOpensOnTheStylesValues)
{
    WritePackages({"Zazi", "Dark", "Bright", "Cold", "Warm"});
    YElement settings;
    // The name is in lower case while the package is "Zazi", and 1.1 lies between two sizes. The
    // window has to find the first without regard to case and show the second as 120%, item 5.
    Settings(settings, "zazi", 1.1, Opening, true, false);
    StartFolderStyle(settings);
    YControl opener(Root(), YString("opener"));
    opener.InitWindow(Root(), YString("Opener"));
    YTexturedStyleConfiguration& window = Open(&opener);

    EXPECT_EQ(Utf8(window.GetId()), "YBaseStyleConfiguration");
    EXPECT_EQ(Utf8(window.GetCaption()), "Style configuration");
    EXPECT_EQ(window.GetOwner(), &opener);
    EXPECT_FALSE(window.TestFlag(ControlFlag::savewindowsize));
    EXPECT_FALSE(window.TestFlag(ControlFlag::savesubcontrolstate));
    EXPECT_EQ(window.GetStyle(), module->style);
    EXPECT_EQ(window.schemes.presetable.style, module->style);
    EXPECT_EQ(Utf8(window.schemes.typeName), "StyleSettings_Zazi");

    auto& list = Find<YSelector>(window, "Styles");
    ASSERT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(list.Columns, 2);                              // five names
    EXPECT_EQ(Utf8(window.GetSelectedStyleName()), "Zazi");  // found without case
    EXPECT_EQ(window.sizeChoice.GetValue(), 5);
    EXPECT_EQ(Utf8(window.sizeChoice.GetText()), "120%");
    EXPECT_EQ(Find<YSelector>(window, "Resize").GetSelection(), 5);
    for (int32_t i = 0; i < StyleMainColorCount; ++i)
        EXPECT_EQ(Find<YColorSelectButton>(window, ("maincoloreditor" + std::to_string(i)).c_str()).GetColor(),
                  Opening[i])
            << i;
    EXPECT_TRUE(Switch(window, "InvertColors").IsOn());
    EXPECT_FALSE(Switch(window, "EnableUpperCase").IsOn());
    EXPECT_EQ(Utf8(Find<YPanel>(window, "colors").GetCaption()), "Color settings");
    EXPECT_NE(Find<YPanel>(window, "colors").FindById(YString("maincoloreditor4Label")), nullptr);
    EXPECT_EQ(Find<YButton>(window, "ok").ModalValue, ModalOk);
    windows.clear();  // before its opener
}

TEST_F(StyleConfigurationTest, TheStyleListTakesUpToFourColumns)
{
    // The counts lie on both sides of each step: 3 and 4, 8 and 9, then 16 for the fourth column
    // and 20 to show that the number stops there.
    struct Case {
        int32_t names;
        int32_t columns;
    } cases[] = {{1, 1}, {3, 1}, {4, 2}, {8, 2}, {9, 3}, {16, 4}, {20, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        // A folder for each case keeps the packages of earlier rounds out of the list, whose item
        // count is checked too.
        stylesFolder = "styles" + std::to_string(c.names);
        std::vector<std::string> names;
        for (int32_t i = 0; i < c.names; ++i)
            names.push_back("Style" + std::string(1, char('A' + i)));
        WritePackages(names);
        YElement settings;
        Settings(settings, "StyleA", 1.0, Opening, false, true);
        StartFolderStyle(settings);
        YTexturedStyleConfiguration& window = Open();
        EXPECT_EQ(Find<YSelector>(window, "Styles").Columns, c.columns);
        EXPECT_EQ(Find<YSelector>(window, "Styles").GetItemCount(), c.names);
        // The window has to be gone before the GUI is restarted, since it belongs to the module
        // that is being replaced.
        windows.clear();
        RestartGui(96.0);
    }
}

TEST_F(StyleConfigurationTest, AStyleNoLongerListedSelectsTheFirstWhoseSchemesAndPackageFollow)
{
    WritePackages({"Zazi", "Dark"});
    YElement settings;
    Settings(settings, "Zazi", 1.0, Opening, false, true);
    YTexturedStyles& style = StartFolderStyle(settings);
    // The file goes after the style has loaded it, so the style still runs on "Zazi" while the
    // list the window reads contains "Dark" alone.
    std::remove((temp / "styles/Zazi.ystyle18").c_str());
    YTexturedStyleConfiguration& window = Open();
    EXPECT_EQ(Find<YSelector>(window, "Styles").GetSelection(), 0);
    EXPECT_EQ(Utf8(window.schemes.typeName), "StyleSettings_Dark");
    // Opening the window must not load anything, even though the list already shows another style.
    EXPECT_EQ(Which(style), "Zazi");
    // The first change writes the selected name along with the colour, so the package switches to
    // "Dark" here. The colour is kept because this is a plain change without defaults.
    ChangeColor(window, 1, 0xFF00FF00);
    EXPECT_EQ(Which(style), "Dark");
    EXPECT_EQ(style.resources.configuredMainColors[1], 0xFF00FF00u);
}

TEST_F(StyleConfigurationTest, CancelBringsBackPackageSizeColoursAndSwitches)
{
    WritePackages({"Zazi", "Dark"});
    WriteDarkScheme();
    YElement settings;
    Settings(settings, "Zazi", 1.1, Opening, false, true);
    YTexturedStyles& style = StartFolderStyle(settings);
    YTexturedStyleConfiguration& window = Open();

    ChangeColor(window, 0, 0xFF102030);
    const YColor changed[StyleMainColorCount] = {0xFF102030, Opening[1], Opening[2], Opening[3], Opening[4]};
    ExpectStyle(style, "Zazi", 1.2, changed, false, true);  // the size item's 120%, with the colour
    FlipSwitch(window, "InvertColors");
    EXPECT_TRUE(style.resources.invertColors);
    // Item 11 is the last size, 300%, far enough from the opening's 1.1 to show that Cancel
    // restores the size as well.
    Select(window, "Resize", 11);
    EXPECT_NEAR(style.resources.resize, 3.0, 1e-12);

    // Another style shows its own colours: Dark's scheme of the style's scheme number (0).
    Select(window, "Styles", 0);
    // The colours of the scheme file with alpha moved to the top byte. The scheme also turns
    // invert on and upper-case off, the reverse of the opening.
    const YColor deep[StyleMainColorCount] = {0xFF102030, 0xFF405060, 0xFFE0E0E0, 0xFFFF8000, 0x80000000};
    // The size stays at 3.0 because ApplySettings writes the chosen size even when the new style
    // supplies its own colours.
    ExpectStyle(style, "Dark", 3.0, deep, true, false);
    for (int32_t i = 0; i < StyleMainColorCount; ++i)
        EXPECT_EQ(window.colors[i], deep[i]) << i;
    EXPECT_TRUE(window.invert);
    EXPECT_FALSE(window.upperCase);
    EXPECT_EQ(Utf8(window.schemes.typeName), "StyleSettings_Dark");

    Find<YButton>(window, "cancel").Click(YPoint{2, 2});
    Pump();
    EXPECT_EQ(Utf8(style.styleName), "Zazi");
    // The size is back at exactly the opening's 1.1, not at the 1.2 of the item the window showed
    // for it.
    ExpectStyle(style, "Zazi", 1.1, Opening, false, true);
    EXPECT_EQ(window.GetModalResult(), ModalCancel);
    EXPECT_FALSE(window.IsVisible());
}

TEST_F(StyleConfigurationTest, AStyleWithoutSchemeTakesThePackagesColoursAndNoNamesFallBack)
{
    WritePackages({"Zazi", "Dark"});
    package.root.SetAttribute("MainColor0", "0A0B0CFF");
    // "Plain" is written after MainColor0 was set on the shared package, so it has a colour of its
    // own that the two packages before it lack.
    WritePackages({"Plain"});
    YElement settings;
    Settings(settings, "Zazi", 1.0, Opening, true, true);
    YTexturedStyles& style = StartFolderStyle(settings);
    YTexturedStyleConfiguration& window = Open();

    Select(window, "Styles", 1);  // "Plain", which has no schemes
    EXPECT_EQ(Which(style), "Plain");
    EXPECT_EQ(window.colors[0], 0xFF0A0B0Cu);
    EXPECT_FALSE(window.invert) << "the package's own colours apply with invert off";

    // With no names left the next change writes an empty "Style": the default package loads.
    window.styleNames.Free();
    // Item 1 is still selected in the list, but with no names the range check in
    // GetSelectedStyleName fails and gives an empty name, which also leaves the scheme type
    // without a style name.
    window.ApplySettings(StyleDefaults::No, ReapplyOnly::No);
    EXPECT_EQ(Which(style), "Zazi");
    EXPECT_EQ(Utf8(window.schemes.typeName), "StyleSettings_");
}

TEST_F(StyleConfigurationTest, ASavedSchemeLoadedFromTheBarIsAppliedAndPostsTheWindowsChange)
{
    WritePackages({"Zazi"});
    YElement settings;
    Settings(settings, "Zazi", 1.0, Opening, false, true);
    YTexturedStyles& style = StartFolderStyle(settings);
    YTexturedStyleConfiguration& window = Open();
    YControl& colors = *window.FindById(YString("colors"));
    // Saved straight after opening, the scheme holds the opening's values. The changes below move
    // the style away from them, so loading it has something to bring back.
    window.schemes.CreatePreset(&colors, YString("Night"), PresetNameIsPath::No, SaveFile::Yes);

    ChangeColor(window, 3, 0xFFFF00FF);
    FlipSwitch(window, "EnableUpperCase");
    EXPECT_EQ(style.resources.configuredMainColors[3], 0xFFFF00FFu);
    // Connected after the edits, so that the count covers the loading of the scheme alone.
    EventCounter changes;
    changes.Connect(window.ChangedEvent);

    // With one saved scheme, a step forward can land on nothing but "Night".
    ASSERT_TRUE(window.schemes.StepPreset(&colors, +1));
    Pump();
    ExpectStyle(style, "Zazi", 1.0, Opening, false, true);
    EXPECT_EQ(style.GetMainColor(3), Opening[3]) << "the effective colours are read again";
    // The value is checked in the package too, since that is where the style looks up its colours.
    EXPECT_EQ(Utf8(style.GetPackage().GetAttributeText(YKey("MainColor3"))), Utf8(ColorToHex(Opening[3])));
    EXPECT_EQ(window.colors[3], Opening[3]);
    EXPECT_TRUE(window.upperCase);
    // One loaded scheme gives one change of the window, the one posted by PostWindowChange.
    EXPECT_EQ(changes.count, 1);
    ASSERT_NE(window.schemes.bar.presetsItem, nullptr);
    EXPECT_EQ(Utf8(window.schemes.bar.presetsItem->label.GetText()), "Night");
    auto* shown = dynamic_cast<YButton*>(window.schemes.bar.presetsItem->button);
    ASSERT_NE(shown, nullptr);
    // The caption button shows its alternate content only where that fits (nothing measures it
    // here): its own content names the scheme too.
    EXPECT_EQ(Utf8(shown->GetContent(nullptr, 1, 1).GetText()), "Night");
    // The pointer is converted to YControl first because PostWindowChange sends it as that type,
    // and the address of a base part can differ from that of the whole object.
    EXPECT_EQ(changes.last.sender, static_cast<void*>(static_cast<YControl*>(&window)));
}

TEST_F(StyleConfigurationTest, TheBuiltInStyleRepaintsInASchemesColoursAndCancelGivesBackItsPicture)
{
    YTexturedStyles& style = StartBuiltInStyle();
    // The pictures are taken of a second window, which the configuration window reaches only
    // through the change it spreads to the module.
    std::unique_ptr<YControl> other = std::make_unique<YControl>(Root(), YString("other"));
    other->InitWindow(Root(), YString("Other window"));
    auto* panel = new YPanel(other.get(), YString("panel"), PanelFrame::Shown);
    panel->SetCaption(YString("Panel"), CaptionKind::Normal);
    other->SetClientControl(panel);
    // A size of its own: the picture shows the colours, not the window's layout after a change.
    other->SetFlag(ControlFlag::SizeFromLayout, false);
    other->SetSize(320, 120);
    // Not a tab stop: a style change resets the window's state, its focus too, and the pictures
    // compare colours.
    auto* button =
        new YButton(panel, YString("button"), MakeTextPainter(YString("Button"), TextLayout::SingleLineVCenter));
    button->SetFlag(ControlFlag::tabstop, false);
    other->ShowWindow();
    Pump();
    const YBitmap before = Picture(*other);

    YTexturedStyleConfiguration& window = Open();
    const YColor night[StyleMainColorCount] = {0xFF203040, 0xFF3060A0, 0xFFF0F0E0, 0xFFFFB000, 0x60000000};
    // Each colour is applied on its own, so the style is loaded five times and has to keep the
    // colours set in earlier rounds.
    for (int32_t i = 0; i < StyleMainColorCount; ++i)
        ChangeColor(window, i, night[i]);
    EXPECT_EQ(style.GetMainColor(0), night[0]) << "a fixed package takes the colours too";
    const YBitmap inNight = Picture(*other);
    EXPECT_FALSE(SamePixels(inNight, before));
    YControl& colors = *window.FindById(YString("colors"));
    window.schemes.CreatePreset(&colors, YString("Night"), PresetNameIsPath::No, SaveFile::Yes);

    ChangeColor(window, 0, 0xFFE0E0E0);
    ChangeColor(window, 2, 0xFF101010);
    // Makes sure the picture has really moved away from the scheme; otherwise the match after
    // loading it would prove nothing.
    ASSERT_FALSE(SamePixels(Picture(*other), inNight));
    ASSERT_TRUE(window.schemes.StepPreset(&colors, +1));
    Pump();
    EXPECT_TRUE(SamePixels(Picture(*other), inNight)) << "the scheme's colours, pixel for pixel";

    Find<YButton>(window, "cancel").Click(YPoint{2, 2});
    Pump();
    const YBitmap after = Picture(*other);
    EXPECT_TRUE(SamePixels(after, before)) << "Cancel gives back the picture of the opening";
    // The window is deleted while the GUI is still running, before TearDown stops it.
    other.reset();
}

TEST_F(StyleConfigurationTest, TheFactoryIsBoundByBindPresetsAndTheWindowStaysOpenOnDeactivation)
{
    WritePackages({"Zazi"});
    YElement settings;
    Settings(settings, "Zazi", 1.0, Opening, false, true);
    YTexturedStyles& style = StartFolderStyle(settings);
    // Takes away the hooks SetUp made, to show that the style has no window to offer without a
    // bound factory: the result is null.
    presettest::UnbindPresetHooks();
    EXPECT_EQ(GetStyleConfigurationFactory(), nullptr);
    EXPECT_EQ(style.CreateConfigurationWindow(Root()), nullptr);

    BindPresets();
    // With the default switched on, a new window would close on losing activation. The flag
    // checked below is therefore off because this window clears it itself.
    SetCloseOnDeactivateDefault(true);
    std::unique_ptr<YControl> window(style.CreateConfigurationWindow(Root()));
    // Restored before the first fatal assertion, so that a failure here cannot leave the default
    // on for other tests.
    SetCloseOnDeactivateDefault(false);
    ASSERT_NE(dynamic_cast<YTexturedStyleConfiguration*>(window.get()), nullptr);
    EXPECT_FALSE(window->TestFlag(ControlFlag::CloseOnDeactivate));
    EXPECT_EQ(window->GetOwner(), nullptr) << "a root opener owns no window";
    window->ShowWindow();
    Pump();
    EXPECT_TRUE(window->IsShownInTree(true));
    // Ok needs no handler of this window: its modal value alone gives the result and hides the
    // window.
    Find<YButton>(*window, "ok").Click(YPoint{2, 2});
    Pump();
    EXPECT_EQ(window->GetModalResult(), ModalOk);
    EXPECT_FALSE(window->IsVisible());
}

}  // namespace
