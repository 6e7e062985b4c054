// The person's check of the Presets window in the built-in style on the X11 window system of a
// private server: the window of a named and of an unnamed preset set, with and without the secret
// features, at scales 1.0, 1.5 and 2.0 against their goldens of the presets area
// (QUARRIO_UPDATE_GOLDEN=1 rewrites them), the same window painted headless giving the same
// pixels; then the window used through xdotool and xclip alone: a double click and Enter load a
// preset, a preset dragged onto a folder moves there and one dragged in the list is reordered in
// the file, the tree's keys, "Größe" typed into the search, Authors read back by `xclip -o`; and
// the preset bar of the editor hovered, pressed and with its menu open.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/lists/PopupList.h"
#include "controls/standard/YButton.h"
#include "presets/PresetDialogsTestHelpers.h"
#include "presets/window/PresetWindowTestHelpers.h"
// The display fixture last: it brings Xlib, whose macros would break the headers above.
#include "presets/PresetDisplayTestHelpers.h"

namespace {

using presetwindowtest::Names;
using presetwindowtest::ScopedSecretFeatures;

constexpr const char* Area = "presets";

// Named presets in the root and in folders, with authors in their information.
constexpr const char* NamedSet =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ydisplaywindowpresets>"
    "<preset name=\"Warm pad\" A=\"1\" B=\"1\" info=\"A soft pad.&#10;Author: Ann\"/>"
    "<preset name=\"Bright lead\" A=\"2\" B=\"2\" info=\"Author: Bob\"/>"
    "<preset name=\"Größe\" A=\"3\" B=\"3\" info=\"Author: ann\"/>"
    "<preset name=\"Night\" A=\"4\" B=\"4\"/>"
    "<Directory Name=\"Bass\"><preset name=\"Deep bass\" A=\"5\" B=\"5\" info=\"Author: Cleo\"/>"
    "<preset name=\"Sub\" A=\"6\" B=\"6\"/></Directory>"
    "<Directory Name=\"Pads\"><Directory Name=\"Soft\"><preset name=\"Air\" A=\"7\" B=\"7\"/></Directory>"
    "</Directory>"
    "<Directory Name=\"Strings\"/>"
    "</ydisplaywindowpresets>";
constexpr const char* UnnamedSet = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ydisplaywindowpresets>"
                                   "<preset A=\"1\" B=\"1\"/><preset A=\"2\" B=\"2\"/>"
                                   "<Directory Name=\"Bass\"><preset A=\"5\" B=\"5\"/></Directory>"
                                   "</ydisplaywindowpresets>";

class PresetsWindowDisplay : public presettest::PresetDisplayTest {
protected:
    void SetUp() override
    {
        PresetDisplayTest::SetUp();
        UseLargeScreen();
    }
    void ReleaseWindows() override
    {
        presets.reset();
        editor.reset();
        secretFeatures.reset();
    }

    std::string PresetFile() const { return temp / "share/Corvanta/ydisplaywindow.presets"; }

    // The editor window with the bar over a new manager of the set; its first preset loaded
    // through "Next" when asked.
    void ShowEditor(const char* set, bool loadFirst)
    {
        presets.reset();
        editor.reset();
        // Each window opens as the first one would: no stored window state.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.Path()))
            if (entry.path().extension() == ".winstate")
                std::filesystem::remove(entry.path());
        temp.Write("share/Corvanta/ydisplaywindow.presets", set);
        presets = std::make_unique<YPresetManager>();
        panel = ShowEditorWithBar(*presets, target, YString("ydisplaywindow"));
        if (loadFirst) {
            EXPECT_TRUE(presets->StepPreset(panel, +1));
            Pump();
        }
    }
    // The Presets window of the editor, answering its questions through recorded dialogs.
    // The secret features are switched after the module's start, which reads the settings.
    PresetsWindow& OpenPresets(const char* set, bool loadFirst = true, bool secret = false)
    {
        secretFeatures.reset();
        secretFeatures.emplace(secret);
        ShowEditor(set, loadFirst);
        presets->OpenPresetsWindow(panel, false);
        EXPECT_NE(presets->presetsWindow, nullptr);
        presets->presetsWindow->dialogs = &dialogs;
        Pump();
        return *presets->presetsWindow;
    }
    PresetsWindow& Window() { return *presets->presetsWindow; }

