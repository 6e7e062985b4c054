// Folder listings and the natural order of names.

#include "core/FolderList.h"

#include <cerrno>
#include <string>

#include "core/CharFold.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFormatter.h"
#include "platform/FileSystem.h"

// ----- YFileFinder ------------------------------------------------------------------------

bool YFileFinder::Entry::TakeFindData(const FindData& data)
{
    isFolder = data.isFolder;
    return isFolder;
}

YFileFinder::YFileFinder() = default;

YFileFinder::~YFileFinder() = default;

// Resets both kinds of listing, so that Next returns false until the next Open. The reader object
// itself is kept for reuse.
void YFileFinder::Close()
{
    if (reader)
        reader->Close();
    nextDrive = -1;
    specialStep = -1;
}

void YFileFinder::Open(const YString& folderPath, Listing listing, const NamedStringLists* filter)
{
    // Ending the old listing first means that an Open which throws leaves nothing of it for Next
    // to continue.
    Close();
    path = folderPath;
    includeFolders = listing.folders;
    includeFiles = listing.files;
    // Only the pointer is kept, so the filter must outlive the calls of Next.
    fileFilter = filter;
    drives.Free();
    if (!path.IsEmpty()) {
        if (!YFile::FolderExistsOnReadyDrive(path)) {
            // The error text tells why: missing, not a folder, not reachable.
            std::string bytes;
            int error = 0;
            if (PathToSystemBytes(path, bytes, error)) {
                platform::FileStatus status;
                // A status read without error still needs a reason to report: a folder that failed
                // the check above gives EIO, anything else ENOTDIR.
                error = platform::GetFileStatus(bytes, status);
                if (error == 0)
                    error = status.isFolder ? EIO : ENOTDIR;
            }
            YString message = FormatText(YString("Could not access path \"{0}\" to get file list."), path);
            message.AppendChar(u' ');
            message.Append(GetSystemErrorText(error));
            throw YException(message, 0);
        }
        std::string bytes;
        int error = 0;
        if (!PathToSystemBytes(path, bytes, error))
            return;
        if (!reader)
            reader = std::make_unique<platform::FolderReader>();
        reader->Open(bytes);  // a folder that cannot be read has no entries
        return;
    }
    if (includeFolders) {
        YFile::GetDriveList(drives);
        // Without a drive, nextDrive stays -1 and Next never reaches the special folders either.
        if (drives.GetCount() > 0) {
            nextDrive = 0;
            specialStep = 0;
        }
    }
}

bool YFileFinder::Next(Entry& entry)
{
    // nextDrive also tells which listing runs: it stays at the drive count while the special
    // folders are handed out and falls to -1 after them.
    if (nextDrive >= 0) {
        if (nextDrive < drives.GetCount()) {
            entry.name = drives[nextDrive++];
            entry.isFolder = true;
            return true;
        }
        // Then the home, desktop, documents and downloads folders.
        static const int32_t special[4] = {SpecialFolderUser, SpecialFolderUserDesktop, SpecialFolderUserDocuments,
                                           SpecialFolderDownload};
        while (specialStep >= 0 && specialStep < 4) {
            YString folder = GetSpecialFolder(special[specialStep]);
            // The step moves on before the folder is tested, so a skipped folder is not tried
            // again. After index 3 it becomes -1, which ends the loop.
            specialStep = specialStep == 3 ? -1 : specialStep + 1;
            // The environment does not supply it, or it names a folder that is not there (a
            // desktop folder of a system without a desktop).
            if (folder.IsEmpty() || !YFile::FolderExists(folder))
                continue;
            entry.name = folder;
            entry.isFolder = true;
            entry.isFullPath = true;
            entry.priority = 1;
            return true;
        }
        nextDrive = -1;
        return false;
    }
    if (!reader || !reader->IsOpen())
        return false;
    platform::FolderEntry found;
    while (reader->Next(found)) {
        // The name must be set before the test below, which looks at its extension. Entries that
        // are not taken overwrite entry too, so its content means nothing once Next returns false.
        entry.name = PathFromSystemBytes(found.name);
        FindData data;
        data.isFolder = found.isFolder;
        data.isLink = found.isLink;
        bool folder = entry.TakeFindData(data);
        if (folder ? includeFolders
                   : includeFiles && (fileFilter == nullptr || fileFilter->ContainsExtensionOf(entry.name)))
            return true;
    }
    reader->Close();
    return false;
}

