#include "platform/Entry.h"

#include <cerrno>
#include <unistd.h>

std::string GetExecutablePathBytes()
{
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return std::string();
        if (size_t(n) < buffer.size()) {
            buffer.resize(size_t(n));
            return buffer;
        }
        if (buffer.size() >= (1u << 16))
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::vector<std::string> GetArgumentBytes(int argc, char** argv)
{
    std::vector<std::string> result;
    if (!argv)
        return result;
    for (int i = 0; i < argc && argv[i]; ++i)
        result.emplace_back(argv[i]);
    return result;
}

void WriteStandardErrorLine(const std::string& bytes)
{
    std::string line = bytes + "\n";
    const char* data = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = write(STDERR_FILENO, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        left -= size_t(n);
    }
}
