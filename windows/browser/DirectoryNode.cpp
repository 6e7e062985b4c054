/*
 * Builds a folder tree piece by piece: a node lists its folder on the first EnsureScanned, and
 * until then IsLeaf answers from a probe that stops at the first subfolder it may show. Both
 * results are remembered as bits in scanState. A scan appends folders, then files if asked for,
 * giving each node its icon and settings through a shared FolderScan, and finally sorts them and
 * relinks the siblings. Children store only their names; GetDirectoryPath joins these up to the
 * root's rootPath, so a node must be attached before its path is asked for.
 */
#include "windows/browser/DirectoryNode.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/KeywordSwitch.h"
#include "core/Paths.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "text/YElement.h"
#include "windows/browser/PathIcons.h"

// What one scan of a folder reads once for all its entries; dropped when the scan ends, so that
// nothing of it outlives the folder's state at that scan.
struct DirectoryNode::FolderScan {
    YString path;
    bool loadSettings = false;
    bool listFiles = false;
    FolderEntryDrives drives;
    FolderEntryIcons icons;

    // The member order counts: loadSettings is initialised before drives, whose initialiser reads
    // it. Without settings, drives gets an empty path, which does no harm because the node
    // constructor returns before asking it.
    FolderScan(const YString& folderPath, uint8_t flags)
        : path(folderPath), loadSettings((flags & LoadSettings) != 0), listFiles((flags & ListFiles) != 0),
          drives(loadSettings ? folderPath : YString())
    {
    }
};

// An entry that also keeps whether it is a link.
struct DirectoryNode::ScanEntry : YFileFinder::Entry {
    bool isLink = false;
    bool TakeFindData(const YFileFinder::FindData& data) override
    {
        isLink = data.isLink;
        return Entry::TakeFindData(data);
    }
};

// ----- construction ----------------------------------------------------------------------------

DirectoryNode::DirectoryNode(const YString& folderPath, DirectoryScanOptions scan, const YFileFinder::Entry& entry)
{
    InitFromEntry(entry);
    flags = InitialFlags;
    scanFlags = uint8_t((scan.listFiles ? ListFiles : 0) | (scan.loadSettings ? LoadSettings : 0));
    // Without loadSettings the node gets neither icon nor settings, and nothing here touches the
    // disk for them.
    if (!scan.loadSettings)
        return;
    const YString fullPath = JoinPath(folderPath, entry.name);
    icon = GetPathIcon(fullPath);
    ReadSettings(fullPath);
}

// Used for the entries of a scan: ordinary files and folders take their answers from the scan's
// shared drives and icons instead of asking again for each path.
DirectoryNode::DirectoryNode(FolderScan& scan, const ScanEntry& entry)
{
    InitFromEntry(entry);
    flags = InitialFlags;
    scanFlags = uint8_t((scan.listFiles ? ListFiles : 0) | (scan.loadSettings ? LoadSettings : 0));
    if (!scan.loadSettings)
        return;
    const YString fullPath = JoinPath(scan.path, entry.name);
    if (entry.isFullPath || entry.isLink) {
        // The drive list's entries and links: asked the plain way (they are few, and what they
        // lead to is not known from the listing).
        icon = GetPathIcon(fullPath);
        ReadSettings(fullPath);
        return;
    }
    if (!entry.isFolder) {
        // A file has no settings: no ".dirsettings" can lie below it.
        icon = scan.icons.Icon(fullPath, FolderEntryIcons::Entry::File);
        return;
    }
    // Links and full-path entries have returned above, and so have files, so the fixed answers
    // "folder, not a link" hold here.
    const FolderEntryDrives::Answers drive = scan.drives.Ask(entry.name, {.isFolder = true, .isLink = false});
    const bool searchable = !drive.removableOrNetworkRoot && drive.folderOnReadyDrive;
    icon = scan.icons.Icon(fullPath,
                           searchable ? FolderEntryIcons::Entry::SearchableFolder : FolderEntryIcons::Entry::Folder);
    // The drive conditions of ReadSettings are already met by searchable, so the file is read
    // directly.
    if (searchable)
        ReadSettingsFile(fullPath);
}

