// Drum content packs and what both content installers share: the factory path, the test of a
// pack against its check file, the link check below a target and the installation log.

#include <cerrno>
#include <memory>
#include <string>

#include "app/engine/ContentPacks.h"
#include "core/DecimalReader.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "io/ExtractPack.h"
#include "io/ProgressControls.h"
#include "io/YMd5.h"
#include "io/YResourceLibrary.h"
#include "platform/FileSystem.h"
#include "platform/PathLinks.h"
#include "text/YElement.h"

namespace {

const YKey PathKey("path");
// Read size of the digest loop in bytes, 1 MiB. It is also the amount the progress moves after
// each full block.
constexpr int64_t HashBlockSize = 1048576;

YString UserDataFile(const YString& name)
{
    return JoinPath(NormalizePath(GetSpecialFolder(SpecialFolderUserData)), name);
}

YString FactoryConfigPath()
{
    return UserDataFile(YString("YKestrumConfig.xml"));
}

// Looks at the first character only, after the empty test that makes path[0] valid. "/d/Drums" and
// "\d" pass; "rel/dir" and an empty path do not.
bool IsAbsoluteFolder(const YString& path)
{
    return !path.IsEmpty() && (path[0] == u'/' || path[0] == u'\\');
}

// Turns a path into the byte string the platform calls take. A path that cannot be converted
// raises the same message and code 257 as a file that cannot be opened.
std::string SystemBytes(const YString& path)
{
    std::string bytes;
    int error = 0;
    if (!PathToSystemBytes(path, bytes, error))
        ThrowException(
            FormatText(YString("File \"{0}\" could not be opened. Make sure that it exists.\nError: \"{1}\"."), path,
                       GetSystemErrorText(error)),
            257);
    return bytes;
}

// The pack file, open for the test and the extraction alike, so that the file tested is the file
// extracted.
class PackDescriptor {
public:
    // When the open fails the constructor throws, so the destructor does not run and there is no
    // descriptor to close.
    explicit PackDescriptor(const YString& path)
    {
        int error = platform::OpenFile(SystemBytes(path), platform::OpenRead, fd);
        if (error != 0)
            ThrowException(
                FormatText(YString("File \"{0}\" could not be opened. Make sure that it exists.\nError: \"{1}\"."),
                           path, GetSystemErrorText(error)),
                257);
    }
    ~PackDescriptor()
    {
        if (fd >= 0)
            platform::CloseFile(fd);
    }
    // A copy would close the same descriptor number a second time, by when it may belong to
    // another open file.
    PackDescriptor(const PackDescriptor&) = delete;
    PackDescriptor& operator=(const PackDescriptor&) = delete;

