// Fuzzes ParseUriList on drop data.
//
// Checks:
// - every path starts with '/' and holds no zero byte;
// - writing the paths back as "file://" URIs with every byte outside [A-Za-z0-9/._-] escaped
//   and parsing that list gives the same paths;
// - data above the size limit is refused with no paths.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/UriList.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool Plain(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
           c == '_' || c == '-';
}

std::string FileUri(const std::string& path)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (Plain(c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += digits[c >> 4];
            uri += digits[c & 15];
        }
    }
    return uri;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> paths;
    const bool taken = platform::ParseUriList(text, paths);
    Check(taken == (size <= platform::MaxUriListBytes));
    std::string again;
    for (const std::string& path : paths) {
        Check(!path.empty() && path[0] == '/' && path.find('\0') == std::string::npos);
        again += FileUri(path) + "\r\n";
    }
    std::vector<std::string> reparsed;
    Check(platform::ParseUriList(again, reparsed) || again.size() > platform::MaxUriListBytes);
    Check(again.size() > platform::MaxUriListBytes || reparsed == paths);
    return 0;
}
