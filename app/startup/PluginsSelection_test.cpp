/*
 * Runs SelectOfflinePlugins through its modal window and compares the names it leaves in the
 * caller's array with the ticks made. The call blocks, so a test first hands its steps to
 * WhileShown; NextStep then finds the window and runs one step per pass of the message loop. The
 * last step has to close the window or throw, or the call would not return. The arrays start with
 * "Old", which tells a result that was replaced or emptied from one left alone. One test checks
 * list rows by themselves, with no window shown.
 */
#include "app/startup/PluginsSelection.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/catalog/PluginRecord.h"
#include "controls/ControlDialogs.h"
#include "controls/WindowTestSupport.h"
#include "controls/lists/YListBox.h"
#include "controls/standard/YButton.h"
#include "core/YEvent.h"
#include "core/YException.h"
#include "core/testsupport/TextConversions.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"
#include "text/YElement.h"

using testsupport::Utf8;

namespace {

class PluginsSelectionTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        owner = NewWindow("main", YPoint{400, 300});
        owner->ShowWindow();
        Pump();
    }
    void TearDown() override
    {
        // Reverse order of dependence: the records hold raw pointers into the elements, so they go
        // before them, and the base fixture is taken down last.
        owner.reset();
        records.clear();
        elements.clear();
        WindowTest::TearDown();
    }
    void AddRecords(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            auto definition = std::make_unique<YElement>(YString("item"));
            definition->SetAttribute("name", YString::FromLatin1(name));
            auto state = std::make_unique<YElement>(YString("item"));
            // The raw pointers are taken before the elements are moved below. Moving a unique_ptr
            // leaves its element at the same address, so they stay valid when the vector grows.
            records.push_back(
                std::make_unique<PluginRecord>(nullptr, definition.get(), state.get(), YString("Effects"), 0));
            elements.push_back(std::move(definition));
            elements.push_back(std::move(state));
        }
    }
    static PluginsSelectionWindow* FindWindow()
    {
        // Gives the first window of this type, or null when none is shown.
        for (GuiControl* shown : GetGuiObject()->GetTopLevelWindows())
            if (auto* window = dynamic_cast<PluginsSelectionWindow*>(shown->GetControl()))
                return window;
        return nullptr;
    }
    // The button whose face shows the text.
    static YButton& Button(YControl& window, const char* text)
    {
        for (int32_t i = 0; i < window.GetChildren().GetCount(); ++i) {
            auto* button = dynamic_cast<YButton*>(window.GetChildren()[i]);
            if (button != nullptr && button->ContentHandle().GetText() == YString::FromLatin1(text))
                return *button;
        }
        ADD_FAILURE() << "no button " << text;
        // ADD_FAILURE does not leave the function, and there is no button to return a reference
        // to, so the throw ends the step.
        throw std::runtime_error(text);
    }
    // Runs the steps one message loop after another while the window is shown.
    void WhileShown(std::vector<std::function<void(PluginsSelectionWindow&)>> given)
    {
        // Replaces whatever an earlier case left. Nothing runs here yet, so this must come before
        // the blocking SelectOfflinePlugins.
        steps = std::move(given);
        RunSoon([this] { NextStep(); });
    }
    void NextStep()
    {
        // A further pass is scheduled even after the last step, when the window may already be
        // gone, so this check comes before the search for it.
        if (steps.empty())
            return;
        PluginsSelectionWindow* window = FindWindow();
        ASSERT_NE(window, nullptr);
        GetGlobalEventDispatcher().Drain();  // what the step before posted (a click) has run
        // The step is copied out, removed and its successor scheduled before it runs. A step that
        // throws is therefore not run twice and does not break the chain.
        auto step = steps.front();
        steps.erase(steps.begin());
        RunSoon([this] { NextStep(); });
        step(*window);
    }
    static std::vector<std::string> Names(const YStringArray& names)
    {
        std::vector<std::string> out;
        for (const YString& name : names)
            out.push_back(Utf8(name));
        return out;
    }

    std::unique_ptr<YControl> owner;
    // Two entries for each record, definition then state: three names make six.
    std::vector<std::unique_ptr<YElement>> elements;
    std::vector<std::unique_ptr<PluginRecord>> records;
    std::vector<std::function<void(PluginsSelectionWindow&)>> steps;
};

}  // namespace

