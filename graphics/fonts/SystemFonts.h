#pragma once
// The system's fonts: the list of every installed font file (InstalledFontList, scanned once a
// process from the machine-wide "Fonts" folder and fontconfig's list) and the two per-user cache
// files that spare the scan: "SystemFonts11all.cache" (every file seen, with its family and style)
// and "SystemFonts11.cache" (the file that answered each family-and-style request).
//
// A family is found through fontconfig's sorted candidates for it, counting only files whose
// family names include the request (ignoring case) and that are in the InstalledFontList;
// fontconfig's substitutes never count. A cached answer counts only while its path is an existing
// regular file (the caches are the user's files, read also by an elevated process).
//
// Errors: "Font {0} was not found in the system." and "Font {0} was not found in the system with
// correct styles." (code 0); cache files that cannot be read or written are passed over.
// Threads: the font cache lock guards the in-memory lookup cache; the list and the scanned mark
// belong to the thread that sets up fonts.

#include <memory>
#include <vector>

#include "core/YString.h"
#include "graphics/fonts/FontFace.h"

using InstalledFontArray = std::vector<std::unique_ptr<YFontDescriptor>>;

// The installed font files, sorted by SortInstalledFonts after each scan.
InstalledFontArray& GetInstalledFontList();

// Fills d with the file for the family in the style, or throws one of the two "not found" texts.
// An answer from a cache reports the style asked for.
void GetSystemFontDescriptor(const YString& family, bool bold, bool italic, bool allowStyleFallback,
                             YFontDescriptor& d);

// Scans once a process (sets the scanned mark first).
void EnsureInstalledFontsScanned();
// The scan; never throws.
void RescanSystemFonts();
// Records one answer in the in-memory lookup cache.
void RememberFontCacheEntry(const YString& cachePath, const YString& key, const YString& fontPath);
// Stable: Face without case, then upright before italic, then regular before bold.
void SortInstalledFonts();
// The lookup cache key: the family's letters and digits, then "B" or "0", then "I" or "0".
YString FontCacheKey(const YString& family, bool bold, bool italic);

// The last stop of the font library: the list emptied, the mark cleared, the in-memory cache
// deleted.
void ReleaseSystemFontState();
