#pragma once
// YDirectoryTree: the file browser's directory tree, a tree control whose items are
// DirectoryNode records read from the file system only when a folder is opened. One node is
// current (the selection); the file selector and the folder windows read it, set it by path and
// follow it through the selection event. Element nodes named "directorytree" make one over the
// drive list, without files, with folder settings and icons (BindBrowserControlTypes).
//
//     auto* tree = new YDirectoryTree(panel, "folders", YString("/home/u/Music"), {.loadSettings = true});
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
//
// Folder actions (AddDirectoryButtons): "Create", "Rename" and "Delete" act on the current node's
// folder; a tree of the drive list also gets shortcut buttons to the drive list and the user's
// standard folders, a "Drives" menu and a "Favourites" menu. The favourites live in
// "FavouritePaths.xml" in the per-user data folder (a root "FavouritePaths" with one "Path" child
// per folder, other content kept when it is rewritten), read each time the menu opens. Their
// rules:
// - a new folder's name is trimmed and must be a safe relative path (no '..', not absolute;
//   "a/b" makes both levels); a new name for a folder must pass IsValidDirectoryName;
// - drive roots ("/", mount points) and the drive list's entries are never renamed or deleted;
//   deleting a link removes the link, never what it leads to;
// - favourites compare exactly, as paths do here; a path the XML file cannot hold unchanged
//   (a name that is not UTF-8) is refused, and a favourites file that exists but does not load
//   is never replaced: the error is shown and the file stays as it is.
// Failures are shown in the standard boxes; a failed create goes to the create-failed event's
// handlers instead when there are any.

#include <cstdint>

#include "controls/lists/YTreeControl.h"
#include "core/YArray.h"
#include "core/YEvent.h"
#include "core/YString.h"
#include "graphics/text/TextPainterPtr.h"
#include "windows/browser/DirectoryNode.h"

class YLayout;
class YDirectoryTree;
class PopupList;
struct PopupChoiceArgs;
class YListControl;

// The create-failed event's record: the tree and the folder that could not be made. The path
// points at the tree's failedPath, which holds it until the next failed create or the tree's end,
// so a record stays plain data and may be kept for a later look.
struct CreateFailedArgs : YEventArgs {
    YDirectoryTree* tree = nullptr;
    const YString* path = nullptr;
};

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
    YDirectoryTree(YControl* parent, const YString& id, const YString& rootPath, DirectoryScanOptions scan);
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
    // How SetRootPath shows the new root.
    struct RootChange {
        bool notify = false;    // posts the change and the selection events
        bool showPath = false;  // the root row shows the path (when not empty), else "Root"
    };
    // A new root for the path with the old root's scan flags.
    void SetRootPath(const YString& path, RootChange change);

    // ----- folder actions and menus -----------------------------------------------------------
    // "Create", "Rename" and "Delete" in the layout (a new bottom side layout of the tree when
    // null); with the drive list as root also a new left side layout of shortcut buttons, "Drives"
    // and "Favourites". Flat buttons have no background.
    void AddDirectoryButtons(YLayout* layout, bool flat);
    // Whether the node's folder may be renamed or deleted: not null, not the root, not an entry
    // of the drive list, not a drive root.
    bool CanModify(DirectoryNode* node) const;
    // Takes the node out of the tree (deleting it with its subtree); when the current node was
    // the node or below it, the row shown just above it becomes current (the parent when it is a
    // first child), posting the selection event with notify. The root leaves the tree empty.
    void RemoveNode(DirectoryNode* node, bool notify);

    // The buttons' and menus' handlers (GUI thread, from their events).
    void OnCreateDirectory(ControlEventArgs& args);
    void OnRenameDirectory(ControlEventArgs& args);
    void OnDeleteDirectory(ControlEventArgs& args);
    void OnShortcut(ControlEventArgs& args);
    void OnDrivesButton(ControlEventArgs& args);
    void OnDriveChosen(PopupChoiceArgs& args);
    void OnFavouritesButton(ControlEventArgs& args);
    void OnFavouriteChosen(PopupChoiceArgs& args);

    // The favourites menu's ids of its two commands.
    static constexpr int64_t AddFavouriteId = 10000;
    static constexpr int64_t RemoveFavouriteId = 10001;

    YStringArray shortcutPaths;  // the folders of the shortcut buttons
    YStringArray menuList;       // the drives or favourites of the open menu
    // Run at once, instead of the error box, when a new folder cannot be made; the tree is read
    // again afterwards only when a handler made the folder.
    YEvent<CreateFailedArgs> createFailedEvent;
    YString failedPath;  // the folder of the last failed create

protected:
    YTextPainterPtr GetRootPainter() override { return rootPainter; }

private:
    void SetRootText(const YString& text);
    // The folder the actions and favourites work on: the current node's, else the root's.
    YString GetActionPath() const { return GetPath(GetCurrentNode()); }
    // A new popup menu under the tree that replaces the GUI's open one, its choices going to the
    // handler.
    PopupList* OpenMenu(void (YDirectoryTree::*chosen)(PopupChoiceArgs&));
    // Forgets the node's children and its probe, reads it again and selects the path.
    void RereadAndSelect(const YString& path);

    YTextPainterPtr rootPainter;
};
