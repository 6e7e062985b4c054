// The colour editor's presets as BindPresets builds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/VirtualKeys.h"
#include "gui/YClipboard.h"
#include "presets/PresetBar.h"
#include "presets/PresetBindings.h"
#include "presets/PresetTestHelpers.h"
#include "presets/YPresetManager.h"
#include "windows/editors/EditorTestHelpers.h"
#include "windows/editors/YColorEditor.h"

namespace {

using presettest::Utf8;

class ColorEditorPresetsTest : public editortest::EditorTest {
protected:
    void SetUp() override
    {
        editortest::EditorTest::SetUp();
        BindPresets();
    }
    void TearDown() override
    {
        presettest::UnbindPresetHooks();
        editortest::EditorTest::TearDown();
    }
    YColorEditor* ShownEditor(uint32_t start)
    {
        auto* editor = Show(new YColorEditor(window.get(), YString("editor"), YValueBinding<uint32_t>(start)));
        changes.Connect(editor->ChangedEvent);
        return editor;
    }
    static std::vector<std::string> Ids(const YControl& control)
    {
        std::vector<std::string> ids;
        for (int32_t i = 0; i < control.GetControlAttachments().GetCount(); ++i)
            ids.push_back(Utf8(control.GetControlAttachments()[i]->id));
        return ids;
    }
    static PresetsListItem* PresetsItemOf(YControl& control)
    {
        for (int32_t i = 0; i < control.GetControlAttachments().GetCount(); ++i)
            if (auto* item = dynamic_cast<PresetsListItem*>(control.GetControlAttachments()[i]))
                return item;
        return nullptr;
    }

    EventCounter changes;
};

TEST_F(ColorEditorPresetsTest, TheEditorShowsTheBarAndTheClipboardPair)
{
    YColorEditor* editor = ShownEditor(0xFF336699u);
    EXPECT_EQ(Ids(*editor), (std::vector<std::string>{"Random", "RandomizeWithAlpha", "Presets", "Previous", "Next",
                                                      "Random", "Create", "Copy", "Paste"}));
    PresetsListItem* presets = PresetsItemOf(*editor);
    ASSERT_NE(presets, nullptr);
    YPresetManager* manager = presets->manager;
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(Utf8(manager->typeName), "ycolor");
    EXPECT_EQ(manager->target, static_cast<YPresetable*>(editor));
    EXPECT_EQ(manager->window, nullptr);
    EXPECT_TRUE(manager->bar.showsPresetName);
    EXPECT_EQ(manager->bar.barItems.size(), 5u);
}

TEST_F(ColorEditorPresetsTest, ALoadedOrPastedPresetPostsTheChange)
{
    temp.Write("user/ycolor.presets", "<ycolorpresets><preset name=\"Red\" value=\"FF0000FF\"/><preset name=\"Glass\" "
                                      "value=\"00FF0080\"/></ycolorpresets>");
    YColorEditor* editor = ShownEditor(0xFF336699u);
    YPresetManager* manager = PresetsItemOf(*editor)->manager;
    ASSERT_TRUE(manager->StepPreset(editor, +1));
    EXPECT_EQ(editor->GetStoredColor(), 0xFFFF0000u);
    EXPECT_EQ(changes.count, 0);  // posted
    Settle();
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(editor->GetPreviousColor(), 0xFF336699u);

    ASSERT_TRUE(manager->StepPreset(editor, +1));
    Settle();
    EXPECT_EQ(editor->GetStoredColor(), 0x8000FF00u);
    EXPECT_EQ(changes.count, 2);

    // Copy in one editor, Paste in another.
    ASSERT_TRUE(manager->ClipboardCopy(editor));
    EXPECT_EQ(Utf8(YClipboard::GetText()).rfind('$', 0), 0u);
    auto* other = new YColorEditor(window.get(), YString("other"), YValueBinding<uint32_t>(0xFF000000u));
    EventCounter otherChanges;
    otherChanges.Connect(other->ChangedEvent);
    ASSERT_TRUE(PresetsItemOf(*other)->manager->ClipboardPaste(other));
    Settle();
    EXPECT_EQ(other->GetStoredColor(), 0x8000FF00u);
    EXPECT_EQ(otherChanges.count, 1);
    EXPECT_EQ(changes.count, 2);

    // The panel takes its manager and items with it (the sanitizers watch the order).
    delete other;
    Settle();
    EXPECT_EQ(otherChanges.count, 1);
}

}  // namespace
