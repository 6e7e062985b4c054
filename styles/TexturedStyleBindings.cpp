#include "styles/TexturedStyleBindings.h"

#include "core/Upward.h"
#include "core/YException.h"
#include "gui/GuiHooks.h"
#include "gui/WindowSystem.h"
#include "io/ApplicationResourceLibrary.h"
#include "io/YMemoryResourceLibrary.h"
#include "styles/YTexturedStyles.h"
#include "text/YElement.h"

#include <memory>

namespace {

GuiStyle* NewTexturedStyle()
{
    return new YTexturedStyles();
}

// The built-in package as the module's style; false (nothing left behind) when it fails.
bool CreateBuiltInStyle(YWindowsModule& module, YWindows& windows, YElement* settings)
{
    YTexturedStyles* style = nullptr;
    try {
        auto library = std::make_unique<YMemoryResourceLibrary>();
        library->LoadFromStream(GetApplicationResources().Find(YString("ystyle")).GetStream());
        style = new YTexturedStyles();
        module.style = style;
        style->ownerModule = &module;
        windows.AddStyle(style);
        style->SetPackage(std::move(library));
        if (settings != nullptr)
            style->GetPackage().AddContentsOf(*settings);
        style->ReadDefinition(&module);
        return true;
    } catch (const YException&) {
        // No built-in style (or a broken one): the stored settings and the styles folder follow.
        if (style != nullptr) {
            module.style = nullptr;
            windows.ReleaseStyle(style);
        }
        return false;
    }
}

// Reads the stored settings into the element (the given ones merged in when the general file
// stood in for the module's own); false when no file could be read (source -1).
bool ReadStoredSettings(YWindowsModule& module, YElement* settings, YElement& stored)
{
    try {
        const bool generalForOwn = module.LoadStyleSettings(stored);
        if (settings != nullptr && generalForOwn)
            stored.AddContentsOf(*settings);
        return true;
    } catch (const YException&) {
        module.styleSettingsSource = -1;
        return false;
    }
}

void ReloadStyle(YWindowsModule& module, YWindows& windows, YElement* settings)
{
    GuiStyle* style = windows.DetachSharedStyle(module.style);
    module.style = style;
    YElement stored;
    if (!ReadStoredSettings(module, settings, stored) && settings != nullptr)
        stored.Assign(*settings);
    style->Load(stored);
    style->ReadDefinition(&module);
}

}  // namespace

void CreateStyle(YWindowsModule& module, YElement* settings)
{
    YWindows* windows = GetGuiObject();
    if (windows == nullptr)
        ThrowException(YString("The GUI object does not exist."));
    if (module.style != nullptr) {
        ReloadStyle(module, *windows, settings);
        return;
    }
    if (CreateBuiltInStyle(module, *windows, settings))
        return;

    YElement stored;
    try {
        const bool generalForOwn = module.LoadStyleSettings(stored);
        if (settings != nullptr && generalForOwn)
            stored.AddContentsOf(*settings);
        module.style = windows->GetSharedStyle(&module, stored);
        module.writeMissingStyleSettings = false;
    } catch (const YException&) {
        // No settings file, or no style from it: once more with the settings given.
        module.styleSettingsSource = -1;
        try {
            module.style = windows->GetSharedStyle(&module, settings != nullptr ? *settings : stored);
        } catch (const YException& e) {
            // The cause goes to the log; the user is told that no style could be made at all.
            WriteToLog(YString("No style could be loaded: ") + e.message);
            module.style = nullptr;
        }
    }
    if (module.style == nullptr)
        ThrowException(YString("No style couldn't be created. Ensure you have any fonts installed in your operating "
                               "system. Consider reinstalling the software and/or operating system."));
}

void BindTexturedStyles()
{
    BindCreateStyle(&CreateStyle);
    BindNewStyleFactory(&NewTexturedStyle);
}
