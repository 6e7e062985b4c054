/*
 * Refuses an element only when name, attributes, children and value are all missing, so a single
 * attribute is enough to let it through without an error box.
 */
#include "audio/generator/PastedSettings.h"

#include "controls/ControlDialogs.h"
#include "text/YElement.h"

bool RefusePastedText(const YElement& settings, YControl* window)
{
    const bool empty = settings.GetName().IsEmpty() && settings.firstAttribute == nullptr && !settings.HasChildren() &&
                       settings.value.IsEmpty();
    if (!empty)
        return false;
    ShowErrorBox(window, YString("The clipboard holds no settings that can be pasted here. Nothing was changed."),
                 YString());
    return true;
}
