#pragma once
// The main window of a run with a window: a top-level YControl with the id "Quarrios", its 100 ms
// YTimer, and the manager's QuarriosView. The manager lives on Run's stack; the window refers to
// it and is made before the construction routine runs, which calls BuildWindow once the plug-in
// records exist. The window owns its controls through the control tree; the tiles are kept by
// the records' positions in manager.pluginRecords (a record keeps no control).
//
//     BindMainWindow();                  // the program's entry, before WinMain
//     // Run: makeView(manager) -> QuarriosMainWindow, BuildManager -> BuildWindow,
//     //      ShowModal -> the modal loop, teardown, the window destroyed, Finish(0).
//
// Rules:
// - The boxes are the standard windows' boxes with the window as their owner; the box of a
//   question a worker asks is shown by the manager's tick, never by the worker.
// - The settings tab's check boxes and fields answer the view's option, enabling, folder and
//   offline-button calls; a check box the window does not show answers from the manager's option
//   source (the stored settings), as a run without a window does.
// - Closing (the caption's close, the Close button) asks CanClose first; a refused close changes
//   nothing.
//
// Threads: GUI thread only, but for RefreshTile, which any thread may call: off the GUI thread it
// only records the record's position under a lock, and the next tick refreshes the tile.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/catalog/QuarriosView.h"
#include "app/ui/TilePictureLabel.h"
#include "app/ui/TilePictures.h"
#include "controls/YControl.h"
#include "controls/standard/YTimer.h"
#include "graphics/bitmaps/YBitmap.h"
#include "core/YLock.h"
#include "windows/progress/TimedCaption.h"

class AccountArea;
class LabelGroup;
class OfflinePanel;
class PackageItem;
class PluginTileGrid;
class ScrollerContainer;
class Quarrios;
class SettingsPage;
class YButton;
class YButtonMenu;
class YClickablePanel;
class YControlAttachment;
class YEdit;
class YLabel;
class YPanel;
class YProgressBar;
class YQuarrioTabs;
class YTabItem;
class YTabSet;
class YTour;
struct PopupValueArgs;

// The window's title, formatted with the brand name.
extern const char16_t* const MainWindowTitle;  // "Download & Install plugins and addons for {0} plugins"

// The parts of one plug-in's tile, its picture (the picture label shows it when one loaded) and
// the address of its web page.
struct PluginTileParts {
    YClickablePanel* tile = nullptr;
    YLabel* picture = nullptr;  // a TilePictureLabel
    YLabel* name = nullptr;
    YLabel* status = nullptr;
    YButton* web = nullptr;
    std::unique_ptr<KeptTilePicture> keptPicture;  // never null once the tile is built
    YString webPage;
    // The plug-in's further tiles, one per further place of its record (another category), in
    // definition order: each shows the record's state and selection.
    std::vector<PluginTileParts> twins;
};

class QuarriosMainWindow : public YControl, public YTimer, public QuarriosView {
public:
    // The window under the GUI root, titled, with its help text; no controls until BuildWindow.
    QuarriosMainWindow(YControl* root, Quarrios& manager);
    ~QuarriosMainWindow() override;

    // ----- YControl ------------------------------------------------------------------------
    // -1 while a self-update is pending (the window was never built), else 0.
    int32_t GetTourIndex() override;
    // CanClose.
    bool QueryClose() override;
    // BeginTour (the caption's Tour button, the help window's tour button); the index is unused.
    void StartTour(int32_t index) override;
    // ----- YTimer --------------------------------------------------------------------------
    // OnTimer.
    void OnTick() override;

