/*
 * Builds preset bars on a shown editor window and drives them by running the items' press events,
 * then checks what reached the bound settings object, the item labels and flags, the clipboard and
 * the popup menu. The fixture binds one manager to the editor and to a preset file in the test's
 * temporary folder. Most effects are read from the settings object: the loaded value tells which
 * preset arrived, and the load counter tells whether a command ran at all. Tests with other needs
 * make further managers on the same editor, and the last test destroys the editor and the manager
 * in both orders.
 */
#include "presets/PresetBar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "controls/lists/PopupList.h"
#include "core/KeywordSwitch.h"
#include "core/YFile.h"
#include "gui/VirtualKeys.h"
#include "gui/YClipboard.h"
#include "presets/PresetPacking.h"
#include "presets/PresetTestHelpers.h"
#include "presets/PresetTree.h"
#include "presets/YPresetManager.h"
#include "text/FrameworkRandom.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

namespace {

using presettest::Utf8;

// Shows each preset's caption as its setting "A", which only the unpacked preset holds.
class CaptionFromSettings : public presettest::TwoSettings {
public:
    // Once saved, a preset is packed and no longer shows its settings as plain attributes, so the
    // caption below depends on being handed the unpacked element.
    bool NeedsUnpackedCaption() const override { return true; }
    bool GetPresetCaption(YElement& preset, YTextPainterPtr& painter, YControl*) override
    {
        // An element without "A" gives the caption "A=none", so a preset passed in still packed
        // fails the text comparison visibly.
        painter =
            MakeTextPainter(YString("A=") + preset.GetAttributeText(YKey("A"), YString("none")), TextLayout::Left);
        return true;
    }
};

// Shares one editor, one settings object and one manager bound as "ybartest", which reads and
// writes user/ybartest.presets. No bar is made here: each test creates the items it needs, so the
// attachment list holds just those.
class PresetBarTest : public StandardWindowsTest {
protected:
    // The window must exist before SetTarget, which is given its pointer.
    void SetUp() override
    {
        StandardWindowsTest::SetUp();
        editor = ShowMainWindow();
        presets = std::make_unique<YPresetManager>();
        presets->SetTarget(&target, YString("ybartest"), editor.get(), YString());
    }
    void TearDown() override
    {
        // The manager goes while the editor it was bound to is still there, and both go before the
        // base fixture is taken down. Resetting a pointer that a test has already emptied does
        // nothing.
        presets.reset();
        editor.reset();
        StandardWindowsTest::TearDown();
    }

    // The presets' file with the given top-level presets (settings A = 1, 2, 3 ...) and a folder
    // holding one more.
    void WritePresets(int32_t count)
    {
        // With a count of 2 the tree is P0 (A=1), P1 (A=2), then Folder holding Deep (A=99). The
        // value is the index plus one, so a loaded "A" identifies its preset and is never the 0
        // that could mean nothing was loaded.
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ybartestpresets>";
        for (int32_t i = 0; i < count; ++i)
            xml += "<preset name=\"P" + std::to_string(i) + "\" A=\"" + std::to_string(i + 1) + "\" B=\"0\"/>";
        xml += "<Directory Name=\"Folder\"><preset name=\"Deep\" A=\"99\" B=\"0\"/></Directory></ybartestpresets>";
        temp.Write("user/ybartest.presets", xml);
        // The manager was bound in SetUp, before this file was written, so it has to read it
        // again.
        presets->ReloadPresets();
    }

