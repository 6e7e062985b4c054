#pragma once
// BindDialogWindows: binds the boxes and edit dialogs of this folder to the hooks of the layers
// below: the control core's question and error box (ControlDialogs: the other members stay as
// they are bound) and the value controls' text-entry window (ValueEntryDialogs: the modeless
// edit dialog, "ValueByText" or "EditDialog"). BindStandardWindows calls it once.
void BindDialogWindows();
