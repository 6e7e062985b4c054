// Signature, signer and version checks of a setup, and its launch from a private copy.

#include "app/catalog/InstallerSignature.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "core/Paths.h"
#include "core/ProcessorInfo.h"
#include "core/SpecialFolders.h"
#include "core/Upward.h"
#include "core/Utf8.h"
#include "core/YArray.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFormatter.h"
#include "platform/CodeSignature.h"
#include "platform/FileSystem.h"
#include "platform/SecureFiles.h"
#include "platform/Xattr.h"
#include "text/NumberText.h"

namespace {

// Far above any real manifest or signature; a larger file is refused, not read into memory.
constexpr size_t MaximumManifestBytes = 65536;
constexpr size_t MaximumSignatureBytes = 1048576;
constexpr int32_t OpenAttempts = 10;
constexpr int32_t OpenRetryMilliseconds = 200;

// Names are compared ignoring ASCII letter case only: folding accents as well would let a
// certificate for a differently spelt organisation pass.
bool EqualsIgnoringAsciiCase(const YString& a, const YString& b)
{
    if (a.Length() != b.Length())
        return false;
    for (int32_t i = 0; i < a.Length(); ++i) {
        char16_t x = a.CharAt(i), y = b.CharAt(i);
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}

YString NoValidSignature(const YString& shownPath, uint64_t code)
{
    return FormatText(YString("The installer {0} has no valid signature (error 0x{1})."), shownPath,
                      YString::FromInteger(static_cast<int64_t>(code), 16));
}

std::string_view TrimBytes(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    return text;
}

// The 32 bytes of a digest written as 64 hexadecimal digits; false for anything else.
bool ParseSha256(const YString& text, std::string& digest)
{
    digest.clear();
    if (text.Length() != 64)
        return false;
    for (int32_t i = 0; i < 64; i += 2) {
        const int32_t h = HexDigitValueOrMinusOne(text.CharAt(i));
        const int32_t l = HexDigitValueOrMinusOne(text.CharAt(i + 1));
        if (h < 0 || l < 0)
            return false;
        digest.push_back(static_cast<char>(h * 16 + l));
    }
    return true;
}

std::string SystemBytes(const YString& path, int& error)
{
    std::string bytes;
    error = 0;
    if (!PathToSystemBytes(path, bytes, error))
        bytes.clear();
    return bytes;
}

// The signature and signer test of the file at path, reported under shownPath (a launch checks
// a private copy but names the setup the user knows).
YString VerifyInstaller(const YString& path, const YString& shownPath, int fd, const InstallerCheckSettings& settings,
                        VerifiedManifest* verified)
{
    if (verified) {
        verified->verified = false;
        verified->bytes.clear();
    }
    int error = 0;
    const std::string file = SystemBytes(path, error);
    if (error != 0)
        return NoValidSignature(shownPath, static_cast<uint64_t>(error));
    std::string anchors;
    if (!settings.TrustAnchorFile.IsEmpty()) {
        anchors = SystemBytes(settings.TrustAnchorFile, error);
        if (error != 0)
            return NoValidSignature(shownPath, static_cast<uint64_t>(error));
    }

    std::string manifest, signature;
    error = platform::ReadSmallFile(file + ".manifest", MaximumManifestBytes, false, manifest);
    if (error == 0)
        error = platform::ReadSmallFile(file + ".sig", MaximumSignatureBytes, false, signature);
    if (error != 0)
        return NoValidSignature(shownPath, static_cast<uint64_t>(error));

    const platform::SignatureCheck check = platform::VerifyDetachedSignature(manifest, signature, anchors);
    if (check.error != 0)
        return NoValidSignature(shownPath, check.error);

    std::string actual, expected;
    error = fd >= 0 ? platform::Sha256OfDescriptor(fd, actual) : platform::Sha256OfFile(file, actual);
    if (error != 0)
        return NoValidSignature(shownPath, static_cast<uint64_t>(error));
    if (!ParseSha256(GetVersionResourceString(manifest, YString("SHA256")), expected) || expected != actual)
        return NoValidSignature(shownPath, 0);

    const YString organization = DecodeUTF8(check.organization);
    const YString country = DecodeUTF8(check.country);
    if (!EqualsIgnoringAsciiCase(organization, settings.ExpectedSignerOrganization) ||
        !EqualsIgnoringAsciiCase(country, settings.ExpectedSignerCountry))
        return FormatText(YString("The installer {0} is signed by \"{1}, {2}\", not by {3}, {4}."), shownPath,
                          organization, country, settings.ExpectedSignerOrganization, settings.ExpectedSignerCountry);
    if (verified) {
        verified->verified = true;
        verified->bytes = std::move(manifest);
    }
    return YString();
}

YString CheckVersion(const YString& path, const YString& shownPath, const YString& expectedVersion,
                     const InstallerCheckSettings& settings, const VerifiedManifest* verified)
{
    VerifiedManifest own;
    if (verified == nullptr) {
        VerifyInstaller(path, shownPath, -1, settings, &own);
        verified = &own;
    }
    static const std::string noBlock;
    const std::string& block = verified->verified ? verified->bytes : noBlock;
    const YString productName = GetVersionResourceString(block, YString("ProductName"));
    const YString description = GetVersionResourceString(block, YString("FileDescription"));
    const YString version = GetVersionResourceString(block, YString("ProductVersion"));
    if (EqualsIgnoringAsciiCase(productName, settings.EditionProductName) &&
        EqualsIgnoringAsciiCase(description, settings.EditionProductName + YString(" Setup")) &&
        EqualsIgnoringAsciiCase(version, expectedVersion))
        return YString();
    return FormatText(YString("The installer {0} is \"{1}\" version {2}, not the {3} Setup version {4}."), shownPath,
                      description, version, settings.EditionProductName, expectedVersion);
}

YString SettingText(const char* variable, const YString& fallback)
{
    const char* value = std::getenv(variable);
    return value && *value ? DecodeUTF8(std::string_view(value)) : fallback;
}

// Closes a descriptor on every path out of the launch.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }
    void Close()
    {
        if (fd >= 0)
            platform::CloseFile(fd);
        fd = -1;
    }
};

// Removes the private folder unless the setup in it was started.
struct PrivateFolder {
    YString path;
    bool keep = false;
    PrivateFolder() = default;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder()
    {
        if (keep || path.IsEmpty())
            return;
        try {
            YFile::DeleteFolderTree(path);
        } catch (const YException& e) {
            WriteToLog(e.message);
        }
    }
};

[[noreturn]] void ThrowCannotCopy(const YString& source, int error)
{
    YString message = FormatText(YString("Cannot copy the installer {0}."), source);
    message.AppendChar(u' ');
    message.Append(GetSystemErrorText(error));
    throw YException(message, 0);
}

// Copies a companion file (manifest, signature) into the private folder; a missing one is left
// out, so that the check of the copy reports it as it would for the setup itself.
void CopyCompanion(const std::string& source, const std::string& target, const YString& shownPath)
{
    int fd = -1;
    int error = platform::OpenRegularFileNoFollow(source, fd);
    if (error == ENOENT)
        return;
    if (error != 0)
        ThrowCannotCopy(shownPath, error);
    error = platform::CopyDescriptorToNewFile(fd, target, 0700);
    platform::CloseFile(fd);
    if (error != 0)
        ThrowCannotCopy(shownPath, error);
}

}  // namespace

