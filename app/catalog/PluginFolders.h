#pragma once
// The rules for the folders that plug-ins are installed into, the write-access tests of those
// folders, and the settings operations that change the VST and VST3 folders.
//
//     YString why;
//     if (!ValidatePluginFolder(folder, &why) || !CheckDriveAvailable(folder, &why))
//         view.ShowErrorBox(why, YString());
//     if (IsSameFolder(oldFolder, newFolder)) ...      // also through links
//
// The rules refuse what the installer must never write into with root's rights: an empty or
// relative text, "." and ".." parts, the root itself, the system's own folders (/etc, /usr
// outside /usr/local, ...) and the folders that hold the users' homes and data. Paths compare
// exactly, as Linux names do.
//
// Threads: the rule functions are plain functions and may run anywhere; the operations that take
// the manager run on the GUI thread.

#include <cstdint>
#include <functional>

#include "core/YArray.h"
#include "core/YString.h"

class QuarriosCatalog;

// --- the rules ----------------------------------------------------------------------------------

// True when both texts are empty, false when exactly one is, else whether the two normalised
// texts are equal (exactly: "/a/B" and "/a/b" differ, "/a/b/" and "\a\b" do not).
bool IsSamePath(const YString& a, const YString& b);
// IsSamePath, or else whether a marker file ".yqr_samefolder.tmp" created in a can be seen in b
// (two names of one folder through a link or a bind mount). A pair that cannot be compared
// counts as the same folder; a missing folder is never the same as another.
bool IsSameFolder(const YString& a, const YString& b);

// The folder rules, in order; the first one broken puts its message into *message (when given)
// and gives false:
//   "No folder is specified.";
//   "The folder must not contain \".\" or \"..\".";
//   "The folder must be a subfolder on a local drive, for example D:/Plugins/VST3." (not "/"
//    followed by at least one more character);
//   "The Windows folder cannot be used." (a system folder or below: /bin, /boot, /dev, /etc,
//    /lib, /lib32, /lib64, /libx32, /proc, /run, /sbin, /sys, /usr outside /usr/local);
//   "This system folder cannot be used, please choose or create a subfolder in it." (the program
//    files folder with and without " (x86)", their "Common Files", the folders that hold the
//    machine data and the homes, the home and the user's data folder themselves).
// *message is left alone on success.
bool ValidatePluginFolder(const YString& folder, YString* message = nullptr);
// True when a drive of the drive list (YFile::GetDriveList) holds the deepest existing ancestor
// of the folder; else "The drive {0} is not available." with the drive ("/" + the first part of
// the folder when no drive holds it).
bool CheckDriveAvailable(const YString& folder, YString* message = nullptr);
// The drive (a mount point of the drive list) that holds the deepest existing ancestor of the
// normalised folder; empty when none does.
YString GetDriveOfFolder(const YString& folder);
// The DriveKind (core/YFile.h) of the mount that holds the deepest existing ancestor of the
// folder, through the queries below.
int32_t GetDriveKindOfFolder(const YString& folder);

// True when an empty file can be created (and removed again) in the folder, or when the folder
// does not exist; logs "Access test OK: ", "Access test FAILED: " or "Access test: Path does not
// exist (skipping): " with the folder.
bool TestFolderWriteAccess(const YString& folder);

// The default plug-in folders: ~/.vst and ~/.vst3 of the desktop user, /usr/local/lib/vst and
// /usr/local/lib/vst3 when the process runs elevated.
YString GetDefaultVstFolder(bool elevated);
YString GetDefaultVst3Folder(bool elevated);

// --- what the rules ask the system (tests replace them) -----------------------------------------
struct PluginFolderQueries {
    // The drive list; default YFile::GetDriveList.
    std::function<void(YStringArray& drives)> driveList;
    // The DriveKind of the mount that holds an existing path; default GetDriveInfo (path).kind.
    std::function<int32_t(const YString& path)> driveKind;
};
// The process-wide queries. Empty members fall back to the defaults.
PluginFolderQueries& GetPluginFolderQueries();

// --- operations on the manager ------------------------------------------------------------------

// Tests the VST folder, the VST3 folder (the defaults when the settings are empty) and special
// folder 0 for write access and, when one fails, shows the report in an information box.
// Never throws.
void TestDiscWriteAccess(QuarriosCatalog& manager);
// True when the VST folder is set (it is created with its parents when missing; that failure is
// thrown); false, after logging "VST64 bit path is empty!" and, outside a silent run, an error
// box, when it is empty.
bool CheckVstFolderNotEmpty(QuarriosCatalog& manager);

// The VST3 default: "{vst3plugins64}" with the manager's path macros substituted (the text
// itself when the macros refer to each other without end).
YString GetDefaultVst3Setting(QuarriosCatalog& manager);
// Whether a new plug-in folder may be used for the kind ("VST" or "VST3"): the folder rules,
// the drive test and a fixed disk, then, with installed plug-ins, the user's consent. Refusals
// and the question go through the manager's view.
bool AskToUsePluginFolder(QuarriosCatalog& manager, const YString& kind, const YString& currentFolder,
                          const YString& newFolder);
// With installed plug-ins, offers to move them now; Yes runs manager.InstallChange ().
void AskToMoveInstalledPlugins(QuarriosCatalog& manager);
