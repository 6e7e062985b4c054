#pragma once
// YFileWindow: the modal window in which the user picks a file to open or names a file to save.
// A file selector in the middle, a path field with a "Locate" button above it, below it a custom
// panel for the caller's controls, a "Filter" button when there are several file types, the
// "Filename" field in save mode, and "Ok" and "Cancel".
//
//     YFileWindow window(*owner, YString("Export"), FileWindowMode::Save, YString("Export"), &types,
//                        YString(), YFileSelector::StandardFlags);
//     if (window.ShowModal() == ModalOk)
//         Write(JoinPath(window.GetFolder(), window.GetFileName()));
//
// Rules:
// - The window's id is "File_" followed by the name: each name keeps its own state file with
//   the folder, the file type, the file name and the selector's state. A window that ends with
//   Cancel (or Esc) leaves the stored state as it was.
// - "Ok" never closes on an empty or unusable choice ("You have to select a file."); in save
//   mode the typed name must be a plain file name (IsValidDirectoryName, the rule of folder
//   names), and an existing file is replaced only after the question is answered "Yes". A
//   double click on a file closes the window with 1 the same way.
// - In save mode, when the current type has exactly one extension, GetFileName appends it unless
//   the name already ends with it (letter case ignored).
// - The path field shows the folder relative to the tree's root; Enter takes a relative text
//   without ".." steps, or an absolute one inside the root; other texts change nothing.
// - The file types are not owned and must outlive the window.
//
// Errors: what construction throws reaches the caller after the partly built window is gone.
// GUI thread only; the window runs in the modal loop of ShowModal.

#include <cstdint>

#include "controls/YControl.h"
#include "core/YArray.h"
#include "core/YEvent.h"
#include "core/YString.h"

class YButton;
class YEdit;
class YFileSelector;
class YPanel;
struct PopupChoiceArgs;

enum class FileWindowMode : bool { Open = false, Save = true };

class YFileWindow : public YControl {
public:
    // Bits of options.
    enum : uint8_t {
        SaveMode = 0x01,
        ConfirmOverwrite = 0x02,   // always set by the constructor
        StayOnDoubleClick = 0x04,  // a file chosen in the selector does not close the window
    };

    // The window under the parent's GUI root, owned by the parent's window (none when the parent
    // is that root). The root path is the tree's root (empty: the drive list).
    YFileWindow(YControl& parent, const YString& name, FileWindowMode mode, const YString& title,
                const NamedStringLists* fileTypes, const YString& rootPath, uint16_t selectorFlags);
    ~YFileWindow() override;

    bool SaveWindowState(YElement& node) override;
    void LoadWindowState(YElement& node) override;

    // Save mode: the typed name with the current type's single extension (see above); "" for an
    // empty field. Open mode: the selected file's name, "" when nothing or a folder is selected.
    YString GetFileName();
    // The folder of the tree's current node, else of its root.
    YString GetFolder() const;
    // Goes to a folder relative to the tree's root; false, changing nothing, when it is missing
    // or on a drive that is not ready. With keep the stored folder is not replaced on close.
    bool SetFolder(const YString& relativeFolder, bool keep);
    // Selects the named file and, in save mode, puts the name into the file name field.
    void SetFileName(const YString& name, bool keep);
    // Closes with the result, asking first before an existing file is replaced.
    void Finish(int32_t result);
    // "{name} ({ext;ext})", or the name alone without extensions; "" without file types.
    YString GetFileTypeText(int32_t index) const;

    // The handlers of the window's controls (GUI thread, from their events).
    void OnOk(ControlEventArgs& args);
    void OnLocate(ControlEventArgs& args);
    void OnPathEntered(ControlEventArgs& args);
    void ShowFileTypeMenu(ControlEventArgs& args);
    void OnFileTypeChosen(PopupChoiceArgs& args);

    YEdit* pathField = nullptr;
    YFileSelector* selector = nullptr;
    YEdit* fileNameField = nullptr;   // save mode only
    YButton* filterButton = nullptr;  // with more than one file type only
    YPanel* customPanel = nullptr;
    const NamedStringLists* fileTypes = nullptr;
    int32_t currentType = 0;
    uint8_t options = 0;
    YButton* okButton = nullptr;
    YButton* cancelButton = nullptr;

private:
    void BuildPathRow(uint16_t selectorFlags);
    void BuildBottomRows(FileWindowMode mode);
    // The active types become a copy of the current type, which the selector lists with.
    void ApplyFileType();
    // The current type's extension when it has exactly one, else "".
    YString GetSingleExtension() const;
    void UpdatePathField(ControlEventArgs& args);
    void ShowCurrentFolder();
    void OnFileClicked(ControlEventArgs& args);
    void OnFileChosenInSelector(ControlEventArgs& args);
    // Save mode: the selected file's name, without the single extension, all selected.
    void FillFileName();
    void PutFileName(const YString& name);
    bool IsSaveMode() const { return (options & SaveMode) != 0; }

    // A copy of the current type while there are several. Declared before the chosen event: the
    // destructor takes the event, then these types, then the control part with the children.
    NamedStringLists activeTypes;

public:
    YEvent<ControlEventArgs> OnFileChosen;  // posted when a file is chosen in the selector
};
