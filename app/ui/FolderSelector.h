#pragma once
// The control of a folder setting on the settings page: a read-only path field bound to the
// owner's text ("path", the client control) and a select button ("select", right side) that
// lets the user choose another folder.
//
//     auto* row = new FolderSelector(panel, YString(), manager.vstFolder, chooseFolder);
//     SetBrowseCaption(*row);                         // "Browse" with the search icon
//     row->OnChangeEvent.Connect(owner, &Owner::OnVstFolderChanged);
//
// Rules:
// - The field shows the bound text and writes every change of its text into it; being read-only,
//   it changes only through the select button and through SetText by the owner.
// - The select button asks the folder chooser (the directory window, named after the selector's
//   id, titled "Select path", opened at the field's folder). A folder that differs from the
//   field's text (exactly: paths are case-sensitive) goes into the field and posts the
//   selector's OnChangeEvent; no folder (Cancel) or the same one changes nothing.
//
// Threads: GUI thread only.

#include <functional>

#include "controls/standard/YPanel.h"

class YButton;
class YEdit;

// Chooses a folder for the owner: the window's name, its title and the folder it opens at; the
// chosen folder, or an empty text when none was chosen.
using FolderChooser =
    std::function<YString(YControl& owner, const YString& name, const YString& title, const YString& startFolder)>;

class FolderSelector : public YPanel {
public:
    // A transparent panel around the field bound to boundText (which must outlive it).
    FolderSelector(YControl* parent, const YString& id, YString& boundText, FolderChooser chooser);
    ~FolderSelector() override;

    // The select button's click.
    void OnSelect(ControlEventArgs& args);

    YEdit* Field = nullptr;           // "path"
    YButton* SelectButton = nullptr;  // "select"

private:
    FolderChooser chooser;
};

// The select button's content: "Browse" with the standard search icon at its left.
void SetBrowseCaption(FolderSelector& selector);
