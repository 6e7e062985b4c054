// The tile menu over the main window on the headless window system: what a right click opens,
// its sections, entries, ids, icons and switched-on entries, the boxes shown instead, and what
// each choice asks and starts.

#include "app/ui/TileMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/catalog/PackageItem.h"
#include "app/ui/MainWindowTestSupport.h"
#include "app/ui/VersionChoice.h"
#include "controls/ControlDialogs.h"
#include "controls/YPopupWindow.h"
#include "controls/lists/YButtonMenu.h"
#include "controls/standard/YButton.h"
#include "core/KeywordSwitch.h"
#include "core/Paths.h"
#include "graphics/text/StmlDocument.h"
#include "graphics/text/StmlElements.h"
#include "gui/VirtualKeys.h"
#include "io/ProgressState.h"

namespace {

// Basalt with a global package, Cobalt without one, Ghost with a package the database lacks.
const char* const Definition = R"xml(<root>
  <category name="Synths" columns="3">
    <item name="Basalt"/>
    <item name="Cobalt"/>
    <item name="Ghost"/>
  </category>
  <files path="CVPKG/Basalt" flags="global"/>
  <files path="CVPKG/Common" flags="cohortcommon"/>
  <files path="CVPKG/Ghost" flags="global"/>
</root>)xml";

// Shared through a function because RecordHelp is a free function and cannot reach the fixture.
// The list outlives each test, so SetUp empties it.
std::vector<std::string>& ShownHelp()
{
    static std::vector<std::string> shown;
    return shown;
}

// Takes the place of the help window: notes "window id: page" and answers at once, so no test
// waits for a window to be closed.
HelpWindowAnswer RecordHelp(YControl* window, const YString&, const YString& page, bool)
{
    ShownHelp().push_back(U(window->GetId()) + ": " + U(page));
    return HelpWindowAnswer::Closed;
}

