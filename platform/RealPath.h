#pragma once
// Resolving a path through its symbolic links, including the part that does not exist yet.

#include <string>

namespace platform {

// The absolute path that path names once every symbolic link on its way is followed: each
// existing component is resolved as realpath does; the first missing component and everything
// after it are appended as written, with "." dropped and ".." taking away the component before
// it. A dangling link is followed to its target too, so a link that points elsewhere is never
// taken for a name inside its folder. A relative path counts from the working folder.
// Returns 0, or errno: ENOENT for an empty path, ELOOP after 40 links, EACCES (or another
// lstat error) when a component cannot be examined.
int ResolvePathThroughLinks(const std::string& path, std::string& resolved);

}  // namespace platform
