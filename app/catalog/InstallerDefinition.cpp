// The installation definition: loading the trusted copy, the path-macro table built from the
// special folders and the definition's "directory" elements, and the one-time move of uninstall
// definitions from the per-user folder of older versions to the machine-wide folder.

#include <cerrno>
#include <string>

#include "app/catalog/QuarriosCatalog.h"
#include "app/catalog/QuarriosView.h"
#include "core/PathCodec.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "platform/FileSystem.h"
#include "platform/SecureFiles.h"

namespace {

// Occurrences that Replace would make: non-overlapping, left to right, ASCII case ignored.
int64_t CountOccurrences(const YString& text, const YString& name)
{
    int64_t count = 0;
    for (int32_t at = text.FindNoCase(name, 0); at >= 0; at = text.FindNoCase(name, at + name.Length()))
        ++count;
    return count;
}

[[noreturn]] void ThrowEndlessMacros(const YString& original)
{
    ThrowError(YString("The path macros in \"{0}\" refer to each other without end."), original);
}

// Whole-text equality with ASCII letters compared without case (and nothing else folded).
bool EqualsAsciiNoCase(const YString& a, const char* b)
{
    const YString other = YString::FromLatin1(b);
    return a.Length() == other.Length() && a.FindNoCase(other, 0) == 0;
}

bool ReadBooleanAttribute(YElement& element, const YKey& key, bool missing)
{
    const AttributeNode* node = element.FindAttribute(key);
    return node == nullptr ? missing : node->value.ToInt64() != 0;
}

// The entry itself (links not followed) is a regular file.
bool IsPlainRegularFile(const YString& path)
{
    std::string bytes;
    if (!PathToSystem(path, bytes))
        return false;
    platform::FileStatus status;
    if (platform::GetFileStatus(bytes, status) != 0)
        return false;
    return status.exists && !status.isLink && status.isRegular;
}

// Copies a regular file that must not be reached through a link: the source is opened without
// following links (so a link swapped in after the check is refused too) and copied into a new
// target. Returns false when the source is not a regular file; other failures throw.
bool CopyRegularFileNoFollow(const YString& source, const YString& target)
{
    std::string sourceBytes;
    std::string targetBytes;
    if (!PathToSystem(source, sourceBytes) || !PathToSystem(target, targetBytes))
        ThrowError(YString("Could not copy file \"{0}\"."), source);
    int fd = -1;
    const int openError = platform::OpenRegularFileNoFollow(sourceBytes, fd);
    if (openError == ELOOP || openError == EINVAL)
        return false;
    if (openError != 0)
        ThrowFormatted(257, YString("File \"{0}\" could not be opened. Make sure that it exists.\nError: \"{1}\"."),
                       source, GetSystemErrorText(openError));
    const int copyError = platform::CopyDescriptorToNewFile(fd, targetBytes, 0644);
    platform::CloseFile(fd);
    if (copyError != 0)
        ThrowFormatted(256, YString("Could not copy file \"{0}\" to \"{1}\": {2}"), source, target,
                       GetSystemErrorText(copyError));
    return true;
}

bool HasStateExtension(const YString& name)
{
    const YString suffix(".state");
    return name.Length() > suffix.Length() && name.FindLastNoCase(suffix) == name.Length() - suffix.Length();
}

}  // namespace

// --- expansion ----------------------------------------------------------------------------------

YString ExpandPathMacros(const YString& text, const YStringArray& names, const YStringArray& values)
{
    const int32_t macroCount = names.GetCount() < values.GetCount() ? names.GetCount() : values.GetCount();
    YString result = text;
    if (macroCount == 0)
        return result;
    for (int32_t pass = 0; pass < MaxPathMacroPasses; ++pass) {
        int64_t replaced = 0;
        for (int32_t k = 0; k < macroCount; ++k) {
            const YString& name = names[k];
            if (name.IsEmpty())
                continue;
            const int64_t occurrences = CountOccurrences(result, name);
            if (occurrences == 0)
                continue;
            // Refuse before replacing, so that one pass can never build a huge text.
            const int64_t newLength =
                result.Length() + occurrences * (static_cast<int64_t>(values[k].Length()) - name.Length());
            if (newLength > MaxPathMacroLength)
                ThrowEndlessMacros(text);
            replaced += result.Replace(name, values[k], false);
        }
        if (replaced == 0)
            return result;
    }
    ThrowEndlessMacros(text);
}

YString QuarriosCatalog::ExpandPathMacros(const YString& text) const
{
    return ::ExpandPathMacros(text, pathMacroNames, pathMacroValues);
}

// --- loading ------------------------------------------------------------------------------------

void QuarriosCatalog::LoadInstallerDefinition(const YString& fileName)
{
    const YString path = JoinPath(MachineDataFolder, fileName);
    if (!YFile::FileExists(path))
        ThrowException(YString("The installation definition ") + path +
                       YString(" is missing. Please connect to the internet once, or reinstall ") + EditionProductName +
                       YString("."));
    YFileStream stream(path, YFileStream::OpenRead);
    installerDefinition.ReadYBX(stream);
    stream.Close();
    WriteToLog(YString("\nFile InstallerDefinition.ybx loaded successfully.\n"));
}

// --- path macros --------------------------------------------------------------------------------