// A test calls Build first, then sets the plug-in's state with Install, opens the menu and pumps
// the messages before it reads the result through OpenMenu, Entries or Entry.
class TileMenuTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // These flags are process-wide, so a test that changes them would reach into the next one.
        // TearDown reads them back by position: offline mode, silent run, abort request.
        saved = {offlineMode.load(), SilentRun.load(), GetProgressState().AbortRequested};
        offlineMode = false;
        SilentRun = false;
        savedDialogs = GetControlDialogs();
        // Starts from the dialogs bound so far and replaces the help window alone, so the others
        // stay as the base fixture left them.
        ControlDialogs dialogs = savedDialogs;
        dialogs.showHelpWindow = &RecordHelp;
        BindControlDialogs(dialogs);
        ShownHelp().clear();
    }
    void TearDown() override
    {
        // Restores what SetUp changed before the base fixture takes down its own part.
        BindControlDialogs(savedDialogs);
        offlineMode = saved[0];
        SilentRun = saved[1];
        GetProgressState().AbortRequested = saved[2];
        MainWindowTest::TearDown();
    }

    // The window over the definition; Basalt's package lists 1.0, 1.1, 1.2 and the beta 1.3.
    void Build()
    {
        // The order matters: BuildFrom comes first, the database is filled before the packages are
        // loaded from it, and Global() is used after the packages are linked to the plug-ins,
        // because it dereferences the package found.
        BuildFrom(Definition);
        YElement* packages = manager->installerDatabase.AddChild(YString("packages"));
        packages->SetAttribute("name", YString("Basalt"));
        // Listed here in rising order with the beta last; the menu offers them as 1.2, 1.1, 1.0
        // and leaves the beta out.
        for (const char* version : {"1.0", "1.1", "1.2", "1.3"}) {
            YElement* child = packages->AddChild(YString("package"));
            child->SetAttribute("version", YString::FromLatin1(version));
            if (std::string(version) == "1.3")
                child->SetAttribute("beta", 1);
        }
        manager->installerDatabase.AddChild(YString("packages"))->SetAttribute("name", YString("Common"));
        manager->LoadPackagesAndArchitecture();
        manager->LinkPackagesToPlugins();
        // Fixed by hand, so that the tests decide which version counts as the latest; one of them
        // sets the beta 1.3 instead.
        Global().UpdateVersion = YString("1.2");
        manager->vstFolder = Y(env.home + "/.vst");
    }
    PackageItem& Global() { return *manager->FindGlobalPackageOfPlugin(&Record(0)); }
    // Only marks the plug-in as installed, nothing is copied. The record and its package must
    // agree: the menu takes the installed state and the manual version from the record, the
    // version in use from the package. An empty manual version means automatic mode.
    void Install(size_t index, const char* version, const char* manual = "")
    {
        Record(index).Installed = true;
        Record(index).Version = YString::FromLatin1(version);
        Record(index).ManualVersion = YString::FromLatin1(manual);
        if (PackageItem* package = manager->FindGlobalPackageOfPlugin(&Record(index))) {
            package->Installed = true;
            package->Version = YString::FromLatin1(version);
        }
    }
    YButtonMenu* OpenMenu()
    {
        YControl* popup =
            window->GetGuiModule() != nullptr ? static_cast<YControl*>(window->GetGuiModule()->popupWindow) : nullptr;
        auto* menu = dynamic_cast<YButtonMenu*>(popup);
        // A popup of another kind, or a menu whose window is not open, counts as no menu.
        return menu != nullptr && menu->TestFlag(ControlFlag::WindowOpen) ? menu : nullptr;
    }
    // The menu's entries, section by section: "Section: id icon text" with " on" when switched.
    std::vector<std::string> Entries()
    {
        // Stays empty when no menu is open, so a comparison with expected entries fails instead of
        // crashing.
        std::vector<std::string> entries;
        YButtonMenu* menu = OpenMenu();
        if (menu == nullptr)
            return entries;
        for (YControl* section : ChildrenOf(*menu)) {
            for (YControl* child : ChildrenOf(*section)) {
                auto* button = dynamic_cast<YButton*>(child);
                if (button == nullptr)
                    continue;
                std::string icon, text;
                // Read from the document the button paints, not from the text handed to
                // AddMenuEntry, so mark-up that slipped through as mark-up would show up here.
                if (const YStmlDocument* document = button->ContentHandle()->document.get())
                    Describe(*document, icon, text);
                // For example "Version: 5 clock Version 1.1": section, id 5 (FirstVersion 4 plus
                // position 1), icon name, text.
                entries.push_back(U(section->GetId()) + ": " + std::to_string(Value(*button)) + " " + icon + " " +
                                  text + (button->IsOn() ? " on" : ""));
            }
        }
        return entries;
    }
    // The standard icon's name and the text that a painted entry shows.
    static void Describe(const StmlElement& element, std::string& icon, std::string& text)
    {
        // Walks down through blocks and table rows to the paragraphs. Icon and text sit in
        // different cells, so both are gathered in the caller's strings over the whole walk.
        if (const auto* block = dynamic_cast<const StmlBlock*>(&element))
            for (const auto& child : block->children)
                Describe(*child, icon, text);
        if (const auto* row = dynamic_cast<const StmlTableRow*>(&element))
            for (const auto& cell : row->cells)
                Describe(*cell, icon, text);
        if (const auto* paragraph = dynamic_cast<const StmlParagraph*>(&element)) {
            for (const StmlSegment& segment : paragraph->segments) {
                const auto* image = dynamic_cast<const StmlImage*>(segment.element.get());
                // An image from another source is passed over: it sets no icon name and adds no
                // text.
                if (image != nullptr && image->sourceKind == StmlImage::StdIconSource)
                    icon = StdIconName(FromStyleNumber<StdIcon>(int32_t(image->sourceNumber)));
                else if (image == nullptr)
                    text += U(segment.text);
            }
        }
    }
    static std::vector<YControl*> ChildrenOf(YControl& control)
    {
        std::vector<YControl*> children;
        for (int32_t i = 0; i < control.GetChildren().GetCount(); ++i)
            children.push_back(control.GetChildren()[i]);
        return children;
    }
    // The entry's id is kept in the button's tagged data under key 0, stored as a pointer value.
    // The answer -1 stands for a button without one and cannot be mistaken for an entry, whose ids
    // start at 1.
    static int32_t Value(YControl& button)
    {
        const HashSetSlot* cell = button.GetTaggedData().Find(0);
        return cell != nullptr ? int32_t(reinterpret_cast<intptr_t>(cell->pointer)) : -1;
    }
    // Answers nullptr when no menu is open or none of its entries has the id, as with id 4 while
    // the first version is shown as "Latest".
    YButton* Entry(int32_t id)
    {
        YButtonMenu* menu = OpenMenu();
        if (menu == nullptr)
            return nullptr;
        for (YControl* section : ChildrenOf(*menu))
            for (YControl* child : ChildrenOf(*section))
                if (auto* button = dynamic_cast<YButton*>(child); button != nullptr && Value(*button) == id)
                    return button;
        return nullptr;
    }
    // Compares whole log lines. The log keeps the lines of earlier requests in the same test, so
    // callers compare with a count taken before or expect the sum.
    int Requests(const std::string& name)
    {
        int count = 0;
        for (const std::string& line : log.Get())
            count += line == "Plugin context menu requested for " + name ? 1 : 0;
        return count;
    }
    // A user's right click at the middle of the control.
    void RightClick(YControl& control)
    {
        // After the guard that drops clicks just after a window closed.
        clock.Advance(1000);
        // The origin is relative to the window, as are the message's coordinates; half the
        // control's size leads to its middle.
        const YPoint origin = control.GetWindowOrigin();
        // The pointer moves onto the control before the button goes down and up, the order in
        // which a real mouse reports it.
        for (platform::NativeMessageCode code :
             {platform::NativeMessageCode::MouseMove, platform::NativeMessageCode::RightButtonDown,
              platform::NativeMessageCode::RightButtonUp}) {
            platform::NativeMessage message;
            message.window = Native(*window);
            message.code = code;
            message.x = origin.x + control.GetSize().x / 2;
            message.y = origin.y + control.GetSize().y / 2;
            // The right button counts as held in the down message alone; the move and the release
            // carry no button.
            message.keyState = code == platform::NativeMessageCode::RightButtonDown ? platform::KeyStateRightButton : 0;
            Display().Inject(message);
        }
        Pump();
    }

    std::vector<bool> saved;
    ControlDialogs savedDialogs;
};

