// Looking for symbolic links below a folder through descriptors.

#include "platform/PathLinks.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Opens a folder and returns 0 or the errno value. With a negative parent the name is opened as a
// path of its own, otherwise it is resolved from the parent's descriptor. An open interrupted by a
// signal is repeated.
int OpenFolder(int parent, const char* name, int extraFlags, int& fd)
{
    do {
        fd = parent < 0 ? ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extraFlags)
                        : ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extraFlags);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? errno : 0;
}

}  // namespace

int FindLinkBelow(const std::string& folder, const std::string& relative, size_t& linkComponents)
{
    linkComponents = 0;
    int current = -1;
    int error = OpenFolder(-1, folder.empty() ? "." : folder.c_str(), 0, current);
    if (error == ENOENT)
        return 0;
    if (error != 0)
        return error;

    size_t count = 0;
    size_t start = 0;
    int result = 0;
    // The last component ends at relative.size(), so the next start lies one past it and ends the
    // loop. An empty relative path yields one empty component, which is skipped.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string name = relative.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".")
            continue;
        // Skipped components are not counted: in "a/./link/x" the link is component 2.
        ++count;
        struct stat st;
        if (::fstatat(current, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            result = errno == ENOENT ? 0 : errno;
            break;
        }
        if (S_ISLNK(st.st_mode)) {
            linkComponents = count;
            result = ELOOP;
            break;
        }
        if (!S_ISDIR(st.st_mode))
            break;
        int next = -1;
        error = OpenFolder(current, name.c_str(), O_NOFOLLOW, next);
        if (error != 0) {
            // Replaced by a link between the status and the open: still a link on the way.
            if (error == ELOOP) {
                linkComponents = count;
                result = ELOOP;
            } else if (error != ENOENT && error != ENOTDIR) {
                result = error;
            }
            break;
        }
        ::close(current);
        // One descriptor is open between turns, the folder reached so far; each break leaves it to
        // the close after the loop.
        current = next;
    }
    ::close(current);
    return result;
}

bool IsEffectiveRoot()
{
    return ::geteuid() == 0;
}

}  // namespace platform