    // ----- places, in the Presets window's pixels -------------------------------------------
    static YPoint Middle(const YPoint& origin, const YRect& r)
    {
        return YPoint{origin.x + (r.x0 + r.x1) / 2, origin.y + (r.y0 + r.y1) / 2};
    }
    int32_t ListRow(const char* name)
    {
        YPresetListBox& list = *Window().presetList;
        for (int32_t i = 0; i < list.Items().GetCount(); ++i)
            if (presettest::Attribute(*list.GetPresetItem(i)->preset, "name") == name)
                return i;
        ADD_FAILURE() << name << " is not listed";
        return 0;
    }
    YPoint OnListRow(const char* name)
    {
        YPresetListBox& list = *Window().presetList;
        return Middle(list.GetWindowOrigin(), list.GetItemRect(ListRow(name)));
    }
    int32_t TreeRow(const char* folder)
    {
        YPresetFolderTree& tree = *Window().folderTree;
        for (int32_t i = 0; i < tree.GetRowCount(); ++i)
            if (!tree.GetRowNode(i)->IsRoot() && tree.GetRowNode(i)->name.ToUTF8StdString() == folder)
                return i;
        ADD_FAILURE() << folder << " has no row";
        return 0;
    }
    YPoint OnTreeRow(const char* folder)
    {
        YPresetFolderTree& tree = *Window().folderTree;
        const YRect row = tree.GetRowRect(TreeRow(folder));
        // Well inside the caption, past the row's expander.
        return YPoint{tree.GetWindowOrigin().x + row.x0 + (row.x1 - row.x0) / 2,
                      tree.GetWindowOrigin().y + (row.y0 + row.y1) / 2};
    }
    YPoint OnControl(YControl& control) { return Middle(YPoint{0, 0}, PixelRect(control)); }

    // The button of the editor's bar item with the id.
    YControl& BarButton(const char* id)
    {
        for (int32_t i = 0; i < panel->GetControlAttachments().GetCount(); ++i)
            if (panel->GetControlAttachments()[i]->id == YString::FromLatin1(id))
                if (YControl* button = style->GetCaptionItemButton(panel->GetControlAttachments()[i]))
                    return *button;
        ADD_FAILURE() << id << " has no button";
        return *panel;
    }

    // ----- input ------------------------------------------------------------------------------
    void MoveTo(YControl& window, const YPoint& at)
    {
        Xdotool({"mousemove", "--window", WindowId(window), std::to_string(at.x), std::to_string(at.y)});
    }
    void ClickAt(const YPoint& at, int32_t times = 1)
    {
        MoveTo(Window(), at);
        if (times == 1)
            Xdotool({"click", "1"});
        else
            Xdotool({"click", "--repeat", std::to_string(times), "--delay", "80", "1"});
        Pump();
    }
    void Key(const std::string& key)
    {
        Xdotool({"key", "--window", WindowId(Window()), key});
        Pump();
    }
    // A left-button drag in small steps, each taken before the next.
    void Drag(const YPoint& from, const YPoint& to)
    {
        MoveTo(Window(), from);
        Xdotool({"mousedown", "1"});
        for (int32_t step = 1; step <= 8; ++step)
            MoveTo(Window(), YPoint{from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8});
        Xdotool({"mouseup", "1"});
        Pump();
    }
    // xclip owning the clipboard with the text (its owner goes on in a child of its own).
    void OwnClipboardByXclip(const std::string& text)
    {
        temp.Write("clipboard.txt", text);
        ASSERT_EQ(testsupport::RunProgram({"xclip", "-selection", "clipboard", "-i", temp / "clipboard.txt"},
                                          {"DISPLAY=" + server->GetDisplayName()}),
                  0);
    }
    // What `xclip -o` reads from the clipboard while the program serves it.
    std::string ClipboardByXclip()
    {
        std::string output;
        const auto take = [&](int32_t ms) { Take(ms); };
        const int code = testsupport::RunProgramWhile({"xclip", "-selection", "clipboard", "-o"},
                                                      {"DISPLAY=" + server->GetDisplayName()}, take, 30000, &output);
        EXPECT_EQ(code, 0) << output;
        return output;
    }

    Names ListNames() { return presetwindowtest::ListNamesOf(Window()); }
    std::string SelectedFolder()
    {
        PresetFolderNode* node = Window().folderTree->GetSelectedNode();
        return node == nullptr ? "(none)" : node->IsRoot() ? "(root)" : node->name.ToUTF8StdString();
    }
    std::string FileOutline()
    {
        YElement tree;
        tree.LoadFile(PathFromSystemBytes(PresetFile()));
        return presettest::Outline(tree);
    }
    // The picture of the Presets window on the contact sheet, for the person's look.
    void Keep(const std::string& name) { testsupport::ContactSheet::For(Area).Add(name, Capture(Window())); }