// A root has no parent, so rootPath is what every path below it is built on. It reads no icon or
// settings for itself, even with loadSettings; scanFlags only carries the choice to its children.
DirectoryNode::DirectoryNode(const YString& rootPathText, DirectoryScanOptions scan, int8_t rootRank)
{
    name = rootPathText;
    isFolder = true;
    rank = rootRank;
    rootPath = rootPathText;
    flags = InitialFlags;
    scanFlags = uint8_t((scan.listFiles ? ListFiles : 0) | (scan.loadSettings ? LoadSettings : 0));
}

// The removable or network test comes first, so such a drive is never asked whether the folder
// exists.
void DirectoryNode::ReadSettings(const YString& fullPath)
{
    if (YFile::IsRemovableOrNetworkDrive(fullPath) || !YFile::FolderExistsOnReadyDrive(fullPath))
        return;
    ReadSettingsFile(fullPath);
}

void DirectoryNode::ReadSettingsFile(const YString& fullPath)
{
    const YString settingsPath = JoinPath(fullPath, YString(".dirsettings"));
    if (!YFile::Exists(settingsPath))
        return;
    try {
        // Any folder the user browses may hold the file: a huge one would be read on the GUI
        // thread for one row, so it counts as malformed.
        const int64_t size = YFile::GetFileSize(settingsPath);
        // A negative size is turned away too; a file of exactly SettingsFileLimit bytes is still
        // read.
        if (size < 0 || size > SettingsFileLimit)
            return;
        YElement settings;
        YFileStream file(settingsPath, YFileStream::OpenRead);
        settings.Load(file);
        file.Close();
        // GetAttribute takes no key and reads the attribute that HasAttribute has just found, so
        // no other lookup may come between the two calls.
        if (settings.HasAttribute(YKey("font"))) {
            const YString text = settings.GetAttribute().ToText();
            // An empty text, or a keyword for which Find gives a negative number, ends up as style
            // number 0.
            font = FromStyleNumber<StyleFont>(text.IsEmpty() ? 0 : std::max(0, StyleFontKeywords.Find(text)));
        }
        if (settings.HasAttribute(YKey("priority")))
            rank = int8_t(settings.GetAttribute().ToInt16());  // the low 8 bits: 300 gives 44
    } catch (const YException&) {
        // Malformed or unreadable settings are the folder's own business: the row keeps what was
        // read before the failure.
    } catch (...) {
        ReportSystemException(YString("Load directory settings"));
    }
}

// ----- children --------------------------------------------------------------------------------

void DirectoryNode::AppendChild(DirectoryNode* child)
{
    // The child belongs to this node from here on: ForgetChildren deletes it.
    child->parent = this;
    child->level = level + 1;
    child->nextSibling = nullptr;
    child->previousSibling = nullptr;
    if (children.GetCount() > 0) {
        YTreeItem* last = children[children.GetCount() - 1];
        last->nextSibling = child;
        child->previousSibling = last;
    }
    children.Add(child);
}

void DirectoryNode::EnsureScanned()
{
    if ((scanState & Scanned) != 0)
        return;
    // Marked before the listing starts, so a folder that fails to list is not tried again on every
    // call, but only after ForgetChildren.
    scanState |= Scanned;
    ScanSubdirectories();
}

// Only the Scanned bit is cleared. An earlier probe keeps its bits, so IsLeaf then answers from
// that probe until the next scan.
void DirectoryNode::ForgetChildren()
{
    DirectoryNodeList::Clear(*this, RemovedChild::Delete, ChildStorage::Shrink);
    scanState &= uint8_t(~Scanned);
}

void DirectoryNode::AppendEntries(FolderScan& scan, bool folders)
{
    YFileFinder finder;
    finder.Open(scan.path, {.folders = folders, .files = !folders}, nullptr);
    for (;;) {
        // A fresh entry for each turn, so that no link flag or name carries over from the one
        // before.
        ScanEntry entry;
        if (!finder.Next(entry))
            return;
        // Only folders are filtered here; files are taken as the finder lists them.
        if (folders && IsLeftOut(scan.path, entry.name))
            continue;
        AppendChild(new DirectoryNode(scan, entry));
    }
}

