#pragma once
// One plug-in of the catalogue: an "item" of a "category" of the installation definition joined
// with the plug-in's state element ("item" in SettingsPlugins.xml). It carries what the user
// asked for, what is installed and which version; StoreState writes that back into the state
// element and asks the window to refresh the plug-in's tile (the caller saves the file).
//
// A plug-in that the definition lists more than once (under several categories) is one record,
// made at its first item: one selection and one state, shown by one tile per item. The further
// items are its MorePlaces.
//
// Records are changed on the GUI thread and by the download thread; they take no lock of their
// own, the callers hold the locks their operations need.

#include <cstdint>
#include <vector>

#include "core/YString.h"

class QuarriosCatalog;
class YElement;

class PluginRecord {
public:
    // Reads the fields from the definition's "item" and the state element. A definition element
    // without "name" throws "Could not find required attribute (name).".
    PluginRecord(QuarriosCatalog* owner, YElement* definitionElement, YElement* stateElement, YString category,
                 int32_t categoryIndex);
    PluginRecord(const PluginRecord&) = delete;
    PluginRecord& operator=(const PluginRecord&) = delete;

    // Writes the nine state attributes ("Install", "Installed", "Uninstall", "Version",
    // "ManualVersion", "VersionChangePending", "PreviousManualVersion", "PreviousVersion",
    // "OfflineData") in that order and asks for the tile to be refreshed.
    void StoreState();
    // Keeps the first two dot-separated parts of the version ("1.2.3" becomes "1.2", "15" stays)
    // and stores the state.
    void SetVersion(const YString& version);
    // Rolls back an unfinished version change: with VersionChangePending set, ManualVersion and
    // Version take their previous values, the flag is cleared, the previous values are emptied
    // and the state is stored; otherwise nothing happens.
    void RevertVersionChange();
    // Whether the tile shows a pending request: InstallRequested and (not Installed or
    // VersionChangePending).
    bool HasPendingRequest() const;

    QuarriosCatalog* Owner = nullptr;
    YElement* DefinitionElement = nullptr;  // the "item" in the installation definition
    YElement* StateElement = nullptr;       // the "item" in SettingsPlugins.xml
    YString Name;                           // "name"
    YString Flags;                          // "flags"
    YString NeedsPackage;                   // "needspkg"
    bool Installed = false;                 // "Installed"
    bool InstallRequested = false;          // "Install"
    bool UninstallRequested = false;        // "Uninstall"
    bool OfflineData = false;               // the package file is downloaded; recomputed each start
    YString Version;                        // the installed version as major.minor
    YString ManualVersion;                  // a version chosen instead of the latest
    bool VersionChangePending = false;
    YString PreviousManualVersion;
    YString PreviousVersion;
    bool CustomGui = false;  // "customgui" present (whatever its value)
    uint8_t FlcOnly = 0;     // "flconly", low 8 bits
    bool Free = false;       // "free"
    YString Category;        // the "name" of the plug-in's "category"
    YString Bundles;         // "bundles"
    int32_t CategoryIndex = 0;

    // A further item of the definition that lists this plug-in, with its category.
    struct Place {
        YElement* definitionElement = nullptr;
        YString category;
        int32_t categoryIndex = 0;
    };
    std::vector<Place> MorePlaces;  // in definition order
};
