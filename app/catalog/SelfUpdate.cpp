#include "app/catalog/SelfUpdate.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/catalog/DownloadFile.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/catalog/QuarriosView.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "core/YLock.h"
#include "core/YStream.h"
#include "io/ProgressControls.h"
#include "text/NumberText.h"
#include "text/YElement.h"

namespace {

const YString ManifestSuffix(".manifest");
const YString SignatureSuffix(".sig");

// The three files of a setup as downloaded: the setup and the two files of its signature.
struct SetupDownload {
    YMemoryStream setup;
    YMemoryStream manifest;
    YMemoryStream signature;
};

// Writes a downloaded file as a new file at the path (an older file or link of that name is
// removed first).
void WriteNewFile(const YString& path, YStream& source)
{
    source.Seek(0, YStream::FromStart);
    YFileStream out(path, YFileStream::OpenCreate);
    CopyStream(source, out, INT64_MAX);
    out.CloseChecked();
}

// The setup and its companions beside it.
void WriteSetupFiles(const YString& path, SetupDownload& files)
{
    WriteNewFile(path, files.setup);
    WriteNewFile(path + ManifestSuffix, files.manifest);
    WriteNewFile(path + SignatureSuffix, files.signature);
}

void DeleteQuietly(const YString& path)
{
    try {
        if (YFile::Exists(path))
            YFile::Delete(path);
    } catch (const YException&) {
        // A rejected setup that cannot be removed is never started: upToDate stays true.
    }
}

YString GetCacheHome(const SelfUpdateOptions& options)
{
    if (!options.cacheFolder.IsEmpty())
        return options.cacheFolder;
    const DesktopUser user = GetSpecialFolderTable().GetDesktopUser();
    // Root working for a desktop user keeps that user's folders; its own variable is root's.
    if (!user.actingForOther) {
        const char* value = std::getenv("XDG_CACHE_HOME");
        if (value != nullptr && value[0] == '/')
            return PathFromSystemBytes(std::string(value));
    }
    if (user.home.empty() || user.home[0] != '/')
        throw YException(YString("No folder for the downloaded installer: the home folder is not known."), 0);
    return JoinPath(PathFromSystemBytes(user.home), YString(".cache"));
}

YString ManualDownloadText()
{
    return YString("\nPlease download and install Quarrio manually from:") + BrandWebSiteUrl + YString("/downloads");
}

}  // namespace

void ParseVersionList(QuarriosCatalog& manager, YString& version, YString& setupName)
{
    const YString listName = EditionFileStem + YString("_installers");
    for (YElement* list = manager.VersionListTree.firstChild; list != nullptr; list = list->nextSibling) {
        if (!list->IsNamed(listName))
            continue;
        const YString name = list->GetRequiredAttribute(YKey("name")).ToText();
        if (!name.EqualsNoCase(YString("AVAILABLE_VERSIONS_PC")))
            continue;
        YElement* newest = list->lastChild;
        if (newest == nullptr || !newest->IsNamed(EditionFileStem))
            continue;
        const YString foundVersion = newest->GetRequiredAttribute(YKey("version")).ToText();
        const YString foundSetup = newest->GetRequiredAttribute(YKey("setupname")).ToText();
        // Both become parts of a server path and of a local file name.
        if (!IsBareFileName(foundSetup) || !IsBareFileName(foundVersion))
            throw YException(YString("Invalid Quarrio setup name or version in QUARRIODATABASE: ") + foundSetup +
                                 YString(", ") + foundVersion,
                             0);
        version = foundVersion;
        setupName = foundSetup;
        return;
    }
    WriteToLog(YString("No corresponding Quarrio version found in QUARRIODATABASE! XML is corrupted. "));
    throw YException(YString("No corresponding Quarrio version found in QUARRIODATABASE! XML is corrupted."), 0);
}

bool IsValidInstallerData(YStream& stream, const YString& setupName)
{
    stream.Seek(0, YStream::FromStart);
    char head[2] = {0, 0};
    int64_t got = 0;
    while (got < 2) {
        const int64_t n = stream.Read(head + got, 2 - got);
        if (n <= 0)
            break;
        got += n;
    }
    stream.Seek(0, YStream::FromStart);
    if (got < 2)
        return false;
    const YString extension = GetFileExtension(setupName);
    if (extension.EqualsNoCase(YString("exe")))
        return head[0] == 'M' && head[1] == 'Z';
    if (extension.EqualsNoCase(YString("zip")))
        return head[0] == 'P' && head[1] == 'K';
    return true;
}

