#include "app/startup/Teardown.h"

#include "app/catalog/QuarriosView.h"
#include "app/engine/Quarrios.h"
#include "app/startup/ApplicationLog.h"
#include "app/startup/SampleRootBinding.h"
#include "app/startup/SettingsFiles.h"
#include "core/YException.h"
#include "core/YLock.h"
#include "io/ProgressState.h"

void TeardownManager(Quarrios& manager)
{
    {
        // A verification still running on the download thread stops at its next block.
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        progress.AbortRequested = true;
    }
    if (manager.upToDate) {
        // Only after the thread has ended are the settings read and written, so the teardown's
        // writes never overlap the worker's.
        manager.StopDownloadThread();
        // The window's check boxes; without a window, the manager's option source (the stored
        // settings in a run of the program).
        QuarriosView& view = manager.GetView();
        StoreSettingsAtExit(manager, [&view](const YString& name) { return view.IsOptionChecked(name); });
        try {
            if (view.IsOptionChecked(YString(u"Auto clear packages")))
                manager.AutoClearPackages();
            Quarrios::DeleteCachedMd5Lists();
        } catch (const YException&) {
            // Clearing is a courtesy; the run's result does not depend on it.
        }
    }
    // Nothing of the manager's run saves the sample root any more.
    UnbindGuiSampleRoot();
    LogStream.Close();
}
