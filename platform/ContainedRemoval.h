#pragma once
// Removal of one entry below a trusted folder, for paths that come from files users can write
// (installation logs). The folders on the way are entered through descriptors (openat with
// O_NOFOLLOW|O_DIRECTORY), so a planted link can never lead the removal outside the folder.
// Every call returns 0 or an errno value; nothing throws.

#include <string>
#include <vector>

namespace platform {

// How a removal below a folder ended besides its error code.
struct ContainedRemovalResult {
    int error = 0;         // 0, or the errno of the failed step
    bool metLink = false;  // a folder on the way (or, for a folder entry, the entry) is a link
    bool missing = false;  // the entry (or a folder on the way) does not exist
};

// Removes baseFolder/segments[0]/.../segments[n-1]: the last segment is unlinked (folder
// false; a link there is removed itself, never its target) or removed as an empty folder
// (folder true; a link there is left alone and reported as metLink). Every earlier segment must
// be a real folder: a link gives metLink with ELOOP, anything else ENOTDIR. Empty and "."
// segments are skipped; a ".." segment or no segment at all is refused with EINVAL.
// baseFolder itself is opened normally (links followed): it is the caller's own folder.
ContainedRemovalResult RemoveBelowFolder(const std::string& baseFolder, const std::vector<std::string>& segments,
                                         bool folder);

}  // namespace platform
