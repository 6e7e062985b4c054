#pragma once
// PresetsWindow: the full preset browser of one preset manager: the folder tree of the
// manager's preset tree on the left, the presets of the selected folder on the right, buttons
// for the commands below them and, for a named preset set, a search row and the selected
// preset's information. YPresetManager::OpenPresetsWindow opens it (a second call while it is
// shown closes it); the manager owns it.
//
//     manager.OpenPresetsWindow(editor, false);       // built, shown over the editor's window
//     manager.presetsWindow->SelectPreset(*preset);   // its folder and the preset selected
//
// Rules:
// - The window shows the manager's tree as it is in memory: every change to the tree is
//   followed by Actualise (presets only) or RebuildFolderTree (folders). A tree that the manager
//   read again since the nodes were built (another writer's save, a new target) is never walked
//   through the old nodes: Actualise builds the folders again first.
// - The preset set is "named" when the first preset of the tree (depth first) has a "name"
//   attribute; only then are there the favourite and sort items, the preset Rename button, the
//   search row and the information field. A tree of 20 folders or more opens in auto-open mode
//   with only the top level open.
// - The list shows the selected folder's own presets in stored order, or, while searching or in
//   auto-open mode below the root, every preset of its subtree; its order can be changed by
//   dragging only while it shows exactly the folder's presets in stored order. In the plain view
//   of a named set, names that repeat one seen before in the folder are made unique and saved.
// - The stored state (the window's place and size, the tree's selected folder and open
//   folders, the list's selection) comes back when the window is shown; the manager's current
//   preset then wins over the stored selection.
// - YException from building the window passes to the caller of OpenPresetsWindow; the
//   commands catch theirs and show them.
// GUI thread only.

#include <cstdint>
#include <memory>

#include "controls/YControl.h"
#include "core/YString.h"
#include "presets/window/PresetWindowHost.h"

class PresetDialogs;
class PresetFolderNode;
class SearchFilter;
class YButton;
class YControlAttachment;
class YEdit;
class YElement;
class YException;
class YPresetFolderTree;
class YPresetListBox;
class YPresetManager;
class YSplitter;
struct EventArgument;
struct ListItemMoveArgs;

class PresetsWindow : public YControl, public PresetWindowHost {
public:
    // A top-level window "Presets_" + the type name under the opener's GUI root, owned by the
    // opener's window, built over the manager's tree (loaded first). Throws YException (a folder
    // without "Name").
    PresetsWindow(YPresetManager& manager, YControl* opener);
    ~PresetsWindow() override;

    // The base's, then Actualise.
    void UpdateVisualState() override;
    // Rebuilds the list, the folder captions and the buttons' enabling for the selected folder.
    // Also the host's: the commands' functions ask for it after they changed presets.
    void Actualise() override;
    // The stored window and tree state, the list built for the stored folder, the list's state,
    // then the manager's current preset selected when it names one.
    void LoadWindowState(YElement& node) override;

    // New folder nodes from the manager's tree, the root selected; then Actualise.
    void RebuildFolderTree() override;
    // The preset becomes the manager's current preset (reference and name); the bar follows.
    void SetCurrentPreset(YElement& preset);
    // The selected preset's "info" in the information field; a field without a valid selection
    // keeps its text.
    void UpdateInformationField();
    // Selects the preset's folder in the tree and the preset in the list.
    void SelectPreset(YElement& preset);
    // Moves the list's selected preset to the end of the node's folder and saves.
    void MovePresetToFolder(PresetFolderNode* node);
    // The save sequence of the manager; nothing for a manager without type name or file.
    void SavePresetFile();

    // The folder the list shows: the tree's selected node, or the root node when there is none.
    PresetFolderNode* GetShownFolder();
    // The selected preset of the list, or null.
    YElement* GetSelectedPreset();
    bool IsNamed() const { return named; }