bool SniffDownloadedContent(YStream& stream)
{
    stream.Seek(0, YStream::FromStart);
    if (stream.GetSize() <= 4)
        return false;
    char bytes[63];
    int64_t got = 0;
    while (got < static_cast<int64_t>(sizeof(bytes))) {
        const int64_t n = stream.Read(bytes + got, static_cast<int64_t>(sizeof(bytes)) - got);
        if (n <= 0)
            break;
        got += n;
    }
    stream.Seek(0, YStream::FromStart);
    if (got <= 0)
        return false;
    int64_t start = 0;
    if (got >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF && static_cast<unsigned char>(bytes[1]) == 0xBB &&
        static_cast<unsigned char>(bytes[2]) == 0xBF)
        start = 3;
    while (start < got && (bytes[start] == '\t' || bytes[start] == '\n' || bytes[start] == '\r' || bytes[start] == ' '))
        ++start;
    std::string text(bytes + start, bytes + got);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (text.find("<!doctype") != std::string::npos || text.find("<html") != std::string::npos)
        return false;
    return !text.empty() && text[0] == '<';
}

SelfUpdateOptions GetDefaultSelfUpdateOptions()
{
    SelfUpdateOptions options;
    options.checks = ReadInstallerCheckSettings(EditionProductName);
    return options;
}

void CheckSelfUpdate(QuarriosCatalog& manager)
{
    CheckSelfUpdate(manager, GetDefaultSelfUpdateOptions());
}

namespace {

// The version list from the web server into VersionListTree, NewestManagerVersion and upToDate;
// returns the setup's name (empty when the list was not had). A list that cannot be downloaded
// is reported and leaves upToDate as it was; a corrupt one is reported and sets it.
YString ReadVersionList(QuarriosCatalog& manager, QuarriosView& view)
{
    YMemoryStream list;
    YString error;
    DownloadFile(error, YString("/downloads/") + EditionFileStem + YString("/") + ManagerVersionListName, list, false,
                 nullptr);
    YString setupName;
    if (!error.IsEmpty()) {
        const YString text("Could not download Quarrio version list - QUARRIODATABASE.xml.\nPlease check your internet "
                           "connection.\n\n");
        view.ShowErrorBox(text + error, YString());
        WriteToLog(text);
        return setupName;
    }
    try {
        list.Seek(0, YStream::FromStart);
        manager.VersionListTree.LoadXML(list);
        YString version;
        ParseVersionList(manager, version, setupName);
        manager.NewestManagerVersion = version;
        manager.upToDate = !IsNewerVersion(version, ApplicationVersionText);
    } catch (const YException& e) {
        WriteToLog(YString("Downloaded list of available Quarrio versions is corrupt, self update will not work. "
                           "Error: ") +
                   e.message);
        view.ShowErrorBox(YString("Downloaded list of available Quarrio versions is corrupt, self update will not "
                                  "work. It is recommended to reinstall this app and send this message to our "
                                  "support. Error: ") +
                              e.message,
                          YString());
        manager.upToDate = true;
    }
    return setupName;
}

// Whether the update to newest goes ahead: automatically ("CheckAutoSelfUpdate"), unless the
// update to this very version failed last time; otherwise the user is asked. A refusal sets
// upToDate.
bool UpdateAccepted(QuarriosCatalog& manager, QuarriosView& view, const YString& newest)
{
    bool automatic = true;
    YString failedVersion;
    {
        ScopedLock hold(manager.settingsLock);
        if (const AttributeNode* node = manager.packageSettings.FindAttribute(YKey("CheckAutoSelfUpdate")))
            automatic = node->value.ToInt() != 0;
        failedVersion = manager.packageSettings.GetAttributeText(YKey("SelfUpdateFailedVersion"));
    }
    bool ask = !automatic;
    if (automatic && failedVersion.EqualsNoCase(newest)) {
        WriteToLog(YString("Self update to ") + newest +
                   YString(" failed last time, asking instead of updating automatically."));
        ask = true;
    }
    if (!ask)
        return true;
    const YString question = YFormatter(YString("A new version {0} of ") + EditionProductName +
                                        YString(" is available. Would you like to update now ? "))
                                 .Arg(newest)
                                 .Result();
    if (view.ShowQuestionBox(question, false, YString()))
        return true;
    manager.upToDate = true;
    return false;
}

// The setup with its manifest and signature from the download server; empty text when all three
// arrived and the setup looks like an installer, otherwise the error (logged).
YString DownloadSetupFiles(const YString& setupName, SetupDownload& files, ProgressControls* progress)
{
    YString error;
    const YString serverPath = YString("/") + EditionFileStem + YString("/") + setupName;
    error = DownloadFile(error, serverPath, files.setup, true, progress);
    // The signature files come with the setup; a setup without them cannot be verified, so their
    // failure is a failed download of the setup.
    if (error.IsEmpty())
        error = DownloadFile(error, serverPath + ManifestSuffix, files.manifest, true, nullptr);
    if (error.IsEmpty())
        error = DownloadFile(error, serverPath + SignatureSuffix, files.signature, true, nullptr);
    if (!error.IsEmpty()) {
        WriteToLog(YString("Download error: ") + error);
    } else if (!IsValidInstallerData(files.setup, setupName)) {
        error = YString("The downloaded file is not a valid installer.");
        WriteToLog(YString("Download error: ") + error);
    }
    return error;
}

void DeleteSetupFiles(const YString& setupPath)
{
    DeleteQuietly(setupPath);
    DeleteQuietly(setupPath + ManifestSuffix);
    DeleteQuietly(setupPath + SignatureSuffix);
}

// Writes the three files to selfUpdateSetupPath (the Downloads folder); when that fails, to the
// cache folder of the program instead, whose failure reaches the caller.
void StoreSetupFiles(QuarriosCatalog& manager, const SelfUpdateOptions& options, const YString& setupName,
                     SetupDownload& files)
{
    try {
        // Without a Downloads folder the name alone would land in the working folder.
        if (GetFolderPart(manager.selfUpdateSetupPath).IsEmpty())
            throw YException(YString("The Downloads folder is not known."), 0);
        WriteSetupFiles(manager.selfUpdateSetupPath, files);
    } catch (const YException& e) {
        // Until the second write succeeds, a failure reaches the caller and no setup is used.
        manager.upToDate = true;
        WriteToLog(YString("Cannot perform Quarrio self update, error: ") + e.message + ManualDownloadText());
        if (!GetFolderPart(manager.selfUpdateSetupPath).IsEmpty())
            DeleteSetupFiles(manager.selfUpdateSetupPath);
        const YString folder = JoinPath(GetCacheHome(options), EditionProductName);
        YFile::CreatePath(folder);
        manager.selfUpdateSetupPath = JoinPath(folder, setupName);
        WriteSetupFiles(manager.selfUpdateSetupPath, files);
        manager.upToDate = false;
    }
    WriteToLog(YString("Quarrio  installer sucesfully copied to: ") + manager.selfUpdateSetupPath);
}

// The stored setup's signature and version; a setup that fails is deleted with its companions,
// reported, and the update given up (upToDate).
void VerifyStoredSetup(QuarriosCatalog& manager, QuarriosView& view, const YString& newest,
                       const SelfUpdateOptions& options)
{
    const YString verification = VerifySelfUpdateInstaller(manager.selfUpdateSetupPath, newest, options.checks);
    if (!verification.IsEmpty()) {
        WriteToLog(YString("Self update cancelled: ") + verification);
        DeleteSetupFiles(manager.selfUpdateSetupPath);
        manager.upToDate = true;
        view.ShowErrorBox(
            YString("Cannot perform Quarrio self update, the downloaded installer failed verification.\n\n") +
                verification + YString("\n\nPlease download and install Quarrio manually from: ") + BrandWebSiteUrl +
                YString("/downloads"),
            YString());
        return;
    }
    WriteToLog(YString("Self update setup verified: ") + manager.selfUpdateSetupPath);
}

}  // namespace

