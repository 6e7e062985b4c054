/*
 * Connects four functions to hooks of lower layers, which then reach the preset code through
 * stored function pointers. Nothing here runs until BindPresets has registered them; afterwards
 * each is called on demand and keeps no state between calls. Only the colour editor's manager
 * outlives its call, because the panel takes it over.
 */
#include "presets/PresetBindings.h"

#include "controls/YPresetable.h"
#include "presets/PresetBar.h"
#include "presets/PresetTree.h"
#include "presets/YPresetManager.h"
#include "presets/style/YStyleSettingsPresetManager.h"
#include "presets/style/YTexturedStyleConfiguration.h"
#include "styles/StyleConfigurationFactory.h"
#include "styles/StyleSettings.h"
#include "windows/dialogs/EditDialogs.h"
#include "windows/editors/YColorEditor.h"

namespace {

// The colour editor's preset manager, owned by the panel's tagged cell.
constexpr uint32_t ColorEditorPresetsTag = FourCharacterTag("CEPM");

// Both strings go in as the proposed texts and come back as the entered ones, so the caller fills
// them before asking.
bool AskForPresetName(YControl* window, YString& name, YString& info)
{
    if (window == nullptr)
        return false;
    return ShowEditDialogWithInfo(*window, YString("Enter the name of the new preset"), name, YString("Information"),
                                  info, WithCancel::Yes, nullptr, PasswordField::No);
}

// Gives the manager a YOwnedObject base, the type under which the panel's cell holds it.
struct ColorEditorPresets : YOwnedObject {
    YPresetManager manager;
};

void OnColorPresetLoaded(YColorEditor* panel, EventArgument&)
{
    panel->PostChange();
}

// The bar and the clipboard pair are caption items of the panel: the layout stays empty.
void BuildColorEditorPresets(YColorEditor& panel, const YString& type, YLayout&)
{
    auto* presets = new ColorEditorPresets;
    // The panel owns the object from here on, so the new has no matching delete in this function.
    panel.GetTaggedData().Insert(ColorEditorPresetsTag, HashSetValue{2, static_cast<YOwnedObject*>(presets), 1});
    YPresetManager& manager = presets->manager;
    manager.SetTarget(&panel, type, nullptr, YString());
    manager.bar.Create(&panel, PresetBarOptions{});
    manager.bar.CreateClipboardButtons(&panel);
    manager.PresetLoadedEvent.ConnectFunction(&panel, &OnColorPresetLoaded);
}

bool LookUpColorScheme(const YString& styleName, int32_t scheme, YElement& preset)
{
    // The tree lives only for this call, so the scheme found must be written into preset before
    // returning.
    YStyleSettingsPresetManager schemes;
    schemes.SetStyleName(styleName);
    schemes.LoadPresets();
    // Only direct children of the root count, not presets inside folders. With three of them, 0 to
    // 2 are accepted, while -1 and 3 return false and leave preset untouched.
    int32_t count = 0;
    for (const YElement* child = schemes.tree.firstChild; child != nullptr; child = child->nextSibling)
        if (IsPresetElement(*child))
            ++count;
    // A missing scheme is no failure; one that cannot be unpacked throws, and is logged.
    if (scheme < 0 || scheme >= count)
        return false;
    schemes.LoadTopLevelPreset(scheme, preset);
    return true;
}

YControl* NewTexturedStyleConfiguration(YControl* opener, YTexturedStyles& style)
{
    return new YTexturedStyleConfiguration(opener, style);
}

}  // namespace

void BindPresets()
{
    SetPresetNameQuestion(&AskForPresetName);
    SetColorEditorPresetHook(&BuildColorEditorPresets);
    BindColorSchemeLookup(&LookUpColorScheme);
    BindStyleConfigurationFactory(&NewTexturedStyleConfiguration);
}
