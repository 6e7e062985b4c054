#include "app/engine/Quarrios.h"

#include "core/YException.h"

DownloadThread::DownloadThread(Quarrios* owner) : manager(owner) {}

Quarrios::Quarrios() : guiThreadId(std::this_thread::get_id()), downloadThread(this) {
    offlineButtonCaption = YString(u"Download offline installation data");
    InstallPackage = [](Quarrios&, PackageItem*, bool, bool, float) {
        ThrowException(YString(u"Not built yet: InstallPackage"));
    };
    InstallYKestrumPack = [](ProgressControls*, const YString&, const YString&) {
        ThrowException(YString(u"Not built yet: InstallYKestrumPack"));
    };
    InstallProductPack = [](Quarrios&, void*, const YString&, ProgressControls*, const YString&) {
        ThrowException(YString(u"Not built yet: InstallProductPack"));
    };
}

Quarrios::~Quarrios() = default;

bool Quarrios::IsGuiThread() const {
    return std::this_thread::get_id() == guiThreadId;
}
