#include "app/ui/TilePictures.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "app/catalog/DownloadFile.h"
#include "app/catalog/QuarriosCatalog.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "graphics/images/ImageFiles.h"
#include "io/YHttpClient.h"

namespace {

const YString PicturesFolderName("PluginPictures");
const YString PictureExtension(".png");

// The name as one log line may show it: control characters (a line break included) become '?'.
YString PrintableName(const YString& name)
{
    std::u16string shown = name.ToU16String();
    for (char16_t& c : shown)
        if (c < 0x20 || c == 0x7F)
            c = u'?';
    return YString(std::u16string_view(shown));
}

YString DownloadFromPackageServer(const YString& serverPath, YMemoryStream& target)
{
    YString error;
    return DownloadFile(error, serverPath, target, true, nullptr);
}

}  // namespace

const std::vector<PluginPageName>& BuiltInPluginPageNames()
{
    static const std::vector<PluginPageName> table = {{YString("YKestrum"), YString("YKestrum-Drum-Sampler")}};
    return table;
}

TilePictureSettings TilePictureSettings::OfThisRun()
{
    TilePictureSettings settings;
    settings.picturesFolder = JoinPath(UserDataFolder, PicturesFolderName);
    settings.webSite = BrandWebSiteUrl;
    settings.pageNames = BuiltInPluginPageNames();
    settings.silent = SilentRun.load();
    settings.offline = offlineMode.load();
    return settings;
}

bool IsSafeFileNameComponent(const YString& name)
{
    if (name.IsEmpty() || name == YString(".") || name == YString(".."))
        return false;
    for (int32_t i = 0; i < name.Length(); ++i) {
        const char16_t c = name[i];
        if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\')
            return false;
    }
    return true;
}

TilePictures::TilePictures(TilePictureSettings settings) : settings(std::move(settings))
{
    if (!this->settings.download)
        this->settings.download = DownloadFromPackageServer;
}

YString TilePictures::PageAddress(const YString& pluginName) const
{
    YString page = pluginName;
    for (const PluginPageName& row : settings.pageNames)
        if (row.plugin.EqualsNoCase(pluginName))
            page = row.page;
    return settings.webSite + YString("/") + UrlEncode(page);
}

YString TilePictures::ServerPath(const YString& pluginName)
{
    return YString("/") + EditionFileStem + YString("/pluginpictures/") + UrlEncode(pluginName) + PictureExtension;
}

YString TilePictures::LocalPath(const YString& pluginName) const
{
    return JoinPath(settings.picturesFolder, pluginName + PictureExtension);
}

TilePicture TilePictures::Load(const YString& pluginName)
{
    TilePicture shown;
    shown.webPage = PageAddress(pluginName);
    if (settings.silent)
        return shown;
    if (IsSafeFileNameComponent(pluginName))
        LoadFile(pluginName, shown.picture);
    else
        WriteToLog(YString("The plug-in \"") + PrintableName(pluginName) +
                   YString("\" has no picture: its name cannot be a file name."));
    shown.picture.density = 2;
    return shown;
}

void TilePictures::FetchMissing(const std::vector<YString>& pluginNames)
{
    if (settings.silent || settings.offline || picturesStopped)
        return;
    std::vector<YString> missing;
    for (const YString& name : pluginNames) {
        if (!IsSafeFileNameComponent(name) || fetched.count(name.ToU16String()) != 0)
            continue;
        try {
            if (YFile::FileExists(LocalPath(name)))
                continue;
        } catch (const YException&) {
            continue;  // a folder that cannot be looked at gets no picture (Load says the same)
        }
        fetched.insert(name.ToU16String());
        missing.push_back(name);
    }
    if (missing.empty())
        return;
    EnsureFolder();

    std::atomic<size_t> next{0};
    std::atomic<bool> stopped{false};
    auto fetchInTurn = [&] {
        while (!stopped.load()) {
            const size_t i = next.fetch_add(1);
            if (i >= missing.size())
                return;
            if (!Fetch(ServerPath(missing[i]), LocalPath(missing[i])))
                stopped.store(true);
        }
    };
    std::vector<std::thread> connections;
    const size_t count = std::min(missing.size(), FetchConnections);
    try {
        for (size_t c = 1; c < count; ++c)
            connections.emplace_back(fetchInTurn);
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the ones there (this one at least) fetch the rest.
    }
    fetchInTurn();
    for (std::thread& connection : connections)
        connection.join();
    if (stopped.load())
        picturesStopped = true;
}

void TilePictures::EnsureFolder()
{
    try {
        if (!YFile::FolderExists(settings.picturesFolder))
            YFile::CreatePath(settings.picturesFolder);
    } catch (const YException&) {
        // The fetch is tried anyway; writing the file then fails and is dropped.
    }
}

void TilePictures::LoadFile(const YString& pluginName, YBitmap& picture)
{
    const YString localPath = LocalPath(pluginName);
    try {
        if (!YFile::FileExists(localPath) && fetched.insert(pluginName.ToU16String()).second) {
            EnsureFolder();
            DownloadTilePicture(ServerPath(pluginName), localPath);
        }
        if (!YFile::FileExists(localPath))
            return;
    } catch (const YException&) {
        return;  // a folder that cannot be looked at has no picture to show
    }

    try {
        LoadImageFile(picture, localPath);
    } catch (const YException&) {
        // A broken file goes, so that the next start fetches it again.
        picture = YBitmap();
        try {
            YFile::Delete(localPath);
        } catch (const YException&) {
            // Left in place: this run shows no picture either way.
        }
    }
}

void TilePictures::DownloadTilePicture(const YString& serverPath, const YString& localPath)
{
    if (settings.offline || picturesStopped)
        return;
    if (!Fetch(serverPath, localPath))
        picturesStopped = true;
}

bool TilePictures::Fetch(const YString& serverPath, const YString& localPath) const
{
    YMemoryStream received;
    const YString error = settings.download(serverPath, received);
    if (!error.IsEmpty() || received.GetLength() == 0) {
        // A status error (a picture the server lacks) leaves the others to try; a connection
        // that fails, or answers nothing, would fail for every picture.
        return error.FindNoCase(YString("HTTP error")) >= 0;
    }
    try {
        YFileStream file(localPath, YFileStream::OpenCreate);
        received.Seek(0, YStream::FromStart);
        CopyStream(received, file, received.GetLength());
    } catch (const YException&) {
        // A partly written file fails to load and is removed by the picture step.
    }
    return true;
}