InstallerCheckSettings ReadInstallerCheckSettings(const YString& editionProductName)
{
    InstallerCheckSettings settings;
    settings.EditionProductName = editionProductName;
    settings.ExpectedSignerOrganization = SettingText("QUARRIO_SIGNER_ORGANIZATION", YString("Yostrel"));
    settings.ExpectedSignerCountry = SettingText("QUARRIO_SIGNER_COUNTRY", YString("XX"));
    const char* anchors = std::getenv("QUARRIO_SETUP_CA_FILE");
    if (anchors && *anchors)
        settings.TrustAnchorFile = PathFromSystemBytes(anchors);
    return settings;
}

YString GetVersionResourceString(const std::string& block, const YString& key)
{
    const std::string wanted = EncodeUTF8ToStdString(key);
    std::string_view rest(block);
    if (rest.substr(0, 3) == "\xEF\xBB\xBF")
        rest.remove_prefix(3);
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        size_t equals = line.find('=');
        if (equals == std::string_view::npos || TrimBytes(line.substr(0, equals)) != wanted)
            continue;
        YString value = DecodeUTF8(line.substr(equals + 1));
        value.Trim();
        return value;
    }
    return YString();
}

YString VerifyInstallerFile(const YString& path, int fd, const InstallerCheckSettings& settings,
                            VerifiedManifest* verified)
{
    return VerifyInstaller(path, path, fd, settings, verified);
}

