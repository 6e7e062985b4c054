#include "windows/browser/PathIcons.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/YArray.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YModule.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/images/YimgImage.h"

namespace {

// The PNG signature, the IHDR chunk's length and type, then its width and height (big-endian).
constexpr int32_t PngHeaderBytes = 24;
constexpr uint8_t PngStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};

uint32_t BigEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

// Whether the icon file may be decoded at all: small enough, and a PNG header (when it has one)
// declaring sides within the limit. What is no PNG is left to the decoder to refuse.
bool WithinIconLimits(const YString& file)
{
    const int64_t size = YFile::GetFileSize(file);
    if (size < 0 || size > IconFileLimit)
        return false;
    uint8_t header[PngHeaderBytes] = {};
    YFileStream stream(file, YFileStream::OpenRead);
    const int64_t read = stream.Read(header, PngHeaderBytes);
    stream.Close();
    if (read < PngHeaderBytes || std::memcmp(header, PngStart, sizeof PngStart) != 0)
        return true;
    return BigEndian32(header + 16) <= IconSideLimit && BigEndian32(header + 20) <= IconSideLimit;
}

// A folder's own icon file when it has one, else empty.
YString OwnIconFile(const YString& folder)
{
    const YString candidate = JoinPath(folder, YString(".directoryicon"));
    return YFile::Exists(candidate) ? candidate : YString();
}

// The folder above, for the search of icon files; empty above "/" and above a relative path's top.
YString UpperFolder(const YString& folder)
{
    if (folder == YString("/"))
        return YString();
    YString up = GetFolderPart(folder);
    if (up.IsEmpty() && folder.CharAt(0) == u'/')
        up = YString("/");
    return up;
}

// The ".directoryicon" that governs a folder: its own, else the nearest one above it up to "/".
YString FindIconFile(const YString& folder)
{
    for (YString current = folder; !current.IsEmpty(); current = UpperFolder(current)) {
        YString own = OwnIconFile(current);
        if (!own.IsEmpty())
            return own;
    }
    return YString();
}

// Icon files by their exact path; entries are removed only by ForgetDirectoryIcons.
std::map<std::u16string, std::unique_ptr<YBitmap>>& DirectoryIconCache()
{
    static std::map<std::u16string, std::unique_ptr<YBitmap>> cache;
    return cache;
}

YBitmap* LoadDirectoryIcon(const YString& file)
{
    auto& cache = DirectoryIconCache();
    const std::u16string key = file.ToU16String();
    if (auto found = cache.find(key); found != cache.end())
        return found->second.get();
    try {
        if (!WithinIconLimits(file))
            return nullptr;
        auto bitmap = std::make_unique<YBitmap>();
        LoadPNGFile(*bitmap, file);
        if (bitmap->width >= 20)
            bitmap->density = 2;
        return cache.emplace(key, std::move(bitmap)).first->second.get();
    } catch (const YException&) {
        // A broken icon file shows no icon; the next call tries it again.
        return nullptr;
    }
}

PathIconKind FolderKind(const YString& path)
{
    const std::pair<int32_t, PathIconKind> special[] = {{SpecialFolderUser, PathIconKind::Home},
                                                        {SpecialFolderUserDocuments, PathIconKind::Documents},
                                                        {SpecialFolderDownload, PathIconKind::Downloads},
                                                        {SpecialFolderUserDesktop, PathIconKind::Desktop}};
    for (const auto& [id, kind] : special) {
        const YString folder = GetSpecialFolder(id);
        if (!folder.IsEmpty() && folder == path)
            return kind;
    }
    return PathIconKind::Folder;
}

PathIconKind FileKind(const YString& path)
{
    if (GetAudioFileTypes().ContainsExtensionOf(path))
        return PathIconKind::Audio;
    if (GetImageFileTypes().ContainsExtensionOf(path))
        return PathIconKind::Image;
    if (GetTextFileTypes().ContainsExtensionOf(path))
        return PathIconKind::Text;
    return PathIconKind::File;
}

}  // namespace

YBitmap* GetBuiltInPathIcon(PathIconKind kind)
{
    static std::unique_ptr<YBitmap> decoded[PathIconCount];
    const int32_t index = int32_t(kind);
    if (index < 0 || index >= PathIconCount)
        return nullptr;
    if (!decoded[index]) {
        auto bitmap = std::make_unique<YBitmap>();
        try {
            LoadYIMGFromMemory(*bitmap, BuiltInPathIcons[index].bytes, BuiltInPathIcons[index].size);
        } catch (const YException&) {
            return nullptr;  // the build made the data; a failure here leaves the row without icon
        }
        bitmap->density = 2;
        decoded[index] = std::move(bitmap);
    }
    return decoded[index].get();
}

YBitmap* GetFileIcon(const YString& name)
{
    return GetBuiltInPathIcon(FileKind(name));
}

YBitmap* GetPathIcon(const YString& path)
{
    try {
        const bool folder = YFile::FolderExists(path);
        if (folder && !YFile::IsRemovableOrNetworkDrive(path) && YFile::FolderExistsOnReadyDrive(path)) {
            const YString file = FindIconFile(path);
            if (!file.IsEmpty())
                return LoadDirectoryIcon(file);
        }
        return GetBuiltInPathIcon(folder ? FolderKind(path) : FileKind(path));
    } catch (const YException&) {
        // A path the system cannot take (a text that names no file) shows no icon.
        return nullptr;
    }
}

YBitmap* FolderEntryIcons::Icon(const YString& entryPath, Entry entry)
{
    try {
        if (entry == Entry::File)
            return GetBuiltInPathIcon(FileKind(entryPath));
        if (entry == Entry::SearchableFolder && !entryPath.IsEmpty()) {
            const YString own = OwnIconFile(entryPath);
            if (!own.IsEmpty())
                return LoadDirectoryIcon(own);
            const YString up = UpperFolder(entryPath);
            if (!known || up != parent) {
                parent = up;
                parentIcon = up.IsEmpty() ? YString() : FindIconFile(up);
                known = true;
            }
            if (!parentIcon.IsEmpty())
                return LoadDirectoryIcon(parentIcon);
        }
        return GetBuiltInPathIcon(FolderKind(entryPath));
    } catch (const YException&) {
        return nullptr;  // as GetPathIcon: a path the system cannot take shows no icon
    }
}

void ForgetDirectoryIcons()
{
    DirectoryIconCache().clear();
}
