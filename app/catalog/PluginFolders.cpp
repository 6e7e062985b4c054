/*
 * Decides whether a folder may receive plug-ins, finds the drive it lies on and tests whether
 * files can be created in it. Paths are normalised and rid of repeated separators before the rules
 * compare them, and the drive lookups first cut a path back to its deepest existing ancestor with
 * links followed. A broken rule comes back as false with an optional message, while the functions
 * that take the manager report through its view and the log. The drive lookups share one
 * process-wide query object, whose empty members select the real system functions.
 */
#include "app/catalog/PluginFolders.h"

#include <string>

#include "app/catalog/QuarriosCatalog.h"
#include "app/catalog/QuarriosView.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "platform/RealPath.h"

namespace {

// IsSameFolder writes this file into one folder and looks for it in the other, so a file already
// there under this name is deleted first.
const YString SameFolderMarker = YString(".yqr_samefolder.tmp");
const YString AccessTestFile = YString("disc_access_test.tmp");

// Repeated separators name the same folder as one ("//etc" is "/etc"), so the rules that compare
// against fixed folders see one separator each.
YString CollapseSeparators(const YString& path)
{
    YString result;
    result.Reserve(path.Length());
    for (int32_t i = 0; i < path.Length(); ++i) {
        const char16_t c = path[i];
        // A separator is dropped when the last character kept is one too: "//etc//x" becomes
        // "/etc/x". A single trailing separator stays.
        if (c == u'/' && result.Length() > 0 && result[result.Length() - 1] == u'/')
            continue;
        result.AppendChar(c);
    }
    return result;
}

// The text equals folder or lies below it.
bool IsAtOrBelow(const YString& text, const YString& folder)
{
    // The root already ends in the separator, so the test below would look one character too far:
    // for "/home" it would find 'h' at index 1 and refuse.
    if (folder == YString("/"))
        return text.StartsWith(folder);
    if (!text.StartsWith(folder))
        return false;
    // A common beginning is not enough: "/etc2/x" starts with "/etc", but index 4 holds '2'. The
    // length is compared first, which keeps the index within the text.
    return text.Length() == folder.Length() || text[folder.Length()] == u'/';
}

// The folders of the system itself, which the installer must never write into.
bool IsSystemFolder(const YString& text)
{
    static const char* const folders[] = {"/bin",   "/boot",   "/dev",  "/etc", "/lib",  "/lib32",
                                          "/lib64", "/libx32", "/proc", "/run", "/sbin", "/sys"};
    for (const char* folder : folders)
        if (IsAtOrBelow(text, YString::FromLiteral(folder)))
            return true;
    // /usr is kept out of the list because it has an exception. "/usr/localx" is still a system
    // folder, since the exception needs a separator or the end after "/usr/local".
    return IsAtOrBelow(text, YString("/usr")) && !IsAtOrBelow(text, YString("/usr/local"));
}

// The folders that may hold plug-in folders but may not be chosen themselves, in rule order.
void GetProtectedFolders(YStringArray& folders)
{
    YString programFiles = GetSpecialFolder(SpecialFolderProgramFiles);
    // The suffix is taken off before it is added again, so both names come out whichever of the
    // two the system reports.
    programFiles.Replace(YString(" (x86)"), YString());
    const YString programFilesX86 = programFiles + YString(" (x86)");
    folders.Add(programFiles);
    folders.Add(programFilesX86);
    folders.Add(JoinPath(programFiles, YString("Common Files")));
    folders.Add(JoinPath(programFilesX86, YString("Common Files")));
    // GetFolderPart gives the parent, so this protects the folder that holds the machine data, and
    // the next line the one that holds the home.
    folders.Add(GetFolderPart(GetSpecialFolder(SpecialFolderData)));
    folders.Add(GetFolderPart(GetSpecialFolder(SpecialFolderUser)));
    folders.Add(GetSpecialFolder(SpecialFolderUser));
    folders.Add(GetSpecialFolder(SpecialFolderUserData));
}

void SetMessage(YString* message, const YString& text)
{
    if (message)
        *message = text;
}

// The normalised folder with its links followed (the part that does not exist taken as
// written), cut back to its deepest part that exists.
YString GetDeepestExistingAncestor(const YString& folder)
{
    YString path = CollapseSeparators(NormalizePath(folder));
    if (path.IsEmpty())
        return path;
    std::string bytes;
    int error = 0;
    // Links are followed before the path is cut back, because a link can lead to another drive
    // than the one its own text lies on. When the conversion or the resolving fails, the path is
    // used as written.
    if (PathToSystemBytes(path, bytes, error)) {
        std::string resolved;
        if (platform::ResolvePathThroughLinks(bytes, resolved) == 0)
            path = CollapseSeparators(PathFromSystemBytes(resolved));
    }
    // Climbs one level at a time. The loop also ends when there is no further parent, so the
    // result of a relative text need not exist, and callers still check for the leading separator.
    while (!YFile::Exists(path)) {
        const YString parent = GetFolderPart(path);
        if (parent.IsEmpty() || parent == path)
            break;
        path = parent;
    }
    return path;
}

bool IsElevated(QuarriosCatalog& manager)
{
    // The callback may be unset, which counts as not elevated.
    return manager.isElevated ? manager.isElevated() : false;
}

}  // namespace

