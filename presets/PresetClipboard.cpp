// The clipboard pair of YPresetManager: the target's settings as clipboard text and back.
#include "controls/YControl.h"
#include "controls/YPresetable.h"
#include "core/YException.h"
#include "gui/VirtualKeys.h"
#include "gui/YClipboard.h"
#include "presets/YPresetManager.h"
#include "text/YElement.h"

bool YPresetManager::ClipboardCopy(YControl* commandWindow)
{
    if (!IsBound() || target == nullptr)
        return false;
    try {
        // Not part of a preset tree: written without the preset mark.
        YElement settings(typeName);
        YString noName;
        target->SavePreset(settings, 0, commandWindow, true, noName);
        const bool asXml = commandWindow != nullptr && (GetKeyModifiers(*commandWindow) & keystate::Alt) != 0;
        YClipboard::SetElement(settings, !asXml);
        return true;
    } catch (const YException&) {
        return false;
    } catch (...) {
        ReportSystemException(YString("YPresetManager::ClipboardCopy"));
        return false;
    }
}

bool YPresetManager::ClipboardPaste(YControl* commandWindow)
{
    if (!IsBound() || target == nullptr)
        return false;
    try {
        YElement settings;
        try {
            YClipboard::GetElement(settings);
        } catch (const YException&) {
            // Text that is no element file: the target gets an empty element.
            settings.Clear();
        }
        if (!target->LoadPreset(settings, commandWindow))
            return false;
        AnnounceLoaded(commandWindow);
        return true;
    } catch (const YException&) {
        return false;
    } catch (...) {
        ReportSystemException(YString("YPresetManager::ClipboardPaste"));
        return false;
    }
}
