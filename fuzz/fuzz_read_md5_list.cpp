// ReadMd5List on arbitrary bytes as a downloaded MD5 list. It returns or throws YException,
// never anything else; what it accepts is a usable list: a positive total and digests that are
// neither empty nor padded with blanks or control characters.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/engine/Md5Verification.h"
#include "core/Upward.h"
#include "core/YArray.h"
#include "core/YException.h"
#include "core/YFileStream.h"

namespace {

void DropLogLine(const YString&) {}

[[noreturn]] void Fail(const char* what, const YString& detail)
{
    std::fprintf(stderr, "fuzz_read_md5_list: %s (%s)\n", what, detail.ToUTF8StdString().c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        BindLogSink(&DropLogLine);
        return true;
    }();
    (void)ready;

    YMemoryStream stream(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    YStringArray digests;
    int64_t total = -1;
    bool valid = false;
    try {
        valid = ReadMd5List(stream, digests, total);
    } catch (const YException& e) {
        if (e.message.IsEmpty())
            Fail("an exception without a message", e.message);
        return 0;
    }
    if (valid != (total > 0 && !digests.IsEmpty()))
        Fail("the answer does not match the list", YString::FromInteger(total));
    // Every digest is a line of the input after the three header lines.
    if (static_cast<size_t>(digests.GetCount()) > size)
        Fail("more digests than bytes", YString::FromInteger(digests.GetCount()));
    for (int32_t i = 0; i < digests.GetCount(); ++i) {
        const YString& digest = digests[i];
        if (digest.IsEmpty())
            Fail("an empty digest", digest);
        if (digest[0] <= u' ' || digest[digest.Length() - 1] <= u' ')
            Fail("an untrimmed digest", digest);
    }
    return 0;
}
