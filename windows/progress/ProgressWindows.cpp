/*
 * Reads the bound dialogs, swaps in the progress window's opener and binds the set again.
 */
#include "windows/progress/ProgressWindows.h"

#include "controls/ControlDialogs.h"
#include "windows/progress/ProgressWindowControls.h"

void BindProgressWindows()
{
    ControlDialogs dialogs = GetControlDialogs();
    dialogs.openProgressWindow = &OpenProgressWindowControls;
    BindControlDialogs(dialogs);
}
