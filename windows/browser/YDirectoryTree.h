#pragma once
// YDirectoryTree: the file browser's directory tree, a tree control whose items are
// DirectoryNode records read from the file system only when a folder is opened. One node is
// current (the selection); the file selector and the folder windows read it, set it by path and
// follow it through the selection event. Element nodes named "directorytree" make one over the
// drive list, without files, with folder settings and icons (BindBrowserControlTypes).
//
//     auto* tree = new YDirectoryTree(panel, "folders", YString("/home/u/Music"), false, true);
//     tree->SelectPath(YString("Rock/Live"), true);          // opens Rock, selects Live
//     tree->selectionEvent.Connect(owner, &Owner::OnFolder);
//     YString chosen = tree->GetPath(tree->GetCurrentNode());
//
// YDirectoryTreeView holds the node mechanics on the tree control's rows, painting and input:
// an opener is shown where DirectoryNode::IsLeaf is false, an open node is read before its rows
// are listed, and closing a node forgets its children so that opening it again reads the folder
// again. The window state keeps the open, checked and selected folders by their names from the
// root (so it follows the root); a name is found exactly first, else ignoring case.
//
// Paths use '/'; a relative path is relative to the root path, the empty root path being the
// drive list. Folder errors never reach the control. GUI thread only.

#include <cstdint>

#include "controls/lists/YTreeControl.h"
#include "core/YArray.h"
#include "core/YEvent.h"
#include "core/YString.h"
#include "graphics/text/TextPainterPtr.h"
#include "windows/browser/DirectoryNode.h"

class YListControl;

// Row height (the larger of the control font's line, the fixed item height and the style's
// "DefaultTreeItemHeight") and check-box size ("TreeItemCheckBoxSize") at the style's scale.
void ComputeTreeRowMetrics(YListControl& tree);

class YDirectoryTreeView : public YTreeControl {
public:
    // No root; owns its root and shows it; control type "control".
    YDirectoryTreeView(YControl* parent, const YString& id);
    ~YDirectoryTreeView() override;

    // ----- the tree control's operations in their node form ---------------------------------
    // The node's row painter (DirectoryNode::GetTextPainter with the root's painter).
    YTextPainterPtr GetItemPainter(YTreeItem* item, uint8_t state) override;
    // Opening reads the folder and shows as many children as fit below the node; closing
    // forgets the children (the current node inside becomes the node itself). Nothing for a
    // leaf. Posts the open event, then the selection event.
    void ToggleOpen(YTreeItem* item) override;
    // The current node's names from the root under "selected", the root's "open" (a hidden root
    // counts as open) and "check", and the open (and, with check boxes, checked) folders.
    bool SaveWindowState(YElement& node) override;
    // Resets the root, opens and checks what the state names that still exists and selects the
    // deepest existing folder of "selected".
    void LoadWindowState(YElement& node) override;
    bool SaveItemStates(YTreeItem* item, YElement& node) override;
    void LoadItemStates(YTreeItem* item, YElement& node) override;

    // Every item of this tree is a DirectoryNode: the tree control's ways of adding plain items
    // are not offered here.
    void Clear() = delete;
    YTreeItem* LoadItem(YTreeItem* item, YElement& node) = delete;

    // ----- nodes ------------------------------------------------------------------------------
    DirectoryNode* GetRoot() const { return static_cast<DirectoryNode*>(root); }
    DirectoryNode* GetCurrentNode() const { return static_cast<DirectoryNode*>(current); }
    DirectoryNode* GetRowNode(int32_t row) const { return static_cast<DirectoryNode*>(GetRowItem(row)); }
    // The node's row scrolled into view, its closed ancestors opened first (before the row
    // height is known, at the next rebuild). Nothing for null.
    void RevealNode(DirectoryNode* node) { ScrollItemIntoView(node); }
    // A new root replaces the old one (deleted when owned): no current node, opened, and the
    // rows rebuilt when the window is open.
    void InstallRoot(DirectoryNode* node);
    // Clears the node's open bit and check state, forgets its children and reads them again.
    void ResetDirectoryNode(DirectoryNode* node);
    // The child of the node named by the text, read when needed: exact first, else ignoring
    // case; null when none.
    DirectoryNode* FindChildByName(DirectoryNode* node, const YString& name);

protected:
    // The root row's painter; the view has none.
    virtual YTextPainterPtr GetRootPainter() { return YTextPainterPtr(); }
    // An opener wherever the node has something to open.
    bool CanOpen(YTreeItem* item) override;
    // An open node is read before its children become rows.
    void PrepareChildren(YTreeItem* item) override;
    void UpdateMetrics() override { ComputeTreeRowMetrics(*this); }

private:
    void PostNodeEvent(YEvent<TreeItemArgs>& event, DirectoryNode* node);
    // "selected": the current node's names from the root's child down; true when one was written.
    bool SaveSelectedPath(YElement& node);
    // The deepest node that the names of "selected" lead to from the root (the root for none).
    DirectoryNode* FindSavedSelection(YElement& node);
};

class YDirectoryTree : public YDirectoryTreeView {
public:
    // The view with a root for the path (the drive list when empty), opened; the root row reads
    // "Root". With settings loaded, rows are at least 18 pixels high (the icons need the room).
    YDirectoryTree(YControl* parent, const YString& id, const YString& rootPath, bool listFiles, bool loadSettings);
    ~YDirectoryTree() override = default;

    // The state of the view; always true.
    bool SaveWindowState(YElement& node) override;

    YString GetRootPath() const { return GetDirectoryPath(GetRoot()); }
    // The node's path; the root's for null.
    YString GetPath(const DirectoryNode* node) const { return GetDirectoryPath(node != nullptr ? node : GetRoot()); }
    // The node of a path relative to the root, reading folders on the way (names found exactly
    // first, else in natural order); with partial the deepest node found, otherwise null when a
    // name is missing.
    DirectoryNode* FindNode(const YString& relativePath, bool partial);
    // Makes the node of the path (or the deepest one found) current, opening its ancestors and
    // scrolling it into view; with notify posts the selection event when it changed.
    void SelectPath(const YString& relativePath, bool notify);
    // SelectPath of the path made relative to the root; a path outside the root selects the
    // deepest node its leading names find.
    void SelectAbsolutePath(const YString& absolutePath, bool notify);
    // A new root for the path with the old root's scan flags; the root row shows the path when
    // showPath is set and the path is not empty, else "Root". With notify posts the change and
    // the selection events.
    void SetRootPath(const YString& path, bool notify, bool showPath);

    YStringArray shortcutPaths;  // the folders of the shortcut buttons
    YStringArray menuList;       // the drives or favourites of the open menu

protected:
    YTextPainterPtr GetRootPainter() override { return rootPainter; }

private:
    void SetRootText(const YString& text);

    YTextPainterPtr rootPainter;
};
