/*
 * Answers a request for a family and style with a font file, trying the cheapest source first: the
 * in-memory cache, then the per-user lookup file, then the list of installed fonts. The list is
 * filled on the first request that gets that far, by matching the font files on disk against a
 * second cache file and opening just those it does not describe. A fresh choice is written back to
 * the lookup file and then to memory, so later requests stop early. Cache trouble is swallowed
 * along the way, while a family that cannot be found reaches the caller as an exception.
 */
#include "graphics/fonts/SystemFonts.h"

#include <algorithm>
#include <string>

#include "core/PathCodec.h"
#include "core/Paths.h"
#include "core/ScopeGuard.h"
#include "core/Utf8.h"
#include "core/SpecialFolders.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "core/YLock.h"
#include "graphics/fonts/FontLibrary.h"
#include "platform/FileSystem.h"
#include "platform/FontConfig.h"
#include "text/YElement.h"

namespace {

const YKey PathKey("Path");
const YKey FaceKey("Face");
const YKey ItalicKey("I");
const YKey BoldKey("B");

// The list owns its descriptors through unique_ptr, so a descriptor's address survives sorting and
// growth, but not ReleaseSystemFontState.
InstalledFontArray installedFonts;
bool scanned = false;

// The in-memory lookup cache: the answers given in this process, for one cache file.
YCriticalSectionLock fontCacheLock;
std::unique_ptr<YElement> memoryCache;
// Has a meaning only while memoryCache is set; releasing the cache leaves the old text here.
YString memoryCachePath;

YString UserDataFile(const YString& fileName)
{
    return JoinPath(NormalizePath(GetSpecialFolder(SpecialFolderUserData)), fileName);
}

// Makes the folder of a cache file before it is saved.
void MakeFolderOf(const YString& path)
{
    try {
        YFile::CreatePath(GetFolderPart(path));
    } catch (const YException&) {
        // A folder that cannot be made shows as a cache that cannot be written.
    }
}

YString MachineFontsFolder()
{
    const YString folder = NormalizePath(JoinPath(GetSpecialFolder(SpecialFolderData), YString("Fonts")));
    try {
        YFile::CreatePath(folder);
    } catch (const YException&) {
        // Missing, it just adds no fonts.
    }
    return folder;
}

// A path that cannot be converted, a failed status call and a folder all count as no file.
bool IsExistingRegularFile(const YString& path)
{
    std::string bytes;
    platform::FileStatus status;
    return PathToSystem(path, bytes) && platform::GetFileStatus(bytes, status) == 0 && status.isRegular;
}

// The order of the collected paths: without case first, exactly among equal ones, so that a
// bisection with the same order finds one exact path.
int ComparePaths(const YString& a, const YString& b)
{
    // "A.ttf" and "a.ttf" tie in the first comparison and are told apart by the second, so 0 means
    // the very same path.
    const int32_t noCase = a.CompareNoCase(b);
    return noCase != 0 ? noCase : a.CompareExact(b);
}

// Bisects the half-open range from low to high and returns -1 when nothing matches. The paths must
// already be in ComparePaths order.
int32_t FindPath(const YStringArray& paths, const YString& path)
{
    int32_t low = 0;
    int32_t high = paths.GetCount();
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        const int c = ComparePaths(paths[middle], path);
        if (c == 0)
            return middle;
        if (c < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return -1;
}

void CollectFontPaths(YStringArray& paths)
{
    const YString machineFolder = MachineFontsFolder();
    NamedStringLists fontTypes;
    fontTypes.Add(YString("Fonts"), YString("ttf;otf"));
    YFile::GetFileList({.files = true, .recurse = true}, YString(), machineFolder, paths, &fontTypes);
    std::vector<std::string> systemPaths;
    // The machine folder's files are handed to ListFontFiles as already known, so a file that
    // fontconfig lists too is not collected twice.
    for (const YString& path : paths) {
        std::string bytes;
        if (PathToSystem(path, bytes))
            systemPaths.push_back(std::move(bytes));
    }
    std::string folderBytes;
    // Fontconfig has to know this folder as well, since ChooseInstalledFont accepts a file only if
    // it is among fontconfig's candidates.
    if (PathToSystem(machineFolder, folderBytes))
        platform::AddApplicationFontFolder(folderBytes);
    const size_t known = systemPaths.size();
    platform::ListFontFiles(systemPaths);  // appends what is not there yet
    // fontconfig's own caches may name files removed since.
    for (size_t i = known; i < systemPaths.size(); ++i) {
        const YString path = PathFromSystem(systemPaths[i]);
        if (IsExistingRegularFile(path))
            paths.Add(path);
    }
    // Sorting comes last, after both sources are in, because FindPath bisects this array.
    paths.SortWith(&ComparePaths);
}

// Opens the first face of a new file and describes it; false for a file that is no font.
bool DescribeFontFile(const YString& path, YFontDescriptor& descriptor)
{
    // The FreeType face reads from this buffer for as long as it is open. The guard below is
    // declared later and so runs first, closing the face before the bytes go away, also when
    // SetFromFace throws.
    YMemoryStream bytes;
    ReadFontFile(path, bytes);
    FT_FaceRec_* face = nullptr;
    if (fontlibrary::OpenFace(bytes.GetData(), static_cast<long>(bytes.GetLength()), &face) != 0)
        return false;
    ScopeGuard close([&] { fontlibrary::CloseFace(face); });
    descriptor.Path = path;
    descriptor.SetFromFace(face);
    return true;
}

// The cached path of the key when it still names a regular file; a stale key is removed.
bool TakeCachedPath(YElement& root, const YKey& key, YString& path)
{
    if (!root.HasAttribute(key))
        return false;
    // Reads the attribute that HasAttribute has just found. On a false return path may still hold
    // the stale text, so callers use it only after true.
    path = root.GetAttribute().ToText();
    if (IsExistingRegularFile(path))
        return true;
    root.RemoveAttribute(key);
    return false;
}

void FillFromRequest(YFontDescriptor& d, const YString& path, const YString& family, bool bold, bool italic)
{
    d.Path = path;
    d.Face = family;
    d.Bold = bold;
    d.Italic = italic;
}

// Gives null for a file that fontconfig knows but the scan did not list, for example one that
// FreeType could not open.
const YFontDescriptor* FindInstalled(const std::string& path)
{
    const YString wanted = PathFromSystem(path);
    for (const auto& descriptor : installedFonts)
        if (descriptor->Path == wanted)
            return descriptor.get();
    return nullptr;
}

bool NamesFamily(const std::vector<std::string>& families, const YString& family)
{
    for (const std::string& name : families)
        if (DecodeUTF8(std::string_view(name)).EqualsNoCase(family))
            return true;
    return false;
}

// The installed file for the family: the first of fontconfig's candidates with the wanted style,
// else (with fallback) the first candidate.
const YFontDescriptor& ChooseInstalledFont(const YString& family, bool bold, bool italic, bool allowStyleFallback)
{
    std::vector<platform::FontConfigCandidate> sorted;
    platform::SortFontsForFamily(family.ToUTF8StdString(), bold, italic, sorted);
    const YFontDescriptor* first = nullptr;
    for (const platform::FontConfigCandidate& candidate : sorted) {
        if (!NamesFamily(candidate.families, family))
            continue;
        const YFontDescriptor* installed = FindInstalled(candidate.path);
        if (!installed)
            continue;
        // An exact style match wins wherever it stands in the order. Until one turns up, first
        // keeps the earliest candidate of the family: with regular and bold files installed, a
        // request for bold italic ends with whichever of the two fontconfig sorted first.
        if (installed->Bold == bold && installed->Italic == italic)
            return *installed;
        if (!first)
            first = installed;
    }
    // A null first means that no installed file carries the family name; past this check the
    // family exists and just the style is missing.
    if (!first)
        ThrowFormatted(0, YString("Font {0} was not found in the system."), family);
    if (!allowStyleFallback)
        ThrowFormatted(0, YString("Font {0} was not found in the system with correct styles."), family);
    return *first;
}

// The tree holds the other answers loaded from the file too, so the save keeps them. The file
// comes before the in-memory cache: an exception while saving skips the in-memory record, and the
// next request goes through the installed list again.
void SaveAnswer(YElement& tree, const YString& cachePath, const YKey& key, const YString& fontPath)
{
    try {
        tree.SetAttribute(key, YVariant(fontPath));
        MakeFolderOf(cachePath);
        tree.Save(cachePath, false);
        RememberFontCacheEntry(cachePath, key.GetName().ToString(), fontPath);
    } catch (const YException&) {
        // The answer stands; the next process scans again.
    } catch (...) {
        ReportSystemException(YString("GetSystemFontDescriptor save cache"));
    }
}

}  // namespace

// --- descriptors in the all-fonts cache ---------------------------------------------------------

void YFontDescriptor::Serialize(YElementIO& io)
{
    // One method serves both directions, chosen by the io flag. The style marks are written only
    // when set, so a missing mark reads back as false.
    YElement& e = *io.element;
    if (io.IsWriting()) {
        e.SetAttribute(PathKey, YVariant(Path));
        e.SetAttribute(FaceKey, YVariant(Face));
        if (Italic)
            e.SetAttribute(ItalicKey, YVariant(int8_t(1)));
        if (Bold)
            e.SetAttribute(BoldKey, YVariant(int8_t(1)));
        return;
    }
    if (e.HasAttribute(PathKey))
        Path = e.GetAttribute().ToText();
    if (e.HasAttribute(FaceKey))
        Face = e.GetAttribute().ToText();
    Italic = e.HasAttribute(ItalicKey) && e.GetAttribute().ToBool();
    Bold = e.HasAttribute(BoldKey) && e.GetAttribute().ToBool();
}

// --- the list -----------------------------------------------------------------------------------

InstalledFontArray& GetInstalledFontList()
{
    return installedFonts;
}

// "DejaVu Sans" in bold gives "DejaVuSansB0". The two style characters are always present, which
// keeps the four styles of a family on separate keys.
YString FontCacheKey(const YString& family, bool bold, bool italic)
{
    YString key = family;
    key.RemoveBlanks();
    key.KeepAlphanumeric();
    key.AppendChar(bold ? u'B' : u'0');
    key.AppendChar(italic ? u'I' : u'0');
    return key;
}

void SortInstalledFonts()
{
    // Within one family the order is regular, bold, italic, bold italic, because the italic test
    // comes before the bold one.
    std::stable_sort(installedFonts.begin(), installedFonts.end(), [](const auto& a, const auto& b) {
        const int32_t c = a->Face.CompareNoCase(b->Face);
        if (c != 0)
            return c < 0;
        if (a->Italic != b->Italic)
            return !a->Italic;
        return !a->Bold && b->Bold;
    });
}

void EnsureInstalledFontsScanned()
{
    if (scanned)
        return;
    // Marked before the scan, so a scan that fails part way is not repeated on each request;
    // ReleaseSystemFontState clears the mark.
    scanned = true;
    RescanSystemFonts();
}

// Works by elimination: paths starts as all collected files, each one the cache file describes is
// taken out, and those left over are opened with FreeType.
void RescanSystemFonts()
{
    try {
        YStringArray paths;
        CollectFontPaths(paths);
        const YString cachePath = UserDataFile(YString("SystemFonts11all.cache"));
        YElement tree(YString("YSystemFontCacheAll"));
        try {
            YFileStream file(cachePath, YFileStream::OpenRead);
            tree.Load(file);
            // Set again after the load, so that a later save writes this name whatever root the
            // file had.
            tree.name = YString("YSystemFontCacheAll");
            for (YElement* font = tree.firstChild; font;) {
                // Fetched first, because font may be removed from the tree below.
                YElement* next = font->nextSibling;
                if (font->IsNamed(YString("Font"))) {
                    const int32_t at = FindPath(paths, font->GetAttributeText(PathKey));
                    if (at >= 0) {
                        auto descriptor = std::make_unique<YFontDescriptor>();
                        YElementIO io{0, font};
                        descriptor->Serialize(io);
                        installedFonts.push_back(std::move(descriptor));
                        // Taking the path out keeps the rest sorted for the next FindPath. A
                        // second entry for the same path is then no longer found and is dropped
                        // from the tree.
                        paths.RemoveAt(at);
                    } else {
                        tree.RemoveChild(font);
                    }
                }
                font = next;
            }
        } catch (const YException&) {
            // No cache, or a damaged one: every file is opened.
        } catch (...) {
            ReportSystemException(YString("Load font cache"));
        }
        bool changed = false;
        for (const YString& path : paths) {
            // Each file has its own try, so one unreadable font does not end the scan.
            try {
                auto descriptor = std::make_unique<YFontDescriptor>();
                // A file that is no font gets no cache entry, so each scan opens it again.
                if (!DescribeFontFile(path, *descriptor))
                    continue;
                YElementIO io{YElementIO::WriteFlag, tree.AddChild(YString("Font"))};
                descriptor->Serialize(io);
                installedFonts.push_back(std::move(descriptor));
                changed = true;
            } catch (const YException&) {
                // An unreadable file or a face without a family name is no installed font.
            }
        }
        // Only newly described files cause a save; dropping stale entries alone leaves the cache
        // file as it is.
        if (changed) {
            try {
                MakeFolderOf(cachePath);
                tree.Save(cachePath, false);
            } catch (const YException&) {
                // The next scan opens the new files again.
            } catch (...) {
                ReportSystemException(YString("Save font cache"));
            }
        }
        SortInstalledFonts();
    } catch (const YException&) {
    } catch (...) {
        ReportSystemException(YString("YFont::ReScanSystemFonts"));
    }
}

// --- requests -----------------------------------------------------------------------------------

void RememberFontCacheEntry(const YString& cachePath, const YString& key, const YString& fontPath)
{
    ScopedLock guard(fontCacheLock);
    // The cache serves one file at a time. An answer for another path, as after a change of the
    // user data folder, discards all earlier ones.
    if (memoryCache && !memoryCachePath.EqualsNoCase(cachePath))
        memoryCache.reset();
    if (!memoryCache) {
        memoryCache = std::make_unique<YElement>(YString("YSystemFontCache"));
        memoryCachePath = cachePath;
    }
    memoryCache->SetAttribute(YKey(key), YVariant(fontPath));
}

void GetSystemFontDescriptor(const YString& family, bool bold, bool italic, bool allowStyleFallback, YFontDescriptor& d)
{
    const YString cachePath = UserDataFile(YString("SystemFonts11.cache"));
    const YKey key(FontCacheKey(family, bold, italic));
    YElement tree(YString("YSystemFontCache"));
    YString path;
    bool staleInMemory = false;
    {
        ScopedLock guard(fontCacheLock);
        if (memoryCache && memoryCachePath.EqualsNoCase(cachePath)) {
            // Noted before TakeCachedPath, which removes a stale key and so would hide that it was
            // there.
            const bool listed = memoryCache->HasAttribute(key);
            if (TakeCachedPath(*memoryCache, key, path)) {
                FillFromRequest(d, path, family, bold, italic);
                return;
            }
            // A key whose file has vanished also rules out the lookup file's answer below, and the
            // request goes on to the installed list.
            staleInMemory = listed;
        }
    }
    // Read after the lock is released, so other threads do not wait for the disk. The whole tree
    // is kept because SaveAnswer writes it back with the new answer added.
    try {
        YFileStream file(cachePath, YFileStream::OpenRead);
        tree.Load(file);
        tree.name = YString("YSystemFontCache");
    } catch (const YException&) {
        // A missing or damaged cache file is an empty one.
    }
    if (!staleInMemory && TakeCachedPath(tree, key, path)) {
        FillFromRequest(d, path, family, bold, italic);
        try {
            RememberFontCacheEntry(cachePath, key.GetName().ToString(), path);
        } catch (...) {
            // The in-memory cache only spares the next file read.
        }
        return;
    }
    // When the in-memory entry was stale, the check above never looked at the tree, so its old
    // answer may still be there.
    tree.RemoveAttribute(key);
    EnsureInstalledFontsScanned();
    const YFontDescriptor& chosen = ChooseInstalledFont(family, bold, italic, allowStyleFallback);
    // A fresh choice reports the installed file's own family name and style, so a fallback shows
    // as what it is.
    d.Path = chosen.Path;
    d.Face = chosen.Face;
    d.Italic = chosen.Italic;
    d.Bold = chosen.Bold;
    SaveAnswer(tree, cachePath, key, chosen.Path);
}

void ReleaseSystemFontState()
{
    // List and mark go together, so that the next request to need the list scans anew. The lock is
    // taken just for the in-memory cache, and the cache files on disk stay.
    installedFonts.clear();
    scanned = false;
    ScopedLock guard(fontCacheLock);
    memoryCache.reset();
}