void CheckSelfUpdate(QuarriosCatalog& manager, const SelfUpdateOptions& options)
{
    if (offlineMode) {
        manager.upToDate = true;
        return;
    }
    QuarriosView& view = manager.GetView();

    const YString setupName = ReadVersionList(manager, view);
    WriteToLog(YString("\nQuarrio update check, is this version up to date? : ") +
               YString::FromLiteral(manager.upToDate ? "1" : "0") + YString("\nQuarrio installed version: ") +
               ApplicationVersionText + YString(", Quarrio newest version: ") + manager.NewestManagerVersion);
    if (manager.upToDate)
        return;

    const YString newest = manager.NewestManagerVersion;
    if (!UpdateAccepted(manager, view, newest))
        return;

    manager.selfUpdateSetupPath = JoinPath(GetSpecialFolder(SpecialFolderDownload), setupName);
    WriteToLog(YString("Performing Quarrio self update..."));
    std::unique_ptr<ProgressControls> progress =
        view.OpenProgressWindow(YString("A new version ") + newest + YString(" of ") + EditionProductName +
                                YString(" is available. Updating now..."));
    SetupDownload files;
    const YString error = DownloadSetupFiles(setupName, files, progress.get());
    if (!error.IsEmpty()) {
        progress.reset();
        manager.upToDate = true;
        view.ShowErrorBox(YString("Cannot perform Quarrio self update, error: ") + error + ManualDownloadText(),
                          YString());
        return;
    }

    StoreSetupFiles(manager, options, setupName, files);
    progress.reset();
    VerifyStoredSetup(manager, view, newest, options);
}
