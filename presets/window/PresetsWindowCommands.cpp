// The Presets window's commands: the handlers of its caption items, buttons and list events.
// A command that is not built yet does nothing.

#include "controls/lists/YListBox.h"
#include "presets/window/PresetsWindow.h"

void PresetsWindow::OnBackup(EventArgument&) {}
void PresetsWindow::OnRestore(EventArgument&) {}
void PresetsWindow::OnAutoOpenChange(EventArgument&) {}
void PresetsWindow::OnOpenAll(EventArgument&) {}
void PresetsWindow::OnCloseAll(EventArgument&) {}
void PresetsWindow::OnFavourite(EventArgument&) {}
void PresetsWindow::OnRandomPreset(EventArgument&) {}
void PresetsWindow::OnPreviousPreset(EventArgument&) {}
void PresetsWindow::OnNextPreset(EventArgument&) {}
void PresetsWindow::OnEditInformation(EventArgument&) {}
void PresetsWindow::OnExport(ControlEventArgs&) {}
void PresetsWindow::OnImport(ControlEventArgs&) {}
void PresetsWindow::OnImportAll(ControlEventArgs&) {}
void PresetsWindow::OnAuthors(ControlEventArgs&) {}
void PresetsWindow::OnAddFolder(ControlEventArgs&) {}
void PresetsWindow::OnRenameFolder(ControlEventArgs&) {}
void PresetsWindow::OnDeleteFolder(ControlEventArgs&) {}
void PresetsWindow::OnSubmitPreset(ControlEventArgs&) {}
void PresetsWindow::OnDownloadPresets(ControlEventArgs&) {}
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