// ----- listings ---------------------------------------------------------------------------

namespace {

// An entry that also keeps whether it is a link: links to folders are listed, never entered.
struct ListingEntry : YFileFinder::Entry {
    bool isLink = false;
    bool TakeFindData(const YFileFinder::FindData& data) override
    {
        // The base class keeps only isFolder, so the link flag has to be saved here.
        isLink = data.isLink;
        return Entry::TakeFindData(data);
    }
};

}  // namespace

// folder is the path read from disk and prefix the name put in the list; both grow by the same
// component at each level. Each level catches its own exceptions, so a failing subfolder doesn't
// stop the listing of its siblings.
void YFile::GetFileListRecursed(FileListScope scope, const YString& folder, const YString& prefix, YStringArray& list,
                                const NamedStringLists* fileFilter, FolderFilter* folderFilter)
{
    const bool includeFolders = scope.folders;
    const bool recurse = scope.recurse;
    try {
        // A refused subfolder is not opened, but its own name may already be in the list, added by
        // the level above.
        if (folderFilter != nullptr && !folderFilter->AcceptsFolder(folder))
            return;
        YFileFinder finder;
        // Recursion needs the folders even when the caller doesn't want them listed; the test of
        // includeFolders below keeps them out.
        finder.Open(folder, {.folders = includeFolders || recurse, .files = scope.files}, fileFilter);
        ListingEntry entry;
        while (finder.Next(entry)) {
            YString item = JoinPath(prefix, entry.name);
            if (entry.isFolder) {
                if (includeFolders)
                    list.Add(item);
                // A link may lead back to a folder above it, and following it could recurse
                // without end.
                if (recurse && !entry.isLink)
                    GetFileListRecursed(scope, JoinPath(folder, entry.name), item, list, fileFilter, folderFilter);
            } else {
                list.Add(item);
            }
        }
    } catch (const YException&) {
        // A folder that cannot be listed contributes what was found so far.
    } catch (...) {
        ReportSystemException(YString("YFile::GetFileListRecursed"));
    }
}

// Names come out relative to baseFolder, or as normalized paths when it is empty. A path to a
// single file gives that one name if the filter takes it; a path that doesn't exist adds nothing.
void YFile::GetFileList(FileListScope scope, const YString& baseFolder, const YString& folder, YStringArray& list,
                        const NamedStringLists* fileFilter, FolderFilter* folderFilter)
{
    YString normal = NormalizePath(folder);
    YString prefix = baseFolder.IsEmpty() ? normal : MakeRelativePath(normal, NormalizePath(baseFolder));
    if (FolderExists(normal)) {
        GetFileListRecursed(scope, normal, prefix, list, fileFilter, folderFilter);
        // Sorts the whole list, including whatever the caller had in it before.
        list.SortWith(CompareNaturalStrings);
    } else if (scope.files && Exists(normal) && (fileFilter == nullptr || fileFilter->ContainsExtensionOf(normal))) {
        list.Add(prefix);
    }
}

// ----- natural order ----------------------------------------------------------------------

