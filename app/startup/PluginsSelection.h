#pragma once
// The offline data plug-in selection: a modal window listing the catalogue's plug-ins with a
// check box each, where the user ticks those whose installation data are to be downloaded.
//
//     SelectOfflinePlugins(*mainWindow, catalog.pluginRecords, state.OfflinePlugins);
//
// The window always opens with nothing ticked (the previous list is not shown). Closing it with
// Ok, the title bar or the window manager replaces the list by the ticks as they are; Cancel and
// Esc leave the list as it was.
// "Select none" and "Select all" set every row's check without posting the list's check event.
//
// Errors: a YException from building or running the window goes to the control core's error
// box (ControlDialogs::showErrorBox) and leaves the list as far as it was filled.
//
// Threads: GUI thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/YControl.h"
#include "controls/lists/YTextListItem.h"
#include "core/YArray.h"

class PluginRecord;
class YButton;
class YListBox;

// One plug-in's row: its name, unchecked at first. A set check state also marks the row changed
// and is mirrored as 0 or 1 into the bound byte (the row's own unless bound elsewhere).
class PluginsSelectionItem : public YTextListItem {
public:
    explicit PluginsSelectionItem(const YString& name);
    ~PluginsSelectionItem() override;

    void SetCheckState(int8_t state) override;
    // Mirrors the check into the byte from now on (null: the row's own byte again).
    void BindCheck(uint8_t* byte) { bound = byte != nullptr ? byte : &own; }
    bool IsChanged() const { return changed; }
    uint8_t GetMirroredCheck() const { return *bound; }

private:
    bool changed = false;
    uint8_t own = 0;
    uint8_t* bound = &own;
};

class PluginsSelectionWindow : public YControl {
public:
    // A top-level window under the owner's GUI root, owned by the owner's window, with the list
    // "List" as its client control, "Select none" and "Select all" and an "Ok" / "Cancel" row.
    PluginsSelectionWindow(YControl& owner, const YString& name, const YString& title);
    ~PluginsSelectionWindow() override;

    // The modal result of Cancel and Esc; the title bar's close gives 2, as for any window.
    static constexpr int32_t Cancelled = 3;
    // Esc ends the window as Cancel does, wherever the focus is.
    int32_t PreFilter(YControl* target, ControlMessage& message) override;

    void AddPlugin(const YString& name);
    YListBox& GetList() { return *list; }
    // The names of the checked rows in list order.
    YStringArray GetChecked();

    void OnSelectNone(ControlEventArgs& args);
    void OnSelectAll(ControlEventArgs& args);

private:
    void SetAllChecks(int32_t state);

    YListBox* list = nullptr;
    PtrArray<YListBoxItem>* items = nullptr;  // owned by the list's item source
};

// Runs the window over the owner and replaces plugins by the names the user ticked, unless the
// user cancelled.
void SelectOfflinePlugins(YControl& owner, const std::vector<std::unique_ptr<PluginRecord>>& records,
                          YStringArray& plugins);
