#pragma once
// YPresetable: the interface of everything whose settings can be stored as a preset. A preset
// manager talks to its target only through these six operations (in this slot order): the
// destructor, whether captions need the unpacked preset, the caption of a preset, saving into a
// preset element, loading from one, and the call after the random settings generator changed
// the settings.
//
// Implementations call the base SavePreset first and stop when it returns false (nothing is
// stored: the user cancelled), then add their own data to the element. The base asks for the
// name through the preset name question (SetPresetNameQuestion); until the presets layer binds
// it, the question answers "cancelled", as in a silent run.
//
// The window of every operation is the editor control that commands, questions and errors are
// attached to (the naming dialog opens over it); it may be null.

#include <cstdint>

#include "core/YEvent.h"
#include "core/YString.h"

class YControl;
class YElement;
class YTextPainterPtr;

// Asks for the name and information of a new preset (both in and out); false when cancelled.
using PresetNameQuestion = bool (*)(YControl* window, YString& name, YString& info);
// Binds the question (null restores the default, which answers false).
void SetPresetNameQuestion(PresetNameQuestion question);

class YPresetable : public YEventReceiver {
public:
    YPresetable() = default;
    ~YPresetable() override = default;

    virtual bool NeedsUnpackedCaption() const { return false; }
    // A painter showing the preset's "name" ("Unnamed preset" for an empty one); false without
    // a "name" attribute.
    virtual bool GetPresetCaption(YElement& preset, YTextPainterPtr& painter, YControl* window);
    // Quiet: true at once, nothing written. Otherwise asks for the name (proposed: the given
    // name, or "Preset " and count + 1) and the information (proposed: the element's "info"),
    // asking again after an empty name; on confirmation sets "name" and "info" and returns true.
    virtual bool SavePreset(YElement& preset, int32_t count, YControl* window, bool quiet, YString& name);
    // False or a YException: nothing was loaded.
    virtual bool LoadPreset(YElement& preset, YControl* window) = 0;
    virtual void AfterRandomize() {}
};
