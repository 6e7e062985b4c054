// Opening, reading and copying files without following planted links.

#include "platform/SecureFiles.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Opens first and checks the kind on the descriptor, so the file examined is the one handed out.
// On failure fd is -1 and nothing is left open for the caller to close.
int OpenRegular(const std::string& path, bool noFollow, int& fd)
{
    fd = -1;
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0);
    int r;
    do {
        r = ::open(path.c_str(), flags);
    } while (r < 0 && errno == EINTR);
    if (r < 0)
        return errno;
    struct stat st;
    if (::fstat(r, &st) != 0) {
        // Saved first because close may change errno.
        int error = errno;
        ::close(r);
        return error;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(r);
        return EINVAL;
    }
    fd = r;
    return 0;
}

}  // namespace

int OpenRegularFileNoFollow(const std::string& path, int& fd)
{
    return OpenRegular(path, true, fd);
}

int ReadSmallFile(const std::string& path, size_t maximum, bool noFollow, std::string& bytes)
{
    bytes.clear();
    int fd;
    int error = OpenRegular(path, noFollow, fd);
    if (error != 0)
        return error;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (n == 0)
            break;
        // The limit counts bytes really read, not the size from fstat, so a file that grows
        // meanwhile is caught too. With maximum 20000, a first read of 16384 fits and another 4000
        // gives EFBIG; exactly 20000 passes.
        if (bytes.size() + static_cast<size_t>(n) > maximum) {
            error = EFBIG;
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // A caller never sees part of a file: after any error bytes is empty.
    if (error != 0)
        bytes.clear();
    return error;
}

int MakePrivateFolder(const std::string& parent, const std::string& prefix, std::string& folder)
{
    folder.clear();
    std::string pattern = parent;
    if (pattern.empty() || pattern.back() != '/')
        pattern += '/';
    pattern += prefix;
    pattern += "XXXXXX";
    // mkdtemp writes the chosen name over the six X characters, so pattern must be a modifiable
    // copy and holds the final path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        return errno;
    folder = pattern;
    return 0;
}

int MakeFolderPrivate(const std::string& path)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    // Changing the mode through the descriptor acts on the folder that was opened, whatever the
    // path names by now.
    const int error = ::fchmod(fd, 0700) != 0 ? errno : 0;
    ::close(fd);
    return error;
}

int CopyDescriptorToNewFile(int sourceFd, const std::string& target, uint32_t mode)
{
    int out;
    do {
        out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (out < 0 && errno == EINTR);
    if (out < 0)
        return errno;
    int error = 0;
    // Permissions are checked when a file is opened, so even a mode such as 0400 does not stop the
    // writes through out.
    if (::fchmod(out, static_cast<mode_t>(mode & 07777)) != 0)
        error = errno;
    std::unique_ptr<char[]> buffer(new char[65536]);
    off_t offset = 0;
    while (error == 0) {
        // pread leaves the descriptor's own offset alone, so earlier reads of sourceFd neither
        // shorten the copy nor are disturbed by it.
        ssize_t n = ::pread(sourceFd, buffer.get(), 65536, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (n == 0)
            break;
        offset += n;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer.get() + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                // Leaves only the inner loop; the outer one then ends because error is set.
                break;
            }
            done += w;
        }
    }
    if (error == 0 && ::fsync(out) != 0)
        error = errno;
    if (::close(out) != 0 && error == 0)
        error = errno;
    // Reached only after O_EXCL created the target, so a file that was there before is not
    // deleted.
    if (error != 0)
        ::unlink(target.c_str());
    return error;
}

}  // namespace platform
