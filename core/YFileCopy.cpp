// Copying files and folders, deleting trees and writing files that are never left half-written.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/PathCodec.h"
#include "core/Paths.h"
#include "core/YArray.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "core/YStream.h"
#include "platform/FileSystem.h"

namespace {

constexpr int64_t CopyBlock = 65536;

// "<message>" formatted with the path, one blank, then the system's error text.
[[noreturn]] void ThrowPathError(const char* format, const YString& path, int error)
{
    YString message = FormatText(YString::FromLiteral(format), path);
    message.AppendChar(u' ');
    message.Append(GetSystemErrorText(error));
    throw YException(message, ErrorCodeGeneral);
}

[[noreturn]] void ThrowPathError2(const char* format, const YString& path1, const YString& path2, int error)
{
    YString message = FormatText(YString::FromLiteral(format), path1, path2);
    message.AppendChar(u' ');
    message.Append(GetSystemErrorText(error));
    throw YException(message, ErrorCodeGeneral);
}

std::string SystemPathOrThrow(const char* format, const YString& path)
{
    std::string bytes;
    int error = 0;
    if (!PathToSystemBytes(path, bytes, error))
        ThrowPathError(format, path, error);
    return bytes;
}

void DeleteQuietly(const std::string& bytes)
{
    platform::DeleteFile(bytes);
}

// Reads the source from its position in pieces of up to 64 KB and writes them to the target;
// stops at a read that gives nothing or after a short piece.
void CopyPieces(YStream& source, YStream& target)
{
    static_assert(CopyBlock == 65536);
    char buffer[CopyBlock];
    for (;;) {
        const int64_t got = source.Read(buffer, CopyBlock);
        if (got <= 0)
            break;
        target.Write(buffer, got);
        if (got != CopyBlock)
            break;
    }
}

// True when `inner` is `outer` or lies below it (components compare exactly).
bool IsSameOrBelow(const YString& inner, const YString& outer)
{
    if (!inner.StartsWith(outer))
        return false;
    if (inner.Length() == outer.Length())
        return true;
    return outer.CharAt(outer.Length() - 1) == u'/' || inner.CharAt(outer.Length()) == u'/';
}

}  // namespace

void YFile::DeleteFolderTree(const YString& path)
{
    if (path.IsEmpty())
        return;
    const std::string bytes = SystemPathOrThrow("Could not delete file \"{0}\".", path);
    std::string failed;
    bool failedIsFolder = false;
    const int error = platform::DeleteTree(bytes, failed, failedIsFolder);
    if (error == 0)
        return;
    const YString failedPath = failed.empty() ? path : PathFromSystem(failed);
    if (failedIsFolder)
        ThrowPathError("Could not remove directory \"{0}\".", failedPath, error);
    ThrowPathError("Could not delete file \"{0}\".", failedPath, error);
}

void YFile::CopyOneFile(const YString& source, const YString& target)
{
    YFileStream in(source, YFileStream::OpenRead);
    YFileStream out(target, YFileStream::OpenCreate);
    try {
        CopyPieces(in, out);
        // A write error the system reports only at the close must not pass as success.
        out.CloseChecked();
    } catch (...) {
        out.Close();
        std::string bytes;
        int ignored = 0;
        if (PathToSystemBytes(target, bytes, ignored))
            DeleteQuietly(bytes);
        throw;
    }
    in.Close();
}

void YFile::Copy(const YString& source, const YString& target)
{
    std::string sourceBytes;
    int error = 0;
    platform::FileStatus status;
    if (PathToSystemBytes(source, sourceBytes, error) && platform::GetFileStatus(sourceBytes, status) == 0 &&
        status.isLink && !status.isRegular) {
        // A link to a folder is copied as a link: entering it could leave the tree or loop.
        // A dangling link has no content to copy and is recreated as well.
        std::string linkTarget;
        error = platform::ReadLink(sourceBytes, linkTarget);
        if (error != 0)
            ThrowPathError("Could not read link \"{0}\".", source, error);
        const std::string targetBytes = SystemPathOrThrow("Could not create path \"{0}\".", target);
        platform::FileStatus existing;
        if (platform::GetFileStatus(targetBytes, existing) == 0 && !(existing.isFolder && !existing.isLink))
            DeleteQuietly(targetBytes);
        error = platform::CreateSymLink(linkTarget, targetBytes);
        if (error != 0)
            ThrowPathError("Could not create path \"{0}\".", target, error);
        return;
    }
    if (!FolderExists(source)) {
        CopyOneFile(source, target);
        return;
    }
    // A folder copied into itself would never end.
    const YString from = NormalizePath(source);
    const YString to = NormalizePath(target);
    if (IsSameOrBelow(to, from))
        ThrowPathError2("Could not copy folder \"{0}\" into \"{1}\".", source, target, EINVAL);
    CreatePath(target);
    YStringArray entries;
    GetFileList({.folders = true, .files = true}, source, source, entries);
    for (const YString& entry : entries)
        Copy(JoinPath(source, entry), JoinPath(target, entry));
}