    // ----- QuarriosView --------------------------------------------------------------------
    // The caption (the icon "ico.tga" of the per-user data folder, the product name, the offline
    // mark), the caption items (Scale down, Scale up, Tour, the account) and the remembered
    // account, the body, the tabs, the tile grid from the records with their pictures, the search
    // and selection bar, the version label, the action row and the status row; then the 100 ms
    // timer starts, the selected count is shown and the stored scale is applied unless silent or
    // 1.0.
    void BuildWindow() override;
    // The window's modal loop (YControl::ShowModal); the modal result.
    int32_t ShowModal() override;
    void ShowErrorBox(const YString& content, const YString& title) override;
    void ShowInformationBox(const YString& content, const YString& title) override;
    void ShowInformationOkBox(const YString& content, const YString& title) override;
    bool ShowQuestionBox(const YString& content, bool defaultAnswer, const YString& title) override;
    int32_t ShowChoiceBox(const YString& content, const YString& button1, const YString& button2,
                          const YString& button3, int32_t recommendedButton, const YString& title,
                          int32_t defaultButton) override;
    void ShowStyledErrorBox(const YString& markup, const YString& title) override;
    void ShowStyledInformationBox(const YString& markup, const YString& title) override;
    void ShowStyledInformationOkBox(const YString& markup, const YString& title) override;
    int32_t ShowStyledChoiceBox(const YString& markup, const YString& button1, const YString& button2,
                                const YString& button3, int32_t recommendedButton, const YString& title,
                                int32_t defaultButton) override;
    // The help-style window: no buttons, a Close button; one, that face on it; two, Ok and Cancel
    // with those faces. Answers the first button's text after Ok (Close), else the last one's
    // ("" without buttons).
    YString ShowHelpWindow(const YString& content, const YString& title, const YStringArray& buttons) override;
    // ChooseFolder over the window.
    YString ShowDirectoryWindow(const YString& name, const YString& title, const YString& initialFolder) override;
    // A shown progress window with Cancel and the text as its first stage, owned by this window.
    std::unique_ptr<ProgressControls> OpenProgressWindow(const YString& text) override;
    // The selection window with this window as its owner.
    void SelectOfflinePlugins(YStringArray& plugins) override;
    // The status row: the text through ShowTimedCaption, the bar's range, value and enabling;
    // nothing while the row is not built.
    void SetStatusLabel(const YString& text) override;
    void SetProgressBarRange(double minimum, double maximum) override;
    void SetProgressBarValue(double value) override;
    void EnableProgressBar(bool enabled) override;
    void RefreshTile(PluginRecord* record) override;
    bool HasTile(PluginRecord* record) override;
    bool IsTileSelected(PluginRecord* record) override;
    void SetTileSelected(PluginRecord* record, bool selected) override;
    bool IsTileSelectable(PluginRecord* record) override;
    void SetTileSelectable(PluginRecord* record, bool selectable) override;
    void ShowTileUnselected(PluginRecord* record) override;
    // The tile's notification as after a press (the selected count follows its look); the look
    // itself stays: the end of an uninstallation deselects the tiles before it, and a press
    // would select them again (or, unselectable, show a box per tile).
    void ClickTile(PluginRecord* record) override;
    // The settings tab's folder field of the kind shows the folder.
    void ShowFolderInField(PluginFolderKind kind, const YString& folder) override;
    // The check box of that text on the settings tab; without one, the manager's option source.
    bool IsOptionChecked(const YString& checkBoxName) override;
    // The controls built so far answer by their field names, the settings tab's among them; a
    // name of a control not built changes nothing.
    void EnableControl(const YString& controlName, bool enabled) override;
    void SetOfflineButtonCaption(const YString& caption) override;
    void Invalidate() override;
    void Refresh() override;
    void SelectTab(int32_t index) override;
    // Ends the modal loop with the result.
    void Dismiss(int32_t result) override;
    using YControl::Dismiss;

