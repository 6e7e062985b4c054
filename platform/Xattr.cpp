#include "platform/Xattr.h"

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

std::string StreamAttributeName(const std::string& stream)
{
    return "user." + stream;
}

int ReadFileStream(const std::string& path, const std::string& stream, std::string& contents)
{
    std::string name = StreamAttributeName(stream);
    contents.clear();
    for (int attempt = 0; attempt < 8; ++attempt) {
        ssize_t size = getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0)
            return errno;
        std::string buffer(size_t(size), '\0');
        if (size == 0)
            return 0;
        ssize_t n = getxattr(path.c_str(), name.c_str(), buffer.data(), buffer.size());
        if (n >= 0) {
            buffer.resize(size_t(n));
            contents = std::move(buffer);
            return 0;
        }
        if (errno != ERANGE)  // grown meanwhile: ask for the size again
            return errno;
    }
    return ERANGE;
}

int WriteFileStream(const std::string& path, const std::string& stream, const std::string& contents)
{
    std::string name = StreamAttributeName(stream);
    if (setxattr(path.c_str(), name.c_str(), contents.data(), contents.size(), 0) != 0)
        return errno;
    return 0;
}

int RemoveFileStream(const std::string& path, const std::string& stream)
{
    std::string name = StreamAttributeName(stream);
    if (removexattr(path.c_str(), name.c_str()) != 0)
        return errno;
    return 0;
}

int ListFileStreams(const std::string& path, std::vector<std::string>& streams)
{
    streams.clear();
    for (int attempt = 0; attempt < 8; ++attempt) {
        ssize_t size = listxattr(path.c_str(), nullptr, 0);
        if (size < 0)
            return errno;
        std::string buffer(size_t(size), '\0');
        ssize_t n = size == 0 ? 0 : listxattr(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == ERANGE)
                continue;
            return errno;
        }
        for (size_t pos = 0; pos < size_t(n);) {
            size_t len = strnlen(buffer.data() + pos, size_t(n) - pos);
            std::string entry(buffer.data() + pos, len);
            if (entry.compare(0, 5, "user.") == 0)
                streams.push_back(entry.substr(5));
            pos += len + 1;
        }
        return 0;
    }
    return ERANGE;
}
