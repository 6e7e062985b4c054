#pragma once
// DirectoryWindow: the modal window that chooses a folder. Its client is one directory tree
// ("tree", without files, with folder settings and icons) with its folder buttons, below it an
// empty panel ("custom") for the caller's controls and, when asked for, "Ok" (id "Ok", result 1)
// and "Cancel" (id "Cancel", result 2). The chosen folder is the tree's current node, else its root.
//
//     DirectoryWindow window(*owner, YString("SampleRoot"), YString("Select sample root path"),
//                            YString(), WithOkCancel::Yes);
//     if (window.ShowModal() == ModalOk)
//         folder = window.GetChosenFolder();
//     YString picked = ChooseFolder(*owner, YString("LoadOfflineFolder"), title, startFolder);
//
// Rules:
// - The window's id is "Directory_" + name: every name keeps its own state file. Besides the
//   window's place and size the state holds "Root" (the tree's root folder) and "Path" (the
//   chosen folder), both absolute. They are applied when the window is shown, but only while
//   the tree's "enablesavestate" is on; afterwards it is switched off. A caller that opens the
//   tree on a folder of its own switches it off first, so the stored folder never replaces it.
// - A stored root must be the drive list or an existing absolute folder; anything else keeps
//   the root the window was made with (a tree over a vanished folder would offer nothing to
//   choose). A stored folder that no longer exists selects the deepest part of it that does.
// - ChooseFolder is the window over the drive list with "Ok" and "Cancel", opened on the start
//   folder when one is given (else where the name's state left it). It answers the chosen
//   folder after "Ok", else "" (Cancel, Esc, closing, or a window that could not be shown).
//
// GUI thread only.

#include "controls/YControl.h"
#include "core/YString.h"

class YDirectoryTree;
class YPanel;

enum class WithOkCancel : bool { No = false, Yes = true };

class DirectoryWindow : public YControl {
public:
    // A window of the parent's GUI, owned by the parent's window (by none when the parent is the
    // GUI's root control), over the root path (the drive list when empty).
    DirectoryWindow(YControl& parent, const YString& name, const YString& title, const YString& rootPath,
                    WithOkCancel buttons);
    ~DirectoryWindow() override;

    // The window's place and size, then "Root" and "Path".
    bool SaveWindowState(YElement& node) override;
    void LoadWindowState(YElement& node) override;

    // The path of the tree's current node, of its root when there is none ("" for the drive
    // list itself).
    YString GetChosenFolder() const;

    YDirectoryTree* Tree = nullptr;
    YPanel* Custom = nullptr;
};

// Runs a DirectoryWindow named name over the drive list (see above); "" unless "Ok" ended it.
YString ChooseFolder(YControl& parent, const YString& name, const YString& title, const YString& startFolder);

// Opens the window's tree on the folder (absolute, or relative to the tree's root) without
// letting the window's stored folder replace it when the window is shown.
void OpenDirectoryWindowOn(DirectoryWindow& window, const YString& folder);