    // ----- the window's own operations -----------------------------------------------------
    // The tick: the manager's duties (OnTimer of the manager), the tiles that other threads
    // asked to refresh, the status row's repaint that its pacing held back, then TourTick; then
    // the timer idles (YTimer::Idle) when TickMayIdle.
    void OnTimer();
    // Nothing waits for a later tick: the manager may idle (Quarrios::TickMayIdle), no tour
    // waits to start, no repaint of the status row is owed, no tile waits for its refresh.
    bool TickMayIdle();
    // The first-time tour, once: when it is pending and due (the manager's clock), the window is
    // shown with no dialog over it and no installation or offline-data job exists, the pending
    // mark goes and, while "TourVersion" is 0 or less, beginTour runs. A YException is dropped.
    void TourTick();
    // A new tour of the window (one running is deleted first), filled by BuildTourSteps,
    // "TourVersion" set to 1, started at its first step. Nothing while a self-update is pending
    // or before the tabs exist; a YException shows an error box.
    void BeginTour();
    // The twelve steps of the tour over the window's fields.
    void BuildTourSteps(YTour& tour);
    // The close request: questions while work is queued or running, and the cancelled work.
    bool CanClose();
    // The tile of the record at the position shows the record's state again: its status text
    // and its selected or unselected look. Nothing for a position without a tile.
    void RefreshPluginTile(int32_t index);
    // The position of the record in manager.pluginRecords, or -1.
    int32_t IndexOf(const PluginRecord* record) const;
    // The tile parts at a position; null without a tile.
    const PluginTileParts* TileAt(int32_t index) const;
    // Every tile of the record at the position: its first place's, then its twins; none for a
    // position without a tile.
    std::vector<const PluginTileParts*> TilesOf(int32_t index) const;

    // Search and selection.
    void OnSearchChanged(ControlEventArgs& args);
    void OnClearSearch(ControlEventArgs& args);
    void ApplySearchFilter();
    void UpdateSelectedCount();
    void OnSelectAll(ControlEventArgs& args);
    void OnSelectNone(ControlEventArgs& args);
    void OnSelectFree(ControlEventArgs& args);

    // The caption items.
    void OnScaleDown(EventArgument& args);
    // With Ctrl, Shift and Alt held it opens the style's configuration window
    // (OpenStyleConfiguration) and the scale stays; else the scale grows by 0.1.
    void OnScaleUp(EventArgument& args);
    // The configuration window of the GUI module's style, made for this window and shown as a
    // plain window; the one kept before is closed and deleted, so one at most is open.
    void OpenStyleConfiguration();
    void OnTourClicked(EventArgument& args);
    void OnSignInClicked(EventArgument& args);
    // The window scale changed by the step (UpdateWindowScale with ApplyWindowScale).
    void UpdateScale(double step);
    // The scale's window steps: the monitor and base scale, the window state reset, the style's
    // scales and its definition read again, the style re-applied, the refresh, the work area.
    // The controls are measured afresh and the window takes its size times the change of scale
    // (at least its minimum).
    void ApplyWindowScale(double scale);
    // The account item's label, signed in or out (AccountLabelMarkup), laid out by
    // FitAccountLabel.
    void ShowAccountLabel(bool signedIn, const YString& email);
    // The caption lays the account label out within the room it has at the window's smallest
    // width (its content's, or the caption's with the signed-out label): an e-mail too long for
    // it ends with "...". So signing in or out never changes the window's minimal width, and
    // so never its size; the caption row closes up behind a shorter label.
    void FitAccountLabel();
    // The item's label from the mark-up, the caption row rebuilt; the caption panel's minimal
    // width, or -1 when the window has no caption panel.
    int32_t SetAccountMarkup(const YString& markup);

    // Clicks.
    void OnCloseClicked(ControlEventArgs& args);
    // Opens the tile's web page (YFile::ExecuteWWW).
    void OnWebButtonClicked(ControlEventArgs& args);
    void OnTileToggled();
    void OnTileInfoClicked(const YString& pluginName);
    void OnTilePartClicked(ControlEventArgs& args);
    // What a click on the tile at the position does (Space and Enter on a focused tile too): it
    // toggles, or, offline without the plug-in's data, says so.
    void PressTile(int32_t index);
    void ShowNoOfflineDataMessage(const YString& pluginName);

