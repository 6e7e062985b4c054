#include "windows/dialogs/EditDialogs.h"

#include "controls/ForcedCursorSuspension.h"
#include "controls/layouts/YFrameLayouts.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YOnScreenKeyboard.h"
#include "controls/standard/YPanel.h"
#include "gui/WindowSystem.h"

namespace {

constexpr char16_t PasswordCharacter = u'#';

YButton* MakeButton(YControl& dialog, YLayout& row, const char* id, StdIcon icon, int32_t modalValue)
{
    auto* button = new YButton(&dialog, YString::FromLatin1(id),
                               MakeTextPainter(YString::FromLatin1(id), icon, YTextPainter::IconLeft));
    button->ModalValue = modalValue;
    button->SetMinClientSize(LayoutAxis::Y, YButton::DialogMinimalClientHeight);
    row.AddControl(button);
    return button;
}

void SetEditLayout(YEdit& edit, int32_t ratioY, YPoint minimal)
{
    edit.SetLayoutRatio(LayoutAxis::Y, ratioY);
    edit.SetLayoutBorder(YPoint{EditorDialog::EditBorder, EditorDialog::EditBorder});
    edit.SetMinClientSize(minimal);
}

// Runs the dialog modally with the forced cursor lifted; true when it ended with "Ok".
bool RunModal(EditorDialog& dialog)
{
    ForcedCursorSuspension suspension;
    return dialog.ShowModal() == ModalOk;
}

}  // namespace

EditorDialog::EditorDialog(YControl& parent, const EditorDialogOptions& options)
    : YControl(GuiRootOf(&parent), options.windowId)
{
    InitWindow(&parent, options.title);
    const bool readOnly = options.readOnly == ReadOnlyText::Yes;
    if (readOnly)
        SetMinClientSize(LayoutAxis::X, GetWorkAreaSize().x / 4);
    else
        SetFlag(ControlFlag::savewindowsize, false);
    SetFlag(ControlFlag::savesubcontrolstate, false);
    SetFlag(ControlFlag::MoveFromDragAreaOnly, false);
    if (options.title.IsEmpty())
        SetCaptionType(CaptionKind::None);

    auto* row = new YSideLayout(this, SideBottom);
    new YAbsoluteLayout(this, 0, 0, 0, ButtonGap);

    switch (options.form) {
    case EditorForm::SingleLine: BuildSingleLine(options); break;
    case EditorForm::MultiLine: BuildMultiLine(options); break;
    case EditorForm::WithInfo: BuildWithInfo(options); break;
    }

    if (readOnly)
        Edit->SetReadOnly(true);
    else
        Edit->SetSelection(0, YEdit::Unlimited);
    if (options.password == PasswordField::Yes)
        Edit->PasswordChar = PasswordCharacter;

    AddButtons(options, *row);
    Edit->SetFocus();

    if (!parent.IsWindow())
        PlaceNextTo(&parent, true);
}

EditorDialog::~EditorDialog() = default;

void EditorDialog::BuildSingleLine(const EditorDialogOptions& options)
{
    auto* top = new YSideLayout(this, SideTop);
    Edit = AddEdit(options.text, false);
    Edit->SetLayoutBorder(YPoint{EditBorder, EditBorder});
    top->AddControl(Edit);
    if (options.filter != nullptr)
        Edit->SetFilter(*options.filter);
    if (options.readOnly == ReadOnlyText::No)
        AddKeyboard(nullptr, 0);
    auto* bottom = new YSideLayout(this, SideBottom);
    AddExtensionPanel(*bottom);
}

void EditorDialog::BuildMultiLine(const EditorDialogOptions& options)
{
    auto* stack = new YStackLayout(this, StackVertical);
    Edit = AddEdit(options.text, true);
    SetEditLayout(*Edit, 100, YPoint{200, 200});
    stack->AddControl(Edit);
    if (options.readOnly == ReadOnlyText::No) {
        if (options.filter != nullptr)
            Edit->SetFilter(*options.filter);
        AddKeyboard(stack, 0);
    }
    AddExtensionPanel(*stack);
}

void EditorDialog::BuildWithInfo(const EditorDialogOptions& options)
{
    auto* stack = new YStackLayout(this, StackVertical);
    Edit = AddEdit(options.text, false);
    SetEditLayout(*Edit, 0, YPoint{20, 20});
    stack->AddControl(Edit);
    SecondEdit = AddEdit(options.text, true);
    SetEditLayout(*SecondEdit, 100, YPoint{200, 200});
    stack->AddControl(SecondEdit);
    if (options.readOnly == ReadOnlyText::No) {
        if (options.filter != nullptr) {
            Edit->SetFilter(*options.filter);
            SecondEdit->SetFilter(*options.filter);
        }
        AddKeyboard(stack, 0);
    }
    AddExtensionPanel(*stack);
}

