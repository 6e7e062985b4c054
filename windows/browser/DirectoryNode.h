#pragma once
// DirectoryNode: one row of the file browser's directory tree, a folder (or, in a tree that lists
// files, a file) read from the file system lazily. The root stands for the tree's root path: a
// folder, or the empty path, whose children are the drive list ("/", the mount points, then the
// home, desktop, documents and downloads folders). Every other node is an entry of its parent's
// folder; its path is never stored but computed from the names (GetDirectoryPath).
//
//     DirectoryNode root(YString("/home/u/Music"), {.loadSettings = true}, 0);   // folders, with settings
//     root.EnsureScanned();                                             // reads the folder once
//     for (int32_t i = 0; i < root.GetChildCount(); ++i)
//         Show(root.GetChild(i)->displayText, GetDirectoryPath(root.GetChild(i)));
//
// Rules:
// - Children are read at most once until they are cleared (DirectoryNodeList::Clear and the
//   scanned bit, as a collapse does); IsLeaf reads at most up to the first visible subfolder
//   and never touches a drive root.
// - Siblings are ordered by rank (ascending), files before folders, then natural order of the
//   names; equal keys keep the listing's order.
// - Entries that YFile::IsHiddenEntry names (dot names) are not listed as folders, except those
//   on the root's path in effect (the folder the tree was asked to show, such as "~/.vst3"),
//   so that the way to it can be shown. Links are
//   listed as what they lead to and followed only when their node is opened, so a link loop is
//   as deep as the user opens it; a dangling link is a file.
// - With settings loaded, a node takes its icon from GetPathIcon, and a folder's ".dirsettings"
//   (any form YElement::Load reads; at most SettingsFileLimit bytes, a larger one counts as
//   malformed) gives the row's font ("font", a standard font name) and its rank ("priority");
//   the roots of removable and network drives and folders on drives that are not ready are
//   never read for settings.
// - Nothing here throws: an unreadable folder has no children, malformed settings leave the
//   values read before the failure.
// GUI thread only.

#include <cstdint>

#include "controls/lists/YTreeControl.h"
#include "core/DirectorySettings.h"
#include "core/FolderList.h"
#include "core/YString.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "graphics/text/TextPainterPtr.h"

// What a tree's folder scans read, passed on from the root to every node.
struct DirectoryScanOptions {
    bool listFiles = false;     // files are children as well as folders
    bool loadSettings = false;  // icons and ".dirsettings"
};

class DirectoryNode : public YTreeItem, public DirectorySettings {
public:
    // Bits of scanState.
    enum : uint8_t {
        Scanned = 0x01,         // the children have been read (or are being read)
        Probed = 0x02,          // IsLeaf has looked into the folder
        ProbeFoundNone = 0x04,  // the probe found no visible subfolder
    };
    // Bits of scanFlags, passed on to every child.
    enum : uint8_t {
        ListFiles = 0x01,     // files are children as well as folders
        LoadSettings = 0x02,  // icons and ".dirsettings"
    };
    // The item state every node starts with: enabled, with a check box, closed.
    static constexpr uint8_t InitialFlags = YTreeItem::Enabled | YTreeItem::HasCheckBox;
    // A ".dirsettings" above this many bytes is not read.
    static constexpr int64_t SettingsFileLimit = int64_t(1) << 20;

    // A child for the entry found in the folder; the caller links it (AppendChild does).
    DirectoryNode(const YString& folderPath, DirectoryScanOptions scan, const YFileFinder::Entry& entry);
    // A root: no icon, no settings, an empty display text, always a folder.
    DirectoryNode(const YString& rootPath, DirectoryScanOptions scan, int8_t rank);
    ~DirectoryNode() override = default;

