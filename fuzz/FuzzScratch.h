#pragma once
// What the fuzz targets of the installation share: a scratch home that the special folders and
// the data folders point into, a snapshot of a folder tree to prove that a plan touched nothing,
// and the check that every planned destination stays inside its target folders without passing
// through a link below them.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/FileItems.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/Upward.h"
#include "core/YString.h"
#include "io/BindCompressionStreams.h"
#include "platform/ContainedFiles.h"
#include "platform/Environment.h"
#include "testsupport/TestData.h"

namespace fuzzscratch {

// The target's name in failure lines; each target sets it once.
inline const char*& TargetName()
{
    static const char* name = "fuzz";
    return name;
}

[[noreturn]] inline void Fail(const char* what, const YString& detail)
{
    std::fprintf(stderr, "%s: %s (%s)\n", TargetName(), what, detail.ToUTF8StdString().c_str());
    std::abort();
}

inline void QuietLog(const YString&) {}

// Once per target, before its first input: its name for failure lines, the compression streams
// that element files need, and a log that writes nothing. Returns true (for a static's value).
inline bool StartTarget(const char* name)
{
    TargetName() = name;
    BindCompressionStreams();
    BindLogSink(&QuietLog);
    return true;
}

// Points the special folders at home (with the XDG data and config folders below it when
// withXdg) and the data folders at "user-data", "machine-data" and "downloads" of root.
inline void UseScratchHome(const testsupport::TempFolder& root, const std::string& home, bool withXdg)
{
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(root / "user-data");
    EnvironmentSnapshot snapshot;
    snapshot.euid = 1000;
    snapshot.variables["HOME"] = home;
    if (withXdg) {
        snapshot.variables["XDG_DATA_HOME"] = home + "/.local/share";
        snapshot.variables["XDG_CONFIG_HOME"] = home + "/.config";
    }
    snapshot.variables["TMPDIR"] = root / "tmp";
    PlatformUserRecord user;
    user.uid = 1000;
    user.gid = 1000;
    user.name = "fuzzer";
    user.home = home;
    snapshot.users.push_back(user);
    GetSpecialFolderTable().SetEnvironment(snapshot);
    UserDataFolder = PathFromSystemBytes(root / "user-data");
    MachineDataFolder = PathFromSystemBytes(root / "machine-data");
    DownloadFolder = PathFromSystemBytes(root / "downloads");
}

// Every entry below root with its kind and size; skip is left out.
inline std::map<std::string, std::string> SnapshotTree(const std::string& root, const std::string& skip = {})
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const fs::directory_entry& entry = *it;
        if (!skip.empty() && entry.path().string() == skip)
            continue;
        std::string kind = entry.is_symlink() ? "link" : entry.is_directory() ? "dir" : "file";
        tree[entry.path().string()] = kind + " " + std::to_string(entry.is_regular_file() ? entry.file_size() : 0);
    }
    return tree;
}

// The part of path below folder, or false when path is not inside it.
inline bool Below(const YString& folder, const YString& path, std::string& relative)
{
    // A folder may be given with a trailing separator: the paths below it are joined to it.
    std::string base = folder.ToUTF8StdString();
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string full = path.ToUTF8StdString();
    if (base.empty() || full.size() <= base.size() + 1 || full.compare(0, base.size(), base) != 0 ||
        full[base.size()] != '/')
        return false;
    relative = full.substr(base.size() + 1);
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    for (const std::string& part : platform::SplitRelativePath(relative))
        if (part == "..")
            return false;
    return true;
}

// Fails unless every planned destination is one of the targets or lies below one without a
// link on its way (the only-once record and omitted entries excepted).
inline void CheckPlanInsideTargets(const FileOperationPlan& plan, const std::vector<YString>& targets)
{
    for (const PlannedFileOperation& operation : plan) {
        if (operation.kind == PlannedOperationKind::RecordComponent &&
            operation.destination == GetInstallerComponentsPath())
            continue;
        // An omitted entry is only named in the log; nothing is done at its destination.
        if (operation.kind == PlannedOperationKind::OmitFile)
            continue;
        bool inside = false;
        for (const YString& target : targets) {
            if (operation.destination == target) {
                inside = true;
                break;
            }
            std::string relative;
            if (!Below(target, operation.destination, relative))
                continue;
            const std::string folder =
                relative.find('/') == std::string::npos ? std::string() : relative.substr(0, relative.rfind('/'));
            bool missing = false;
            if (platform::ProbeFolderBelow(target.ToUTF8StdString(), folder, missing) == 0) {
                inside = true;
                break;
            }
        }
        if (!inside)
            Fail("a planned destination leaves its targets",
                 YString::FromInteger(static_cast<int32_t>(operation.kind)) + YString(" ") + operation.destination);
    }
}

}  // namespace fuzzscratch
