#include "controls/lists/HelpContextMenu.h"

#include "controls/lists/PopupList.h"

namespace {

constexpr int64_t HelpId = 2;

// The menu with the control it was opened for; the control's destruction forgets it.
class HelpMenu : public PopupMenu {
public:
    HelpMenu(YControl* control, HelpMenuChoice onHelp)
        : PopupMenu(control, YString("Menu")), control(control), onHelp(onHelp)
    {
        control->DestroyedEvent.Connect(this, &HelpMenu::OnControlDestroyed);
        choiceEvent.Connect(this, &HelpMenu::OnChoice);
    }

private:
    void OnControlDestroyed(ControlEventArgs&) { control = nullptr; }
    void OnChoice(PopupChoiceArgs& args)
    {
        if (args.value == HelpId && control != nullptr && onHelp != nullptr)
            onHelp(control);
    }

    YControl* control;
    HelpMenuChoice onHelp;
};

}  // namespace

void OpenHelpMenu(YControl* control, HelpMenuChoice onHelp)
{
    if (control == nullptr || control->GetGuiModule() == nullptr)
        return;  // no GUI to show a popup in
    auto* menu = new HelpMenu(control, onHelp);
    MakeCurrentPopup(*menu);
    menu->AddItem(
        new PopupListItem(YString("Help"), YString("Displays information about the control."), StdIcon::Help, HelpId));
    menu->Open();
    menu->SetFlag(ControlFlag::IsDialog, true);
    menu->SetFlag(ControlFlag::Modeless, true);
    menu->ShowModeless();
}

void BindHelpContextMenu()
{
    ControlDialogs dialogs = GetControlDialogs();
    dialogs.openHelpContextMenu = &OpenHelpMenu;
    BindControlDialogs(dialogs);
}
