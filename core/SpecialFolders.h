#pragma once
// The framework's 22 special folders, resolved once per process from the environment and
// handed out as copies. On Linux they follow HOME and the XDG variables; as root on behalf of a
// desktop user (sudo, pkexec) the per-user folders are that user's.

#include <cstdint>

#include "core/YLock.h"
#include "core/YString.h"
#include "platform/Environment.h"

// Edition constants: the company folder name under the data folders, and the suffix of the
// resource-library file beside the executable.
extern const char* const CompanyFolderName;      // "Corvanta"
extern const char* const ResourceLibrarySuffix;  // "yrf"

enum SpecialFolderId : int32_t {
    SpecialFolderData = 0,
    SpecialFolderUserData = 1,
    SpecialFolderUser = 2,
    SpecialFolderDocuments = 3,
    SpecialFolderUserDocuments = 4,
    SpecialFolderProgramFiles = 5,
    SpecialFolderComponents = 6,
    SpecialFolderStartMenu = 7,
    SpecialFolderUserStartMenu = 8,
    SpecialFolderStartMenuPrograms = 9,
    SpecialFolderUserStartMenuPrograms = 10,
    SpecialFolderDesktop = 11,
    SpecialFolderUserDesktop = 12,
    SpecialFolderSystem = 13,
    SpecialFolderLib = 14,
    SpecialFolderFonts = 15,
    SpecialFolderDownload = 16,
    SpecialFolderMyMusic = 17,
    SpecialFolderMyVideo = 18,
    SpecialFolderMyPictures = 19,
    SpecialFolderTemp = 20,
    SpecialFolderLogs = 21,
    SpecialFolderCount = 22,
};

// The folder's name ("data", "userdata", ... "logs"), used as a path macro name; empty for an
// id outside 0 to 21.
YString GetSpecialFolderName(int32_t id);

// The 22 paths for an environment: a pure function (nothing is read or created).
void ComputeSpecialFolders(const EnvironmentSnapshot& snapshot, YString (&paths)[SpecialFolderCount]);

// Creates the folder and its missing parents (YFile::CreatePath, which throws on failure). When
// root works for a desktop user, every level it creates below that user's home is given to the
// user (links not followed).
void CreateFolderForUser(const DesktopUser& user, const YString& path);

// One table of special folders: filled once from an environment, then read under its lock.
class SpecialFolderTable {
public:
    SpecialFolderTable() = default;
    SpecialFolderTable(const SpecialFolderTable&) = delete;
    SpecialFolderTable& operator=(const SpecialFolderTable&) = delete;

    // Replaces the environment; the table is computed from it at the next Get.
    void SetEnvironment(const EnvironmentSnapshot& snapshot);
    // A copy of the folder's path; empty when the environment does not supply it and for an id
    // outside 0 to 21. Id 21 ("logs") is created on every request (failures are thrown). The
    // first call without an environment takes the process's.
    YString Get(int32_t id);
    // Replaces one entry after the table is filled (a test moves a folder into a temporary one).
    void SetPath(int32_t id, const YString& path);
    // Whether the paths have been computed (tests check that later calls reuse them).
    bool IsFilled();
    DesktopUser GetDesktopUser();

private:
    void FillLocked();

    YCriticalSectionLock m_lock;
    bool m_filled = false;
    bool m_hasEnvironment = false;
    EnvironmentSnapshot m_environment;
    DesktopUser m_user;
    YString m_paths[SpecialFolderCount];
};

// The process-wide table.
SpecialFolderTable& GetSpecialFolderTable();
// A copy of a special folder's path from the process-wide table (see SpecialFolderTable::Get).
YString GetSpecialFolder(int32_t id);
