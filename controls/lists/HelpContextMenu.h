#pragma once
// The help context menu of the controls (ControlDialogs' openHelpContextMenu): the current popup
// becomes a "Menu" with one entry "Help" whose choice calls the given function with the control.
//
//     BindHelpContextMenu();   // at start-up; the other dialogs stay as they are bound
//
// GUI thread only.

#include "controls/ControlDialogs.h"

// Opens the menu for the control at the mouse.
void OpenHelpMenu(YControl* control, HelpMenuChoice onHelp);
// Binds OpenHelpMenu as the control core's help context menu.
void BindHelpContextMenu();