    std::optional<ScopedSecretFeatures> secretFeatures;
    presetwindowtest::CaptionedSettings target;
    presettest::RecordingDialogs dialogs;
    std::unique_ptr<YPresetManager> presets;
    YPanel* panel = nullptr;
};

TEST_F(PresetsWindowDisplay, NamedAndUnnamedWithAndWithoutTheSecretFeatures)
{
    for (double dpi : {96.0, 144.0, 192.0}) {
        SCOPED_TRACE(dpi);
        ExpectTheGolden([&]() -> YControl& { return OpenPresets(NamedSet); }, dpi, Area,
                        ScaledName("presets-window-named", dpi));
    }
    ExpectTheGolden([&]() -> YControl& { return OpenPresets(UnnamedSet); }, 96, Area, "presets-window-unnamed-1");
    ExpectTheGolden([&]() -> YControl& { return OpenPresets(NamedSet, true, true); }, 96, Area,
                    "presets-window-secret-1");
}

// Loading: a double click on a row and Enter on the selected row load that preset into the
// target and make it the current one.
TEST_F(PresetsWindowDisplay, ADoubleClickAndEnterLoadAPreset)
{
    ASSERT_NO_FATAL_FAILURE(StartX11(96));
    MakeBuiltInStyle();
    OpenPresets(NamedSet);
    ASSERT_EQ(target.a, 1) << "the first preset is loaded";

    ClickAt(OnListRow("Bright lead"), 2);
    EXPECT_EQ(target.a, 2) << "a double click loads";
    EXPECT_EQ(presets->currentPreset->CurrentPresetName.ToUTF8StdString(), "Bright lead");
    Keep("presets-window-double-click");

    ClickAt(OnListRow("Night"));
    EXPECT_EQ(target.a, 2) << "a single click only selects";
    Key("Return");
    EXPECT_EQ(target.a, 4) << "Enter loads";
    // The list is a grid of three columns: Up goes a row up, Right to the next preset.
    ASSERT_EQ(Window().presetList->GetColumns(), 3);
    Key("Up");
    EXPECT_EQ(target.a, 4) << "an arrow only selects";
    Key("Return");
    EXPECT_EQ(target.a, 1);
    Key("Right");
    Key("Return");
    EXPECT_EQ(target.a, 2);
}

// Drags: a preset dropped on a folder of the tree moves there (and is saved), one dropped on
// another row of the list takes its place in the file.
TEST_F(PresetsWindowDisplay, DraggedPresetsMoveToAFolderAndReorderTheList)
{
    ASSERT_NO_FATAL_FAILURE(StartX11(96));
    MakeBuiltInStyle();
    OpenPresets(NamedSet);
    Drag(OnListRow("Night"), OnTreeRow("Strings"));
    EXPECT_EQ(ListNames(), (Names{"Warm pad", "Bright lead", "Größe"}));
    EXPECT_NE(FileOutline().find("Strings[Night]"), std::string::npos) << FileOutline();

    Drag(OnListRow("Größe"), OnListRow("Warm pad"));
    EXPECT_EQ(ListNames(), (Names{"Größe", "Warm pad", "Bright lead"}));
    EXPECT_EQ(FileOutline(), "Bass[Deep bass,Sub],Pads[Soft[Air]],Strings[Night],Größe,Warm pad,Bright lead")
        << "the presets in their new order after the folders";
    Keep("presets-window-dragged");
}

// The tree by its keys alone: arrows, Home, End, the page keys, Enter and Space opening and
// closing a folder; the list follows the selected folder.
TEST_F(PresetsWindowDisplay, TheTreeKeys)
{
    ASSERT_NO_FATAL_FAILURE(StartX11(96));
    MakeBuiltInStyle();
    OpenPresets(NamedSet, false);
    ClickAt(OnTreeRow("Bass"));
    ASSERT_EQ(SelectedFolder(), "Bass");
    EXPECT_EQ(ListNames(), (Names{"Deep bass", "Sub"}));
    struct Step {
        const char* key;
        const char* folder;
    };
    // Pads starts open, with Soft below it.
    const Step steps[] = {
        {"Down", "Pads"}, {"Return", "Pads"}, {"Down", "Strings"}, {"Up", "Pads"},      {"space", "Pads"},
        {"Down", "Soft"}, {"Home", "(root)"}, {"End", "Strings"},  {"Prior", "(root)"}, {"Next", "Strings"},
        {"Up", "Soft"},   {"Up", "Pads"},     {"Up", "Bass"},
    };
    for (const Step& step : steps) {
        Key(step.key);
        EXPECT_EQ(SelectedFolder(), step.folder) << step.key;
    }
    EXPECT_EQ(ListNames(), (Names{"Deep bass", "Sub"}));
    EXPECT_EQ(TreeRow("Soft"), TreeRow("Pads") + 1) << "Space opened Pads again";
    Keep("presets-window-tree-keys");
}

// "Größe" typed into the search lists only that preset; its characters reach the field as typed.
// Authors reports the folder's authors and leaves the report on the clipboard for `xclip -o`.
TEST_F(PresetsWindowDisplay, TypedSearchAndTheAuthorsOnTheClipboard)
{
    ASSERT_NO_FATAL_FAILURE(StartX11(96));
    MakeBuiltInStyle();
    OpenPresets(NamedSet, true, true);
    ASSERT_NE(Window().searchField, nullptr);
    ClickAt(OnControl(*Window().searchField));
    XdotoolLive({"type", "--delay", "200", "--window", WindowId(Window()), "Größe"});
    Pump();
    EXPECT_EQ(presettest::Utf8(Window().searchField->GetText()), "Größe");
    EXPECT_EQ(ListNames(), (Names{"Größe"}));
    Keep("presets-window-search");

    ClickAt(OnControl(*Window().FindById(YString("Clear"))));
    EXPECT_EQ(ListNames().size(), 4u) << "the search cleared";
    auto* authors = static_cast<YButton*>(Window().folderTree->FindById(YString("authors")));
    ASSERT_NE(authors, nullptr);
    ClickAt(OnControl(*authors));
    ASSERT_EQ(dialogs.informations.size(), 1u);
    const std::string report = "Total: 7\nUndefined: 3\n\nAnn: 2\nBob: 1\nCleo: 1";
    EXPECT_EQ(ClipboardByXclip(), report);
}

// The editor's bar as the pointer finds it: the "Presets" item hovered and pressed, then the
// preset menu open under it.
TEST_F(PresetsWindowDisplay, TheBarHoveredPressedAndItsMenu)
{
    ASSERT_NO_FATAL_FAILURE(StartX11(96));
    MakeBuiltInStyle();
    ShowEditor(NamedSet, true);
    MoveTo(*editor, OnControl(BarButton("Presets")));
    const YBitmap hovered = Capture(*editor);
    testsupport::CompareWithGolden(hovered, Area, "preset-bar-hovered-1");
    testsupport::ContactSheet::For(Area).Add("preset-bar-hovered-1", hovered);
    Xdotool({"mousedown", "1"});
    const YBitmap pressed = Capture(*editor);
    testsupport::CompareWithGolden(pressed, Area, "preset-bar-pressed-1");
    testsupport::ContactSheet::For(Area).Add("preset-bar-pressed-1", pressed);
    Xdotool({"mouseup", "1"});
    Pump();
    EXPECT_NE(presets->presetsWindow, nullptr) << "a click on \"Presets\" opens the window";
    presets->ClosePresetsWindow();
    Pump();

    ASSERT_EQ(presets->ShowPresetMenu(panel, MenuEdit::Without), 1);
    Pump();
    auto* menu = dynamic_cast<PopupList*>(module->popupWindow);
    ASSERT_NE(menu, nullptr);
    // The pointer off both windows, so that no row shows hover.
    XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, screen.width - 1, screen.height - 1);
    Pump();
    const YBitmap opened = Together({editor.get(), menu});
    testsupport::CompareWithGolden(opened, Area, "preset-bar-menu-1");
    testsupport::ContactSheet::For(Area).Add("preset-bar-menu-1", opened);
}