// The name and the status are controls of their own on the tile. A click on either must reach the
// tile's menu, and must do so once, not once for the part and once more for the tile.
TEST_F(TileMenuTest, ARightClickOnATileOrItsPartsOpensThePluginsMenu)
{
    Build();
    for (YControl* part : {static_cast<YControl*>(Tile(0).name), static_cast<YControl*>(Tile(0).status),
                           static_cast<YControl*>(Tile(0).tile)}) {
        // The click outside the open menu takes its activation away, which closes it.
        if (YButtonMenu* open = OpenMenu()) {
            open->Dismiss();
            Pump();
        }
        const int before = Requests("Basalt");
        RightClick(*part);
        EXPECT_EQ(Requests("Basalt"), before + 1) << U(part->GetId()) << ": one request a click";
        YButtonMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr) << U(part->GetId());
        EXPECT_EQ(U(menu->GetCaptionText()), "Basalt");
        EXPECT_EQ(window->menuPluginIndex, 0);
        EXPECT_TRUE(ShownHelp().empty()) << "the tile's help menu no longer takes the right click";
    }
    // Another tile's menu takes the place of the one still open.
    YButtonMenu* first = OpenMenu();
    // Cobalt has no package, so without being installed it would get an information box instead of
    // a menu.
    Install(1, "2.0");
    window->OpenTileMenu(1);
    Pump();
    ASSERT_NE(OpenMenu(), nullptr);
    // The first menu is compared by address only and not looked into, as it may no longer exist.
    EXPECT_NE(OpenMenu(), first);
    EXPECT_EQ(U(OpenMenu()->GetCaptionText()), "Cobalt");
    EXPECT_EQ(window->menuPluginIndex, 1);
    // The list now belongs to Cobalt: Basalt's three versions must not stay behind, because ids
    // are resolved against it.
    EXPECT_EQ(window->menuVersions.GetCount(), 0);
}

