/*
 * Copies settings from one target and pastes them into another through the clipboard, then feeds
 * the paste text that holds no element. Two managers of the same type stand for two editors; they
 * share a window but no settings, so a value can get across only by the clipboard.
 */
#include <gtest/gtest.h>

#include <string>

#include "controls/WindowTestSupport.h"
#include "gui/VirtualKeys.h"
#include "gui/YClipboard.h"
#include "presets/PresetTestHelpers.h"
#include "presets/YPresetManager.h"

namespace {

class PresetClipboardTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window = NewWindow("editor", YPoint{300, 200});
        from.SetTarget(&source, YString("ytest"), window.get(), YString());
        to.SetTarget(&destination, YString("ytest"), window.get(), YString());
    }
    void TearDown() override
    {
        window.reset();
        WindowTest::TearDown();
    }
    std::unique_ptr<YControl> window;
    presettest::TwoSettings source;
    presettest::TwoSettings destination;
    // Declared after the targets they point to, so the managers are destroyed first.
    YPresetManager from;
    YPresetManager to;
};

TEST_F(PresetClipboardTest, CopyInOneEditorPastesInAnother)
{
    struct Case {
        uint8_t keys;
        const char* begins;
    } cases[] = {{0, "$"}, {keystate::Alt, "<?xml"}};
    for (const Case& c : cases) {
        // The value differs between the cases: if the second paste did nothing, destination.a
        // would still be 21 and the check would fail.
        source.a = 21 + c.keys;
        source.b = 22;
        // ClipboardCopy reads the keys while it runs and writes XML when Alt is down, so the state
        // is set just around the copy.
        Display().SetPointerKeyState(c.keys);
        ASSERT_TRUE(from.ClipboardCopy(window.get()));
        Display().SetPointerKeyState(0);
        const std::string text = presettest::Utf8(YClipboard::GetText());
        EXPECT_EQ(text.rfind(c.begins, 0), 0u) << text.substr(0, 40);
        EXPECT_TRUE(to.ClipboardPaste(window.get()));
        EXPECT_EQ(destination.a, 21 + c.keys);
        EXPECT_EQ(destination.b, 22);
        EXPECT_FALSE(destination.marked);  // clipboard settings are no preset
        EXPECT_EQ(presettest::Utf8(destination.lastLoaded.name), "ytest");
    }
}

TEST_F(PresetClipboardTest, ForeignTextGivesAnEmptyElement)
{
    YClipboard::SetText(YString("Dear diary, today I copied some text."));
    // Any value other than -1 will do here, so that the -1 below can only come from the load.
    destination.a = 5;
    EXPECT_TRUE(to.ClipboardPaste(window.get()));
    EXPECT_EQ(destination.loads, 1);
    EXPECT_EQ(destination.a, -1);  // nothing of A in the element
    EXPECT_FALSE(destination.lastLoaded.HasChildren());
    EXPECT_EQ(destination.lastLoaded.firstAttribute, nullptr);

    destination.refuse = true;
    EXPECT_FALSE(to.ClipboardPaste(window.get()));
    // SetTarget was not called, so both commands return before they reach the clipboard.
    YPresetManager unbound;
    EXPECT_FALSE(unbound.ClipboardCopy(window.get()));
    EXPECT_FALSE(unbound.ClipboardPaste(window.get()));
}

}  // namespace
