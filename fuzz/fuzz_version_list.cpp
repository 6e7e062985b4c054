// ParseVersionList on an arbitrary document as the downloaded version list of the manager's
// setups. Whatever it accepts must be usable as a server path part and a local file name: a
// bare file name for both the version and the setup.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/catalog/QuarriosCatalog.h"
#include "app/catalog/SelfUpdate.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"

namespace {

void DropLogLine(const YString&) {}

[[noreturn]] void Fail(const char* what, const YString& detail)
{
    std::fprintf(stderr, "fuzz_version_list: %s (%s)\n", what, detail.ToUTF8StdString().c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        BindCompressionStreams();
        BindLogSink(&DropLogLine);
        return true;
    }();
    (void)ready;

    QuarriosCatalog catalog;
    YMemoryStream stream(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    try {
        catalog.VersionListTree.LoadXML(stream);
    } catch (const YException&) {
        return 0;
    }
    YString version("unset");
    YString setup("unset");
    try {
        ParseVersionList(catalog, version, setup);
    } catch (const YException& e) {
        if (e.message.IsEmpty())
            Fail("an exception without a message", e.message);
        if (version != YString("unset") || setup != YString("unset"))
            Fail("a refused list changed the results", version + YString(", ") + setup);
        return 0;
    }
    if (!IsBareFileName(version) || !IsBareFileName(setup))
        Fail("accepted a name with a folder part", version + YString(", ") + setup);
    if (setup.FindChar(u'/') >= 0 || setup.FindChar(u'\\') >= 0)
        Fail("accepted a separator", setup);
    return 0;
}
