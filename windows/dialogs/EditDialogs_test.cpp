/*
 * Runs the edit dialogs through a real main window and checks what comes back to the caller, what
 * the dialog contains while open and where it is placed. A modal show call blocks until the dialog
 * closes, so these tests queue an answer, with an optional inspection, before making the call; the
 * queued answer then types and presses while the dialog runs. The modeless test works the other
 * way round: it shows first, pumps messages, and then answers itself. Tests of structure and
 * placement build a dialog without showing it. The records of answered dialogs supply the window
 * id, title and message to compare.
 */
#include "windows/dialogs/EditDialogs.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YOnScreenKeyboard.h"
#include "controls/standard/YPanel.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

namespace {

class EditDialogTest : public StandardWindowsTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the main window is created in the environment
        // it prepares.
        StandardWindowsTest::SetUp();
        window = ShowMainWindow();
    }
    void TearDown() override
    {
        // The window goes before the base tears down the environment it was created in, the
        // reverse of the set-up.
        window.reset();
        StandardWindowsTest::TearDown();
    }
    // Fixes the dialog type of the base's template to EditorDialog, so that the tests can pass
    // plain lambdas. It must be called before the modal show, which does not return until the
    // answer has closed the dialog.
    void InspectThenAnswer(std::function<void(EditorDialog& dialog)> inspect, const DialogAnswer& answer)
    {
        StandardWindowsTest::InspectThenAnswer<EditorDialog>(std::move(inspect), answer);
    }
    std::unique_ptr<YControl> window;
};

// Counts accepted texts and changes.
struct Recorder : YEventReceiver {
    // The text is copied because the pointer in the record is valid during the call only. A null
    // pointer is stored as "(null)", which keeps it apart from an accepted empty text.
    void OnAccepted(EditorTextArgs& args) { accepted.push_back(args.text != nullptr ? *args.text : YString("(null)")); }
    void OnChange(ControlEventArgs&) { ++changes; }
    std::vector<YString> accepted;
    int32_t changes = 0;
};

// "Ok", Enter and typed text come back; "Cancel" and Esc leave the caller's text alone.
TEST_F(EditDialogTest, OkAndEnterGiveTheTextBackAndCancelAndEscapeLeaveIt)
{
    // The text starts as "Bass" for each row. The untouched row expects "Bass" with true, so it
    // shows the initial text making the round trip through the edit, while the "Cancel" and "Esc"
    // rows type "Lead" and still expect "Bass" with false.
    struct Case {
        const char* name;
        DialogAnswer answer;
        bool accepted;
        const char* text;
    } cases[] = {
        {"Ok", DialogAnswer::Press("Ok").Typing(YString("Lead")), true, "Lead"},
        {"Enter", DialogAnswer::Enter().Typing(YString("Pad 2")), true, "Pad 2"},
        {"Ok untouched", DialogAnswer::Press("Ok"), true, "Bass"},
        {"Cancel", DialogAnswer::Press("Cancel").Typing(YString("Lead")), false, "Bass"},
        {"Esc", DialogAnswer::Escape().Typing(YString("Lead")), false, "Bass"},
    };
    for (const Case& c : cases) {
        YString text("Bass");
        AnswerNext(c.answer);
        EXPECT_EQ(ShowEditDialog(*window, YString("Name"), text, WithCancel::Yes, nullptr, PasswordField::No),
                  c.accepted)
            << c.name;
        EXPECT_EQ(text, YString::FromLatin1(c.text)) << c.name;
        // A fatal check, since back() on an empty container is undefined behaviour.
        ASSERT_FALSE(Answered().empty());
        EXPECT_EQ(Answered().back().id, YString("EditDialog"));
        EXPECT_EQ(Answered().back().title, YString("Name"));
    }
}

TEST_F(EditDialogTest, TheMultiLineInputGivesItsTextBack)
{
    // The expected result is "one two" alone, so the typed text has to replace "first" and not be
    // appended to it.
    YString text("first");
    AnswerNext(DialogAnswer::Press("Ok").Typing(YString("one two")));
    EXPECT_TRUE(ShowMultiLineInputDialog(*window, YString("Notes"), text, WithCancel::Yes, nullptr, PasswordField::No));
    EXPECT_EQ(text, YString("one two"));
    EXPECT_EQ(Answered().back().id, YString("EditDialogMultiLine"));
}

