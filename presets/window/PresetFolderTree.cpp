/*
 * Builds a tree of nodes from the folder elements of a preset tree and hands it to a tree control
 * that shows it. BuildChildren recurses through the elements, skips hidden folders, then sorts
 * each list of siblings and links it. SetRoot passes the finished nodes to the view, and DropRoot
 * deletes them when the root is replaced or removed. The nodes hold plain pointers to the
 * elements, so deleting nodes leaves the preset tree untouched.
 */
#include "presets/window/PresetFolderTree.h"

#include <algorithm>

#include "gui/GuiSettings.h"
#include "presets/PresetTree.h"
#include "presets/PresetWalk.h"
#include "text/YElement.h"
#include "windows/browser/YDirectoryTree.h"

namespace {

bool IsRandomizerFolderName(const YString& name)
{
    return name.CompareNoCase(RandomizerFolderName) == 0 || name.CompareNoCase(RandomizerMultiFolderName) == 0;
}

}  // namespace

bool IsHiddenPresetFolder(const YElement& folder)
{
    return !SecretFeatures.load() && IsPresetFolder(folder) &&
           IsRandomizerFolderName(folder.GetAttributeText(FolderNameKey));
}

// ----- nodes -------------------------------------------------------------------------------------

void PresetFolderNode::BuildChildren(YElement& folderElement)
{
    folder = &folderElement;
    const bool showRandomizer = SecretFeatures.load();
    for (YElement* child = folderElement.firstChild; child != nullptr; child = child->nextSibling) {
        if (!IsPresetFolder(*child))
            continue;
        // The name is read before the node is allocated, so a throw here leaves no half-made node
        // behind.
        const YString folderName = child->GetRequiredAttribute(FolderNameKey).ToText();
        if (!showRandomizer && IsRandomizerFolderName(folderName))
            continue;
        auto* node = new PresetFolderNode;
        node->parent = this;
        node->level = level + 1;
        node->name = folderName;
        // The node joins the list before its own subtree is built, so when a deeper folder throws
        // it can still be reached from its parent.
        children.Add(node);
        node->BuildChildren(*child);
    }
    const int32_t count = children.GetCount();
    if (count > 1)
        SortFolderNodesByName(reinterpret_cast<PresetFolderNode**>(&children[0]), count);
    // Links follow the sorted order, so this must come after the sort: b, A, c becomes A, b, c,
    // and A's next sibling is b.
    for (int32_t i = 0; i < count; ++i) {
        children[i]->previousSibling = i > 0 ? children[i - 1] : nullptr;
        children[i]->nextSibling = i + 1 < count ? children[i + 1] : nullptr;
    }
}

PresetFolderNode* PresetFolderNode::FindByElement(const YElement* element)
{
    if (element == nullptr)
        return nullptr;
    if (folder == element)
        return this;
    for (int32_t i = 0; i < children.GetCount(); ++i) {
        if (PresetFolderNode* found = GetChild(i)->FindByElement(element))
            return found;
    }
    return nullptr;
}

void PresetFolderNode::DeleteChildren()
{
    for (int32_t i = 0; i < children.GetCount(); ++i)
        delete children[i];
    children.Clear();
}

void SortFolderNodesByName(PresetFolderNode** nodes, int32_t count)
{
    if (count < 2)
        return;
    std::stable_sort(nodes, nodes + count, [](const PresetFolderNode* a, const PresetFolderNode* b) {
        return a->name.CompareNoCase(b->name) < 0;
    });
}

// ----- the view ----------------------------------------------------------------------------------

YPresetFolderTreeView::YPresetFolderTreeView(YControl* parent, const YString& id) : YTreeControl(parent, id)
{
    treeFlags = OwnsItems | ShowRoot | PressClosesOthers;
}

YPresetFolderTreeView::~YPresetFolderTreeView() = default;

void YPresetFolderTreeView::DropRoot()
{
    YTreeItem* old = root;
    // Rows, selection and pending item are cleared before the delete, so none of them is left
    // pointing at a deleted node.
    rows.Clear(false);
    root = nullptr;
    current = nullptr;
    pendingItem = nullptr;
    if ((treeFlags & OwnsItems) != 0)
        delete old;
}

void YPresetFolderTreeView::SetRoot(PresetFolderNode* node)
{
    // Without this test, DropRoot would delete the very node that is about to be installed.
    if (node == root)
        return;
    DropRoot();
    root = node;
    if (GetWindow() != nullptr && GetWindow()->TestFlag(ControlFlag::WindowOpen)) {
        Actualise();
        Invalidate();
    }
}

void YPresetFolderTreeView::DeleteRoot()
{
    DropRoot();
    Invalidate();
}

void YPresetFolderTreeView::SelectNode(PresetFolderNode* node)
{
    if (node == nullptr)
        return;
    if (node != current) {
        current = node;
        Invalidate();
    }
    // This runs for an unchanged selection too, since the selected row may have been scrolled out
    // of view.
    RevealNode(node);
}

void YPresetFolderTreeView::SetAutoOpen(bool on)
{
    treeFlags = on ? uint8_t(treeFlags | PressOpensPath) : uint8_t(treeFlags & ~PressOpensPath);
}

void YPresetFolderTreeView::UpdateMetrics()
{
    ComputeTreeRowMetrics(*this);
}

YString YPresetFolderTreeView::GetStateName(YTreeItem* item)
{
    return static_cast<PresetFolderNode*>(item)->name;
}