YString CheckInstallerVersionResource(const YString& path, const YString& expectedVersion,
                                      const InstallerCheckSettings& settings, const VerifiedManifest* verified)
{
    return CheckVersion(path, path, expectedVersion, settings, verified);
}

YString VerifySelfUpdateInstaller(const YString& path, const YString& expectedVersion,
                                  const InstallerCheckSettings& settings)
{
    try {
        VerifiedManifest manifest;
        YString error = VerifyInstallerFile(path, -1, settings, &manifest);
        if (error.IsEmpty())
            error = CheckInstallerVersionResource(path, expectedVersion, settings, &manifest);
        return error;
    } catch (const YException& e) {
        return e.message;
    }
}

YString LaunchSelfUpdateInstaller(const YString& path, const YString& expectedVersion,
                                  const InstallerLaunchOptions& options)
{
    int error = 0;
    const std::string file = SystemBytes(path, error);

    // The zone mark of a downloaded file only matters where the system emulates ARM.
    bool (*isArm)() = options.IsArmMachine ? options.IsArmMachine : &QueryNativeMachine;
    if (error == 0 && isArm())
        RemoveFileStream(file, "Zone.Identifier");

    // No application-control policy exists here to report.
    WriteToLog(YString("Smart App Control policy state: -1"));

    // The setup is opened once, without following a link, and copied from that descriptor into a
    // folder only this user can reach; the copy is what is checked and started, so nobody can
    // change the bytes between the check and the start.
    Descriptor source;
    for (int32_t attempt = 0; attempt < OpenAttempts && error == 0; ++attempt) {
        if (attempt > 0) {
            if (options.Wait)
                options.Wait(OpenRetryMilliseconds);
            else
                SleepMs(OpenRetryMilliseconds);
        }
        if (platform::OpenRegularFileNoFollow(file, source.fd) == 0)
            break;
    }
    if (source.fd < 0)
        throw YException(YString("Cannot open the installer ") + path + YString("."), 0);

    YString temporary =
        options.TemporaryFolder.IsEmpty() ? GetSpecialFolder(SpecialFolderTemp) : options.TemporaryFolder;
    temporary = NormalizePath(temporary);
    const std::string temporaryBytes = SystemBytes(temporary, error);
    std::string folderBytes;
    if (error == 0)
        error = platform::MakePrivateFolder(temporaryBytes, "quarrio-setup-", folderBytes);
    if (error != 0)
        ThrowCannotCopy(path, error);
    PrivateFolder folder;
    folder.path = PathFromSystemBytes(folderBytes);

    const YString name = GetFileNamePart(path);
    const YString copy = JoinPath(folder.path, name);
    const std::string copyBytes = SystemBytes(copy, error);
    if (error == 0)
        error = platform::CopyDescriptorToNewFile(source.fd, copyBytes, 0700);
    if (error != 0)
        ThrowCannotCopy(path, error);
    CopyCompanion(file + ".manifest", copyBytes + ".manifest", path);
    CopyCompanion(file + ".sig", copyBytes + ".sig", path);
    source.Close();

    Descriptor copied;
    error = platform::OpenRegularFileNoFollow(copyBytes, copied.fd);
    if (error != 0)
        ThrowCannotCopy(path, error);
    VerifiedManifest manifest;
    YString refusal = VerifyInstaller(copy, path, copied.fd, options.Checks, &manifest);
    if (refusal.IsEmpty())
        refusal = CheckVersion(copy, path, expectedVersion, options.Checks, &manifest);
    if (!refusal.IsEmpty())
        throw YException(refusal, 0);

    WriteToLog(YString("Launching new Quarrio setup for update."));
    YStringArray arguments;
    arguments.Add(YString("/silent"));
    arguments.Add(YString("/run"));
    // The copy is a program of mode 0700, so Execute starts it directly and never hands it to
    // the desktop's opener.
    YFile::Execute(copy, &arguments, folder.path, false);
    folder.keep = true;
    copied.Close();
    WriteToLog(YString("Launched new Quarrio setup for update."));
    return copy;
}
