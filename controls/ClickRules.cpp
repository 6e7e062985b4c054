/*
 * Answers the right-click rule with an exclusive or of the setting and Ctrl alone.
 */
#include "controls/ClickRules.h"

#include "gui/GuiSettings.h"
#include "gui/VirtualKeys.h"

bool RightClickResets(uint8_t keyState)
{
    const bool ctrlAlone = (keyState & keystate::Modifiers) == keystate::Ctrl;
    return RightClickDefault.load() != ctrlAlone;
}
