// The help popup of a control: the help of the control, of the ancestors it takes help from and
// of its sub-controls composed into one page (controls/help/HelpPage.h) and shown in the help
// window (ControlDialogs), and the context help menu of a right click.

#include "controls/ControlDialogs.h"
#include "controls/ControlDocumentation.h"
#include "controls/YControl.h"
#include "controls/YControlAttachment.h"
#include "controls/help/HelpPage.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "gui/GuiSettings.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

void OnHelpMenuChoice(YControl* control)
{
    ShowHelpPopup(control, false);
}

}  // namespace

YString CollectSubControlHelp(YControl* control)
{
    YString collected;
    if (!control->TestFlag(ControlFlag::ShowSubControlHelp))
        return collected;
    // An attachment's help is listed while its flag bit 0x01 includes it (a shown caption item).
    for (int32_t i = 0; i < control->GetControlAttachments().GetCount(); ++i) {
        const YControlAttachment& item = *control->GetControlAttachments()[i];
        if ((item.FlagsA() & YControlAttachment::Visible) != 0 && !item.helpText.IsEmpty())
            collected += YString("<p><s/><left>") + item.helpText;
    }
    for (int32_t i = 0; i < control->GetChildren().GetCount(); ++i) {
        YControl* child = control->GetChildren()[i];
        if (!child->TestFlag(ControlFlag::Visible))
            continue;
        if (child->TestFlag(ControlFlag::HelpRoot)) {
            collected += CollectSubControlHelp(child);
            continue;
        }
        if (!child->TestFlag(ControlFlag::ListedInParentHelp))
            continue;
        YElement help;
        child->BuildHelpText(help);
        const AttributeNode* info = help.FindAttribute("info");
        if (info == nullptr)
            continue;
        YString text = info->value.ToText();
        if (collected.FindNoCase(text) < 0)
            collected += YString("<p><s/><left>") + text;
    }
    return collected;
}

void ShowHelpPopup(YControl* control, bool showWhenNone)
{
    if (control == nullptr)
        return;
    YElement help;
    YControl* source = control;
    while (!source->IsWindow() && source->TestFlag(ControlFlag::UseParentHelp) && source->GetParent() != nullptr) {
        source->BuildHelpText(help);
        source = source->GetParent();
    }
    source->BuildHelpText(help);
    HelpPage page = ComposeHelpPage(help, CollectSubControlHelp(source));
    YControl* window = control->GetWindow() != nullptr ? control->GetWindow() : control;
    if (!page.hasContent) {
        if (showWhenNone)
            ShowHelpWindow(window, YString("Help"), NoHelpText, false);
        return;
    }
    int32_t tour = window->GetTourIndex();
    HelpWindowAnswer answer = ShowHelpWindow(window, YString("Help"), page.page, tour >= 0);
    if (answer == HelpWindowAnswer::DisplayInBrowser) {
        // A failure of the documentation shows in the error box instead of reaching the
        // message dispatch.
        try {
            const YString page = GenerateDocumentation(control);
            if (!YFile::OpenDocument(page))
                ShowErrorBox(control, YString("No web browser opened the page. It was written to:\n") + page,
                             YString("Display in web browser"));
        } catch (const YException& error) {
            ShowErrorBox(control, error.message, YString());
        }
    } else if (answer == HelpWindowAnswer::StartTour && tour >= 0)
        window->StartTour(tour);
}

void YControl::SetHelpText(const YString& text)
{
    HelpText = text;
    if (text.IsEmpty())
        return;
    Flags.Set(ControlFlag::UseParentHelp, false);
    CaptionButtons |= 0x08;  // the Help button
}

void YControl::ShowHelp(bool showWhenNone)
{
    ShowHelpPopup(this, showWhenNone);
}

void YControl::ShowHelpContextMenu()
{
    OpenHelpContextMenu(this, &OnHelpMenuChoice);
}

void YControl::HandleHelpKey()
{
    if (DocumentationMode.load() == 0 || (GetKeyModifiers(*this) & keystate::Modifiers) != keystate::Modifiers)
        ShowHelpPopup(this, true);
    else
        GenerateDocumentationPdf(this);
}
