// The Presets window's commands: the handlers of its caption items, buttons and list events.
// A command that changes the preset tree holds the file's lock from the change to the save; a
// YException takes the failure path (the error, the file read again, the folders rebuilt), so
// the window never shows a change that was not saved.

#include "controls/lists/YListBox.h"
#include "controls/standard/YEdit.h"
#include "core/YArray.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YStringMap.h"
#include "gui/YClipboard.h"
#include "presets/PresetFileLock.h"
#include "presets/PresetWalk.h"
#include "presets/RandomPresetName.h"
#include "presets/PresetDialogs.h"
#include "presets/PresetTree.h"
#include "presets/YPresetManager.h"
#include "presets/window/PresetBackup.h"
#include "presets/window/PresetFolderTree.h"
#include "presets/window/PresetImportExport.h"
#include "presets/window/PresetList.h"
#include "presets/window/PresetsWindow.h"
#include "text/ElementSearch.h"
#include "text/FrameworkRandom.h"
#include "text/XmlEscape.h"
#include "text/YElement.h"
#include "windows/dialogs/EditDialogs.h"

namespace {

// The free text about a preset. PresetAuthorsReport looks for its author marker in this attribute,
// so its wording matters to more than the display.
const YKey InfoKey("info");
// A flag by its presence: the commands ask whether the attribute exists and do not read its value.
// Writing 0 would still mark a favourite; clearing the mark means removing the attribute.
const YKey FavouriteKey("Favourite");

}  // namespace

// ----- backup and restore ------------------------------------------------------------------------

void PresetsWindow::OnBackup(EventArgument&)
{
    BackupAllPresets(*dialogs);
}

void PresetsWindow::OnRestore(EventArgument&)
{
    RestoreAllPresets(*dialogs, *manager, *this);
}

// ----- the tree's caption items ------------------------------------------------------------------

void PresetsWindow::OnAutoOpenChange(EventArgument&)
{
    // Passes on the value the field holds at this moment, so autoOpen has to be changed before the
    // handler runs.
    folderTree->SetAutoOpen(autoOpen);
}

void PresetsWindow::OnOpenAll(EventArgument&)
{
    folderTree->SetChildrenOpen(rootNode, true);
    folderTree->Actualise();
}

void PresetsWindow::OnCloseAll(EventArgument&)
{
    // Only the top-level folders close: deeper ones show as they were when opened again.
    folderTree->SetChildrenOpen(rootNode, false);
    // The root ends open, so that the top-level folders stay visible as rows below it.
    if (rootNode != nullptr)
        rootNode->SetOpen(true);
    folderTree->Actualise();
}

// ----- folders -----------------------------------------------------------------------------------

void PresetsWindow::OnAddFolder(ControlEventArgs&)
{
    PresetFolderNode* node = folderTree->GetSelectedNode();
    // The root passes this check, unlike in rename and delete: it may take new folders.
    if (node == nullptr || node->folder == nullptr)
        return;
    // Null means that no folder was made. The command then ends before node is used again.
    YElement* made = AddPresetFolder(*dialogs, *manager, *node->folder, *this);
    if (made == nullptr)
        return;
    // One node is added by hand instead of rebuilding the whole tree, so the other nodes stay
    // valid and keep their open states. Parent, level, name and element must all be set here; for
    // example, a folder added to a node on level 1 gets level 2.
    auto* child = new PresetFolderNode;
    child->parent = node;
    child->level = node->level + 1;
    child->name = made->GetAttributeText(FolderNameKey);
    child->folder = made;
    // The sibling links are joined in both directions before the child enters the array. After the
    // Add, the last child would be the new node itself and would be linked to itself.
    if (node->GetChildCount() > 0) {
        PresetFolderNode* last = node->GetChild(node->GetChildCount() - 1);
        last->nextSibling = child;
        child->previousSibling = last;
    }
    node->children.Add(child);
    folderTree->SelectNode(child);  // revealed
    // The first call refreshes the folder rows, the second the window with its preset list, which
    // now belongs to the new, empty folder.
    folderTree->Actualise();
    Actualise();
}

void PresetsWindow::OnRenameFolder(ControlEventArgs&)
{
    PresetFolderNode* node = folderTree->GetSelectedNode();
    // The root node has an element too, so the null checks do not stop it; IsRoot keeps the top of
    // the preset tree from being renamed.
    if (node == nullptr || node->folder == nullptr || node->IsRoot())
        return;
    if (!RenamePresetFolder(*dialogs, *manager, *node->folder, *this))
        return;
    // The node holds its own copy of the name. It is read back from the element, so that the row
    // shows what was stored.
    node->name = node->folder->GetAttributeText(FolderNameKey);
    folderTree->Actualise();
    Actualise();
}

