// Arbitrary bytes as what the file browser's windows read back: byte 0 picks the subject from
// the table below, the rest is its file, over a scratch tree with nested folders, dot folders,
// links (to a folder outside, to a file, dangling, a loop "a -> .") and a name that is not UTF-8.
//
// - "directory window": the state file of a DirectoryWindow over "Bank" (its "Root" and "Path",
//   the tree's own state, place and size). Its root stays the drive list or an existing
//   absolute folder, its current node hangs below the root, and the state it writes reads back
//   to the same "Root" and "Path".
// - "file window": the state file of a YFileWindow in save mode over "Bank" with two file types.
//   Its type stays one of them, its folder the root or below it, and the state it writes reads
//   back to the same folder and type.
// - "directory tree": the state element of a YDirectoryTree over "Bank" with check boxes. Its
//   current node is none or below the root, and the state it then writes reads back to itself.
// - "favourites": "FavouritePaths.xml", through the favourites menu of a tree of the drive list:
//   the menu lists the file's "Path" entries and its two commands; an entry is chosen (byte 1),
//   then "Add" and "Remove" of a fixture folder that the file does not name. A file that loads
//   keeps its other content (as the XML it is rewritten in can hold it); one that does not load
//   keeps its bytes.
//
// No window is shown: the window system makes no native windows, so every box the commands open
// answers at once as its default would. Nothing may crash or escape.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "controls/TestStyle.h"
#include "controls/YControl.h"
#include "controls/lists/PopupList.h"
#include "core/PathCodec.h"
#include "core/SpecialFolders.h"
#include "core/YFile.h"
#include "fuzz/FuzzElements.h"
#include "fuzz/FuzzWindows.h"
#include "fuzz/FuzzScratch.h"
#include "gui/GuiHooks.h"
#include "gui/NativeWindowSystem.h"
#include "gui/WindowSystem.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"
#include "windows/browser/BrowserTestHelpers.h"
#include "windows/browser/DirectoryWindow.h"
#include "windows/browser/YFileSelector.h"
#include "windows/browser/YFileWindow.h"
#include "windows/browser/YDirectoryTree.h"

namespace {

using fuzzscratch::Fail;

// Lives until the process ends (the windows outlive every input).
struct Fixture {
    Fixture()
    {
        fixture.Folder("Bank/Keys/Lead");
        fixture.Folder("Bank/Keys/Pad");
        fixture.Folder("Bank/Drums/Snare");
        fixture.DotFolders("Bank/Dots");
        fixture.Links("Bank/Links");
        fixture.ByteFFFolder("Bank");
        fixture.DirSettings("Bank/Drums", browsertest::SettingsForm::Xml, {{"priority", "-1"}, {"font", "BOLD"}});
        std::filesystem::create_directories(data.Path());
        GetSpecialFolderTable().SetPath(SpecialFolderUserData, PathFromSystem(data.Path()));
        gui = std::make_unique<fuzzwindows::HeadlessGui>(style);
    }

