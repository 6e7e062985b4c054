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

// The bar's "Presets" item: its destroyed event runs (sender: the item) before anything of the
// item is taken down.
class PresetsListItem : public YControlAttachment {
public:
    PresetsListItem(YPresetManager* owner, const YTextPainterPtr& label);
    ~PresetsListItem() override;

    YPresetManager* manager = nullptr;  // not owned
    YEvent<EventArgument> destroyedEvent;
};