void DirectoryNode::ScanSubdirectories()
{
    if (!isFolder)
        return;
    const YString path = GetDirectoryPath(this);
    // Every child asks for its drive: the mount table is read once for the whole folder.
    const ScopedMountTable mounts;
    try {
        FolderScan scan(path, scanFlags);
        AppendEntries(scan, true);
        if ((scanFlags & ListFiles) != 0)
            AppendEntries(scan, false);
    } catch (const YException&) {
        // A folder that cannot be listed (or fails midway) keeps what was read, unsorted: the
        // tree shows it as it is and reports nothing.
        return;
    } catch (...) {
        ReportSystemException(YString("DirectoryNode::ScanSubdirectories"));
        return;
    }
    // Reached only when the whole listing succeeded.
    SortChildren();
}

void DirectoryNode::SortChildren()
{
    const int32_t count = children.GetCount();
    if (count < 2)
        return;
    // The pointers are reordered inside the children's own array, so the sibling links still
    // describe the old order until the loop below rewrites them.
    SortDirectoryNodes(reinterpret_cast<DirectoryNode**>(children.data), count);
    for (int32_t i = 0; i < count; ++i) {
        children[i]->previousSibling = i > 0 ? children[i - 1] : nullptr;
        children[i]->nextSibling = i + 1 < count ? children[i + 1] : nullptr;
    }
}

// Asks the cheapest source first: the children of a finished scan, then the node's kind, then a
// remembered probe, and only then the disk.
bool DirectoryNode::IsLeaf()
{
    if ((scanState & Scanned) != 0)
        return children.GetCount() == 0;
    if (!isFolder)
        return true;
    if ((scanState & Probed) != 0)
        return (scanState & ProbeFoundNone) != 0;
    const YString path = GetDirectoryPath(this);
    scanState |= Probed;
    // Drive roots are taken to have subfolders: a slow or missing medium is not waited for.
    if (YFile::IsDriveRoot(path)) {
        scanState &= uint8_t(~ProbeFoundNone);
        return false;
    }
    // Starts from "none found" and takes it back at the first subfolder that is not left out; a
    // folder holding only left-out subfolders is therefore a leaf.
    scanState |= ProbeFoundNone;
    try {
        YFileFinder finder;
        finder.Open(path, {.folders = true, .files = false}, nullptr);
        YFileFinder::Entry entry;
        while (finder.Next(entry)) {
            if (!IsLeftOut(path, entry.name)) {
                scanState &= uint8_t(~ProbeFoundNone);
                break;
            }
        }
    } catch (const YException&) {
        // A folder that cannot be probed keeps its opener; opening it shows no children.
        scanState &= uint8_t(~ProbeFoundNone);
        return false;
    }
    return (scanState & ProbeFoundNone) != 0;
}

// A hidden folder is left out unless it is the root's pathInEffect or one of the folders leading
// to it.
bool DirectoryNode::IsLeftOut(const YString& folderPath, const YString& name) const
{
    if (!YFile::IsHiddenEntry(folderPath, name))
        return false;
    const DirectoryNode* root = this;
    while (root->parent != nullptr)
        root = root->GetParent();
    const YString& target = root->pathInEffect;
    const YString full = JoinPath(folderPath, name);
    const int32_t n = full.Length();
    // The character after the match must be a slash, so that a mere common prefix does not count.
    // With the folder "/srv/.git" (n = 9), the target "/srv/.git/objects" keeps it, but
    // "/srv/.github" has an "h" at position 9 and does not. The length test comes first because an
    // exact match has no character there.
    const bool onTheWay =
        !target.IsEmpty() && target.Left(n) == full && (target.Length() == n || target.CharAt(n) == u'/');
    return !onTheWay;
}

// Adds a hidden folder that came onto the way to pathInEffect after the scan. The root's
// pathInEffect must be set beforehand, or IsLeftOut refuses the name. Existing children are not
// searched for it here.
DirectoryNode* DirectoryNode::RevealChild(const YString& name)
{
    if (!IsScanned() || !isFolder)
        return nullptr;
    // "." and ".." name no child: revealed, they would be nodes for this folder or its parent,
    // outside the tree's root.
    if (name == YString(".") || name == YString(".."))
        return nullptr;
    const YString path = GetDirectoryPath(this);
    if (!YFile::IsHiddenEntry(path, name) || IsLeftOut(path, name) || !YFile::FolderExists(JoinPath(path, name)))
        return nullptr;
    YFileFinder::Entry entry;
    entry.name = name;
    entry.isFolder = true;
    auto* child = new DirectoryNode(path, ScanOptions(), entry);
    AppendChild(child);
    // The new child moves to its sorted place, so child indexes taken before this call may no
    // longer fit.
    SortChildren();
    return child;
}

