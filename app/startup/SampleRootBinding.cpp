/*
 * Connects the engine's sample root to the GUI's stored folder through one function-local static
 * object, which BindGuiSampleRoot registers and which keeps its address until the program ends.
 */
#include "app/startup/SampleRootBinding.h"

#include <mutex>

#include "app/catalog/ApplicationValues.h"
#include "core/Paths.h"
#include "gui/GuiSettings.h"
#include "gui/WindowSystem.h"

namespace {

// Saves may come from the thread that installs a product pack and from the GUI thread.
std::mutex& SaveLock()
{
    static std::mutex lock;
    return lock;
}

GuiSampleRoot& TheBinding()
{
    static GuiSampleRoot binding;
    return binding;
}

}  // namespace

YString GuiSampleRoot::Get()
{
    return GetSampleRootFolder();
}

void GuiSampleRoot::Set(const YString& folder)
{
    SetSampleRootFolder(folder);
}

void GuiSampleRoot::Save()
{
    std::lock_guard<std::mutex> hold(SaveLock());
    // The normalised folder is stored before either write, so the file and the running value
    // agree, and a throwing write leaves the normalised one in place.
    SetSampleRootFolder(NormalizePath(GetSampleRootFolder()));
    const int32_t fileSwitch = SavedGPUSwitch.load();
    if (YWindows* windows = GetGuiObject())
        windows->SaveGPUSettings(fileSwitch);
    else
        SaveGpuSettingsFile(fileSwitch);
}

void BindGuiSampleRoot()
{
    BindSampleRoot(&TheBinding());
}

void UnbindGuiSampleRoot()
{
    BindSampleRoot(nullptr);
}
