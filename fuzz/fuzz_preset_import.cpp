// Fuzzes what reaches a preset tree from outside the program's own files: a ".ypresets" file
// imported into a folder (Add and Replace) and clipboard text pasted into an editor.
//
// Input: one byte choosing the way (0: Import, Add; 1: Import, Replace; 2: Paste), then the
// bytes of the file or of the clipboard text (UTF-8).
//
// Checks:
// - an import either fails with one error box, and the manager's tree is then the file's as
//   it was, or succeeds, and the next start reads the tree the manager holds; either way the
//   presets outside the chosen folder are the same and the folder is still below the root;
// - a paste that the target took, copied again and pasted into another editor, gives that
//   editor the same element (the clipboard round trip keeps any element).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "controls/YPresetable.h"
#include "core/Paths.h"
#include "core/Utf8.h"
#include "core/YException.h"
#include "fuzz/FuzzElements.h"
#include "fuzz/FuzzScratch.h"
#include "gui/NativeWindowSystem.h"
#include "gui/WindowSystem.h"
#include "gui/YClipboard.h"
#include "presets/PresetDialogsTestHelpers.h"
#include "presets/PresetTree.h"
#include "presets/YPresetManager.h"
#include "presets/window/PresetImportExport.h"

namespace {

namespace fs = std::filesystem;

// Keeps the element it loaded last and saves it back.
class KeepsElement : public YPresetable {
public:
    bool LoadPreset(YElement& preset, YControl*) override
    {
        last.Assign(preset);
        return true;
    }
    bool SavePreset(YElement& preset, int32_t, YControl*, bool, YString&) override
    {
        preset.Assign(last);
        return true;
    }
    YElement last;
};

// The element as XML text; an element the XML writer refuses (a name it cannot hold, as the
// nameless element that foreign text pastes) as its outline of element names.
std::string Text(const YElement& element)
{
    try {
        return fuzzelements::XmlText(element);
    } catch (const YException&) {
        std::string outline = element.name.ToUTF8StdString() + "[";
        for (const YElement* child = element.firstChild; child; child = child->nextSibling)
            outline += Text(*child) + ",";
        return outline + "]";
    }
}

const char* const StartTree =
    "<yfuzzpresets><preset name=\"P1\" A=\"1\"/><Directory Name=\"F\"><preset name=\"P2\"/>"
    "</Directory><Directory Name=\"Target\"><preset name=\"Old\"/></Directory></yfuzzpresets>";

YElement* TargetFolder(YElement& tree)
{
    for (YElement* child = tree.firstChild; child; child = child->nextSibling)
        if (IsPresetFolder(*child) && child->GetAttributeText(YKey("Name"), YString()) == YString("Target"))
            return child;
    return nullptr;
}

// The tree without the chosen folder's contents, as XML text.
std::string OutsideTarget(const YElement& tree)
{
    YElement copy;
    copy.Assign(tree);
    if (YElement* folder = TargetFolder(copy))
        folder->Clear();
    return fuzzelements::XmlText(copy);
}

void Import(const testsupport::TempFolder& root, bool replace, const std::string& bytes)
{
    const std::string folder = root / "presets";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    const std::string file = folder + "/yfuzz.presets";
    std::ofstream(file, std::ios::binary) << StartTree;
    const std::string imported = folder + "/in.ypresets";
    std::ofstream(imported, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));

    KeepsElement target;
    YPresetManager manager;
    manager.SetTarget(&target, YString("yfuzz"), nullptr, PathFromSystemBytes(file));
    manager.LoadPresets();
    const std::string before = fuzzelements::XmlText(manager.tree);
    const std::string outside = OutsideTarget(manager.tree);
    presettest::RecordingDialogs dialogs;
    presettest::CountingWindow host;
    dialogs.files = {imported};
    dialogs.choices = {replace ? 2 : 1};
    ImportPresetFolder(dialogs, manager, *TargetFolder(manager.tree), host);

    YPresetManager fresh;
    fresh.SetTarget(&target, YString("yfuzz"), nullptr, PathFromSystemBytes(file));
    fresh.LoadPresets();
    if (!dialogs.errors.empty()) {
        if (dialogs.errors.size() != 1 || fuzzelements::XmlText(manager.tree) != before)
            fuzzscratch::Fail("a failed import changed the tree", YString());
    } else if (fuzzelements::XmlText(fresh.tree) != fuzzelements::XmlText(manager.tree)) {
        fuzzscratch::Fail("an import was not saved as the manager holds it", YString());
    }
    if (TargetFolder(fresh.tree) == nullptr || OutsideTarget(fresh.tree) != outside)
        fuzzscratch::Fail("an import changed presets outside its folder", YString());
}

void Paste(const std::string& bytes)
{
    YClipboard::SetText(DecodeUTF8(std::string_view(bytes)));
    KeepsElement first;
    YPresetManager pasting;
    pasting.SetTarget(&first, YString("yfuzz"), nullptr, YString("/nonexistent/yfuzz.presets"));
    if (!pasting.ClipboardPaste(nullptr))
        return;
    if (!pasting.ClipboardCopy(nullptr))
        fuzzscratch::Fail("a pasted element cannot be copied", YString());
    KeepsElement second;
    YPresetManager again;
    again.SetTarget(&second, YString("yfuzz"), nullptr, YString("/nonexistent/yfuzz.presets"));
    if (!again.ClipboardPaste(nullptr) || Text(second.last) != Text(first.last))
        fuzzscratch::Fail("the clipboard round trip changed the element", YString());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = fuzzscratch::StartTarget("fuzz_preset_import");
    [[maybe_unused]] static YWindowsModule* module = [] {
        auto* made = new YWindowsModule();
        made->InitGUI(nullptr, nullptr, std::make_unique<YHeadlessWindowSystem>());
        return made;
    }();
    (void)started;
    static testsupport::TempFolder root("quarrio-fuzz-preset-import-");
    if (size < 1)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0: Import(root, false, bytes); break;
    case 1: Import(root, true, bytes); break;
    default: Paste(bytes); break;
    }
    return 0;
}
