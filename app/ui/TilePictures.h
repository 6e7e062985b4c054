#pragma once
// The pictures of the plug-in tiles and the plug-ins' web-page addresses.
//
//     TilePictures pictures(TilePictureSettings::OfThisRun());
//     pictures.FetchMissing(names);                         // every missing one, side by side
//     for (each record, in the order of pluginRecords)
//         TilePicture shown = pictures.Load(record.Name);   // shown.picture may be empty
//
// A plug-in's picture is the file "<name>.png" in the pictures folder ("PluginPictures" in the
// per-user data folder). A missing file is fetched once from the package server's
// "/corvantamanager/pluginpictures/<name>.png" while the window is built; a file that does not
// load is deleted, so the next start fetches it again. An HTTP error status (a picture the server
// lacks) leaves later fetches on; any other failure, or an empty answer, stops every further fetch
// of the run. A silent run touches nothing: no folder, no file, no request. FetchMissing fetches
// the missing pictures of a whole catalogue over a few connections at once, kept open from one
// picture to the next (each connection one picture after the other, in the catalogue's order
// as the connections take them); a failure that stops the fetches lets no further one start, and
// those already under way end as they would. A picture is fetched at most once a run.
//
// Plug-in names come from the downloaded definition: only a name that is one safe file-name
// component (not empty, "." or "..", no '/', '\\', NUL or control character) makes a picture;
// any other gets none, nothing is fetched and the log says why once. In the server path and the
// page address the name is percent-encoded.
//
// Nothing here throws or shows a message. Threads: the GUI thread, before the download thread
// starts; FetchMissing runs the download function on threads of its own meanwhile and returns
// when they have ended.

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/YString.h"
#include "graphics/bitmaps/YBitmap.h"

class YMemoryStream;

// A row of the page-name table: a plug-in whose page is published under a longer name (the
// plug-in name compared without case, whole).
struct PluginPageName {
    YString plugin;
    YString page;
};

// What the picture step reads of the run.
struct TilePictureSettings {
    YString picturesFolder;  // "PluginPictures" in the per-user data folder
    YString webSite;         // "https://host[:port]", no trailing "/"
    std::vector<PluginPageName> pageNames;
    bool silent = false;
    bool offline = false;
    // Fetches a server path of the package server into memory; returns the error text (empty
    // on success). Unset: DownloadFile from the download server. FetchMissing calls it from
    // several threads at once.
    std::function<YString(const YString& serverPath, YMemoryStream& target)> download;

    // UserDataFolder, BrandWebSiteUrl, the built-in page-name table, SilentRun, offlineMode.
    static TilePictureSettings OfThisRun();
};

// The built-in page-name table.
const std::vector<PluginPageName>& BuiltInPluginPageNames();

// True when the name can be a file name of its own in a folder: not empty, not "." or "..", and
// without '/', '\\', NUL or another control character.
bool IsSafeFileNameComponent(const YString& name);

struct TilePicture {
    YBitmap picture;  // empty when none could be loaded; density 2 unless the run is silent
    YString webPage;  // web site + "/" + the encoded page name
};

class TilePictures {
public:
    explicit TilePictures(TilePictureSettings settings);

    // The connections FetchMissing uses at most: no more than the HTTPS client keeps idle
    // handles (io/YHttpClient.h), so each fetch takes a handle, and its open connection, that
    // the fetch before it gave back, and a first start reaches the server over these few.
    static constexpr size_t FetchConnections = 4;

    // Fetches the pictures of the plug-ins (by name) that have no file yet, side by side, unless
    // silent, offline or stopped; Load then finds them on disk.
    void FetchMissing(const std::vector<YString>& pluginNames);
    // The picture step of one plug-in (by its name, not its display name).
    TilePicture Load(const YString& pluginName);
    // Fetches one picture into the local file, unless offline or stopped.
    void DownloadTilePicture(const YString& serverPath, const YString& localPath);

    YString PageAddress(const YString& pluginName) const;
    static YString ServerPath(const YString& pluginName);
    YString LocalPath(const YString& pluginName) const;

    // Set by the first failure that is not an HTTP error status; never cleared.
    bool Stopped() const { return picturesStopped; }

private:
    // Fetches the file when it is missing and loads it; a file that does not load is deleted.
    void LoadFile(const YString& pluginName, YBitmap& picture);
    // Creates the pictures folder when it is missing (a failure is left to the file's write).
    void EnsureFolder();
    // One fetch into the local file; false when the failure stops every further fetch.
    bool Fetch(const YString& serverPath, const YString& localPath) const;

    TilePictureSettings settings;
    bool picturesStopped = false;
    std::unordered_set<std::u16string> fetched;  // plug-in names whose picture was asked for
};
