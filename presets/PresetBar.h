#pragma once
// YPresetBar: the preset bar of one preset manager, whose manager owns it. Its items are small
// command objects attached to an editor's control, shown by the style as buttons in that
// control's caption (YControlAttachment.h); their clicks run the manager's commands.
//
//     YPresetManager presets;
//     presets.SetTarget(&editor, YString("yenvelope"), &editor, YString());
//     presets.bar.Create(&editor, PresetBarOptions{});   // Presets, Previous, Next, Random, (Save), Create
//     presets.bar.CreateClipboardButtons(&editor);       // Copy, Paste
//
// Rules:
// - The control the items are attached to owns them; the bar keeps pointers to its items
//   (presetsItem, barItems) and forgets all of them when the "Presets" item goes, so it never
//   touches the items of a control that is gone. A bar destroyed first (with its manager)
//   leaves every item's click event.
// - The last item of each group carries GapRight; a "Presets" item with text is a text item
//   (its name shown as the alternate content, weight 100, at most 320 wide).
// - A click's command window is the control the item is attached to.
// GUI thread only.

#include <cstdint>
#include <vector>

#include "controls/YControlAttachment.h"
#include "core/YEvent.h"

class YControl;
class YPresetManager;
struct ControlEventArgs;

enum class RandomButtonLabel : bool { Icon, Text };
enum class ConnectClick : bool { No, Yes };

// The preset bar's make-up; the defaults are every editor's bar.
struct PresetBarOptions {
    // Below 1: the "Presets" item shows its icon alone and "Save" and "Create" are left out.
    int32_t showText = 1;
    // The "Presets" item opens the preset menu instead of the Presets window.
    bool menuMode = false;
    bool withRandom = true;       // "Random" (a random preset)
    bool withStepAndSave = true;  // "Previous", "Next", "Save", "Create"
};

// The bar's "Presets" item: its destroyed event runs (sender: the item) before anything of the
// item is taken down.
class PresetsListItem : public YControlAttachment {
public:
    PresetsListItem(YPresetManager* owner, const YTextPainterPtr& label);
    ~PresetsListItem() override;

    YPresetManager* manager = nullptr;  // not owned
    YEvent<EventArgument> destroyedEvent;
};

class YPresetBar : public YEventReceiver {
public:
    explicit YPresetBar(YPresetManager& manager) : manager(manager) {}
    ~YPresetBar() override;

    // Attaches the preset bar's items to the parent (the caption shows them as buttons) and
    // returns its "Presets" item, which starts disabled.
    PresetsListItem* Create(YControl* parent, const PresetBarOptions& options);
    // Attaches "Copy" and "Paste".
    void CreateClipboardButtons(YControl* parent);
    // Attaches the stand-alone random-settings item and returns it.
    YControlAttachment* CreateRandomButton(YControl* parent, RandomButtonLabel label, ConnectClick connect);
    // Shows the manager's current preset's name and enables the items: "Create" while the
    // manager is bound (the first preset must be creatable), the others while it has a preset.
    // Nothing without a bar or when its "Presets" item shows no name.
    void Update();

    // The "Presets" button: nothing without a preset; with Ctrl held (the sender's key state)
    // a random preset; otherwise the Presets window, not forced modeless.
    void OnPresetsButton(YControl* sender);
    // The random-settings button: the manager's GenerateRandomSettings.
    void OnRandomizeButton();
    // The two as click handlers of plain buttons (the sender is the button).
    void OnPresetsButtonClicked(ControlEventArgs& args);
    void OnRandomizeButtonClicked(ControlEventArgs& args);

    PresetsListItem* presetsItem = nullptr;     // the bar's "Presets" item; not owned
    std::vector<YControlAttachment*> barItems;  // every bar item made, in order; not owned
    bool showsPresetName = true;

private:
    // The name the "Presets" item shows: the current preset's, else the manager's caption.
    const YString& ShownName() const;
    // The "Presets" item is going: the bar forgets every item.
    void OnPresetsItemDestroyed(EventArgument& args);
    // The items' click handlers (the sender is the item, its owner the command window).
    void OnPresetsItemClick(EventArgument& args);
    void OnPresetsMenuItemClick(EventArgument& args);
    void OnPreviousClick(EventArgument& args);
    void OnNextClick(EventArgument& args);
    void OnRandomPresetClick(EventArgument& args);
    void OnSaveClick(EventArgument& args);
    void OnCreateClick(EventArgument& args);
    void OnCopyClick(EventArgument& args);
    void OnPasteClick(EventArgument& args);
    void OnRandomSettingsClick(EventArgument& args);

    YPresetManager& manager;
};