YEdit* EditorDialog::AddEdit(const YString& text, bool multiLine)
{
    auto* edit = new YEdit(this, YString("Editor"), text, EditKeyboardButton::None);
    if (multiLine)
        edit->EditFlags = uint8_t(edit->EditFlags | YEdit::MultiLine);
    edit->OnChangeEvent.Connect(this, &EditorDialog::ForwardChange);
    return edit;
}

void EditorDialog::AddKeyboard(YLayout* layout, int32_t ratioY)
{
    YOnScreenKeyboard* keyboard = ShowOnScreenKeyboard(*Edit, *this);
    if (layout == nullptr) {
        SetClientControl(keyboard);
        return;
    }
    keyboard->SetLayoutRatio(LayoutAxis::Y, ratioY);
    layout->AddControl(keyboard);
}

void EditorDialog::AddExtensionPanel(YLayout& layout)
{
    ExtensionPanel = new YPanel(this, YString(), PanelFrame::None);
    ExtensionPanel->SetLayoutRatio(LayoutAxis::Y, 0);
    layout.AddControl(ExtensionPanel);
}

void EditorDialog::AddButtons(const EditorDialogOptions& options, YLayout& row)
{
    OkButton = MakeButton(*this, row, "Ok", StdIcon::Ok, ModalOk);
    OkButton->SetModalButton();
    if (options.cancel == WithCancel::Yes)
        CancelButton = MakeButton(*this, row, "Cancel", StdIcon::Cancel, ModalCancel);
}

void EditorDialog::ForwardChange(ControlEventArgs& args)
{
    OnChangeEvent.PostOrExecute(args);
}

void EditorDialog::OnClosed()
{
    YControl::OnClosed();
    if (GetModalResult() != ModalOk || Edit == nullptr)
        return;
    const YString text = Edit->GetText();
    EditorTextArgs args;
    args.sender = this;
    args.text = &text;
    AcceptedEvent.ExecuteImmediately(args);
}

std::unique_ptr<EditorDialog> BuildEditorDialog(YControl& parent, const EditorDialogOptions& options)
{
    return std::make_unique<EditorDialog>(parent, options);
}

bool ShowEditDialog(YControl& parent, const YString& title, YString& text, WithCancel cancel,
                    const CharacterFilter* filter, PasswordField password)
{
    EditorDialog dialog(parent, EditorDialogOptions{YString("EditDialog"), title, text, cancel, filter, password,
                                                    EditorForm::SingleLine, ReadOnlyText::No});
    if (!RunModal(dialog))
        return false;
    text = dialog.Edit->GetText();
    return true;
}

bool ShowMultiLineInputDialog(YControl& parent, const YString& title, YString& text, WithCancel cancel,
                              const CharacterFilter* filter, PasswordField password)
{
    EditorDialog dialog(parent, EditorDialogOptions{YString("EditDialogMultiLine"), title, text, cancel, filter,
                                                    password, EditorForm::MultiLine, ReadOnlyText::No});
    if (!RunModal(dialog))
        return false;
    text = dialog.Edit->GetText();
    return true;
}

bool ShowEditDialogWithInfo(YControl& parent, const YString& title, YString& text, const YString& info,
                            YString& secondText, WithCancel cancel, const CharacterFilter* filter,
                            PasswordField password)
{
    EditorDialog dialog(parent, EditorDialogOptions{YString("EditDialogWithInfo"), title, text, cancel, filter,
                                                    password, EditorForm::WithInfo, ReadOnlyText::No});
    dialog.SecondEdit->SetCaption(info, CaptionKind::Small);
    dialog.SecondEdit->SetText(secondText);
    if (!RunModal(dialog))
        return false;
    text = dialog.Edit->GetText();
    secondText = dialog.SecondEdit->GetText();
    return true;
}

void ShowEditDialogMultiLine(YControl& parent, const YString& title, const YString& text)
{
    EditorDialog dialog(parent,
                        EditorDialogOptions{YString("EditDialogMultiLine"), title, text, WithCancel::No, nullptr,
                                            PasswordField::No, EditorForm::MultiLine, ReadOnlyText::Yes});
    RunModal(dialog);
}

EditorDialogOptions ModelessEditOptions(const YString& title, const YString& text, WithCancel cancel,
                                        const CharacterFilter* filter, PasswordField password)
{
    return EditorDialogOptions{YString("EditDialog"),  title,           text, cancel, filter, password,
                               EditorForm::SingleLine, ReadOnlyText::No};
}
