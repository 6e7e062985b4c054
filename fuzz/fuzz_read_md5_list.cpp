// ReadMd5List on arbitrary bytes as a downloaded MD5 list. It returns or throws YException,
// never anything else; what it accepts is a usable list: a positive total and digests that are
// neither empty nor padded with blanks or control characters. An accepted list then verifies a
// fixed file of one block and 1000 bytes ("p.pkgm" in a temporary folder) with VerifyMD5, which
// must report exactly the bytes from the start whose blocks match, never more than the file or
// the list's total holds.

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/Md5Verification.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/YArray.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/YMd5.h"
#include "testsupport/TestData.h"

namespace {

void DropLogLine(const YString&) {}

[[noreturn]] void Fail(const char* what, const YString& detail)
{
    std::fprintf(stderr, "fuzz_read_md5_list: %s (%s)\n", what, detail.ToUTF8StdString().c_str());
    std::abort();
}

// The file the accepted lists verify.
struct Package {
    testsupport::TempFolder folder{"fuzz-md5-list-"};
    std::string bytes;
    YString path;

    Package()
    {
        bytes.resize(static_cast<size_t>(Md5BlockSize + 1000));
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 31 + i / 7) & 0xFF);
        path = PathFromSystemBytes(folder.Write("p.pkgm", bytes));
    }
};

std::string HexDigest(const char* data, int64_t size)
{
    YMD5Stream md5;
    md5.Write(data, size);
    md5.Finish();
    uint8_t digest[YMD5Stream::DigestSize];
    md5.GetDigest(digest);
    std::string hex;
    for (const uint8_t b : digest) {
        hex += "0123456789abcdef"[b >> 4];
        hex += "0123456789abcdef"[b & 15];
    }
    return hex;
}

// Digests compare as texts do, without case and diacritics.
bool SameDigest(const std::string& hex, const YString& listed)
{
    return YString::FromLatin1(hex.c_str()).CompareNoCase(listed) == 0;
}

// The bytes a check of the package against the list must report: whole blocks from the start
// while they match, and a short piece only where it ends at the list's total.
int64_t ExpectedVerified(const Package& package, const YStringArray& digests, int64_t total)
{
    const int64_t limit = std::min(static_cast<int64_t>(package.bytes.size()), total);
    int64_t verified = 0;
    for (int32_t block = 0; limit - verified > 0 && block < digests.GetCount(); ++block) {
        const int64_t chunk = std::min(limit - verified, Md5BlockSize);
        if (chunk < Md5BlockSize && verified + chunk != total)
            break;
        if (!SameDigest(HexDigest(package.bytes.data() + verified, chunk), digests[block]))
            break;
        verified += chunk;
    }
    return verified;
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
    if (!valid)
        return 0;

    static const Package package;
    static const ManagerClock clock;
    int64_t verified = -1;
    try {
        verified = VerifyMD5(clock, nullptr, package.path, digests, total, YString());
    } catch (const YException& e) {
        Fail("the check of a file threw", e.message);
    }
    if (verified != ExpectedVerified(package, digests, total))
        Fail("the check reports other bytes than those that match", YString::FromInteger(verified));
    return 0;
}
