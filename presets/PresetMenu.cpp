// The preset menu of YPresetManager: the top-level presets, "Add", "Presets" and "Edit" in a
// popup list.
#include "controls/YPresetable.h"
#include "controls/lists/PopupList.h"
#include "graphics/text/TextPainterPtr.h"
#include "presets/PresetBar.h"
#include "presets/PresetPacking.h"
#include "presets/PresetTree.h"
#include "presets/YPresetManager.h"

// Appends one painter for each preset directly under the root, in tree order, and passes over
// other children. Entries already in captions count towards limit. For children folder, A, B the
// positions are A = 0 and B = 1, and such a position is what OnPresetMenu later hands to
// GetTopLevelPreset.
void YPresetManager::CollectMenuCaptions(YControl* captionWindow, std::vector<YTextPainterPtr>& captions, int32_t limit)
{
    for (YElement* child = tree.firstChild; child != nullptr && int32_t(captions.size()) < limit;
         child = child->nextSibling) {
        if (!IsPresetElement(*child))
            continue;
        YTextPainterPtr painter;
        if (target != nullptr) {
            if (target->NeedsUnpackedCaption() && child->FindAttribute(CompressedKey) != nullptr) {
                // The unpacked form lives in a local element for this one caption.
                YElement unpacked;
                UnpackCompressedPreset(*child, unpacked);
                target->GetPresetCaption(unpacked, painter, captionWindow);
            } else {
                target->GetPresetCaption(*child, painter, captionWindow);
            }
        }
        // Pushed even when there is no target and the painter was never filled; skipping it would
        // shift the positions of the presets that follow.
        captions.push_back(painter);
    }
}

int32_t YPresetManager::ShowPresetMenu(YControl* menuFor, MenuEdit withEdit)
{
    if (!IsBound())
        return 0;
    menuSource = this;
    // Must run before the captions are collected, because they are read from the tree.
    LoadPresets();
    std::vector<YTextPainterPtr> captions;
    CollectMenuCaptions(menuFor, captions, PresetMenuLimit);

    auto* menu = new PopupList(menuFor, YString("Menu"));
    MakeCurrentPopup(*menu);
    // The item's value is the caption's position. OnPresetMenu takes values below PresetMenuAdd as
    // presets, so PresetMenuLimit must not exceed PresetMenuAdd.
    for (size_t i = 0; i < captions.size(); ++i)
        menu->AddItem(new PopupListItem(captions[i], int64_t(i)));
    menu->AddItem(new PopupListItem(YString("Add"), YString("Creates a new preset using current settings."),
                                    StdIcon::Add, PresetMenuAdd));
    menu->AddItem(new PopupListItem(YString("Presets"), YString("Displays a full presets window."), StdIcon::Presets,
                                    PresetMenuPresets));
    if (withEdit == MenuEdit::With)
        menu->AddItem(new PopupListItem(YString("Edit"), YString("Displays an editor for current settings."),
                                        StdIcon::Pencil, PresetMenuEdit));
    // The window and the handler are set before the menu opens, so a choice finds both in place.
    menuWindow = menuFor;
    menu->choiceEvent.Connect(this, &YPresetManager::OnPresetMenu);
    menu->Open();
    menu->ShowModeless();
    if (menuFor != nullptr)
        menuFor->Invalidate();
    return 1;
}

void YPresetManager::OnPresetMenu(PopupChoiceArgs& choice)
{
    const int64_t value = choice.value;
    if (value >= 0 && value < PresetMenuAdd) {
        // The position counts within the tree of the manager that filled the menu, so the lookup
        // goes to that manager when one is recorded.
        YPresetManager* source = menuSource != nullptr ? menuSource : this;
        // A preset gone since the menu opened throws "Preset hasn't been found.", which the
        // event delivery drops.
        source->ApplyPreset(source->GetTopLevelPreset(int32_t(value)), menuWindow);
        return;
    }
    if (value == PresetMenuAdd) {
        AddPreset(menuWindow, YString());
    } else if (value == PresetMenuPresets) {
        OpenPresetsWindow(menuWindow, false);
    } else if (value == PresetMenuEdit) {
        EventArgument args;
        EditEvent.Post(&GetGlobalEventDispatcher(), args);
    }
}