// The modeless dialog raises its accepted event with the text on "Ok" only, and every change
// of its edit reaches a handler of its on-change event.
TEST_F(EditDialogTest, TheModelessDialogReportsAcceptanceAndEveryKeystroke)
{
    // The accepted texts are held as a list, so a second raising of the event for one "Ok" fails
    // the comparison as surely as a missing one. The empty lists stand for dialogs that end
    // without acceptance.
    struct Case {
        const char* name;
        DialogAnswer answer;
        std::vector<YString> accepted;
    } cases[] = {
        {"Ok", DialogAnswer::Press("Ok").Typing(YString("abc")), {YString("abc")}},
        {"Enter", DialogAnswer::Enter().Typing(YString("abc")), {YString("abc")}},
        {"Esc", DialogAnswer::Escape().Typing(YString("abc")), {}},
        {"Cancel", DialogAnswer::Press("Cancel").Typing(YString("abc")), {}},
    };
    for (const Case& c : cases) {
        // Declared before the dialog that is connected to it, so it is destroyed after the dialog
        // and the connections never point at a dead receiver.
        Recorder recorder;
        std::unique_ptr<EditorDialog> dialog =
            ShowEditDialogModeless(*window, YString("Value"), YString("x"), &recorder, &Recorder::OnAccepted,
                                   WithCancel::Yes, nullptr, PasswordField::No);
        dialog->OnChangeEvent.Connect(&recorder, &Recorder::OnChange);
        // The modeless show returns at once with the dialog still open; nothing is queued
        // beforehand, and the messages are run here before the answer is given.
        Pump();
        Answer(c.answer);
        Pump();
        Pump();  // the edit's posted change, then the dialog's
        EXPECT_EQ(recorder.accepted, c.accepted) << c.name;
        // "abc" is three keystrokes and gives three changes. The number is the same for "Esc" and
        // "Cancel", because changes are reported while typing and not on acceptance.
        EXPECT_EQ(recorder.changes, 3) << c.name;
        // Closing does not delete the dialog, which the unique_ptr still owns, so its flag can be
        // read here.
        EXPECT_FALSE(dialog->TestFlag(ControlFlag::WindowOpen)) << c.name;
    }
}

TEST_F(EditDialogTest, TheTwoFieldFormWritesBothTextsOnOkAndNeitherOnCancel)
{
    // The same edits are made for both buttons, and only the way the dialog ends decides whether
    // they reach the caller's strings.
    for (const char* button : {"Ok", "Cancel"}) {
        const bool ok = button[0] == 'O';
        YString text("name");
        YString second("notes");
        YString caption;
        // The lambda runs inside the modal call below and stores the caption in a local that
        // outlives it. The typed "other" goes to the main edit, so the second edit is changed
        // directly with SetText.
        InspectThenAnswer(
            [&](EditorDialog& dialog) {
                // A fatal assertion in a lambda leaves only the lambda, not the test; here it
                // prevents the null pointer from being used in the lines after it.
                ASSERT_NE(dialog.SecondEdit, nullptr);
                caption = dialog.SecondEdit->GetCaptionText();
                EXPECT_EQ(dialog.SecondEdit->GetCaptionType(), CaptionKind::Small);
                EXPECT_EQ(dialog.SecondEdit->GetText(), YString("notes"));
                EXPECT_TRUE(dialog.SecondEdit->IsMultiLine());
                dialog.SecondEdit->SetText(YString("more notes"));
            },
            DialogAnswer::Press(button).Typing(YString("other")));
        EXPECT_EQ(ShowEditDialogWithInfo(*window, YString("Preset"), text, YString("Comment"), second, WithCancel::Yes,
                                         nullptr, PasswordField::No),
                  ok);
        EXPECT_EQ(caption, YString("Comment"));
        EXPECT_EQ(text, ok ? YString("other") : YString("name")) << button;
        EXPECT_EQ(second, ok ? YString("more notes") : YString("notes")) << button;
        EXPECT_EQ(Answered().back().id, YString("EditDialogWithInfo"));
    }
}

