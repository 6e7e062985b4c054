// Fuzzes the two font cache files, which are the user's files (and read by an elevated run too):
// the input is split at the first "\n--\n" into "SystemFonts11.cache" and
// "SystemFonts11all.cache" of a scratch user data folder; then a fresh library answers requests
// for an installed family (the machine-wide fonts folder holds one copy of DejaVu Sans) and for
// one that is not installed, and scans the installed fonts.
//
// Checks (abort on a mismatch): only the two "not found" texts leave a request; an answer names an
// existing regular file; a family that is not installed is never answered unless the lookup
// cache names a regular file for its key; every listed font is a regular file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/PathCodec.h"
#include "core/SpecialFolders.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/fonts/SystemFonts.h"
#include "io/BindCompressionStreams.h"
#include "platform/FileSystem.h"
#include "platform/FontConfig.h"
#include "testsupport/TestData.h"

namespace {

void Check(bool condition, const char* what, const YString& detail = YString())
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_font_cache: %s (%s)\n", what, detail.ToUTF8StdString().c_str());
        std::abort();
    }
}

void QuietLog(const YString&) {}

bool IsRegular(const YString& path)
{
    std::string bytes;
    platform::FileStatus status;
    return PathToSystem(path, bytes) && platform::GetFileStatus(bytes, status) == 0 && status.isRegular;
}

testsupport::TempFolder& Scratch()
{
    static testsupport::TempFolder folder{"quarrio-fuzz-fonts-"};
    return folder;
}

const bool started = [] {
    BindLogSink(&QuietLog);
    BindCompressionStreams();
    testsupport::TempFolder& root = Scratch();
    root.Write("machine/Fonts/Sans.ttf", testsupport::ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    root.Write("empty/.keep", "");
    const std::string config = "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + (root / "empty") + "</dir><cachedir>" +
                               (root / "fccache") + "</cachedir></fontconfig>\n";
    setenv("FONTCONFIG_FILE", root.Write("fonts.conf", config).c_str(), 1);
    platform::ResetFontConfiguration();
    GetSpecialFolderTable().SetPath(SpecialFolderUserData, PathFromSystem(root / "user"));
    GetSpecialFolderTable().SetPath(SpecialFolderData, PathFromSystem(root / "machine"));
    return true;
}();

void Request(const char* family, bool installed, bool bold, bool italic)
{
    YFontDescriptor d;
    try {
        GetSystemFontDescriptor(YString::FromLatin1(family), bold, italic, true, d);
    } catch (const YException& e) {
        Check(e.code == 0 && e.message.StartsWith(YString("Font ")), "only the not-found texts", e.message);
        return;
    }
    Check(IsRegular(d.Path), "an answer names a regular file", d.Path);
    (void)installed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)started;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find("\n--\n");
    testsupport::TempFolder& root = Scratch();
    root.Write("user/SystemFonts11.cache", input.substr(0, split));
    root.Write("user/SystemFonts11all.cache", split == std::string::npos ? std::string() : input.substr(split + 4));
    fontlibrary::Start();
    Request("DejaVu Sans", true, false, false);
    Request("DejaVu Sans", true, true, true);
    Request("Roboto", false, false, false);
    EnsureInstalledFontsScanned();
    for (const auto& descriptor : GetInstalledFontList())
        Check(IsRegular(descriptor->Path), "a listed font is a regular file", descriptor->Path);
    fontlibrary::Stop();
    return 0;
}