// The sections and entries for the plug-in's states, with their ids, icons and switched-on entry.
TEST_F(TileMenuTest, EntriesIdsIconsAndTheVersionInUse)
{
    Build();
    // The offered list is 1.2, 1.1, 1.0 in each case. With 1.2 the latest, position 0 becomes
    // "Latest" with id 2 and the rest keep 5 and 6; with 1.3 the latest, 1.2 is an ordinary
    // version with id 4 + 0 = 4.
    const struct {
        const char* label;
        const char* installed;  // the version, nullptr: not installed
        const char* manual;
        const char* latest;
        std::vector<std::string> entries;
    } cases[] = {
        {"not installed",
         nullptr,
         "",
         "1.2",
         {"Version: 2 ok Latest (1.2)", "Version: 5 clock Version 1.1", "Version: 6 clock Version 1.0",
          "Plugin: 3 help Help"}},
        {"installed at the latest",
         "1.2",
         "",
         "1.2",
         {"Version: 2 ok Latest (1.2) on", "Version: 5 clock Version 1.1", "Version: 6 clock Version 1.0",
          "Plugin: 1 repeat Reinstall plugin", "Plugin: 3 help Help"}},
        {"fixed to 1.1",
         "1.1",
         "1.1",
         "1.2",
         {"Version: 2 download Latest (1.2)", "Version: 5 ok Version 1.1 on", "Version: 6 clock Version 1.0",
          "Plugin: 1 repeat Reinstall plugin", "Plugin: 3 help Help"}},
        // The latest is a beta: every release is a fixed version, none is "Latest".
        {"the latest is a beta",
         "1.2",
         "",
         "1.3",
         {"Version: 4 clock Version 1.2 on", "Version: 5 clock Version 1.1", "Version: 6 clock Version 1.0",
          "Plugin: 1 repeat Reinstall plugin", "Plugin: 3 help Help"}},
    };
    for (const auto& c : cases) {
        // Clears what the case before left behind, since Install is skipped for a plug-in that is
        // not installed.
        Record(0).Installed = false;
        Record(0).ManualVersion = YString::FromLatin1(c.manual);
        Global().Installed = false;
        if (c.installed != nullptr)
            Install(0, c.installed, c.manual);
        Global().UpdateVersion = YString::FromLatin1(c.latest);
        window->OpenTileMenu(0);
        Pump();
        EXPECT_EQ(Entries(), c.entries) << c.label;
        // The beta is not offered even when it is the package's latest version.
        EXPECT_EQ(U(window->menuVersions[0]), "1.2") << c.label;
        EXPECT_EQ(window->menuVersions.GetCount(), 3) << c.label;
    }
    // The help texts.
    ASSERT_NE(Entry(1), nullptr);
    // The menu of the last case is still open. There the latest is 1.3, so it has an entry with id
    // 4 and none with id 2; the text of "Latest" needs the menu opened again with 1.2.
    EXPECT_EQ(U(Entry(1)->GetHelpText()),
              "Installs the current version again, i.e. when some of its files were deleted.");
    EXPECT_EQ(U(Entry(3)->GetHelpText()), "Shows information about this plugin item.");
    EXPECT_EQ(U(Entry(4)->GetHelpText()), "The plugin stays fixed to this version until you change it again.");
    Global().UpdateVersion = YString("1.2");
    window->OpenTileMenu(0);
    Pump();
    EXPECT_EQ(U(Entry(2)->GetHelpText()), "The plugin is updated whenever a newer version is released.");
}

TEST_F(TileMenuTest, AVersionTextIsShownAsTextAndWithoutAGlobalPackageOnlyThePluginSection)
{
    Build();
    // The version holds a tag and an ampersand, which would vanish or change the look if the
    // entry's text were read as mark-up.
    manager->installerDatabase.FindSubItemWithAttribute(YString("packages"), "name", YString("Basalt"))
        ->AddChild(YString("package"))
        ->SetAttribute("version", YString("2.0 <b>&"));
    window->OpenTileMenu(0);
    Pump();
    ASSERT_FALSE(Entries().empty());
    // The added version comes first in the list and differs from the latest, 1.2, so there is no
    // "Latest" entry and it gets id 4.
    EXPECT_EQ(Entries()[0], "Version: 4 clock Version 2.0 <b>&");

    // Cobalt has no package at all: installed, it offers reinstallation and help only, and the
    // reinstallation says the plug-in is not available.
    Install(1, "2.0");
    window->OpenTileMenu(1);
    Pump();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Plugin: 1 repeat Reinstall plugin", "Plugin: 3 help Help"}));
    // The answer is queued before the choice because the box opens, and is answered, inside the
    // call.
    AnswerNext(DialogAnswer::Press("Button0"));
    window->ChooseTileMenuEntry(1);
    // The menu offers the reinstallation without looking for a package; the refusal comes from
    // ApplyPluginVersion.
    ASSERT_EQ(Answered().size(), 1u);
    EXPECT_EQ(U(Answered()[0].title), "Error");
    EXPECT_EQ(U(Answered()[0].message), "The Cobalt plugin is not available for this platform.");
}