    // The action row: the selection installed and the deselected plug-ins uninstalled; every
    // installed plug-in installed again after the repair questions; every plug-in uninstalled.
    // The engine plans the run (and asks its own questions); nothing happens while a job runs.
    void OnInstallChange(ControlEventArgs& args);
    void OnRepair(ControlEventArgs& args);
    void OnUninstallAll(ControlEventArgs& args);

    // Add-ons from the computer: the panel with its two buttons, shown by the flag (the window
    // builds it hidden); the file choice, whose files go to the download thread's queue
    // (addonFileQueue) once CheckContentPaths passes. A YException shows its message in an error
    // box; files queued before it stay queued.
    void BuildSimpleView(bool visible);
    void InstallAddonFiles(ControlEventArgs& args);
    // True when the factory path and the sample root are both set and differ (exactly: the
    // file system tells letter cases apart); otherwise an error box says which, and false.
    bool CheckContentPaths();

    // The tile menu (TileMenu.cpp): a right click on a tile or one of its parts.
    void OnTileContextMenu(ControlEventArgs& args);
    // The menu of the plug-in at the position, or the box that says why there is none: at the
    // mouse, or over the tile when the keyboard asked for it.
    enum class MenuPlace { AtMouse, AtTile };
    void OpenTileMenu(int32_t index, MenuPlace place = MenuPlace::AtMouse);
    void OnTileMenuChoice(PopupValueArgs& args);
    // The entry with the id (TileMenuEntry) of the menu opened last; only its first choice counts.
    void ChooseTileMenuEntry(int32_t id);
    // The plug-in whose menu is open (-1: none) and the versions the menu offers, newest first.
    int32_t menuPluginIndex = -1;
    YStringArray menuVersions;

    Quarrios& manager;

    // The controls (owned by the control tree).
    YPanel* rootContainer = nullptr;
    YPanel* viewHost = nullptr;
    YQuarrioTabs* tabsControl = nullptr;
    YTabSet* tabSet = nullptr;
    YPanel* pluginsPage = nullptr;
    YTabItem* pluginsTab = nullptr;
    YButton* closeButton = nullptr;
    YPanel* bundlesPanel = nullptr;
    YControl* bundles = nullptr;
    PluginTileGrid* tileGrid = nullptr;
    std::vector<YLabel*> categoryLabels;
    YLabel* searchLabel = nullptr;
    YEdit* searchEdit = nullptr;
    YButton* clearSearchButton = nullptr;
    YLabel* selectedCountLabel = nullptr;
    // The background alpha of a selected tile.
    int32_t selectedTileAlpha = 55;
    // The settings tab's page and offline panel, and the label group of their rows (null until
    // BuildWindow).
    std::unique_ptr<LabelGroup> settingsLabelGroup;
    std::unique_ptr<SettingsPage> settings;
    std::unique_ptr<OfflinePanel> offline;
    // The controls of the settings tab and of the action row (null until they are built); the
    // tour names them.
    YTabItem* settingsTab = nullptr;
    ScrollerContainer* settingsPage = nullptr;
    YControl* vstFolderSelector = nullptr;
    YControl* vstCheck = nullptr;
    YControl* vst3Check = nullptr;
    YControl* aaxCheck = nullptr;
    YControl* autoPkgUpdateCheck = nullptr;
    YControl* autoSelfUpdateCheck = nullptr;
    YControl* autoClearPkgsCheck = nullptr;
    YControl* gpuCheck = nullptr;
    YControl* clearPackagesButton = nullptr;
    YControl* offlinePanel = nullptr;
    YControl* installChangeButton = nullptr;
    YControl* repairButton = nullptr;
    YControl* uninstallAllButton = nullptr;
    YLabel* statusLabel = nullptr;
    YProgressBar* progressBar = nullptr;
    // "Installer v" and the build's version, below the selection buttons.
    YLabel* installerVersionLabel = nullptr;
    // The add-on panel "SimpleView" in the view host, outside its layouts.
    YPanel* simpleView = nullptr;

