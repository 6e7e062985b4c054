// Add-on files: installing one queued file, the request file other programs leave for us, and
// the uninstallation of add-ons through their installation logs. Everything here runs on the
// download thread.

#include <cerrno>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/catalog/QuarriosView.h"
#include "app/engine/ContentPacks.h"
#include "app/engine/Quarrios.h"
#include "app/engine/SampleRoot.h"
#include "core/PathCodec.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/YEvent.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFormatter.h"
#include "io/ExtractPack.h"
#include "platform/ContainedFiles.h"
#include "platform/ContainedRemoval.h"

namespace {

// An add-on's error text is cut to this many characters before it joins errorText.
constexpr int32_t MaxAddonErrorLength = 262144;

// The default stands in for a missing attribute only. A present one goes through ToInt whatever
// its text, so uninstallflag="0" reads as 0.
int32_t IntAttribute(const YElement& element, const YKey& key, int32_t defaultValue)
{
    AttributeNode* node = element.FindAttribute(key);
    return node != nullptr ? node->value.ToInt() : defaultValue;
}

// The components of a log entry, each in the bytes the system sees; false when a component has
// no byte form.
bool EntrySegments(const YString& entry, std::vector<std::string>& segments)
{
    // The caller reuses one vector for many entries, so old components go first. After a false
    // result the vector may hold the first few components of the entry, so test the result before
    // using it.
    segments.clear();
    YString copy = entry;
    // Entries may be written with either separator: "p\q\r" and "p/q/r" both give the components
    // p, q and r.
    copy.ReplaceChar(u'\\', u'/');
    YStringArray parts;
    copy.SplitToArray(u'/', parts);
    for (const YString& part : parts) {
        // Doubled separators and "." add no level, so "a//./b" gives a and b. A ".." would pass
        // through here, which is why the callers ask IsSafeRelativePath first.
        if (part.IsEmpty() || part == YString("."))
            continue;
        std::string bytes;
        int error = 0;
        if (!PathToSystemBytes(part, bytes, error))
            return false;
        segments.push_back(bytes);
    }
    // An entry made only of separators and dots names no component. Refusing it keeps such an
    // entry from standing for the base folder itself.
    return !segments.empty();
}

// The segments joined as one relative path (system bytes), the first count of them.
std::string JoinSegments(const std::vector<std::string>& segments, size_t count)
{
    std::string joined;
    // A count of 0 gives an empty path, which LookBelow uses for the base folder when an entry has
    // a single component.
    for (size_t i = 0; i < count && i < segments.size(); ++i) {
        if (!joined.empty())
            joined += '/';
        joined += segments[i];
    }
    return joined;
}

// What is at base/segments without following a link on the way: 0 with the entry's status, or
// ELOOP when a folder on the way is a link (or no folder), or the walk's errno (ENOENT when a
// folder on the way is missing).
int LookBelow(const std::string& base, const std::vector<std::string>& segments, size_t count,
              platform::EntryStatus& status)
{
    // The status is reset before the first return, so a caller that gets an error does not see the
    // result of an earlier look.
    status = platform::EntryStatus();
    // With no component, count - 1 below would wrap around and index far outside the vector.
    if (count == 0)
        return EINVAL;
    int folder = -1;
    // Only the parent is opened, and the last component is then looked up inside that open folder.
    // For "kit/a/hit.wav" this opens "kit/a" and asks for "hit.wav", so a link in the last place
    // is reported as an entry and not as ELOOP.
    const int error = platform::OpenFolderBelow(base, JoinSegments(segments, count - 1), false, folder);
    if (error != 0)
        return error;
    const int statError = platform::StatAt(folder, segments[count - 1], status);
    platform::CloseDescriptor(folder);
    return statError;
}

// Planning and real removal both build the line here, so that their error texts stay equal word
// for word.
YString InvalidPathLine(const YString& path)
{
    return YString("Invalid path ") + path + YString(" in the installation log, skipped.\n");
}

// Clears the marks of an add-on installation however it ends.
struct AddonInstallScope {
    Quarrios& manager;
    // The destructor also runs when an exception leaves InstallAddons. On success the first two
    // marks are already cleared, and setting them again changes nothing.
    ~AddonInstallScope()
    {
        manager.InstallingItem = nullptr;
        manager.Installing = false;
        SetCurrentItem(nullptr);
    }
};

}  // namespace

