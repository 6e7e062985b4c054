/*
 * Carries out the requests of preset commands with standard windows over one owner control.
 * Questions, choices and file windows give their answer before the call returns, while the two
 * progress windows stay open between calls and are held as members. Without an owner no window is
 * opened, and the methods that return something give the same result as a cancelled window, so a
 * command needs no separate path for that case.
 */
#include "presets/PresetDialogs.h"

#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YPanel.h"
#include "core/Paths.h"
#include "core/YArray.h"
#include "graphics/text/StmlDocument.h"
#include "gui/WindowSystem.h"
#include "windows/browser/DirectoryWindow.h"
#include "windows/browser/YFileSelector.h"
#include "windows/browser/YFileWindow.h"
#include "windows/dialogs/EditDialogs.h"
#include "windows/dialogs/MessageBoxes.h"
#include "windows/progress/ProgressWindow.h"
#include "windows/progress/ProgressWindowControls.h"

namespace {

// The text is set while the document is still held here, as the painter takes over its ownership.
YTextPainterPtr StyledPainter(const YString& message)
{
    auto document = std::make_unique<YStmlDocument>();
    document->SetText(message);
    return MakeDocumentPainter(std::move(document));
}

}  // namespace

PresetDialogs::~PresetDialogs() = default;

StandardPresetDialogs::StandardPresetDialogs(YControl* owner) : owner(owner) {}

StandardPresetDialogs::~StandardPresetDialogs()
{
    // The windows go before the owner may.
    taskProgress.reset();
    progress.reset();
}

void StandardPresetDialogs::ShowError(const YString& message)
{
    if (owner != nullptr)
        ShowErrorBox(*owner, StyledPainter(message), YString());
}

void StandardPresetDialogs::ShowInformation(const YString& message)
{
    if (owner != nullptr)
        ShowInformationBox(*owner, StyledPainter(message), YString());
}

bool StandardPresetDialogs::AskQuestion(const YString& message)
{
    // Gives the same answer as the box's default button, so an action that needs consent does not
    // start by itself.
    if (owner == nullptr)
        return false;
    return ShowQuestionBox(*owner, StyledPainter(message), BoxDefault::No, YString(), CloseWhenInactive::No);
}

void StandardPresetDialogs::OpenProgress(const YString& text, double maximum)
{
    // Closes an earlier window first, even when no new one can follow, so at most one of this kind
    // is open.
    progress.reset();
    if (owner == nullptr)
        return;
    progress = std::make_unique<ProgressWindow>(owner, MakeTextPainter(text, TextLayout::SingleLineVCenter), 0.0,
                                                maximum, 0.0, CancelButton::Shown, 1, YString());
    progress->Show();
}

void StandardPresetDialogs::SetProgress(double value)
{
    // There is no window without an owner or after CloseProgress, so the value is dropped and the
    // command may report regardless. The forced repaint shows the new value during the call.
    if (progress != nullptr)
        progress->SetStageValue(value, 0, Repaint::Forced);
}

void StandardPresetDialogs::CloseProgress()
{
    progress.reset();
}

int32_t StandardPresetDialogs::AskChoice(const YString& message, const YString& first, const YString& second,
                                         const YString& third, int32_t recommended)
{
    // The same number that Esc gives. Answers count from 1 but recommended counts from 0:
    // recommended 0 marks the first button, whose answer is 1.
    if (owner == nullptr)
        return 2;
    return ShowChoiceBox(*owner, StyledPainter(message), MakeTextPainter(first, TextLayout::SingleLineVCenter),
                         MakeTextPainter(second, TextLayout::SingleLineVCenter),
                         MakeTextPainter(third, TextLayout::SingleLineVCenter), recommended, YString());
}

bool StandardPresetDialogs::AskText(const YString& prompt, YString& text)
{
    // The text keeps what the caller put into it.
    if (owner == nullptr)
        return false;
    return ShowEditDialog(*owner, prompt, text, WithCancel::Yes, nullptr, PasswordField::No);
}

void StandardPresetDialogs::ShowReport(const YString& caption, const YString& text)
{
    if (owner != nullptr)
        ShowEditDialogMultiLine(*owner, caption, text);
}

bool StandardPresetDialogs::ChooseFile(const PresetFileChoice& choice, YString& path, YString* info)
{
    if (owner == nullptr)
        return false;
    // Declared before the window, which receives its address, so that the list is destroyed after
    // the window.
    NamedStringLists types;
    types.Add(choice.filterName, choice.extension);
    YFileWindow window(*owner, choice.name, choice.save ? FileWindowMode::Save : FileWindowMode::Open, choice.title,
                       &types, YString(), 0x3E);
    // Stays null unless the caller wants the information text. The field is created as a child of
    // the window's own panel, so it is not deleted here and must be read before the window goes
    // out of scope.
    YEdit* infoField = nullptr;
    if (info != nullptr) {
        infoField = new YEdit(window.customPanel, YString("Info"), YString(), EditKeyboardButton::None);
        // The combined flags are an int after promotion and are narrowed to the byte again.
        infoField->EditFlags = uint8_t(infoField->EditFlags | YEdit::MultiLine);
        infoField->VisibleLines = 5;
        infoField->SetLayoutRatio(LayoutAxis::Y, 100);
        window.customPanel->SetClientControl(infoField);
        window.customPanel->SetCaption(YString("Add text to information"), CaptionKind::Small);
    }
    if (window.ShowModal() != ModalOk)
        return false;
    // Ok with an empty name counts as cancelled. Path and info are written only after this check,
    // so a false result leaves both as they were.
    const YString name = window.GetFileName();
    if (name.IsEmpty())
        return false;
    path = JoinPath(window.GetFolder(), name);
    if (infoField != nullptr)
        *info = infoField->GetText();
    return true;
}

bool StandardPresetDialogs::ChooseFolder(const YString& name, const YString& title, YString& folder)
{
    if (owner == nullptr)
        return false;
    DirectoryWindow window(*owner, name, title, YString(), WithOkCancel::Yes);
    if (window.ShowModal() != ModalOk)
        return false;
    folder = window.GetChosenFolder();
    return true;
}

void StandardPresetDialogs::SetWaitCursor(bool on)
{
    // Needs no owner, as the cursor is set on the GUI object; without that object nothing happens.
    if (YWindows* gui = GetGuiObject())
        gui->SetCursor(on ? StdCursor::Wait : StdCursor::Unset);
}

ProgressControls* StandardPresetDialogs::OpenTaskProgress(const YString& caption, double maximum)
{
    // Independent of the window that OpenProgress makes: each kind has its own member, so closing
    // one leaves the other open.
    taskProgress.reset();
    if (owner == nullptr)
        return nullptr;
    auto window = std::make_unique<ProgressWindow>(owner, MakeTextPainter(caption, TextLayout::SingleLineVCenter), 0.0,
                                                   maximum, 0.0, CancelButton::Hidden, 1, caption);
    window->Show();
    taskProgress = std::make_unique<ProgressWindowControls>(std::move(window));
    // The caller only borrows this pointer. The controls own the window, and both end with
    // CloseTaskProgress, with the next OpenTaskProgress or with this object.
    return taskProgress.get();
}

void StandardPresetDialogs::CloseTaskProgress()
{
    taskProgress.reset();
}