// In place of the menu: nothing in a silent run, one box while a job runs or when there is
// nothing to offer; the open plug-in stays as it was.
TEST_F(TileMenuTest, TheBoxesShownInPlaceOfTheMenu)
{
    Build();
    // Any one of the three job flags is enough to count as busy, and that is checked before the
    // versions. In the last case Basalt has packages in the database, but offline mode offers none
    // of them.
    const struct {
        const char* label;
        size_t tile;
        uint8_t job, packageWork, offlineData;
        bool offline;
        const char* message;  // nullptr: no box
    } cases[] = {
        {"job", 0, 1, 0, 0, false, "Please wait until the current installation is finished."},
        {"package work", 0, 0, 1, 0, false, "Please wait until the current installation is finished."},
        {"offline data job", 0, 0, 0, 2, false, "Please wait until the current installation is finished."},
        {"no packages", 2, 0, 0, 0, false,
         "No installation packages are available for the Ghost plugin on this platform."},
        {"no packages offline", 2, 0, 0, 0, true,
         "The loaded offline installation data contain no version of the Ghost plugin."},
        {"no version offline", 0, 0, 0, 0, true,
         "The loaded offline installation data contain no version of the Basalt plugin."},
    };
    for (const auto& c : cases) {
        // Each case sets all the flags, zeros included, so none is carried over from the case
        // before.
        manager->pluginJobMode = c.job;
        manager->packageWorkBusy = c.packageWork;
        manager->offlineDataMode = c.offlineData;
        offlineMode = c.offline;
        const size_t before = Answered().size();
        AnswerNext(DialogAnswer::Press("Button0"));
        window->OpenTileMenu(static_cast<int32_t>(c.tile));
        // Stops the test on a missing box, since the lines below read the last answered dialog.
        ASSERT_EQ(Answered().size(), before + 1) << c.label;
        EXPECT_EQ(U(Answered().back().title), "Information") << c.label;
        EXPECT_EQ(U(Answered().back().message), c.message) << c.label;
        EXPECT_EQ(OpenMenu(), nullptr) << c.label;
        EXPECT_EQ(window->menuPluginIndex, -1) << c.label;
    }
    // With the flags back to idle and Basalt's versions on offer again, the silent run is the only
    // thing left that can keep the menu from opening.
    manager->pluginJobMode = 0;
    manager->packageWorkBusy = 0;
    manager->offlineDataMode = 0;
    offlineMode = false;

    // Silent: nothing at all, not even the log line.
    SilentRun = true;
    window->OpenTileMenu(0);
    Pump();
    EXPECT_EQ(OpenMenu(), nullptr);
    // Three busy cases and the last offline case log Basalt; the two Ghost cases log another name,
    // and the silent request logs nothing.
    EXPECT_EQ(Requests("Basalt"), 4) << "the four cases above that reached Basalt";
}

