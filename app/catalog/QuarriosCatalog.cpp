#include "app/catalog/QuarriosCatalog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/catalog/PackageItem.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosView.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "io/ProgressState.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/Threads.h"

// --- application values -------------------------------------------------------------------------

YString EditionProductName = "CorvantaManager";
YString EditionFileStem = "corvantamanager";
YString ManagerVersionListName = "CVQUARRIODATABASE.xml";
YString ApplicationVersionText = "03.02";
YString BrandWebSiteUrl;
YString DownloadServerUrl;
YString UserDataFolder;
YString MachineDataFolder;
std::atomic<bool> SilentRun{false};
std::atomic<bool> offlineMode{false};
std::atomic<bool> offlineDataLoaded{false};
PackageItem* CurrentItem = nullptr;

PackageItem* GetCurrentItem()
{
    ProgressState& progress = GetProgressState();
    ScopedLock hold(progress.ProgressLock);
    return CurrentItem;
}

void SetCurrentItem(PackageItem* item)
{
    ProgressState& progress = GetProgressState();
    ScopedLock hold(progress.ProgressLock);
    CurrentItem = item;
}

// --- the clock ----------------------------------------------------------------------------------

namespace {

void SystemSleep(int64_t milliseconds)
{
    // The platform sleeps in 32-bit steps; longer waits are split.
    while (milliseconds > 0) {
        const int64_t step = std::min<int64_t>(milliseconds, 1000000000);
        platform::SleepMilliseconds(static_cast<int32_t>(step));
        milliseconds -= step;
    }
}

}  // namespace

ManagerClock::ManagerClock() : now([] { return platform::GetMonotonicMilliseconds(); }), sleep(&SystemSleep) {}

bool ManagerClock::SleepsInRealTime() const
{
    void (*const* function)(int64_t) = sleep.target<void (*)(int64_t)>();
    return function != nullptr && *function == &SystemSleep;
}

int64_t ManagerClock::NowMilliseconds() const
{
    return now ? now() : platform::GetMonotonicMilliseconds();
}

void ManagerClock::SleepMilliseconds(int64_t milliseconds) const
{
    if (sleep)
        sleep(milliseconds);
}

// --- the catalogue ------------------------------------------------------------------------------

namespace {

// The silent default, with its check boxes taken from the catalogue's option source when set.
class SilentCatalogView : public QuarriosView {
public:
    explicit SilentCatalogView(const QuarriosCatalog& owner) : catalog(owner) {}
    bool IsOptionChecked(const YString& checkBoxName) override
    {
        if (catalog.silentOptions)
            return catalog.silentOptions(checkBoxName);
        return QuarriosView::IsOptionChecked(checkBoxName);
    }

private:
    const QuarriosCatalog& catalog;
};

}  // namespace

QuarriosCatalog::QuarriosCatalog()
    : isElevated([] { return TakeEnvironmentSnapshot().euid == 0; }),
      silentView(std::make_unique<SilentCatalogView>(*this))
{
    packageSettings.name = "QuarrioPackagesSettings";
    pluginSettings.name = "QuarrioPluginsSettings";
    if (!UserDataFolder.IsEmpty())
        uninstallFolder = JoinPath(UserDataFolder, YString("Uninstall"));
}

// The items point into the trees: they are declared after them and so destroyed first.
QuarriosCatalog::~QuarriosCatalog() = default;

QuarriosView& QuarriosCatalog::GetView()
{
    if (view == nullptr || SilentRun)
        return *silentView;
    return *view;
}

void QuarriosCatalog::BindView(QuarriosView* window)
{
    view = window;
}

void QuarriosCatalog::InstallChange() {}

void QuarriosCatalog::SaveStateFiles(int32_t which)
{
    // 1 the package file, 2 the plug-in file, 3 both; anything else writes nothing.
    if (which < 1 || which > 3)
        return;
    ScopedLock hold(settingsLock);
    const auto save = [](YElement& tree, const YString& path) {
        if (path.IsEmpty())
            return;
        try {
            YMemoryStream xml;
            tree.WriteXML(xml, XmlLayout::Indented);
            // A file that holds these bytes already is left alone: writing it again would only
            // cost a sync (the end of a run saves what its last step saved).
            xml.Seek(0, YStream::FromStart);
            SafeWriteFileIfChanged(path, xml);
        } catch (const YException& e) {
            // Written again at the next change; the log says why it failed this time.
            WriteToLog(FormatText(YString("Settings file \"{0}\" could not be written: {1}"), path, e.message));
        }
    };
    if ((which & 1) != 0)
        save(packageSettings, packageSettingsPath);
    if ((which & 2) != 0)
        save(pluginSettings, pluginSettingsPath);
}
