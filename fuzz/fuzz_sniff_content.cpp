// SniffDownloadedContent and IsValidInstallerData on arbitrary downloads: both rewind the stream
// and never read beyond it; an accepted download begins, after a byte-order mark and blanks,
// with "<" and carries no HTML marker in the bytes looked at.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/catalog/SelfUpdate.h"
#include "core/YFileStream.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_sniff_content: %s\n", what);
    std::abort();
}

// The same decision written the other way round: lower-case the looked-at bytes first.
bool Expected(const uint8_t* data, size_t size)
{
    if (size <= 4)
        return false;
    const size_t seen = std::min<size_t>(size, 63);
    size_t start = 0;
    if (seen >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        start = 3;
    while (start < seen && (data[start] == ' ' || data[start] == '\t' || data[start] == '\r' || data[start] == '\n'))
        ++start;
    std::string text;
    for (size_t i = start; i < seen; ++i)
        text.push_back(static_cast<char>(data[i] >= 'A' && data[i] <= 'Z' ? data[i] + 32 : data[i]));
    if (text.find("<!doctype") != std::string::npos || text.find("<html") != std::string::npos)
        return false;
    return !text.empty() && text[0] == '<';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YMemoryStream stream(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    stream.Seek(static_cast<int64_t>(size / 2), YStream::FromStart);
    if (SniffDownloadedContent(stream) != Expected(data, size))
        Fail("the decision differs from the rule");
    if (stream.GetPosition() != 0)
        Fail("the stream was not rewound");

    const bool exe = IsValidInstallerData(stream, YString("setup.EXE"));
    if (exe != (size >= 2 && data[0] == 'M' && data[1] == 'Z'))
        Fail("an executable was judged wrongly");
    const bool zip = IsValidInstallerData(stream, YString("setup.zip"));
    if (zip != (size >= 2 && data[0] == 'P' && data[1] == 'K'))
        Fail("an archive was judged wrongly");
    if (IsValidInstallerData(stream, YString("setup.run")) != (size >= 2))
        Fail("another extension was judged wrongly");
    if (stream.GetPosition() != 0)
        Fail("the stream was not rewound after the installer test");
    return 0;
}