void PresetsWindow::OnDeleteFolder(ControlEventArgs&)
{
    PresetFolderNode* node = folderTree->GetSelectedNode();
    if (node == nullptr || node->folder == nullptr || node->IsRoot())
        return;
    // Taken before the deletion, because the parent becomes the new selection and owns the array
    // from which the node is removed. A node that is not the root has one.
    PresetFolderNode* parent = node->GetParent();
    if (!DeletePresetFolder(*dialogs, *manager, *node->folder, *this))
        return;
    // The node's element is gone: the node goes before anything walks the tree, the selection
    // moved off it first.
    listFolder = nullptr;
    folderTree->SelectNode(parent);
    // The node is found by its address, without reading its element. The loop must end at the
    // removal: node is deleted there and the later children have moved down by one.
    for (int32_t i = 0; i < parent->GetChildCount(); ++i) {
        if (parent->GetChild(i) == node) {
            parent->RemoveChildAt(i, RemovedChild::Delete, ChildStorage::Shrink);
            break;
        }
    }
    folderTree->Actualise();
    Actualise();
}

void PresetsWindow::OnExport(ControlEventArgs&)
{
    PresetFolderNode* node = folderTree->GetSelectedNode();
    if (node == nullptr || node->folder == nullptr)
        return;
    // Exporting leaves the tree as it is, so nothing is saved or refreshed afterwards.
    ExportPresetFolder(*dialogs, *node->folder);
}

void PresetsWindow::OnImport(ControlEventArgs&)
{
    PresetFolderNode* node = folderTree->GetSelectedNode();
    if (node == nullptr || node->folder == nullptr)
        return;
    // A finished import makes the folder tree again, which destroys node. The handler therefore
    // does nothing more with it after this call.
    ImportPresetFolder(*dialogs, *manager, *node->folder, *this);
}

void PresetsWindow::OnImportAll(ControlEventArgs&)
{
    PresetFolderNode* node = folderTree->GetSelectedNode();
    if (node == nullptr || node->folder == nullptr)
        return;
    ImportAllPresetFiles(*dialogs, *manager, *node->folder, *this);
}

// ----- the online exchange -----------------------------------------------------------------------

void PresetsWindow::OnSubmitPreset(ControlEventArgs&)
{
    YElement* preset = GetSelectedPreset();
    if (preset == nullptr)
        return;
    // The same call serves both directions: a preset is submitted, a null pointer starts the
    // download.
    manager->OnlinePresetExchange(preset, *dialogs);
    // The rebuild is unconditional and also follows a refused submission. The preset pointer taken
    // above is not used after the exchange.
    RebuildFolderTree();
}

void PresetsWindow::OnDownloadPresets(ControlEventArgs&)
{
    manager->OnlinePresetExchange(nullptr, *dialogs);
    RebuildFolderTree();
}

// ----- presets -----------------------------------------------------------------------------------

// The failure path of the commands that change the tree: the error, then the tree as saved.
void PresetsWindow::FailCommand(const YException& error)
{
    // The callers declare their lock inside the try block, so it has already been released when
    // their catch block gets here. The message is escaped because the dialogs show mark-up.
    dialogs->ShowError(EscapeXmlText(error.message));
    try {
        manager->ReloadPresets();
    } catch (const YException& reload) {
        // A failed reload is reported as a second error and does not leave the function, so the
        // folder nodes are rebuilt in either case.
        dialogs->ShowError(EscapeXmlText(reload.message));
    }
    RebuildFolderTree();
}

void PresetsWindow::ClosePresetsWindowAfterCommand()
{
    // Add and replace come here only after a successful save. Their cancel and failure paths
    // return earlier and leave the window open.
    EndModal(ModalCancel);
}

void PresetsWindow::LoadSelectedPreset(ControlEventArgs&)
{
    YElement* preset = GetSelectedPreset();
    if (preset == nullptr)
        return;
    try {
        // Applying comes first: if it throws, neither the loaded flag nor the current preset
        // changes. The preset tree is not altered here, so the error is shown without a lock or a
        // reload.
        manager->ApplyPreset(*preset, this);
        presetLoaded = true;
        SetCurrentPreset(*preset);
    } catch (const YException& error) {
        dialogs->ShowError(EscapeXmlText(error.message));
    }
}