    // ----- handlers --------------------------------------------------------------------------
    void OnFolderSelected(ControlEventArgs& args);
    void OnPresetSelected(ControlEventArgs& args);
    void OnSearchChanged(ControlEventArgs& args);
    void OnViewSwitch(EventArgument& args);
    // The commands (caption items).
    void OnBackup(EventArgument& args);
    void OnRestore(EventArgument& args);
    void OnAutoOpenChange(EventArgument& args);
    void OnOpenAll(EventArgument& args);
    void OnCloseAll(EventArgument& args);
    void OnFavourite(EventArgument& args);
    void OnRandomPreset(EventArgument& args);
    void OnPreviousPreset(EventArgument& args);
    void OnNextPreset(EventArgument& args);
    void OnEditInformation(EventArgument& args);
    // The commands (buttons, the list's activation and moves).
    void OnExport(ControlEventArgs& args);
    void OnImport(ControlEventArgs& args);
    void OnImportAll(ControlEventArgs& args);
    void OnAuthors(ControlEventArgs& args);
    void OnAddFolder(ControlEventArgs& args);
    void OnRenameFolder(ControlEventArgs& args);
    void OnDeleteFolder(ControlEventArgs& args);
    void OnSubmitPreset(ControlEventArgs& args);
    void OnDownloadPresets(ControlEventArgs& args);
    void LoadSelectedPreset(ControlEventArgs& args);
    void OnAddPreset(ControlEventArgs& args);
    void OnAddRandomPreset(ControlEventArgs& args);
    void OnRandomRename(ControlEventArgs& args);
    void OnRenamePreset(ControlEventArgs& args);
    void OnReplacePreset(ControlEventArgs& args);
    void OnDeletePreset(ControlEventArgs& args);
    void OnSortPresets(ControlEventArgs& args);
    void OnClearSearch(ControlEventArgs& args);
    void OnPresetMoved(ListItemMoveArgs& args);

    // ----- fields ----------------------------------------------------------------------------
    YPresetManager* manager = nullptr;  // not owned
    // What the commands ask and show through: the standard windows over this window, unless
    // replaced (tests answer through recording dialogs).
    PresetDialogs* dialogs = nullptr;
    PresetFolderNode* rootNode = nullptr;  // owned by the folder tree
    YPresetFolderTree* folderTree = nullptr;
    PresetFolderNode* listFolder = nullptr;
    YPresetListBox* presetList = nullptr;
    YEdit* informationField = nullptr;
    YEdit* searchField = nullptr;
    YSplitter* splitter = nullptr;
    YElement* presetToSelect = nullptr;
    bool named = false;
    bool autoOpen = false;
    bool favouritesOnly = false;
    bool sortByName = false;
    bool presetLoaded = false;
    // The manager's tree generation the nodes were built from.
    uint64_t builtGeneration = 0;

    YButton* addFolderButton = nullptr;
    YButton* renameFolderButton = nullptr;
    YButton* deleteFolderButton = nullptr;
    YButton* importButton = nullptr;
    YButton* loadButton = nullptr;
    YButton* renamePresetButton = nullptr;
    YButton* replaceButton = nullptr;
    YButton* deletePresetButton = nullptr;
    YButton* sortButton = nullptr;
    YButton* submitButton = nullptr;
    YControlAttachment* randomItem = nullptr;
    YControlAttachment* previousItem = nullptr;
    YControlAttachment* nextItem = nullptr;

private:
    std::unique_ptr<PresetDialogs> standardDialogs;

    // The error, the manager's file read again and the folders rebuilt.
    void FailCommand(const YException& error);
    // Add, Random (new) and Replace end the window (result 2).
    void ClosePresetsWindowAfterCommand();
    // Previous (-1), Next (+1) or a random row (0) selected and loaded.
    void StepToPreset(int32_t step);
    // Add (the name asked for) or Random (new) in the selected folder.
    void AddNewPreset(bool randomName);
    // Whether the preset fits in the folder within the level limit; shows the error when not.
    bool PresetFitsIn(const YElement& folder, const YElement& preset);
    // The confirmation question: with the preset's name as plain text in a named set.
    YString PresetQuestion(const char* withName, const char* plain, const YElement& preset) const;

    void BuildTree(bool withSecretFeatures);
    void BuildList(bool withSecretFeatures);
    void AddListItems(YPresetListBox& list);
    void AddListButtons(YPresetListBox& list, bool withSecretFeatures);
    void BuildSearchAndInformation();
    // New nodes from the manager's tree; the old ones go with the tree's old root.
    void BuildNodes();
    // The search text with blanks as "&", empty when there is no search field.
    YString SearchText() const;
    // The list filled for the folder; true when it may be reordered (it shows the folder's
    // presets in stored order).
    bool FillList(PresetFolderNode& folder, const YString& search, const SearchFilter* filter);
    void UpdateEnabling(PresetFolderNode& folder, bool storedOrderCandidate);
};

// The Authors report of the folder's subtree: "Total: n", "Undefined: n", an empty line, then
// one line "author: count" per author (the text after "Author: " in a preset's "info", up to
// its line feed; authors differing in ASCII case share a count), sorted ignoring case.
YString PresetAuthorsReport(const YElement& folder);
