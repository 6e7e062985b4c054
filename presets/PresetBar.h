#pragma once
// The preset bar's items: small command objects that a preset manager attaches to an editor's
// control, shown by the style as buttons in that control's caption (YControlAttachment.h).
//
//     YPresetManager presets;
//     presets.SetTarget(&editor, YString("yenvelope"), &editor, YString());
//     presets.CreatePresetBar(&editor, PresetBarOptions{});   // Presets, Previous, Next, Random, (Save), Create
//     presets.CreateClipboardButtons(&editor);                // Copy, Paste
//
// Rules:
// - The control the items are attached to owns them; the manager keeps pointers to the bar's
//   items (presetsItem, barItems) and forgets all of them when the "Presets" item goes, so it
//   never touches the items of a control that is gone. A manager destroyed first leaves every
//   item's click event.
// - The last item of each group carries GapRight; a "Presets" item with text is a text item
//   (its name shown as the alternate content, weight 100, at most 320 wide).
// - A click's command window is the control the item is attached to.
// GUI thread only.

#include "controls/YControlAttachment.h"

class YPresetManager;

// Standard icons of the bar and the menu (numbers of the style's icon table).
inline constexpr int32_t PresetsIcon = 111;
inline constexpr int32_t PreviousPresetIcon = 9;
inline constexpr int32_t NextPresetIcon = 8;
inline constexpr int32_t RandomizeIcon = 112;
inline constexpr int32_t SavePresetIcon = 36;
inline constexpr int32_t AddPresetIcon = 12;
inline constexpr int32_t ClipboardCopyIcon = 63;
inline constexpr int32_t ClipboardPasteIcon = 64;
inline constexpr int32_t EditSettingsIcon = 48;

// The bar's "Presets" item: its destroyed event runs (sender: the item) before anything of the
// item is taken down.
class PresetsListItem : public YControlAttachment {
public:
    PresetsListItem(YPresetManager* owner, const YTextPainterPtr& label);
    ~PresetsListItem() override;

    YPresetManager* manager = nullptr;  // not owned
    YEvent<EventArgument> destroyedEvent;
};