// What each entry does: the question it asks (answered No here), or nothing; every choice ends
// the menu's claim on the plug-in.
TEST_F(TileMenuTest, EachChoiceAsksOrDoesNothing)
{
    Build();
    // Ids 5 and 6 are positions 1 and 2, versions 1.1 and 1.0. Id 7 is position 3, one past the
    // end; ids 0 and -3 give positions -4 and -7. All three must be ignored without a question.
    const struct {
        const char* label;
        const char* installed;
        const char* manual;
        int32_t id;
        const char* asks;  // the question's start, nullptr: nothing asked
    } cases[] = {
        {"latest, installed at it in automatic mode", "1.2", "", 2, nullptr},
        {"latest, fixed to 1.1", "1.1", "1.1", 2, "You are about to change the Basalt plugin to version 1.2."},
        {"latest, not installed", nullptr, "", 2, "You are about to change the Basalt plugin to version 1.2."},
        {"latest, installed at an older one", "1.0", "", 2,
         "You are about to change the Basalt plugin to version 1.2."},
        {"the manual version again", "1.1", "1.1", 5, nullptr},
        {"another version", "1.1", "1.1", 6, "You are about to change the Basalt plugin to version 1.0."},
        {"a version in automatic mode", "1.2", "", 5, "You are about to change the Basalt plugin to version 1.1."},
        {"reinstall", "1.1", "1.1", 1, "Do you want to reinstall the Basalt plugin, version 1.1?"},
        {"past the versions", "1.2", "", 7, nullptr},
        {"no entry", "1.2", "", 0, nullptr},
        {"negative", "1.2", "", -3, nullptr},
    };
    for (const auto& c : cases) {
        // The version is cleared too, so a case without an installation does not see the one set
        // by an earlier case.
        Record(0).Installed = false;
        Global().Installed = false;
        Global().Version = YString();
        Record(0).ManualVersion = YString::FromLatin1(c.manual);
        if (c.installed != nullptr)
            Install(0, c.installed, c.manual);
        window->OpenTileMenu(0);
        Pump();
        const size_t before = Answered().size();
        // Queued only where a question is expected; an answer left over would go to the dialog of
        // a later case.
        if (c.asks != nullptr)
            AnswerNext(DialogAnswer::Press("Button1"));
        window->ChooseTileMenuEntry(c.id);
        Pump();
        ASSERT_EQ(Answered().size(), before + (c.asks != nullptr ? 1 : 0)) << c.label;
        if (c.asks != nullptr) {
            // A search from position 0 that answers 0 means the message starts with the expected
            // text; what follows it is left open.
            EXPECT_EQ(U(Answered().back().message).rfind(c.asks, 0), 0u)
                << c.label << ": " << U(Answered().back().message);
        }
        EXPECT_EQ(window->menuPluginIndex, -1) << c.label;
        // Answering No must leave everything as it was: no job started and the manual version
        // unchanged.
        EXPECT_EQ(manager->pluginJobMode.load(), 0) << c.label;
        EXPECT_EQ(U(Record(0).ManualVersion), c.manual) << c.label;
    }
    // A choice without an open menu claim is ignored.
    window->ChooseTileMenuEntry(6);
    // Id 6 would name version 1.0, so it is the claim, already used up by the last case, that
    // stops this choice.
    EXPECT_EQ(manager->pluginJobMode.load(), 0);
}

// A click on an entry closes the menu with its id; Yes starts the change at once.
TEST_F(TileMenuTest, ClickingAVersionAndYesStartsTheChange)
{
    Build();
    Install(0, "1.2");
    window->OpenTileMenu(0);
    Pump();
    // Position 2 of 1.2, 1.1, 1.0, so id 6 is version 1.0.
    YButton* entry = Entry(6);
    ASSERT_NE(entry, nullptr);
    AnswerNext(DialogAnswer::Press("Button0"));
    ControlEventArgs args;
    args.sender = entry;
    // Raises the button's own click event, so the way through the menu's value event to
    // OnTileMenuChoice is tested too, unlike in the tests that call ChooseTileMenuEntry directly.
    entry->ClickEvent.ExecuteImmediately(args);
    Pump();
    EXPECT_EQ(OpenMenu(), nullptr) << "the menu closed with the choice";
    ASSERT_EQ(Answered().size(), 1u);
    EXPECT_EQ(U(Answered()[0].title), "Question");
    EXPECT_EQ(window->menuPluginIndex, -1);
    // Both change at once with Yes: the record is fixed to 1.0, and its package names 1.0 in place
    // of the installed 1.2 while the download is still to come.
    EXPECT_EQ(U(Record(0).ManualVersion), "1.0");
    EXPECT_EQ(U(Global().Version), "1.0");
    EXPECT_TRUE(Global().DownloadRequested);
    EXPECT_EQ(manager->pluginJobMode.load(), 1);
    // Set by starting the change, which is why the fixture saves and restores this flag.
    EXPECT_TRUE(GetProgressState().AbortRequested);
    EXPECT_TRUE(log.Contains("Plugin Basalt set to version 1.0, manual version: '1.0'"));
    EXPECT_EQ(StatusText(0), "      Installing v1.0 (manual)") << "the tile shows the change";

    // While the run goes on, a menu request shows the busy box only.
    AnswerNext(DialogAnswer::Press("Button0"));
    window->OpenTileMenu(0);
    EXPECT_EQ(U(Answered().back().message), "Please wait until the current installation is finished.");
    // The choice used up the claim, and the refused request must not make a new one.
    EXPECT_EQ(window->menuPluginIndex, -1);
}

