#include "windows/dialogs/DialogBindings.h"

#include <gtest/gtest.h>

#include "controls/ControlDialogs.h"
#include "controls/standard/YKnob.h"
#include "controls/standard/YPanel.h"
#include "controls/standard/YPiano.h"
#include "controls/values/FrequencyEditor.h"
#include "controls/values/UnitValues.h"
#include "controls/values/ValueEntryWindow.h"
#include "windows/StandardWindows.h"
#include "windows/dialogs/EditDialogs.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

namespace {

// Records what reaches the help context menu.
YControl* helpMenuControl = nullptr;
void RecordHelpMenu(YControl* control, HelpMenuChoice)
{
    helpMenuControl = control;
}

class DialogBindingsTest : public StandardWindowsTest {
protected:
    void SetUp() override
    {
        StandardWindowsTest::SetUp();
        savedDialogs = GetControlDialogs();
        savedEntry = GetValueEntryDialogs();
        ControlDialogs withMenu = savedDialogs;
        withMenu.openHelpContextMenu = &RecordHelpMenu;
        BindControlDialogs(withMenu);
        BindStandardWindows();
        // The standard windows bind once per process: the dialogs again for this test's set,
        // over what the other windows bound.
        beforeDialogBindings = GetControlDialogs();
        BindDialogWindows();
        window = ShowMainWindow();
    }
    void TearDown() override
    {
        window.reset();
        Pump();
        BindControlDialogs(savedDialogs);
        BindValueEntryDialogs(savedEntry);
        helpMenuControl = nullptr;
        StandardWindowsTest::TearDown();
    }
    // Shift and a click on the control, as the user gives them.
    void ShiftClick(YControl& control)
    {
        clock.Advance(1000);
        const YPoint origin = control.GetWindowOrigin();
        const YPoint at{origin.x + control.GetSize().x / 2, origin.y + control.GetSize().y / 2};
        const uint8_t shift = platform::KeyStateShift;
        for (auto [code, keys] :
             {std::pair{platform::NativeMessageCode::MouseMove, shift},
              std::pair{platform::NativeMessageCode::LeftButtonDown, uint8_t(shift | platform::KeyStateLeftButton)},
              std::pair{platform::NativeMessageCode::LeftButtonUp, shift}}) {
            platform::NativeMessage message;
            message.window = Native(*window);
            message.code = code;
            message.x = at.x;
            message.y = at.y;
            message.keyState = keys;
            Display().Inject(message);
        }
        Display().SetPointerKeyState(shift);
        Pump();
        Display().SetPointerKeyState(0);
    }