    // Takes in whatever is attached to the editor, in list order, not just the items one bar knows
    // about.
    std::vector<std::string> Ids() const
    {
        std::vector<std::string> ids;
        for (int32_t i = 0; i < editor->GetControlAttachments().GetCount(); ++i)
            ids.push_back(Utf8(editor->GetControlAttachments()[i]->id));
        return ids;
    }
    // Returns the first match, so with two bars on one editor it finds the item attached earlier.
    // A missing id gives null, which Press reports but a direct dereference would not survive.
    YControlAttachment* Item(const char* id) const
    {
        for (int32_t i = 0; i < editor->GetControlAttachments().GetCount(); ++i)
            if (editor->GetControlAttachments()[i]->id == YString::FromLatin1(id))
                return editor->GetControlAttachments()[i];
        return nullptr;
    }
    // What the caption button of the item does when it is clicked.
    static void Press(YControlAttachment* item)
    {
        // A failed assertion here leaves this helper only; the calling test carries on after the
        // press.
        ASSERT_NE(item, nullptr);
        EventArgument args;
        // The handlers take the item from the sender and the command window from the item's owner,
        // so the sender must be set.
        args.sender = item;
        // Runs the event without looking at the Enabled flag, so a press reaches the handler of a
        // disabled item too. The tests of commands that must do nothing rely on this.
        item->pressEvent.ExecuteImmediately(args);
    }
    static bool Enabled(const YControlAttachment* item) { return (item->flags & YControlAttachment::Enabled) != 0; }
    static bool Gap(const YControlAttachment* item) { return (item->flags & YControlAttachment::GapRight) != 0; }
    // Null when no popup is open and also when the open popup is not a list.
    PopupList* CurrentMenu() { return dynamic_cast<PopupList*>(module->popupWindow); }

