// Fuzzes the path operations on 8-bit (literal) and 16-bit texts, and the path codec.
//
// Input: the first byte chooses the form (even: 8-bit, odd: 16-bit little-endian units); the
// rest holds a folder f and a name n separated by the first zero character.
//
// Checks:
// - for a non-empty n with IsRelativePath (n) and any f but "", "/" and "\\", JoinPath (f, n) is
//   f, a '/' unless f ends with one, and n. JoinPath applies leading ".." steps of the name to
//   the folder, but IsRelativePath already refuses every name with a ".." component (a component
//   of only dots and blanks with two dots), so the check holds for every such n unrestricted;
// - IsBareFileName (n) implies IsSafeRelativePath (n), which implies IsRelativePath (n);
// - NormalizePath gives an empty result only for an empty path, never a '\\', and a trailing
//   '/' only for the root "/";
// - the name parts are pieces of the path;
// - the path codec gives back its input bytes (up to the first zero byte).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/PathCodec.h"
#include "core/Paths.h"
#include "core/YString.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsSuffix(const YString& text, const YString& part)
{
    return part.IsEmpty() || text.EndsWith(part);
}

void CheckPaths(const YString& f, const YString& n)
{
    // Joining.
    YString joined = JoinPath(f, n);
    bool rootOrEmpty = f.IsEmpty() || (f.Length() == 1 && (f[0] == u'/' || f[0] == u'\\'));
    if (!n.IsEmpty() && IsRelativePath(n) && !rootOrEmpty) {
        YString expected = f;
        if (f[f.Length() - 1] != u'/')
            expected.AppendChar(u'/');
        expected.Append(n);
        Check(joined == expected);
    }

    // The three relative tests nest.
    for (const YString* p : {&f, &n}) {
        bool relative = IsRelativePath(*p);
        bool safe = IsSafeRelativePath(*p);
        bool bare = IsBareFileName(*p);
        Check(!bare || safe);
        Check(!safe || relative);
    }

    // Normal form.
    for (const YString* p : {&f, &n}) {
        YString normal = NormalizePath(*p, YString("/w"));
        Check(normal.IsEmpty() == p->IsEmpty());
        Check(normal.FindChar(u'\\') < 0);
        if (normal.Length() > 1)
            Check(normal[normal.Length() - 1] != u'/');
        if (!normal.IsEmpty())
            Check(normal[0] == u'/');
    }

    // Name parts.
    YString name = GetFileNamePart(f);
    Check(IsSuffix(f, name));
    YString folder = GetFolderPart(f);
    Check(folder.Length() < f.Length() || f.IsEmpty());
    YString extension = GetFileExtension(f);
    Check(IsSuffix(name, extension));
    YString base = GetFileBaseName(f);
    Check(name.StartsWith(base));
    YString without = RemoveFileExtension(f);
    Check(f.StartsWith(without));
    YString replaced = ReplaceFileExtension(f, n);
    Check(replaced.EndsWith(n) || n.IsEmpty());
    (void)SiblingPath(f, n);

    // Relative forms: equal paths give the empty text.
    Check(MakeRelativePath(f, f).IsEmpty());
    (void)MakeRelativePath(f, n);
    (void)MakeRelativePath(n, f);
}

void CheckCodec(const uint8_t* data, size_t size)
{
    std::string bytes;
    for (size_t i = 0; i < size && data[i] != 0; ++i)
        bytes += static_cast<char>(data[i]);
    YString text = PathFromSystem(bytes);
    std::string back;
    Check(PathToSystem(text, back));
    Check(back == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CheckCodec(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        // 8-bit: two zero-terminated texts read as literals (they outlive the strings).
        std::string f;
        std::string n;
        size_t i = 1;
        for (; i < size && data[i] != 0; ++i)
            f += static_cast<char>(data[i]);
        for (++i; i < size && data[i] != 0; ++i)
            n += static_cast<char>(data[i]);
        CheckPaths(YString::FromLiteral(f.c_str()), YString::FromLiteral(n.c_str()));
    } else {
        std::u16string f;
        std::u16string n;
        size_t i = 1;
        for (; i + 1 < size; i += 2) {
            char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
            if (c == 0)
                break;
            f += c;
        }
        for (i += 2; i + 1 < size; i += 2) {
            char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
            if (c == 0)
                break;
            n += c;
        }
        CheckPaths(YString(f), YString(n));
    }
    return 0;
}
