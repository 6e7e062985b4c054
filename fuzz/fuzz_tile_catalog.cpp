// Arbitrary bytes as the downloaded installation definition and the stored "SettingsPlugins.xml",
// through what the main window makes of them: the plug-in records, a tile per record with its
// picture, name mark-up, tag and status text, the search, the selection buttons and the tile
// grid's arrangement at the window widths 0, 300 and 1920, on the headless window system.
//
// Input: one flag byte (bit 0: offline mode; bits 1 to 3: the search text, from the table below),
// two bytes of the definition's length (little-endian), the definition's bytes, then the
// settings file's bytes. The definition is read by the program's loader from the machine data
// folder (bytes it refuses are loaded in any element-file form from memory); the settings file
// by the start-up's settings loader from the per-user data folder. Every missing picture is
// "fetched" as one small PNG.
//
// Nothing may crash, and:
// - every record has a tile, and no file appears outside "PluginPictures" (plug-in names choose
//   the pictures' file names);
// - a name's mark-up carries the tags of the rules alone (the display name and the postfix are
//   text, whatever they hold);
// - with a search text, exactly the tiles whose plug-in name holds it (ignoring case) are shown;
// - the selected count shows the tiles that are on;
// - once laid out at a width, the grid's columns are none yet or within its limits.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/Quarrios.h"
#include "app/startup/ManagerStartup.h"
#include "app/startup/SettingsFiles.h"
#include "app/ui/MainWindowControls.h"
#include "app/ui/QuarriosMainWindow.h"
#include "app/ui/TileTexts.h"
#include "controls/TestStyle.h"
#include "controls/YControl.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YLabel.h"
#include "core/PathCodec.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/Utf8.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "fuzz/FuzzElements.h"
#include "fuzz/FuzzScratch.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/PngImage.h"
#include "gui/GuiHooks.h"
#include "gui/GuiSettings.h"
#include "gui/NativeWindowSystem.h"
#include "gui/WindowSystem.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"
#include "windows/StandardWindows.h"

