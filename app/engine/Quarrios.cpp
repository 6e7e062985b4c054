#include "app/engine/Quarrios.h"

#include "app/engine/ContentPacks.h"
#include "app/engine/MainProgressRecord.h"
#include "app/engine/PackageInstallation.h"
#include "core/Upward.h"
#include "core/YException.h"

DownloadThread::DownloadThread(Quarrios* owner) : manager(owner) {}

Quarrios::Quarrios() : guiThreadId(std::this_thread::get_id()), downloadThread(this)
{
    WriteToLog(YString(u"\nQuarrios()"));
    offlineButtonCaption = YString(u"Download offline installation data");
    progressDisplay = std::make_unique<MainProgressRecord>();
    fileOperations.Progress = progressDisplay.get();
    fileOperations.AskQuestion = [this](const YString& message, bool styled, const YString& button1,
                                        const YString& button2, const YString& button3, int32_t defaultAnswer) {
        return AskThroughMainWindow(message, styled, button1, button2, button3, defaultAnswer);
    };
    // Every wait of the file operations runs on the manager's clock.
    fileOperations.Clock = &clock;
    // The installers; tests put recorders in their place.
    InstallPackage = [](Quarrios& manager, PackageItem* item, PackageAction action, float progress) {
        ::InstallPackage(manager, item, action, progress);
    };
    InstallYKestrumPack = [](ProgressControls* display, const YString& path, const YString& name) {
        ::InstallYKestrumPack(display, path, name);
    };
    InstallProductPack = [](Quarrios& manager, void* presetManager, const YString& path, ProgressControls* display,
                            const YString& name) { ::InstallProductPack(manager, presetManager, path, display, name); };
}

Quarrios::~Quarrios()
{
    // The download thread works on the members below; it must have ended before they go.
    StopDownloadThread();
}

bool Quarrios::IsGuiThread() const
{
    return std::this_thread::get_id() == guiThreadId;
}
