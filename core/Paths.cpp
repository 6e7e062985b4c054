#include "core/Paths.h"

#include <cerrno>
#include <string>

#include "core/PathCodec.h"
#include "core/YArray.h"
#include "platform/FileSystem.h"

namespace {

bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

// Index of the later of the last '/' and the last '\\'; -1 when there is none.
int32_t LastSeparator(const YString& path)
{
    int32_t slash = path.FindLastChar(u'/');
    int32_t backslash = path.FindLastChar(u'\\');
    return slash > backslash ? slash : backslash;
}

bool IsLoneSeparator(const YString& path)
{
    return path.Length() == 1 && IsSeparator(path[0]);
}

// Index of the last '.' of the file name; -1 when the file name has none.
int32_t ExtensionDot(const YString& path)
{
    int32_t dot = path.FindLastChar(u'.');
    return dot > LastSeparator(path) ? dot : -1;
}

// A name step that goes one folder up: ".." alone or "../" at the front.
bool StartsWithParentStep(const YString& name)
{
    if (name.Length() < 2 || name[0] != u'.' || name[1] != u'.')
        return false;
    return name.Length() == 2 || name[2] == u'/';
}

}  // namespace

YString NormalizePath(const YString& path, const YString& currentFolder)
{
    if (path.IsEmpty())
        return path;
    YString result;
    if (IsSeparator(path[0])) {
        result = path;
    } else {
        YString folder = currentFolder.IsEmpty() ? YString() : NormalizePath(currentFolder, YString());
        if (folder.IsEmpty()) {
            // Without a known working folder the path stays relative rather than being put
            // below the root by accident.
            result = path;
        } else {
            result = folder;
            if (folder[folder.Length() - 1] != u'/')
                result.AppendChar(u'/');
            result.Append(path);
        }
    }
    result.ReplaceChar(u'\\', u'/');
    // No trailing separator; the root "/" is the one path that ends in one.
    int32_t n = result.Length();
    int32_t keep = n;
    while (keep > 1 && result[keep - 1] == u'/')
        --keep;
    if (keep < n)
        result.Remove(keep, n - keep);
    return result;
}

YString NormalizePath(const YString& path)
{
    if (path.IsEmpty() || IsSeparator(path[0]))
        return NormalizePath(path, YString());
    std::string bytes;
    YString folder;
    if (platform::GetCurrentFolder(bytes) == 0)
        folder = PathFromSystemBytes(bytes);
    return NormalizePath(path, folder);
}

YString JoinPath(const YString& folder, const YString& name)
{
    if (folder.IsEmpty())
        return name;
    if (name.IsEmpty() || IsLoneSeparator(name))
        return folder;
    YString n = name;
    if (IsSeparator(n[0]))
        n.Remove(0, 1);
    YString f;
    if (IsLoneSeparator(folder)) {
        f = "/";  // the root
    } else {
        f = folder;
        if (f[f.Length() - 1] != u'/')
            f.AppendChar(u'/');
    }
    // Leading ".." steps of the name take components off the folder.
    while (f.Length() >= 2 && StartsWithParentStep(n)) {
        // f ends with '/'; its last component lies between the '/' before it and that end.
        int32_t end = f.Length() - 1;
        int32_t before = -1;
        for (int32_t i = end - 1; i >= 0; --i) {
            if (f[i] == u'/') {
                before = i;
                break;
            }
        }
        int32_t start = before + 1;
        if (end - start == 2 && f[start] == u'.' && f[start + 1] == u'.')
            break;  // the folder already climbs: keep the steps
        n.Remove(0, n.Length() == 2 ? 2 : 3);
        f = before < 0 ? YString() : f.Left(before + 1);
    }
    f.Append(n);
    return f;
}

YString GetFolderPart(const YString& path)
{
    int32_t sep = LastSeparator(path);
    if (sep < 0)
        return YString();
    if (sep == 0)
        return path.Length() > 1 ? YString("/") : YString();  // the root has no folder part
    return path.Left(sep);
}

YString GetFileNamePart(const YString& path)
{
    int32_t sep = LastSeparator(path);
    return sep < 0 ? path : path.Mid(sep + 1);
}

