// The tree control's pointer and key handling, cursor, help text and window state.

#include <algorithm>

#include "controls/ControlInternals.h"
#include "controls/lists/YTreeControl.h"
#include "controls/standard/YScrollBar.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

using namespace vk;
using namespace keystate;

void AddHelpItem(YElement& element, const char16_t* text)
{
    element.AddChild(YString("controlitem"))->value = YString(text);
}

// OnMessage returns 1 for the release of these keys without a call to the base, whatever their
// press did.
bool IsTreeKey(int32_t key)
{
    return key == Enter || key == Space || key == PageUp || key == PageDown || key == End || key == Home || key == Up ||
           key == Down;
}

}  // namespace

// ----- messages --------------------------------------------------------------------------------

int32_t YTreeControl::OnMessage(ControlMessage& message)
{
    // Past this test the handlers may use the root; OnPress, for one, passes it to SetSubtreeOpen.
    if (root == nullptr)
        return YListControl::OnMessage(message);
    switch (message.type) {
    case MessageLeftDown:
    case MessageLeftDoubleClick: return OnPress(message);
    case MessageWheel:
        if ((message.keyState & (Ctrl | Alt | Shift)) != 0)
            return YListControl::OnMessage(message);
        return scrollBar->OnMessage(message);
    case MessageKeyDown:
        // OnKeyDown dereferences the current item, so it is entered only when there is one.
        if (current == nullptr)
            return YListControl::OnMessage(message);
        return OnKeyDown(message);
    case MessageKeyUp: return IsTreeKey(message.key) ? 1 : YListControl::OnMessage(message);
    default: return YListControl::OnMessage(message);
    }
}

// Message positions are turned into control-relative ones here, since RowAt and the column tests
// expect those. A press in the client area returns 1 even when it meets no row.
int32_t YTreeControl::OnPress(ControlMessage& message)
{
    const YPoint local{message.x - GetWindowOrigin().x, message.y - GetWindowOrigin().y};
    if (!controlinternals::RectContains(GetClientArea(), local))
        return YListControl::OnMessage(message);
    const int32_t row = RowAt(local);
    YTreeItem* item = GetRowItem(row);
    if (item == nullptr)
        return 1;
    if (OverCheckBox(item, local.x)) {
        ToggleCheck(item);
    } else if (OverExpander(item, local.x)) {
        ToggleOpen(item);
    } else if ((treeFlags & PressOpensPath) != 0) {
        // The rebuild is deferred because row indexes the present cache; a rebuild here could make
        // SelectRow pick another item.
        if ((treeFlags & PressClosesOthers) != 0)
            SetSubtreeOpen(root, false, RowUpdate::Deferred);
        // The walk starts at the item itself, so a pressed branch opens along with its ancestors.
        for (YTreeItem* up = item; up != nullptr; up = up->parent)
            up->SetOpen(true);
        SelectRow(row, true);
        Actualise();
        // The rebuild may have moved the item, so its row is looked up again: closing a branch of
        // four rows above it turns row 7 into row 3.
        ScrollRowIntoView(RowOf(item));
    } else {
        SelectRow(row, true);
        if (message.type == MessageLeftDoubleClick)
            ToggleOpen(item);
    }
    return 1;
}

int32_t YTreeControl::OnKeyDown(ControlMessage& message)
{
    const int32_t count = rows.GetCount();
    const int32_t row = RowOf(current);
    // Targets are 64-bit and clamped to the existing rows, so callers may overshoot: with 10 rows,
    // row 8 and a page of 4, PageDown asks for 12 and gets 9.
    auto go = [this, count](int64_t target) {
        if (count > 0)
            SelectRow(int32_t(std::clamp<int64_t>(target, 0, count - 1)), true);
    };
    // The scroll bar counts pixels, so a page of 200 with rows of 18 moves 11 rows. Before the row
    // height is known the step is 0, which also avoids a division by zero.
    const int64_t pageRows = rowHeight >= 1 ? scrollBar->GetPageSize() / rowHeight : 0;
    switch (message.key) {
    case vk::Enter: ToggleOpen(current); return 1;
    case vk::Space:
        if (ShowsCheckBoxes() && current->HasCheck())
            ToggleCheck(current);
        else
            ToggleOpen(current);
        return 1;
    case PageUp: go(int64_t(row) - pageRows); return 1;
    case PageDown: go(int64_t(row) + pageRows); return 1;
    case End: go(count - 1); return 1;
    case Home: go(0); return 1;
    case Up:
        if (row > 0)
            SelectRow(row - 1, true);
        return 1;
    case Down: go(row < 0 ? 0 : int64_t(row) + 1); return 1;
    default: return YListControl::OnMessage(message);
    }
}

// The point is already relative to the control, unlike the position in a mouse message. Off the
// rows RowAt gives -1, the item is null and the base decides.
StdCursor YTreeControl::GetCursorAt(const YPoint& point, StyleCursor*& cursor)
{
    const int32_t row = RowAt(point);
    if (YTreeItem* item = GetRowItem(row)) {
        if (OverCheckBox(item, point.x) || OverExpander(item, point.x))
            return StdCursor::Link;
    }
    return YListControl::GetCursorAt(point, cursor);
}

void YTreeControl::BuildHelpText(YElement& element)
{
    YListControl::BuildHelpText(element);
    element.SetAttribute(YKey("controlname"), YVariant(YString(u"Tree-control")));
    AddHelpItem(element, u"<control>Left mouse button</control> selects an item. If you click on a check-box, the "
                         u"item will be checked/unchecked.");
    AddHelpItem(element, u"<control>Mouse-wheel</control>, <control>Up</control> and <control>Down</control> arrow "
                         u"keys, <control>Page Up</control> and <control> Page Down</control> move the selection.");
    AddHelpItem(element, u"<control>Enter</control> opens/closes the selected item.");
    AddHelpItem(element, u"<control>Space</control> checks or unchecks the selected item.");
    AddHelpItem(element, u"<control>Home</control> key selects the topmost item, <control>End</control> selects the "
                         u"last one.");
}

