// Single-step changes of YFile: folders, deletion, renaming.

#include "core/YFile.h"

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "core/Paths.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "platform/FileSystem.h"

namespace {

// Joins the finished message, one blank and the system's text for the errno value. The exception
// gets code 0, which the tests check together with an empty title.
[[noreturn]] void ThrowWithErrorText(const YString& message, int error)
{
    YString text = message;
    text.AppendChar(u' ');
    text.Append(GetSystemErrorText(error));
    throw YException(text, 0);
}

[[noreturn]] void ThrowPathError(const char* format, const YString& path, int error)
{
    ThrowWithErrorText(FormatText(YString::FromLiteral(format), path), error);
}

// Converts the path before the caller touches the disk. A path that has no byte form therefore
// fails with the caller's own message, followed by the text for the conversion error.
std::string SystemBytesOr(const char* format, const YString& path)
{
    std::string bytes;
    int error = 0;
    if (!PathToSystemBytes(path, bytes, error))
        ThrowPathError(format, path, error);
    return bytes;
}

const char* const CreatePathMessage = "Could not create path \"{0}\".";

}  // namespace

bool YFile::CreateFolder(const YString& path)
{
    if (FolderExists(path))
        return false;
    std::string bytes = SystemBytesOr(CreatePathMessage, path);
    int error = platform::CreateFolder(bytes);
    if (error == 0)
        return true;
    // EEXIST does not tell a folder from a file, so the folder test runs again. A file under that
    // name falls through to the throw.
    if (error == EEXIST && FolderExists(path))
        return false;  // another party made it meanwhile
    ThrowPathError(CreatePathMessage, path, error);
}

// Returns true when at least one folder on the way was made, and false when the whole path was
// there already.
bool YFile::CreatePath(const YString& path)
{
    if (FolderExists(path))
        return false;
    // Only '/' splits: each prefix up to a '/' is created in turn (a leading '/' gives the empty
    // prefix, which counts as an existing folder).
    bool created = false;
    int32_t n = path.Length();
    int32_t start = 0;
    // For "new/sub" the first slash is at 3, so Left(3) creates "new" and start becomes 4. No
    // slash follows, so end is 7, the whole path is created and start 8 ends the loop. For "a/"
    // start becomes 2, the length, so no empty last piece is tried.
    while (start < n) {
        int32_t slash = path.FindChar(u'/', start);
        int32_t end = slash < 0 ? n : slash;
        // The operator |= evaluates its right side even when created is already true; a
        // short-circuiting || would stop creating after the first new folder.
        created |= CreateFolder(path.Left(end));
        start = end + 1;
    }
    platform::FileStatus status;
    std::string bytes = SystemBytesOr(CreatePathMessage, path);
    int error = platform::GetFileStatus(bytes, status);
    if (error == 0 && status.isFolder)
        return created;
    // With error 0 the path exists but is no folder. ENOTDIR then stands in, since the text for 0
    // would describe success.
    ThrowPathError(CreatePathMessage, path, error != 0 ? error : ENOTDIR);
}

void YFile::Delete(const YString& path)
{
    const char* message = "Could not delete file \"{0}\".";
    std::string bytes = SystemBytesOr(message, path);
    if (int error = platform::DeleteFile(bytes); error != 0)
        ThrowPathError(message, path, error);
}

void YFile::Rename(const YString& oldPath, const YString& newPath, bool skipIfSame)
{
    // Only identical paths are the same file: names that differ in an accent or a letter's
    // case are different names on Linux.
    if (skipIfSame && oldPath == newPath)
        return;
    std::string oldBytes;
    std::string newBytes;
    int error = 0;
    // The rename runs after both conversions succeed. Their error codes and the rename's result
    // share one variable, so the single throw below serves the three failures.
    if (PathToSystemBytes(oldPath, oldBytes, error) && PathToSystemBytes(newPath, newBytes, error))
        error = platform::RenameNoReplace(oldBytes, newBytes);
    if (error != 0) {
        YFormatter formatter(YString("Could not rename file \"{0}\" to \"{1}\"."));
        formatter.Arg(oldPath).Arg(newPath);
        ThrowWithErrorText(formatter.Result(), error);
    }
}

void YFile::RemoveFolder(const YString& path)
{
    const char* message = "Could not remove directory \"{0}\".";
    std::string bytes = SystemBytesOr(message, path);
    if (int error = platform::RemoveFolder(bytes); error != 0)
        ThrowPathError(message, path, error);
}

void SleepMs(int32_t milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