// The read-only window has no "Cancel" and no keyboard, takes no typing and is at least a
// quarter of the work area wide; Esc closes it.
TEST_F(EditDialogTest, TheReadOnlyWindowOnlyShowsItsText)
{
    // Shows that the inspection really ran. Without it, a dialog that was never inspected would
    // skip the expectations in the lambda and the test could still pass.
    bool checked = false;
    InspectThenAnswer(
        [&](EditorDialog& dialog) {
            checked = true;
            EXPECT_EQ(dialog.CancelButton, nullptr);
            EXPECT_EQ(dialog.FindById(YString("Cancel")), nullptr);
            EXPECT_EQ(dialog.FindById(YString("Keyboard")), nullptr);
            EXPECT_TRUE(dialog.Edit->IsReadOnly());
            // Integer division: a work area 1366 wide gives 341.
            EXPECT_EQ(dialog.GetMinClientSize().x, dialog.GetWorkAreaSize().x / 4);
            // Keeps the previous check from being met by 0 == 0 when the work area has no size.
            EXPECT_GT(dialog.GetMinClientSize().x, 0);
        },
        DialogAnswer::Escape().Typing(YString("typed")));
    ShowEditDialogMultiLine(*window, YString("Log"), YString("line 1\nline 2"));
    EXPECT_TRUE(checked);
    EXPECT_EQ(Answered().back().message, YString("line 1\nline 2"));
    EXPECT_EQ(Answered().back().id, YString("EditDialogMultiLine"));
}

// The forms' structure: where the keyboard and the extension panel are, the filter, the
// password character, the selected text, the focus and the caption.
TEST_F(EditDialogTest, EachFormHasItsEditsKeyboardAndExtensionPanel)
{
    // The dialog stores a pointer to the filter without owning it, so the filter has to outlive
    // the dialogs built below.
    const CharacterFilter& digits = CharacterFilter::Integer();
    // The single-line form makes the keyboard its client control. In the other two the keyboard
    // exists as well, but something else is the client.
    struct Case {
        EditorForm form;
        bool keyboardIsClient;
    } cases[] = {{EditorForm::SingleLine, true}, {EditorForm::MultiLine, false}, {EditorForm::WithInfo, false}};
    for (const Case& c : cases) {
        EditorDialogOptions options;
        options.windowId = YString("form");
        options.title = YString("Form");
        options.text = YString("12");
        options.filter = &digits;
        options.password = PasswordField::Yes;
        options.form = c.form;
        // Built but never shown, so what is checked below, the focus included, is already set by
        // construction.
        std::unique_ptr<EditorDialog> dialog = BuildEditorDialog(*window, options);
        SCOPED_TRACE(int(c.form));
        ASSERT_NE(dialog->Edit, nullptr);
        EXPECT_EQ(dialog->Edit->GetId(), YString("Editor"));
        EXPECT_EQ(dialog->Edit->GetText(), YString("12"));
        // Compares addresses: the edit must use the very filter object passed in the options.
        EXPECT_EQ(dialog->Edit->Filter, &digits);
        EXPECT_EQ(dialog->Edit->PasswordChar, u'#');
        // With the selection reaching to the end of the text, the first typed character replaces
        // the old content.
        EXPECT_EQ(dialog->Edit->SelectionEnd, YEdit::Unlimited);
        EXPECT_EQ(dialog->Edit->IsMultiLine(), c.form == EditorForm::MultiLine);
        EXPECT_EQ(dialog->SecondEdit != nullptr, c.form == EditorForm::WithInfo);
        EXPECT_EQ(dialog->GetFocusedControl(), dialog->Edit);
        // The cast gives null both when the id is not found and when it belongs to another type of
        // control, so the assertion after it covers both cases.
        auto* keyboard = dynamic_cast<YOnScreenKeyboard*>(dialog->FindById(YString("Keyboard")));
        ASSERT_NE(keyboard, nullptr);
        EXPECT_EQ(keyboard->Target, dialog->Edit);
        EXPECT_EQ(dialog->GetClientControl() == keyboard, c.keyboardIsClient);
        ASSERT_NE(dialog->ExtensionPanel, nullptr);
        // The panel is present in each form even with nothing in it; its vertical ratio of 0 means
        // that it claims no share of the spare height until someone fills it.
        EXPECT_EQ(dialog->ExtensionPanel->GetChildren().GetCount(), 0);
        EXPECT_EQ(dialog->ExtensionPanel->GetLayoutRatio().y, 0);
        EXPECT_NE(dialog->CancelButton, nullptr);
        // These values become the result of the modal run: 1 counts as acceptance, 2 does not.
        EXPECT_EQ(dialog->OkButton->ModalValue, 1);
        EXPECT_TRUE(dialog->OkButton->KeyButton);
        EXPECT_EQ(dialog->CancelButton->ModalValue, 2);
        EXPECT_EQ(dialog->GetCaptionType(), CaptionKind::Large);
        EXPECT_FALSE(dialog->TestFlag(ControlFlag::savewindowsize));
        EXPECT_FALSE(dialog->TestFlag(ControlFlag::savesubcontrolstate));
        EXPECT_FALSE(dialog->TestFlag(ControlFlag::MoveFromDragAreaOnly));
    }
}

