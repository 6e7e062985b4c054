/*
 * Keeps one fontconfig configuration for the process and answers font queries from it. The public
 * functions take one mutex around their fontconfig work, and all but the reset get the
 * configuration through GetConfig, which loads it on demand. Paths and family names leave as
 * copied strings, so callers hold nothing that points into fontconfig's memory. A reset drops the
 * configuration together with the record of added folders, so application folders have to be added
 * again after it.
 */
#include "platform/FontConfig.h"

#include <cerrno>
#include <fontconfig/fontconfig.h>
#include <mutex>
#include <set>
#include <strings.h>
#include <sys/stat.h>
#include <unordered_set>

namespace platform {

namespace {

std::mutex configMutex;
FcConfig* config = nullptr;
// The application folders given to the configuration: each is scanned once.
std::set<std::string> addedFolders;

// The process configuration, loaded on first use; under configMutex.
FcConfig* GetConfig()
{
    // A failed load leaves the pointer null, so the next call tries again.
    if (!config)
        config = FcInitLoadConfigAndFonts();
    return config;
}

bool HasFontFileExtension(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: in "/a.ttf/file" the dot is at 2 and the
    // slash at 6, so the file has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const char* extension = path.c_str() + dot + 1;
    return strcasecmp(extension, "ttf") == 0 || strcasecmp(extension, "otf") == 0;
}

// The file of a pattern when it is the first face of a file; empty otherwise.
std::string FirstFaceFile(FcPattern* pattern)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file)
        return std::string();
    int index = 0;
    // A pattern that states no index counts as the first face; a later face of a collection, say
    // index 1, gives an empty path, which the callers skip.
    if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) == FcResultMatch && index != 0)
        return std::string();
    // The string belongs to the pattern, so it is copied before the caller destroys the font set.
    return std::string(reinterpret_cast<const char*>(file));
}

}  // namespace

int AddApplicationFontFolder(const std::string& folder)
{
    // Checked before the lock and the load, so a wrong path does not cause the configuration to be
    // loaded.
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return ENOENT;
    std::lock_guard<std::mutex> guard(configMutex);
    FcConfig* current = GetConfig();
    if (!current)
        return ENOMEM;
    if (addedFolders.count(folder))
        return 0;
    if (!FcConfigAppFontAddDir(current, reinterpret_cast<const FcChar8*>(folder.c_str())))
        return ENOMEM;
    // Recorded only after fontconfig took the folder, so a failed one can be tried again.
    addedFolders.insert(folder);
    return 0;
}

int ListFontFiles(std::vector<std::string>& paths)
{
    std::lock_guard<std::mutex> guard(configMutex);
    FcConfig* current = GetConfig();
    if (!current)
        return ENOMEM;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    // An empty pattern matches all fonts. If either allocation failed, the list stays null and the
    // one that succeeded is still freed below.
    FcFontSet* fonts = pattern && objects ? FcFontList(current, pattern, objects) : nullptr;
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    if (!fonts)
        return ENOMEM;
    // Starts with the caller's own entries, so a path already in the vector is not appended a
    // second time.
    std::unordered_set<std::string> seen(paths.begin(), paths.end());
    for (int i = 0; i < fonts->nfont; ++i) {
        std::string path = FirstFaceFile(fonts->fonts[i]);
        if (!path.empty() && HasFontFileExtension(path) && seen.insert(path).second)
            paths.push_back(std::move(path));
    }
    FcFontSetDestroy(fonts);
    return 0;
}

int SortFontsForFamily(const std::string& family, bool bold, bool italic, std::vector<FontConfigCandidate>& candidates)
{
    std::lock_guard<std::mutex> guard(configMutex);
    FcConfig* current = GetConfig();
    if (!current)
        return ENOMEM;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return ENOMEM;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The configuration's rules run first, then the defaults fill what is still unset; FcFontSort
    // expects both steps done.
    FcConfigSubstitute(current, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse turns trimming off: otherwise a font that adds no new characters, such as the
    // regular file behind its bold one, would be dropped.
    FcFontSet* fonts = FcFontSort(current, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!fonts)
        return 0;  // nothing matches at all
    std::unordered_set<std::string> seen;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        FontConfigCandidate candidate;
        candidate.path = FirstFaceFile(font);
        if (candidate.path.empty() || !seen.insert(candidate.path).second)
            continue;
        FcChar8* name = nullptr;
        for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch; ++n)
            if (name)
                candidate.families.emplace_back(reinterpret_cast<const char*>(name));
        // Where the pattern holds no such integer, the field keeps its default of 0.
        FcPatternGetInteger(font, FC_WEIGHT, 0, &candidate.weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &candidate.slant);
        candidates.push_back(std::move(candidate));
    }
    FcFontSetDestroy(fonts);
    return 0;
}

void ResetFontConfiguration()
{
    std::lock_guard<std::mutex> guard(configMutex);
    if (config)
        FcConfigDestroy(config);
    config = nullptr;
    // The record must go with the configuration, or a folder added again would be taken as known
    // and missing from the new one.
    addedFolders.clear();
}

}  // namespace platform