PluginFolderQueries& GetPluginFolderQueries()
{
    static PluginFolderQueries queries;
    return queries;
}

bool IsSamePath(const YString& a, const YString& b)
{
    // Settled before normalising, so an empty text matches only another empty text.
    if (a.IsEmpty() || b.IsEmpty())
        return a.IsEmpty() && b.IsEmpty();
    return NormalizePath(a) == NormalizePath(b);
}

bool IsSameFolder(const YString& a, const YString& b)
{
    if (IsSamePath(a, b))
        return true;
    // An empty text would put the marker into the working folder.
    if (a.IsEmpty() || b.IsEmpty() || !YFile::FolderExists(a) || !YFile::FolderExists(b))
        return false;
    const YString markerA = JoinPath(a, SameFolderMarker);
    const YString markerB = JoinPath(b, SameFolderMarker);
    // Both folders are cleared first: a marker left over in b would make two different folders
    // look like one.
    for (const YString& marker : {markerA, markerB}) {
        try {
            if (YFile::Exists(marker))
                YFile::Delete(marker);
        } catch (const YException&) {
            // A marker left by an earlier run that cannot be removed only disturbs the answer
            // below, which then fails safe.
        }
    }
    // Tells the handler how far the comparison got. If only the final deletion throws, the answer
    // in seen still holds; if creating the marker throws, there is no answer and the folders count
    // as the same.
    bool answered = false;
    bool seen = false;
    try {
        {
            YFileStream marker(markerA, YFileStream::OpenCreate);
            marker.Close();
        }
        // The lookup has to come before the deletion, while the marker in a still exists.
        seen = YFile::Exists(markerB);
        answered = true;
        YFile::Delete(markerA);
    } catch (const YException& e) {
        WriteToLog(YString("Cannot compare the folders ") + a + YString(" and ") + b + YString(": ") + e.message);
        // Folders that cannot be compared count as the same folder: nothing is removed from a
        // folder that may be the new one.
        return answered ? seen : true;
    }
    return seen;
}

bool ValidatePluginFolder(const YString& folder, YString* message)
{
    if (folder.IsEmpty()) {
        SetMessage(message, YString("No folder is specified."));
        return false;
    }
    const YString normalized = NormalizePath(folder);
    YStringArray parts;
    normalized.SplitToArray(u'/', parts);
    // Runs before the prefix rules, which a text such as "/opt/../etc" would otherwise pass. Only
    // whole parts count, so a name like "..b" is accepted.
    for (int32_t i = 0; i < parts.GetCount(); ++i) {
        if (parts[i] == YString(".") || parts[i] == YString("..")) {
            SetMessage(message, YString("The folder must not contain \".\" or \"..\"."));
            return false;
        }
    }
    const YString path = CollapseSeparators(normalized);
    // "//" has become "/" by now and fails on its length. The length test also guards the access
    // to the first character.
    if (path.Length() < 2 || path[0] != u'/') {
        SetMessage(message, YString("The folder must be a subfolder on a local drive, for example D:/Plugins/VST3."));
        return false;
    }
    if (IsSystemFolder(path)) {
        SetMessage(message, YString("The Windows folder cannot be used."));
        return false;
    }
    YStringArray protectedFolders;
    GetProtectedFolders(protectedFolders);
    // These folders are compared for equality, unlike the system folders, so "/opt" is refused
    // while "/opt/x" passes. An empty entry matches nothing, since path is not empty here.
    for (int32_t i = 0; i < protectedFolders.GetCount(); ++i) {
        if (IsSamePath(path, CollapseSeparators(protectedFolders[i]))) {
            SetMessage(message,
                       YString("This system folder cannot be used, please choose or create a subfolder in it."));
            return false;
        }
    }
    return true;
}

YString GetDriveOfFolder(const YString& folder)
{
    const YString existing = GetDeepestExistingAncestor(folder);
    // A relative text cannot be assigned to a mount point.
    if (existing.IsEmpty() || existing[0] != u'/')
        return YString();
    YStringArray drives;
    const PluginFolderQueries& queries = GetPluginFolderQueries();
    if (queries.driveList)
        queries.driveList(drives);
    else
        YFile::GetDriveList(drives);
    YString best;
    bool found = false;
    for (int32_t i = 0; i < drives.GetCount(); ++i) {
        const YString drive = CollapseSeparators(drives[i]);
        if (drive.IsEmpty() || !IsAtOrBelow(existing, drive))
            continue;
        // Mounts can nest, so the longest match wins whatever the order of the list: for
        // "/mnt/disk/x" both "/" and "/mnt/disk" fit, and the second is taken.
        if (!found || drive.Length() > best.Length()) {
            best = drive;
            found = true;
        }
    }
    return best;
}

