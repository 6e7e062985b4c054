#pragma once
// The offline panel of the settings page: "PluginOfflinePanel" ("Offline installation
// settings", collapsible, collapsed at the start) below the settings panel, where offline
// installation data are prepared for a computer without internet access and loaded there.
//
//     OfflinePanel offline(manager, *page, services);   // after the SettingsPage
//
// Rules:
// - The folder row is bound to the manager's offlineFolder; a folder chosen through Browse is
//   normalised and stored as "OfflineFolderPath" in SettingsPackage.xml at once (a failed save
//   leaves it in the tree for the next save). The folder itself is checked when a creation starts.
// - "PC installer", "macOS installer" and "All plugin versions" start from their keys
//   ("CheckOffInstallerPC" 1, "CheckOffInstallerMac" 0, "CheckOffAllVersions" 0 when missing):
//   the program runs on a PC, not on a Mac. The creation of offline data reads them.
// - "Load offline installation data" starts disabled; the offline-mode controls enable it.
// - The buttons run the offline-data services: the creation (or its stop), the loading of a
//   chosen folder, which is refused while the installer is busy, and the plug-in choice.
//
// Boxes go through the manager's view. Threads: GUI thread only.

#include <vector>

#include "app/ui/SettingsPage.h"

class OfflinePanel : public YEventReceiver {
public:
    // Builds the panel into the page's content panel, below what is there; it takes the folder
    // choice (Browse and the load) and the row adder of the services.
    OfflinePanel(Quarrios& manager, ScrollerContainer& page, const SettingsPageServices& services);
    ~OfflinePanel() override;
    OfflinePanel(const OfflinePanel&) = delete;
    OfflinePanel& operator=(const OfflinePanel&) = delete;

    // ----- handlers -----------------------------------------------------------------------------
    void OnOfflineFolderChanged(ControlEventArgs& args);
    // Starts the creation of offline data, or offers to stop a running one.
    void OnDownloadOfflineData(ControlEventArgs& args);
    // Refused while add-ons are installed or the installer is busy; otherwise the folder chosen
    // (opened at offlineFolder when it holds offline data) is loaded.
    void OnLoadOfflineData(ControlEventArgs& args);
    // The choice of the plug-ins for the offline data.
    void OnOfflinePlugins(ControlEventArgs& args);

    // ----- what the window's view forwards ------------------------------------------------------
    bool FindOption(const YString& checkBoxName, bool& checked) const;
    bool EnableControl(const YString& fieldName, bool enabled);
    void SetOfflineButtonCaption(const YString& caption);

    YPanel* offlinePanel = nullptr;  // "PluginOfflinePanel"
    YPathSelector* offlineFolderSelector = nullptr;
    YButton* offlineDataButton = nullptr;
    YButton* loadOfflineDataButton = nullptr;
    YCheckBox* offInstallerPcCheck = nullptr;
    YCheckBox* offInstallerMacCheck = nullptr;
    YButton* offlinePluginsButton = nullptr;
    YCheckBox* offAllVersionsCheck = nullptr;

private:
    void BuildButtons();
    void BuildIncludeRow();
    YCheckBox* AddIncludeBox(YPanel& row, const char16_t* id, const char16_t* text, const char16_t* help);
    std::vector<NamedControl> FieldControls() const;

    Quarrios& manager;
    FolderChooser chooseFolder;
    std::function<void(YControl& panel, const YTextPainterPtr& label, YControl& control)> addRow;
};
