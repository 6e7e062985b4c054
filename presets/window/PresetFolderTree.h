#pragma once
// The Presets window's folder tree: one PresetFolderNode per "Directory" element of a preset
// tree (PresetTree.h) under a root node that stands for the tree's root element, shown by a
// YPresetFolderTreeView, the tree control applied to these nodes.
//
//     auto* root = new PresetFolderNode;
//     root->BuildChildren(manager.tree);                 // throws for a folder without "Name"
//     auto* view = new YPresetFolderTreeView(window, YString("tree"));
//     view->SetRoot(root);                               // owned by the view
//     PresetFolderNode* chosen = view->GetSelectedNode();
//
// Rules:
// - A node links its folder element without owning it; the nodes are built again whenever the
//   folders change, never patched in place, so a node's element is valid while the tree it was
//   built from is unchanged.
// - Siblings are ordered by name ignoring case, equal names keeping their element order. While
//   the SecretFeatures setting is off, folders named "Randomizer" or "Randomizer Multi" (any
//   case, at any depth) are left out with their whole subtree.
// - The window state keeps the selected folder's path and the open (and checked) folders by
//   their names, found again exactly first, else ignoring case (so that folders whose names
//   differ only in case keep their own states): the tree control's state format on folder names, so
//   the counts in the captions never reach the state file. In auto-open mode only the path to
//   the selected folder stays open after loading.
// GUI thread only.

#include <cstdint>

#include "controls/lists/YTreeControl.h"
#include "core/YString.h"

class YElement;

class PresetFolderNode : public YTreeItem {
public:
    // A node without parent, folder or name: the root node until BuildChildren links its element.
    PresetFolderNode() = default;
    ~PresetFolderNode() override = default;

    // Remembers the folder element and adds a node for each of its "Directory" children (in
    // turn built from their own children), sorted by name. Throws YException for a folder
    // without "Name"; the nodes made before it stay.
    void BuildChildren(YElement& folder);
    // This node or the first descendant (depth first, in child order) whose element it is.
    PresetFolderNode* FindByElement(const YElement* folder);
    // Deletes every child with its descendants. (RemoveChildAt takes out one.)
    void DeleteChildren();

    int32_t GetChildCount() const { return children.GetCount(); }
    PresetFolderNode* GetChild(int32_t index) const { return static_cast<PresetFolderNode*>(children[index]); }
    PresetFolderNode* GetParent() const { return static_cast<PresetFolderNode*>(parent); }
    bool IsRoot() const { return parent == nullptr; }

    YString name;                // the folder's "Name"; empty for the root node
    YElement* folder = nullptr;  // the "Directory" element, the tree's root element for the root
};

// Whether the folder is one the tree leaves out: a "Randomizer" or "Randomizer Multi" folder
// (any case) while SecretFeatures is off.
bool IsHiddenPresetFolder(const YElement& folder);

// Stable sort of the nodes by name, ignoring case.
void SortFolderNodesByName(PresetFolderNode** nodes, int32_t count);

class YPresetFolderTreeView : public YTreeControl {
public:
    // No root; owns its root and shows it; auto-open off.
    YPresetFolderTreeView(YControl* parent, const YString& id);
    ~YPresetFolderTreeView() override;

    PresetFolderNode* GetRoot() const { return static_cast<PresetFolderNode*>(root); }
    PresetFolderNode* GetSelectedNode() const { return static_cast<PresetFolderNode*>(current); }
    PresetFolderNode* GetRowNode(int32_t row) const { return static_cast<PresetFolderNode*>(GetRowItem(row)); }

    // Makes the node the root (nothing when it already is); the old root goes with its nodes.
    // While the window is open the selection is cleared, the rows rebuilt and the tree repainted.
    void SetRoot(PresetFolderNode* node);
    // Deletes the root with every node, clears the selection and repaints.
    void DeleteRoot();
    // The node's row scrolled into view, its closed ancestors opened first (before the row
    // height is known, at the next rebuild). Nothing for null.
    void RevealNode(PresetFolderNode* node) { ScrollItemIntoView(node); }
    // Makes the node the selection (without the selection event), reveals it and repaints.
    void SelectNode(PresetFolderNode* node);
    // Auto-open: a press on a folder opens its path and closes the other top-level folders.
    void SetAutoOpen(bool on);
    bool IsAutoOpen() const { return (treeFlags & PressOpensPath) != 0; }

    // Every item of this tree is a PresetFolderNode: the tree control's ways of adding plain
    // items are not offered here.
    void Clear() = delete;
    YTreeItem* LoadItem(YTreeItem* item, YElement& node) = delete;

protected:
    void UpdateMetrics() override;
    // The folder's name.
    YString GetStateName(YTreeItem* item) override;

private:
    void DropRoot();
};