    // Reads the children when the scanned bit is clear (and sets it).
    void EnsureScanned();
    // Reads the children: folders (not hidden), then files when listing them, sorted.
    void ScanSubdirectories();
    // True when the node has nothing to open; may read the folder once (never a drive root).
    bool IsLeaf();
    // Whether the entry of the folder is left out of the tree: hidden and not on the root's
    // path in effect.
    bool IsLeftOut(const YString& folderPath, const YString& name) const;
    // The child for a hidden folder of this one that lies on the root's path in effect, made
    // now when the node was read before that path was set; null when there is no such folder,
    // and for "." and "..".
    DirectoryNode* RevealChild(const YString& name);
    bool IsScanned() const { return (scanState & Scanned) != 0; }
    // What the node's scans read (its scan flags).
    DirectoryScanOptions ScanOptions() const
    {
        return {.listFiles = (scanFlags & ListFiles) != 0, .loadSettings = (scanFlags & LoadSettings) != 0};
    }
    // Deletes the children and clears the scanned bit, so that the next reader lists again.
    void ForgetChildren();

    int32_t GetChildCount() const { return children.GetCount(); }
    DirectoryNode* GetChild(int32_t index) const { return static_cast<DirectoryNode*>(children[index]); }
    DirectoryNode* GetParent() const { return static_cast<DirectoryNode*>(parent); }
    DirectoryNode* GetNext() const { return static_cast<DirectoryNode*>(nextSibling); }
    // Links the child after the last one, one level deeper, and takes it.
    void AppendChild(DirectoryNode* child);
    // Sorts the children (SortDirectoryNodes) and links them again in their new order.
    void SortChildren();

    // The row's painter: for the root the tree's root painter (another reference); otherwise a
    // new single-line painter of the display text with the icon (or the own bitmap) and the
    // node's font when it has one.
    YTextPainterPtr GetTextPainter(const YTextPainterPtr& rootPainter) const;

    uint8_t scanState = 0;
    uint8_t scanFlags = 0;
    StyleFont font = StyleFont::Own;  // the row's font; Own: the tree's
    YString rootPath;                 // the root's absolute path, empty for the drive list; roots only
    // Roots only: the folder the tree shows the way to; its hidden ancestors (and itself) are
    // listed as folders, other hidden entries are not. Empty: none.
    YString pathInEffect;
    YBitmap ownBitmap;        // shown when it has pixels and the node has no icon
    YBitmap* icon = nullptr;  // from GetPathIcon; owned by its caches

private:
    struct FolderScan;
    struct ScanEntry;
    // A child for an entry found by a scan of this folder, with the scan's per-folder answers.
    DirectoryNode(FolderScan& scan, const ScanEntry& entry);

    void ReadSettings(const YString& folderPath);
    // Reads ".dirsettings" of a folder that may be searched for it.
    void ReadSettingsFile(const YString& folderPath);
    // Lists the folder, appending the entries of one kind; throws the listing's YException.
    void AppendEntries(FolderScan& scan, bool folders);
};

// The node's absolute path: the root's path, joined with the names from the root's child down.
YString GetDirectoryPath(const DirectoryNode* node);
// The names from the root's child down to the node joined with '/'; empty for the root.
YString GetRelativeDirectoryPath(const DirectoryNode* node);

// A name a folder or a file may be given: not empty, not ending in '.', without characters
// below 32 and without any of " * / : < > ? \ | (so it names one entry of the folder it is
// given in).
bool IsValidDirectoryName(const YString& name);

// Stable sort by rank (ascending, signed), files before folders, then natural order of names.
void SortDirectoryNodes(DirectoryNode** nodes, int32_t count);

namespace DirectoryNodeList {
// Empties the node's children: deleted unless detached; storage released with ChildStorage::Shrink.
void Clear(DirectoryNode& node, RemovedChild removed, ChildStorage storage);
// Takes the child at the index out of the node's children, unlinked from its siblings and
// deleted unless detached; the following children move down and, with ChildStorage::Shrink, the
// storage shrinks once no more than a quarter of it is in use. Nothing for an index outside the
// children.
void RemoveChildAt(DirectoryNode& node, int32_t index, RemovedChild removed, ChildStorage storage);
// The child whose name equals the text exactly, else the first one equal in natural order
// (case ignored, numbers by value: "Take 01" finds "Take 1"); -1 when none.
int32_t FindByName(const DirectoryNode& node, const YString& name);
}  // namespace DirectoryNodeList