void YFile::CopyToFolder(const YString& file, const YString& folder)
{
    CopyOneFile(file, JoinPath(folder, GetFileNamePart(file)));
}

void SafeWriteFile(const YString& path, YStream& source)
{
    YString temporary = path;
    temporary.Append(YString(".~tmp"));
    const std::string pathBytes = SystemPathOrThrow("Could not rename file \"{0}\".", path);
    const std::string temporaryBytes = SystemPathOrThrow("Could not delete file \"{0}\".", temporary);
    {
        YFileStream out;
        try {
            out.Open(temporary, YFileStream::OpenCreate);
            CopyPieces(source, out);
            out.Sync();
            out.CloseChecked();
        } catch (...) {
            // The old file stays as it was; no half-written temporary file is left behind.
            out.Close();
            DeleteQuietly(temporaryBytes);
            throw;
        }
    }
    // rename(2) replaces the old file in one step: at every moment either the old or the new
    // content is complete at the path.
    const int error = platform::RenameReplace(temporaryBytes, pathBytes);
    if (error != 0) {
        DeleteQuietly(temporaryBytes);
        ThrowPathError2("Could not rename file \"{0}\" to \"{1}\".", temporary, path, error);
    }
    // Makes the rename itself durable. The new content is in place already, so a failure here
    // has nothing left to undo.
    std::string folder;
    int ignored = 0;
    PathToSystemBytes(GetFolderPart(path), folder, ignored);
    platform::SyncFolder(folder);
}

bool RegularFileHolds(const YString& path, YStream& content)
{
    std::string bytes;
    int error = 0;
    platform::FileStatus status;
    if (!PathToSystemBytes(path, bytes, error) || platform::GetFileStatus(bytes, status) != 0 || status.isLink ||
        !status.isRegular)
        return false;
    const int64_t start = content.GetPosition();
    if (status.size != content.GetSize() - start)
        return false;
    int fd = -1;
    if (platform::OpenFile(bytes, platform::OpenRead | platform::OpenNoFollow, fd) != 0)
        return false;
    constexpr int64_t Piece = 16384;
    char onDisk[Piece];
    char expected[Piece];
    bool same = true;
    for (int64_t offset = 0; same && offset < status.size; offset += Piece) {
        const int64_t piece = std::min<int64_t>(Piece, status.size - offset);
        int64_t count = 0;
        same = platform::ReadAt(fd, onDisk, piece, offset, count) == 0 && count == piece &&
               content.Read(expected, piece) == piece && std::memcmp(onDisk, expected, static_cast<size_t>(piece)) == 0;
    }
    // A file that grew since the status was taken holds more than the stream.
    int64_t size = -1;
    same = same && platform::GetDescriptorSize(fd, size) == 0 && size == status.size;
    platform::CloseFile(fd);
    content.Seek(start, YStream::FromStart);
    return same;
}

bool SafeWriteFileIfChanged(const YString& path, YStream& source)
{
    if (RegularFileHolds(path, source))
        return false;
    SafeWriteFile(path, source);
    return true;
}

void WriteStreamToFile(const YString& path, YStream& source)
{
    const YString folder = GetFolderPart(path);
    if (!folder.IsEmpty())
        YFile::CreatePath(folder);
    source.Seek(0, YStream::FromStart);
    // Trusted copies of server lists are written this way: a crash or a full disk must leave
    // the old copy, never a truncated one.
    SafeWriteFileIfChanged(path, source);
}