YString GetFileExtension(const YString& path)
{
    int32_t dot = ExtensionDot(path);
    return dot < 0 ? YString() : path.Mid(dot + 1);
}

YString GetFileBaseName(const YString& path)
{
    YString name = GetFileNamePart(path);
    int32_t dot = name.FindLastChar(u'.');
    return dot < 0 ? name : name.Left(dot);
}

YString RemoveFileExtension(const YString& path)
{
    int32_t dot = ExtensionDot(path);
    if (dot < 0 || dot == path.Length() - 1)
        return path;
    return path.Left(dot);
}

YString ReplaceFileExtension(const YString& path, const YString& extension)
{
    int32_t dot = ExtensionDot(path);
    YString result;
    if (dot >= 0) {
        result = path.Left(dot + 1);
    } else {
        result = path;
        result.AppendChar(u'.');
    }
    result.Append(extension);
    return result;
}

YString SiblingPath(const YString& path, const YString& name)
{
    return JoinPath(GetFolderPart(path), name);
}

bool IsRelativePath(const YString& path)
{
    int32_t n = path.Length();
    if (n == 0)
        return true;
    if (IsSeparator(path[0]))
        return false;
    if (path.FindChar(u':') >= 0)
        return false;
    int32_t start = 0;
    while (start <= n) {
        int32_t end = start;
        while (end < n && !IsSeparator(path[end]))
            ++end;
        int32_t dots = 0;
        bool onlyDotsAndBlanks = true;
        for (int32_t i = start; i < end; ++i) {
            char16_t c = path[i];
            if (c == u'.')
                ++dots;
            else if (c != u' ')
                onlyDotsAndBlanks = false;
        }
        if (onlyDotsAndBlanks && dots >= 2)
            return false;
        start = end + 1;
    }
    return true;
}

bool IsBareFileName(const YString& path)
{
    if (path.IsEmpty())
        return false;
    if (path.Length() == 1 && path[0] == u'.')
        return false;
    return IsRelativePath(path) && LastSeparator(path) < 0;
}

bool IsSafeRelativePath(const YString& path)
{
    if (path.IsEmpty() || !IsRelativePath(path))
        return false;
    // At least one component other than "" and ".": the path then names something strictly
    // below the folder (".." components are already refused by IsRelativePath).
    int32_t n = path.Length();
    int32_t start = 0;
    while (start < n) {
        int32_t end = start;
        while (end < n && !IsSeparator(path[end]))
            ++end;
        int32_t len = end - start;
        if (len > 1 || (len == 1 && path[start] != u'.'))
            return true;
        start = end + 1;
    }
    return false;
}

YString MakeRelativePath(const YString& path, const YString& baseFolder)
{
    if (path == baseFolder)
        return YString();
    if (baseFolder.IsEmpty())
        return path;
    YStringArray p;
    YStringArray b;
    path.SplitToArray(u'/', p, YString());
    baseFolder.SplitToArray(u'/', b, YString());
    int32_t limit = p.GetCount() < b.GetCount() ? p.GetCount() : b.GetCount();
    int32_t k = 0;
    while (k < limit && p[k] == b[k])
        ++k;
    if (k == 0)
        return path;
    YString result;
    for (int32_t i = k; i < b.GetCount(); ++i)
        result = JoinPath(result, YString(".."));
    for (int32_t i = k; i < p.GetCount(); ++i)
        result = JoinPath(result, p[i]);
    return result;
}

bool PathToSystemBytes(const YString& path, std::string& bytes, int& error)
{
    // '\\' stays a separator on the way to the system too: a path from a Windows package such
    // as "sub\\file.txt" names the file below "sub".
    YString system = path;
    if (system.FindChar(u'\\') >= 0)
        system.ReplaceChar(u'\\', u'/');
    if (!PathToSystem(system, bytes)) {
        error = EILSEQ;
        return false;
    }
    error = 0;
    return true;
}

YString PathFromSystemBytes(const std::string& bytes)
{
    return PathFromSystem(bytes);
}