TEST_F(PluginsSelectionTest, EveryWayOfClosingTakesTheTicksAsTheyAre)
{
    struct Case {
        const char* name;
        std::function<void(PluginsSelectionWindow&)> close;
    };
    const Case cases[] = {
        {"Ok",
         [](PluginsSelectionWindow& w) {
             Button(w, "Ok").Click(YPoint{0, 0});
         }},
        {"the title bar's close", [](PluginsSelectionWindow& w) { w.OnCaptionClose(); }},
    };
    // Both cases use the same records, so the second also shows that ticks accepted in the first
    // are not remembered.
    AddRecords({"Alpha", "Bravo", "Charlie"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YStringArray plugins;
        plugins.Add(YString("Old"));
        std::vector<int8_t> openedWith;
        WhileShown({[&](PluginsSelectionWindow& w) {
                        EXPECT_EQ(Utf8(w.GetCaption()), "Select which plugins to download");
                        YListBox& list = w.GetList();
                        // A failed assertion leaves only this step; the closing step still follows
                        // and ends the modal loop.
                        ASSERT_EQ(list.GetCount(), 3);
                        for (int32_t i = 0; i < 3; ++i)
                            openedWith.push_back(list.GetItem(i)->GetCheckState());
                        list.SetItemCheck(0, 1, true);
                        list.SetItemCheck(2, 1, true);
                    },
                    c.close});
        SelectOfflinePlugins(*owner, records, plugins);
        EXPECT_EQ(openedWith, (std::vector<int8_t>{0, 0, 0})) << "opens with nothing ticked";
        // Rows 0 and 2 were ticked, so "Bravo" is missing and "Old" has been replaced.
        EXPECT_EQ(Names(plugins), (std::vector<std::string>{"Alpha", "Charlie"}));
    }
}

// Cancel, and Esc as Cancel, close the window and leave the list that was there before it.
TEST_F(PluginsSelectionTest, CancelAndEscLeaveTheListAsItWas)
{
    // Sends Esc as native key messages, down then up, so that it takes the window's own input path
    // instead of a direct call.
    const auto escape = [this](PluginsSelectionWindow& w) {
        for (platform::NativeMessageCode code :
             {platform::NativeMessageCode::KeyDown, platform::NativeMessageCode::KeyUp}) {
            platform::NativeMessage message;
            message.window = Native(w);
            message.code = code;
            message.key = vk::Escape;
            Display().Inject(message);
        }
    };
    struct Case {
        const char* name;
        std::function<void(PluginsSelectionWindow&)> close;
    };
    const Case cases[] = {
        {"Cancel",
         [](PluginsSelectionWindow& w) {
             Button(w, "Cancel").Click(YPoint{0, 0});
         }},
        {"Esc", escape},
    };
    AddRecords({"Alpha", "Bravo"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YStringArray plugins;
        plugins.Add(YString("Old"));
        // One row is ticked first: if the closing counted as Ok, the result would be "Bravo"
        // instead of "Old".
        WhileShown({[&](PluginsSelectionWindow& w) { w.GetList().SetItemCheck(1, 1, true); }, c.close});
        SelectOfflinePlugins(*owner, records, plugins);
        EXPECT_EQ(Names(plugins), (std::vector<std::string>{"Old"}));
    }
}

TEST_F(PluginsSelectionTest, SelectAllThenSelectNoneLeavesNothingCheckedAndPostsNoCheckEvent)
{
    AddRecords({"Alpha", "Bravo", "Charlie", "Delta", "Echo"});
    YStringArray plugins;
    plugins.Add(YString("Old"));
    // Lives outside the steps so that it outlasts the window, and is connected before the first
    // click so that both buttons are counted.
    struct Counter : YEventReceiver {
        void On(ListItemCheckArgs&) { ++count; }
        int count = 0;
    } checkEvents;
    std::vector<std::string> afterAll;
    WhileShown({
        [&](PluginsSelectionWindow& w) {
            w.GetList().checkEvent.Connect(&checkEvents, &Counter::On);
            Button(w, "Select all").Click(YPoint{0, 0});
        },
        [&](PluginsSelectionWindow& w) {
            // Read one step after the click, because NextStep drains the posted click before it
            // runs this step.
            afterAll = Names(w.GetChecked());
            Button(w, "Select none").Click(YPoint{0, 0});
        },
        [&](PluginsSelectionWindow& w) { w.OnCaptionClose(); },
    });
    SelectOfflinePlugins(*owner, records, plugins);
    EXPECT_EQ(afterAll, (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Delta", "Echo"}));
    EXPECT_TRUE(plugins.IsEmpty()) << "unticking everything leaves the list empty";
    EXPECT_EQ(checkEvents.count, 0);
}

TEST_F(PluginsSelectionTest, RowsCompareByNameIgnoringCaseAndMirrorTheirCheck)
{
    PluginsSelectionItem lower(YString("reverb"));
    PluginsSelectionItem upper(YString("REVERB"));
    PluginsSelectionItem other(YString("Delay"));
    EXPECT_EQ(lower.CompareItem(upper), 0);
    EXPECT_EQ(lower.CompareText(YString("Reverb")), 0);
    EXPECT_GT(lower.CompareItem(other), 0);

    EXPECT_FALSE(lower.IsChanged());
    EXPECT_EQ(lower.GetCheckState(), 0);
    // Neither 0 nor 1, so each write shows: state 2 turns 7 into 1, then state 0 turns it into 0.
    uint8_t outside = 7;
    lower.BindCheck(&outside);
    lower.SetCheckState(2);  // grayed counts as ticked
    EXPECT_TRUE(lower.IsChanged());
    EXPECT_EQ(outside, 1);
    lower.SetCheckState(0);
    EXPECT_EQ(outside, 0);
}

TEST_F(PluginsSelectionTest, AFailureGoesToTheErrorBoxAndLeavesTheListAsFarAsItWasFilled)
{
    // Static, so the handler below can use it without a capture; it is cleared because it would
    // keep its entries if the test ran again in the same process.
    static std::vector<std::string> errors;
    errors.clear();
    // The dialog services are shared by the process: only the error box is replaced, and the saved
    // set is bound again before the checks.
    const ControlDialogs saved = GetControlDialogs();
    ControlDialogs recording = saved;
    recording.showErrorBox = [](YControl*, const YString& text, const YString&) { errors.push_back(Utf8(text)); };
    BindControlDialogs(recording);
    AddRecords({"Alpha", "Bravo"});
    YStringArray plugins;
    plugins.Add(YString("Old"));
    // The tick on "Bravo" comes before the throw, so the empty result shows that ticks are not
    // collected after a failure. Unlike Cancel, a failure does not keep "Old".
    WhileShown({[&](PluginsSelectionWindow& w) {
        w.GetList().SetItemCheck(1, 1, false);
        throw YException(YString("The list could not be shown."));
    }});
    SelectOfflinePlugins(*owner, records, plugins);
    BindControlDialogs(saved);
    EXPECT_EQ(errors, (std::vector<std::string>{"The list could not be shown."}));
    EXPECT_TRUE(plugins.IsEmpty()) << "emptied before the window ran, filled only after it";
}
