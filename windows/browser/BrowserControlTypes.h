#pragma once
// The creators of the file browser's control type names: "directorytree" (a YDirectoryTree over
// the drive list, folders only, with folder settings and icons) and "filelistbox" (a
// YFileListBox without folders, with icons, empty until its owner sets a folder). Each builds its control under
// the parent with an empty id, lets it read the node's properties ("showroot", "itemchecks" and
// the list control's) and, when asked to, adds it to the parent's current layout.
//
// "fileselector" makes a YFileSelector over the drive list, without file types, with the
// standard flags.
//
//     BindBrowserControlTypes();   // from BindStandardWindows
//
// Errors: what a constructor or LoadProperties throws propagates.

// Provides them to the process's registry. Once per process: later calls do nothing.
void BindBrowserControlTypes();
