/*
 * Checks how a control window writes its position, size, maximized and collapsed state into a
 * YElement and takes them back. Some tests save from one window and load into a second one made
 * with another size, so a match must come from the element; others write the attributes by hand.
 * Sizes pass through the style's scale in both directions while positions do not, and loading fits
 * the rectangle to the monitors present at that moment. The later tests carry the same element
 * through state files, child controls, presets and caption attachments. Scale and monitors belong
 * to the fixture and are set before the window that depends on them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/WindowTestSupport.h"
#include "controls/YControlAttachment.h"
#include "core/testsupport/TextConversions.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

using testsupport::Utf8;

namespace {

// Returns the value as UTF-8, so expectations can be plain literals. Absence is checked separately
// with HasAttribute.
std::string Attribute(YElement& node, const char* key)
{
    return node.GetAttributeText(YKey(YString::FromLatin1(key))).ToUTF8StdString();
}

void SetAttribute(YElement& node, const char* key, const char* value)
{
    node.SetAttribute(YKey(YString::FromLatin1(key)), YString::FromLatin1(value));
}

// Takes a width and height but stores edges: Monitor(1920, 0, 1280, 1024, false) has its right
// edge at 3200. The work area equals the bounds, so expected positions follow from the monitor
// size alone.
platform::NativeMonitor Monitor(int32_t left, int32_t top, int32_t width, int32_t height, bool primary)
{
    platform::NativeMonitor monitor;
    monitor.bounds = platform::NativeRect{left, top, left + width, top + height};
    monitor.workArea = monitor.bounds;
    monitor.primary = primary;
    return monitor;
}

}  // namespace

// The window is 800 by 600 in pixels and the scale is 1.5, so the stored size is 800 / 1.5 = 533
// (the fraction is dropped) by 600 / 1.5 = 400. The position is stored unscaled.
TEST_F(WindowTest, WindowSizeIsStoredInDesignUnits)
{
    style.scale = 1.5;
    auto window = NewWindow("main", {800, 600}, nullptr, YPoint{120, 80});
    YElement state(YString("ControlState"));
    EXPECT_TRUE(window->SaveWindowState(state));
    EXPECT_EQ(Attribute(state, "WindowPos"), "120,80");
    EXPECT_EQ(Attribute(state, "WindowSize"), "533,400");
    // A state that does not apply is left out, not written as "0"; this window was never made
    // collapsable.
    EXPECT_FALSE(state.HasAttribute(YKey("maximized")));
    EXPECT_FALSE(state.HasAttribute(YKey("collapsed")));

    // A maximized window writes it; restored and saved again, the attribute goes.
    window->ShowWindow();
    window->MaximizeWindow();
    // Saves into the element that already holds the earlier attributes. Reusing it matters for the
    // last check, where saving must remove a stale "maximized" and not merely refrain from adding
    // one.
    window->SaveWindowState(state);
    EXPECT_EQ(Attribute(state, "maximized"), "1");
    window->RestoreWindow();
    window->SaveWindowState(state);
    EXPECT_FALSE(state.HasAttribute(YKey("maximized")));
}

// Loading multiplies the stored size by 1.5, limits it to the work area and then shifts the window
// inside. For "1800,1000" with "200,100" the size becomes 300 by 150, so the position ends at 1920
// - 300 = 1620 and 1080 - 150 = 930. "4000,4000" would become 6000 by 6000 and is cut to the full
// 1920 by 1080, which leaves 0,0 as the only position.
TEST_F(WindowTest, LoadingPlacesAndSizesTheWindow)
{
    style.scale = 1.5;
    struct Case {
        const char* position;
        const char* size;  // null: no "WindowSize"
        // Both expectations are in pixels, after scaling and fitting. In the last case the
        // position is the largest 32-bit integer, so adding the width of 300 to it in 32 bits
        // would overflow; the expected x is still 1920 - 300 = 1620.
        YPoint expectedPosition, expectedSize;
    } cases[] = {
        {"10,20", "400,300", {10, 20}, {600, 450}},
        {"100;200", nullptr, {100, 200}, {300, 200}},                 // a semicolon; the size kept exactly
        {"1800,1000", "200,100", {1620, 930}, {300, 150}},            // moved back into the work area
        {"-500,-500", "4000,4000", {0, 0}, {1920, 1080}},             // never larger than the area
        {"x,y", "0,0", {0, 0}, {50, 40}},                             // unreadable: zeros, the minimal size
        {"2147483647,2147483647", nullptr, {1620, 880}, {300, 200}},  // at the end of the integers
    };
    for (const Case& c : cases) {
        auto window = NewWindow("main", {300, 200});
        YElement state(YString("ControlState"));
        SetAttribute(state, "WindowPos", c.position);
        // Without a stored size the window keeps its 300 by 200 pixels, with no trip through
        // design units that could round them.
        if (c.size != nullptr)
            SetAttribute(state, "WindowSize", c.size);
        window->LoadWindowState(state);
        EXPECT_EQ(window->GetPosition(), c.expectedPosition) << c.position;
        EXPECT_EQ(window->GetSize(), c.expectedSize) << c.position;
        // The native window must have moved too, not just the position the control remembers.
        YRect native = NativeRect(*window);
        EXPECT_EQ((YPoint{native.x0, native.y0}), c.expectedPosition) << c.position;
        EXPECT_TRUE(window->TestFlag(ControlFlag::StatePositioned));
    }

    // Without "WindowPos" nothing of position and size is applied.
    auto window = NewWindow("main", {300, 200});
    // The size alone is ignored: 10 by 10 would otherwise have changed the 300 by 200 window. The
    // position stays at the 100,100 that NewWindow gives when none is passed.
    YElement state(YString("ControlState"));
    SetAttribute(state, "WindowSize", "10,10");
    window->LoadWindowState(state);
    EXPECT_EQ(window->GetSize(), (YPoint{300, 200}));
    EXPECT_EQ(window->GetPosition(), (YPoint{100, 100}));
}

// The same element is loaded twice and only the caption buttons differ, by the bit 0x02. The first
// load still applies the position, so a refused "maximized" does not discard the rest of the
// state.
TEST_F(WindowTest, MaximizedIsReadOnlyWhereTheWindowMayBeMaximized)
{
    auto window = NewWindow("main", {300, 200});
    window->ShowWindow();
    YElement state(YString("ControlState"));
    SetAttribute(state, "maximized", "1");
    SetAttribute(state, "WindowPos", "40,50");
    window->SetCaptionButtons(0x1D);  // no maximize button
    window->LoadWindowState(state);
    EXPECT_FALSE(window->IsMaximized());
    EXPECT_EQ(window->GetPosition(), (YPoint{40, 50}));
    window->SetCaptionButtons(0x1F);
    window->LoadWindowState(state);
    EXPECT_TRUE(window->IsMaximized());
}

// The window fits the second monitor exactly to its right edge, as 2200 + 1000 = 3200. Once only a
// 1280 by 800 monitor is left, the height of 900 is cut to 800, x becomes 1280 - 1000 = 280 and y
// becomes 0.
TEST_F(WindowTest, AWindowFromAVanishedMonitorLandsOnTheNearestWorkArea)
{
    Display().SetMonitors({Monitor(0, 0, 1920, 1080, true), Monitor(1920, 0, 1280, 1024, false)});
    auto window = NewWindow("main", {1000, 900}, nullptr, YPoint{2200, 100});
    YElement state(YString("ControlState"));
    // The state has to be saved while the second monitor still exists, so that the element holds a
    // position outside the later desktop.
    window->SaveWindowState(state);
    Display().SetMonitors({Monitor(0, 0, 1280, 800, true)});
    auto again = NewWindow("main", {300, 200});
    again->LoadWindowState(state);
    EXPECT_EQ(again->GetPosition(), (YPoint{280, 0}));
    EXPECT_EQ(again->GetSize(), (YPoint{1000, 800}));
}

// Follows one dialog through a cancelled and an accepted modal run, then opens a second window
// with the same id. The file name is built from that id, which is how the second window finds the
// state.
TEST_F(WindowTest, TheStateFileIsWrittenWhenHiddenAndReadAtTheFirstRelayout)
{
    auto dialog = NewWindow("Options", {320, 240}, nullptr, YPoint{200, 150});
    dialog->SetFlag(ControlFlag::autosavestate, true);
    dialog->SetFlag(YControl::SaveStateOnlyWhenAccepted, true);
    const std::string path = Utf8(dialog->GetStateFilePath());
    EXPECT_EQ(std::filesystem::path(path).filename(), "Window_Options.winstate");
    // A search that may only start at 0 is a prefix test: the file must lie below the user
    // directory of the fixture.
    EXPECT_EQ(path.rfind(temp / "user", 0), 0u) << path;

    // Cancelled: nothing is written; ended with 1: the file is there.
    RunSoon([&] { dialog->Dismiss(); });
    // ShowModal does not return until the dialog ends, so the call that ends it has to be queued
    // beforehand.
    EXPECT_EQ(dialog->ShowModal(), ModalCancel);
    EXPECT_FALSE(std::filesystem::exists(path));
    RunSoon([&] { dialog->EndModal(ModalOk); });
    // Moves the dialog away from its initial 200,150, so that the position read back later can
    // only be the one saved at the accepted close.
    dialog->MoveNativeWindowTo(YPoint{260, 170});
    EXPECT_EQ(dialog->ShowModal(), ModalOk);
    ASSERT_TRUE(std::filesystem::exists(path));

    // A new window of that id reopens where the old one was, and is not centred.
    auto again = NewWindow("Options", {100, 100});
    again->SetFlag(ControlFlag::autosavestate, true);
    // Centring is requested on purpose: the loaded position must win over it when the window is
    // first shown.
    again->SetFlag(ControlFlag::movetoscreencenter, true);
    again->ShowWindow();
    EXPECT_EQ(again->GetPosition(), (YPoint{260, 170}));
    EXPECT_EQ(again->GetSize(), (YPoint{320, 240}));
    EXPECT_TRUE(again->TestFlag(ControlFlag::StateFileLoaded));
}

// A state file the window cannot take (cut short, random bytes, another program's XML) leaves
// the window where its layout put it and is kept aside with its bytes, so the state saved at the
// close writes no file over it; a file of ours under another root name is still read.
TEST_F(WindowTest, ADamagedStateFileIsKeptAsideAndChangesNothing)
{
    const struct {
        const char* name;
        // A std::string, so that zero bytes survive. The explicit length of 12 in the second case
        // covers ten bytes, the written zero and the literal's own terminator; without it the text
        // would end at the first zero.
        std::string bytes;
        bool read;
    } cases[] = {
        {"cut in half", "<?xml version=\"1.0\"?>\n<ControlState WindowPos=\"40", false},
        {"random bytes", std::string("\x91\x02garbage\xff\0", 12), false},
        {"another program's file", "<?xml version=\"1.0\"?><Unrelated a=\"1\"><x/></Unrelated>", false},
        {"renamed root", "<?xml version=\"1.0\"?><Renamed WindowPos=\"40,50\"/>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, or its set-aside file would be counted again below.
        std::filesystem::remove_all(temp / "user");
        auto window = NewWindow("Kept", {320, 240}, nullptr, YPoint{200, 150});
        const std::string path = Utf8(window->GetStateFilePath());
        temp.Write("user/Window_Kept.winstate", c.bytes);
        window->LoadStateFile();
        EXPECT_EQ(window->GetPosition(), c.read ? (YPoint{40, 50}) : (YPoint{200, 150}));
        // Only the start of the name is compared, since the part after "unreadable-" is not fixed
        // here.
        std::vector<std::string> aside;
        for (const auto& entry : std::filesystem::directory_iterator(temp / "user"))
            if (entry.path().filename().string().rfind("Window_Kept.winstate.unreadable-", 0) == 0)
                aside.push_back(entry.path().string());
        EXPECT_EQ(aside.size(), c.read ? 0u : 1u);
        if (!aside.empty()) {
            EXPECT_EQ(testsupport::ReadFileBytes(aside.front()), c.bytes);
        }
        // A rejected file is moved, not copied: its old path must be free afterwards. A file that
        // was read stays in place.
        EXPECT_EQ(std::filesystem::exists(path), c.read);
    }
}

// An empty id gives an empty path and therefore no file. In "a/b\\.." both kinds of separator
// become underscores while the dots stay, so the name is "Window_a_b_" + ".." + ".winstate", and
// the id cannot lead out of the user directory.
TEST_F(WindowTest, IdsNameTheStateFileSafely)
{
    auto unnamed = NewWindow("", {100, 100});
    EXPECT_TRUE(unnamed->GetStateFilePath().IsEmpty());
    EXPECT_TRUE(unnamed->SaveWindowStateFile());  // nothing written
    EXPECT_FALSE(std::filesystem::exists(temp / "user/Window_.winstate"));

    auto slashed = NewWindow("a/b\\..", {100, 100});
    EXPECT_FALSE(slashed->SaveWindowStateFile());
    const std::string path = Utf8(slashed->GetStateFilePath());
    EXPECT_EQ(std::filesystem::path(path).filename(), "Window_a_b_...winstate");
    EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(temp / "user"));
    EXPECT_TRUE(std::filesystem::exists(path));
}

// The saved elements nest as the controls do: "Inner" lies inside the element of "Panel", not
// directly under the window. Controls without an id, with saving disabled or with nothing to write
// must leave no element behind.
TEST_F(WindowTest, ChildrenKeepTheirStateUnderTheirIds)
{
    auto window = NewWindow("main", {400, 300});
    auto* panel = new YControl(window.get(), "Panel");
    panel->SetFlag(ControlFlag::collapsable, true);
    panel->ToggleCollapsed();
    auto* inner = new YControl(panel, "Inner");
    inner->SetFlag(ControlFlag::collapsable, true);
    auto* unnamed = new YControl(window.get(), "");
    unnamed->SetFlag(ControlFlag::collapsable, true);
    auto* excluded = new YControl(window.get(), "Excluded");
    excluded->SetFlag(ControlFlag::collapsable, true);
    excluded->SetFlag(ControlFlag::enablesavestate, false);
    new YControl(window.get(), "Plain");  // writes nothing: leaves no element

    YElement state(YString("ControlState"));
    window->SaveWindowState(state);
    // The id is "Panel", so this lookup also shows that element names match whatever their case.
    YElement* panelState = state.FindSubItem("panel");
    ASSERT_NE(panelState, nullptr);
    EXPECT_EQ(Attribute(*panelState, "collapsed"), "1");
    ASSERT_NE(panelState->FindSubItem("Inner"), nullptr);
    // An expanded control that is collapsable writes "0", unlike one that cannot collapse, which
    // writes no attribute.
    EXPECT_EQ(Attribute(*panelState->FindSubItem("Inner"), "collapsed"), "0");
    EXPECT_EQ(state.FindSubItem("Excluded"), nullptr);
    EXPECT_EQ(state.FindSubItem("Plain"), nullptr);
    EXPECT_EQ(state.FindSubItem(""), nullptr);

    // Loading expands the panel again from a state that says so.
    SetAttribute(*panelState, "collapsed", "0");
    window->LoadWindowState(state);
    EXPECT_FALSE(panel->IsCollapsed());
}

// While collapsed, the window must store its full 400 by 300 and not the smaller size it shows.
// Otherwise the next session would expand it to the collapsed height. The second window starts at
// 200 by 100, so the expanded size is known to come from the state.
TEST_F(WindowTest, ACollapsedWindowKeepsTheSizeItExpandsTo)
{
    auto window = NewWindow("main", {400, 300}, nullptr, YPoint{100, 100});
    window->SetFlag(ControlFlag::collapsable, true);
    window->ToggleCollapsed();
    ASSERT_TRUE(window->IsCollapsed());
    ASSERT_LT(window->GetEffectiveSize().y, 300);

    YElement state(YString("ControlState"));
    window->SaveWindowState(state);
    EXPECT_EQ(Attribute(state, "WindowSize"), "400,300");
    EXPECT_EQ(Attribute(state, "collapsed"), "1");

    // Opened again, the window is collapsed and expands to its former size.
    auto again = NewWindow("main", {200, 100});
    again->SetFlag(ControlFlag::collapsable, true);
    again->LoadWindowState(state);
    EXPECT_TRUE(again->IsCollapsed());
    again->ToggleCollapsed();
    EXPECT_EQ(again->GetEffectiveSize(), (YPoint{400, 300}));
}

// The control that loads a preset keeps its own position, size and collapsed state; only the
// controls below it take theirs from the preset. The follower has no separate value: its binding
// points at the leader's, so loading has to write through that pointer and not replace it.
TEST_F(WindowTest, APresetNeitherMovesTheWindowNorBreaksACollapseLink)
{
    auto window = NewWindow("main", {400, 300}, nullptr, YPoint{100, 100});
    window->SetFlag(ControlFlag::collapsable, true);
    auto* leader = new YControl(window.get(), "Leader");
    auto* follower = new YControl(window.get(), "Follower");
    follower->SetFlag(ControlFlag::collapsable, true);
    CollapsedBinding link;
    // Copies the address of the leader's value, not the value itself, so both controls read and
    // write one bool from here on.
    link.value = leader->GetCollapsedBinding().value;
    follower->SetCollapsedSource(link);
    ASSERT_EQ(follower->GetCollapsedBinding().value, &leader->GetCollapsedBinding().own);

    YElement preset(YString("preset"));
    YElement* state = preset.GetOrAddSubItem("state");
    SetAttribute(*state, "WindowPos", "700,500");
    SetAttribute(*state, "WindowSize", "50,50");
    SetAttribute(*state, "collapsed", "1");
    YElement* followerState = state->GetOrAddSubItem("Follower");
    SetAttribute(*followerState, "collapsed", "1");

    EXPECT_TRUE(window->LoadPreset(preset, window.get()));
    EXPECT_EQ(window->GetPosition(), (YPoint{100, 100}));
    EXPECT_EQ(window->GetSize(), (YPoint{400, 300}));
    EXPECT_FALSE(window->IsCollapsed());   // the loading control's own state is kept
    EXPECT_TRUE(follower->IsCollapsed());  // through the link: the leader collapsed too
    EXPECT_EQ(follower->GetCollapsedBinding().value, &leader->GetCollapsedBinding().own);
    EXPECT_TRUE(leader->GetCollapsedBinding().own);

    // A preset of the follower itself restores its state through the link as well.
    YElement own(YString("preset"));
    SetAttribute(*own.GetOrAddSubItem("state"), "collapsed", "0");
    // The follower is now the loading control itself, so the "0" does not stick and the shared
    // value stays true.
    follower->LoadPreset(own, follower);
    EXPECT_EQ(follower->GetCollapsedBinding().value, &leader->GetCollapsedBinding().own);
    EXPECT_TRUE(follower->IsCollapsed());
}

// Sub-controls are stored even though the window's savesubcontrolstate flag is off, and the flag
// must be off again afterwards: saving a preset may override it only for the duration of the call.
TEST_F(WindowTest, SavingAPresetStoresTheSubControls)
{
    auto window = NewWindow("main", {400, 300});
    window->SetFlag(ControlFlag::savesubcontrolstate, false);
    auto* panel = new YControl(window.get(), "Panel");
    panel->SetFlag(ControlFlag::collapsable, true);
    YElement preset(YString("preset"));
    YString name("Mine");
    EXPECT_TRUE(window->SavePreset(preset, 0, window.get(), true, name));
    YElement* state = preset.FindSubItem("state");
    ASSERT_NE(state, nullptr);
    EXPECT_NE(state->FindSubItem("Panel"), nullptr);
    EXPECT_FALSE(window->TestFlag(ControlFlag::savesubcontrolstate));
    // Not quiet: the unbound name question cancels, and nothing is stored.
    YElement cancelled(YString("preset"));
    EXPECT_FALSE(window->SavePreset(cancelled, 0, window.get(), false, name));
    EXPECT_EQ(cancelled.FindSubItem("state"), nullptr);
}

// Switchable items are saved under their ids, and the plain one is not, although it is on. The
// first item is bound to the local variable, so loading must change "invert" itself; the third
// holds its own value.
TEST_F(WindowTest, SwitchedCaptionItemsKeepTheirState)
{
    auto window = NewWindow("main", {400, 300});
    bool invert = true;
    YControlAttachment inverted("Invert", YTextPainterPtr(), ItemSwitch::Switchable, BoolBinding::To(invert));
    YControlAttachment plain("Help", YTextPainterPtr(), ItemSwitch::Plain, BoolBinding(true));
    YControlAttachment grid("Grid", YTextPainterPtr(), ItemSwitch::Switchable, BoolBinding(false));
    for (YControlAttachment* item : {&inverted, &plain, &grid})
        window->GetControlAttachments().Add(item);

    YElement state(YString("ControlState"));
    window->SaveWindowState(state);
    EXPECT_EQ(Attribute(state, "Invert"), "1");
    EXPECT_EQ(Attribute(state, "Grid"), "0");
    EXPECT_FALSE(state.HasAttribute(YKey("Help")));

    // "invert" names the first item whatever its case; the second keeps its value when absent.
    YElement loaded(YString("ControlState"));
    SetAttribute(loaded, "invert", "0");
    window->LoadWindowState(loaded);
    EXPECT_FALSE(invert);
    EXPECT_TRUE(inverted.changed);
    EXPECT_FALSE(grid.IsOn());
    // The switchable item is marked as changed even though the element has no "Grid" and its value
    // stayed false.
    EXPECT_TRUE(grid.changed);
    EXPECT_FALSE(plain.changed);
    // The attachments are locals declared after the window and are destroyed before it, so its
    // list must let go of them first.
    window->GetControlAttachments().Clear();
}
