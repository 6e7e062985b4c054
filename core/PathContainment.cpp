// Containment of paths in folders, decided on the paths as the system will follow them.

#include "core/PathContainment.h"

#include <string>

#include "core/Paths.h"
#include "platform/RealPath.h"

// Both paths are resolved through links before they are compared, and a path that cannot be
// converted or resolved counts as outside.
bool IsInsideFolder(const YString& folder, const YString& path)
{
    if (folder.IsEmpty() || path.IsEmpty())
        return false;
    std::string folderBytes, pathBytes, realFolder, realPath;
    int error = 0;
    if (!PathToSystemBytes(folder, folderBytes, error) || !PathToSystemBytes(path, pathBytes, error))
        return false;
    if (platform::ResolvePathThroughLinks(folderBytes, realFolder) != 0 ||
        platform::ResolvePathThroughLinks(pathBytes, realPath) != 0)
        return false;
    // The slash after the prefix keeps /a/bc out of /a/b, and the folder itself is not inside. The
    // root already ends in its slash, so any longer path is in it.
    if (realFolder != "/") {
        if (realPath.size() <= realFolder.size() + 1 || realPath.compare(0, realFolder.size(), realFolder) != 0)
            return false;
        return realPath[realFolder.size()] == '/';
    }
    return realPath.size() > 1;
}