// The menu is modeless: a job that began while it was open refuses the choice with the busy box.
TEST_F(TileMenuTest, AChoiceAfterAJobBeganIsRefused)
{
    Build();
    window->OpenTileMenu(0);
    Pump();
    // The job begins after OpenTileMenu has made its own busy check, so the refusal has to come
    // from the choice.
    manager->pluginJobMode = 2;
    AnswerNext(DialogAnswer::Press("Button0"));
    window->ChooseTileMenuEntry(5);
    ASSERT_EQ(Answered().size(), 1u);
    EXPECT_EQ(U(Answered()[0].message), "Please wait until the current installation is finished.");
    // Version 1.1 was chosen, yet neither the record nor the package may show it, and the running
    // job keeps its mode.
    EXPECT_EQ(U(Record(0).ManualVersion), "");
    EXPECT_FALSE(Global().DownloadRequested);
    EXPECT_EQ(manager->pluginJobMode.load(), 2);
}

// "Help" in the menu, and F1 over a tile or any of its parts, show the tile's help.
TEST_F(TileMenuTest, HelpAndF1OverATileShowTheTilesHelp)
{
    Build();
    window->OpenTileMenu(0);
    Pump();
    window->ChooseTileMenuEntry(3);
    ASSERT_EQ(ShownHelp().size(), 1u);
    // RecordHelp puts the window's id first, so this also tells which window the help was shown
    // for.
    EXPECT_EQ(ShownHelp()[0].rfind("Quarrios: ", 0), 0u);
    EXPECT_NE(ShownHelp()[0].find("By right-clicking the plugin"), std::string::npos);

    // F1 over the tile's background shows its help.
    const PluginTileParts& tile = Tile(1);
    const YPoint origin = tile.tile->GetWindowOrigin();
    const YRect frame = NativeRect(*window);
    // The pointer is placed in screen coordinates: the window's frame plus the tile's origin, and
    // 3 further in so that it lies inside the tile.
    Display().MovePointer(platform::NativePoint{frame.x0 + origin.x + 3, frame.y0 + origin.y + 3});
    // Makes sure that the tile itself lies under the pointer; otherwise the help shown by F1 would
    // say nothing about the tile.
    ASSERT_EQ(window->FindDeepestAt(window->GetMousePosInWindow(), false), tile.tile);
    PressKey(*window, vk::F1);
    Pump();
    ASSERT_EQ(ShownHelp().size(), 2u);
    EXPECT_NE(ShownHelp()[1].find("By right-clicking the plugin"), std::string::npos) << ShownHelp()[1];

    // Over one of its parts (the test style gives them no area to point at), F1's help asks the
    // part, which has none of its own and takes the tile's.
    const struct {
        const char* part;
        YControl* control;
    } parts[] = {{"picture", tile.picture}, {"name", tile.name}, {"status", tile.status}, {"web button", tile.web}};
    for (const auto& part : parts) {
        SCOPED_TRACE(part.part);
        // Emptied for each part, so the single page expected below is that part's own.
        ShownHelp().clear();
        ShowHelpPopup(part.control, false);
        ASSERT_EQ(ShownHelp().size(), 1u);
        EXPECT_NE(ShownHelp()[0].find("By right-clicking the plugin"), std::string::npos) << ShownHelp()[0];
    }
}

}  // namespace