// A YException thrown during the installation ends here as a log line and a status text, so the
// caller gets no result to test. The item may be null. Otherwise it gets StoreState first, then
// OnInstalled and StoreState on success, or CancelRequest on failure.
void Quarrios::InstallAddons(InstallItem* item, const YString& path)
{
    WriteToLog(YString("\nINSTALLING ") + path);
    const YString name = GetFileBaseName(path);
    SetCurrentItem(nullptr);
    InstallingItem = nullptr;
    Installing = true;
    AddonInstallScope scope{*this};
    // This runs before the try block: an exception from it reaches the caller, while scope still
    // clears the marks.
    if (item != nullptr)
        item->StoreState();
    try {
        SetStatus(FormatText(YString("Installing {0}..."), name), true, 0);
        WriteToLog(YString("  name ") + name);
        // The size is tested before the extension, so an empty file gets this message even when
        // its type is unknown.
        if (YFile::GetFileSize(path) == 0)
            ThrowException(YString("Addon installation file is empty. ") + path);
        const YString extension = GetFileExtension(path);
        // The comparison ignores case, so "Kit.YKESTRUMPACK" is taken as a YKestrum pack.
        if (extension.EqualsNoCase(YString("ykestrumpack"))) {
            WriteToLog(YString("  installing YKestrum pack"));
            InstallYKestrumPack(progressDisplay.get(), path, name);
        } else if (extension.EqualsNoCase(YString("yproduct"))) {
            WriteToLog(YString("  installing product"));
            InstallProductPack(*this, nullptr, path, progressDisplay.get(), name);
        } else {
            ThrowException(YString("Unknown addon type ") + path);
        }
        WriteToLog(YString("  success"));
        // The marks are dropped before the item is told, so OnInstalled and StoreState already see
        // a manager that is no longer installing.
        InstallingItem = nullptr;
        Installing = false;
        if (item != nullptr) {
            item->OnInstalled();
            item->StoreState();
        }
        SetStatus(FormatText(YString("Installation of {0} addon finished successfully."), name), true, 0);
    } catch (const YException& e) {
        WriteToLog(YString("  Exception ") + e.message);
        SetStatus(FormatText(YString("Installation of {0} addon failed. {1}"), name, e.message), true, 0);
        if (item != nullptr)
            item->CancelRequest();
    }
}

namespace {

// Whether the idle step must look for the add-on request file: its folder's watch saw the name
// appear (or cannot tell), or the last look found the file (one that could not be deleted is
// taken again, as a poll would).
bool AddonsInstallFileMayExist(Quarrios& manager)
{
    // When the folder has no system form it cannot be watched. The answer is then true, and
    // FileExists decides at each step.
    std::string folder;
    if (!PathToSystem(UserDataFolder, folder))
        return true;
    // A watch belongs to one folder, so a changed UserDataFolder needs a new one. Without the
    // comparison, requests written to the new folder would go unnoticed.
    if (manager.addonsInstallWatch == nullptr || manager.addonsInstallWatchFolder != folder) {
        manager.addonsInstallWatch = std::make_unique<platform::FolderWatch>(folder, "AddonsInstall.xml");
        manager.addonsInstallWatchFolder = folder;
    }
    // The watch is asked even when the found flag alone would give true. Testing the flag first
    // would leave the appearance waiting in the watch for a later step.
    const bool appeared = manager.addonsInstallWatch->TakeAppearance();
    return appeared || manager.addonsInstallFileFound;
}

}  // namespace