// ----- window state ----------------------------------------------------------------------------

bool YTreeControl::SaveWindowState(YElement& node)
{
    node.Clear();
    bool wrote = YListControl::SaveWindowState(node);
    if (root == nullptr)
        return wrote;
    // The path names each step from the root down; an item without a name cannot be found again,
    // so the path ends above the first one (a path that skipped it would name another item).
    YStringArray path;
    // Names are collected from the current item upwards, so the deepest comes first. With A, a
    // nameless item and C below one another and C current, C is added, then dropped at the
    // nameless item, and only A is stored.
    for (YTreeItem* item = current; item != nullptr && item != root; item = item->parent) {
        const YString text = GetStateName(item);
        if (text.IsEmpty())
            path.Free();
        else
            path.Add(text);
    }
    if (path.count > 0) {
        YElement* selected = node.AddChild(YString("selected"));
        // Written backwards, so that loading can walk down from the root.
        for (int32_t i = path.count - 1; i >= 0; --i)
            selected->AddChild(YString("item"))->SetAttribute(YKey("id"), YVariant(path.data[i]));
        wrote = true;
    }
    // A hidden root counts as open, but SaveItemStates looks at the flag: without it, and without
    // check boxes, no child would be saved.
    if (!ShowsRoot())
        root->SetOpen(true);
    SaveItemStates(root, node);
    return wrote;
}

// Works depth first; the result tells the calling level whether the child's element is worth
// keeping.
bool YTreeControl::SaveItemStates(YTreeItem* item, YElement& node)
{
    bool wrote = false;
    if (ShowsCheckBoxes() && item->GetCheckState() != 0) {
        node.SetAttribute(YKey("check"), YVariant(int32_t(1)));
        wrote = true;
    }
    if (item->IsOpen()) {
        node.SetAttribute(YKey("open"), YVariant(int32_t(1)));
        // Without check boxes nothing below a closed item is saved, so open flags down there are
        // lost. With them the walk goes on, as a checked item may sit in a closed branch.
        wrote = true;
    } else if (!ShowsCheckBoxes()) {
        return wrote;
    }
    for (int32_t i = 0; i < item->children.GetCount(); ++i) {
        YTreeItem* child = item->children[i];
        const YString text = GetStateName(child);
        // Skips the nameless child's whole subtree too.
        if (text.IsEmpty())
            continue;
        // Filled while still detached; it joins the node only if something was written, and is
        // destroyed otherwise.
        YElement* element = YElement::New(YString("item"));
        if (SaveItemStates(child, *element)) {
            element->SetAttribute(YKey("id"), YVariant(text));
            node.AppendChild(element);
            wrote = true;
        } else {
            YElement::Destroy(element);
        }
    }
    return wrote;
}

void YTreeControl::LoadWindowState(YElement& node)
{
    YListControl::LoadWindowState(node);
    if (root == nullptr)
        return;
    current = nullptr;
    // Saving leaves out items with nothing to record, so without this reset they would keep their
    // earlier flags.
    ClearItemStates(root);
    LoadItemStates(root, node);
    Actualise();
    YElement* selected = node.FindSubItem(YString("selected"));
    YTreeItem* found = root;
    if (selected != nullptr) {
        for (YElement* step = selected->firstChild; step != nullptr; step = step->nextSibling) {
            if (step->name.CompareNoCase(YString("item")) != 0)
                continue;
            // The walk stops at the first name not found, leaving the deepest match selected: if
            // "Warm pad" is gone from "Factory", "Factory" is selected.
            YTreeItem* child = FindChildByStateName(found, step->GetAttributeText(YKey("id")));
            if (child == nullptr)
                break;
            found = child;
        }
    }
    // A hidden root has no row and so cannot become current.
    if (found == root && !ShowsRoot())
        return;
    if (found != current) {
        // The rows must contain the item before it becomes current, hence the rebuild first.
        if (OpenAncestors(found))
            Actualise();
        current = found;
        ScrollItemIntoView(found);
        Invalidate();
        PostEvent(selectionEvent);
    }
}

void YTreeControl::LoadItemStates(YTreeItem* item, YElement& node)
{
    // GetAttribute names no key and relies on the HasAttribute call just before it, so keep each
    // pair together.
    if (ShowsCheckBoxes())
        item->SetCheckState(node.HasAttribute(YKey("check")) ? node.GetAttribute().ToInt() & 3 : 0);
    item->SetOpen(node.HasAttribute(YKey("open")) && node.GetAttribute().ToBool());
    for (YElement* child = node.firstChild; child != nullptr; child = child->nextSibling) {
        if (child->name.CompareNoCase(YString("item")) != 0)
            continue;
        if (YTreeItem* match = FindChildByStateName(item, child->GetAttributeText(YKey("id"))))
            LoadItemStates(match, *child);
    }
    // Only the outermost call, for the root, gets past this point, after all descendants are
    // loaded. Such a tree then starts with its top branches closed, whatever was stored.
    if ((treeFlags & PressOpensPath) == 0 || item != root)
        return;
    bool changed = false;
    for (int32_t i = 0; i < root->children.GetCount(); ++i) {
        changed |= root->children[i]->IsOpen();
        root->children[i]->SetOpen(false);
    }
    if (changed)
        Actualise();
}
