// The Presets window's commands: the handlers of its caption items, buttons and list events.
// A command that is not built yet does nothing.

#include "controls/lists/YListBox.h"
#include "presets/PresetDialogs.h"
#include "presets/PresetTree.h"
#include "presets/YPresetManager.h"
#include "presets/window/PresetBackup.h"
#include "presets/window/PresetFolderTree.h"
#include "presets/window/PresetImportExport.h"
#include "presets/window/PresetList.h"
#include "presets/window/PresetsWindow.h"
#include "text/YElement.h"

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
    if (rootNode != nullptr)
        rootNode->SetOpen(true);
    folderTree->Actualise();
}

// ----- folders -----------------------------------------------------------------------------------

void PresetsWindow::OnAddFolder(ControlEventArgs&)
{
    PresetFolderNode* node = folderTree->GetSelectedNode();
    if (node == nullptr || node->folder == nullptr)
        return;
    YElement* made = AddPresetFolder(*dialogs, *manager, *node->folder, *this);
    if (made == nullptr)
        return;
    auto* child = new PresetFolderNode;
    child->parent = node;
    child->level = node->level + 1;
    child->name = made->GetAttributeText(FolderNameKey);
    child->folder = made;
    if (node->GetChildCount() > 0) {
        PresetFolderNode* last = node->GetChild(node->GetChildCount() - 1);
        last->nextSibling = child;
        child->previousSibling = last;
    }
    node->children.Add(child);
    folderTree->SelectNode(child);  // revealed
    folderTree->Actualise();
    Actualise();
}

void PresetsWindow::OnRenameFolder(ControlEventArgs&)
{
    PresetFolderNode* node = folderTree->GetSelectedNode();
    if (node == nullptr || node->folder == nullptr || node->IsRoot())
        return;
    if (!RenamePresetFolder(*dialogs, *manager, *node->folder, *this))
        return;
    node->name = node->folder->GetAttributeText(FolderNameKey);
    folderTree->Actualise();
    Actualise();
}

void PresetsWindow::OnDeleteFolder(ControlEventArgs&)
{
    PresetFolderNode* node = folderTree->GetSelectedNode();
    if (node == nullptr || node->folder == nullptr || node->IsRoot())
        return;
    PresetFolderNode* parent = node->GetParent();
    if (!DeletePresetFolder(*dialogs, *manager, *node->folder, *this))
        return;
    // The node's element is gone: the node goes before anything walks the tree, the selection
    // moved off it first.
    listFolder = nullptr;
    folderTree->SelectNode(parent);
    for (int32_t i = 0; i < parent->GetChildCount(); ++i) {
        if (parent->GetChild(i) == node) {
            parent->RemoveChildAt(i, false, true);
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
    ExportPresetFolder(*dialogs, *node->folder);
}

void PresetsWindow::OnImport(ControlEventArgs&)
{
    PresetFolderNode* node = folderTree->GetSelectedNode();
    if (node == nullptr || node->folder == nullptr)
        return;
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
    manager->OnlinePresetExchange(preset, *dialogs);
    RebuildFolderTree();
}

void PresetsWindow::OnDownloadPresets(ControlEventArgs&)
{
    manager->OnlinePresetExchange(nullptr, *dialogs);
    RebuildFolderTree();
}

// ----- presets -----------------------------------------------------------------------------------

void PresetsWindow::OnFavourite(EventArgument&) {}
void PresetsWindow::OnRandomPreset(EventArgument&) {}
void PresetsWindow::OnPreviousPreset(EventArgument&) {}
void PresetsWindow::OnNextPreset(EventArgument&) {}
void PresetsWindow::OnEditInformation(EventArgument&) {}
void PresetsWindow::OnAuthors(ControlEventArgs&) {}
void PresetsWindow::LoadSelectedPreset(ControlEventArgs&) {}
void PresetsWindow::OnAddPreset(ControlEventArgs&) {}
void PresetsWindow::OnAddRandomPreset(ControlEventArgs&) {}
void PresetsWindow::OnRandomRename(ControlEventArgs&) {}
void PresetsWindow::OnRenamePreset(ControlEventArgs&) {}
void PresetsWindow::OnReplacePreset(ControlEventArgs&) {}
void PresetsWindow::OnDeletePreset(ControlEventArgs&) {}
void PresetsWindow::OnSortPresets(ControlEventArgs&) {}
void PresetsWindow::OnClearSearch(ControlEventArgs&) {}
void PresetsWindow::OnPresetMoved(ListItemMoveArgs&) {}