// Selects and loads another row of the list: a negative step goes back, a positive one forward,
// and 0 draws a row at random. Only the sign counts, so -3 moves back one row as well.
void PresetsWindow::StepToPreset(int32_t step)
{
    const int32_t count = presetList->Items().GetCount();
    // An empty list ends here, which also keeps the remainders below from dividing by zero.
    if (count <= 0)
        return;
    const int32_t current = presetList->GetCurrentIndex();
    int32_t index = 0;
    // Going back adds count - 1 instead of subtracting 1, so that row 0 wraps without a negative
    // remainder. With 5 rows, back from 0 gives (0 + 4) % 5 = 4 and forward from 4 gives 5 % 5 =
    // 0. Forward with nothing selected (-1) gives row 0.
    if (step == 0)
        index = int32_t(FrameworkRandom::DrawUInt32() % uint32_t(count));  // never negative
    else
        index = (current + (step < 0 ? count - 1 : 1)) % count;
    // The selection has to change before the load, which takes its preset from the selected row.
    presetList->SetSelected(YValueBinding<int32_t>(index), true);
    ControlEventArgs args;
    LoadSelectedPreset(args);
}

void PresetsWindow::OnPreviousPreset(EventArgument&)
{
    StepToPreset(-1);
}

void PresetsWindow::OnNextPreset(EventArgument&)
{
    StepToPreset(+1);
}

void PresetsWindow::OnRandomPreset(EventArgument&)
{
    StepToPreset(0);
}

void PresetsWindow::OnFavourite(EventArgument&)
{
    YElement* preset = GetSelectedPreset();
    if (preset == nullptr)
        return;
    try {
        // The lock is held until the end of the try block and so covers both the change and the
        // save.
        const auto lock = manager->LockPresetFile();
        if (preset->FindAttribute(FavouriteKey) != nullptr)
            preset->RemoveAttribute(FavouriteKey);
        else
            preset->SetAttribute(FavouriteKey, YVariant(uint8_t(1)));
        SavePresetFile();
        Actualise();
    } catch (const YException& error) {
        FailCommand(error);
    }
}

void PresetsWindow::OnPresetMoved(ListItemMoveArgs& args)
{
    // The positions in args count the rows on display, so the folder must be the one the list
    // shows.
    PresetFolderNode* node = GetShownFolder();
    if (node == nullptr || node->folder == nullptr)
        return;
    YElement& folder = *node->folder;
    try {
        const auto lock = manager->LockPresetFile();
        // The list counts only the presets: with the sub-folders grouped before them, a list
        // position is the child position after the folders.
        folder.SortChildrenByName();
        // Counts the folders in front of the first preset. With P1, D1, P2, D2, P3 the grouping
        // gives D1, D2, P1, P2, P3 and first = 2; a drag from row 0 to row 2 then moves child 2 to
        // child 4, giving D1, D2, P2, P3, P1.
        int32_t first = 0;
        for (const YElement* child = folder.firstChild; child != nullptr && !IsPresetElement(*child);
             child = child->nextSibling)
            ++first;
        folder.MoveChild(args.from + first, args.to + first);
        SavePresetFile();
        Actualise();
    } catch (const YException& error) {
        FailCommand(error);
    }
}

// Tells whether a preset, with the levels of its own sub-elements, stays within the depth limit
// below this folder. It shows the error itself, so a caller only has to undo its change. The sum
// is made in 64 bits and cannot overflow.
bool PresetsWindow::PresetFitsIn(const YElement& folder, const YElement& preset)
{
    if (int64_t(PresetTreeLevelOf(folder)) + PresetSubtreeLevels(preset) <= MaximumPresetTreeLevels)
        return true;
    dialogs->ShowError(EscapeXmlText(PresetFoldersTooDeepMessage));
    return false;
}

void PresetsWindow::AddNewPreset(bool randomName)
{
    PresetFolderNode* node = folderTree->GetSelectedNode();
    // Without a target there are no settings to store.
    if (node == nullptr || node->folder == nullptr || manager->target == nullptr)
        return;
    YElement& folder = *node->folder;
    try {
        const auto lock = manager->LockPresetFile();
        YString name;
        if (!randomName) {
            // The selected preset's name is handed on as the proposal for the new one. With a
            // random name it stays empty.
            if (YElement* selected = GetSelectedPreset())
                name = selected->GetAttributeText(PresetNameKey);
        }
        // The element joins the tree before it is filled. Each way out without a save must take it
        // away again, or the next save of any command would write it.
        YElement* made = folder.AddChild(PresetElementName);
        const bool saved = manager->target->SavePreset(*made, presetList->Items().GetCount(), this, randomName, name);
        // The order matters: the depth can be measured only when SavePreset has filled the
        // element, and after a cancel the check is skipped, so that no depth error appears.
        if (!saved || !PresetFitsIn(folder, *made)) {
            folder.RemoveChild(made);
            return;
        }
        // Set after SavePreset, so that the random name is the one that remains.
        if (randomName)
            made->SetAttribute(PresetNameKey, YVariant(RandomPresetName()));
        SavePresetFile();
        // Comes after the save, so that a preset which could not be written does not become the
        // current one.
        SetCurrentPreset(*made);
    } catch (const YException& error) {
        FailCommand(error);
        return;
    }
    ClosePresetsWindowAfterCommand();
}

