#include "io/ExtractPack.h"

#include <atomic>
#include <memory>

#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "core/YModule.h"
#include "io/ProgressControls.h"
#include "io/YResourceLibrary.h"
#include "text/YElement.h"

namespace {

std::atomic<PresetMergeHook> mergeHook{nullptr};

constexpr int64_t CopyPieceSize = 1 << 20;

// "filesize" as decimal text with an optional '-'; a missing attribute, or one without digits,
// counts 0. Saturates instead of overflowing.
int64_t ReadDecimalSize(const YElement& element)
{
    AttributeNode* node = element.FindAttribute(YKey("filesize"));
    if (!node)
        return 0;
    YString text = node->value.ToText();
    int32_t i = 0;
    bool negative = false;
    if (i < text.Length() && text[i] == u'-') {
        negative = true;
        ++i;
    }
    int64_t value = 0;
    for (; i < text.Length() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        int64_t digit = text[i] - u'0';
        if (value > (INT64_MAX - digit) / 10) {
            value = INT64_MAX;
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

int64_t SaturatingAdd(int64_t a, int64_t b)
{
    if (b > 0 && a > INT64_MAX - b)
        return INT64_MAX;
    if (b < 0 && a < INT64_MIN - b)
        return INT64_MIN;
    return a + b;
}

int64_t AttributeInteger(const YElement& element, const YKey& key)
{
    AttributeNode* node = element.FindAttribute(key);
    return node ? node->value.ToInt64() : 0;
}

// The path as the file system gets it: packages come from Windows, so '\\' separates too.
YString SystemRelative(const YString& path)
{
    YString result = path;
    if (result.FindChar(u'\\') >= 0)
        result.ReplaceChar(u'\\', u'/');
    return result;
}

void AppendLogEntry(YElement* log, const YString& kind, const YString& path)
{
    if (!log)
        return;
    YElement* entry = log->AddChild(kind);
    entry->value = YVariant(path);
}

}  // namespace

void BindPresetMergeHook(PresetMergeHook hook)
{
    mergeHook.store(hook);
}

PresetMergeHook GetPresetMergeHook()
{
    return mergeHook.load();
}

void MergePresetFile(ProgressOwner* owner, const YString& destination, YStream& presets, const YDateTime& packageTime,
                     YString& report)
{
    PresetMergeHook hook = mergeHook.load();
    if (!hook)
        throw YException(YString("Merging preset files is not available."), 0);
    hook(owner, destination, presets, packageTime, report);
}

ProgressOwner* GetProgressOwner(ProgressControls* progress)
{
    ProgressOwner* owner = nullptr;
    if (progress && (progress->HasWindow() || progress->HasBar()))
        owner = progress->GetProgressOwner();
    if (!owner)
        throw YException(YString("Error retrieving progress control."), 0);
    return owner;
}

void ValidateLibraryPaths(YElement& root)
{
    VisitDescendants(root, [](const YElement& element) {
        if (!element.IsNamed(YString("dir")) && !element.IsNamed(YString("file")))
            return;
        YString path = element.GetRequiredAttribute(YKey("path")).ToText();
        if (!IsSafeRelativePath(path))
            throw YException(YString("Invalid path ") + path + YString(" in the library, nothing was extracted."), 0);
    });
}

void ExtractPack(YResourceLibrary& library, const YString& targetFolder, ProgressControls* progress,
                 YElement* alternativeRoot, YElement* installLog, uint32_t flags)
{
    YElement& root = alternativeRoot ? *alternativeRoot : static_cast<YElement&>(library);
    ValidateLibraryPaths(root);

    const bool window = progress && progress->HasWindow();
    const bool bar = progress && progress->HasBar();
    const bool label = progress && progress->HasLabel();
    if (window || bar || label) {
        int64_t total = 0;
        for (YElement* child = root.firstChild; child; child = child->nextSibling)
            if (child->IsNamed(YString("file")))
                total = SaturatingAdd(total, ReadDecimalSize(*child));
        double maximum = static_cast<double>(total < 1 ? 1 : total);
        if (label)
            progress->SetTimedCaption(YString(), true);
        if (window)
            progress->SetStage(YString(), 0, maximum, 0, 0, false);
        if (bar) {
            progress->SetBarRange(0, maximum);
            progress->SetBarValue(0, false);
        }
    }

    for (YElement* child = root.firstChild; child; child = child->nextSibling) {
        if (!child->IsNamed(YString("dir")))
            continue;
        YString path = child->GetRequiredAttribute(YKey("path")).ToText();
        YFile::CreatePath(JoinPath(targetFolder, SystemRelative(path)));
        AppendLogEntry(installLog, YString("dir"), path);
    }

    std::unique_ptr<uint8_t[]> buffer(new uint8_t[CopyPieceSize]);
    int64_t bytesWritten = 0;
    int32_t fileCount = 0;
    for (YElement* child = root.firstChild; child; child = child->nextSibling) {
        if (!child->IsNamed(YString("file")))
            continue;
        YString path = child->GetRequiredAttribute(YKey("path")).ToText();
        YString status = FormatText(YString("Extracting {0}"), path);
        if (label)
            progress->SetTimedCaption(status, false);
        if (window)
            progress->SetStageText(status, 0, false);

        YString destination = JoinPath(targetFolder, SystemRelative(path));
        YString folder = GetFolderPart(destination);
        if (installLog) {
            AppendLogEntry(installLog, YString("file"), path);
            // A file directly in the target gives no folder to log: the target itself is never
            // part of what an uninstallation removes.
            YString relativeFolder = GetFolderPart(path);
            if (!relativeFolder.IsEmpty() && !YFile::FolderExists(folder))
                AppendLogEntry(installLog, YString("dir"), relativeFolder);
        }
        YFile::CreatePath(folder);

        std::unique_ptr<LayeredMemoryStream> entry = library.OpenFileEntry(*child);
        YStream& source = *entry;
        if ((flags & ExtractMergePresets) != 0 && YFile::Exists(destination) &&
            GetFileExtension(destination).EqualsNoCase(YString("presets"))) {
            ProgressOwner* owner = GetProgressOwner(progress);
            YMemoryStream presets;
            CopyStream(source, presets, INT64_MAX);
            presets.Seek(0, YStream::FromStart);
            YDateTime now;
            now.SetNow();
            YString report;
            MergePresetFile(owner, destination, presets, now, report);
        } else {
            YFileStream file(destination, YFileStream::OpenCreate);
            while (true) {
                int64_t got = source.Read(buffer.get(), CopyPieceSize);
                if (got > 0) {
                    file.Write(buffer.get(), got);
                    bytesWritten += got;
                    if (window)
                        progress->AddStageValue(static_cast<double>(got), 0, false);
                    if (bar)
                        progress->AddBarValue(static_cast<double>(got), false);
                }
                if (got < CopyPieceSize)
                    break;
            }
            file.CloseChecked();
        }
        entry.reset();
        ++fileCount;
    }

    for (YElement* element = installLog; element; element = element->parent) {
        element->SetAttribute(YKey("size"), YVariant(SaturatingAdd(AttributeInteger(*element, YKey("size")), bytesWritten)));
        element->SetAttribute(YKey("count"),
                              YVariant(static_cast<int32_t>(AttributeInteger(*element, YKey("count")) + fileCount)));
    }
}

YString GetInstallLogFolder(YString& out)
{
    YString name("InstalledProducts");
    if (YModule* module = FindModuleInstance(YString()))
        out = module->GetDataPath_User(name, false);
    else
        out = NormalizePath(JoinPath(GetSpecialFolder(SpecialFolderUserData), name));
    try {
        YFile::CreatePath(out);
    } catch (const YException&) {
    } catch (...) {
        ReportSystemException(YString("Create install log path"));
    }
    return out;
}