namespace {

using fuzzscratch::Fail;

// The search texts: none, ASCII in both cases, a non-ASCII letter in both cases, a blank, a
// character of the mark-up, and a part of the first record's name (taken at run time).
const char* const SearchTexts[8] = {"", "a", "BA", "\xC3\x89", "\xC3\xA9", " ", "<", nullptr};

// Only the main window gets a (headless) native window, so that it is laid out; every other
// window exists as an object only, so a box answers at once as its default choice would.
class MainWindowOnly : public YHeadlessWindowSystem {
public:
    void CreateNativeWindow(GuiControl* control, const YString& title, const WindowOptions& options) override
    {
        YControl* window = control->GetControl();
        if (window != nullptr && window->GetId() == YString("Quarrios"))
            YHeadlessWindowSystem::CreateNativeWindow(control, title, options);
    }
};

// Lives until the process ends.
struct Fixture {
    Fixture()
    {
        fuzzscratch::UseScratchHome(root, root / "home", true);
        GetSpecialFolderTable().SetPath(SpecialFolderUserData, PathFromSystem(root / "user-data"));
        std::filesystem::create_directories(root / "machine-data");
        InitGuiGlobals();
        GpuEnabled = 0;
        BindRootControlFactory([](YWindowsModule& m) -> GuiControl* { return YControl::CreateRootControl(m); });
        module = std::make_unique<YWindowsModule>();
        module->InitGUI(nullptr, nullptr, std::make_unique<MainWindowOnly>());
        BindStandardWindows();
        YBitmap picture(4, 3);
        for (int32_t i = 0; i < 12; ++i)
            picture.pixels[i] = 0xFF204080u + static_cast<uint32_t>(i);
        YMemoryStream stream;
        SavePNG(picture, stream);
        png.assign(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
    }

    YControl* Root() { return module->rootControl->GetControl(); }
    std::string Pictures() const { return root / "user-data/PluginPictures"; }

    testsupport::TempFolder root{"quarrio-fuzz-tiles-"};
    TestStyle style;
    std::unique_ptr<YWindowsModule> module;
    std::string png;
};

Fixture& GetFixture()
{
    static Fixture* fixture = new Fixture();
    return *fixture;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

int32_t CountOf(const YString& text, char16_t c)
{
    int32_t count = 0;
    for (int32_t i = 0; i < text.Length(); ++i)
        count += text[i] == c ? 1 : 0;
    return count;
}

YString AttributeText(const YElement* element, const YKey& name)
{
    const AttributeNode* found = element != nullptr ? element->FindAttribute(name) : nullptr;
    return found != nullptr ? found->value.ToText() : YString();
}

// The mark-up of any name and postfix has the tags of an empty name with the same tag rule.
void CheckNameMarkup(const PluginRecord& record)
{
    const YString postfix = AttributeText(record.DefinitionElement, "postfix");
    const YString tag = FormatPluginTag(postfix, record.Free, record.Category);
    const int32_t tagMarks = CountOf(tag, u'<');
    if (tagMarks != 0 && tagMarks != 2)
        Fail("a postfix adds mark-up to its tag", postfix);
    const YString markup = FormatPluginNameMarkup(record.Name, postfix, record.Free, record.Category);
    const YString bare = FormatPluginNameMarkup(YString(), YString(), false, YString());
    if (CountOf(markup, u'<') != CountOf(bare, u'<') + tagMarks ||
        CountOf(markup, u'>') != CountOf(bare, u'>') + tagMarks)
        Fail("a name or postfix adds mark-up to the tile's name", record.Name);
}

void CheckSelectedCount(QuarriosMainWindow& window)
{
    int32_t on = 0;
    for (size_t i = 0; i < window.manager.pluginRecords.size(); ++i) {
        const PluginTileParts* parts = window.TileAt(static_cast<int32_t>(i));
        on += parts != nullptr && parts->tile->On ? 1 : 0;
    }
    if (window.selectedCountLabel->ContentHandle().GetText() != YString::FromInteger(on, 10))
        Fail("the selected count is not the tiles that are on", window.selectedCountLabel->ContentHandle().GetText());
}

void Search(QuarriosMainWindow& window, const YString& text)
{
    window.searchEdit->SetText(text);
    window.ApplySearchFilter();
    if (text.IsEmpty())
        return;
    const auto& records = window.manager.pluginRecords;
    for (size_t i = 0; i < records.size(); ++i) {
        const bool found = records[i]->Name.FindNoCase(text) >= 0;
        if (window.TileAt(static_cast<int32_t>(i))->tile->IsVisible() != found)
            Fail("the search shows a tile whose name does not match, or hides one that does", records[i]->Name);
    }
}

void ArrangeAt(QuarriosMainWindow& window, int32_t width)
{
    window.SetSize(width, 240);
    window.RecalcLayout();
    window.InvalidateTree();
    const PluginTileGrid& grid = *window.tileGrid;
    if (grid.currentColumns != 0 &&
        (grid.currentColumns < grid.minimumColumns || grid.currentColumns > grid.maximumColumns))
        Fail("the grid's columns leave their limits", YString::FromInteger(grid.currentColumns, 10));
}

// Every entry below the scratch root that is not in the pictures folder.
void CheckNothingOutsidePictures(const Fixture& fixture, const std::map<std::string, std::string>& before)
{
    const std::string pictures = fixture.Pictures();
    for (const auto& [path, kind] : fuzzscratch::SnapshotTree(fixture.root.Path())) {
        if (before.count(path) != 0 || path == pictures || path.rfind(pictures + "/", 0) == 0)
            continue;
        // The state files the window's build may store, and the settings loader's aside copies.
        if (path.find("/user-data/Settings") != std::string::npos)
            continue;
        Fail("a file appeared outside the pictures folder", PathFromSystem(path));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = fuzzscratch::StartTarget("fuzz_tile_catalog");
    (void)ready;
    if (size < 3 || size > 32768)
        return 0;
    Fixture& fixture = GetFixture();
    const uint8_t flags = data[0];
    const size_t definitionLength = std::min<size_t>(data[1] | (data[2] << 8), size - 3);
    const std::string definitionBytes(reinterpret_cast<const char*>(data + 3), definitionLength);
    const std::string settingsBytes(reinterpret_cast<const char*>(data + 3 + definitionLength),
                                    size - 3 - definitionLength);

    std::filesystem::remove_all(fixture.Pictures());
    // The settings file of the last input and its aside copies go.
    for (const auto& entry : std::filesystem::directory_iterator(fixture.root / "user-data"))
        if (entry.path().filename().string().rfind("SettingsPlugins.xml", 0) == 0)
            std::filesystem::remove(entry.path());
    WriteFile(fixture.root / "machine-data/" + DefinitionFileName.ToUTF8StdString(), definitionBytes);
    if (!settingsBytes.empty())
        WriteFile(fixture.root / "user-data/SettingsPlugins.xml", settingsBytes);
    const std::map<std::string, std::string> before = fuzzscratch::SnapshotTree(fixture.root.Path());

    offlineMode = (flags & 1) != 0;
    auto manager = std::make_unique<Quarrios>();
    auto window = std::make_unique<QuarriosMainWindow>(fixture.Root(), *manager);
    window->SetWindowStyle(&fixture.style);
    window->pictureSettings = [&fixture] {
        TilePictureSettings settings = TilePictureSettings::OfThisRun();
        settings.download = [&fixture](const YString&, YMemoryStream& target) {
            target.Write(fixture.png.data(), static_cast<int64_t>(fixture.png.size()));
            return YString();
        };
        return settings;
    };
    manager->BindView(window.get());

    try {
        manager->LoadInstallerDefinition(DefinitionFileName);
    } catch (const YException&) {
        manager->installerDefinition.Clear();
        fuzzelements::LoadElement(manager->installerDefinition, data + 3, definitionLength);
    }
    manager->pluginSettingsPath = JoinPath(UserDataFolder, YString("SettingsPlugins.xml"));
    LoadSettingsFile(manager->pluginSettingsPath, manager->pluginSettings, YString("QuarrioPluginsSettings"),
                     YDateTime(2024, 1, 2, 3, 4, 5));
    try {
        BuildPluginRecords(*manager);
    } catch (const YException&) {
        // The start-up refuses a definition whose category lacks "name" or "columns", or whose
        // item lacks "name": the program then runs without a catalogue.
        manager->pluginRecords.clear();
        manager->installerDefinition.Clear();
    }

    try {
        window->BuildWindow();
    } catch (const YException&) {
        Fail("the window's build threw", YString());
    }
    const auto& records = manager->pluginRecords;
    for (size_t i = 0; i < records.size(); ++i) {
        if (window->TileAt(static_cast<int32_t>(i)) == nullptr)
            Fail("a record has no tile", records[i]->Name);
        CheckNameMarkup(*records[i]);
    }
    CheckNothingOutsidePictures(fixture, before);
    window->ShowWindow();

    YString query;
    const int32_t which = (flags >> 1) & 7;
    if (SearchTexts[which] != nullptr)
        query = DecodeUTF8(std::string_view(SearchTexts[which]));
    else if (!records.empty())
        query = records[0]->Name.Mid(records[0]->Name.Length() / 3, 2);
    for (const int32_t width : {0, 300, 1920}) {
        Search(*window, query);
        ArrangeAt(*window, width);
        ControlEventArgs args;
        args.sender = window.get();
        window->OnSelectAll(args);
        CheckSelectedCount(*window);
        window->OnSelectFree(args);
        CheckSelectedCount(*window);
        Search(*window, YString());
        ArrangeAt(*window, width);
        window->OnSelectNone(args);
        CheckSelectedCount(*window);
    }
    for (size_t i = 0; i < records.size(); ++i)
        window->RefreshPluginTile(static_cast<int32_t>(i));

    // The window goes before the manager it refers to.
    window.reset();
    manager.reset();
    offlineMode = false;
    return 0;
}
