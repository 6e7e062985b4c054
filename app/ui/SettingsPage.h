#pragma once
// The main window's settings page: the scrollable "Settings" page of the tab control holding the
// panel "PluginSettingsPanel" ("Plugin settings"): the VST and VST3 folder rows, each with its
// "Default", and the three format check boxes. The offline panel below it is OfflinePanel.
//
//     ScrollerContainer* page = CreateSettingsScroller(tabsControl->pages);
//     ... the window adds the page to its overlay layout and its tab to the tab set ...
//     SettingsPage settings(manager, *page, services);   // rows, handlers, stored states
//
// Rules:
// - The folder fields are bound to the manager's shown folders: the VST row to vstFolder, the
//   VST3 row to effectiveVst3Folder, which starts as vst3Folder or, when that is empty, the
//   standard VST3 folder. The folders in effect change only through SetVstFolder and
//   SetVst3Folder, which the rows' Browse and Default feed; a refused folder shows the folder in
//   effect again. Default of the VST3 row stores an empty "VST3CustomPath".
// - The check boxes take their states from SettingsPackage.xml ("CheckVST", "CheckVST3",
//   "CheckAAX"; missing = checked) without a change event; outside a silent run the format bytes
//   are copied from them. The user cannot uncheck the last checked format: the box is checked
//   again after the information box. Stored states with all three off load as they are.
// - The GPU switch compares with the stored "GPUEnabled", not with the running drawing mode. A
//   change while work runs or is queued is put back without a message; otherwise it is stored
//   at once and a restart is offered. The restart flag is set only once the window's close
//   request agreed, so a refused close leaves no restart behind for a later close.
// - "Clear plugin packages" deletes the package cache (UserDataFolder/"CVPKG"). Whatever the
//   deletion achieved, every package's "Downloaded" and its plug-in's offline mark are then taken
//   from the files that exist and stored, so a deletion that fails midway leaves no package
//   counted as downloaded whose file is gone.
//
// Boxes go through the manager's view. Threads: GUI thread only.

#include <functional>
#include <vector>

#include "app/catalog/QuarriosView.h"
#include "core/YEvent.h"
#include "core/YString.h"
#include "graphics/text/TextPainterPtr.h"
#include "windows/browser/YPathSelector.h"

class Quarrios;
class ScrollerContainer;
class YButton;
class YCheckBox;
class YControl;
class YPanel;
struct ControlEventArgs;

// What the page needs from the window.
struct SettingsPageServices {
    // The folder choice of the rows' Browse (the directory window with a start folder).
    FolderChooser chooseFolder;
    // Adds the row {label, control} to a panel with the settings label group (AddLabelledRow).
    std::function<void(YControl& panel, const YTextPainterPtr& label, YControl& control)> addRow;
    // The window's close request (its questions while work runs); true when it may close.
    // Unset: the window never closes for a restart.
    std::function<bool()> canClose;
    // A Yes/No question in styled text, "Yes" recommended; true for Yes. Unset: the standard
    // question box over the page's window.
    std::function<bool(const YString& markup)> askStyledQuestion;
    // "GPUEnabled" when the key is missing: off on an ARM processor, else on.
    bool gpuDefault = DefaultGpuEnabled();

    static bool DefaultGpuEnabled();
};

// The page's controls by the names the window's view gives them: a check box by its text
// ("VST"), any control by its field name ("vstFolderSelector").
struct NamedCheckBox {
    const char16_t* text;
    YCheckBox* box;
};
struct NamedControl {
    const char16_t* field;
    YControl* control;
};
// Whether a box of the list has that text (ASCII case ignored); its state goes to checked.
bool FindNamedOption(const std::vector<NamedCheckBox>& boxes, const YString& text, bool& checked);
// Enables or disables the control of that field name; false when the list has none.
bool EnableNamedControl(const std::vector<NamedControl>& controls, const YString& field, bool enabled);

// A folder row's control: a read-only path field bound to boundText (which must outlive it),
// showing it and taking every change into it, and a select button "Browse" with the search icon
// that asks the chooser. The field changes only through the chooser and the owner's SetText.
YPathSelector* CreateFolderSelector(YControl* parent, YString& boundText, const FolderChooser& chooser);

