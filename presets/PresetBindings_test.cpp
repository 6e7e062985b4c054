/*
 * Runs the preset name question through the real hooks, with prepared answers in place of a user.
 * A test queues its answer first, then calls SavePreset or AddPreset, and afterwards checks the
 * recorded dialogs, the element and the file. The hooks are bound before each test and unbound
 * after it.
 */
#include "presets/PresetBindings.h"

#include <gtest/gtest.h>

#include "core/Paths.h"
#include "core/YFile.h"
#include "presets/PresetTestHelpers.h"
#include "presets/YPresetManager.h"
#include "windows/dialogs/EditDialogs.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

namespace {

class PresetNameQuestionTest : public StandardWindowsTest {
protected:
    void SetUp() override
    {
        StandardWindowsTest::SetUp();
        BindPresets();
        window = ShowMainWindow();
    }
    void TearDown() override
    {
        // The window goes while the base fixture is still set up, and the hooks are taken back so
        // that the next test starts without them.
        window.reset();
        presettest::UnbindPresetHooks();
        StandardWindowsTest::TearDown();
    }
    std::unique_ptr<YControl> window;
};

TEST_F(PresetNameQuestionTest, TheBaseSavePresetAsksWithTheEditDialogWithInformation)
{
    struct Case {
        const char* button;
        bool saved;
    } cases[] = {{"Ok", true}, {"Cancel", false}};
    for (const Case& c : cases) {
        // Target and preset are new for each case, so nothing written after Ok can be mistaken for
        // a result of Cancel.
        presettest::TwoSettings target;
        YElement preset(YString("preset"));
        preset.SetAttribute("info", YVariant(YString("old note")));
        YString name;
        YString proposed;
        YString label;
        YString note;
        // Has to be prepared before SavePreset, since the dialog opens and closes inside that
        // call. The inspector copies the proposed texts before "Lead" is typed over the name.
        StandardWindowsTest::InspectThenAnswer<EditorDialog>(
            [&](EditorDialog& dialog) {
                ASSERT_NE(dialog.SecondEdit, nullptr);
                label = dialog.SecondEdit->GetCaptionText();
                note = dialog.SecondEdit->GetText();
                if (auto* edit = dynamic_cast<YEdit*>(dialog.FindById(YString("Editor"))))
                    proposed = edit->GetText();
            },
            DialogAnswer::Press(c.button).Typing(YString("Lead")));
        // The count 4 leads to the proposal "Preset 5", one more than the presets there are. The
        // false argument allows the question; with true the name would not be asked for.
        EXPECT_EQ(target.SavePreset(preset, 4, window.get(), false, name), c.saved) << c.button;
        ASSERT_FALSE(Answered().empty());
        EXPECT_EQ(Answered().back().id, YString("EditDialogWithInfo"));
        EXPECT_EQ(Answered().back().title, YString("Enter the name of the new preset"));
        EXPECT_EQ(label, YString("Information"));
        EXPECT_EQ(proposed, YString("Preset 5"));
        EXPECT_EQ(note, YString("old note"));
        EXPECT_EQ(preset.GetAttributeText("name"), c.saved ? YString("Lead") : YString()) << c.button;
        EXPECT_EQ(preset.FindAttribute("A") != nullptr, c.saved) << c.button;
    }
}

// "Add" of the preset menu: the name is asked for; a cancelled question writes nothing.
TEST_F(PresetNameQuestionTest, AddPresetSavesOnlyWhatTheUserNamed)
{
    testsupport::TempFolder temp("quarrio-presets-");
    const YString file = PathFromSystemBytes(temp / "add.presets");
    presettest::TwoSettings target;
    target.a = 8;
    YPresetManager manager;
    manager.SetTarget(&target, YString("ytest"), window.get(), file);

    AnswerNext(DialogAnswer::Press("Cancel"));
    manager.AddPreset(window.get(), YString());
    // AddPreset puts a child into the tree before it asks, so an empty outline shows that the
    // child was taken out again.
    EXPECT_EQ(presettest::Outline(manager.tree), "");
    EXPECT_FALSE(YFile::Exists(file));

    AnswerNext(DialogAnswer::Press("Ok").Typing(YString("Lead")));
    manager.AddPreset(window.get(), YString());
    EXPECT_EQ(Answered().back().message, YString("Preset 1"));  // the menu passes count 0
    // Read back through a separate element, which proves that the preset reached the file and not
    // just the manager's tree.
    YElement saved;
    saved.LoadFile(file);
    EXPECT_EQ(presettest::Outline(saved), "Lead");
    EXPECT_EQ(manager.currentPreset->CurrentPresetID, YString());  // an added preset is not current
}

// Without a window nothing can be shown: the question answers "cancelled".
TEST_F(PresetNameQuestionTest, NoWindowCancels)
{
    presettest::TwoSettings target;
    YElement preset(YString("preset"));
    YString name;
    EXPECT_FALSE(target.SavePreset(preset, 0, nullptr, false, name));
    // No answer was used up, so the refusal came without a dialog being opened.
    EXPECT_TRUE(Answered().empty());
}

}  // namespace
