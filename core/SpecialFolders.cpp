/*
 * Works out the special folders as system bytes, converts them to normalized paths and keeps them
 * in a table that is filled on first use. Get, SetPath and GetDesktopUser fill it under the
 * table's lock through FillLocked, which takes the process's environment if none was installed,
 * resolves the desktop user and runs ComputeSpecialFolders. GetSpecialFolder reads from one table
 * shared by the process. Get also creates the logs folder, after it has released the lock.
 */
#include "core/SpecialFolders.h"

#include <string>

#include "core/Paths.h"
#include "core/PathCodec.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFormatter.h"

const char* const CompanyFolderName = "Corvanta";
const char* const ResourceLibrarySuffix = "yrf";

namespace {

// Indexed by folder id, so the order must follow SpecialFolderId: entry 14 is "lib" because
// SpecialFolderLib is 14. One text too few would still compile and leave a null pointer at the
// end.
const char* const FolderNames[SpecialFolderCount] = {
    "data",
    "userdata",
    "user",
    "documents",
    "userdocuments",
    "programfiles",
    "components",
    "startmenu",
    "userstartmenu",
    "startmenuprograms",
    "userstartmenuprograms",
    "desktop",
    "userdesktop",
    "system",
    "lib",
    "fonts",
    "download",
    "mymusic",
    "myvideo",
    "mypictures",
    "temp",
    "logs",
};

// Bytes from the system as a path: an empty text stays empty (a folder that is not supplied).
YString PathFromBytes(const std::string& bytes)
{
    if (bytes.empty())
        return YString();
    return NormalizePath(PathFromSystem(bytes));
}

// An empty folder gives an empty result, so that without a home "Documents" does not turn into
// "/Documents". A slash at the end is not doubled: "/data/ann/" and "Corvanta" give
// "/data/ann/Corvanta".
std::string JoinBytes(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return std::string();
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

}  // namespace

YString GetSpecialFolderName(int32_t id)
{
    if (id < 0 || id >= SpecialFolderCount)
        return YString();
    return YString::FromLiteral(FolderNames[id]);
}

void ComputeSpecialFolders(const EnvironmentSnapshot& snapshot, YString (&paths)[SpecialFolderCount])
{
    const DesktopUser user = ResolveDesktopUser(snapshot);
    std::map<std::string, std::string> userDirs;
    // Without a configuration folder or the file in it, the map stays empty and userDir uses its
    // fallbacks.
    if (!user.configHome.empty())
        if (const std::string* text = snapshot.File(JoinBytes(user.configHome, "user-dirs.dirs")))
            userDirs = ParseUserDirs(*text, user.home);
    // A folder from the user's file is taken as it stands and may lie outside the home; the
    // fallback is a name below the home, or empty without one.
    auto userDir = [&](const char* key, const char* fallback) {
        auto it = userDirs.find(key);
        return it != userDirs.end() ? it->second : JoinBytes(user.home, fallback);
    };

    const std::string company = CompanyFolderName;
    // Machine-wide data: /var/lib for root, otherwise the per-user data folder, so that an
    // unprivileged run keeps everything below its own home.
    const std::string machineData = snapshot.euid == 0 ? std::string("/var/lib") : user.dataHome;
    std::string temp = "/tmp";
    if (const std::string* tmpdir = snapshot.Variable("TMPDIR"); tmpdir && !tmpdir->empty() && (*tmpdir)[0] == '/')
        temp = *tmpdir;

    // Some entries are built from earlier ones (documents, desktop, lib, logs), so the order of
    // the assignments matters: lib set before data would be joined to an empty folder and come out
    // empty.
    std::string bytes[SpecialFolderCount];
    bytes[SpecialFolderData] = JoinBytes(machineData, company);
    bytes[SpecialFolderUserData] = JoinBytes(user.dataHome, company);
    bytes[SpecialFolderUser] = user.home;
    bytes[SpecialFolderUserDocuments] = userDir("DOCUMENTS", "Documents");
    // No common documents folder: it takes the user's documents.
    bytes[SpecialFolderDocuments] = bytes[SpecialFolderUserDocuments];
    bytes[SpecialFolderProgramFiles] = "/opt";
    bytes[SpecialFolderComponents] = "/usr/local/lib";
    bytes[SpecialFolderStartMenu] = "/usr/share/applications";
    bytes[SpecialFolderStartMenuPrograms] = "/usr/share/applications";
    bytes[SpecialFolderUserStartMenu] = JoinBytes(user.dataHome, "applications");
    bytes[SpecialFolderUserStartMenuPrograms] = bytes[SpecialFolderUserStartMenu];
    bytes[SpecialFolderUserDesktop] = userDir("DESKTOP", "Desktop");
    bytes[SpecialFolderDesktop] = bytes[SpecialFolderUserDesktop];
    bytes[SpecialFolderSystem] = "/usr";
    bytes[SpecialFolderLib] = JoinBytes(bytes[SpecialFolderData], "LIB");
    bytes[SpecialFolderFonts] = "/usr/share/fonts";
    bytes[SpecialFolderDownload] = userDir("DOWNLOAD", "Downloads");
    bytes[SpecialFolderMyMusic] = userDir("MUSIC", "Music");
    bytes[SpecialFolderMyVideo] = userDir("VIDEOS", "Videos");
    bytes[SpecialFolderMyPictures] = userDir("PICTURES", "Pictures");
    bytes[SpecialFolderTemp] = temp;
    // Stays empty without a per-user data folder rather than naming a folder relative to
    // wherever the process happens to run.
    bytes[SpecialFolderLogs] = JoinBytes(bytes[SpecialFolderUserData], "!temp");

    // Normalizing also drops a slash at the end: a TMPDIR of "/var/tmp/ann/" is stored as
    // "/var/tmp/ann".
    for (int32_t id = 0; id < SpecialFolderCount; ++id)
        paths[id] = PathFromBytes(bytes[id]);
}

void CreateFolderForUser(const DesktopUser& user, const YString& path)
{
    // Handing folders over applies only to an absolute path while acting for another user; other
    // paths are created the plain way.
    if (!user.actingForOther || path.IsEmpty() || path.CharAt(0) != u'/') {
        YFile::CreatePath(path);
        return;
    }
    std::string bytes;
    if (!PathToSystem(path, bytes)) {
        YFile::CreatePath(path);  // reports the text that cannot be a file name
        return;
    }
    std::string failed;
    // Zero means success. On an error the message names the level left in failed, or the whole
    // path when failed is empty.
    if (int error = CreateFolderPathGivenTo(bytes, user.home, user.uid, user.gid, failed)) {
        YString level = failed.empty() ? path : PathFromSystem(failed);
        ThrowFormatted(0, "Could not create path \"{0}\". {1}", level, GetSystemErrorText(error));
    }
}

void SpecialFolderTable::SetEnvironment(const EnvironmentSnapshot& snapshot)
{
    ScopedLock guard(m_lock);
    m_environment = snapshot;
    m_hasEnvironment = true;
    // The next fill overwrites the whole table, so entries replaced through SetPath are lost here
    // as well.
    m_filled = false;
}

// The caller must hold m_lock, since this reads and writes the fields it guards.
void SpecialFolderTable::FillLocked()
{
    if (m_filled)
        return;
    // Set first, as the table is filled once per process whatever happens below.
    m_filled = true;
    if (!m_hasEnvironment) {
        m_environment = TakeEnvironmentSnapshot();
        m_hasEnvironment = true;
    }
    m_user = ResolveDesktopUser(m_environment);
    ComputeSpecialFolders(m_environment, m_paths);
}

YString SpecialFolderTable::Get(int32_t id)
{
    // Checked before the lock, so an id out of range does not cause the table to be filled.
    if (id < 0 || id >= SpecialFolderCount)
        return YString();
    YString path;
    DesktopUser user;
    {
        ScopedLock guard(m_lock);
        FillLocked();
        path = m_paths[id];
        // Copied under the lock for use after it; only the creation of the logs folder needs the
        // user.
        if (id == SpecialFolderLogs)
            user = m_user;
    }
    // Created outside the lock, on every request.
    if (id == SpecialFolderLogs && !path.IsEmpty())
        CreateFolderForUser(user, path);
    return path;
}

void SpecialFolderTable::SetPath(int32_t id, const YString& path)
{
    if (id < 0 || id >= SpecialFolderCount)
        return;
    ScopedLock guard(m_lock);
    // Fills first, as a later fill would overwrite the replaced entry.
    FillLocked();
    m_paths[id] = path;
}

bool SpecialFolderTable::IsFilled()
{
    ScopedLock guard(m_lock);
    return m_filled;
}

DesktopUser SpecialFolderTable::GetDesktopUser()
{
    ScopedLock guard(m_lock);
    FillLocked();
    return m_user;
}

SpecialFolderTable& GetSpecialFolderTable()
{
    // Built on the first call; the language makes that initialization happen once even when
    // several threads arrive together.
    static SpecialFolderTable table;
    return table;
}

YString GetSpecialFolder(int32_t id)
{
    return GetSpecialFolderTable().Get(id);
}
