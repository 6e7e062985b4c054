/*
 * Adapts this folder's message boxes and edit dialog to the function hooks that lower layers call,
 * so those layers need not depend on it. BindDialogWindows installs three free functions;
 * OpenValueEntry builds a ValueEntryDialog, which passes accepted text on through the
 * ValueEntryWindow interface. Each function copes with a missing control by logging and returning
 * a harmless result.
 */
#include "windows/dialogs/DialogBindings.h"

#include "controls/ControlDialogs.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YPanel.h"
#include "controls/values/ValueEntryWindow.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "windows/dialogs/EditDialogs.h"
#include "windows/dialogs/MessageBoxes.h"

namespace {

// The value controls' entry window: the modeless single-line edit dialog, whose accepted text
// goes on to the value control's event.
class ValueEntryDialog : public EditorDialog, public ValueEntryWindow {
public:
    ValueEntryDialog(YControl& parent, const EditorDialogOptions& options) : EditorDialog(parent, options)
    {
        // Two events differ only in their first letter: AcceptedEvent comes from the edit dialog,
        // acceptedEvent is the one value controls connect to.
        AcceptedEvent.Connect(this, &ValueEntryDialog::OnAccepted);
    }

    YControl& GetDialog() override { return *this; }
    YControl& GetExtensionPanel() override { return *ExtensionPanel; }
    YString GetText() override { return Edit->GetText(); }
    void SetText(const YString& text) override
    {
        // Equal text returns early, which leaves the user's cursor where it is; new text such as
        // "12.5" puts it at 4, behind the last character.
        if (text == Edit->GetText())
            return;
        Edit->SetText(text);
        Edit->SetCursorPos(text.Length());
    }
    void RepaintWindow() override { Refresh(); }

private:
    void OnAccepted(EditorTextArgs& args)
    {
        ValueTextArgs forwarded;
        forwarded.sender = static_cast<YControl*>(this);
        forwarded.text = args.text;
        // The record is a local, so the handlers have to run before this method returns.
        acceptedEvent.ExecuteImmediately(forwarded);
    }
};

// Returns a new dialog that the caller owns and still has to show, or null when there is no parent
// or the window could not be made.
ValueEntryWindow* OpenValueEntry(const ValueEntryRequest& request)
{
    if (request.parent == nullptr) {
        WriteToLog(YString("Value entry without a control: ") + request.prompt);
        return nullptr;
    }
    const bool value = request.kind == ValueEntryKind::ValueByText;
    EditorDialogOptions options;
    options.windowId = value ? YString("ValueByText") : YString("EditDialog");
    options.title = request.prompt;
    options.text = request.text;
    options.cancel = WithCancel::Yes;
    options.filter = request.filter;
    options.password = PasswordField::No;
    options.form = EditorForm::SingleLine;
    // Only YException becomes a null result; other exceptions reach the caller. A throwing
    // constructor leaks nothing, as the new expression frees its memory.
    try {
        return new ValueEntryDialog(*request.parent, options);
    } catch (const YException& e) {
        // No window could be made: the value stays, as in a silent run.
        WriteToLog(YString("Value entry not shown: ") + e.message);
        return nullptr;
    }
}

bool AskWithQuestionBox(YControl* owner, const YString& text, const YString& title)
{
    if (owner == nullptr) {
        WriteToLog(YString("Question without a window (answered No): ") + text);
        // False means No, the same answer as the box's default button, so a question nobody can
        // see never confirms anything.
        return false;
    }
    return ShowQuestionBox(*owner, MakeTextPainter(text, TextLayout::SingleLineVCenter), BoxDefault::No, title,
                           CloseWhenInactive::No);
}

void ShowErrorWithBox(YControl* owner, const YString& text, const YString& title)
{
    if (owner == nullptr) {
        WriteToLog(YString("Error without a window: ") + text);
        return;
    }
    ShowErrorBox(*owner, MakeTextPainter(text, TextLayout::SingleLineVCenter), title);
}

}  // namespace

void BindDialogWindows()
{
    // Works on a copy of the current set, so hooks bound earlier survive and nothing changes until
    // BindControlDialogs. The value entry set below is replaced, not merged.
    ControlDialogs dialogs = GetControlDialogs();
    dialogs.askQuestion = &AskWithQuestionBox;
    dialogs.showErrorBox = &ShowErrorWithBox;
    BindControlDialogs(dialogs);
    BindValueEntryDialogs(ValueEntryDialogs{&OpenValueEntry});
}
