/*
 * Keeps the preset tree of one type in step with its file and hands single presets to the target.
 * LoadPresets and ReloadPresets take the file lock and go through ReadFile, which settles the
 * tree, the loaded flag and the stamp; SavePresets refuses while the loaded flag is down and
 * records a new stamp after writing. ApplyPreset gives the target an unpacked copy of a packed
 * preset, so the stored element stays packed. Pointers into the tree do not outlast a read, which
 * treeGeneration counts.
 */
#include "presets/YPresetManager.h"

#include <cstdlib>

#include "controls/YControl.h"
#include "controls/YPresetable.h"
#include "core/PathCodec.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/Utf8.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "presets/PresetExchange.h"
#include "presets/PresetFileLock.h"
#include "presets/PresetPacking.h"
#include "presets/PresetTree.h"

// The extern declarations in the header give these constants external linkage; a namespace-scope
// const without one would be visible in this file only.
const YString PresetFoldersTooDeepMessage("The preset folders are nested too deeply.");
const YString PresetFileNotReadMessage("The preset file \"{0}\" could not be read; it is left unchanged.");

namespace {

bool ReadIdentity(const YString& path, platform::FileIdentity& identity)
{
    std::string bytes;
    return PathToSystem(path, bytes) && platform::GetPathIdentity(bytes, identity) == 0;
}

// Size by the file's status: a file without read permission still has one.
int64_t StatusSize(const YString& path)
{
    std::string bytes;
    platform::FileStatus status;
    // -1 stands for "size unknown", so ReadFile, which compares with 0, does not mistake a failed
    // status for an empty file.
    if (!PathToSystem(path, bytes) || platform::GetFileStatus(bytes, status) != 0)
        return -1;
    return status.size;
}

// A loader read nothing when the root kept no name, attribute or child.
bool ReadNothing(const YElement& root)
{
    return root.name.IsEmpty() && root.firstAttribute == nullptr && !root.HasChildren();
}

YString TwoDigits(int32_t value)
{
    return YString::FromInteger(value, 10, 2, u'0');
}

YString AsideSuffix()
{
    YDateTime now;
    now.SetNow();
    return YString(".unreadable-") + YString::FromInteger(now.year, 10, 4, u'0') + TwoDigits(now.month) +
           TwoDigits(now.day) + YString("-") + TwoDigits(now.hour) + TwoDigits(now.minute) + TwoDigits(now.second);
}

// An element without a parent is its own top, as the unpacked copy in ApplyPreset is.
YElement* TopElement(YElement& element)
{
    YElement* top = &element;
    while (top->parent != nullptr)
        top = top->parent;
    return top;
}

void SetPresetMark(YElement& root)
{
    root.marks |= YElement::Mark0;
}

}  // namespace

YPresetManager::YPresetManager()
    : exchangeAddress(DefaultExchangeAddress()), fileFilterName("XML files"), fileFilterExtension("xml"),
      caption("Presets")
{
}

YPresetManager::~YPresetManager()
{
    // The window is the manager's own and must go while the tree and the other members still
    // exist.
    ClosePresetsWindow();
}

void YPresetManager::SetTarget(YPresetable* newTarget, const YString& newTypeName, YControl* newWindow,
                               const YString& newExplicitFile)
{
    target = newTarget;
    window = newWindow;
    // Target and window are already replaced here, so binding another object of the same type
    // keeps the tree and its stamp.
    if (typeName.EqualsNoCase(newTypeName) && explicitFile == newExplicitFile)
        return;
    ClosePresetsWindow();
    ++treeGeneration;
    tree.Clear();
    typeName = newTypeName;
    explicitFile = newExplicitFile;
    // Without a stamp the next LoadPresets has to read; loaded starts true because no read of the
    // new file has failed yet.
    hasStamp = false;
    loaded = true;
}

YString YPresetManager::GetPresetFileName() const
{
    // The leading :: is needed: inside the class the plain name finds this method and not the free
    // function that takes a type name.
    return explicitFile.IsEmpty() ? ::GetPresetFileName(typeName) : explicitFile;
}

YString YPresetManager::GetOldPresetFilePath() const
{
    if (!explicitFile.IsEmpty())
        return YString();
    return JoinPath(GetPresetDataFolder(false), GetOldPresetFileName(typeName));
}

YString YPresetManager::GetPresetFilePath(bool machineWide) const
{
    if (!explicitFile.IsEmpty())
        return explicitFile;
    return JoinPath(GetPresetDataFolder(machineWide), ::GetPresetFileName(typeName));
}

