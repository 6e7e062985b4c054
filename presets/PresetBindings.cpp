#include "presets/PresetBindings.h"

#include "controls/YPresetable.h"
#include "windows/dialogs/EditDialogs.h"

namespace {

bool AskForPresetName(YControl* window, YString& name, YString& info)
{
    if (window == nullptr)
        return false;
    return ShowEditDialogWithInfo(*window, YString("Enter the name of the new preset"), name, YString("Information"),
                                  info, WithCancel::Yes, nullptr, PasswordField::No);
}

}  // namespace

void BindPresets()
{
    SetPresetNameQuestion(&AskForPresetName);
}