void Quarrios::CheckAddonsInstallFile()
{
    // A silent run returns before the watch is asked, so the request file stays in place for a
    // later call that is not silent.
    if (SilentRun)
        return;
    const YString path = JoinPath(UserDataFolder, YString("AddonsInstall.xml"));
    if (!AddonsInstallFileMayExist(*this))
        return;
    // The result is kept for the next step. After a successful delete the flag is still true, so
    // one more look follows, finds nothing and clears it. After a failed delete it keeps the steps
    // looking although no new appearance is reported.
    addonsInstallFileFound = YFile::FileExists(path);
    if (!addonsInstallFileFound)
        return;
    try {
        WriteToLog(YString("\nAddonsInstall.xml exists."));
        // Only the GUI thread may switch the tab directly. Another thread leaves the tab number in
        // SelectTabRequest and wakes the side that handles it.
        if (IsGuiThread())
            GetView().SelectTab(1);
        else {
            SelectTabRequest = 1;
            NotifyEventWorkWaiting();
        }

        YElement requests;
        // A load failure is caught here and not by the outer handler, so the delete below still
        // runs. Otherwise a malformed file would bring up the same dialog at each idle step.
        try {
            requests.LoadFile(path);
        } catch (const YException& e) {
            const YString text = YString("Cannot load file AddonsInstall.xml ") + e.message;
            WriteToLog(text);
            ShowDialogOrLog(text, false, YString(), YString(), YString(), 2, false, YString());
            // Whatever was read before the failure is dropped, so the list logged below is empty
            // and not half of a request.
            requests.Clear();
        }
        try {
            // The file may go only after LoadFile has read it, since the requests exist nowhere
            // else.
            YFile::Delete(path);
        } catch (const YException& e) {
            const YString text = YString("Cannot delete file AddonsInstall.xml ") + e.message;
            WriteToLog(text);
            ShowDialogOrLog(text, false, YString(), YString(), YString(), 2, false, YString());
        }
        const YString requirements = requests.GetAttributeText(YKey("Requirements"));
        WriteToLog(YString("List of addons to install: ") + requirements);
        // The names would go to the add-on items; the manager has none, so the list is only logged.
    } catch (const YException&) {
    }
}

// A set addonSectionFolder function decides alone and hides all the rules below. The result may be
// empty, which UninstallFlaggedItems reports instead of removing anything.
YString Quarrios::AddonSectionFolder(const YString& section, const YString& pluginId)
{
    if (addonSectionFolder)
        return addonSectionFolder(section, pluginId);
    if (section == YString("Samples"))
        return GetSampleRoot().Get();
    if (section == YString("YKestrum"))
        return !factoryPath.IsEmpty() ? factoryPath : GetYKestrumFactoryPath();
    if (section == YString("YXXX"))
        return JoinPath(UserDataFolder, YString("Yostrel YXXX/ActivePresets"));
    // "YVellora" holds the devices of YVellora; "Devices" those of the product the log names.
    return GetProductContentFolder(section == YString("YVellora") ? YString("YVellora") : pluginId, true);
}