    std::unique_ptr<YControl> editor;
    presettest::TwoSettings target;
    std::unique_ptr<YPresetManager> presets;
};

TEST_F(PresetBarTest, TheBarHoldsTheItemsOfItsOptionsWithTheGapOnTheLast)
{
    // "Save" needs three things at once: the secret features, withStepAndSave and a showText of at
    // least 1. The third row shows the last of these: with showText 0, "Save" and "Create" both go
    // although the other two are on, while "Previous" and "Next" stay.
    struct Case {
        int32_t showText;
        bool secret;
        bool withRandom;
        bool withStepAndSave;
        std::vector<std::string> ids;
    } cases[] = {
        {1, false, true, true, {"Presets", "Previous", "Next", "Random", "Create"}},
        {1, true, true, true, {"Presets", "Previous", "Next", "Random", "Save", "Create"}},
        {0, true, true, true, {"Presets", "Previous", "Next", "Random"}},
        {1, true, false, false, {"Presets"}},
        {1, false, false, true, {"Presets", "Previous", "Next", "Create"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids.size());
        // Set before the bar is created, because the choice of items is made there.
        presettest::SecretFeaturesSetting secret(c.secret);
        // A new window for each row, so that Ids() does not see the items of the row before.
        editor = ShowMainWindow();
        YPresetManager manager;
        manager.SetTarget(&target, YString("ybartest"), editor.get(), YString());
        PresetBarOptions options;
        options.showText = c.showText;
        options.withRandom = c.withRandom;
        options.withStepAndSave = c.withStepAndSave;
        PresetsListItem* made = manager.bar.Create(editor.get(), options);
        EXPECT_EQ(Ids(), c.ids);
        ASSERT_EQ(manager.bar.barItems.size(), c.ids.size());
        EXPECT_EQ(made, manager.bar.presetsItem);
        EXPECT_EQ(manager.bar.barItems[0], made);
        EXPECT_EQ(made->manager, &manager);
        EXPECT_FALSE(Enabled(made));
        for (size_t i = 0; i < manager.bar.barItems.size(); ++i) {
            // Demands the gap on the last item and its absence on the others. In the row with
            // "Presets" alone, that item is both first and last and so carries the gap itself.
            EXPECT_EQ(Gap(manager.bar.barItems[i]), i + 1 == manager.bar.barItems.size()) << c.ids[i];
            EXPECT_EQ(manager.bar.barItems[i]->owner, editor.get());
        }
        const bool text = c.showText >= 1;
        EXPECT_EQ(manager.bar.showsPresetName, text);
        EXPECT_EQ((made->flags & YControlAttachment::PreferAlternateContent) != 0, text);
        EXPECT_EQ(made->layoutRatioX, text ? 100 : 0);
        // 2147483647 is the largest int32_t, so an item without text has no practical width limit.
        EXPECT_EQ(made->maximalWidth, text ? 320 : 2147483647);
        EXPECT_EQ(Utf8(made->label.GetText()), text ? "Presets" : "");
        EXPECT_EQ(made->label->GetStdIcon(), StdIcon::Presets);
        EXPECT_EQ(made->orderKey, -100);
        manager.bar.presetsItem = nullptr;  // the editor goes first below; the manager already knows
        manager.bar.barItems.clear();
        editor.reset();
    }
}

TEST_F(PresetBarTest, ThePlacesAndHelpTextsFollowTheBar)
{
    // Brings "Save" into the bar, which the list of places below expects.
    presettest::SecretFeaturesSetting secret(true);
    presets->bar.Create(editor.get(), PresetBarOptions{});
    presets->bar.CreateClipboardButtons(editor.get());
    presets->bar.CreateRandomButton(editor.get(), RandomButtonLabel::Text, ConnectClick::Yes);
    // "Copy" and "Paste" share the key -91, so the key alone does not tell them apart; the bar's
    // own items have distinct keys from -100 to -95.
    const std::pair<const char*, int> places[] = {{"Presets", -100}, {"Previous", -99}, {"Next", -98}, {"Random", -97},
                                                  {"Save", -96},     {"Create", -95},   {"Copy", -91}, {"Paste", -91}};
    for (const auto& [id, place] : places)
        EXPECT_EQ(Item(id)->orderKey, place) << id;
    // This item was attached last, so it is taken by position rather than by its id.
    const YControlAttachment* randomSettings =
        editor->GetControlAttachments()[editor->GetControlAttachments().GetCount() - 1];
    EXPECT_EQ(randomSettings->orderKey, -90);
    EXPECT_EQ(Utf8(randomSettings->label.GetText()), "Random");
    EXPECT_TRUE(Gap(randomSettings));
    EXPECT_FALSE(Gap(Item("Copy")));
    EXPECT_TRUE(Gap(Item("Paste")));
    // Six items of the bar plus the random-settings item make 7; "Copy" and "Paste" are attached
    // to the editor but not counted in barItems.
    EXPECT_EQ(presets->bar.barItems.size(), 7u);  // the bar and the random-settings item
    EXPECT_TRUE(Item("Create")->helpText.IsEmpty());
    EXPECT_EQ(Utf8(Item("Next")->helpText),
              "<name><img icon=righttriangle> Right arrow</name> button loads the next preset.");
    EXPECT_EQ(Utf8(Item("Copy")->helpText),
              "<name><img icon=clipboardcopy> Copy</name> button copies the settings onto the system clipboard.");
    EXPECT_EQ(Utf8(randomSettings->helpText),
              "<name><img icon=randomize> Random</name> button generates random settings using the existing presets.");
}

TEST_F(PresetBarTest, CreateIsEnabledWhileBoundAndTheRestOnceThereIsAPreset)
{
    presettest::SecretFeaturesSetting secret(true);
    presets->bar.Create(editor.get(), PresetBarOptions{});
    // Makes sure this is the case of the very first preset, with no file on disk yet.
    ASSERT_FALSE(YFile::Exists(GuiText(temp / "user/ybartest.presets")));
    presets->bar.Update();
    for (const YControlAttachment* item : presets->bar.barItems)
        EXPECT_EQ(Enabled(item), item->id == YString("Create")) << Utf8(item->id);

    target.a = 7;
    // No Update call follows: the command itself has to refresh the bar once the first preset
    // exists.
    Press(Item("Create"));
    for (const YControlAttachment* item : presets->bar.barItems)
        EXPECT_TRUE(Enabled(item)) << Utf8(item->id);
    EXPECT_TRUE(YFile::Exists(GuiText(temp / "user/ybartest.presets")));
    EXPECT_TRUE(presets->HasPresets());
    EXPECT_TRUE(presets->currentPreset->CurrentPresetID.IsEmpty());  // the new preset is not current

    // A second bar on the same editor, for a manager without a binding: here even "Create" must
    // stay disabled.
    YPresetManager unbound;
    unbound.SetTarget(&target, YString(), editor.get(), YString());
    unbound.bar.Create(editor.get(), PresetBarOptions{});
    unbound.bar.Update();
    for (const YControlAttachment* item : unbound.bar.barItems)
        EXPECT_FALSE(Enabled(item)) << Utf8(item->id);
    // Item("Create") would find the first bar's item, attached earlier, so the press goes to the
    // last item of this bar instead.
    Press(unbound.bar.barItems.back());  // "Create" of an unbound manager does nothing
    EXPECT_FALSE(unbound.HasPresets());
}

TEST_F(PresetBarTest, TheNameOfTheCurrentPresetShowsOnThePresetsItem)
{
    WritePresets(3);
    presets->bar.Create(editor.get(), PresetBarOptions{});
    presets->bar.Update();
    // Presets exist but none is current yet, so the item still shows the general caption.
    EXPECT_EQ(Utf8(presets->bar.presetsItem->label.GetText()), "Presets");
    // With nothing current, a step forward lands on the first preset, P0 with A=1.
    Press(Item("Next"));
    EXPECT_EQ(target.a, 1);
    EXPECT_EQ(Utf8(presets->bar.presetsItem->label.GetText()), "P0");
    // The name has to be in the alternate content as well, since a "Presets" item with text
    // prefers that over its label.
    EXPECT_EQ(Utf8(presets->bar.presetsItem->alternates[2].GetText()), "P0");
    EXPECT_EQ(presets->bar.presetsItem->label->GetStdIcon(), StdIcon::Presets);
    EXPECT_EQ(presets->bar.presetsItem->label->iconPosition, int32_t(YTextPainter::IconLeft));
    EXPECT_TRUE(Has(presets->bar.presetsItem->label->layoutFlags, TextLayout::SingleLine));
    // Forward to P1 (A=2) and back to P0 (A=1).
    Press(Item("Next"));
    Press(Item("Previous"));
    EXPECT_EQ(target.a, 1);

    // An icon-only bar keeps its icon whatever is loaded.
    YPresetManager iconOnly;
    // Bound to the same file, so this manager has presets to step through as well.
    iconOnly.SetTarget(&target, YString("ybartest"), editor.get(), YString());
    PresetBarOptions options;
    options.showText = 0;
    iconOnly.bar.Create(editor.get(), options);
    // The step does load a preset, yet Update leaves a bar that shows no name alone, so the item
    // keeps its empty text and stays disabled.
    iconOnly.StepPreset(editor.get(), +1);
    EXPECT_EQ(Utf8(iconOnly.bar.presetsItem->label.GetText()), "");
    EXPECT_FALSE(Enabled(iconOnly.bar.presetsItem));
}

TEST_F(PresetBarTest, TheClicksRunTheirCommandsWithTheEditorAsWindow)
{
    WritePresets(3);
    presets->bar.Create(editor.get(), PresetBarOptions{});
    presettest::EventCounter loaded;
    presets->PresetLoadedEvent.Connect(&loaded, &presettest::EventCounter::On);

    // A plain click on "Presets" opens the window, which loads nothing.
    Press(presets->bar.presetsItem);
    EXPECT_EQ(target.loads, 0);
    // With Ctrl held it loads a random preset and makes it current.
    Display().SetPointerKeyState(keystate::Ctrl);
    Press(presets->bar.presetsItem);
    // Cleared right after the press, or the later clicks would count as Ctrl clicks too.
    Display().SetPointerKeyState(0);
    EXPECT_EQ(target.loads, 1);
    EXPECT_EQ(loaded.count, 1);
    // The event names the editor, the item's owner, as its sender rather than the item that was
    // pressed.
    EXPECT_EQ(loaded.sender, editor.get());
    EXPECT_FALSE(presets->currentPreset->CurrentPresetName.IsEmpty());
    EXPECT_EQ(Utf8(presets->bar.presetsItem->label.GetText()), Utf8(presets->currentPreset->CurrentPresetName));

    const YString before = presets->currentPreset->CurrentPresetID;
    Press(Item("Random"));
    EXPECT_EQ(target.loads, 2);
    EXPECT_NE(presets->currentPreset->CurrentPresetID, before);  // ten draws find another one
}

TEST_F(PresetBarTest, ThePresetsButtonDoesNothingWithoutAPreset)
{
    presets->bar.Create(editor.get(), PresetBarOptions{});
    // Ctrl is held because that path would load a preset at once if there were one, which makes
    // the early return visible in the load counter. Both the item's event and the public method
    // are tried.
    Display().SetPointerKeyState(keystate::Ctrl);
    Press(presets->bar.presetsItem);
    presets->bar.OnPresetsButton(editor.get());
    Display().SetPointerKeyState(0);
    EXPECT_EQ(target.loads, 0);
    EXPECT_TRUE(presets->currentPreset->CurrentPresetID.IsEmpty());

    // A preset only in a folder counts.
    temp.Write("user/ybartest.presets",
               "<ybartestpresets><Directory Name=\"F\"><preset name=\"Deep\" A=\"5\"/></Directory></ybartestpresets>");
    presets->ReloadPresets();
    Display().SetPointerKeyState(keystate::Ctrl);
    presets->bar.OnPresetsButton(editor.get());
    Display().SetPointerKeyState(0);
    // The folder's preset is the sole candidate, so the random choice can only give A=5.
    EXPECT_EQ(target.a, 5);
}

TEST_F(PresetBarTest, TheRandomizeButtonMakesRandomSettings)
{
    WritePresets(2);
    presettest::EventCounter events;
    presets->RandomSettingsEvent.Connect(&events, &presettest::EventCounter::On);
    YControlAttachment* random =
        presets->bar.CreateRandomButton(editor.get(), RandomButtonLabel::Icon, ConnectClick::Yes);
    EXPECT_EQ(random->label->GetStdIcon(), StdIcon::Randomize);
    // The same state is set before both runs, so the second repeats the first. If the first makes
    // n loads, the total must then be 2n, and the test need not know n.
    FrameworkRandom::SetState(12345);
    Press(random);
    const int32_t loadsByItem = target.loads;
    EXPECT_GT(loadsByItem, 0);
    FrameworkRandom::SetState(12345);
    presets->bar.OnRandomizeButton();
    EXPECT_EQ(target.loads, 2 * loadsByItem);  // the same draws, the same work
    EXPECT_EQ(events.count, 2);

    // With ConnectClick::No the item is attached without a handler, so pressing it leaves the load
    // count as it was.
    YControlAttachment* unconnected =
        presets->bar.CreateRandomButton(editor.get(), RandomButtonLabel::Text, ConnectClick::No);
    Press(unconnected);
    EXPECT_EQ(target.loads, 2 * loadsByItem);
}

TEST_F(PresetBarTest, CreateAndSaveShowTheirErrorsOverTheEditor)
{
    presettest::SecretFeaturesSetting secret(true);
    WritePresets(2);
    presets->bar.Create(editor.get(), PresetBarOptions{});
    // The answer is queued before the press because the message is shown and answered while the
    // press is still running.
    AnswerNext(DialogAnswer::Press("Button0"));
    Press(Item("Save"));  // nothing is current
    ASSERT_EQ(Answered().size(), 1u);
    EXPECT_EQ(Utf8(Answered()[0].message), "No preset is selected.");

    // A preset file that exists but cannot be read (a folder in its place, which not even the
    // superuser can read as a file): "Create" refuses and says why.
    const std::string path = temp / "user/ybartest.presets";
    // The file written above has to go first, since a folder cannot take the name of an existing
    // file.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    temp.Write("user/ybartest.presets/kept.txt", "kept");
    presets->ReloadPresets();
    AnswerNext(DialogAnswer::Press("Button0"));
    Press(Item("Create"));
    // Answered() keeps adding up over the test, so the second message is at index 1.
    ASSERT_EQ(Answered().size(), 2u);
    EXPECT_EQ(Utf8(Answered()[1].message), "The preset file \"" + path + "\" could not be read; it is left unchanged.");
    // The refused "Create" must not have replaced or emptied what stands at the file's path.
    EXPECT_EQ(testsupport::ReadFileBytes(path + "/kept.txt"), "kept");
}

TEST_F(PresetBarTest, TheClipboardButtonsCopyAndPaste)
{
    presets->bar.CreateClipboardButtons(editor.get());
    struct Case {
        uint8_t keys;
        const char* begins;
    } cases[] = {{0, "$"}, {keystate::Alt, "<?xml"}};
    for (const Case& c : cases) {
        // The value differs between the two rounds, so text left on the clipboard by the first
        // cannot pass for the second.
        target.a = 40 + c.keys;
        Display().SetPointerKeyState(c.keys);
        Press(Item("Copy"));
        Display().SetPointerKeyState(0);
        // rfind with position 0 can match only at the start, so a result of 0 means the text
        // begins with the given characters.
        EXPECT_EQ(Utf8(YClipboard::GetText()).rfind(c.begins, 0), 0u);
        // Wiped so that the value checked below can only have come from the clipboard.
        target.a = 0;
        Press(Item("Paste"));
        EXPECT_EQ(target.a, 40 + c.keys);
    }
    YClipboard::SetText(YString("Shopping list: milk"));
    Press(Item("Paste"));
    // Text that is no preset is still passed on as a load, with an element that has no attributes;
    // -1 is what the settings object then holds for "A".
    EXPECT_EQ(target.a, -1);  // an empty element
    EXPECT_EQ(target.lastLoaded.firstAttribute, nullptr);
}

TEST_F(PresetBarTest, TheMenuListsTheFirstHundredTopLevelPresets)
{
    // More top-level presets than the menu takes, so the cut at 100 shows: P99 is the last one
    // listed.
    WritePresets(150);
    struct Case {
        MenuEdit edit;
        std::vector<int64_t> fixed;
    } cases[] = {{MenuEdit::Without, {PresetMenuAdd, PresetMenuPresets}},
                 {MenuEdit::With, {PresetMenuAdd, PresetMenuPresets, PresetMenuEdit}}};
    PopupList* previous = nullptr;
    for (const Case& c : cases) {
        EXPECT_EQ(presets->ShowPresetMenu(editor.get(), c.edit), 1);
        PopupList* menu = CurrentMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_NE(menu, previous);  // the earlier menu was replaced
        previous = menu;
        EXPECT_EQ(Utf8(menu->GetId()), "Menu");
        PopupItemArray* items = menu->GetItems();
        // The command entries come on top of the hundred presets, giving 102 entries without
        // "Edit" and 103 with it.
        ASSERT_EQ(items->GetCount(), 100 + int32_t(c.fixed.size()));
        EXPECT_EQ(Utf8(items->At(0)->painter.GetText()), "P0");
        EXPECT_EQ(Utf8(items->At(99)->painter.GetText()), "P99");
        // A preset's entry id is its position in the list, which is how a choice finds its preset
        // again.
        for (int32_t i = 0; i < 100; ++i)
            EXPECT_EQ(items->At(i)->id, i);
        for (size_t i = 0; i < c.fixed.size(); ++i)
            EXPECT_EQ(items->At(100 + int32_t(i))->id, c.fixed[i]);
        EXPECT_EQ(presets->menuWindow, editor.get());
        EXPECT_EQ(presets->menuSource, presets.get());
    }
    YPresetManager unbound;
    // Without a binding the call returns 0 and leaves the menu that is already open in place.
    EXPECT_EQ(unbound.ShowPresetMenu(editor.get(), MenuEdit::With), 0);
    EXPECT_EQ(CurrentMenu(), previous);
}

TEST_F(PresetBarTest, AChosenMenuEntryRunsItsCommand)
{
    WritePresets(4);
    presettest::EventCounter edits;
    presets->EditEvent.Connect(&edits, &presettest::EventCounter::On);
    presets->ShowPresetMenu(editor.get(), MenuEdit::With);
    PopupChoiceArgs choice;
    // Position 2 is the third preset, P2, whose setting is A=3.
    choice.value = 2;
    CurrentMenu()->choiceEvent.ExecuteImmediately(choice);
    EXPECT_EQ(target.a, 3);
    EXPECT_TRUE(presets->currentPreset->CurrentPresetID.IsEmpty());  // applied, not made current

    choice.value = PresetMenuEdit;
    CurrentMenu()->choiceEvent.ExecuteImmediately(choice);
    EXPECT_EQ(edits.count, 0);  // posted
    // The edit event arrives only when the message queue runs, so the count is checked before and
    // after.
    Pump();
    EXPECT_EQ(edits.count, 1);

    // "Add" asks for the name; the question is not bound here, so nothing is added.
    choice.value = PresetMenuAdd;
    CurrentMenu()->choiceEvent.ExecuteImmediately(choice);
    EXPECT_EQ(presettest::Outline(presets->tree), "P0,P1,P2,P3,Folder[Deep]");
    // A preset gone since the menu opened, or an unknown value, loads nothing.
    const int32_t loads = target.loads;
    // Four presets take the positions 0 to 3, so 4 is one past the last and -1 lies before the
    // first. The two large values match no preset's position either.
    for (int64_t value : {int64_t(4), int64_t(-1), int64_t(100003), int64_t(99999)}) {
        choice.value = value;
        CurrentMenu()->choiceEvent.ExecuteImmediately(choice);
    }
    EXPECT_EQ(target.loads, loads);
}

TEST_F(PresetBarTest, MenuCaptionsOfPackedPresetsComeFromTheUnpackedCopy)
{
    CaptionFromSettings captions;
    presets->SetTarget(&captions, YString("ybartest"), editor.get(), YString());
    WritePresets(2);
    presets->SavePresets();  // packs the presets
    // Confirms that the presets really are packed; otherwise the captions would come out right
    // without any unpacking.
    ASSERT_NE(presets->tree.firstChild->FindAttribute(CompressedKey), nullptr);
    std::vector<YTextPainterPtr> found;
    presets->CollectMenuCaptions(editor.get(), found, 100);
    // Folder's preset is not collected, so the two top-level ones are all there is.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(Utf8(found[0].GetText()), "A=1");
    EXPECT_EQ(Utf8(found[1].GetText()), "A=2");
    found.clear();
    // A limit below the number of presets cuts the list short: one caption out of two.
    presets->CollectMenuCaptions(editor.get(), found, 1);
    EXPECT_EQ(found.size(), 1u);
}

TEST_F(PresetBarTest, TheEditorGoingFirstLeavesTheManagerWithoutItems)
{
    presets->bar.Create(editor.get(), PresetBarOptions{});
    presets->bar.CreateRandomButton(editor.get(), RandomButtonLabel::Text, ConnectClick::Yes);
    // Destroying the editor destroys its items, the "Presets" item among them, and that is the
    // bar's signal to forget the random-settings item as well.
    editor.reset();
    EXPECT_EQ(presets->bar.presetsItem, nullptr);
    EXPECT_TRUE(presets->bar.barItems.empty());
    // With no item left the call must return without touching anything.
    presets->bar.Update();

    // The manager going first leaves the items' click events.
    editor = ShowMainWindow();
    presets->bar.Create(editor.get(), PresetBarOptions{});
    presets->bar.CreateClipboardButtons(editor.get());
    WritePresets(2);
    // The items live on with their editor. Had the bar stayed connected, the presses below would
    // call into a destroyed manager.
    presets.reset();
    Press(Item("Next"));
    Press(Item("Copy"));
    EXPECT_EQ(target.loads, 0);
}

}  // namespace