bool CheckDriveAvailable(const YString& folder, YString* message)
{
    if (!GetDriveOfFolder(folder).IsEmpty())
        return true;
    // No drive holds it: name the top folder it would be on.
    const YString path = CollapseSeparators(NormalizePath(folder));
    YString drive = path;
    // The search starts behind the leading separator: in "/media/stick/VST3" it finds index 6,
    // which gives "/media". A path with a single part is named whole.
    const int32_t second = path.Length() > 1 ? path.FindChar(u'/', 1) : -1;
    if (second > 0)
        drive = path.Left(second);
    SetMessage(message, YFormatter(YString("The drive {0} is not available.")).Arg(drive).Result());
    return false;
}

int32_t GetDriveKindOfFolder(const YString& folder)
{
    // Asking about the existing ancestor gives a folder that is not created yet the kind of the
    // mount it would land on.
    const YString existing = GetDeepestExistingAncestor(folder);
    const PluginFolderQueries& queries = GetPluginFolderQueries();
    if (queries.driveKind)
        return queries.driveKind(existing);
    return GetDriveInfo(existing).kind;
}

bool TestFolderWriteAccess(const YString& folder)
{
    // A missing folder counts as passed, so a default folder that was never created does not set
    // off the report in TestDiscWriteAccess.
    if (folder.IsEmpty() || !YFile::Exists(folder)) {
        WriteToLog(YString("Access test: Path does not exist (skipping): ") + folder);
        return true;
    }
    try {
        const YString path = JoinPath(folder, AccessTestFile);
        {
            // The inner block ends the stream's life before the file is removed. An exception from
            // the removal counts as a failed test too, since it reaches the same handler.
            YFileStream test(path, YFileStream::OpenCreate);
            test.Close();
        }
        YFile::DeleteFolderTree(path);
        WriteToLog(YString("Access test OK: ") + folder);
        return true;
    } catch (const YException&) {
        WriteToLog(YString("Access test FAILED: ") + folder);
        return false;
    }
}

YString GetDefaultVstFolder(bool elevated)
{
    if (elevated)
        return YString("/usr/local/lib/vst");
    return JoinPath(GetSpecialFolder(SpecialFolderUser), YString(".vst"));
}

YString GetDefaultVst3Folder(bool elevated)
{
    if (elevated)
        return YString("/usr/local/lib/vst3");
    return JoinPath(GetSpecialFolder(SpecialFolderUser), YString(".vst3"));
}

void TestDiscWriteAccess(QuarriosCatalog& manager)
{
    try {
        const bool elevated = IsElevated(manager);
        // The default only stands in for this test; the empty setting itself is not changed.
        const YString vst2 = manager.vstFolder.IsEmpty() ? GetDefaultVstFolder(elevated) : manager.vstFolder;
        const YString vst3 = manager.vst3Folder.IsEmpty() ? GetDefaultVst3Folder(elevated) : manager.vst3Folder;
        const YString global = GetSpecialFolder(SpecialFolderData);
        // All three are tested, so the report names every folder that fails.
        const bool vst2Ok = TestFolderWriteAccess(vst2);
        const bool vst3Ok = TestFolderWriteAccess(vst3);
        const bool globalOk = TestFolderWriteAccess(global);
        if (vst2Ok && vst3Ok && globalOk) {
            WriteToLog(YString("TestDiscWriteAccess(): All target paths OK or non-existent"));
            return;
        }
        auto line = [](const char* label, const YString& folder, bool ok) {
            return YString::FromLiteral(label) + folder + YString::FromLiteral(ok ? " OK\n" : " FAILED\n");
        };
        // One failure is enough for the report, which then lists the folders that passed as well.
        YString report("Installer write access check:\n\n");
        report.Append(line("VST2: ", vst2, vst2Ok));
        report.Append(line("VST3: ", vst3, vst3Ok));
        report.Append(line("Global: ", global, globalOk));
        report.Append(YString("\nInstallation may still succeed depending on system permissions."));
        report.Append(YString("\n\n"));
        report.Append(YString("If issues occur, please run the installer as Administrator."));
        manager.GetView().ShowInformationOkBox(report, YString());
    } catch (const YException& e) {
        WriteToLog(YString("TestDiscWriteAccess() unexpected error: ") + e.message);
    }
}

bool CheckVstFolderNotEmpty(QuarriosCatalog& manager)
{
    if (!manager.vstFolder.IsEmpty()) {
        // An exception from CreatePath is not caught here, so the caller has to expect it.
        if (!YFile::FolderExists(manager.vstFolder))
            YFile::CreatePath(manager.vstFolder);
        return true;
    }
    // Logged before the silent check, so a silent run leaves a trace although no box appears.
    WriteToLog(YString("VST64 bit path is empty!"));
    if (!SilentRun)
        manager.GetView().ShowErrorBox(
            YString("Folder for the 64bit VST plugins cannot be empty. Please specify correct folder for the 64bit "
                    "VST plugins or disable VST plugins from installation settings. "),
            YString());
    return false;
}