    // The first-time tour: pending from BuildWindow (not silent, not "/launchfromplugin", not in
    // documentation mode) and due 1.5 s after it; beginTour starts the tour (BeginTour unless a
    // test puts another in its place).
    bool tourPending = false;
    int64_t tourDueTime = 0;
    std::function<void()> beginTour;
    // The current tour, or none.
    std::unique_ptr<YTour> tour;

    // The user's scale of the whole window ("Scale"), 0.4 to 2.0.
    double windowScale = 1.0;
    // The scale the window's style was last given (1.0 until a scale is applied).
    double appliedWindowScale = 1.0;
    // The window's size at scale 1 and its size right after the last scale change (see
    // ApplyWindowScale).
    std::array<double, 2> unscaledSize{0, 0};
    YPoint sizeAfterScale{0, 0};
    // The caption items, owned by the window as its attachments.
    YControlAttachment* scaleDownItem = nullptr;
    YControlAttachment* scaleUpItem = nullptr;
    YControlAttachment* tourItem = nullptr;
    YControlAttachment* signInItem = nullptr;
    // The account area; made with the caption items.
    std::unique_ptr<AccountArea> account;
    // What the account label shows (ShowAccountLabel).
    bool accountSignedIn = false;
    YString accountEmail;
    // The style's configuration window opened last (Ctrl+Shift+Alt with Scale up), or none.
    std::unique_ptr<YControl> colorSettingsWindow;
    // The picture step's settings; unset: TilePictureSettings::OfThisRun. Tests give a folder
    // and a fetch of their own.
    std::function<TilePictureSettings()> pictureSettings;

    // The window icon, 44 x 44; empty when "ico.tga" is missing or unreadable.
    YBitmap windowIcon;

private:
    void BuildCaption();
    void BuildCaptionItems();
    void BuildBody();
    void BuildTiles();
    // One tile of the record at the position, for one place of the definition (its item and
    // category index).
    void BuildTile(int32_t index, const YElement* item, int32_t categoryIndex, TilePictures& pictures,
                   PluginTileParts& parts);
    // Keeps the pictures of the tiles on the grid's screen or near it decoded and releases the
    // others (KeepTilePicturesNear); a picture label asks for it before it paints a released one.
    void KeepPicturesNearView();
    void AddVersionSection(YButtonMenu& menu, const PluginRecord& record, const PackageItem& package);
    void BuildSearchBar();
    void BuildSelectionColumn();
    // The "Settings" page after the plug-ins page, its settings and offline panels, and the
    // fields the tour names.
    void BuildSettingsTab();
    // The version label, the action row at the foot of the plug-ins page and the status row
    // above the Close button.
    void BuildActionRow();
    // The selected or unselected look and flag of every tile of the record, then the change
    // callback.
    void ShowTileLook(int32_t index, bool selected);
    // Raises the tab control's change event with the tab set's argument.
    void OnTabsChanged(ControlEventArgs& args);
    // Remembers a control under its field name for EnableControl.
    void NameControl(const char16_t* fieldName, YControl* control);
    // The tile that a tile or one of its parts belongs to; -1 for another control.
    int32_t TileIndexOf(const YControl* control) const;
    // The positions that other threads asked to refresh, taken under the lock.
    std::vector<int32_t> TakePendingRefreshes();

    std::vector<PluginTileParts> tiles;  // by record position; empty until BuildWindow
    std::unordered_map<const YControl*, int32_t> tileOfControl;
    std::vector<std::pair<YString, YControl*>> namedControls;
    YCriticalSectionLock pendingLock;
    std::vector<int32_t> pendingRefreshes;  // under pendingLock
    TimedCaptionPace statusPace;            // ShowTimedCaption's pacing of the status row
};

// The caption's mark-up: image 0 (the window icon) in a cell 24 units wide, then the product
// name, marked " - OFFLINE MODE" in offline mode.
YString FormatCaptionMarkup(const YString& productName, bool offline);

// Binds the main window as the start-up's window factory (BindManagerViewFactory): a run without
// "/silent" gets a QuarriosMainWindow under the GUI root of the running module, a silent run
// none.
void BindMainWindow();
