// Until the Presets window joins, opening it shows nothing.
#include "presets/YPresetManager.h"

int YPresetManager::OpenPresetsWindow(YControl*, bool)
{
    return 0;
}
