// Resolving paths through symbolic links, also where the path does not exist yet.

#include "platform/RealPath.h"

#include <cerrno>
#include <climits>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Pushes the components of a path so that the first one is taken first.
void PushComponents(const std::string& path, std::vector<std::string>& pending)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > start)
            parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        pending.push_back(*it);
}

void DropLastComponent(std::string& path)
{
    size_t slash = path.rfind('/');
    path.erase(slash == std::string::npos ? 0 : slash);
}

}  // namespace

int ResolvePathThroughLinks(const std::string& path, std::string& resolved)
{
    resolved.clear();
    if (path.empty())
        return ENOENT;
    std::string start = path;
    if (start[0] != '/') {
        char buffer[PATH_MAX];
        if (::getcwd(buffer, sizeof buffer) == nullptr)
            return errno;
        start = std::string(buffer) + "/" + start;
    }

    std::vector<std::string> pending;
    PushComponents(start, pending);
    // The resolved part so far, without a trailing '/'; empty stands for the root. Every
    // component in it has been examined, so ".." may be applied to it as text.
    std::string result;
    int links = 0;
    while (!pending.empty()) {
        std::string component = std::move(pending.back());
        pending.pop_back();
        if (component == ".")
            continue;
        if (component == "..") {
            DropLastComponent(result);
            continue;
        }
        std::string candidate = result + "/" + component;
        struct stat st;
        if (::lstat(candidate.c_str(), &st) != 0) {
            // A missing name is taken as written. Later components are still examined: a ".."
            // can lead back to names that exist, and links among them must be followed.
            if (errno == ENOENT || errno == ENOTDIR) {
                result = std::move(candidate);
                continue;
            }
            return errno;
        }
        if (!S_ISLNK(st.st_mode)) {
            result = std::move(candidate);
            continue;
        }
        if (++links > 40)
            return ELOOP;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        ssize_t n = ::readlink(candidate.c_str(), target.data(), target.size());
        if (n < 0)
            return errno;
        if (static_cast<size_t>(n) >= target.size())
            return ENAMETOOLONG;  // the link changed while it was read
        target.resize(static_cast<size_t>(n));
        if (!target.empty() && target[0] == '/')
            result.clear();
        PushComponents(target, pending);
    }
    resolved = result.empty() ? std::string("/") : result;
    return 0;
}

}  // namespace platform
