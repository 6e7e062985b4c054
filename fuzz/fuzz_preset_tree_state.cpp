// Fuzzes the Presets window's state: the bytes are the window's state file (any element form
// YElement::Load reads), loaded through PresetsWindow::LoadWindowState into a new window over a
// fixed preset tree of nested folders (an auto-open and a plain window in turn), on the
// headless window system. The manager's current preset is set on every other input, so the
// state and the current preset meet.
//
// Checks:
// - nothing escapes the load;
// - the tree's selection is one of its rows, and the list shows presets of that folder only;
// - the list's current index is inside the list;
// - the state the window then writes reads back, into another new window, to the same tree and
//   list state (in auto-open mode, where a load closes the branches off the selected path, the
//   second state written).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "controls/TestStyle.h"
#include "controls/YControl.h"
#include "controls/lists/YListBox.h"
#include "controls/lists/YTreeControl.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/Utf8.h"
#include "core/YException.h"
#include "fuzz/FuzzElements.h"
#include "fuzz/FuzzScratch.h"
#include "gui/GuiHooks.h"
#include "gui/NativeWindowSystem.h"
#include "gui/WindowSystem.h"
#include "presets/PresetTree.h"
#include "presets/YPresetManager.h"
#include "presets/window/PresetList.h"
#include "presets/window/PresetsWindow.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace {

class RowStyle : public TestStyle {
public:
    int32_t GetMetric(StyleMetric id) override
    {
        if (id == StyleMetric::DefaultTreeItemHeight || id == StyleMetric::DefaultListBoxItemHeight)
            return 16;
        return TestStyle::GetMetric(id);
    }
};

class Settings : public YPresetable {
public:
    bool LoadPreset(YElement&, YControl*) override { return true; }
};

constexpr const char* PresetXml =
    "<yfuzzpresets><preset name=\"Top\" A=\"1\"/>"
    "<Directory Name=\"Bass\"><preset name=\"Deep\" A=\"2\"/><preset name=\"Round\" A=\"3\"/>"
    "<Directory Name=\"Sub\"><preset name=\"Low\" A=\"4\"/></Directory></Directory>"
    "<Directory Name=\"Keys\"><preset name=\"Soft\" A=\"5\"/><Directory Name=\"Old\"/></Directory>"
    "<Directory Name=\"keys\"><preset name=\"Other\" A=\"6\"/></Directory></yfuzzpresets>";

struct Fixture {
    testsupport::TempFolder data{"quarrio-fuzz-presets-"};
    std::unique_ptr<YWindowsModule> module;
    RowStyle style;
    std::unique_ptr<YControl> editor;
    Settings settings;
    YPresetManager manager;

    Fixture()
    {
        GetSpecialFolderTable().SetPath(SpecialFolderUserData, YString::FromLatin1(data.Path().c_str()));
        BindRootControlFactory([](YWindowsModule& m) -> GuiControl* { return YControl::CreateRootControl(m); });
        module = std::make_unique<YWindowsModule>();
        module->InitGUI(nullptr, nullptr, std::make_unique<YHeadlessWindowSystem>());
        editor = std::make_unique<YControl>(module->rootControl->GetControl(), "editor");
        editor->SetWindowStyle(&style);
        editor->InitWindow(nullptr, YString("Editor"));
        YElement tree;
        Check(fuzzelements::LoadElement(tree, reinterpret_cast<const uint8_t*>(PresetXml), std::strlen(PresetXml)));
        const YString file = JoinPath(YString::FromLatin1(data.Path().c_str()), YString("fuzz.presets"));
        SavePresetTree(tree, file, false);
        manager.SetTarget(&settings, YString("yfuzz"), editor.get(), file);
    }
    static void Check(bool condition)
    {
        if (!condition)
            std::abort();
    }
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

std::unique_ptr<PresetsWindow> NewWindow(Fixture& f, bool autoOpen)
{
    auto window = std::make_unique<PresetsWindow>(f.manager, f.editor.get());
    window->SetWindowStyle(&f.style);
    // Only the state this input gives is loaded: no state file is read or written.
    window->SetFlag(ControlFlag::autosavestate, false);
    window->autoOpen = autoOpen;
    window->folderTree->SetAutoOpen(autoOpen);
    window->ShowWindow();
    GetGlobalEventDispatcher().Drain();
    return window;
}

void CheckShown(PresetsWindow& window)
{
    YPresetFolderTree& tree = *window.folderTree;
    PresetFolderNode* selected = tree.GetSelectedNode();
    if (selected == nullptr || tree.RowOf(selected) < 0)
        fuzzscratch::Fail("the selected folder is no row", YString());
    YPresetListBox& list = *window.presetList;
    const int32_t count = list.Items().GetCount();
    if (count > 0 && (list.GetCurrentIndex() < 0 || list.GetCurrentIndex() >= count))
        fuzzscratch::Fail("the list's current index lies outside it", YString());
    for (int32_t i = 0; i < count; ++i) {
        const YElement* preset = list.GetPresetItem(i)->preset;
        if (!selected->folder->Contains(preset))
            fuzzscratch::Fail("the list shows a preset of another folder", YString());
    }
}

// The tree's and the list's part of a state the window writes.
std::string SubControlState(PresetsWindow& window)
{
    YElement state(YString("ControlState"));
    window.SaveWindowState(state);
    YElement* splitter = state.FindSubItem(YString("splitter"));
    return splitter != nullptr ? fuzzelements::XmlText(*splitter) : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = fuzzscratch::StartTarget("fuzz_preset_tree_state");
    (void)started;
    if (size == 0)
        return 0;
    Fixture& f = GetFixture();
    const bool autoOpen = (data[0] & 1) != 0;
    f.manager.currentPreset->CurrentPresetID = (data[0] & 2) != 0 ? YString("Bass~Sub~Low") : YString();
    YElement state;
    if (!fuzzelements::LoadElement(state, data + 1, size - 1))
        return 0;
    try {
        std::unique_ptr<PresetsWindow> window = NewWindow(f, autoOpen);
        window->LoadWindowState(state);
        GetGlobalEventDispatcher().Drain();
        CheckShown(*window);
        f.manager.currentPreset->CurrentPresetID = YString();
        // Auto-open closes the other branches as a state loads, so there the second state
        // written is the one that must come back unchanged.
        for (int32_t round = 0; round < (autoOpen ? 2 : 1); ++round) {
            YElement written(YString("ControlState"));
            window->SaveWindowState(written);
            const std::string before = SubControlState(*window);
            window = NewWindow(f, autoOpen);
            window->LoadWindowState(written);
            GetGlobalEventDispatcher().Drain();
            CheckShown(*window);
            const std::string after = SubControlState(*window);
            if ((!autoOpen || round == 1) && after != before)
                fuzzscratch::Fail("the written state does not read back", DecodeUTF8(before + after));
        }
    } catch (const YException& e) {
        fuzzscratch::Fail("an exception escaped", e.message);
    }
    return 0;
}
