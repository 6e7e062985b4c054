// The directory tree's window state: the open, checked and selected folders by their names from
// the root, so that the state follows the root. Names the XML state cannot hold (names that are
// not UTF-8 keep their bytes as lone surrogates) are not written: a selection inside such a
// folder is saved down to the folder's parent.

#include "text/YElement.h"
#include "windows/browser/YDirectoryTree.h"

namespace {

// Whether the name survives the state file: no lone surrogate (the path codec's raw bytes).
bool IsStorableName(const YString& name)
{
    const int32_t n = name.Length();
    for (int32_t i = 0; i < n; ++i) {
        const char16_t c = name.CharAt(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && name.CharAt(i + 1) >= 0xDC00 && name.CharAt(i + 1) <= 0xDFFF) {
            ++i;
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            return false;
    }
    return true;
}

bool IsItem(const YElement& element)
{
    return element.name.CompareNoCase(YString("item")) == 0;
}

}  // namespace

bool YDirectoryTreeView::SaveWindowState(YElement& node)
{
    node.Clear();
    bool wrote = YListControl::SaveWindowState(node);
    if (current != nullptr)
        wrote |= SaveSelectedPath(node);
    if (DirectoryNode* top = GetRoot()) {
        if (!ShowsRoot())
            top->SetOpen(true);  // a hidden root always shows its children
        SaveItemStates(top, node);
    }
    return wrote;
}

bool YDirectoryTreeView::SaveSelectedPath(YElement& node)
{
    YStringArray names;
    for (DirectoryNode* step = GetCurrentNode(); step != nullptr && step->parent != nullptr; step = step->GetParent()) {
        if (!IsStorableName(step->name))
            names.Free();  // the path stops above the folder the file cannot name
        else if (!step->name.IsEmpty())
            names.Add(step->name);
    }
    YElement* selected = node.AddChild(YString("selected"));
    for (int32_t i = names.GetCount() - 1; i >= 0; --i)
        selected->AddChild(YString("item"))->SetAttribute(YKey("id"), YVariant(names[i]));
    return names.GetCount() > 0;
}

bool YDirectoryTreeView::SaveItemStates(YTreeItem* item, YElement& node)
{
    auto* folder = static_cast<DirectoryNode*>(item);
    bool wrote = false;
    if (ShowsCheckBoxes() && folder->GetCheckState() != 0) {
        node.SetAttribute(YKey("check"), YVariant(int32_t(1)));
        wrote = true;
    }
    if (folder->IsOpen()) {
        node.SetAttribute(YKey("open"), YVariant(int32_t(1)));
        wrote = true;
        folder->EnsureScanned();
    } else if (!ShowsCheckBoxes()) {
        return wrote;
    }
    // A closed folder is walked only as far as its children are in memory: saving reads nothing
    // for it. An open child is walked even when unread (it hangs in a closed folder, so no row
    // has listed it yet): its own state says it is open.
    for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
        DirectoryNode* child = folder->GetChild(i);
        if (child->name.IsEmpty() || !IsStorableName(child->name))
            continue;
        YElement* element = YElement::New(YString("item"));
        bool filled = false;
        if (child->IsScanned() || child->IsOpen()) {
            filled = SaveItemStates(child, *element);
        } else if (ShowsCheckBoxes() && child->GetCheckState() != 0) {
            element->SetAttribute(YKey("check"), YVariant(int32_t(1)));
            filled = true;
        }
        if (filled) {
            element->SetAttribute(YKey("id"), YVariant(child->name));
            node.AppendChild(element);
            wrote = true;
        } else {
            YElement::Destroy(element);
        }
    }
    return wrote;
}

void YDirectoryTreeView::LoadWindowState(YElement& node)
{
    YListControl::LoadWindowState(node);
    DirectoryNode* top = GetRoot();
    if (top == nullptr)
        return;
    // The rows point into the subtree that the reset deletes; they are rebuilt below.
    rows.Clear(false);
    current = nullptr;
    pendingItem = nullptr;
    ResetDirectoryNode(top);
    LoadItemStates(top, node);
    Actualise();
    DirectoryNode* found = FindSavedSelection(node);
    if (found == nullptr || found == current || (found == top && !ShowsRoot()))
        return;  // a hidden root is no row: the rebuild's first row stays current
    current = found;
    RevealNode(found);
    Invalidate();
    PostEvent(selectionEvent);
}

void YDirectoryTreeView::LoadItemStates(YTreeItem* item, YElement& node)
{
    auto* folder = static_cast<DirectoryNode*>(item);
    if (ShowsCheckBoxes())
        folder->SetCheckState(node.HasAttribute(YKey("check")) ? node.GetAttribute().ToInt() & 3 : 0);
    if (node.HasAttribute(YKey("open")) && node.GetAttribute().ToInt() != 0) {
        folder->SetOpen(true);
    } else {
        folder->SetOpen(false);
        folder->ForgetChildren();
    }
    for (YElement* child = node.firstChild; child != nullptr; child = child->nextSibling) {
        if (!IsItem(*child))
            continue;
        const YString id = child->GetAttributeText(YKey("id"));
        if (id.IsEmpty())
            continue;
        if (DirectoryNode* match = FindChildByName(folder, id))
            LoadItemStates(match, *child);
    }
}

DirectoryNode* YDirectoryTreeView::FindSavedSelection(YElement& node)
{
    DirectoryNode* found = GetRoot();
    YElement* selected = node.FindSubItem(YString("selected"));
    if (selected == nullptr)
        return found;
    for (YElement* step = selected->firstChild; step != nullptr; step = step->nextSibling) {
        if (!IsItem(*step))
            continue;
        DirectoryNode* child = FindChildByName(found, step->GetAttributeText(YKey("id")));
        if (child == nullptr)
            break;
        found = child;
    }
    return found;
}

bool YDirectoryTree::SaveWindowState(YElement& node)
{
    YDirectoryTreeView::SaveWindowState(node);
    return true;
}
