// The module's stored style settings: the file "StyleSettingsV13.cfg" in the module's own data
// folder or in the per-user data folder.

#include "core/Paths.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "gui/GuiStyle.h"
#include "gui/WindowSystem.h"
#include "text/YElement.h"

namespace {

const char StyleSettingsFileName[] = "StyleSettingsV13.cfg";

}  // namespace

YString GetStyleSettingsPath(YModule& module, bool ownFile)
{
    YString folder = module.GetDataPath_User(ownFile ? module.executableBaseName : YString(), false);
    return JoinPath(folder, YString(StyleSettingsFileName));
}

// Returns true only when the module's own file is preferred but missing, so that the general one
// was read instead.
bool YWindowsModule::LoadStyleSettings(YElement& settings)
{
    if (preferModuleStyleSettings) {
        YString own = GetStyleSettingsPath(*this, true);
        if (YFile::FileExists(own)) {
            settings.LoadFile(own);
            styleSettingsSource = 1;
            return false;
        }
    }
    settings.LoadFile(GetStyleSettingsPath(*this, false));
    // Set after the load, so a load that throws leaves the earlier source in place.
    styleSettingsSource = 0;
    return preferModuleStyleSettings;
}

void YWindowsModule::WriteStyleSettings(YElement& settings)
{
    settings.name = YString("StyleConfiguration");
    if (GuiStyle* made = GetStyle())
        made->StoreSettings(settings);
}

void YWindowsModule::SaveStyleSettings(int32_t ownFile)
{
    // GetStyle may make a style that was left to its first use, so this throws only if there is
    // still none.
    if (GetStyle() == nullptr)
        ThrowException(YString("Style resources have not been loaded."));
    YElement settings;
    WriteStyleSettings(settings);
    // Negative follows the module's preference, 0 means the general file and a positive number the
    // module's own.
    bool own = ownFile < 0 ? preferModuleStyleSettings : ownFile != 0;
    settings.SaveXMLFile(GetStyleSettingsPath(*this, own));
}