// The clipboard pair of the bar through the server's clipboard: Copy gives the settings as
// packed text (beginning with '$'), with Alt as XML; XML that xclip offers is loaded by Paste.
TEST_F(PresetsWindowDisplay, TheClipboardPairThroughXclip)
{
    ASSERT_NO_FATAL_FAILURE(StartX11(96));
    MakeBuiltInStyle();
    ShowEditor(NamedSet, true);
    ASSERT_EQ(target.a, 1);
    MoveTo(*editor, OnControl(BarButton("Copy")));
    Xdotool({"click", "1"});
    Pump();
    const std::string packed = ClipboardByXclip();
    EXPECT_EQ(packed.substr(0, 1), "$") << packed;

    // Alt is still held while the click is taken: the copy reads the keys as it runs.
    XdotoolLive({"keydown", "alt", "click", "1", "sleep", "0.3", "keyup", "alt"});
    const std::string xml = ClipboardByXclip();
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u) << xml;
    EXPECT_NE(xml.find("A=\"1\""), std::string::npos) << xml;

    ASSERT_NO_FATAL_FAILURE(
        OwnClipboardByXclip("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ydisplaywindow A=\"9\" B=\"8\"/>"));
    MoveTo(*editor, OnControl(BarButton("Paste")));
    XdotoolLive({"click", "1"});
    Pump();
    EXPECT_EQ(target.a, 9);
    EXPECT_EQ(target.b, 8);
    // Copy again takes the clipboard back, which ends xclip before its server goes.
    MoveTo(*editor, OnControl(BarButton("Copy")));
    Xdotool({"click", "1"});
    EXPECT_EQ(ClipboardByXclip().substr(0, 1), "$");
}

}  // namespace