// With planned set, the logs are read and the operations appended to it, while files, logs,
// errorText and the status stay as they are. The first loop adds up the weights, because the
// progress step must be known before the first file is removed. names[i] is the log file that
// belongs to logs[i].
void Quarrios::UninstallFlaggedItems(std::vector<std::unique_ptr<YElement>>& logs, const YStringArray& names,
                                     FileOperationPlan* planned)
{
    const bool planOnly = planned != nullptr;
    double total = 0;
    // Only flagged logs count. One without a count (1000) and one with count 3000 make 4000, so
    // each file entry moves the progress by 1/4000.
    for (const auto& log : logs)
        if (log != nullptr && IntAttribute(*log, "uninstallflag", 0) != 0)
            total += IntAttribute(*log, "count", 1000);
    AddonUninstallContext context;
    // Without a flagged log, or with counts that add up to 0, the step is 0 and nothing is divided
    // by zero.
    context.step = total > 0 ? 1.0 / total : 0.0;

    for (size_t i = 0; i < logs.size(); ++i) {
        YElement* log = logs[i].get();
        if (log == nullptr || IntAttribute(*log, "uninstallflag", 0) == 0)
            continue;
        context.name = log->GetAttributeText(YKey("name"));
        // Errors are collected for each log, but context.progress is left alone, since it runs on
        // through the whole batch.
        context.errorText = YString();
        const YString pluginId = log->GetAttributeText(YKey("PluginID"), YString("YVellora"));

        // A log with a "YVellora" section has its "Devices" section ignored, so only one product
        // section is handled for each log.
        const char* const sections[] = {
            "Samples", "YKestrum", log->FindSubItem(YString("YVellora")) != nullptr ? "YVellora" : "Devices", "YXXX"};
        for (const char* sectionText : sections) {
            const YString sectionName = YString::FromLatin1(sectionText);
            const YElement* section = log->FindSubItem(sectionName);
            if (section == nullptr)
                continue;
            // The try block covers one section, so a folder that cannot be found costs only that
            // section and the next ones still run.
            try {
                // A plan creates no content folder: a product's folder that is not there has
                // nothing to remove.
                const bool productSection = sectionName == YString("YVellora") || sectionName == YString("Devices");
                // A set addonSectionFolder function is asked for plans too. Only the built-in
                // product lookup needs the extra case, because AddonSectionFolder passes true
                // there and may create the folder.
                const YString folder =
                    planOnly && !addonSectionFolder && productSection
                        ? GetProductContentFolder(sectionName == YString("YVellora") ? YString("YVellora") : pluginId,
                                                  false)
                        : AddonSectionFolder(sectionName, pluginId);
                if (folder.IsEmpty()) {
                    context.errorText += YString("No folder is set for the ") + sectionName +
                                         YString(" entries; they were left in place.\n");
                    continue;
                }
                FileOperationPlan operations = UninstallFromInstallLog(context, folder, *section, planOnly);
                if (planned != nullptr)
                    planned->insert(planned->end(), operations.begin(), operations.end());
            } catch (const YException& e) {
                context.errorText += e.message + YString("\n");
            }
        }

        // A plan leaves here, so the error text gathered for this log is dropped and the log file
        // is kept.
        if (planOnly)
            continue;
        // names may be shorter than logs, and then the log file is left. The bare name test keeps
        // the deletion inside the log folder.
        if (static_cast<int32_t>(i) < names.GetCount() && IsBareFileName(names[static_cast<int32_t>(i)])) {
            YString logFolder;
            GetInstallLogFolder(logFolder);
            try {
                YFile::Delete(JoinPath(logFolder, names[static_cast<int32_t>(i)]));
            } catch (const YException& e) {
                WriteToLog(YString("  ") + e.message);
            }
        }

        if (!context.errorText.IsEmpty()) {
            errorText += context.name + YString(":") + YString("\n") + context.errorText.Left(MaxAddonErrorLength) +
                         YString("\n");
            SetStatus(FormatText(YString("Uninstallation of {0} completed."), context.name), true, 0);
        } else {
            SetStatus(FormatText(YString("Uninstallation of {0} completed successfully."), context.name), true, 0);
        }
    }
    if (planOnly)
        return;
    // The size counts unflagged and null logs too. For such a batch this line replaces the status
    // of the last add-on.
    if (logs.size() >= 2)
        SetStatus(YString("Uninstallation of all items completed successfully."), true, 0);
    {
        // Nothing is done under the lock. Taking it waits until a thread that holds settingsLock
        // has left its section, and only then is the repaint asked for.
        ScopedLock barrier(settingsLock);
    }
    repaintPending = 1;
}

