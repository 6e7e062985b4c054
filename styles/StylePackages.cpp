/*
 * Turns a style name into a package path and picks the package to load. A name is first checked by
 * IsStyleName and then compared with the files the folder lists, so the path of an existing
 * package is built from the file's own name, not from the requested one. ChooseStylePackage builds
 * on that and leaves the reading to its callbacks, which report failure by throwing.
 */
#include "styles/StylePackages.h"

#include "core/Paths.h"
#include "core/YException.h"
#include "core/YFile.h"

const YString DefaultStyleName("Zazi");

namespace {

const YString StyleExtension("ystyle");
const YString StyleExtension18("ystyle18");
const YString LibraryExtension("yrf");

// The folder's files (names only, natural order), not recursing.
YStringArray ListFiles(const YString& folder)
{
    YStringArray files;
    if (folder.IsEmpty())
        return files;
    FileListScope scope;
    scope.files = true;
    YFile::GetFileList(scope, folder, folder, files);
    return files;
}

bool HasExtension(const YString& file, const YString& extension)
{
    // The length test demands a base name: ".ystyle" has 7 characters, no more than 6 + 1, and is
    // refused.
    return GetFileExtension(file).EqualsNoCase(extension) && file.Length() > extension.Length() + 1;
}

bool IsStylePackageFile(const YString& file)
{
    return HasExtension(file, StyleExtension) || HasExtension(file, StyleExtension18);
}

}  // namespace

bool IsStyleName(const YString& name) noexcept
{
    if (name.IsEmpty() || name == YString(".") || name == YString(".."))
        return false;
    for (int32_t i = 0; i < name.Length(); ++i) {
        const char16_t c = name[i];
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
    }
    return true;
}

YString FindStylePackage(const YString& folder, const YString& name)
{
    if (!IsStyleName(name))
        return YString();
    const YStringArray files = ListFiles(folder);
    // The extension loop is the outer one, so a ".ystyle18" file wins wherever it stands in the
    // listing.
    for (const YString* extension : {&StyleExtension18, &StyleExtension}) {
        for (const YString& file : files) {
            if (HasExtension(file, *extension) && GetFileBaseName(file).EqualsNoCase(name))
                return JoinPath(folder, file);
        }
    }
    return YString();
}

YString GetPackagePath(const YString& folder, const YString& name)
{
    // FindStylePackage answers empty for a refused name and for a missing package alike. Without
    // this check a refused name would go on to be joined into a path below.
    if (!IsStyleName(name))
        return YString();
    YString path = FindStylePackage(folder, name);
    if (path.IsEmpty())
        path = JoinPath(folder, name + YString(".") + StyleExtension);
    return path;
}

void ListStyleNames(const YString& folder, YStringArray& names)
{
    YStringArray found;
    for (const YString& file : ListFiles(folder)) {
        if (IsStylePackageFile(file))
            found.Add(GetFileBaseName(file));
    }
    found.Sort();
    // Equal names are neighbours after the sort. Going backwards, RemoveAt shifts only entries
    // already compared.
    for (int32_t i = found.GetCount() - 1; i >= 1; --i) {
        if (found[i].CompareNoCase(found[i - 1]) == 0)
            found.RemoveAt(i);
    }
    for (const YString& name : found)
        names.Add(name);
}

YString ChooseStylePackage(const YString& folder, const YString& requested,
                           const std::function<void(const YString& path)>& loadPackage,
                           const std::function<void()>& applySettings)
{
    const YString path = FindStylePackage(folder, requested);
    if (!path.IsEmpty()) {
        try {
            loadPackage(path);
            // Settings that fail count as a failed style, so this call stands inside the try
            // block.
            applySettings();
            return requested;
        } catch (const YException&) {
            // A requested style that cannot be read gives way to the default one.
        } catch (...) {
            ReportSystemException(YString("Load style"));
        }
    }
    YString name = DefaultStyleName;
    // loadPackage must throw YException for a file that does not exist, or the search below is not
    // reached. Other exceptions from it pass to the caller.
    try {
        // A missing default package fails in the open, as a broken one fails in reading.
        loadPackage(GetPackagePath(folder, DefaultStyleName));
    } catch (const YException&) {
        const YStringArray files = ListFiles(folder);
        YString first;
        for (const YString& file : files) {
            if (IsStylePackageFile(file)) {
                first = file;
                break;
            }
        }
        if (first.IsEmpty()) {
            for (const YString& file : files) {
                if (HasExtension(file, LibraryExtension)) {
                    first = file;
                    break;
                }
            }
        }
        if (first.IsEmpty())
            throw YException(YString("No styles are available. Please reinstall the software."));
        name = GetFileBaseName(first);
        // This may be the default package again, when it is broken and first in the listing; its
        // second failure then leaves the function.
        loadPackage(JoinPath(folder, first));
    }
    applySettings();
    return name;
}
