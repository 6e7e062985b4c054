#pragma once
// The system's font configuration (fontconfig): the font files it knows and the files it offers
// for a family. One configuration serves the process; it is loaded at the first call (reading
// FONTCONFIG_FILE and the user's configuration as fontconfig always does). Every call returns 0
// or an errno value (ENOMEM when fontconfig cannot load or answer); nothing throws. Paths are the
// raw bytes fontconfig gives.

#include <string>
#include <vector>

namespace platform {

// A font file that fontconfig offers, with every family name it states.
struct FontConfigCandidate {
    std::string path;
    std::vector<std::string> families;
    int weight = 0;  // fontconfig's weight (80 regular, 200 bold)
    int slant = 0;   // fontconfig's slant (0 roman, 100 italic, 110 oblique)
};

// Adds a folder of application fonts to the configuration, once (ENOENT when it is no folder).
int AddApplicationFontFolder(const std::string& folder);

// The first face (index 0) of every font file the configuration lists whose extension is "ttf" or
// "otf" in any letter case, each path once (compared exactly), in fontconfig's order.
int ListFontFiles(std::vector<std::string>& paths);

// The files fontconfig sorts best first for the family at regular or bold weight and roman or
// italic slant, substitutes included (a caller that wants the family itself checks the names).
// Only first faces of files with a path are given, each path once.
int SortFontsForFamily(const std::string& family, bool bold, bool italic, std::vector<FontConfigCandidate>& candidates);

// Forgets the loaded configuration: the next call loads it again (for a changed FONTCONFIG_FILE).
void ResetFontConfiguration();

}  // namespace platform
