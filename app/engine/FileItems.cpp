#include "app/engine/FileItems.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/FileOperationUtilities.h"
#include "app/engine/FileOperations.h"
#include "core/DecimalReader.h"
#include "core/PathCodec.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "platform/ContainedFiles.h"
#include "platform/Process.h"
#include "text/NumberText.h"
#include "text/YElement.h"

namespace {

bool IsTrue(YElement& element, const YKey& key, int32_t defaultValue)
{
    AttributeNode* node = element.FindAttribute(key);
    return (node != nullptr ? node->value.ToInt() : defaultValue) != 0;
}

// The largest "filesize" a package entry may declare: 1 TiB.
constexpr int64_t MaxPackageFileSize = int64_t(1) << 40;

// "filesize" as the package declares it. A text's digits are read whole: one that does not fit
// in 64 bits saturates (and so fails the bound of a size), where the plain conversion would keep
// only its remainder.
int64_t DeclaredFileSize(const YVariant& value)
{
    return value.IsText() ? ReadDecimalInteger(value.ToText()) : value.ToInt64();
}

void Log(bool planOnly, const YString& text)
{
    if (!planOnly)
        WriteToLog(text);
}

YString Dashes()
{
    YString line;
    for (int32_t i = 0; i < 57; ++i)
        line += u'-';
    return line;
}

// A program of the package below the target: the value must pass the name rule, and its
// folders below the target must not be links.
struct ProgramPlace {
    YString path;
    std::string root;
    std::string folder;
    std::string leaf;
};

ProgramPlace PlaceProgram(const YString& target, const YString& value)
{
    auto refuse = [&]() {
        ThrowException(YString("Invalid file name ") + value + YString(" in the installation data of ") + target +
                       YString("."));
    };
    if (!IsRelativeOperationPath(value))
        refuse();
    ProgramPlace place;
    place.path = JoinPath(target, value);
    std::string relative;
    if (!PathToSystem(target, place.root) || !PathToSystem(value, relative))
        refuse();
    const size_t slash = relative.find_last_of('/');
    place.leaf = slash == std::string::npos ? relative : relative.substr(slash + 1);
    if (slash != std::string::npos)
        place.folder = relative.substr(0, slash);
    if (place.leaf.empty() || place.leaf == "." || place.leaf == "..")
        refuse();
    bool missing = false;
    const int error = platform::ProbeFolderBelow(place.root, place.folder, missing);
    if (error == ELOOP || error == EINVAL)
        ThrowException(YString("The destination ") + place.path +
                       YString(" passes through a symbolic link, nothing was written."));
    return place;
}

// Runs one program of the package and returns its exit code.
int32_t RunProgram(const ProgramPlace& place, const YStringArray& parameters)
{
    WriteToLog(YString("Executing ") + place.path);
    int folder = -1;
    int error = platform::OpenFolderBelow(place.root, place.folder, false, folder);
    if (error == ELOOP || error == EINVAL)
        ThrowException(YString("The destination ") + place.path +
                       YString(" passes through a symbolic link, nothing was written."));
    // Packages carry no mode bits: the program becomes executable just before it runs.
    if (error == 0)
        error = platform::SetModeAt(folder, place.leaf, 0755);
    platform::CloseDescriptor(folder);
    platform::ProcessStart start;
    int32_t exitCode = 0;
    if (error == 0) {
        std::string program;
        PathToSystem(place.path, program);
        start.program = program;
        for (const YString& parameter : parameters) {
            std::string bytes;
            PathToSystem(parameter, bytes);
            start.arguments.push_back(bytes);
        }
        PathToSystem(GetFolderPart(place.path), start.workingFolder);
        start.wait = true;
        int code = 0;
        error = platform::StartProcess(start, code);
        exitCode = code;
    }
    if (error != 0)
        ThrowException(FormatText(YString("Could not execute file \"{0}\"."), place.path) + YString(" ") +
                       GetSystemErrorText(error));
    WriteToLog(FormatText(YString("Return value {0}"), exitCode));
    return exitCode;
}

void LoadComponents(YElement& components)
{
    try {
        components.LoadFile(GetInstallerComponentsPath());
    } catch (const YException&) {
        components.Clear();
    }
    components.name = YString("InstalledComponents");
}

}  // namespace

YString GetInstallerComponentsPath()
{
    return JoinPath(UserDataFolder, YString("InstallerComponents.xml"));
}

YString GetOnlyOnceKey(const YString& itemName)
{
    YString key = itemName;
    key.KeepAlphanumeric();
    return key;
}