    int fd = -1;
};

// Writes two digits per byte, high half first: the byte 0x0A becomes "0A", so 16 bytes always give
// 32 characters.
YString UpperHex(const uint8_t* bytes, int32_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::u16string text;
    for (int32_t i = 0; i < count; ++i) {
        text += char16_t(digits[bytes[i] >> 4]);
        text += char16_t(digits[bytes[i] & 15]);
    }
    return YString(std::u16string_view(text));
}

// Starts a new step on whichever controls the display has. Each is asked for separately, so a
// display with only a label gets the caption and no stage or bar call.
void SetPackStage(ProgressControls* display, const YString& caption, double maximum)
{
    if (!display)
        return;
    if (display->HasLabel())
        display->SetTimedCaption(caption, true);
    if (display->HasWindow())
        display->SetStage(caption, 0, maximum, 0, 0, true);
    if (display->HasBar()) {
        display->SetBarRange(0, maximum);
        display->SetBarValue(0, true);
    }
}

// Steps of the test: the check file's digest and size against the pack read through fd.
void TestPack(ProgressControls* display, const YString& path, const YString& checkPath, int fd)
{
    YFileStream check(checkPath, YFileStream::OpenRead);
    // Both lines must be present: a check file with only a digest throws here, before anything of
    // the pack is read.
    const YString expectedDigest = YStream::ReadLineOrThrow(check, false);
    // Digits are read up to the first other character: "12abc" gives 12 and "no digits" gives 0. A
    // damaged line therefore shows up as a size mismatch below.
    const int64_t expectedSize = ReadDecimalInteger(YStream::ReadLineOrThrow(check, false));

    SetPackStage(display, FormatText(YString("Testing pack {0}"), GetFileNamePart(path)),
                 static_cast<double>(expectedSize - 1));

    // The size is compared first because it costs one call, while the digest has to read the whole
    // pack.
    int64_t size = 0;
    int error = platform::GetDescriptorSize(fd, size);
    if (error != 0)
        ThrowException(FormatText(YString("Could not read the pack \"{0}\": {1}"), path, GetSystemErrorText(error)));
    if (size != expectedSize)
        ThrowException(FormatText(YString("YKestrum pack is corrupt, size should be {0} but is {1}."),
                                  YString::FromInteger(expectedSize), YString::FromInteger(size)));

    std::unique_ptr<uint8_t[]> buffer(new uint8_t[HashBlockSize]);
    YMD5Stream md5(0);
    int64_t offset = 0;
    // Each read names its own offset. A pack of 2500000 bytes takes three reads, of 1048576,
    // 1048576 and 402848 bytes, and the short third one ends the loop.
    while (true) {
        int64_t got = 0;
        error = platform::ReadAt(fd, buffer.get(), HashBlockSize, offset, got);
        if (error != 0)
            ThrowException(
                FormatText(YString("Could not read the pack \"{0}\": {1}"), path, GetSystemErrorText(error)));
        if (got <= 0)
            break;
        md5.Write(buffer.get(), got);
        offset += got;
        // A block that is not full counts as the end of the file, so it is hashed but does not
        // move the progress.
        if (got < HashBlockSize)
            break;
        if (display && display->HasWindow())
            display->AddStageValue(static_cast<double>(HashBlockSize), 0, false);
        if (display && display->HasBar())
            display->AddBarValue(static_cast<double>(HashBlockSize), false);
    }
    // The digest can be fetched only after the stream has been finished, since MD5 adds its
    // padding and the length at the end.
    md5.Finish();
    uint8_t digest[YMD5Stream::DigestSize];
    md5.GetDigest(digest);
    const YString computed = UpperHex(digest, YMD5Stream::DigestSize);
    // Case is ignored because the computed digest is in capitals while check files often hold
    // small letters.
    if (expectedDigest.CompareNoCase(computed) != 0)
        ThrowException(FormatText(YString("YKestrum pack is corrupt, MD5 does not match, should be {0} but is {1}."),
                                  expectedDigest, computed));
}

}  // namespace

// --- factory path ---------------------------------------------------------------------------------

YString GetDefaultYKestrumFactoryPath(bool elevated)
{
    // On Windows this is a folder at the root of the program-files drive, which every user may
    // create; the Linux root folder is not writable, so the fallback moves into a writable place.
    if (elevated)
        return JoinPath(NormalizePath(GetSpecialFolder(SpecialFolderProgramFiles)), YString("YKestrum"));
    return JoinPath(NormalizePath(GetSpecialFolder(SpecialFolderUser)), YString("YKestrum"));
}

YString GetYKestrumFactoryPath()
{
    // A missing file, a file that cannot be parsed and a missing attribute all arrive as a
    // YException in the one handler. An attribute that is present but empty does not throw and is
    // returned as "".
    try {
        YElement tree;
        tree.LoadFile(FactoryConfigPath());
        YString path = tree.GetRequiredAttribute(YKey("Path")).ToText();
        // A relative path is not made absolute against the working folder: the installer refuses it.
        return IsAbsoluteFolder(path) ? NormalizePath(path) : path;
    } catch (const YException&) {
        return GetDefaultYKestrumFactoryPath(platform::IsEffectiveRoot());
    }
}

// Loads, changes and saves the whole tree, which is how the other attributes and children survive.
void SetYKestrumFactoryPath(const YString& folder)
{
    const YString file = FactoryConfigPath();
    YElement tree;
    try {
        tree.LoadFile(file);
    } catch (const YException&) {
        // Drops whatever a failed load left behind, so the save starts from an empty tree and
        // replaces an unreadable file.
        tree.Clear();
    }
    tree.name = YString("YKestrumConfig");
    tree.SetAttribute(YKey("Path"), YVariant(NormalizePath(folder)));
    // On a first run the folder may not exist yet, so it has to be created before the save.
    YFile::CreatePath(GetFolderPart(file));
    tree.SaveXMLFile(file);
}

