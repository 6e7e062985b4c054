/*
 * Shows folders as a tree whose nodes are scanned when they are needed, and keeps the current and
 * pending items valid while nodes come and go. The view swaps roots, opens and closes nodes and
 * discards their children; the tree built on it turns a path into a node and selects it. Both
 * share bare pointers into the node tree, so a step that drops nodes first moves or clears the
 * pointers that lead into them. A selection by path runs through FindNode, which scans folder by
 * folder on its way down, then RevealNode and the selection event.
 */
#include "windows/browser/YDirectoryTree.h"

#include <algorithm>

#include "controls/lists/YListControl.h"
#include "core/Paths.h"
#include "controls/YStyles.h"

namespace {

// The style's italic font.
// Rows of a tree that shows icons are at least this high.
constexpr int32_t IconRowHeight = 18;

// Walks the parent links upwards. The test is strict: an item is not below itself, and a null item
// is below nothing, so callers may pass an unset current or pending item.
bool IsBelow(const YTreeItem* item, const YTreeItem* ancestor)
{
    for (const YTreeItem* up = item != nullptr ? item->parent : nullptr; up != nullptr; up = up->parent) {
        if (up == ancestor)
            return true;
    }
    return false;
}

}  // namespace

void ComputeTreeRowMetrics(YListControl& tree)
{
    tree.ApplyFixedItemHeight();
    YStyles* style = tree.GetStyle();
    if (style == nullptr)
        return;
    // Only raises the height left by ApplyFixedItemHeight, so this has to come after that call.
    tree.rowHeight = std::max(tree.rowHeight, style->ScaleY(style->GetMetric(StyleMetric::DefaultTreeItemHeight)));
    tree.checkBoxSize = style->ScaleX(style->GetMetric(StyleMetric::TreeItemCheckBoxSize));
}

// ----- the view --------------------------------------------------------------------------------

YDirectoryTreeView::YDirectoryTreeView(YControl* parent, const YString& id) : YTreeControl(parent, id)
{
    treeFlags = OwnsItems | ShowRoot;
}

YDirectoryTreeView::~YDirectoryTreeView() = default;

// Takes over the node when OwnsItems is set, and deletes the root it replaces; the node passed in
// must therefore not be the root already installed. Null leaves the tree empty.
void YDirectoryTreeView::InstallRoot(DirectoryNode* node)
{
    YTreeItem* old = root;
    // Rows, current and pending item may all point into the old tree, so they are cleared before
    // it is deleted.
    rows.Clear(false);
    current = nullptr;
    pendingItem = nullptr;
    root = node;
    if ((treeFlags & OwnsItems) != 0)
        delete old;
    if (node != nullptr)
        node->SetOpen(true);
    if (GetWindow() != nullptr && GetWindow()->TestFlag(ControlFlag::WindowOpen))
        Actualise();
}

// Closes the node, unchecks it and reads its folder afresh. A current item below it moves up to
// the node, while a pending one is dropped. Unlike ToggleOpen, it makes no Actualise call and
// posts no event.
void YDirectoryTreeView::ResetDirectoryNode(DirectoryNode* node)
{
    if (node == nullptr)
        return;
    if (IsBelow(current, node))
        current = node;
    if (IsBelow(pendingItem, node))
        pendingItem = nullptr;
    node->SetOpen(false);
    node->SetCheckState(0);
    node->ForgetChildren();
    node->EnsureScanned();
}

DirectoryNode* YDirectoryTreeView::FindChildByName(DirectoryNode* node, const YString& name)
{
    if (node == nullptr)
        return nullptr;
    node->EnsureScanned();
    for (int32_t i = 0; i < node->GetChildCount(); ++i) {
        if (node->GetChild(i)->name == name)
            return node->GetChild(i);
    }
    // Case is ignored only after the exact pass has failed, so with both "Docs" and "docs" present
    // each name finds its own folder.
    for (int32_t i = 0; i < node->GetChildCount(); ++i) {
        if (node->GetChild(i)->name.CompareNoCase(name) == 0)
            return node->GetChild(i);
    }
    return nullptr;
}

YTextPainterPtr YDirectoryTreeView::GetItemPainter(YTreeItem* item, uint8_t)
{
    if (item == nullptr)
        return YTextPainterPtr();
    // The cast relies on every item here being a DirectoryNode, which InstallRoot ensures for the
    // root by its parameter type.
    return static_cast<DirectoryNode*>(item)->GetTextPainter(GetRootPainter());
}

bool YDirectoryTreeView::CanOpen(YTreeItem* item)
{
    return item != nullptr && !static_cast<DirectoryNode*>(item)->IsLeaf();
}

void YDirectoryTreeView::PrepareChildren(YTreeItem* item)
{
    static_cast<DirectoryNode*>(item)->EnsureScanned();
}

void YDirectoryTreeView::PostNodeEvent(YEvent<TreeItemArgs>& event, DirectoryNode* node)
{
    TreeItemArgs args;
    args.sender = this;
    args.item = node;
    event.Post(&GetGlobalEventDispatcher(), args);
}