// Files go first and folders second, because a folder can be removed only once it is empty. The
// result lists what was removed, or what would be in a plan; problems go to context.errorText.
FileOperationPlan Quarrios::UninstallFromInstallLog(AddonUninstallContext& context, const YString& baseFolder,
                                                    const YElement& section, bool planOnly)
{
    FileOperationPlan operations;
    std::string base;
    int codecError = 0;
    if (baseFolder.IsEmpty() || !PathToSystemBytes(baseFolder, base, codecError))
        return operations;
    std::vector<std::string> segments;
    // The lambda refers to segments, so it describes whichever entry was split last. The folder
    // loop therefore has to copy its entry into segments before calling it.
    auto destinationOf = [&](size_t count) {
        return JoinPath(baseFolder, PathFromSystemBytes(JoinSegments(segments, count)));
    };

    for (const YElement* entry = section.firstChild; entry != nullptr; entry = entry->nextSibling) {
        if (!entry->IsNamed(YString("file")))
            continue;
        const YString path = entry->value.ToText();
        if (!IsSafeRelativePath(path) || !EntrySegments(path, segments)) {
            context.errorText += InvalidPathLine(path);
            continue;
        }
        const YString destination = destinationOf(segments.size());
        if (planOnly) {
            platform::EntryStatus status;
            // The branches below mirror those of the real removal: a link on the way is an invalid
            // path, a folder logged as a file is an error, and a missing file is passed over
            // silently.
            const int error = LookBelow(base, segments, segments.size(), status);
            if (error == ELOOP)
                context.errorText += InvalidPathLine(path);
            else if (error == 0 && status.exists && status.isFolder)
                context.errorText +=
                    FormatText(YString("Could not delete file \"{0}\". "), JoinPath(baseFolder, path)) +
                    GetSystemErrorText(EISDIR) + YString("\n");
            else if (error == 0 && status.exists)
                operations.push_back({PlannedOperationKind::DeleteFile, destination});
            continue;
        }
        // The progress moves for each entry with a usable path, whether or not its removal
        // succeeds. Rejected entries and "dir" entries do not move it.
        context.progress += context.step;
        SetStatus(FormatText(YString("Uninstalling {0}..."), context.name), true, context.progress);
        const platform::ContainedRemovalResult result = platform::RemoveBelowFolder(base, segments, false);
        if (result.metLink)
            context.errorText += InvalidPathLine(path);
        else if (result.error != 0 && !result.missing)
            context.errorText += FormatText(YString("Could not delete file \"{0}\". "), JoinPath(baseFolder, path)) +
                                 GetSystemErrorText(result.error) + YString("\n");
        else if (result.error == 0 && !result.missing)
            operations.push_back({PlannedOperationKind::DeleteFile, destination});
    }

    // The entries are collected first because they are linked forwards here and have to be visited
    // backwards. Unusable ones are dropped without an error line, unlike "file" entries.
    std::vector<std::vector<std::string>> folders;
    for (const YElement* entry = section.firstChild; entry != nullptr; entry = entry->nextSibling) {
        if (!entry->IsNamed(YString("dir")))
            continue;
        const YString path = entry->value.ToText();
        if (IsSafeRelativePath(path) && EntrySegments(path, segments))
            folders.push_back(segments);
    }
    // Last entry first, so that inner folders go before the folders that hold them; each entry
    // then climbs towards the base folder until a level is not empty. A plan cannot tell which
    // levels will be empty, so it lists every level present that the climb would try.
    std::set<std::string> planned;
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        segments = *folder;
        // The climb stops at depth 1, so the base folder itself is not removed.
        for (size_t depth = folder->size(); depth > 0; --depth) {
            if (planOnly) {
                platform::EntryStatus status;
                if (LookBelow(base, segments, depth, status) != 0 || !status.exists || !status.isFolder)
                    break;
                // Entries can share parents: "kit/a" and "kit/b" both climb to "kit", which the
                // set lets into the plan once.
                if (planned.insert(JoinSegments(segments, depth)).second)
                    operations.push_back({PlannedOperationKind::RemoveFolder, destinationOf(depth)});
                continue;
            }
            const std::vector<std::string> level(folder->begin(), folder->begin() + static_cast<std::ptrdiff_t>(depth));
            // A failure ends the climb without an error line, since a folder that still holds
            // other files is an ordinary case. Higher levels hold this one, so they could not be
            // empty either.
            if (platform::RemoveBelowFolder(base, level, true).error != 0)
                break;
            operations.push_back({PlannedOperationKind::RemoveFolder, destinationOf(depth)});
        }
    }
    return operations;
}