// The page "Settings": a scroller in the pages panel that scrolls vertically only, without a
// background, and takes the mouse wheel without a modifier key.
ScrollerContainer* CreateSettingsScroller(YControl* pagesPanel);

class SettingsPage : public YEventReceiver {
public:
    // Builds the settings panel into the page's content panel and loads the check boxes' states.
    SettingsPage(Quarrios& manager, ScrollerContainer& page, SettingsPageServices services);
    ~SettingsPage() override;
    SettingsPage(const SettingsPage&) = delete;
    SettingsPage& operator=(const SettingsPage&) = delete;

    // The standard folders that Default sets: the system's VST folder, and "{vst3plugins64}"
    // with the path macros applied.
    YString StandardVstFolder() const;
    YString StandardVst3Folder() const;

    // ----- handlers -----------------------------------------------------------------------------
    void OnVstFolderChanged(ControlEventArgs& args);
    void OnVstFolderDefault(ControlEventArgs& args);
    void OnVst3FolderChanged(ControlEventArgs& args);
    void OnVst3FolderDefault(ControlEventArgs& args);
    // The box named by the argument's sender was changed.
    void OnFormatChanged(ControlEventArgs& args);
    void OnGpuChanged(ControlEventArgs& args);
    void OnClearPackages(ControlEventArgs& args);

    // ----- what the window's view forwards ------------------------------------------------------
    // The field of the kind shows the folder.
    void ShowFolderInField(PluginFolderKind kind, const YString& folder);
    // Whether the page holds the check box of that text ("VST", ...); its state in checked.
    bool FindOption(const YString& checkBoxName, bool& checked) const;
    // Enables the control of that field name ("vstFolderSelector", ...); false for a name that
    // is not the page's.
    bool EnableControl(const YString& fieldName, bool enabled);

    YPanel* settingsPanel = nullptr;  // "PluginSettingsPanel"
    YPathSelector* vstFolderSelector = nullptr;
    YPathSelector* vst3FolderSelector = nullptr;
    YButton* vstDefaultButton = nullptr;
    YButton* vst3DefaultButton = nullptr;
    YCheckBox* vstCheck = nullptr;
    YCheckBox* vst3Check = nullptr;
    YCheckBox* aaxCheck = nullptr;
    YCheckBox* autoPkgUpdateCheck = nullptr;
    YCheckBox* autoSelfUpdateCheck = nullptr;
    YCheckBox* autoClearPkgsCheck = nullptr;
    YCheckBox* gpuCheck = nullptr;
    YButton* clearPackagesButton = nullptr;

private:
    std::vector<NamedCheckBox> OptionBoxes() const;
    std::vector<NamedControl> FieldControls() const;
    void LoadStoredStates(const std::vector<NamedCheckBox>& boxes);
    // A row of check boxes: a transparent panel with a top side layout, added with its label.
    YPanel* AddOptionRow(const char16_t* id, const char16_t* label);
    // A check box at the end of the row, initially checked, at its natural width.
    YCheckBox* AddOptionBox(YPanel& row, const char16_t* id, const char16_t* text, const YString& help);
    void BuildFolderRows();
    void BuildFormatsRow();
    void BuildAdditionalRow();
    void BuildApplicationRow();
    void BuildClearButton();
    void LoadFormatStates();
    void LoadAutomaticStates();
    bool StoredGpuSetting();
    bool AskStyled(const YString& markup);
    // Deletes the package cache entry by entry, going on past a failure; the first failure's
    // message, empty when everything went.
    YString DeletePackageCache(const YString& cache);
    // Each package's "Downloaded" and each plug-in's offline mark from the files there are.
    void RecheckDownloadedPackages();
    void LeaveOfflineDataBehind();
    YPathSelector* CreateFolderRow(const YString& label, YString& boundText);
    YButton* AddDefaultButton(YPathSelector& selector, const YString& helpFormat, const YString& folder);

    Quarrios& manager;
    SettingsPageServices services;
};
