#pragma once
// Folder listings (YFileFinder) and the natural order that sorts names so that their numbers
// compare by value.

#include <cstdint>
#include <memory>

#include "core/YArray.h"
#include "core/YString.h"

class NamedStringLists;

namespace platform {
class FolderReader;
}

// Enumerates one folder, or for an empty path (with folders included) the drives and then the
// home, desktop, documents and downloads folders that exist. The names "." and ".." never come
// back.
class YFileFinder {
public:
    // What the system tells of an entry found.
    struct FindData {
        bool isFolder = false;  // a folder, or a link that leads to one
        bool isLink = false;
    };

    struct Entry {
        YString name;  // the name without folder; a whole path for a special folder
        bool isFolder = false;
        bool isFullPath = false;  // name is a whole path (the special folders)
        uint8_t priority = 0;     // 1 for the special folders

        virtual ~Entry() = default;
        // Takes what the system found: sets isFolder and returns it.
        virtual bool TakeFindData(const FindData& data);
    };

    YFileFinder();
    ~YFileFinder();
    YFileFinder(const YFileFinder&) = delete;
    YFileFinder& operator=(const YFileFinder&) = delete;

    // Throws "Could not access path \"{0}\" to get file list." (and the error text) for a path
    // that is not a folder on a ready drive; a folder on a removable or network drive is not
    // tested, and when it cannot be read the finder just has no entries.
    // Which entries the finder takes.
    struct Listing {
        bool folders = false;
        bool files = false;
    };
    void Open(const YString& path, Listing listing, const NamedStringLists* fileFilter);
    // Fills entry with the next entry taken; false when there is none.
    bool Next(Entry& entry);
    void Close();

private:
    YString path;
    bool includeFolders = false;
    bool includeFiles = false;
    const NamedStringLists* fileFilter = nullptr;
    int32_t specialStep = -1;  // -1 when no special folder is pending, else 0 to 3
    std::unique_ptr<platform::FolderReader> reader;
    YStringArray drives;     // the drive roots being listed
    int32_t nextDrive = -1;  // index of the next drive root; -1 when not listing drives
};

// Natural order of two zero-terminated texts, at most count characters: runs of '0'-'9', '+'
// and '-' that begin a text, follow a blank or control character or follow another run compare
// by value; other characters compare folded and without ASCII case. Negative when a sorts first.
int CompareNatural(const char* a, const char* b, int32_t count);
int CompareNatural(const char* a, const char16_t* b, int32_t count);
int CompareNatural(const char16_t* a, const char* b, int32_t count);
int CompareNatural(const char16_t* a, const char16_t* b, int32_t count);
// The member of the family that fits the two strings' storage, over the whole texts.
int CompareNaturalStrings(const YString& a, const YString& b);
