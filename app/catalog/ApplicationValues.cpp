/*
 * Holds the storage behind the values shared across a run: fixed record and file names, start-up
 * flags, exit state, the version text and two message templates. The flags and numbers are
 * atomics, so a read and a write of one of them may meet on different threads. DownloadFolder and
 * PluginList are plain objects without that property. The version text has a lock of its own and
 * is reached only through GetManagerVersionText and SetManagerVersionText.
 */
#include "app/catalog/ApplicationValues.h"

#include "core/YLock.h"

const YString PackageFolderRecord(u"CVPKG");
const YString DefinitionRecord(u"CVInstallerDefinition");
const YString DatabaseRecord(u"CVINSTALLERDATABASE");
const YString DefinitionFileName(u"CVInstallerDefinition.ybx");
const YString DatabaseFileName(u"CVINSTALLERDATABASE.ybx");
const YString DatabaseDownloadName(u"CVINSTALLERDATABASE.xml");

YString DownloadFolder;

YStringArray PluginList;
std::atomic<bool> UninstallRun{false};
std::atomic<bool> FLCloudRun{false};
std::atomic<bool> AllPluginsRun{false};
std::atomic<bool> LaunchedFromPlugin{false};

std::atomic<int32_t> SilentExitCode{0};
std::atomic<bool> RestartRequested{false};
std::atomic<int32_t> SavedGPUSwitch{1};

namespace {
// A local static is built on the first call, so the lock and the text can be used even while other
// global objects are still being initialised.
YCriticalSectionLock& VersionTextLock()
{
    static YCriticalSectionLock lock;
    return lock;
}
YString& VersionText()
{
    static YString text;
    return text;
}
}  // namespace

const YString& GetManagerVersionText()
{
    ScopedLock guard(VersionTextLock());
    YString& text = VersionText();
    // Empty stands for not set: after SetManagerVersionText with an empty text the next call puts
    // the default back.
    if (text.IsEmpty())
        text = YString(u"17.00.00");
    return text;
}

void SetManagerVersionText(const YString& text)
{
    ScopedLock guard(VersionTextLock());
    VersionText() = text;
}

// The pieces join into one string, so a piece that ends inside a sentence needs its trailing
// space.
const YString RewriteFailedMessage(
    u"<b>Could not rewrite file</b><p><p singleline=1>{0}<p><p>Make sure all applications have been closed. Try "
    u"switching off your DAW or restarting your computer and trying again.<p><p>Click <cred>Try again</cred> to "
    u"retry installing the file.<p>Click <cred>Ignore</cred> to continue without installing the file.<p>Click "
    u"<cred>Cancel</cred> to abort the installation.<p><p>Consider cancelling the installation and running the "
    u"installer and installation again. You can also try to use the repair installaton function. If it won't "
    u"help, please contact our support.<p><p><i>Error: {1}");
const YString CorruptPresetMessage(
    u"<b>Preset file seems to be corrupt</b><p><p singleline=1>{0}<p><p>Click <cred>Rewrite</cred> to replace it "
    u"with the new one. That will destroy any presets that you have created in it.<p>Click <cred>Ignore</cred> "
    u"to continue without installing the file.<p>Click <cred>Cancel</cred> to abort the installation.<p><p><i>"
    u"Error: {1}");
