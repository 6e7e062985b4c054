#include "app/startup/StartupReset.h"

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/PackageItem.h"
#include "app/catalog/PluginRecord.h"
#include "app/engine/Quarrios.h"
#include "app/startup/SettingsFiles.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "gui/GuiSettings.h"
#include "gui/WindowSystem.h"
#include "text/YElement.h"

namespace {

const YKey PathKey("Path");

// Loads the file into the tree; false when it exists and cannot be loaded.
bool LoadIfPresent(const YString& path, YElement& tree)
{
    if (!YFile::Exists(path))
        return true;
    try {
        tree.LoadFile(path);
        return true;
    } catch (const YException&) {
        tree.Clear();
        return false;
    }
}

}  // namespace

YString GetYKestrumConfigPath()
{
    return JoinPath(NormalizePath(GetSpecialFolder(SpecialFolderUserData)), YString("YKestrumConfig.xml"));
}

void ReadFactoryPath(Quarrios& manager)
{
    try {
        const YString path = GetYKestrumConfigPath();
        if (!YFile::Exists(path))
            return;
        YElement tree;
        tree.LoadFile(path);
        const YString stored = tree.GetAttributeText(PathKey);
        if (!stored.IsEmpty())
            manager.factoryPath = stored;
    } catch (const YException&) {
        // An unreadable file gives no factory path; the file is left as it is.
    } catch (...) {
        ReportSystemException(YString("Read YKestrum factory path"));
    }
}

void SaveYKestrumConfig(Quarrios& manager)
{
    try {
        // An empty path would wipe a stored one, and a file that does not load would be replaced
        // by one that holds only the path.
        if (manager.factoryPath.IsEmpty())
            return;
        const YString path = GetYKestrumConfigPath();
        YElement tree;
        if (!LoadIfPresent(path, tree))
            return;
        const YString folder = NormalizePath(manager.factoryPath);
        if (YFile::Exists(path) && tree.HasAttribute(PathKey) && tree.GetAttributeText(PathKey) == folder &&
            tree.name == YString("YKestrumConfig"))
            return;
        tree.name = YString("YKestrumConfig");
        tree.SetAttribute(PathKey, YVariant(folder));
        YFile::CreatePath(GetFolderPart(path));
        tree.SaveXMLFile(path);
    } catch (const YException&) {
    } catch (...) {
        ReportSystemException(YString("Save YKestrum factory path"));
    }
}

void SaveGpuSettingsAtStart()
{
    try {
        // The running switch is the manager's own choice ("GPUEnabled"); the file keeps its own.
        const int32_t fileSwitch = SavedGPUSwitch.load();
        if (YWindows* windows = GetGuiObject())
            windows->SaveGPUSettings(fileSwitch);
        else
            SaveGpuSettingsFile(fileSwitch);
    } catch (const YException&) {
    } catch (...) {
        ReportSystemException(YString("Save sample path"));
    }
}

void RunStartupReset(Quarrios& manager)
{
    SaveYKestrumConfig(manager);
    SaveGpuSettingsAtStart();
    CancelEveryRequest(manager);
}

void CancelEveryRequest(Quarrios& manager)
{
    for (const std::unique_ptr<PackageItem>& item : manager.packageItems)
        item->CancelRequest();
    for (const std::unique_ptr<PluginRecord>& record : manager.pluginRecords) {
        record->RevertVersionChange();
        record->InstallRequested = false;
        record->UninstallRequested = false;
        record->StoreState();
    }
    manager.SaveStateFiles(3);
}
