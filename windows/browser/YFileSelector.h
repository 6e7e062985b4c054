#pragma once
// YFileSelector: the compound control for picking a file: a directory tree on the left and a
// file list on the right, side by side in a splitter. The tree decides the folder, the list shows
// its files narrowed by the file types, and the selector keeps the two in step. Element nodes
// named "fileselector" make one over the drive list, without file types, with the flags
// StandardFlags (BindBrowserControlTypes).
//
//     auto* selector = new YFileSelector(window, YString("fileselector"), YString("/home/u/Music"),
//                                        &GetAudioFileTypes(), YFileSelector::StandardFlags);
//     selector->OnFileChosen.Connect(owner, &Owner::OnChosen);   // double click, step, drop
//     selector->SelectPath(YString("/home/u/Music/Live/take.wav"));
//     YStringArray chosen;
//     selector->GetSelectedFiles(chosen);                        // full paths
//
// Rules:
// - The current folder is never stored: it is the path of the tree's current node, or of its
//   root when there is none. A folder that is missing or on a drive that is not ready disables
//   the list and empties it.
// - Paths compare exactly (they are case-sensitive); a relative folder is relative to the tree's
//   root and a missing one leads to the deepest existing folder on its way.
// - Files dropped onto an enabled selector select the first one (a folder is opened) and raise
//   the chosen event once; the others are ignored.
// - The root folder is made when missing; when that fails the selector works on what exists.
// - The file types are not owned and must outlive the selector (or the next SetFileTypes).
//
// GUI thread only. The events forwarded from the tree and the list are posted when theirs were.

#include <cstdint>

#include "controls/standard/YPanel.h"
#include "core/YArray.h"
#include "core/YEvent.h"
#include "core/YString.h"

class NamedStringLists;
class YButton;
class YDirectoryTree;
class YFileListBox;
class YSplitter;

class YFileSelector : public YPanel {
public:
    // Bits of the flags, fixed at construction.
    enum : uint16_t {
        Captions = 0x01,                // "Directory tree" over the tree, "Available files" over the list
        DirectoryButtons = 0x02,        // the tree's folder buttons
        RenameDeleteButtons = 0x04,     // "Rename" and "Delete" below the file list
        LoadSettings = 0x08,            // the tree reads folder settings and icons
        FileIcons = 0x10,               // icons in the file list
        NoIconsForOneExtension = 0x20,  // no icons when the file types hold exactly one extension
        ListOnly = 0x40,                // no splitter, no visible tree: the list fills the selector
        StepButtons = 0x80,             // "Previous", "Random" and "Next" above the file list
    };
    // What every selector of the system is made with.
    static constexpr uint16_t StandardFlags =
        DirectoryButtons | RenameDeleteButtons | LoadSettings | FileIcons | NoIconsForOneExtension;

    YFileSelector(YControl* parent, const YString& id, const YString& rootPath, const NamedStringLists* fileTypes,
                  uint16_t flags);
    ~YFileSelector() override;

    // ----- YControl operations --------------------------------------------------------------
    // The base, then the colorize colour goes to the tree and the list.
    void UpdateVisualState() override;
    void BuildHelpText(YElement& element) override;
    bool AcceptFiles(const YStringArray& files) override;
    // The tree's state first, then the list is refilled, then the list's state.
    void LoadWindowState(YElement& node) override;

    // ----- folders and files ----------------------------------------------------------------
    // The folder of the tree's current node, else of its root.
    YString GetCurrentFolder() const;
    // Refills the list from the current folder and selects the named file (none for "").
    void RefreshFiles(const YString& name);
    // A new root for the tree unless it is that path already; then the list is refilled.
    void SetRootPath(const YString& path, bool showPath);
    // Makes the folder (relative to the root) current, opening its ancestors, and selects the
    // named file in it; no selection event.
    void Navigate(const YString& relativeFolder, const YString& name);
    // Goes to an absolute path: a folder is opened, a file is selected in its folder.
    void SelectPath(const YString& path);
    // New file types (null: every file); the selected file stays selected when still listed.
    void SetFileTypes(const NamedStringLists* types);
    const NamedStringLists* GetFileTypes() const { return fileTypes; }
    // Appends the full paths of the selected files (the multi-selection, else the current file).
    void GetSelectedFiles(YStringArray& out);

    // "Previous" (-1) and "Next" (+1): the neighbouring file, kept inside the list, is chosen.
    void StepFile(int32_t step);
    // "Random": a file drawn from the framework's random generator is chosen.
    void SelectRandom();

    uint16_t GetFlags() const { return flags; }
    // Set when the selector was made with an empty root path: the root then belongs to the
    // owner's saved state.
    bool HasFreeRoot() const { return freeRoot; }
    YDirectoryTree* GetTree() const { return tree; }
    YFileListBox* GetFileList() const { return fileList; }

    YEvent<ControlEventArgs> OnFolderSelected;  // after the tree's selection event
    YEvent<ControlEventArgs> OnFileSelected;    // after a click in the list
    YEvent<ControlEventArgs> OnFileChosen;      // a double click on a file, a step, a drop

private:
    void OnTreeSelection(ControlEventArgs& args);
    void ForwardFolderSelected(ControlEventArgs& args);
    void PostChange(ControlEventArgs& args);
    void ForwardFileSelected(ControlEventArgs& args);
    void OnFileListDoubleClick(ControlEventArgs& args);
    void OnStepButton(ControlEventArgs& args);
    void OnRandomButton(ControlEventArgs& args);
    void AddStepButtons();
    // Selects the index without an event, then raises the change and the chosen events.
    void Choose(int32_t index, bool notifyList);
    void CreateRootFolder(const YString& rootPath);
    bool ListsIcons() const;
    YString GetCurrentRelativeFolder() const;

    const NamedStringLists* fileTypes = nullptr;
    uint16_t flags = 0;
    bool freeRoot = false;
    YDirectoryTree* tree = nullptr;
    YFileListBox* fileList = nullptr;
    YSplitter* splitter = nullptr;
    YButton* previousButton = nullptr;
};