// --- shared -----------------------------------------------------------------------------------------

void CheckPackDestinations(const YString& targetFolder, YElement& root)
{
    // The names are checked before any of them is joined to the target and looked up on disk.
    ValidateLibraryPaths(root);
    const std::string target = SystemBytes(targetFolder);
    for (YElement* child = root.firstChild; child; child = child->nextSibling) {
        if (!child->IsNamed(YString("dir")) && !child->IsNamed(YString("file")))
            continue;
        YString relative = child->GetRequiredAttribute(PathKey).ToText();
        // On Linux a backslash is an ordinary character in a file name. Without the change "Sub\f"
        // would be looked up as one component and a link named "Sub" would go unnoticed.
        if (relative.FindChar(u'\\') >= 0)
            relative.ReplaceChar(u'\\', u'/');
        size_t components = 0;
        // Only ELOOP, the result for a link, refuses the pack; other results let the loop go on to
        // the next entry.
        if (platform::FindLinkBelow(target, SystemBytes(relative), components) == ELOOP)
            ThrowException(YString("The destination ") + JoinPath(targetFolder, relative) +
                           YString(" passes through a symbolic link, nothing was written."));
    }
}

void SaveInstallationLog(const YElement& log, const YString& packPath)
{
    try {
        YString folder;
        GetInstallLogFolder(folder);
        // The log is named after the pack file, "/dl/Kit.ykestrumpack" giving
        // "Kit.ykestrumpack.xml". Installing a pack of the same file name again overwrites the
        // earlier log.
        log.SaveXMLFile(JoinPath(folder, GetFileNamePart(packPath) + YString(".xml")));
    } catch (const YException&) {
        // The content is installed; only its later uninstallation loses its list.
    } catch (...) {
        ReportSystemException(YString("Save installation log"));
    }
}

// --- drum packs -------------------------------------------------------------------------------------

void InstallYKestrumPack(ProgressControls* display, const YString& path, const YString& name)
{
    try {
        // Declared before the library, so it is destroyed after it: the descriptor stays open for
        // as long as the library lives, also when an exception leaves the block.
        PackDescriptor pack(path);
        const YString checkPath = path + YString(".md5");
        if (YFile::Exists(checkPath))
            TestPack(display, path, checkPath, pack.fd);

        SetPackStage(display, FormatText(YString("Installing pack {0}"), GetFileNamePart(path)), 1);
        // The path is read from the configuration at each installation, so a folder stored since
        // the last one takes effect.
        const YString target = GetYKestrumFactoryPath();
        if (!IsAbsoluteFolder(target))
            ThrowException(YString("Please specify the YKestrum factory path first. Even if you are not using "
                                   "YKestrum, some of our plugins still require its resources."));

        YResourceLibrary library;
        library.OpenDescriptor(pack.fd, path);
        // Has to come before ExtractPack: all entries are checked while nothing has been written,
        // so a link at the last entry still stops the first.
        CheckPackDestinations(target, library);

        YElement log(YString("Installation"));
        log.SetAttribute(YKey("type"), YVariant(YString("YKestrum")));
        log.SetAttribute(YKey("name"), YVariant(name));
        // The section belongs to the log and is filled by the extraction. The log is therefore
        // saved afterwards, and an extraction that throws leaves none.
        YElement* section = log.GetOrAddSubItem(YString("YKestrum"));
        ExtractPack(library, target, display, nullptr, section, 0);
        SaveInstallationLog(log, path);
        library.Close();
    } catch (const YException& e) {
        // The code of the original exception is not kept: a pack that cannot be opened raises 257
        // inside and leaves here as 0. Exceptions of other types pass through unwrapped.
        throw YException(FormatText(YString("Error installing pack '{0}'.\n\n{1}"), path, e.message), 0);
    }
}
