#pragma once
// YFileListBox: the files of one folder in a list box, narrowed by file types: files first, then
// (when asked for) the subfolders, each group in natural order of the shown names, every entry
// with the icon of its path. The selected file is deleted (Delete key, "Delete" button) after a
// question and renamed ("Rename" button) through an edit dialog. Element nodes named
// "filelistbox" make one without folders and with icons (BindBrowserControlTypes).
//
//     auto* files = new YFileListBox(panel, YString("FileList"), {.showIcons = true});
//     files->SetFolder(YString("/home/u/Music"), &GetAudioFileTypes());   // lists it now
//     YString chosen = files->GetSelectedFilePath();                       // "" for none
//
// Rules:
// - The list keeps what the folder held at the last SetFolder; delete and rename change it in
//   place. A folder that cannot be listed gives an empty list without a message.
// - When the file types hold exactly one extension in all, the rows show the names without it
//   and a new name typed for a file gets it back.
// - A new name is trimmed and must pass the rule of folder names (IsValidDirectoryName) before
//   the extension is added; the rename never replaces an existing file. Failures of delete and
//   rename are shown in an error box; the item and the file stay as they were.
// - The file types are not owned and must outlive the list (or the next SetFolder).
//
// GUI thread only.

#include <cstdint>

#include "controls/lists/YListBox.h"
#include "core/YArray.h"
#include "core/YString.h"

class NamedStringLists;
class YFileListItem;
class YLayout;

// Below this many items the sort's scratch array lives on the stack.
inline constexpr int32_t FileListStackSortLimit = 25600;

// Orders the items in place: files before folders, each group by CompareNatural of the display
// texts; stable (equal names keep their order).
void SortFileListBoxItems(PtrArray<YListBoxItem>& items);

class YFileListBox : public YListBox {
public:
    // Rows of a list that shows icons are at least this high.
    static constexpr int32_t IconItemHeight = 18;

    // What the list shows beside the files.
    struct Options {
        bool showFolders = false;
        bool showIcons = false;
    };
    YFileListBox(YControl* parent, const YString& id, Options options);
    ~YFileListBox() override;

    // Lists the folder again (also the same one) with the file types (null: every file).
    void SetFolder(const YString& folder, const NamedStringLists* filters);
    const YString& GetFolder() const { return folder; }
    // The selected file's path; "" when nothing or a folder is selected.
    YString GetSelectedFilePath();
    // The item's name, for a file without its extension when the types hold one extension.
    YString GetDisplayText(const YFileListItem& item) const;
    // The item at a valid index as a file list item; null otherwise.
    YFileListItem* GetFileItem(int32_t index);
    // The first item, in list order, whose name equals the text ignoring case; -1 when none.
    int32_t FindByName(const YString& name);

    // Delete runs DeleteSelected; the key is used.
    bool OnDeleteKey() override;
    // Asks, then deletes the selected file; nothing for no selection or a folder.
    void DeleteSelected();
    // Asks for a new name, then renames the selected file; nothing for no selection or a folder.
    void RenameSelected();
    // "Rename" ("rename") and "Delete" ("delete") buttons inside the list, in the layout or in a
    // new bottom side layout; flat ones take no background.
    void AddRenameDeleteButtons(YLayout* layout, bool flat);

    PtrArray<YListBoxItem>* items = nullptr;  // owned through the item source
    bool showFolders = false;
    bool showIcons = false;

private:
    void OnRenameClicked(ControlEventArgs& args);
    void OnDeleteClicked(ControlEventArgs& args);
    // The sum of the extension counts of every file type (0 without types).
    int32_t TotalExtensionCount() const;
    void DeleteItems();

    YString folder;
    const NamedStringLists* filters = nullptr;
};