YString YPresetManager::CurrentFilePath() const
{
    return GetPresetFilePath(false);
}

std::unique_ptr<PresetFileLock> YPresetManager::LockPresetFile() const
{
    return std::make_unique<PresetFileLock>(CurrentFilePath());
}

bool YPresetManager::UpdateFileStamp()
{
    if (!IsBound())
        return false;
    hasStamp = ReadIdentity(filePath, stamp);
    return hasStamp;
}

void YPresetManager::LoadPresets()
{
    if (!IsBound())
        return;
    // Held until return, because ReadFile may also rename the file or write it back in packed
    // form.
    const auto lock = LockPresetFile();
    filePath = CurrentFilePath();
    // A tree without attributes and children is read again even when the stamp matches.
    const bool treeHeld = tree.firstAttribute != nullptr || tree.HasChildren();
    if (treeHeld && loaded && hasStamp) {
        platform::FileIdentity now;
        if (ReadIdentity(filePath, now) && now.device == stamp.device && now.inode == stamp.inode &&
            now.size == stamp.size && now.writeNanoseconds == stamp.writeNanoseconds)
            return;
    }
    ReadFile(true);
}

void YPresetManager::ReloadPresets()
{
    if (!IsBound())
        return;
    const auto lock = LockPresetFile();
    filePath = CurrentFilePath();
    ReadFile(false);
}

void YPresetManager::ReadFile(bool withFallbacks)
{
    // Counted before the tree is touched, and also on the paths that end without a usable file.
    ++treeGeneration;
    const YString rootName = GetPresetRootName(typeName);
    YFileStream stream;
    try {
        stream.Open(filePath, YFileStream::OpenRead);
    } catch (const YException&) {
        // Opening failed for one of two reasons: the file is there but closed to us, or it is
        // missing and the fallbacks apply.
        if (YFile::Exists(filePath)) {
            // Unreadable but there: saving would replace presets that were never read. An
            // empty file holds nothing to lose.
            loaded = StatusSize(filePath) == 0;
            hasStamp = false;
            if (loaded)
                InitPresetTree(tree, typeName);
            return;
        }
        InitPresetTree(tree, typeName);
        SetPresetMark(tree);
        if (withFallbacks)
            LoadFallbacks();
        if (tree.name.IsEmpty())
            tree.name = rootName;
        SetPresetMark(tree);
        loaded = true;
        // The file is still missing, so this leaves no stamp and the next LoadPresets looks for
        // the file and its fallbacks again.
        UpdateFileStamp();
        return;
    }

    tree.Clear();
    // ReadNothing takes a root name as proof that something was read, so the name of the former
    // tree must not remain.
    tree.name = YString();
    SetPresetMark(tree);
    bool readable = true;
    try {
        tree.Load(stream);
        // A loader may accept foreign content without throwing and yield nothing. That counts as
        // unreadable unless the stream is empty: 0 bytes give an empty tree, 31 bytes that give
        // nothing are set aside.
        readable = !ReadNothing(tree) || stream.GetSize() == 0;
    } catch (const YException& error) {
        WriteToLog(YString("Preset file ") + filePath + YString(": ") + error.message);
        readable = false;
    }
    // Closed first, since the file may be renamed or rewritten below.
    stream.Close();
    if (!readable) {
        SetAsideUnreadable();
        return;
    }
    if (tree.name.IsEmpty())
        tree.name = rootName;
    try {
        // Writes only when packing changed a preset, so loading a packed file leaves its bytes
        // alone.
        if (PackPresetTree(tree) > 0)
            SavePresetTree(tree, filePath, false);
    } catch (const YException& error) {
        // The tree in memory is right; the file is normalised at the next save.
        WriteToLog(YString("Preset file ") + filePath + YString(" not normalised: ") + error.message);
    }
    SetPresetMark(tree);
    loaded = true;
    // Taken after the possible save, so that the manager's own rewrite does not look like another
    // writer's.
    UpdateFileStamp();
}

void YPresetManager::LoadFallbacks()
{
    // Empty with an explicit file, which has no older form.
    const YString oldPath = GetOldPresetFilePath();
    if (!oldPath.IsEmpty()) {
        try {
            tree.LoadFile(oldPath);
            return;
        } catch (const YException&) {
            // Not there or not readable: the machine-wide file is the last fallback.
        }
    }
    // Starts over, because a load that failed halfway may have left elements in the tree.
    InitPresetTree(tree, typeName);
    const YString machineWide = GetPresetFilePath(true);
    if (YFile::FileExists(machineWide))
        tree.LoadFile(machineWide);
}