void PresetsWindow::OnAddPreset(ControlEventArgs&)
{
    AddNewPreset(false);
}

void PresetsWindow::OnAddRandomPreset(ControlEventArgs&)
{
    AddNewPreset(true);
}

void PresetsWindow::OnRandomRename(ControlEventArgs&)
{
    YElement* preset = GetSelectedPreset();
    if (preset == nullptr)
        return;
    try {
        const auto lock = manager->LockPresetFile();
        preset->SetAttribute(PresetNameKey, YVariant(RandomPresetName()));
        SavePresetFile();
        Actualise();
    } catch (const YException& error) {
        FailCommand(error);
    }
}

void PresetsWindow::OnRenamePreset(ControlEventArgs&)
{
    YElement* preset = GetSelectedPreset();
    if (preset == nullptr)
        return;
    try {
        // Both texts are filled with the stored values and then edited in place by the dialog.
        YString name = preset->GetAttributeText(PresetNameKey);
        YString info = preset->GetAttributeText(InfoKey);
        if (!ShowEditDialogWithInfo(*this, YString("Rename preset"), name, YString("Information"), info,
                                    WithCancel::Yes, nullptr, PasswordField::No))
            return;
        // Taken only after the dialog has been confirmed, so the file is not locked while the user
        // types.
        const auto lock = manager->LockPresetFile();
        preset->SetAttribute(PresetNameKey, YVariant(name));
        // An emptied field keeps the stored information.
        if (!info.IsEmpty())
            preset->SetAttribute(InfoKey, YVariant(info));
        SavePresetFile();
        Actualise();
    } catch (const YException& error) {
        FailCommand(error);
    }
}

void PresetsWindow::OnEditInformation(EventArgument&)
{
    YElement* preset = GetSelectedPreset();
    if (preset == nullptr)
        return;
    try {
        YString info = preset->GetAttributeText(InfoKey);
        if (!ShowMultiLineInputDialog(*this, YString("Edit preset information"), info, WithCancel::Yes, nullptr,
                                      PasswordField::No))
            return;
        const auto lock = manager->LockPresetFile();
        // Unlike renaming, this command stores an emptied text: it is the way to clear the
        // information.
        preset->SetAttribute(InfoKey, YVariant(info));
        SavePresetFile();
        Actualise();
    } catch (const YException& error) {
        FailCommand(error);
    }
}

// Chooses the wording by whether the presets are named; withName must contain {0}. A stored name
// of <b>Big</b> &amp; bold becomes the text Big & bold, which enters the question as Big &amp;
// bold.
YString PresetsWindow::PresetQuestion(const char* withName, const char* plain, const YElement& preset) const
{
    if (!named)
        return YString::FromLatin1(plain);
    YString name = preset.GetAttributeText(PresetNameKey);
    HtmlToText(name);
    // The plain name stands inside the mark-up: escaped, so that it shows as it reads.
    return FormatText(YString::FromLatin1(withName), EscapeXmlText(name));
}

void PresetsWindow::OnReplacePreset(ControlEventArgs&)
{
    YElement* preset = GetSelectedPreset();
    if (preset == nullptr || manager->target == nullptr)
        return;
    if (!dialogs->AskQuestion(PresetQuestion("Are you sure you want to replace the selected preset <cred>{0}</cred> ?",
                                             "Are you sure you want to replace the selected preset?", *preset)))
        return;
    try {
        const auto lock = manager->LockPresetFile();
        // Copied before Clear, which drops the attributes. The element itself stays in its place,
        // so the preset keeps its position and folder.
        const bool favourite = preset->FindAttribute(FavouriteKey) != nullptr;
        const YString name = preset->GetAttributeText(PresetNameKey);
        const YString info = preset->GetAttributeText(InfoKey);
        preset->Clear();
        YString noName;
        manager->target->SavePreset(*preset, presetList->Items().GetCount(), this, true, noName);
        // Unnamed presets get neither attribute back; the favourite mark below is restored for
        // both kinds.
        if (named) {
            preset->SetAttribute(PresetNameKey, YVariant(name));
            preset->SetAttribute(InfoKey, YVariant(info));
        }
        if (favourite)
            preset->SetAttribute(FavouriteKey, YVariant(uint8_t(1)));
        SavePresetFile();
        SetCurrentPreset(*preset);
    } catch (const YException& error) {
        FailCommand(error);
        return;
    }
    ClosePresetsWindowAfterCommand();
}