    ControlDialogs savedDialogs;
    ControlDialogs beforeDialogBindings;
    ValueEntryDialogs savedEntry;
    std::unique_ptr<YControl> window;
};

TEST_F(DialogBindingsTest, TheQuestionAndTheErrorBoxAreBoundAndTheContextMenuStays)
{
    const ControlDialogs& bound = GetControlDialogs();
    EXPECT_NE(bound.askQuestion, nullptr);
    EXPECT_NE(bound.showErrorBox, nullptr);
    EXPECT_EQ(bound.openHelpContextMenu, &RecordHelpMenu);
    EXPECT_EQ(bound.showHelpWindow, beforeDialogBindings.showHelpWindow);
    EXPECT_EQ(bound.openProgressWindow, beforeDialogBindings.openProgressWindow);
    OpenHelpContextMenu(window.get(), nullptr);
    EXPECT_EQ(helpMenuControl, window.get());
    EXPECT_NE(GetValueEntryDialogs().open, nullptr);
}

// A window that confirms its closing asks through the bound question box, "No" the default.
TEST_F(DialogBindingsTest, QueryCloseAsksInTheQuestionBox)
{
    window->SetFlag(ControlFlag::ConfirmClose, true);
    struct Case {
        DialogAnswer answer;
        bool closes;
    } cases[] = {{DialogAnswer::Press("Button0"), true},
                 {DialogAnswer::Press("Button1"), false},
                 {DialogAnswer::Enter(), false}};
    for (const Case& c : cases) {
        AnswerNext(c.answer);
        EXPECT_EQ(window->QueryClose(), c.closes);
        ASSERT_FALSE(Answered().empty());
        EXPECT_EQ(Answered().back().title, YString("Question"));
        EXPECT_EQ(Answered().back().message, YString("Are you sure you want to close the application?"));
    }
}

TEST_F(DialogBindingsTest, TheControlCoresErrorBoxIsTheErrorBox)
{
    AnswerNext(DialogAnswer::Escape());
    ShowErrorBox(window.get(), YString("The clipboard cannot be read."), YString());
    ASSERT_EQ(Answered().size(), 1u);
    EXPECT_EQ(Answered()[0].title, YString("Error"));
    EXPECT_EQ(Answered()[0].message, YString("The clipboard cannot be read."));
    // Without a window there is nothing to show on: logged, nothing opens.
    ShowErrorBox(nullptr, YString("lost"), YString());
    EXPECT_FALSE(AskQuestion(nullptr, YString("lost?"), YString()));
}

// Shift and a click on a frequency knob opens "ValueByText" beside it with the frequency's panel
// in its extension panel; "1 kHz" and Enter set 1000 Hz, Esc keeps the value.
TEST_F(DialogBindingsTest, AFrequencyKnobTakesATypedValue)
{
    double hertz = 440.0;
    auto* knob = new YKnob(window.get(), YString("cutoff"), YString("Cutoff"),
                           new YFrequencyValue(YValueBinding<double>(&hertz)), DescriptorOwnership::Owned);
    // Placed by hand: the test style measures no text.
    knob->SetFlag(ControlFlag::SizeFromLayout, false);
    knob->SetPosition(YPoint{100, 100});
    knob->SetSize(YPoint{120, 80});
    knob->SetWindowOrigin(knob->GetPosition());
    knob->SetVisibleArea(YRect{0, 0, 119, 79});
    knob->SetClientArea(knob->GetVisibleArea());
    knob->SetActiveArea(knob->GetVisibleArea());
    struct Case {
        DialogAnswer answer;
        double hertz;
    } cases[] = {{DialogAnswer::Escape().Typing(YString("2 kHz")), 440.0},
                 {DialogAnswer::Enter().Typing(YString("1 kHz")), 1000.0},
                 {DialogAnswer::Press("Ok").Typing(YString("1,5 kHz")), 1500.0}};
    for (const Case& c : cases) {
        ShiftClick(*knob);
        auto* dialog = dynamic_cast<EditorDialog*>(FindOpenDialog());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetId(), YString("ValueByText"));
        EXPECT_EQ(dialog->GetOwner(), window.get());
        EXPECT_EQ(&dynamic_cast<ValueEntryWindow*>(dialog)->GetExtensionPanel(), dialog->ExtensionPanel);
        // The frequency's panel, with its piano, sits in the dialog's extension panel.
        auto* panel = dynamic_cast<YFrequencyEditorPanel*>(dialog->FindById(YString("NoteToFrequency")));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetParent(), dialog->ExtensionPanel);
        EXPECT_EQ(panel->GetPiano()->GetParent(), panel);
        Answer(c.answer);
        Pump();
        EXPECT_DOUBLE_EQ(hertz, c.hertz);
    }
}

// The opener's window: the id of its kind, the prompt as its title, the text, the filter and
// a cancel button; its text is replaced with the cursor at the end; "Ok" hands the text on.
TEST_F(DialogBindingsTest, TheEntryWindowIsTheModelessEditDialog)
{
    struct Received : YEventReceiver {
        void On(ValueTextArgs& args) { texts.push_back(*args.text); }
        std::vector<YString> texts;
    } received;
    for (ValueEntryKind kind : {ValueEntryKind::ValueByText, ValueEntryKind::EditDialog}) {
        ValueEntryRequest request;
        request.parent = window.get();
        request.kind = kind;
        request.prompt = YString("Maximum");
        request.text = YString("10");
        request.filter = &CharacterFilter::Number();
        std::unique_ptr<ValueEntryWindow> entry(OpenValueEntryWindow(request));
        ASSERT_NE(entry, nullptr);
        auto* dialog = dynamic_cast<EditorDialog*>(&entry->GetDialog());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetId(),
                  kind == ValueEntryKind::ValueByText ? YString("ValueByText") : YString("EditDialog"));
        EXPECT_EQ(dialog->GetCaptionText(), YString("Maximum"));
        EXPECT_EQ(dialog->Edit->Filter, &CharacterFilter::Number());
        EXPECT_NE(dialog->CancelButton, nullptr);
        EXPECT_EQ(dialog->Edit->PasswordChar, 0);
        entry->SetText(YString("12.5"));
        EXPECT_EQ(entry->GetText(), YString("12.5"));
        EXPECT_EQ(dialog->Edit->Cursor, 4);
        entry->acceptedEvent.Connect(&received, &Received::On);
        dialog->ShowModeless();
        Pump();
        Answer(DialogAnswer::Press("Ok"));
        Pump();
    }
    EXPECT_EQ(received.texts, (std::vector<YString>{YString("12.5"), YString("12.5")}));
    ValueEntryRequest orphan;
    EXPECT_EQ(OpenValueEntryWindow(orphan), nullptr);
}

}  // namespace