// ----- painting --------------------------------------------------------------------------------

YTextPainterPtr DirectoryNode::GetTextPainter(const YTextPainterPtr& rootPainter) const
{
    // The root's row is drawn with the painter passed in; the other rows make their own, where
    // icon takes precedence over ownBitmap.
    if (parent == nullptr)
        return rootPainter;
    YTextPainterPtr row = MakeTextPainter(displayText, TextLayout::SingleLineVCenter);
    if (icon != nullptr)
        row.Edit().SetBitmap(icon);
    else if (ownBitmap.HasPixels())
        row.Edit().SetBitmap(const_cast<YBitmap*>(&ownBitmap));
    if (font != StyleFont::Own)
        row.Edit().fontIndex = font;
    return row;
}

// ----- paths, order and lookup -----------------------------------------------------------------

YString GetDirectoryPath(const DirectoryNode* node)
{
    if (node == nullptr)
        return YString();
    if (node->parent == nullptr)
        return node->rootPath;
    // Built from the leaf upwards: under the root "/srv", the node "Take 1" in "Music" becomes
    // "Music/Take 1" and then "/srv/Music/Take 1". The root's name is not used.
    YString relative = node->name;
    const DirectoryNode* up = node->GetParent();
    for (; up->parent != nullptr; up = up->GetParent())
        relative = JoinPath(up->name, relative);
    return JoinPath(up->rootPath, relative);
}

// The same walk without rootPath: a direct child gives just its name, and the root gives an empty
// text, as null does.
YString GetRelativeDirectoryPath(const DirectoryNode* node)
{
    if (node == nullptr || node->parent == nullptr)
        return YString();
    YString relative = node->name;
    for (const DirectoryNode* up = node->GetParent(); up->parent != nullptr; up = up->GetParent())
        relative = JoinPath(up->name, relative);
    return relative;
}

void SortDirectoryNodes(DirectoryNode** nodes, int32_t count)
{
    if (count < 2)
        return;
    // Stable, so nodes that tie on rank, kind and natural name keep the order they came in.
    std::stable_sort(nodes, nodes + count, [](const DirectoryNode* a, const DirectoryNode* b) {
        // The lowest rank wins over everything else: a folder with priority -1 stands before any
        // node of rank 0.
        if (a->rank != b->rank)
            return a->rank < b->rank;
        // At equal rank, files come before folders.
        if (a->isFolder != b->isFolder)
            return !a->isFolder;
        return CompareNaturalStrings(a->name, b->name) < 0;
    });
}

bool IsValidDirectoryName(const YString& name)
{
    constexpr std::u16string_view forbidden = u"\"*/:<>?\\|";
    const int32_t n = name.Length();
    // The trailing dot rule also refuses "." and "..", while ".git" passes. The empty test must
    // come first, as there is no last character to look at.
    if (n == 0 || name.CharAt(n - 1) == u'.')
        return false;
    for (int32_t i = 0; i < n; ++i) {
        const char16_t c = name.CharAt(i);
        if (c < 32 || forbidden.find(c) != std::u16string_view::npos)
            return false;
    }
    return true;
}

namespace DirectoryNodeList {

// Unless told to delete, this only lets go of the nodes: they stay alive for whoever holds them,
// with their parent and sibling pointers unchanged.
void Clear(DirectoryNode& node, RemovedChild removed, ChildStorage storage)
{
    for (int32_t i = 0; i < node.children.GetCount(); ++i) {
        if (removed == RemovedChild::Delete)
            delete node.children[i];
        node.children[i] = nullptr;
    }
    node.children.Clear(storage == ChildStorage::Shrink);
}

void RemoveChildAt(DirectoryNode& node, int32_t index, RemovedChild removed, ChildStorage storage)
{
    node.RemoveChildAt(index, removed, storage);
}

// Two passes, so that a child merely equal in natural order cannot win over an exact match further
// down. Gives the index of the first match, or -1.
int32_t FindByName(const DirectoryNode& node, const YString& name)
{
    const int32_t count = node.GetChildCount();
    for (int32_t i = 0; i < count; ++i) {
        if (node.GetChild(i)->name == name)
            return i;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (CompareNaturalStrings(node.GetChild(i)->name, name) == 0)
            return i;
    }
    return -1;
}

}  // namespace DirectoryNodeList