void QuarriosCatalog::AddPathMacro(YString name, YString value)
{
    pathMacroNames.Add(YString("{") + name + YString("}"));
    pathMacroValues.Add(value);
}

void QuarriosCatalog::CreatePathMacros()
{
    pathMacroNames.Free();
    pathMacroValues.Free();

    // Each special folder but "logs" (the last) gives three macros named after it.
    for (int32_t i = 0; i <= SpecialFolderTemp; ++i) {
        try {
            const YString folder = GetSpecialFolder(i);
            // A folder the environment does not supply defines none of its three macros.
            if (folder.IsEmpty())
                continue;
            const YString name = GetSpecialFolderName(i);
            AddPathMacro(name + YString("32"), folder);
            YString native = folder;
            native.Replace(YString(" (x86)"), YString(), false);
            AddPathMacro(name, native);
            AddPathMacro(name + YString("64"), native);
        } catch (const YException&) {
            // This folder's macros are missing; the others are still built.
        } catch (...) {
            ReportSystemException(YString("Creating path macros"));
        }
    }

    AddPathMacro(YString(".exe"), YString(".exe"));

    const YKey available("Available");
    const YKey windows("windows");
    const YString directory("directory");
    for (YElement* element = installerDefinition.firstChild; element != nullptr; element = element->nextSibling) {
        if (!element->IsNamed(directory))
            continue;
        element->SetAttribute(available, YVariant(false));
        if (ReadBooleanAttribute(*element, windows, true))
            element->SetAttribute(available, YVariant(true));
    }

    for (YElement* element = installerDefinition.firstChild; element != nullptr; element = element->nextSibling) {
        if (!element->IsNamed(directory) || !ReadBooleanAttribute(*element, available, true))
            continue;
        try {
            YString value = element->GetRequiredAttribute(YKey("default")).ToText();
            const YString prefix = element->GetRequiredAttribute(YKey("defaultprefix")).ToText();
            // Earlier directories' macros may appear in the prefix.
            const YString expanded = ExpandPathMacros(prefix);
            const int32_t at = value.FindNoCase(prefix, 0);
            if (at >= 0) {
                value.Remove(at, prefix.Length());
                value.Insert(at, expanded);
            }
            const YString id = element->GetRequiredAttribute(YKey("id")).ToText();
            // The product's own folder is fixed, whatever the file says.
            if (EqualsAsciiNoCase(id, "destination"))
                value = JoinPath(GetSpecialFolder(SpecialFolderProgramFiles), YString::FromLiteral(CompanyFolderName));
            AddPathMacro(id, value);
        } catch (const YException& error) {
            GetView().ShowErrorBox(error.message, YString());
        }
    }
}

// --- uninstall definitions of older versions ----------------------------------------------------

void QuarriosCatalog::MigrateUninstallDefinitions()
{
    bool elevated = false;
    try {
        elevated = isElevated && isElevated();
    } catch (const YException&) {
        elevated = false;
    }
    if (!elevated)
        return;

    const YString newFolder = JoinPath(MachineDataFolder, YString("Uninstall"));
    const YString marker = JoinPath(newFolder, YString("Migrated"));
    const bool markerExisted = YFile::Exists(marker);

    if (!OldUninstallFolder.IsEmpty() && YFile::FolderExists(OldUninstallFolder)) {
        try {
            YStringArray all;
            YFile::GetFileList({.files = true}, OldUninstallFolder, OldUninstallFolder, all);
            if (!markerExisted)
                YFile::CreatePath(newFolder);
            int64_t moved = 0;
            for (const YString& name : all) {
                if (!HasStateExtension(name))
                    continue;
                try {
                    const YString source = JoinPath(OldUninstallFolder, name);
                    const YString target = JoinPath(newFolder, name);
                    // Root must not copy whatever a planted link or special file points at: only
                    // plain regular files are moved, anything else stays where it is.
                    if (!IsPlainRegularFile(source)) {
                        WriteToLog(YString("Cannot move the uninstall definition ") + name +
                                   YString(": it is not a regular file."));
                        continue;
                    }
                    if (!markerExisted && !YFile::Exists(target)) {
                        if (!CopyRegularFileNoFollow(source, target)) {
                            WriteToLog(YString("Cannot move the uninstall definition ") + name +
                                       YString(": it is not a regular file."));
                            continue;
                        }
                    }
                    if (YFile::Exists(target)) {
                        YFile::Delete(source);
                        ++moved;
                    }
                } catch (const YException& error) {
                    WriteToLog(YString("Cannot move the uninstall definition ") + name + YString(": ") + error.message);
                }
            }
            if (moved > 0)
                WriteToLog(FormatText(YString("{0} uninstall definitions moved to {1}."), moved, newFolder));
            try {
                YFile::RemoveFolder(OldUninstallFolder);
            } catch (const YException&) {
                // The folder still holds other files: it stays.
            }
        } catch (const YException& error) {
            WriteToLog(YString("Cannot move the uninstall definitions: ") + error.message);
            return;
        }
    }

    if (!markerExisted) {
        try {
            YMemoryStream empty;
            WriteStreamToFile(marker, empty);
        } catch (const YException& error) {
            WriteToLog(YString("Cannot move the uninstall definitions: ") + error.message);
        }
    }
}