void PresetsWindow::OnDeletePreset(ControlEventArgs&)
{
    PresetFolderNode* node = folderTree->GetSelectedNode();
    YElement* preset = GetSelectedPreset();
    // The parent is needed below, as a preset is removed through the element that holds it.
    if (node == nullptr || preset == nullptr || preset->parent == nullptr)
        return;
    if (!dialogs->AskQuestion(PresetQuestion("Are you sure you want to delete the selected preset <cred>{0}</cred> ?",
                                             "Are you sure you want to delete the selected preset?", *preset)))
        return;
    try {
        const auto lock = manager->LockPresetFile();
        // The row goes with its preset, so that nothing reaches the destroyed element.
        PtrArray<YListBoxItem>& rows = presetList->Items();
        // The range check covers the case without a current row, where the index is -1.
        const int32_t row = presetList->GetCurrentIndex();
        if (row >= 0 && row < rows.GetCount()) {
            delete rows[row];
            rows.RemoveAt(row);
        }
        // This destroys the element, so preset must not be used from here on.
        preset->parent->RemoveChild(preset);
        SavePresetFile();
        Actualise();
    } catch (const YException& error) {
        FailCommand(error);
    }
}

void PresetsWindow::OnSortPresets(ControlEventArgs&)
{
    PresetFolderNode* node = folderTree->GetSelectedNode();
    if (node == nullptr || node->folder == nullptr)
        return;
    try {
        // Only the selected folder's direct children are sorted; sub-folders keep their own order.
        const auto lock = manager->LockPresetFile();
        // "name" matches a folder's "Name" too: folders and presets are ordered together.
        node->folder->SortChildrenByAttribute(PresetNameKey);
        SavePresetFile();
        Actualise();
    } catch (const YException& error) {
        FailCommand(error);
    }
}

void PresetsWindow::OnClearSearch(ControlEventArgs&)
{
    if (searchField == nullptr)
        return;
    searchField->SetText(YString());
    Actualise();
}

// Counts the presets at every depth below the folder by the author named in their information. The
// total equals the undefined ones plus all author counts.
YString PresetAuthorsReport(const YElement& folder)
{
    int32_t total = 0;
    int32_t undefined = 0;
    YStringMap<int32_t> counts;
    const YString marker("Author: ");
    TreeIterator walk;
    walk.Begin(folder);
    while (walk.Next()) {
        const YElement& element = *walk.current;
        if (!IsPresetElement(element))
            continue;
        ++total;
        const YString info = element.GetAttributeText(InfoKey);
        // The marker is found in any case and anywhere in the text. In "x author: a" followed by a
        // line break, at = 2, start = 2 + 8 = 10 and end = 11, which gives the author "a". Without
        // a line break the author runs to the end of the text.
        const int32_t at = info.FindNoCase(marker);
        if (at < 0) {
            ++undefined;
            continue;
        }
        const int32_t start = at + marker.Length();
        const int32_t end = info.FindChar(u'\n', start);
        const YString author = info.Mid(start, end < 0 ? YString::WholeText : end - start);
        // The map compares without regard to case: "A" and "a" share one count, under the spelling
        // met first.
        if (int32_t* count = counts.FindValue(author))
            ++*count;
        else
            counts.Insert(author, 1);
    }
    YStringArray lines;
    counts.ForEach(
        [&](const YString& author, int32_t count) { lines.Add(author + YString(": ") + YString::FromInteger(count)); });
    // Sorts the finished lines as text, so the report is ordered by author and not by count.
    lines.Sort();
    return FormatText(YString("Total: {0}\nUndefined: {1}\n"), total, undefined) + YString("\n") +
           YStringArray::Join(lines, YString("\n"));
}

void PresetsWindow::OnAuthors(ControlEventArgs&)
{
    PresetFolderNode* node = folderTree->GetSelectedNode();
    if (node == nullptr || node->folder == nullptr)
        return;
    try {
        const YString report = PresetAuthorsReport(*node->folder);
        // The clipboard gets the plain report, the dialog the escaped one. If copying throws, the
        // error is shown in place of the report.
        YClipboard::SetText(report);
        dialogs->ShowInformation(EscapeXmlText(report));
    } catch (const YException& error) {
        dialogs->ShowError(EscapeXmlText(error.message));
    }
}