TEST_F(EditDialogTest, AnEmptyTitleGivesNoCaptionBar)
{
    // Starts as a value the test does not expect, so an inspection that never ran fails the test.
    CaptionKind captionType = CaptionKind::Large;
    InspectThenAnswer([&](EditorDialog& dialog) { captionType = dialog.GetCaptionType(); }, DialogAnswer::Escape());
    YString text("x");
    ShowEditDialog(*window, YString(), text, WithCancel::Yes, nullptr, PasswordField::No);
    EXPECT_EQ(captionType, CaptionKind::None);
}

// Opened from a control inside a window, the dialog sits just below it, centred on it; opened
// from a window it is not moved there.
TEST_F(EditDialogTest, ADialogOpenedFromAControlSitsJustBelowIt)
{
    auto* field = new YControl(window.get(), YString("field"));
    // Takes the field out of automatic layout; otherwise the layout could override the position
    // and size set below.
    field->SetFlag(ControlFlag::SizeFromLayout, false);
    window->SetClientControl(nullptr);
    field->SetPosition(YPoint{40, 60});
    field->SetSize(YPoint{120, 20});
    window->InvalidateWindow();
    Pump();
    // The field is a direct child of the window, so its origin in the window equals its position.
    field->SetWindowOrigin(YPoint{40, 60});
    EditorDialogOptions options;
    options.windowId = YString("placed");
    options.title = YString("Placed");
    std::unique_ptr<EditorDialog> dialog = BuildEditorDialog(*field, options);
    const YPoint screen = field->GetScreenOrigin();
    // The field is 20 high, so the dialog's top edge lies 20 below the field's.
    EXPECT_EQ(dialog->GetPosition().y, screen.y + field->GetSize().y);
    // The field is 120 wide, so the dialog's centre must lie 60 to the right of the field's left
    // edge.
    EXPECT_EQ(dialog->GetPosition().x + dialog->GetSize().x / 2, screen.x + field->GetSize().x / 2);
    EXPECT_FALSE(dialog->TestFlag(ControlFlag::movetoscreencenter));
}

TEST_F(EditDialogTest, ABusyCursorIsNotShownOverADialog)
{
    YWindows* gui = GetGuiObject();
    gui->SetCursor(StdCursor::Wait);
    // Begins as the forced shape, so the check for Unset fails if the inspection is skipped.
    StdCursor during = StdCursor::Wait;
    InspectThenAnswer([&](EditorDialog&) { during = gui->GetCursorType(); }, DialogAnswer::Escape());
    YString text("x");
    ShowEditDialog(*window, YString("T"), text, WithCancel::Yes, nullptr, PasswordField::No);
    EXPECT_EQ(during, StdCursor::Unset);
    // The suspension lasts only for the modal run; the forced shape must be back once the call
    // returns.
    EXPECT_EQ(gui->GetCursorType(), StdCursor::Wait);
    gui->RefreshCursor();
}

// A dialog that cannot be shown answers false and leaves the caller's texts alone.
TEST_F(EditDialogTest, ADialogWithoutANativeWindowChangesNothing)
{
    // The old window has to be gone before the environment it belongs to is restarted.
    window.reset();
    RestartWithoutNativeWindows();
    window = NewWindow("main", YPoint{400, 300});
    // Makes sure that the premise holds; with a native window the calls below would wait for an
    // answer that nobody has queued.
    ASSERT_FALSE(window->HasNativeWindow());
    YString text("kept");
    YString second("also kept");
    EXPECT_FALSE(ShowEditDialog(*window, YString("T"), text, WithCancel::Yes, nullptr, PasswordField::No));
    EXPECT_FALSE(ShowMultiLineInputDialog(*window, YString("T"), text, WithCancel::Yes, nullptr, PasswordField::No));
    EXPECT_FALSE(ShowEditDialogWithInfo(*window, YString("T"), text, YString("Info"), second, WithCancel::Yes, nullptr,
                                        PasswordField::No));
    // Returns nothing to check; reaching the next line shows that it did not block.
    ShowEditDialogMultiLine(*window, YString("T"), text);
    EXPECT_EQ(text, YString("kept"));
    EXPECT_EQ(second, YString("also kept"));
}

}  // namespace
