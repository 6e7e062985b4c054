// Fuzzes the restore of a preset backup into a scratch brand folder.
//
// Input: one byte choosing the form, then the bytes. Form 0: the bytes are the pack file as it
// stands. Form 1: the bytes are pairs of a path and a content, each ended by a zero byte; the
// library writer packs them with stored entries (so every path reaches the restore's checks),
// and a plain ".presets" path whose first byte is odd gets its content stored beforehand in the
// brand folder too (so merges run).
//
// The scratch home holds the brand folder, a link "brand/out" to the folder "outside" beside it
// and a sentinel file there. Checks after every restore, failed or not:
// - every file below the brand folder that the restore made ends in ".presets" and no
//   ".~tmp" file remains;
// - nothing outside the brand folder changed: "outside" holds the sentinel alone, unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/Paths.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"
#include "io/ResourceLibraryWriter.h"
#include "presets/window/PresetBackup.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace {

namespace fs = std::filesystem;

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_preset_backup: %s\n", what);
        std::abort();
    }
}

class PairEntries : public ResourceEntryProvider {
public:
    YStream* OpenEntry(const YString&, YElement& element) override
    {
        if (element.parent == nullptr)
            return nullptr;
        const std::string& bytes = contents.at(size_t(element.GetAttribute().ToInt()));
        auto* stream = new YMemoryStream();
        stream->Write(bytes.data(), int64_t(bytes.size()));
        stream->Seek(0, YStream::FromStart);
        return stream;
    }
    std::vector<std::string> contents;
};

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::set<std::string> FilesBelow(const std::string& folder)
{
    std::set<std::string> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (!it->is_symlink() && it->is_regular_file())
            found.insert(it->path().string());
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool bound = (BindCompressionStreams(), true);
    (void)bound;
    static testsupport::TempFolder home("quarrio-fuzz-backup-");
    if (size < 1)
        return 0;
    const std::string brand = home / "brand";
    const std::string outside = home / "outside";
    std::error_code ignored;
    fs::remove_all(brand, ignored);
    fs::remove_all(outside, ignored);
    fs::create_directories(brand);
    fs::create_directories(outside);
    WriteBytes(outside + "/sentinel", "sentinel");
    fs::create_directory_symlink(outside, brand + "/out", ignored);
    const std::string pack = home / "in.presetbackup";

    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) == 0) {
        WriteBytes(pack, bytes);
    } else {
        PairEntries provider;
        YElement root(YString("PresetBackup"));
        size_t at = 0;
        while (at < bytes.size()) {
            const size_t pathEnd = bytes.find('\0', at);
            if (pathEnd == std::string::npos)
                break;
            const size_t contentEnd = std::min(bytes.find('\0', pathEnd + 1), bytes.size());
            const std::string path = bytes.substr(at, pathEnd - at);
            provider.contents.push_back(bytes.substr(pathEnd + 1, contentEnd - pathEnd - 1));
            YElement* file = root.AddChild(YString("file"));
            file->SetAttribute(YKey("path"), YVariant(YString::FromLatin1(path.data(), int32_t(path.size()))));
            file->value = YVariant(int32_t(provider.contents.size() - 1));
            const bool plain = path.find("..") == std::string::npos && path.find('\\') == std::string::npos &&
                               path.find(':') == std::string::npos && !path.empty() && path[0] != '/';
            if (plain && (path[0] & 1) && path.size() > 8 && path.compare(path.size() - 8, 8, ".presets") == 0 &&
                path.rfind("out/", 0) != 0) {
                fs::create_directories(fs::path(brand + "/" + path).parent_path(), ignored);
                WriteBytes(brand + "/" + path, provider.contents.back());
            }
            at = contentEnd + 1;
        }
        try {
            YFileStream out(PathFromSystemBytes(pack), YFileStream::OpenCreate);
            WriteResourceLibrary(YString(), root, out, provider, nullptr, 0x02, 20);
            out.Close();
        } catch (const YException&) {
            return 0;  // a path the definition cannot hold
        }
    }
    const std::set<std::string> before = FilesBelow(brand);

    PresetRestoreReport report;
    try {
        RestorePresetBackup(PathFromSystemBytes(brand), PathFromSystemBytes(pack), report);
    } catch (const YException&) {
        // A damaged pack or a failed write ends the restore: the checks below still hold.
    }

    for (const std::string& file : FilesBelow(brand)) {
        Check(file.find(".~tmp") == std::string::npos, "a temporary file remains");
        if (before.count(file) != 0)
            continue;
        Check(file.size() > 8 && file.compare(file.size() - 8, 8, ".presets") == 0, "a file that is no preset file");
    }
    const std::set<std::string> outsideFiles = FilesBelow(outside);
    Check(outsideFiles.size() == 1 && *outsideFiles.begin() == outside + "/sentinel", "outside changed");
    std::ifstream sentinel(outside + "/sentinel", std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(sentinel)), std::istreambuf_iterator<char>());
    Check(kept == "sentinel", "the sentinel changed");
    return 0;
}