bool IsSuccessfulProgramExit(int32_t exitCode)
{
    for (int32_t code : {0, 1638, 1641, 3010})
        if (exitCode == (code & 0xFF))
            return true;
    return false;
}

namespace {

// What each enabled target of a definition processes: its files and their declared bytes.
struct FileItemsMeasure {
    int32_t files = 0;
    int64_t bytes = 0;
};

// One pass of ProcessFileItems over a definition, stage by stage: the stages share the mode,
// the options every target starts from, the deferred operations and the plan being recorded.
class FileItemsPass {
public:
    FileItemsPass(FileOperationContext& context, YElement& definition, bool uninstall, bool planOnly)
        : context(context), definition(definition), itemName(definition.GetAttributeText("name")), uninstall(uninstall),
          planOnly(planOnly), deferred(planOnly || uninstall ? nullptr : &pending)
    {
    }
    FileItemsPass(const FileItemsPass&) = delete;
    FileItemsPass& operator=(const FileItemsPass&) = delete;
    // What the pass did not commit is undone: the installed version stays as it was.
    ~FileItemsPass() { DiscardFileOperations(pending); }

    // The files of the definition and their declared sizes; a size no file can have refuses
    // the package.
    FileItemsMeasure Measure() const;
    // Makes the item's folder and every enabled copy's (when installing) and adds the measure
    // to the totals once for each enabled target. Returns whether the item's own target is on.
    bool PrepareTargets(const FileItemsMeasure& measure);
    // The options every target starts from: the item detection of the definition.
    void SetBaseOptions(bool allowAll);
    // The item's own folder, then its programs (installation) or the folder's removal
    // (uninstallation). False when an only-once component is recorded already: the pass ends.
    bool ApplyMainTarget();
    // Every enabled copy, with its extension map.
    void ApplyCopies();
    // The deferred renames and deletions of an installation.
    void Commit();

    FileOperationPlan plan;

private:
    FileOperationOptions OptionsFor(YElement& element, const YString& target);
    void LogMainTarget(const YString& target) const;
    // Runs the programs of the main target; true when every one ended with a success code.
    bool RunPrograms(const YString& target);
    void RecordComponent(YElement& components, const YKey& key);
    void RemoveTargetFolder(const YString& target);

