#pragma once
// YPathSelector: the control of a folder setting, a text field ("path") holding a folder and a
// "select" button beside it that opens a DirectoryWindow titled "Select path" on the field's
// folder and writes the chosen one back.
//
//     auto* folder = new YPathSelector(page, YString("SampleFolder"), YString());  // absolute
//     folder->OnChangeEvent.Connect(owner, &Owner::OnFolderChanged);
//     YString chosen = folder->GetPath();
//
// Rules:
// - With a root path the field holds folders relative to it (the root itself is ""); with an
//   empty root it holds absolute paths.
// - The on-change event is posted when the field's text changes by typing, and when "select"
//   put a folder into the field whose text differs from the previous one (exactly: paths are
//   case-sensitive); never for Cancel, Esc or the same folder again.
// - The window the button opens is named after the selector's id: its place and size come back,
//   its stored folder never replaces the field's.
// - A folder chooser, when one is set, takes the window's place: it gets the selector, its id as
//   the window's name, the title and the field's folder (made absolute with the root path), and
//   its answer counts as the window's chosen folder; an empty answer is Cancel.
// - A folder that the window's "Create" cannot make goes to createFailedEvent's handlers, run at
//   once, instead of the error box, when there are any.
//
// GUI thread only.

#include <functional>

#include "controls/standard/YPanel.h"
#include "core/YEvent.h"
#include "core/YString.h"
#include "windows/browser/YDirectoryTree.h"

class YButton;
class YEdit;

// Chooses a folder for the owner: the window's name, its title and the folder it opens at; the
// chosen folder (absolute), or an empty text when none was chosen (ChooseFolder's form).
using FolderChooser =
    std::function<YString(YControl& owner, const YString& name, const YString& title, const YString& startFolder)>;

class YPathSelector : public YPanel {
public:
    YPathSelector(YControl* parent, const YString& id, const YString& rootPath);
    ~YPathSelector() override;

    // The base loading, then the state-loaded event run at once with an empty record.
    void LoadWindowState(YElement& node) override;

    // The "select" button: the window (or the chooser), then the chosen folder into the field.
    void OnSelect();

    // The field's text (relative to the root path when there is one).
    YString GetPath() const;
    const YString& GetRootPath() const { return rootPath; }

    YEdit* PathField = nullptr;
    YButton* SelectButton = nullptr;
    YEvent<CreateFailedArgs> createFailedEvent;
    // Unset: the selector's own directory window.
    FolderChooser chooseFolder;

private:
    void OnSelectClicked(ControlEventArgs& args);
    void OnFieldChanged(ControlEventArgs& args);
    void OnTreeCreateFailed(CreateFailedArgs& args);
    void PostChange();
    // The folder chosen (absolute; "" for the drive list) and whether one was: the chooser's
    // answer, else the directory window's after "Ok".
    bool Choose(const YString& previous, YString& chosen);

    YString rootPath;
};