void YPresetManager::SetAsideUnreadable()
{
    const YString aside = filePath + AsideSuffix();
    try {
        YFile::Rename(filePath, aside, false);
    } catch (const YException& error) {
        WriteToLog(YString("Unreadable preset file ") + filePath + YString(" kept: ") + error.message);
        tree.Clear();
        tree.name = GetPresetRootName(typeName);
        // The file still holds its unread bytes under its own name, so saves must refuse.
        loaded = false;
        hasStamp = false;
        return;
    }
    WriteToLog(YString("Unreadable preset file ") + filePath + YString(" renamed to ") + aside);
    InitPresetTree(tree, typeName);
    SetPresetMark(tree);
    loaded = true;
    // Nothing exists at filePath now; a LoadPresets before the next save looks at the disk again.
    hasStamp = false;
}

void YPresetManager::SavePresets()
{
    if (!IsBound())
        return;
    const auto lock = LockPresetFile();
    if (filePath.IsEmpty())
        filePath = CurrentFilePath();
    // Checked before the tree is packed or a folder is made, so a refused save changes nothing.
    RequireLoaded();
    SetPresetMark(*TopElement(tree));
    PackPresetTree(tree);
    const YString folder = GetFolderPart(filePath);
    if (!folder.IsEmpty() && !YFile::FolderExists(folder))
        YFile::CreatePath(folder);
    SavePresetTree(tree, filePath, false);
    UpdateFileStamp();
}

void YPresetManager::RequireLoaded() const
{
    if (!loaded)
        throw YException(FormatText(PresetFileNotReadMessage, filePath.IsEmpty() ? CurrentFilePath() : filePath));
}

bool YPresetManager::ApplyPreset(YElement& preset, YControl* applyWindow)
{
    if (!IsBound() || target == nullptr)
        return false;
    YElement unpacked;
    YElement* apply = &preset;
    if (preset.FindAttribute(CompressedKey) != nullptr) {
        UnpackCompressedPreset(preset, unpacked);
        // Shared attributes are taken from the stored preset, because the copy stands outside the
        // tree and has no parents.
        CopySharedAttributes(preset, unpacked);
        apply = &unpacked;
    }
    YElement* top = TopElement(*apply);
    const uint8_t marksBefore = top->marks;
    SetPresetMark(*top);
    bool loadedPreset = false;
    try {
        loadedPreset = target->LoadPreset(*apply, applyWindow);
    } catch (const YException&) {
        // The target refused the preset: nothing was loaded.
        loadedPreset = false;
    }
    // Puts back only Mark0 and keeps whatever the target did to the other bits. Without this an
    // unpacked preset would leave its whole tree marked.
    top->marks = static_cast<uint8_t>((top->marks & ~YElement::Mark0) | (marksBefore & YElement::Mark0));
    if (!loadedPreset)
        return false;
    AnnounceLoaded(applyWindow);
    return true;
}

void YPresetManager::AnnounceLoaded(YControl* loadWindow)
{
    EventArgument args;
    args.sender = loadWindow;
    PresetLoadedEvent.ExecuteImmediately(args);
    if (loadWindow != nullptr) {
        loadWindow->RecalcLayout();
        loadWindow->Refresh();
    }
}

// The reference points into the tree and holds only until the tree is next read or cleared.
YElement& YPresetManager::GetTopLevelPreset(int32_t n)
{
    LoadPresets();
    int32_t remaining = n;
    for (YElement* child = tree.firstChild; child; child = child->nextSibling) {
        if (!IsPresetElement(*child))
            continue;
        // Counts down over presets alone: with a folder, P and Q under the root, n = 1 skips the
        // folder, P lowers it to 0 and Q is returned. A negative n never meets 0 and ends in the
        // exception.
        if (remaining-- == 0)
            return *child;
    }
    throw YException(YString("Preset hasn't been found."));
}

void YPresetManager::LoadTopLevelPreset(int32_t n, YElement& out)
{
    const YElement& preset = GetTopLevelPreset(n);
    UnpackCompressedPreset(preset, out);
    if (preset.FindAttribute(CompressedKey) != nullptr)
        CopySharedAttributes(preset, out);
}

bool YPresetManager::HasPresets() const
{
    bool found = false;
    // Looks at the tree as it stands, without loading. The walk runs to its end, but elements
    // after the first hit are no longer tested.
    VisitDescendants(tree, [&found](const YElement& element) { found = found || IsPresetElement(element); });
    return found;
}
