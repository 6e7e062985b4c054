/*
 * Keeps the sample root folder and makes sure one is chosen before work that needs it goes on. The
 * setting is an attribute in an XML file, read on first use, unless another SampleRootSetting is
 * bound. EnsureSampleRoot asks directly on the GUI thread; on another thread it posts a request,
 * wakes the tick and polls for the answer. ServeSampleRootRequest shows the windows from the tick
 * and hands the folder back under dialogLock, with a serial number that tells a current request
 * from a withdrawn one.
 */
#include "app/engine/SampleRoot.h"

#include <atomic>

#include "app/catalog/QuarriosView.h"
#include "app/engine/Quarrios.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/Upward.h"
#include "core/YEvent.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "text/YElement.h"

const YString SampleRootMissingMessage("Sample root folder needs to be specified first.");
const YString SampleRootInformation(
    "<l1><cgreen>Sample root folder hasn't been selected yet, please do that now.</cgreen></l1><p><p>Sample root "
    "defines the main path for samples and sample banks. By placing all factory content in a single folder the "
    "plugin always knows where the data is, since these may be referenced from various places. It is recommended "
    "to use a high-speed SSD drive for this data for optimal performance.");

namespace {

const YKey SampleRootKey("SampleRoot");

// Not owned: the pointer is never deleted here, so a bound setting must outlive its binding. Null
// selects the file-backed default.
std::atomic<SampleRootSetting*> boundSetting{nullptr};

// The steps that need the user: the explanation, the directory window and, for a chosen folder,
// the setting and its save (a failed save is shown and dropped; the folder stays set). Returns
// the chosen folder, empty for none. GUI thread only.
YString AskForSampleRoot(QuarriosView& view)
{
    view.ShowStyledInformationBox(SampleRootInformation, YString());
    YString folder = view.ShowDirectoryWindow(YString("SampleRoot"), YString("Select sample root path"), YString());
    if (folder.IsEmpty())
        return folder;
    SampleRootSetting& setting = GetSampleRoot();
    try {
        // Set comes before Save, so the folder is already in use for this run if writing the file
        // fails.
        setting.Set(folder);
        setting.Save();
    } catch (const YException& e) {
        view.ShowErrorBox(e.message, YString());
    }
    return folder;
}

}  // namespace

SampleRootSetting::~SampleRootSetting() = default;

GpuFileSampleRoot::GpuFileSampleRoot(const YString& filePath) : path(filePath) {}

GpuFileSampleRoot::~GpuFileSampleRoot() = default;

YString GpuFileSampleRoot::GetFilePath() const
{
    if (!path.IsEmpty())
        return path;
    return JoinPath(NormalizePath(GetSpecialFolder(SpecialFolderUserData)), YString("GPU.xml"));
}

// Takes no lock itself; Get and Save call it with the lock held.
void GpuFileSampleRoot::LoadOnce()
{
    if (loaded)
        return;
    // Set before the read, so a missing or damaged file is tried once and not again on each Get.
    loaded = true;
    try {
        YElement tree;
        tree.LoadFile(GetFilePath());
        value = tree.GetAttributeText(SampleRootKey);
    } catch (const YException&) {
        // No file or a damaged one: no sample root yet.
    }
}

YString GpuFileSampleRoot::Get()
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    LoadOnce();
    return value;
}

void GpuFileSampleRoot::Set(const YString& folder)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Marks the value as known; otherwise the next LoadOnce would read the file and overwrite the
    // folder just set.
    loaded = true;
    value = folder;
}

void GpuFileSampleRoot::Save()
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Saving before any Get or Set must first fetch the stored folder, or the empty value would
    // remove the attribute below.
    LoadOnce();
    value = NormalizePath(value);
    const YString file = GetFilePath();
    YElement tree;
    try {
        // The existing tree is loaded and changed, not built anew, so whatever else the file holds
        // survives the save.
        if (YFile::FileExists(file))
            tree.LoadFile(file);
    } catch (const YException&) {
        // A damaged file is replaced by one that holds only what is known.
        tree.Clear();
    }
    tree.name = YString("GPU");
    if (value.IsEmpty())
        tree.RemoveAttribute(SampleRootKey);
    else
        tree.SetAttribute(SampleRootKey, YVariant(value));
    YFile::CreatePath(GetFolderPart(file));
    tree.SaveXMLFile(file);
}

void BindSampleRoot(SampleRootSetting* setting)
{
    boundSetting.store(setting);
}

SampleRootSetting& GetSampleRoot()
{
    if (SampleRootSetting* setting = boundSetting.load())
        return *setting;
    // Built on the first call that finds nothing bound, then kept for the rest of the program.
    static GpuFileSampleRoot defaultSetting;
    return defaultSetting;
}

void Quarrios::EnsureSampleRoot()
{
    if (!GetSampleRoot().Get().IsEmpty())
        return;
    // Tested before the thread, since a silent run may not open a window on either path.
    if (SilentRun.load()) {
        WriteToLog(YString("Dialog not shown in silent mode: ") + SampleRootInformation);
        ThrowException(SampleRootMissingMessage);
    }
    // The GUI thread must not post a request and wait: the tick that would serve it runs on this
    // same thread.
    if (IsGuiThread()) {
        if (AskForSampleRoot(GetView()).IsEmpty())
            ThrowException(SampleRootMissingMessage);
        return;
    }

    uint32_t serial = 0;
    {
        ScopedLock hold(dialogLock);
        // A new number for each request. The old answer and its ready flag are cleared under the
        // same lock, so the loop below cannot pick up a leftover.
        serial = ++sampleRootSerial;
        sampleRootAnswer.Clear();
        sampleRootReady.store(0);
        sampleRootRequest.store(1);
    }
    NotifyEventWorkWaiting();  // the tick, which may idle, serves the request at once
    YString answer;
    while (true) {
        {
            ScopedLock hold(dialogLock);
            // Looked at before the stop request, so an answer that is already there is still used.
            if (sampleRootReady.load() != 0) {
                answer = sampleRootAnswer;
                sampleRootAnswer.Clear();
                sampleRootReady.store(0);
                break;
            }
            // Example: request 7 is open when a stop comes; the serial becomes 8, and a folder
            // chosen for 7 is dropped by ServeSampleRootRequest. The answer stays empty, so the
            // wait ends in the exception below.
            if (downloadThread.IsStopRequested()) {
                // Withdraws the request: an answer that arrives later belongs to no one.
                if (sampleRootSerial == serial)
                    ++sampleRootSerial;
                sampleRootRequest.store(0);
                break;
            }
        }
        // Sleeps with dialogLock released, as the tick needs it to deliver the answer.
        clock.SleepMilliseconds(50);
    }
    if (answer.IsEmpty())
        ThrowException(SampleRootMissingMessage);
}

void Quarrios::ServeSampleRootRequest()
{
    if (sampleRootRequest.exchange(0) == 0)
        return;
    uint32_t serial = 0;
    {
        ScopedLock hold(dialogLock);
        serial = sampleRootSerial;
    }
    // No lock is held while the windows are shown.
    YString folder = GetSampleRoot().Get();
    // A folder may have been set since the request was posted; then it is the answer and no window
    // opens.
    if (folder.IsEmpty())
        folder = AskForSampleRoot(GetView());
    ScopedLock hold(dialogLock);
    if (serial != sampleRootSerial)
        return;
    // An empty folder is delivered too: a cancelled window must end the worker's wait, which then
    // throws.
    sampleRootAnswer = folder;
    sampleRootReady.store(1);
}