    // The file's parent folder made, the bytes written over it.
    static void Write(const YString& path, const uint8_t* data, size_t size)
    {
        std::string bytes;
        if (!PathToSystem(path, bytes))
            Fail("a data path has no bytes", path);
        std::filesystem::create_directories(std::filesystem::path(bytes).parent_path());
        std::ofstream(bytes, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    static std::string Read(const YString& path)
    {
        std::string bytes;
        PathToSystem(path, bytes);
        std::ifstream in(bytes, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

    browsertest::FixtureTree fixture{"quarrio-fuzz-browser-"};
    testsupport::TempFolder data{"quarrio-fuzz-browser-data-"};
    TestStyle style;
    std::unique_ptr<fuzzwindows::HeadlessGui> gui;
};

Fixture& GetFixture()
{
    static Fixture* fixture = new Fixture();
    return *fixture;
}

bool IsBelowRoot(const YDirectoryTreeView& tree, const DirectoryNode* node)
{
    for (const DirectoryNode* up = node; up != nullptr; up = up->GetParent()) {
        if (up == tree.GetRoot())
            return true;
    }
    return false;
}

YString AttributeText(const YElement& node, const char* key)
{
    AttributeNode* attribute = node.FindAttribute(YKey(YString::FromLatin1(key)));
    return attribute != nullptr ? attribute->value.ToText() : YString("(none)");
}

// ----- the subjects --------------------------------------------------------------------------

void DirectoryWindowState(Fixture& f, const uint8_t* data, size_t size)
{
    const YString bank = f.fixture.Path("Bank");
    DirectoryWindow window(*f.gui->owner, YString("Fuzz"), YString("Fuzz"), bank, WithOkCancel::Yes);
    Fixture::Write(window.GetStateFilePath(), data, size);
    window.LoadStateFile();
    const YString root = window.Tree->GetRootPath();
    if (!root.IsEmpty() && (root.CharAt(0) != u'/' || !YFile::FolderExists(root)))
        Fail("the window stands on no folder", root);
    if (window.Tree->GetCurrentNode() != nullptr && !IsBelowRoot(*window.Tree, window.Tree->GetCurrentNode()))
        Fail("the current node is outside the tree", window.GetChosenFolder());

    YElement written(YString("ControlState"));
    window.SaveWindowState(written);
    DirectoryWindow again(*f.gui->owner, YString("Fuzz"), YString("Fuzz"), bank, WithOkCancel::Yes);
    again.LoadWindowState(written);
    YElement back(YString("ControlState"));
    again.SaveWindowState(back);
    for (const char* key : {"Root", "Path"}) {
        if (AttributeText(written, key) != AttributeText(back, key))
            Fail("the state does not read back",
                 YString::FromLatin1(key) + YString(": ") + AttributeText(written, key));
    }
}

void FileWindowState(Fixture& f, const uint8_t* data, size_t size)
{
    const YString bank = f.fixture.Path("Bank");
    NamedStringLists types;
    types.Add(YString("Audio files"), YString("wav;flac"));
    types.Add(YString("Presets"), YString("presets"));
    const auto make = [&] {
        return std::make_unique<YFileWindow>(*f.gui->owner, YString("Fuzz"), FileWindowMode::Save, YString("Fuzz"),
                                             &types, bank, YFileSelector::StandardFlags);
    };
    const auto window = make();
    Fixture::Write(window->GetStateFilePath(), data, size);
    window->LoadStateFile();
    if (window->currentType < 0 || window->currentType >= types.GetCount())
        Fail("the file type is none of the window's", YString::FromLatin1(std::to_string(window->currentType).c_str()));
    const YString folder = window->GetFolder();
    if (folder != bank && !folder.StartsWith(bank + YString("/")))
        Fail("the folder lies outside the root", folder);

    YElement written(YString("ControlState"));
    window->SaveWindowState(written);
    const auto again = make();
    again->LoadWindowState(written);
    if (again->GetFolder() != folder || again->currentType != window->currentType)
        Fail("the state does not read back", again->GetFolder());
}

void DirectoryTreeState(Fixture& f, const uint8_t* data, size_t size)
{
    YElement state;
    if (!fuzzelements::LoadElement(state, data, size))
        return;
    YDirectoryTree tree(f.gui->owner.get(), YString("tree"), f.fixture.Path("Bank"), {.loadSettings = true});
    tree.listFlags |= YListControl::ItemChecks;
    tree.LoadWindowState(state);
    if (tree.GetCurrentNode() != nullptr && !IsBelowRoot(tree, tree.GetCurrentNode()))
        Fail("the current node is outside the tree", YString());
    YElement first(YString("tree"));
    tree.SaveWindowState(first);
    tree.LoadWindowState(first);
    YElement second(YString("tree"));
    tree.SaveWindowState(second);
    if (fuzzelements::XmlText(first) != fuzzelements::XmlText(second))
        Fail("the tree's state does not read back", PathFromSystem(fuzzelements::XmlText(first)));
}

// The file as the XML it is rewritten in gives it back; false when it does not load.
bool LoadAsRewritten(const YString& file, YElement& root)
{
    try {
        YElement loaded;
        loaded.LoadFile(file);
        const std::string text = fuzzelements::XmlText(loaded);
        return fuzzelements::LoadElement(root, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    } catch (const YException&) {
        return false;
    }
}

bool NamesPath(const YElement& element, const YString& path)
{
    for (const YElement* child = element.firstChild; child != nullptr; child = child->nextSibling) {
        if (child->value.ToText() == path || NamesPath(*child, path))
            return true;
    }
    return false;
}

int32_t CountPathEntries(const YElement& root)
{
    int32_t count = 0;
    for (const YElement* child = root.firstChild; child != nullptr; child = child->nextSibling)
        count += child->IsNamed(YString("Path")) ? 1 : 0;
    return count;
}

void Favourites(Fixture& f, const uint8_t* data, size_t size)
{
    const uint8_t choice = size > 0 ? data[0] : 0;
    data += size > 0 ? 1 : 0;
    size -= size > 0 ? 1 : 0;
    const YString file = f.gui->module->GetDataPath_File_User(YString("FavouritePaths.xml"), false);
    Fixture::Write(file, data, size);
    const std::string bytes = Fixture::Read(file);
    const YString folder = f.fixture.Path("Bank/Keys");

    YElement before;
    const bool loads = LoadAsRewritten(file, before);
    YDirectoryTree tree(f.gui->owner.get(), YString("tree"), YString(), DirectoryScanOptions{});
    ControlEventArgs press;
    tree.OnFavouritesButton(press);
    auto* menu = dynamic_cast<PopupList*>(f.gui->module->popupWindow);
    if (menu == nullptr)
        Fail("the favourites menu did not open", YString());
    if (loads && tree.menuList.GetCount() != CountPathEntries(before))
        Fail("the menu does not list the file's entries", YString::FromInteger(tree.menuList.GetCount()));
    if (!tree.menuList.IsEmpty()) {
        PopupChoiceArgs chosen;
        chosen.value = choice % tree.menuList.GetCount();
        tree.OnFavouriteChosen(chosen);
    }

    tree.SetRootPath(YString(), {.notify = false, .showPath = false});
    tree.SelectAbsolutePath(folder, false);
    if (tree.GetPath(tree.GetCurrentNode()) != folder)
        Fail("the fixture folder is not selected", tree.GetPath(tree.GetCurrentNode()));
    const bool named = loads && NamesPath(before, folder);
    for (int64_t command : {YDirectoryTree::AddFavouriteId, YDirectoryTree::RemoveFavouriteId}) {
        PopupChoiceArgs chosen;
        chosen.value = command;
        tree.OnFavouriteChosen(chosen);
    }
    if (!loads) {
        if (Fixture::Read(file) != bytes)
            Fail("a favourites file that does not load was changed", YString());
        return;
    }
    if (named)
        return;  // the round trip takes out the first entry of the folder, which was the file's own
    YElement after;
    if (!LoadAsRewritten(file, after))
        Fail("the favourites file no longer loads", YString());
    if (fuzzelements::XmlText(after) != fuzzelements::XmlText(before))
        Fail("adding and removing a favourite changed the rest of the file",
             PathFromSystem(fuzzelements::XmlText(after)));
}

// The subjects byte 0 picks from; another window's state joins as another row.
struct Subject {
    const char* name;
    void (*run)(Fixture& f, const uint8_t* data, size_t size);
};
constexpr Subject Subjects[] = {
    {"directory window", &DirectoryWindowState},
    {"directory tree", &DirectoryTreeState},
    {"favourites", &Favourites},
    {"file window", &FileWindowState},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = fuzzscratch::StartTarget("fuzz_browser_state");
    (void)started;
    if (size == 0)
        return 0;
    Fixture& f = GetFixture();
    const Subject& subject = Subjects[data[0] % std::size(Subjects)];
    try {
        subject.run(f, data + 1, size - 1);
    } catch (const YException& e) {
        Fail("an exception escaped", YString::FromLatin1(subject.name) + YString(": ") + e.message);
    }
    GetGlobalEventDispatcher().Drain();
    return 0;
}
