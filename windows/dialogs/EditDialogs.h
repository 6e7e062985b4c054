#pragma once
// The edit dialogs: one window class, EditorDialog, for every request of a text from the user:
// a single-line input, a multi-line input, a single-line input with a second multi-line field,
// and a read-only text window. BuildEditorDialog makes one in a form; the show functions run it
// modally (the text comes back on "Ok") or modelessly (the text comes through the accepted
// event).
//
//     YString name = current;
//     if (ShowEditDialog(*control, YString("Name"), name, WithCancel::Yes, nullptr, PasswordField::No))
//         Rename(name);
//
// Rules:
// - "Ok" (the default button: Enter presses it wherever the focused control does not take the
//   key) ends the dialog with 1 and raises the accepted event with the main edit's text; "Cancel"
//   and Esc end it with 2 and write nothing back.
// - A handler of the dialog's on-change event sees every change of its edits.
// - An empty title gives a dialog without a caption bar. A dialog opened from a control inside a
//   window is placed just below that control, centred on it, inside the work area.
// - While a modal dialog runs, a forced cursor shape is lifted and put back afterwards.
// - A dialog that cannot get a native window ends with 2: the show functions answer false and
//   leave the caller's texts as they were.
//
// Errors: what construction throws reaches the caller after the partly built dialog is gone. GUI
// thread only.

#include <cstdint>
#include <memory>

#include "controls/YControl.h"
#include "core/CharFold.h"

class YButton;
class YEdit;
class YPanel;

// The accepted event's record: the accepted text (valid during the call only).
struct EditorTextArgs : YEventArgs {
    const YString* text = nullptr;
};

enum class EditorForm : int32_t {
    SingleLine = 0,  // callers' id "EditDialog"
    MultiLine = 1,   // "EditDialogMultiLine"
    WithInfo = 2,    // "EditDialogWithInfo": a single-line edit over a multi-line one
};
enum class WithCancel : bool { No = false, Yes = true };
enum class PasswordField : bool { No = false, Yes = true };
enum class ReadOnlyText : bool { No = false, Yes = true };

// What a dialog is built with; the filter (null: any character) is not owned.
struct EditorDialogOptions {
    YString windowId;
    YString title;
    YString text;
    WithCancel cancel = WithCancel::Yes;
    const CharacterFilter* filter = nullptr;
    PasswordField password = PasswordField::No;
    EditorForm form = EditorForm::SingleLine;
    ReadOnlyText readOnly = ReadOnlyText::No;
};

class EditorDialog : public YControl {
public:
    static constexpr int32_t ButtonGap = 8;  // design units between the content and the buttons
    static constexpr int32_t EditBorder = 5;

    // The dialog under the parent's GUI root, owned by the parent's window, in the form.
    EditorDialog(YControl& parent, const EditorDialogOptions& options);
    ~EditorDialog() override;

    // The closed event; then, when the dialog ended with "Ok", the accepted event at once.
    void OnClosed() override;

    YButton* OkButton = nullptr;
    YButton* CancelButton = nullptr;  // null without one
    YPanel* ExtensionPanel = nullptr;
    YEvent<EditorTextArgs> AcceptedEvent;
    YEdit* Edit = nullptr;        // "Editor"
    YEdit* SecondEdit = nullptr;  // "Editor" of the form with a second field, else null

private:
    void BuildSingleLine(const EditorDialogOptions& options);
    void BuildMultiLine(const EditorDialogOptions& options);
    void BuildWithInfo(const EditorDialogOptions& options);
    YEdit* AddEdit(const YString& text, bool multiLine);
    void AddKeyboard(YLayout* layout, int32_t ratioY);
    void AddExtensionPanel(YLayout& layout);
    void AddButtons(const EditorDialogOptions& options, YLayout& row);
    void ForwardChange(ControlEventArgs& args);
};

// The dialog of the options (not shown).
std::unique_ptr<EditorDialog> BuildEditorDialog(YControl& parent, const EditorDialogOptions& options);

// Form 0, "EditDialog", modal: on "Ok" the text becomes the edit's and the answer is true.
bool ShowEditDialog(YControl& parent, const YString& title, YString& text, WithCancel cancel,
                    const CharacterFilter* filter, PasswordField password);
// The same in form 1, "EditDialogMultiLine".
bool ShowMultiLineInputDialog(YControl& parent, const YString& title, YString& text, WithCancel cancel,
                              const CharacterFilter* filter, PasswordField password);
// Form 2, "EditDialogWithInfo": the second edit captioned by the info shows the second text; on
// "Ok" both texts are written back.
bool ShowEditDialogWithInfo(YControl& parent, const YString& title, YString& text, const YString& info,
                            YString& secondText, WithCancel cancel, const CharacterFilter* filter,
                            PasswordField password);
// Form 1, read-only, "EditDialogMultiLine", without "Cancel", filter or keyboard: shows the text
// until "Ok" or Esc.
void ShowEditDialogMultiLine(YControl& parent, const YString& title, const YString& text);
// Form 0, "EditDialog", made on the heap and shown modelessly with the handler connected to the
// accepted event. The caller owns the dialog; closing it does not delete it.
template <class R>
std::unique_ptr<EditorDialog> ShowEditDialogModeless(YControl& parent, const YString& title, const YString& text,
                                                     R* receiver, void (R::*accepted)(EditorTextArgs&),
                                                     WithCancel cancel, const CharacterFilter* filter,
                                                     PasswordField password);

// The options of the modeless form-0 dialog, shared by ShowEditDialogModeless and its users.
EditorDialogOptions ModelessEditOptions(const YString& title, const YString& text, WithCancel cancel,
                                        const CharacterFilter* filter, PasswordField password);

template <class R>
std::unique_ptr<EditorDialog> ShowEditDialogModeless(YControl& parent, const YString& title, const YString& text,
                                                     R* receiver, void (R::*accepted)(EditorTextArgs&),
                                                     WithCancel cancel, const CharacterFilter* filter,
                                                     PasswordField password)
{
    std::unique_ptr<EditorDialog> dialog =
        BuildEditorDialog(parent, ModelessEditOptions(title, text, cancel, filter, password));
    if (receiver != nullptr && accepted != nullptr)
        dialog->AcceptedEvent.Connect(receiver, accepted);
    dialog->ShowModeless();
    return dialog;
}
