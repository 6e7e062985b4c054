/*
 * Gives the fallback behaviour of a style: scale 1, zero borders, sizes and colours, no
 * configuration window, and settings that match nothing. The one real search is for the styles
 * folder, which can end at the module stored by ReadDefinition.
 */
#include "controls/YStyles.h"

#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "gui/WindowSystem.h"

YStyles* YStyles::GetScaledStyle(YControl*)
{
    return this;
}

YString YStyles::GetStylesFolder()
{
    if (!stylesFolder.IsEmpty())
        return stylesFolder;
    // An explicitly set folder has already won; of these two the first that exists is taken, so
    // the data folder goes before the user data folder.
    for (int32_t folder : {SpecialFolderData, SpecialFolderUserData}) {
        YString path = JoinPath(GetSpecialFolder(folder), "YTexturedStyles");
        if (YFile::FolderExists(path))
            return path;
    }
    // Without a module the result is an empty path, which callers must expect.
    return ownerModule != nullptr ? GetFolderPart(ownerModule->executablePath) : YString();
}

void YStyles::GetStyleNames(YStringArray&) {}

void YStyles::Load(YElement&) {}

void YStyles::StoreSettings(YElement&) {}

bool YStyles::MatchesSettings(YElement&)
{
    return false;
}

GuiStyle* YStyles::Clone()
{
    ThrowException("Service \"Clone style\" is not implemented.", ErrorCodeNotImplemented);
}

void YStyles::ReadDefinition(YWindowsModule* module)
{
    ownerModule = module;
}

YControl* YStyles::CreateConfigurationWindow(YControl*)
{
    return nullptr;
}

YPoint YStyles::GetDefaultLayoutBorders(YControl*)
{
    return YPoint{0, 0};
}

double YStyles::GetScale()
{
    return 1.0;
}

std::optional<bool> YStyles::GetContentInversion(const ControlElement&)
{
    // No value is distinct from an answer of false.
    return std::nullopt;
}

void YStyles::ReservedNotify() {}

void YStyles::GetKnobTextSize(YControl*, int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
}

YColor YStyles::GetValueControlColor(YControl*)
{
    return 0;
}

YColor YStyles::GetSelectorColor(YControl*)
{
    return 0;
}

YColor YStyles::GetBarMeterColor(YControl*)
{
    return 0;
}