// Leaves are ignored. Opening and closing both post the open event and then the selection event,
// even if the current node stayed the same.
void YDirectoryTreeView::ToggleOpen(YTreeItem* item)
{
    auto* node = static_cast<DirectoryNode*>(item);
    if (node == nullptr || node->IsLeaf())
        return;
    if (node->IsOpen()) {
        // The children go: a current node among them gives way to the node itself, and the
        // next opening reads the folder again.
        if (IsBelow(current, node))
            current = node;
        if (IsBelow(pendingItem, node))
            pendingItem = nullptr;
        node->SetOpen(false);
        node->ForgetChildren();
        Actualise();
    } else {
        node->SetOpen(true);
        // The scan precedes Actualise and the child count, both of which need the children in
        // place.
        node->EnsureScanned();
        Actualise();
        if (node->GetChildCount() > 0) {
            // The last child first, then the node: as many children as fit show below the
            // node, which stays visible.
            RevealNode(node->GetChild(node->GetChildCount() - 1));
            RevealNode(node);
        }
    }
    PostNodeEvent(openEvent, node);
    PostEvent(selectionEvent);
}

// ----- the tree --------------------------------------------------------------------------------

YDirectoryTree::YDirectoryTree(YControl* parent, const YString& id, const YString& rootPath, DirectoryScanOptions scan)
    : YDirectoryTreeView(parent, id)
{
    if (scan.loadSettings)
        itemHeight = std::max(itemHeight, IconRowHeight);
    SetRootText(YString("Root"));
    InstallRoot(new DirectoryNode(rootPath, scan, 0));
}

void YDirectoryTree::SetRootText(const YString& text)
{
    rootPainter = MakeTextPainter(text, TextLayout::SingleLineVCenter);
    rootPainter.Edit().fontIndex = StyleFont::Italic;
}

void YDirectoryTree::SetRootPath(const YString& path, RootChange change)
{
    // The old root's scan options are read before InstallRoot deletes it, so a new path keeps the
    // settings the tree was built with.
    const DirectoryNode* old = GetRoot();
    InstallRoot(new DirectoryNode(path, old != nullptr ? old->ScanOptions() : DirectoryScanOptions{}, 0));
    Invalidate();
    SetRootText(change.showPath && !path.IsEmpty() ? path : YString("Root"));
    Actualise();
    if (change.notify) {
        PostEvent(OnChangeEvent);
        PostEvent(selectionEvent);
    }
}

// Follows the path one name at a time from the root. Where a name is missing, partial gives the
// deepest node reached, otherwise null. An empty path gives the root itself.
DirectoryNode* YDirectoryTree::FindNode(const YString& relativePath, bool partial)
{
    DirectoryNode* node = GetRoot();
    if (node == nullptr)
        return nullptr;
    node->EnsureScanned();
    YString rest = relativePath;
    if (node->rootPath.IsEmpty() && rest.CharAt(0) == u'/') {
        // The drive list's entries are whole paths: the longest one that leads the path.
        DirectoryNode* best = nullptr;
        for (int32_t i = 0; i < node->GetChildCount(); ++i) {
            const YString& name = node->GetChild(i)->name;
            const int32_t n = name.Length();
            // The character after the match must end a name: "/mnt/usb" leads "/mnt/usb/a" but not
            // "/mnt/usbstick". "/" is exempt, as its own slash is the separator.
            const bool leads =
                rest.Left(n) == name && (n == rest.Length() || rest.CharAt(n) == u'/' || name == YString("/"));
            if (leads && (best == nullptr || n > best->name.Length()))
                best = node->GetChild(i);
        }
        if (best == nullptr)
            return partial ? node : nullptr;
        node = best;
        // With "/mnt/usb" chosen, "/mnt/usb/a" leaves "/a"; the empty name before the slash is
        // skipped below.
        rest = rest.Mid(std::min(best->name.Length(), rest.Length()));
    }
    int32_t start = 0;
    while (start <= rest.Length()) {
        int32_t end = rest.Find(YString("/"), start);
        if (end < 0)
            end = rest.Length();
        const YString name = rest.Mid(start, end - start);
        start = end + 1;
        if (name.IsEmpty())
            continue;
        node->EnsureScanned();
        const int32_t index = DirectoryNodeList::FindByName(*node, name);
        if (index >= 0) {
            node = node->GetChild(index);
            continue;
        }
        // The scanned children lack this name, so the node is asked to reveal it before the search
        // gives up.
        DirectoryNode* revealed = node->RevealChild(name);
        if (revealed == nullptr)
            return partial ? node : nullptr;
        node = revealed;
    }
    return node;
}

void YDirectoryTree::SelectPath(const YString& relativePath, bool notify)
{
    // The hidden folders on the way to the path are shown (a setting's "~/.vst3"), no others.
    if (DirectoryNode* root = GetRoot())
        root->pathInEffect = JoinPath(root->rootPath, relativePath);
    // A partial search: if "b" is missing in "a/b/c", "a" is selected.
    DirectoryNode* node = FindNode(relativePath, true);
    if (node == nullptr)
        return;
    // Revealing a node that is no row opens its closed ancestors first.
    RevealNode(node);
    // An already current node is still scrolled into view above, but posts no event.
    if (node == current)
        return;
    current = node;
    RevealNode(node);
    Invalidate();
    if (notify)
        PostEvent(selectionEvent);
}

void YDirectoryTree::SelectAbsolutePath(const YString& absolutePath, bool notify)
{
    SelectPath(MakeRelativePath(absolutePath, GetRootPath()), notify);
}