namespace {

inline uint32_t Code(char c)
{
    // Where char is signed, bytes above 127 would otherwise widen to huge codes and not match the
    // same character in a 16-bit text.
    return static_cast<unsigned char>(c);
}
inline uint32_t Code(char16_t c)
{
    return c;
}

inline bool IsRunChar(uint32_t c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-';
}

inline uint32_t Fold(uint32_t c)
{
    if (c >= 192)
        c = FoldCharacter(static_cast<char16_t>(c));
    // This comes after the folding so that an ASCII capital it may yield is lowered as well.
    if (c >= 'A' && c <= 'Z')
        c += 'a' - 'A';
    return c;
}

// Reads a run of at most count characters as a wrapping signed value ('+' counts -5 and '-'
// counts -3, as digits would: the signs are not signs).
template <class C>
int32_t ReadRun(const C* text, int32_t count, int64_t& value)
{
    // Unsigned arithmetic makes the wrap of long runs well defined. For example "1-2" goes 1, then
    // 10 - 3 = 7, then 70 + 2 = 72.
    uint64_t v = 0;
    int32_t n = 0;
    while (n < count && IsRunChar(Code(text[n]))) {
        v = v * 10u + static_cast<uint64_t>(static_cast<int64_t>(Code(text[n])) - 48);
        ++n;
    }
    value = static_cast<int64_t>(v);
    return n;
}

// Alternates a number step, tried at the start, after a blank or control character and after
// another run, with a character step for the rest. The two positions are separate because equal
// numbers may differ in length.
template <class A, class B>
int CompareNaturalOf(const A* a, const B* b, int32_t count)
{
    int32_t i = 0;
    int32_t j = 0;
    for (;;) {
        // Number step.
        if (count <= 0)
            return 0;
        if (IsRunChar(Code(a[i])) && IsRunChar(Code(b[j]))) {
            int64_t va = 0;
            int64_t vb = 0;
            int32_t la = ReadRun(a + i, count, va);
            int32_t lb = ReadRun(b + j, count, vb);
            if (va != vb)
                return va < vb ? -1 : 1;
            uint32_t ca = Code(a[i + la]);
            uint32_t cb = Code(b[j + lb]);
            // The values are equal here, so a text that ends sorts first, and two that both end
            // are equal: "7" and "007" give 0.
            if (ca == 0)
                return -static_cast<int>(cb);
            if (cb == 0)
                return 1;
            // One blank or control character after a run is skipped with it, on each side
            // separately, so "1 a" and "1a" compare equal.
            if (ca <= 32)
                ++la;
            if (cb <= 32)
                ++lb;
            i += la;
            j += lb;
            // The texts may advance by different amounts; the smaller one is charged to count.
            count -= la < lb ? la : lb;
            continue;
        }
        // Character step, repeated while the characters are above the blank.
        for (;;) {
            if (count <= 0)
                return 0;
            uint32_t fa = Fold(Code(a[i]));
            uint32_t fb = Fold(Code(b[j]));
            if (fa != fb)
                return static_cast<int>(fa) - static_cast<int>(fb);
            if (fa == 0)
                return 0;
            ++i;
            ++j;
            --count;
            // Only a blank or control character leads back to the number step. So "file 9" sorts
            // before "file 10", but "file9" after "file10", where '9' meets '1' as a character.
            if (fa <= 32)
                break;
        }
    }
}

}  // namespace

int CompareNatural(const char* a, const char* b, int32_t count)
{
    return CompareNaturalOf(a, b, count);
}

int CompareNatural(const char* a, const char16_t* b, int32_t count)
{
    return CompareNaturalOf(a, b, count);
}

int CompareNatural(const char16_t* a, const char* b, int32_t count)
{
    return CompareNaturalOf(a, b, count);
}

int CompareNatural(const char16_t* a, const char16_t* b, int32_t count)
{
    return CompareNaturalOf(a, b, count);
}

// A null from LiteralChars selects the 16-bit text, so mixed pairs are compared without converting
// either string.
int CompareNaturalStrings(const YString& a, const YString& b)
{
    const int32_t all = YString::WholeText;
    if (const char* la = a.LiteralChars()) {
        if (const char* lb = b.LiteralChars())
            return CompareNatural(la, lb, all);
        return CompareNatural(la, b.WideChars(), all);
    }
    if (const char* lb = b.LiteralChars())
        return CompareNatural(a.WideChars(), lb, all);
    return CompareNatural(a.WideChars(), b.WideChars(), all);
}