    FileOperationContext& context;
    YElement& definition;
    const YString itemName;
    const bool uninstall;
    const bool planOnly;
    FileOperationOptions base;
    // An installation's renames and deletions wait until every file of the package is written:
    // a run that fails part-way (a full disk) leaves the installed version as it was.
    PendingFileOperations pending;
    PendingFileOperations* const deferred;
};

FileItemsMeasure FileItemsPass::Measure() const
{
    YPointerArray files;
    definition.CollectDescendants(YString("file"), files);
    FileItemsMeasure measure;
    for (int32_t i = 0; i < files.GetCount(); ++i) {
        YElement& file = *static_cast<YElement*>(files[i]);
        if (uninstall) {
            ++measure.files;
            continue;
        }
        const YString op = file.GetRequiredAttribute("op").ToText();
        Log(planOnly, FormatText(YString("  file {0} op {1}"), file.GetAttributeText("name"), op));
        if (!op.EqualsNoCase(YString("leave")))
            ++measure.files;
        if (op.EqualsNoCase(YString("create")) || op.EqualsNoCase(YString("update"))) {
            const int64_t fileSize = DeclaredFileSize(file.GetRequiredAttribute("filesize"));
            // A size no file can have is a damaged definition; the bound keeps every sum of
            // sizes (over the targets too) far from overflowing.
            if (fileSize < 0 || fileSize > MaxPackageFileSize)
                ThrowException(YString("Invalid file size ") + file.GetAttributeText("filesize") + YString(" of ") +
                               file.GetAttributeText("name") + YString(" in the package."));
            Log(planOnly, YString("  size ") + YString::FromInteger(fileSize));
            measure.bytes += fileSize;
        }
    }
    Log(planOnly, FormatText(YString("Checking file item {0} done, size {1} ({2}), files {3}"), itemName, measure.bytes,
                             FormatByteSize(measure.bytes), measure.files));
    return measure;
}

bool FileItemsPass::PrepareTargets(const FileItemsMeasure& measure)
{
    auto prepareTarget = [&](YElement& element) {
        if (!uninstall) {
            const YString folder = element.GetRequiredAttribute("currentpath").ToText();
            if (IsTrue(element, "createpath", 1)) {
                plan.push_back(PlannedFileOperation{PlannedOperationKind::CreateFolder, folder});
                if (!planOnly)
                    YFile::CreatePath(folder);
            }
        }
        context.TotalFiles += measure.files;
        context.TotalBytes += measure.bytes;
    };
    const bool enabled = IsTrue(definition, "enabled", 0);
    if (enabled)
        prepareTarget(definition);
    for (YElement* copy = definition.firstChild; copy != nullptr; copy = copy->nextSibling) {
        if (!copy->IsNamed(YString("copy")))
            continue;
        Log(planOnly, FormatText(YString("Checking copy {0}, path {1}"), copy->GetAttributeText("name"),
                                 copy->GetAttributeText("path")));
        if (IsTrue(*copy, "enabled", 0)) {
            prepareTarget(*copy);
            Log(planOnly, YString("  copy enabled"));
        }
    }
    Log(planOnly, FormatText(YString("Current total size {0} ({1}), files {2}"), context.TotalBytes,
                             FormatByteSize(context.TotalBytes), context.TotalFiles));
    Log(planOnly, YString("Performing installation"));
    return enabled;
}

void FileItemsPass::SetBaseOptions(bool allowAll)
{
    base.PlanOnly = planOnly;
    base.Planned = &plan;
    if (definition.HasAttribute("detectitems") && definition.GetAttribute().ToInt() != 0)
        base.DetectItems = allowAll ? !IsTrue(definition, "allowall", 0) : 1;
    if (base.DetectItems) {
        base.DetectItemsPostfix = definition.GetAttributeText("detectitemspostfix");
        base.DetectItemsNoMBPostfix = IsTrue(definition, "detectitemsnoMBpostfix", 0);
    }
}

FileOperationOptions FileItemsPass::OptionsFor(YElement& element, const YString& target)
{
    FileOperationOptions options;
    options.Pending = deferred;
    options.Uninstall = uninstall;
    options.DetectItems = base.DetectItems;
    options.DetectItemsPostfix = base.DetectItemsPostfix;
    options.DetectItemsNoMBPostfix = base.DetectItemsNoMBPostfix;
    options.PlanOnly = planOnly;
    options.Planned = &plan;
    options.IgnoreSubDirs = IsTrue(element, "ignoresubdirs", 0);
    options.MergePresets = IsTrue(element, "mergepresets", 1);
    if (options.IgnoreSubDirs && target.Find(YString(".")) >= 0)
        options.IgnoreSubDirs = 0;
    options.RootFolder = target;
    return options;
}

void FileItemsPass::LogMainTarget(const YString& target) const
{
    Log(planOnly, YString());
    Log(planOnly, Dashes());
    Log(planOnly, YString("INITIATING INSTALL TO ") + target);
    Log(planOnly, Dashes());
    const int64_t total = context.TotalBytes < 2 ? 1 : context.TotalBytes;
    Log(planOnly, FormatText(YString("  Currently done {0} of {1} ({2} of {3}), {4}%"), context.DoneBytes,
                             context.TotalBytes, FormatByteSize(context.DoneBytes), FormatByteSize(context.TotalBytes),
                             context.DoneBytes * 100 / total));
    Log(planOnly, FormatText(YString("  Files done {0} of {1}"), context.DoneFiles, context.TotalFiles));
    if (base.DetectItems) {
        Log(planOnly, YString("   Items enabled to : ") + YStringArray::Join(context.EnabledItemNames, YString(";")));
        Log(planOnly, YString("   Detect items postfix : ") + base.DetectItemsPostfix);
    }
}

bool FileItemsPass::ApplyMainTarget()
{
    const bool onlyOnce = IsTrue(definition, "onlyonce", 0);
    YElement components;
    const YKey key(GetOnlyOnceKey(itemName));
    if (onlyOnce) {
        LoadComponents(components);
        AttributeNode* node = components.FindAttribute(key);
        if (node != nullptr && node->value.ToInt() != 0)
            return false;
    }
    const YString target = definition.GetRequiredAttribute("currentpath").ToText();
    LogMainTarget(target);
    FileOperationOptions options = OptionsFor(definition, target);
    ApplyFileOperations(context, target, definition, true, &options);
    if (uninstall) {
        if (IsTrue(definition, "createpath", 1)) {
            Log(planOnly, YString("Deleting directory ") + target);
            RemoveTargetFolder(target);
        }
        return true;
    }
    // A package's programs run with its files in place: the main target is committed before
    // them (its copies at the end).
    if (deferred != nullptr && definition.FindSubItem(YString("execute")) != nullptr)
        CommitFileOperations(context, pending);
    const bool success = RunPrograms(target);
    if (onlyOnce && success)
        RecordComponent(components, key);
    return true;
}

bool FileItemsPass::RunPrograms(const YString& target)
{
    bool success = true;
    for (YElement* program = definition.firstChild; program != nullptr; program = program->nextSibling) {
        if (!program->IsNamed(YString("execute")))
            continue;
        const ProgramPlace place = PlaceProgram(target, program->value.ToText());
        YStringArray parameters;
        const YString params = program->GetAttributeText("params");
        if (!params.IsEmpty())
            params.SplitToArray(u' ', parameters);
        if (place.path.Find(YString("vcredist_x64.exe")) >= 0)
            parameters.Add(YString("/repair"));
        plan.push_back(PlannedFileOperation{PlannedOperationKind::RunProgram, place.path});
        if (planOnly)
            continue;
        // No system folder holds the runtime's libraries here: the exit code decides.
        if (!IsSuccessfulProgramExit(RunProgram(place, parameters)))
            success = false;
    }
    return success;
}

void FileItemsPass::RecordComponent(YElement& components, const YKey& key)
{
    plan.push_back(PlannedFileOperation{PlannedOperationKind::RecordComponent, GetInstallerComponentsPath()});
    if (planOnly)
        return;
    try {
        components.SetAttribute(key, YVariant(uint8_t(1)));
        components.SaveXMLFile(GetInstallerComponentsPath());
    } catch (const YException&) {
        // The record only spares a later installation the programs: a failed save runs them again.
    }
}

void FileItemsPass::RemoveTargetFolder(const YString& target)
{
    plan.push_back(PlannedFileOperation{PlannedOperationKind::RemoveFolder, target});
    if (planOnly)
        return;
    try {
        YFile::RemoveFolder(target);
    } catch (const YException&) {
        ++context.ErrorCount;
    }
}

void FileItemsPass::ApplyCopies()
{
    const bool itemCreatePath = IsTrue(definition, "createpath", 1);
    for (YElement* copy = definition.firstChild; copy != nullptr; copy = copy->nextSibling) {
        if (!copy->IsNamed(YString("copy")) || !IsTrue(*copy, "enabled", 0) || !IsTrue(*copy, "windows", 1))
            continue;
        if (uninstall && !IsTrue(*copy, "uninstall", 1))
            continue;
        const YString target = copy->GetRequiredAttribute("currentpath").ToText();
        FileOperationOptions options = OptionsFor(*copy, target);
        for (YElement* extension = copy->firstChild; extension != nullptr; extension = extension->nextSibling) {
            if (!extension->IsNamed(YString("extension")))
                continue;
            options.SourceExtensions.Add(extension->GetRequiredAttribute("src").ToText());
            options.TargetExtensions.Add(extension->GetRequiredAttribute("dst").ToText());
        }
        ApplyFileOperations(context, target, definition, IsTrue(*copy, "rewritable", 1), &options);
        if (uninstall && itemCreatePath && IsTrue(*copy, "createpath", 1))
            RemoveTargetFolder(target);
    }
}

void FileItemsPass::Commit()
{
    if (deferred != nullptr)
        CommitFileOperations(context, pending);
}

}  // namespace

FileOperationPlan ProcessFileItems(FileOperationContext& context, YElement& definition, YResourceLibrary* library,
                                   void* mergeOwner, ProgressControls* progress, FileItemsMode mode)
{
    if (!mode.planOnly) {
        // Refuse a package whose names or folders would leave a target before anything is
        // touched: the same walk as a plan, with the counters kept as they were.
        const FileOperationCounters saved = context;
        FileItemsMode plan = mode;
        plan.planOnly = true;
        ProcessFileItems(context, definition, library, mergeOwner, progress, plan);
        context.Counters() = saved;
    }
    context.PackageLibrary = library;
    context.MergeOwner = mergeOwner;
    context.Progress = progress;
    context.Counters() = FileOperationCounters{};

    FileItemsPass pass(context, definition, mode.uninstall, mode.planOnly);
    const bool mainTargetEnabled = pass.PrepareTargets(pass.Measure());
    if (mode.uninstall && !IsTrue(definition, "uninstall", 1))
        return std::move(pass.plan);
    pass.SetBaseOptions(mode.allowAll);
    if (mainTargetEnabled && !pass.ApplyMainTarget())
        return std::move(pass.plan);
    pass.ApplyCopies();
    pass.Commit();
    return std::move(pass.plan);
}
